// Every UI and world element kind once, drawn headless and saved as
// test-output/elements.png in the build folder, for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/InputField.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/ScrollRect.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/LineRenderer.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::UiTest;

namespace {

// The trailing slash lets callers append relative paths directly. The build has to define
// QM_SOURCE_DIR.
const std::string kContent = std::string(QM_SOURCE_DIR) + "/content/";

// A texture that fails to load gives a null sprite and does not stop the test. The border is only
// needed for sprites drawn sliced, where it marks the edges that keep their size.
std::shared_ptr<Sprite> LoadSprite(const std::string& path, float ppu = 100, Vector4 border = {}) {
    auto t = Texture2D::LoadFromFile(kContent + path);
    if (!t) return nullptr;
    return Sprite::FromTexture(t, ppu, border);
}

// The result is dereferenced unchecked, so pass only strings that FromHex accepts.
Color Hex(const char* h) { return *Color::FromHex(h); }

// Builds one fixed picture from hard-coded positions. The pixel checks in the test repeat some of
// those positions, so moving an element means moving its sample point as well.
class ElementSceneTest : public UiTest {
protected:
    // A rectangle anchored to the canvas's top-left corner, in reference pixels from there.
    RectTransform* Place(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
        RectTransform* r = CreateUIObject(name, parent);
        // Both anchors sit on one point, so the size delta is the size itself. The corner is that
        // of the parent, which is why the field box in "Group" can start at 0, 0. Anchored y grows
        // upwards, hence the sign change: y = 30 becomes -30.
        r->SetAnchors({0, 1}, {0, 1});
        r->SetPivot({0, 1});
        r->SetSizeDelta({w, h});
        r->SetAnchoredPosition({x, -y});
        return r;
    }
    RichTextLabel* Caption(GameObject* parent, float x, float y, float w, const std::string& text) {
        // Callers pass a box with the same centre as the picture above it: 40 + 260 / 2 and 60 +
        // 220 / 2 are both 170.
        auto* l = Place("Caption", parent, x, y, w, 40)->gameObject()->AddComponent<RichTextLabel>();
        l->SetFontSize(26);
        l->SetColor(Hex("#282E60"));
        l->alignment = TextAnchor::UpperCenter;
        l->SetText(text);
        return l;
    }
    Image* Picture(GameObject* parent, float x, float y, float w, float h, std::shared_ptr<Sprite> s, Color c) {
        auto* img = Place("Image", parent, x, y, w, h)->gameObject()->AddComponent<Image>();
        // The sprite may be null; the panel and the scroll view pass null to get a plain coloured
        // rectangle.
        img->SetSprite(std::move(s));
        img->SetColor(c);
        return img;
    }

