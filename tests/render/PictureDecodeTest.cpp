// Pictures decoded on worker threads: the size is known at once, the pixels
// are made when first needed, at the size drawn, and are the same as decoding
// at once; headless frames wait for them, so runs draw the same every time.
#include <gtest/gtest.h>

#include <future>

#include "platform/core/Workers.h"
#include "platform/services/render/Sprite.h"
#include "platform/scene/ui/Image.h"
#include "ui/UiFixture.h"

using namespace platform;

namespace {

// A picture whose every pixel says where it is, so a mix-up shows.
std::shared_ptr<Texture2D> Pattern(int w, int h, uint8_t seed) {
    auto t = Texture2D::Create(w, h, "pattern");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel32(x, y, Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), seed, static_cast<uint8_t>(255 - seed)));
    return t;
}

void ExpectSamePixels(const Texture2D& a, const Texture2D& b, const std::string& what) {
    ASSERT_EQ(a.width(), b.width()) << what;
    ASSERT_EQ(a.height(), b.height()) << what;
    EXPECT_EQ(a.GetPixels32(), b.GetPixels32()) << what;
}

TEST(PictureDecode, TheSizeIsThereAtOnceAndThePixelsOnTheFirstRead) {
    auto original = Pattern(300, 200, 7);
    auto t = Texture2D::DecodeLater(original->EncodeToPNG(), "Panel_07");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "Panel_07");
    EXPECT_EQ(t->width(), 300);
    EXPECT_EQ(t->height(), 200);
    EXPECT_EQ(Texture2D::pendingDecodes(), 0) << "nothing decoded before it is needed";
    EXPECT_FALSE(t->holdsPixels());
    uint64_t version = t->version();
    ExpectSamePixels(*t, *original, "read decodes");
    EXPECT_TRUE(t->ready());
    // Renderers never held other pixels of it: only the placeholder, untextured.
    EXPECT_EQ(t->version(), version);
    Texture2D::CompleteAllDecodes();
    EXPECT_EQ(Texture2D::pendingDecodes(), 0);
}

TEST(PictureDecode, PicturesLetGoOfAreNotFollowedForeverByAProgramThatNeverDraws) {
    const std::vector<uint8_t> png = Pattern(4, 4, 1)->EncodeToPNG();
    for (int i = 0; i < 1000; ++i) ASSERT_NE(Texture2D::DecodeLater(png, "p"), nullptr);
    EXPECT_LE(Texture2D::picturesFollowed(), 128u);
}

TEST(PictureDecode, ManyPicturesDecodeTogetherEachIntoItsOwnTexture) {
    std::vector<std::shared_ptr<Texture2D>> originals, decoded;
    for (int i = 0; i < 24; ++i) {
        originals.push_back(Pattern(64 + i, 48 + 2 * i, static_cast<uint8_t>(i * 10)));
        decoded.push_back(Texture2D::DecodeLater(originals.back()->EncodeToPNG(), "p" + std::to_string(i)));
    }
    // What a frame does: ask for all of them without waiting, then take them in
    // (a small one may be made before it is asked again).
    std::vector<std::shared_ptr<const Texture2D::Level>> made;
    for (auto& t : decoded) made.push_back(t->MakeLevel(0, false));
    EXPECT_GT(Texture2D::pendingDecodes(), 0);
    Texture2D::CompleteAllDecodes();
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_TRUE(decoded[i]->ready());
        auto level = made[i] ? made[i] : decoded[i]->MakeLevel(0, false);
        ASSERT_NE(level, nullptr) << i;
        ASSERT_EQ(level->width, originals[i]->width());
        ASSERT_EQ(level->height, originals[i]->height());
        const Color32* want = originals[i]->topDownPixels();
        EXPECT_TRUE(std::equal(level->pixels.begin(), level->pixels.end(), want)) << "picture " << i;
        EXPECT_FALSE(decoded[i]->holdsPixels()) << "the size asked for is handed over, not kept";
    }
    EXPECT_EQ(Texture2D::pendingDecodes(), 0) << "every one taken";
}

