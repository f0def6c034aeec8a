// Pictures decoded on worker threads: the size is known at once, the pixels
// arrive later and are the same as decoding at once; headless frames wait for
// them, so runs draw the same every time.
#include <gtest/gtest.h>

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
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
    uint64_t version = t->version();
    ExpectSamePixels(*t, *original, "read waits for the decode");
    EXPECT_TRUE(t->ready());
    EXPECT_GT(t->version(), version) << "renderers see the new pixels";
    Texture2D::CompleteAllDecodes();
    EXPECT_EQ(Texture2D::pendingDecodes(), 0);
}

TEST(PictureDecode, ManyPicturesDecodeTogetherEachIntoItsOwnTexture) {
    std::vector<std::shared_ptr<Texture2D>> originals, decoded;
    for (int i = 0; i < 24; ++i) {
        originals.push_back(Pattern(64 + i, 48 + 2 * i, static_cast<uint8_t>(i * 10)));
        decoded.push_back(Texture2D::DecodeLater(originals.back()->EncodeToPNG(), "p" + std::to_string(i)));
    }
    EXPECT_GT(Texture2D::pendingDecodes(), 0);
    Texture2D::CompleteAllDecodes();
    EXPECT_EQ(Texture2D::pendingDecodes(), 0);
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_TRUE(decoded[i]->ready());
        ExpectSamePixels(*decoded[i], *originals[i], "picture " + std::to_string(i));
    }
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

class PictureFrameTest : public testing_support::UiTest {};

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

}  // namespace