    // Order matters here. The trail and the sticker read poses that must be set first, and UI
    // siblings created later are drawn over earlier ones, so the panel comes before whatever lies
    // on it.
    void Build() {
        // World: a tilted tapestry strip seen in perspective by a camera that
        // draws the top of the screen, a sticker and a trail line over the strip.
        // A second camera behind it only clears the rest of the screen.
        auto* backdrop = GameObject::Create("Backdrop Camera")->AddComponent<Camera>();
        backdrop->depth = -1;
        backdrop->cullingMask = 0;
        backdrop->backgroundColor = Hex("#E9DEC4");

        GameObject* camObj = GameObject::Create("Main Camera");
        camObj->tag = "MainCamera";
        auto* cam = camObj->AddComponent<Camera>();
        cam->fieldOfView = 45;
        cam->backgroundColor = Hex("#D6C7A4");
        // The rect is in fractions of the screen with y counted from the bottom. At 1080 x 1920 it
        // runs from 1180 to 1800 in y, which is 120 to 740 from the top, and starts at x = 21.6.
        cam->rect = {0.02f, (1920 - 740) / 1920.0f, 0.96f, 620 / 1920.0f};
        camObj->transform()->SetPosition({-1, 5, -2.5f});
        // LookAt works from the current position, so the camera is moved first.
        camObj->transform()->LookAt({0.5f, 0, 5});

        // Lying flat and turned, so that it runs from beside the camera (cut by
        // the near plane) into the distance.
        GameObject* map = GameObject::Create("Map");
        auto* mapSprite = map->AddComponent<SpriteRenderer>();
        mapSprite->SetSprite(LoadSprite("Map/TapestryMap_0.png", 100));
        map->transform()->SetPosition({1, 0, 6});
        map->transform()->SetEulerAngles({90, 40, 0});

        GameObject* trail = GameObject::Create("Trail");
        auto* line = trail->AddComponent<LineRenderer>();
        std::vector<Vector3> points;
        // Eleven points in the map's own space: x runs from -8 to 12 in steps of 2 while y
        // alternates between -1 and 1.2, making a zigzag.
        for (int i = 0; i <= 10; ++i) {
            float x = -8 + i * 2.0f, y = (i % 2 ? 1.2f : -1.0f);
            // The map is pitched by 90 degrees, so its local -z points up in the world and -0.05
            // lifts the line just off the strip. The map's pose must already be set.
            points.push_back(map->transform()->TransformPoint({x, y, -0.05f}));
        }
        line->SetPositions(points);
        line->startWidth = 0.1f;
        line->endWidth = 0.04f;
        line->startColor = Hex("#AA3028");
        line->endColor = Hex("#406CA4");
        line->sortingOrder = 1;

        GameObject* sticker = GameObject::Create("Sticker");
        auto* stickerSprite = sticker->AddComponent<SpriteRenderer>();
        stickerSprite->SetSprite(LoadSprite("CollectableImages/Collectable_Heron.png", 300));
        stickerSprite->sortingOrder = 2;
        sticker->transform()->SetPosition({-2.2f, 0.9f, 2.0f});
        // Aiming at a point one camera-forward away makes the sticker's forward parallel to the
        // camera's, so it stands square to the view instead of lying flat like the map.
        sticker->transform()->LookAt(sticker->transform()->position() + camObj->transform()->forward());

        // UI: an overlay canvas at the reference resolution.
        Canvas* canvas = MakeCanvas("Canvas");
        GameObject* c = canvas->gameObject();
        auto* title = Place("Title", c, 40, 30, 1000, 80)->gameObject()->AddComponent<RichTextLabel>();
        title->SetFontSize(56);
        title->SetColor(Hex("#1E2038"));
        title->SetText("<b>Element</b> <i>scene</i> <color=#AA3028>·</color> every kind once");

        GameObject* panel = Picture(c, 20, 760, 1040, 1140, nullptr, Hex("#FFFFFF"))->gameObject();
        // Replaces the opaque white given to Picture, so that the backdrop shows through the
        // panel.
        panel->GetComponent<Image>()->SetColor(Color(1, 1, 1, 0.55f));

        // Row 1: simple (preserve aspect), sliced, tiled.
        Picture(c, 60, 800, 220, 220, LoadSprite("UI/TrailIcon_AV9.png"), Color::white())->preserveAspect = true;
        Caption(c, 40, 1030, 260, "simple");
        // The 40 pixel borders keep the card's corners in shape while the middle stretches to 380
        // x 220.
        Image* sliced = Picture(c, 330, 800, 380, 220, LoadSprite("UI/Shape_Card.png", 100, {40, 40, 40, 40}), Hex("#406CA4"));
        sliced->SetType(Image::Type::Sliced);
        Caption(c, 330, 1030, 380, "sliced");
        // 400 pixels per unit makes each tile a quarter of the size it has at the default 100, so
        // more repeats fit the box.
        Image* tiled = Picture(c, 760, 800, 260, 220, LoadSprite("UI/TrailIcon_AV11.png", 400), Color::white());
        tiled->SetType(Image::Type::Tiled);
        Caption(c, 760, 1030, 260, "tiled");

        // Row 2: fills at 0.6.
        struct Fill {
            const char* name;
            Image::FillMethod method;
            int origin;
            const char* colour;
        };
        const Fill fills[] = {
            {"horizontal", Image::FillMethod::Horizontal, 0, "#AA3028"},
            {"vertical", Image::FillMethod::Vertical, 0, "#406CA4"},
            {"radial 90", Image::FillMethod::Radial90, 0, "#E0B438"},
            {"radial 180", Image::FillMethod::Radial180, 0, "#282E60"},
            {"radial 360", Image::FillMethod::Radial360, 2, "#AA3028"},
        };
        // The count must match the table above. Circles start at x = 60, 260, 460, 660 and 860, so
        // the last ends at 1020, inside the panel.
        for (int i = 0; i < 5; ++i) {
            float x = 60 + i * 200;
            // A faint full circle goes underneath, so the part that the fill leaves out can still
            // be seen.
            Picture(c, x, 1090, 160, 160, LoadSprite("UI/Shape_Circle.png"), Color(0, 0, 0, 0.12f));
            Image* f = Picture(c, x, 1090, 160, 160, LoadSprite("UI/Shape_Circle.png"), Hex(fills[i].colour));
            f->SetType(Image::Type::Filled);
            f->SetFillMethod(fills[i].method);
            f->SetFillOrigin(fills[i].origin);
            // For the horizontal fill this covers 0.6 * 160 = 96 pixels, x from 60 to 156, which
            // the last checks in the test rely on.
            f->SetFillAmount(0.6f);
            Caption(c, x - 20, 1260, 200, fills[i].name);
        }

        // Row 3: a rich-text label and a raw image.
        auto* rich = Place("Rich", c, 60, 1320, 520, 230)->gameObject()->AddComponent<RichTextLabel>();
        rich->SetFontSize(34);
        rich->SetColor(Hex("#1E2038"));
        // The eight-digit colour carries alpha in its last pair: CC is 204 of 255, or 80%.
        rich->SetText(
            "A <b>bold</b> and <i>slanted</i> label with <color=#AA3028>madder</color>, "
            "<color=#406CA4CC>woad</color> and <size=48>big</size> words.<br>"
            "<size=26>A second paragraph wraps inside its box and is cut off with an ellipsis when it runs "
            "past the bottom of its rectangle, as this one does.</size>");
        rich->overflow = TextOverflow::Ellipsis;
        auto* raw = Place("Raw", c, 620, 1320, 400, 300)->gameObject()->AddComponent<RawImage>();
        raw->SetTexture(Texture2D::LoadFromFile(kContent + "TapestryImages/Panel_03.png"));
        Caption(c, 620, 1625, 400, "raw image");

        // Row 4: a scroll view with a vertical list; a faded group with an input field and plain text.
        Image* view = Picture(c, 60, 1680, 460, 200, nullptr, Hex("#D6C7A4"));
        view->gameObject()->SetName("Scroll View");
        // Clips the list to the 460 x 200 view; without it the lower items would run over the
        // caption and beyond the panel.
        view->gameObject()->AddComponent<Mask>();
        RectTransform* content = CreateUIObject("Content", view->gameObject());
        // Anchored along the whole top edge, so a width delta of 0 means as wide as the view. The
        // height of 0 is only a start, as the size fitter sets it from the list.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        auto* list = content->gameObject()->AddComponent<VerticalLayoutGroup>();
        list->padding = {12, 12, 12, 12};
        list->spacing = 10;
        list->childForceExpandHeight = false;
        // Six items of 70, five gaps of 10 and 24 of padding make 494, well over the view's 200.
        // Two items show whole, and the third, from 172 to 242, is cut off.
        content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 6; ++i) {
            // All items are created at 0, 0; the layout group then places them one below another,
            // 80 apart.
            Image* item = Picture(content->gameObject(), 0, 0, 100, 70, LoadSprite("UI/Shape_ButtonRounded.png", 100, {32, 32, 32, 32}),
                                  i % 2 ? Hex("#E0B438") : Hex("#406CA4"));
            item->SetType(Image::Type::Sliced);
            item->gameObject()->AddComponent<LayoutElement>()->preferredHeightValue = 70;
            auto* label = CreateUIObject("Label", item->gameObject())->gameObject()->AddComponent<RichTextLabel>();
            label->rectTransform()->StretchToParent();
            label->SetFontSize(30);
            label->alignment = TextAnchor::MiddleCenter;
            label->SetText("List item " + std::to_string(i + 1));
        }
        auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
        // The content is a child of the masked view, so scrolling moves the list while the window
        // stays put.
        scroll->content = content;
        scroll->horizontal = false;
        Caption(c, 60, 1884, 460, "scroll view, mask, layout");