TEST(PictureDecode, BadPicturesSayWhy) {
    testing_support::LogCapture log;
    // What fails the checks made before decoding is refused at once, as before.
    std::vector<uint8_t> cut = Pattern(40, 30, 1)->EncodeToPNG();
    cut.resize(60);
    for (auto& [bytes, why] : std::vector<std::pair<std::vector<uint8_t>, std::string>>{
             {{1, 2, 3, 4, 5, 6, 7, 8}, "not a PNG or JPEG image"}, {cut, "a chunk runs past the end"}}) {
        std::string error;
        EXPECT_EQ(Texture2D::DecodeLater(bytes, "junk", &error), nullptr) << why;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;
    };
    // Whole chunks whose picture data is not a picture.
    std::vector<uint8_t> png = Pattern(40, 30, 1)->EncodeToPNG();
    for (size_t i = 41; i + 16 < png.size(); ++i) png[i] = static_cast<uint8_t>(i * 7);
    std::vector<Case> cases = {
        {"a PNG with garbled data", png, 40, 30},
        {"a JPEG frame header over junk",
         {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x01,
          0x01, 0x11, 0x00, 0x42, 0x42, 0x42},
         640, 480},
    };
    for (const Case& c : cases) {
        auto t = Texture2D::DecodeLater(c.bytes, c.what);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->width(), c.width) << c.what;
        EXPECT_EQ(t->height(), c.height) << c.what;
        EXPECT_EQ(t->GetPixel32(c.width / 2, c.height / 2), Color32(0, 0, 0, 0)) << c.what << ": transparent";
        EXPECT_TRUE(log.Contains(LogType::Error, std::string("cannot decode the picture ") + c.what)) << c.what;
    }
}

TEST(PictureDecode, APictureLetGoOfComesBackTheSameUnlessItWasChanged) {
    auto original = Pattern(120, 90, 3);
    auto t = Texture2D::DecodeLater(original->EncodeToPNG(), "p");
    ExpectSamePixels(*t, *original, "decoded");
    uint64_t version = t->version();
    t->ReleasePixels();
    EXPECT_FALSE(t->holdsPixels());
    ExpectSamePixels(*t, *original, "decoded again from the bytes");
    EXPECT_EQ(t->version(), version) << "the same pixels: renderers keep their copies";
    // A changed picture no longer matches its file, so it keeps its pixels.
    t->SetPixel32(5, 5, Color32(1, 2, 3, 4));
    t->ReleasePixels();
    EXPECT_TRUE(t->holdsPixels());
    EXPECT_EQ(t->GetPixel32(5, 5), Color32(1, 2, 3, 4));
    // Made in memory: nothing to decode again from.
    original->ReleasePixels();
    EXPECT_TRUE(original->holdsPixels());
}

TEST(PictureDecode, EachSizeIsTheSameAsShrinkingTheDecodedPicture) {
    // Made from the bytes on a worker or from pixels in memory, a size is the
    // same, so a picture draws the same whichever way it came.
    auto original = Pattern(37, 22, 5);
    original->SetPixel32(3, 4, Color32(9, 9, 9, 0));  // a transparent pixel must not darken its neighbours
    struct Case {
        int asked, made, width, height;
    } cases[] = {{0, 0, 37, 22}, {1, 1, 18, 11}, {3, 3, 4, 2}, {5, 4, 2, 1}, {-2, 0, 37, 22}, {99, 4, 2, 1}};
    for (const Case& c : cases) {
        auto t = Texture2D::DecodeLater(original->EncodeToPNG(), "p");
        auto fromBytes = t->MakeLevel(c.asked, true);
        auto fromPixels = original->MakeLevel(c.asked, true);
        ASSERT_NE(fromBytes, nullptr) << c.asked;
        EXPECT_EQ(fromBytes->level, c.made) << c.asked;
        EXPECT_EQ(t->ClampLevel(c.asked), c.made) << c.asked;
        EXPECT_EQ(fromBytes->width, c.width) << c.asked;
        EXPECT_EQ(fromBytes->height, c.height) << c.asked;
        EXPECT_EQ(fromBytes->pixels, fromPixels->pixels) << c.asked;
        EXPECT_FALSE(t->holdsPixels()) << c.asked;
    }
    // One level down by hand: each pixel the alpha-weighted mean of four.
    auto t = Texture2D::DecodeLater(original->EncodeToPNG(), "p");
    auto one = t->MakeLevel(1, true);
    const Color32* full = original->topDownPixels();
    auto at = [&](int x, int y) { return full[static_cast<size_t>(y) * 37 + x]; };
    for (auto [x, y] : {std::pair{0, 0}, {1, 2}, {17, 10}}) {
        unsigned r = 0, a = 0;
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            r += at(2 * x + dx, 2 * y + dy).r * at(2 * x + dx, 2 * y + dy).a;
            a += at(2 * x + dx, 2 * y + dy).a;
        }
        const Color32 got = one->pixels[static_cast<size_t>(y) * 18 + x];
        EXPECT_EQ(got.r, a ? r / a : 0) << x << "," << y;
        EXPECT_EQ(got.a, a / 4) << x << "," << y;
    }
}

