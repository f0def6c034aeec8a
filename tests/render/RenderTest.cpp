/*
 * Draws small scenes and pictures off screen, reads the pixels back and checks chosen points,
 * counts of white pixels or whole frames. Tests on the shared fixture place things in canvas units
 * about the centre, turn them into pixels with ScreenAt, and read the picture that Draw returns;
 * one canvas unit is half a pixel on the 540 x 960 screen. Two tests step the runtime instead,
 * because a capture is written by a real frame. Those on textures and sprites check decoding and
 * geometry without a scene, and the last ones drive a Painter directly with hand-made vertices.
 * Colours are chosen so that the thing tested stands out from its background.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Time.h"
#include "platform/services/render/Painter.h"
#include "platform/services/render/ScreenCapture.h"
#include "platform/services/render/Sprite.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/LineRenderer.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::UiTest;

namespace {

// Pixel at screen coordinates (origin bottom-left).
Color32 At(const Texture2D& t, float x, float y) { return t.GetPixel32(static_cast<int>(x), static_cast<int>(y)); }
// Leaves room for rounding and slight edge blending: 241 to 255 in all three channels counts as
// white. Alpha is not looked at.
bool IsWhite(Color32 c) { return c.r > 240 && c.g > 240 && c.b > 240; }
bool IsBlack(Color32 c) { return c.r < 15 && c.g < 15 && c.b < 15; }

// The bounds are cut to whole pixels and the upper ones are left out, so a box from 170 to 370
// covers exactly 200 columns. The rectangle must lie within the texture.
int CountWhite(const Texture2D& t, Rect r) {
    int n = 0;
    for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
        for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) n += IsWhite(t.GetPixel32(x, y));
    return n;
}

// GoogleTest builds a new fixture for each test, so each starts with one enabled, empty canvas.
// Tests that look through a world camera turn this canvas off first.
class RenderTest : public UiTest {
protected:
    RenderTest() { canvas = MakeCanvas(); }
    Canvas* canvas = nullptr;
};

// One way of filling, with a point that must be covered at one half and one that must not. The
// points sit well away from the dividing line, so a blended edge cannot decide the result.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    Vector2 filledPoint, emptyPoint;  // canvas units from the image's centre
};

// The two points show which half is filled and the count shows how much. Radial 90 turns about the
// bottom left corner from the left edge, so half of it is 45 degrees: (-150, 120) lies above that
// diagonal and is white, (120, -150) lies below it and stays black.
TEST_F(RenderTest, AFilledImageDrawsHalfItsAreaAtFillOneHalf) {
    const FillCase cases[] = {
        {"horizontal from the left", Image::FillMethod::Horizontal, 0, true, {-100, 0}, {100, 0}},
        {"horizontal from the right", Image::FillMethod::Horizontal, 1, true, {100, 0}, {-100, 0}},
        {"vertical from the bottom", Image::FillMethod::Vertical, 0, true, {0, -100}, {0, 100}},
        {"vertical from the top", Image::FillMethod::Vertical, 1, true, {0, 100}, {0, -100}},
        {"radial 360 from the bottom, clockwise", Image::FillMethod::Radial360, 0, true, {-100, 0}, {100, 0}},
        {"radial 360 from the bottom, anticlockwise", Image::FillMethod::Radial360, 0, false, {100, 0}, {-100, 0}},
        {"radial 360 from the top, clockwise", Image::FillMethod::Radial360, 2, true, {100, 0}, {-100, 0}},
        {"radial 90 from the bottom left", Image::FillMethod::Radial90, 0, true, {-150, 120}, {120, -150}},
        {"radial 180 from the bottom", Image::FillMethod::Radial180, 0, true, {-120, 20}, {120, 20}},
    };
    for (const auto& c : cases) {
        Image* img = MakeImage(c.name, canvas->gameObject(), {0, 0}, {400, 400});
        img->SetType(Image::Type::Filled);
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->fillClockwise = c.clockwise;
        img->SetFillAmount(0.5f);
        auto frame = Draw();
        Vector2 f = ScreenAt(c.filledPoint), e = ScreenAt(c.emptyPoint);
        EXPECT_TRUE(IsWhite(At(*frame, f.x, f.y))) << c.name;
        EXPECT_TRUE(IsBlack(At(*frame, e.x, e.y))) << c.name;
        // 400 canvas units are 200 pixels: half of 200 x 200.
        Vector2 lo = ScreenAt({-200, -200}), hi = ScreenAt({200, 200});
        int white = CountWhite(*frame, Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y));
        // Two percent is 400 pixels, about two rows or columns of the 200-pixel square, which
        // allows for blended edges along the cut.
        EXPECT_NEAR(white, 20000, 20000 * 0.02) << c.name;
        // Removed at once, since no frame is stepped between cases. A leftover image would fill
        // the next case's empty half.
        Object::DestroyImmediate(img->gameObject());
    }
}

TEST_F(RenderTest, FillAmountZeroDrawsNothingAndOneDrawsAll) {
    Image* img = MakeImage("Pie", canvas->gameObject(), {0, 0}, {400, 400});
    img->SetType(Image::Type::Filled);
    img->SetFillAmount(0);
    Vector2 lo = ScreenAt({-200, -200}), hi = ScreenAt({200, 200});
    Rect box = Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
    // Exactly zero, with no allowance: even a thin sliver left by an empty fill would be counted.
    EXPECT_EQ(CountWhite(*Draw(), box), 0);
    img->SetFillAmount(1);
    EXPECT_NEAR(CountWhite(*Draw(), box), 40000, 400);
}

// The child is 800 units wide and the mask 200, so the clip has to come at 100 units either side
// of the centre. The mask's own image is hidden and black as well, so white can come from the
// child alone.
TEST_F(RenderTest, MasksClipTheirChildren) {
    Image* view = MakeImage("View", canvas->gameObject(), {0, 0}, {200, 200}, Color::black());
    view->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    MakeImage("Wide", view->gameObject(), {0, 0}, {800, 100});
    auto frame = Draw();
    // In pixels from the centre these are 45, 55 and 175, with the mask's edge at 50. The last two
    // are inside the child's half width of 200, so they would be white without the mask.
    Vector2 in = ScreenAt({90, 0}), out = ScreenAt({110, 0}), farOut = ScreenAt({350, 0});
    EXPECT_TRUE(IsWhite(At(*frame, in.x, in.y)));
    EXPECT_TRUE(IsBlack(At(*frame, out.x, out.y)));
    EXPECT_TRUE(IsBlack(At(*frame, farOut.x, farOut.y)));
    // 200 x 100 canvas units inside the mask: 100 x 50 pixels.
    EXPECT_NEAR(CountWhite(*frame, Rect(0, 0, 540, 960)), 5000, 150);
}

TEST_F(RenderTest, CanvasGroupsFadeAndDisabledCanvasesHide) {
    Image* panel = MakeImage("Panel", canvas->gameObject(), {0, 0}, {200, 200});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    Vector2 p = ScreenAt({0, 0});
    Color32 c = At(*Draw(), p.x, p.y);
    // White at alpha 0.5 over black gives 255 x 0.5, about 128.
    EXPECT_NEAR(c.r, 128, 3);
    // Full alpha again before the canvas is disabled, so black in the next check comes from the
    // canvas and not from the fade.
    group->SetAlpha(1);
    canvas->SetEnabled(false);
    EXPECT_TRUE(IsBlack(At(*Draw(), p.x, p.y)));
}

// Blue's canvas is made after Red's, so drawing in order of creation would put blue on top. Only
// its order of -1 keeps it underneath, and raising that to 1 must turn the result round at the
// next draw.
TEST_F(RenderTest, CanvasesDrawInSortingOrder) {
    MakeImage("Red", canvas->gameObject(), {0, 0}, {200, 200}, Color::red());
    Canvas* under = MakeCanvas("Under", -1);
    MakeImage("Blue", under->gameObject(), {0, 0}, {200, 200}, Color::blue());
    Vector2 p = ScreenAt({0, 0});
    EXPECT_GT(At(*Draw(), p.x, p.y).r, 240);
    under->sortingOrder = 1;
    EXPECT_GT(At(*Draw(), p.x, p.y).b, 240);
}

TEST_F(RenderTest, SlicedImagesKeepTheirBorders) {
    // 32 x 32: an 8-pixel red frame around green.
    auto tex = Texture2D::Create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool frame = x < 8 || y < 8 || x >= 24 || y >= 24;
            tex->SetPixel32(x, y, frame ? Color32(255, 0, 0) : Color32(0, 255, 0));
        }
    // Nearest-texel sampling keeps red and green from blending where the frame meets the middle,
    // so a check 2 pixels from that line sees a pure colour.
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    Image* img = MakeImage("Card", canvas->gameObject(), {0, 0}, {600, 300});
    img->SetSprite(Sprite::Create(tex, {0, 0, 32, 32}, {0.5f, 0.5f}, 100, {8, 8, 8, 8}));
    img->SetType(Image::Type::Sliced);
    auto frame = Draw();
    // Borders are 8 canvas units, 4 pixels on this screen, whatever the size.
    Vector2 bl = ScreenAt({-300, -150});
    // The corner piece, then the left edge 100 pixels up of 150, where the piece is stretched
    // along its length but not across it.
    EXPECT_GT(At(*frame, bl.x + 2, bl.y + 2).r, 200);
    EXPECT_GT(At(*frame, bl.x + 2, bl.y + 100).r, 200);
    // Tells slicing from plain stretching. The image is 300 pixels wide, so a stretched frame
    // would take 8/32 of that, 75 pixels, and pixel 6 would still be red.
    EXPECT_GT(At(*frame, bl.x + 6, bl.y + 100).g, 200);
    EXPECT_GT(At(*frame, bl.x + 150, bl.y + 75).g, 200);
    // Drops just the middle piece, so the point that was green a moment ago now shows the black
    // behind it.
    img->fillCenter = false;
    EXPECT_TRUE(IsBlack(At(*Draw(), bl.x + 150, bl.y + 75)));
}

// An all-white sprite is cut into nine pieces whose shared edges fall between pixels. If both
// neighbours cover such a pixel only partly, the black background shows through and it is no
// longer white.
TEST_F(RenderTest, SlicedImagesAtFractionsOfAPixelShowNoSeams) {
    auto tex = Texture2D::Create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tex->SetPixel32(x, y, Color32(255, 255, 255));
    tex->Apply();
    Image* img = MakeImage("Card", canvas->gameObject(), {0, 0}, {200, 100});
    img->SetSprite(Sprite::Create(tex, {0, 0, 32, 32}, {0.5f, 0.5f}, 100, {12, 12, 12, 12}));
    img->SetType(Image::Type::Sliced);
    auto* rect = img->GetComponent<RectTransform>();
    // Places and sizes that put the slices' edges between pixels (half a canvas unit is a quarter pixel here).
    for (float dx : {0.0f, 0.5f, 0.9f, 1.3f})
        for (float w : {200.0f, 201.1f, 202.7f}) {
            rect->SetAnchoredPosition({dx, dx * 0.7f});
            // The height follows both the width and the offset, so the horizontal cuts land at
            // other fractions of a pixel than the vertical ones.
            rect->SetSizeDelta({w, w / 2 + dx});
            auto frame = Draw();
            Vector2 bl = ScreenAt({dx - w / 2, dx * 0.7f - (w / 2 + dx) / 2});
            // Steps inside the outer rim, where partial cover is expected. With dx 0.5 and width
            // 201.1 the left edge is at x = 219.975, so x0 is 221; the right edge is at 320.525,
            // so x1 is 319 and column 318 is the last one checked.
            const int x0 = static_cast<int>(std::ceil(bl.x)) + 1, y0 = static_cast<int>(std::ceil(bl.y)) + 1;
            const int x1 = static_cast<int>(bl.x + w / 2) - 1, y1 = static_cast<int>(bl.y + (w / 2 + dx) / 2) - 1;
            int gaps = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) gaps += !IsWhite(frame->GetPixel32(x, y));
            EXPECT_EQ(gaps, 0) << "at " << dx << ", width " << w;
        }
}

// Point sampling gives each texel half of the image: 100 units left of the centre is u = 0.25, the
// red texel, and 100 right is u = 0.75, the blue one.
TEST_F(RenderTest, RawImagesShowTheirTextureThroughTheUvRect) {
    auto tex = Texture2D::Create(2, 1);
    tex->SetPixel32(0, 0, Color32(255, 0, 0));
    tex->SetPixel32(1, 0, Color32(0, 0, 255));
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto* raw = MakeRect("Raw", canvas->gameObject(), {0, 0}, {400, 200})->gameObject()->AddComponent<RawImage>();
    raw->SetTexture(tex);
    auto frame = Draw();
    Vector2 left = ScreenAt({-100, 0}), right = ScreenAt({100, 0});
    EXPECT_GT(At(*frame, left.x, left.y).r, 240);
    EXPECT_GT(At(*frame, right.x, right.y).b, 240);
    // Now u runs from 0.5 to 1, so the left point reads 0.5 + 0.25 x 0.5 = 0.625, which is the
    // blue texel.
    raw->uvRect = {0.5f, 0, 0.5f, 1};
    EXPECT_GT(At(*Draw(), left.x, left.y).b, 240);
}

// Compares the drawn texture with the camera's own projection of each cell's centre. The quad's
// far edge shrinks with depth, so spreading the texture evenly over the triangles on screen would
// shift the cells and show the wrong colours.
TEST_F(RenderTest, ATiltedQuadSeenInPerspectiveLandsWhereTheCameraPutsIt) {
    // A checker of 8 x 8 cells, each its own colour, lying tilted away from the camera.
    auto tex = Texture2D::Create(8, 8);
    // Red tells the column and green the row, in steps of 32 from 16 to 240. The tolerance of 2
    // used below can therefore never take one cell for its neighbour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel32(x, y, Color32(static_cast<uint8_t>(x * 32 + 16), static_cast<uint8_t>(y * 32 + 16), 128));
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    canvas->SetEnabled(false);
    GameObject* camObj = GameObject::Create("Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Color::black();
    camObj->transform()->SetPosition({0, 2, -6});
    camObj->transform()->LookAt({0, 0, 2});
    GameObject* quad = GameObject::Create("Map");
    auto* sr = quad->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f}, 1.0f));  // 8 x 8 world units
    quad->transform()->SetPosition({0, 0, 2});
    quad->transform()->SetEulerAngles({75, 0, 0});  // top edge tilted away
    auto frame = Draw();
    int checked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Cell centres in the quad's own units: it spans -4 to 4, so cell 0 is centred at -3.5
            // and cell 7 at 3.5.
            Vector3 local(x - 3.5f, y - 3.5f, 0);
            Vector3 world = quad->transform()->TransformPoint(local);
            Vector3 s = cam->WorldToScreenPoint(world);
            // Cells whose centres project off the 540 x 960 screen, or within about 2 pixels of
            // its border, cannot be read reliably.
            if (s.x < 2 || s.y < 2 || s.x > 537 || s.y > 957) continue;
            Color32 c = At(*frame, s.x, s.y);
            EXPECT_NEAR(c.r, x * 32 + 16, 2) << "cell " << x << "," << y;
            EXPECT_NEAR(c.g, y * 32 + 16, 2) << "cell " << x << "," << y;
            ++checked;
        }
    // Keeps the skipping above from emptying the test: more than 40 of the 64 cells have to be
    // seen.
    EXPECT_GT(checked, 40);
}

TEST_F(RenderTest, SpriteRenderersSortByOrderAndLinesDraw) {
    canvas->SetEnabled(false);
    GameObject* camObj = GameObject::Create("Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 4.8f;  // 100 pixels per unit on a 960-high screen
    cam->backgroundColor = Color::black();
    camObj->transform()->SetPosition({0, 0, -10});
    auto white = Texture2D::Create(4, 4);
    white->Fill(Color32(255, 255, 255));
    white->Apply();
    // Each sprite is 4 texels at 4 texels per unit, a square of one unit or 100 pixels around the
    // screen's centre. Both squares cover the same place, so the one drawn last decides the colour
    // there.
    auto make = [&](const char* name, Color c, int order, float z) {
        GameObject* g = GameObject::Create(name);
        auto* sr = g->AddComponent<SpriteRenderer>();
        sr->SetSprite(Sprite::Create(white, {0, 0, 4, 4}, {0.5f, 0.5f}, 4));
        sr->SetColor(c);
        sr->sortingOrder = order;
        g->transform()->SetPosition({0, 0, z});
        return sr;
    };
    make("Red", Color::red(), 1, 5);
    auto* green = make("Green", Color::green(), 0, -5);  // nearer, but a lower order
    Color32 c = At(*Draw(), 270, 480);
    EXPECT_GT(c.r, 240);
    // The depths stay as they were, so the change of colour is due to the order alone.
    green->sortingOrder = 2;
    EXPECT_GT(At(*Draw(), 270, 480).g, 240);

    GameObject* lineObj = GameObject::Create("Line");
    auto* line = lineObj->AddComponent<LineRenderer>();
    // At 100 pixels per unit the line runs from x = 70 to 470 at y = 780 and is 20 pixels thick.
    // That is well clear of the squares, which reach only 50 pixels from the centre.
    line->SetPositions({{-2, 3, 0}, {2, 3, 0}});
    line->startWidth = line->endWidth = 0.2f;
    line->startColor = line->endColor = Color::blue();
    auto frame = Draw();
    EXPECT_GT(At(*frame, 270, 480 + 300).b, 240);      // on the line, 3 units up
    EXPECT_TRUE(IsBlack(At(*frame, 270, 480 + 320)));  // 0.2 above it
    EXPECT_TRUE(IsBlack(At(*frame, 270 + 250, 480 + 300)));  // past its end
}

TEST_F(RenderTest, ScreenCaptureWritesTheFrameAfterItIsDrawn) {
    TempDir dir;
    // The capture is asked for by a bare file name, which is resolved against this folder, so it
    // lands where the test looks for it.
    Application::SetPersistentDataPath(dir.path);
    MakeImage("Panel", canvas->gameObject(), {0, 0}, {200, 200});
    // Asked during an Update; checked at the end of each frame, as the selfie does.
    class Asker : public Component {
    public:
        // One entry for each frame, so the position of the first true tells which frame first saw
        // the file.
        std::vector<bool> seenAtEndOfFrame;
        std::string file;
    protected:
        void Update() override {
            if (Time::frameCount() == 3) ScreenCapture::CaptureScreenshot("Shot.png");
        }
        // In the frame that asks for the capture this runs before the file is written, so it still
        // reports false there.
        void OnEndOfFrame() override { seenAtEndOfFrame.push_back(Files::Exists(file)); }
    };
    auto* asker = GameObject::Create("Asker")->AddComponent<Asker>();
    // Set before the first step, because the end-of-frame check reads it from frame 1 on.
    asker->file = dir.File("Shot.png");
    rt.StepFrames(5);
    // Frames 1..5: asked in frame 3, written after frame 3 was drawn, seen from frame 4 on.
    EXPECT_EQ(asker->seenAtEndOfFrame, (std::vector<bool>{false, false, false, true, true}));
    auto png = Texture2D::LoadFromFile(dir.File("Shot.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 540);
    EXPECT_EQ(png->height(), 960);
    Vector2 p = ScreenAt({0, 0});
    EXPECT_TRUE(IsWhite(png->GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y))));
    // The panel covers 100 pixels around the centre, so this corner shows the empty background.
    // Together with the white centre it proves that the scene was captured and not a blank
    // picture.
    EXPECT_TRUE(IsBlack(png->GetPixel32(10, 10)));
}

// The stepped frame goes to a PNG, then Draw renders the same unchanged scene again, and the two
// must match in every pixel. PNG loses nothing, so exact equality is a fair demand.
TEST_F(RenderTest, AFrameDrawnFromWhatItsSigningRecordedIsTheFrameTheSceneDraws) {
    // Clips, fills, pictures and glyphs: each kind of drawing the record keeps.
    TempDir dir;
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0.1f, 0.5f, 0.2f, 1);
    Image* view = MakeImage("View", canvas->gameObject(), {-100, 200}, {300, 300}, Color(0.2f, 0.3f, 0.6f, 1));
    view->gameObject()->AddComponent<Mask>();
    auto pattern = Texture2D::Create(64, 64, "pattern");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pattern->SetPixel32(x, y, Color32(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 90));
    pattern->Apply();
    // The picture is 900 units wide under a 300-unit mask, so a clip lost on either path would
    // change many pixels.
    MakeImage("Wide", view->gameObject(), {60, 0}, {900, 120})->SetSprite(Sprite::FromTexture(pattern));
    auto* label = MakeRect("Label", canvas->gameObject(), {0, -250}, {460, 120})->gameObject()->AddComponent<Text>();
    label->SetFontSize(48);
    label->SetText("Quill <b>Water</b>");
    for (int frame = 0; frame < 3; ++frame) {
        // Each frame moves, so each is signed and then drawn.
        view->rectTransform()->SetAnchoredPosition({-100.0f + 25.0f * static_cast<float>(frame), 200});
        const std::string shot = dir.File("frame" + std::to_string(frame) + ".png");
        // Asked before the step, so that the frame drawn in that step is the one written. Each
        // frame has a file of its own, so an older capture cannot be read by mistake.
        render->RequestCapture(shot);
        rt.Step();
        // A frame that was skipped as unchanged would leave nothing new to compare.
        ASSERT_TRUE(render->lastFrameDrawn());
        auto drawn = Texture2D::LoadFromFile(shot);
        ASSERT_NE(drawn, nullptr) << frame;
        auto walked = Draw();
        EXPECT_EQ(drawn->GetPixels32(), walked->GetPixels32()) << "frame " << frame;
        // White can come from the label only: the pattern's blue stays at 90, and neither the
        // mask's colour nor the camera's fill is near white. Two frames that both lost their text
        // would match each other, and this catches that.
        EXPECT_GT(CountWhite(*drawn, Rect(0, 0, 540, 960)), 100) << "the label is there";
        EXPECT_EQ(drawn->GetPixel32(5, 5), Color32::FromColor(camera->backgroundColor)) << "the camera's fill";
    }
}

TEST(TextureTest, PixelsRoundTripThroughPngAndBadBytesAreRefused) {
    auto t = Texture2D::Create(3, 2, "t");
    t->SetPixel32(0, 0, Color32(255, 0, 0, 255));    // bottom-left
    t->SetPixel32(2, 1, Color32(0, 0, 255, 128));    // top-right
    auto png = t->EncodeToPNG();
    ASSERT_FALSE(png.empty());
    auto back = Texture2D::Create(1, 1);
    // Loading replaces the size as well as the pixels: the 1 x 1 texture becomes 3 x 2.
    ASSERT_TRUE(back->LoadImage(png));
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(back->GetPixel32(2, 1), Color32(0, 0, 255, 128));
    // SetPixel32 counts rows from the bottom but memory starts at the top, so (2, 1) in a texture
    // 2 high is row 0, column 2, which is index 2.
    EXPECT_EQ(back->topDownPixels()[2], Color32(0, 0, 255, 128));  // first row in memory is the top
    std::vector<uint8_t> junk{1, 2, 3, 4, 5, 6, 7, 8};
    std::string error;
    EXPECT_FALSE(back->LoadImage(junk, &error));
    EXPECT_FALSE(error.empty());
    // The refused bytes leave the earlier picture in place instead of an empty or half-loaded one.
    EXPECT_EQ(back->width(), 3);
    auto icon = Texture2D::LoadFromFile(std::string(QM_SOURCE_DIR) + "/content/UI/Icon_Star.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name(), "Icon_Star");
    EXPECT_EQ(icon->width(), 128);
    EXPECT_EQ(Texture2D::LoadFromFile("/no/such/file.png"), nullptr);
}

// Pictures come as PNG or JPEG only, and a PNG must hold its chunks whole: the
// image library would guess among all its other decoders, and skip through a
// chunk that claims more than the file holds for minutes.
TEST(TextureTest, OnlyWholePngAndJpegPicturesAreDecoded) {
    auto whole = Texture2D::Create(2, 2, "t")->EncodeToPNG();
    auto withoutEnd = whole;
    // A PNG ends with an empty IEND chunk of 12 bytes: 4 of length, 4 of type and 4 of checksum.
    // This cuts off exactly that chunk and leaves the others whole.
    withoutEnd.resize(withoutEnd.size() - 12);
    auto longChunk = whole;
    // The signature takes 8 bytes and the first chunk's big-endian length the next 4, so index 11
    // is its lowest byte. The true length of 13 becomes 240.
    longChunk[8 + 3] = 0xF0;  // the header chunk claims 240 bytes
    auto tooWide = whole;
    // The width is big-endian in bytes 16 to 19, so 0x2001 gives 8193, one past the limit. The
    // header's checksum is left as it was, yet the error expected is the one about size.
    tooWide[16 + 2] = 0x20, tooWide[16 + 3] = 0x01;  // the header's width: 8193
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";
    std::string bmp = "BM";
    bmp.resize(70, '\0');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"found by fuzzing: a chunk past the end",
         *platform::Files::ReadAllBytes(QM_SOURCE_DIR "/tests/fuzz/regressions/image/png_chunk_past_the_end_hangs.png"),
         "a chunk runs past the end"},
        {"no end marker", withoutEnd, "a chunk runs past the end"},
        {"a chunk longer than the file", longChunk, "a chunk runs past the end"},
        {"SVG", std::vector<uint8_t>(svg.begin(), svg.end()), "not a PNG or JPEG image"},
        // A few hundred bytes that would unpack to gigabytes.
        {"found by fuzzing: a huge JPEG",
         *platform::Files::ReadAllBytes(QM_SOURCE_DIR "/tests/fuzz/regressions/image/jpeg_claims_16724x18756.jpg"),
         "picture of 16724 x 18756 pixels is larger than 8192 x 8192"},
        {"found by fuzzing: a huge JPEG behind stray bytes",
         *platform::Files::ReadAllBytes(QM_SOURCE_DIR "/tests/fuzz/regressions/image/jpeg_stray_bytes_claims_21573x20556.jpg"),
         "picture of 21573 x 20556 pixels"},
        {"a PNG one pixel too wide", tooWide, "picture of 8193 x 2 pixels"},
        {"BMP", std::vector<uint8_t>(bmp.begin(), bmp.end()), "not a PNG or JPEG image"},
    };
    // Each case gets a fresh 1 x 1 texture, so a width still at 1 shows that the refusal changed
    // nothing. The error is searched for a part of its text, which leaves its wording free
    // elsewhere.
    for (const auto& c : cases) {
        auto t = Texture2D::Create(1, 1);
        std::string error;
        EXPECT_FALSE(t->LoadImage(c.bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(t->width(), 1) << c.what;
    }
    // The counterpart to the refusals: an ordinary small JPEG still has to load with its right
    // size.
    auto jpeg = platform::Files::ReadAllBytes(QM_SOURCE_DIR "/tests/fuzz/seeds/image/colours.jpg");
    ASSERT_TRUE(jpeg);
    auto t = Texture2D::Create(1, 1);
    ASSERT_TRUE(t->LoadImage(*jpeg));
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 6);
}

TEST(SpriteTest, RectPivotBorderAndBounds) {
    auto t = Texture2D::Create(200, 100);
    // The pivot is given as a fraction of the rect, so (0.5, 0) of 100 x 100 is (50, 0) in pixels.
    // At 50 pixels per unit the sprite is 2 x 2 units, and with its pivot on the bottom edge its
    // centre is 1 unit above it.
    auto s = Sprite::Create(t, {50, 0, 100, 100}, {0.5f, 0}, 50, {10, 0, 10, 200});
    EXPECT_EQ(s->pivot(), Vector2(50, 0));
    EXPECT_EQ(s->border(), Vector4(10, 0, 10, 100));  // the top border cannot pass the rect
    Bounds b = s->bounds();
    EXPECT_EQ(b.size(), Vector3(2, 2, 0));
    EXPECT_EQ(b.center, Vector3(0, 1, 0));
    // Fractions of the whole 200 x 100 texture: x is 50 / 200 = 0.25 and the width is 100 / 200 =
    // 0.5.
    EXPECT_EQ(s->uvRect(), Rect(0.25f, 0, 0.5f, 1));
    // The rect asks for 100 x 100 from (150, 50), but only 50 pixels are left each way, so it is
    // trimmed to those and keeps its corner.
    auto clamped = Sprite::Create(t, {150, 50, 100, 100});
    EXPECT_EQ(clamped->rect(), Rect(150, 50, 50, 50));
}

}  // namespace

// A picture magnified past the edges of what it is drawn on shows the same
// pixels as when all of it fits: drawn on a small target, reaching past it, and
// on a large one where the same placement fits whole, the small one's pixels
// are those of that window of the large one, to within a pixel of place.
struct MagnifiedCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    // Target pixels for each texel: at 7 the 97 x 41 picture covers 679 x 287 pixels.
    float scale;
    float left, top;  // the picture's top-left corner on the small target, pixels
    FilterMode filter;
    uint8_t alpha;
};

class MagnifiedPictureTest : public ::testing::TestWithParam<MagnifiedCase> {};

TEST_P(MagnifiedPictureTest, DrawsTheSamePixelsAsWhenItFitsWhole) {
    const MagnifiedCase& c = GetParam();
    // Sizes whose texel edges do not come back whole through floats (t / 97 * 97 < t).
    constexpr int kW = 97, kH = 41, kSmallW = 120, kSmallH = 90, kMargin = 700;
    auto tex = Texture2D::Create(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            tex->SetPixel32(x, y, Color32(static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 6),
                                          static_cast<uint8_t>((x * 37 + y * 91) % 256)));
    tex->filterMode = c.filter;
    tex->Apply();
    auto draw = [&](Painter& p, float left, float top) {
        // The cases measure from the top while vertices measure from the bottom, so each y is
        // taken from the target's height.
        const float h = static_cast<float>(p.height());
        const float w = kW * c.scale, ht = kH * c.scale;
        const Color32 tint(255, 255, 255, c.alpha);
        // Bottom-left, top-left, top-right, bottom-right; origin bottom-left.
        ScreenVertex v[4] = {{left, h - top - ht, 0, 0, tint},
                             {left, h - top, 0, 1, tint},
                             {left + w, h - top, 1, 1, tint},
                             {left + w, h - top - ht, 1, 0, tint}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        p.BeginFrame();
        p.Clear(Color(0, 0, 0, 1));
        p.DrawTriangles(tex.get(), 0, v, 4, idx, 6);
        p.Flush();
    };
    auto small = Painter::CreateOffscreen(kSmallW, kSmallH);
    // With 700 pixels added on every side this target is 1520 x 1490. The widest picture, 679
    // pixels from x = 639, ends at 1318, so nothing is cut off.
    auto large = Painter::CreateOffscreen(kSmallW + 2 * kMargin, kSmallH + 2 * kMargin);
    ASSERT_TRUE(small && large);
    draw(*small, c.left, c.top);
    draw(*large, c.left + kMargin, c.top + kMargin);
    std::vector<Color32> s, l;
    small->ReadPixels(s);
    large->ReadPixels(l);
    // Each pixel is, to a few levels, one of the large target's within a pixel
    // of the same place (smoothing rounds a little differently on a cut copy).
    int differ = 0, worst = 0;
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x) {
            const Color32 a = s[static_cast<size_t>(y * kSmallW + x)];
            // Starts at the largest difference a channel can have, so the first neighbour compared
            // can only lower it or leave it as it is.
            int best = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The margin is the same on all sides, so adding it to both coordinates finds
                    // the same place whichever way the rows run. It also keeps the one-pixel
                    // search inside the large target, with no check needed at the borders.
                    const Color32 b = l[static_cast<size_t>((y + dy + kMargin) * (kSmallW + 2 * kMargin) + x + dx + kMargin)];
                    // A neighbour is as bad as its worst channel, and the best neighbour counts.
                    // Differences of (3, 20, 5) give 20, but another neighbour at (2, 4, 1) brings
                    // the result down to 4, which is within the 16 allowed.
                    best = std::min(best, std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}));
                }
            differ += best > 16;
            worst = std::max(worst, best);
        }
    EXPECT_EQ(differ, 0) << c.name << ": " << differ << " pixels differ, by up to " << worst;
    // And the picture is there, not a blank both ways.
    const Color32 mid = s[static_cast<size_t>((kSmallH / 2) * kSmallW + kSmallW / 2)];
    // The middle pixel (60, 45) is under the picture in every placement. Without this check, two
    // targets left black would agree and pass.
    EXPECT_GT(mid.r + mid.g + mid.b, 30) << c.name;
}

// Together these cover cuts on different sides, both filters and a faded picture. At scale 4.37 a
// left edge of -29.6 cuts about 6.77 texels in, so the visible part begins inside a texel.
INSTANTIATE_TEST_SUITE_P(
    Placements, MagnifiedPictureTest,
    ::testing::Values(MagnifiedCase{"PastEverySide", 7.0f, -61.0f, -43.0f, FilterMode::Point, 255},
                      MagnifiedCase{"PastTheLeftAtAFraction", 4.37f, -29.6f, 3.0f, FilterMode::Point, 255},
                      MagnifiedCase{"PastTheRightAndBottom", 5.5f, 12.0f, 7.0f, FilterMode::Point, 255},
                      MagnifiedCase{"SmoothedPastEverySide", 6.25f, -100.0f, -37.0f, FilterMode::Bilinear, 255},
                      MagnifiedCase{"SmoothedAndFadedPastTheTop", 3.5f, 4.0f, -51.0f, FilterMode::Bilinear, 128}),
    [](const ::testing::TestParamInfo<MagnifiedCase>& i) { return std::string(i.param.name); });

TEST(MagnifiedPictureTest, AMagnifiedPictureWhollyOffTheTargetDrawsNothing) {
    auto tex = Texture2D::Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel32(x, y, Color32(250, 250, 250));
    tex->Apply();
    auto p = Painter::CreateOffscreen(64, 64);
    ASSERT_TRUE(p);
    const Color32 white(255, 255, 255, 255);
    // The quad starts at x = 100 on a target 64 wide, while its height from 10 to 50 is within
    // range. It is off to the right only, and no part of it may be wrapped or clamped back into
    // view.
    ScreenVertex v[4] = {{100, 10, 0, 0, white}, {100, 50, 0, 1, white}, {140, 50, 1, 1, white}, {140, 10, 1, 0, white}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    p->BeginFrame();
    p->Clear(Color(0, 0, 0, 1));
    p->DrawTriangles(tex.get(), 0, v, 4, idx, 6);
    p->Flush();
    std::vector<Color32> px;
    p->ReadPixels(px);
    for (const Color32& c : px) ASSERT_LT(c.r, 5);
}

// A smoothed picture drawn at the same size frame after frame is scaled once
// and kept: later frames show exactly the pixels of the first, faded or tinted
// alike, and a picture whose pixels change shows the new ones.
TEST(ScaledCopyTest, FramesDrawnFromTheKeptCopyMatchTheFirstAndFollowChangedPixels) {
    // Alpha runs from 200 to 255, so the background shows through a little and blending is
    // compared too. The seed shifts red and blue but leaves green and alpha alone.
    auto pattern = [](int seed) {
        auto t = Texture2D::Create(37, 23);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                t->SetPixel32(x, y, Color32(static_cast<uint8_t>(x * 7 + seed), static_cast<uint8_t>(y * 11),
                                            static_cast<uint8_t>((x * 53 + y * 29 + seed) % 256),
                                            static_cast<uint8_t>(200 + (x + y) % 56)));
        t->Apply();
        return t;
    };
    auto frameOf = [](Painter& p, const Texture2D& tex, Color32 tint) {
        // Wholly on the target, scaled up about 3.4 x 4.9.
        ScreenVertex v[4] = {{13, 9, 0, 0, tint}, {13, 122, 0, 1, tint}, {140, 122, 1, 1, tint}, {140, 9, 1, 0, tint}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        p.BeginFrame();
        p.Clear(Color(0.2f, 0.4f, 0.1f, 1));
        p.DrawTriangles(&tex, 0, v, 4, idx, 6);
        p.Flush();
        std::vector<Color32> px;
        p.ReadPixels(px);
        // The pixels are read before the frame is ended, and ending it lets the same painter begin
        // the next one.
        p.EndFrame();
        return px;
    };
    for (Color32 tint : {Color32(255, 255, 255, 255), Color32(255, 255, 255, 97), Color32(180, 220, 90, 160)}) {
        auto tex = pattern(0);
        // A new painter for each tint, so the first frame starts with nothing kept from the tint
        // before. The same painter then draws all the later frames, which is what lets a kept copy
        // be used.
        auto p = Painter::CreateOffscreen(160, 140);
        ASSERT_TRUE(p);
        const auto first = frameOf(*p, *tex, tint);
        for (int frame = 1; frame < 4; ++frame)
            ASSERT_EQ(frameOf(*p, *tex, tint), first) << "frame " << frame << ", alpha " << int(tint.a);
        // New pixels in the same texture: what a fresh target draws of them.
        auto changed = pattern(90);
        // Writes into the same texture object, so a copy recognised by the texture alone would
        // still show the old pixels.
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) tex->SetPixel32(x, y, changed->GetPixel32(x, y));
        tex->Apply();
        // This painter has never seen the texture, so its frame comes from the new pixels and
        // serves as the reference.
        auto fresh = Painter::CreateOffscreen(160, 140);
        const auto expected = frameOf(*fresh, *tex, tint);
        // Makes sure the new pixels really look different. Otherwise a stale copy would pass the
        // last check.
        EXPECT_NE(expected, first);
        EXPECT_EQ(frameOf(*p, *tex, tint), expected) << "alpha " << int(tint.a);
    }
}