        GameObject* group = Place("Group", c, 560, 1680, 460, 200)->gameObject();
        // The group's alpha multiplies into everything below it, so the field and the plain text
        // fade together without alpha values of their own.
        group->AddComponent<CanvasGroup>()->SetAlpha(0.8f);
        Image* fieldBox = Picture(group, 0, 0, 460, 80, LoadSprite("UI/Shape_ButtonRounded.png", 100, {32, 32, 32, 32}), Color::white());
        fieldBox->SetType(Image::Type::Sliced);
        auto* field = fieldBox->gameObject()->AddComponent<InputField>();
        auto* fieldText = CreateUIObject("Text", fieldBox->gameObject())->gameObject()->AddComponent<RichTextLabel>();
        fieldText->rectTransform()->StretchToParent();
        // Once stretched, the size delta is relative to the parent: -40 leaves a text width of 420
        // in the 460 wide box.
        fieldText->rectTransform()->SetSizeDelta({-40, 0});
        fieldText->SetFontSize(32);
        fieldText->SetColor(Hex("#1E2038"));
        fieldText->alignment = TextAnchor::MiddleLeft;
        // The field shows its string through this label, so the label is attached before the text
        // is set.
        field->textComponent = fieldText;
        field->SetText("Typed in a field");
        field->ActivateInputField();
        auto* plain = Place("Plain", group, 0, 100, 460, 90)->gameObject()->AddComponent<Text>();
        plain->SetFontSize(28);
        plain->SetColor(Hex("#282E60"));
        plain->SetText("Plain text shows <b>tags</b> as written, in a group at 80%");
    }
};