class PictureFrameTest : public testing_support::UiTest {
protected:
    static constexpr Color32 kRed{200, 40, 40, 255};
    std::shared_ptr<Texture2D> Red(int side) {
        auto original = Texture2D::Create(side, side, "red");
        original->Fill(kRed);
        return Texture2D::DecodeLater(original->EncodeToPNG(), "red");
    }
    Color32 Centre() { return render->DrawToTexture()->GetPixel32(270, 480); }
    // A red picture of 512 at `size` in the canvas, decoded and drawn.
    Image* ShowRed(Canvas* canvas, std::shared_ptr<Texture2D>& picture, Vector2 size) {
        picture = Red(512);
        auto* image = MakeImage("Picture", canvas->gameObject(), {0, 0}, size);
        image->SetSprite(Sprite::FromTexture(picture));
        rt.Step();
        Texture2D::CompleteAllDecodes();
        rt.Step();
        return image;
    }
};

// Every worker is held until Open(), so a fast decode cannot finish between
// two draws a test compares.
class HeldWorkers {
public:
    HeldWorkers() {
        std::shared_future<void> open = gate_.get_future().share();
        for (int i = 0; i < 16; ++i) Workers::Post([open] { open.wait(); });
    }
    ~HeldWorkers() { Open(); }
    void Open() {
        if (!opened_) gate_.set_value();
        opened_ = true;
    }

private:
    std::promise<void> gate_;
    bool opened_ = false;
};

TEST_F(PictureFrameTest, APictureDrawnSmallKeepsOnlyItsDrawnSizesAndDrawsTheSameLarge) {
    MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    auto original = Pattern(512, 512, 9);
    original->Fill(Color32(200, 40, 40, 255));
    auto picture = Texture2D::DecodeLater(original->EncodeToPNG(), "red");
    auto* image = MakeImage("Picture", canvas->gameObject(), {0, 0}, {100, 100});
    image->SetSprite(Sprite::FromTexture(picture));
    rt.Step();
    EXPECT_FALSE(picture->holdsPixels()) << "drawn at a fraction of its size";
    EXPECT_EQ(render->DrawToTexture()->GetPixel32(270, 480), Color32(200, 40, 40, 255));
    image->rectTransform()->SetSizeDelta({1000, 1000});
    rt.Step();
    EXPECT_EQ(render->DrawToTexture()->GetPixel32(270 + 200, 480), Color32(200, 40, 40, 255)) << "full size again";
}

TEST_F(PictureFrameTest, AHeadlessFrameWaitsForThePicturesItDraws) {
    MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    auto original = Texture2D::Create(32, 32, "green");
    original->Fill(Color32(0, 200, 0, 255));
    auto picture = Texture2D::DecodeLater(original->EncodeToPNG(), "green");
    auto* image = MakeImage("Picture", canvas->gameObject(), {0, 0}, {600, 600});
    image->SetSprite(Sprite::FromTexture(picture));
    rt.Step();
    EXPECT_EQ(Texture2D::pendingDecodes(), 0) << "the frame took every picture in";
    EXPECT_TRUE(picture->ready());
    EXPECT_EQ(render->DrawToTexture()->GetPixel32(270, 480), Color32(0, 200, 0, 255));
}

TEST_F(PictureFrameTest, APictureNoScreenShowsIsNeverDecoded) {
    MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    auto picture = Red(256);
    auto* image = MakeImage("Picture", canvas->gameObject(), {0, 0}, {100, 100});
    image->SetSprite(Sprite::FromTexture(picture));
    image->gameObject()->SetActive(false);
    for (int i = 0; i < 3; ++i) rt.Step();
    EXPECT_FALSE(picture->holdsPixels());
    EXPECT_EQ(Texture2D::pendingDecodes(), 0);
}

TEST_F(PictureFrameTest, InAWindowAPlaceholderShowsUntilThePictureIsReady) {
    MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    render->SetPicturesWait(false);  // as a window draws
    // Held until the placeholder has been looked at.
    HeldWorkers held;
    auto picture = Red(512);
    auto* image = MakeImage("Picture", canvas->gameObject(), {0, 0}, {600, 600});
    image->SetSprite(Sprite::FromTexture(picture));
    rt.Step();
    const Color32 placeholder = Centre();
    EXPECT_NE(placeholder, kRed) << "not there before it is decoded";
    EXPECT_NE(placeholder, Color32(0, 0, 0, 255)) << "but its place is shown";
    EXPECT_GT(Texture2D::pendingDecodes(), 0) << "which keeps the window awake";
    held.Open();
    Texture2D::CompleteAllDecodes();
    rt.Step();
    EXPECT_TRUE(render->lastFrameDrawn()) << "the frame with the picture is drawn";
    EXPECT_EQ(Centre(), kRed);
    rt.Step();
    EXPECT_EQ(Texture2D::pendingDecodes(), 0);
}

TEST_F(PictureFrameTest, APictureNoScreenShowedForAWhileIsDecodedAgainWhenShownAgain) {
    MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    render->SetPicturesWait(false);
    std::shared_ptr<Texture2D> picture;
    auto* image = ShowRed(canvas, picture, {200, 200});
    ASSERT_EQ(Centre(), kRed);
    // Shown again soon: still uploaded, no placeholder.
    image->gameObject()->SetActive(false);
    rt.Step();
    image->gameObject()->SetActive(true);
    rt.Step();
    EXPECT_EQ(Centre(), kRed);
    // Hidden for long: let go of, so shown again it is made again.
    image->gameObject()->SetActive(false);
    for (int i = 0; i < 400; ++i) rt.Step();
    EXPECT_FALSE(picture->holdsPixels());
    HeldWorkers held;  // until the placeholder has been looked at
    image->gameObject()->SetActive(true);
    rt.Step();
    EXPECT_NE(Centre(), kRed) << "placeholder while it is decoded again";
    held.Open();
    Texture2D::CompleteAllDecodes();
    rt.Step();
    EXPECT_EQ(Centre(), kRed);
    // Headless runs wait instead: the first frame already shows it.
    render->SetPicturesWait(true);
    image->gameObject()->SetActive(false);
    for (int i = 0; i < 400; ++i) rt.Step();
    image->gameObject()->SetActive(true);
    rt.Step();
    EXPECT_EQ(Centre(), kRed);
}

TEST_F(PictureFrameTest, AZoomedPictureDrawsAtTheSizeItHasUntilTheNewOneIsReadyAndKeepsItsFullSizeWhileZoomed) {
    MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    render->SetPicturesWait(false);
    std::shared_ptr<Texture2D> picture;
    auto* image = ShowRed(canvas, picture, {100, 100});
    ASSERT_EQ(Centre(), kRed);
    EXPECT_FALSE(picture->holdsPixels()) << "the first size alone is kept";
    image->rectTransform()->SetSizeDelta({600, 600});
    rt.Step();
    EXPECT_EQ(Centre(), kRed) << "the smaller size, stretched, rather than a placeholder";
    Texture2D::CompleteAllDecodes();
    rt.Step();
    EXPECT_TRUE(picture->holdsPixels()) << "a second size moments after the first: kept for the next";
    image->rectTransform()->SetSizeDelta({300, 300});
    rt.Step();
    EXPECT_EQ(Texture2D::pendingDecodes(), 0) << "the next size is made from what is kept";
    EXPECT_EQ(Centre(), kRed);
    for (uint64_t i = 0; i <= Texture2D::kKeepUnreadFrames + 1; ++i) rt.Step();
    EXPECT_FALSE(picture->holdsPixels()) << "let go once the zoom is over";
}

}  // namespace