TEST_F(ElementSceneTest, DrawsEveryElementKindToAPicture) {
    // The checks below use layout coordinates as pixel coordinates, which needs a screen of
    // exactly this size.
    Screen::SetResolution(1080, 1920);
    MakeEventSystem();
    Build();
    // Gives the layout group and the size fitter frames to run in before the picture is taken.
    rt.StepFrames(3);
    auto frame = Draw();
    std::string dir = std::string(QM_BINARY_DIR) + "/test-output";
    Files::CreateDirectories(dir);
    auto png = frame->EncodeToPNG();
    // Written before the colour checks, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(Files::WriteAllBytes(dir + "/elements.png", png.data(), png.size()));

    // A few sanity checks; the picture is for looking at.
    Color32 backdrop = frame->GetPixel32(5, 1000);  // outside the main camera's rect
    // GetPixel32 counts y from the bottom. x = 5 is also left of the panel, which starts at 20, so
    // the bare clear colour must match exactly.
    EXPECT_EQ(backdrop, Color32(0xE9, 0xDE, 0xC4));
    Color32 view = frame->GetPixel32(540, 1920 - 140);  // inside it, above the strip
    // Row 1780 is inside the camera's 1180 to 1800, and 140 from the top is just below the title
    // box, which ends at 110.
    EXPECT_EQ(view, Color32(0xD6, 0xC7, 0xA4));
    Color32 slicedMiddle = frame->GetPixel32(330 + 190, 1920 - 910);
    // The sample is the centre of the sliced card. The tint is multiplied with the sprite's own
    // pixels, so blue gets a tolerance.
    EXPECT_NEAR(slicedMiddle.b, 0xA4, 20);
    // The horizontal fill covers its left part and leaves its right part.
    Color32 fillLeft = frame->GetPixel32(60 + 30, 1920 - 1170), fillRight = frame->GetPixel32(60 + 140, 1920 - 1170);
    // Both samples lie on the circle's middle row. x = 90 is within the filled 60 to 156 and shows
    // #AA3028, with red 170 and blue 40; x = 200 is past it and shows the faint circle on the pale
    // panel.
    EXPECT_GT(fillLeft.r, 140);
    EXPECT_LT(fillLeft.b, 90);
    EXPECT_GT(fillRight.b, 150);
}

}  // namespace
