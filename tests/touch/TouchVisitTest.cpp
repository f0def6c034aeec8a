// A scripted visit, run headless: a sticker is dragged by one finger onto a
// bin (the bin turns green when it notices), then a panel is pinched and
// twisted with two fingers. The screenshots go to test-output/touch in the
// build folder, for a person to look at.

#include <gtest/gtest.h>

#include <string>

#include "TouchFixture.h"
#include "platform/core/Files.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/touch/KDTouchRotate.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/touch/KTouchUIMove.h"

using namespace platform;
using touch_test::TouchTest;

namespace {

const Color kBin = *Color::FromHex("#9AA3B5");
const Color kFull = *Color::FromHex("#3FA34D");
const Color kSticker = *Color::FromHex("#E8A33D");
const Color kPanel = *Color::FromHex("#282E60");
const Color kStripe = *Color::FromHex("#C8102E");

// A 2 x 1 unit panel with a red band along its top edge, so that turns show.
std::shared_ptr<Sprite> PanelSprite() {
    auto t = Texture2D::Create(128, 64, "Panel");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) t->SetPixel(x, y, y >= 52 ? kStripe : kPanel);
    t->Apply();
    return Sprite::FromTexture(t, 64);
}

bool Near(Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}

class TouchVisitTest : public TouchTest {
protected:
    TouchVisitTest() {
        camera->backgroundColor = Color::white();
        bin = MakeImage("Bin", canvas->gameObject(), {300, 500}, {260, 260}, kBin);
        auto* binArea = bin->gameObject()->AddComponent<BoxCollider2D>();
        binArea->size = {260, 260};
        binArea->isTrigger = true;
        Image* s = MakeImage("Sticker", canvas->gameObject(), {-300, 500}, {160, 160}, kSticker);
        s->gameObject()->AddComponent<BoxCollider2D>()->size = {160, 160};
        sticker = s->gameObject()->AddComponent<Kest::KMoveDragDropUI>();
        sticker->triggerCollider = binArea;
        sticker->onDragAreaTriggered.AddListener([this] {
            ++entered;
            bin->SetColor(kFull);
        });

        panel = Box("Panel", {0, -2.5f, 0}, {2, 1, 0.2f});
        panel->AddComponent<SpriteRenderer>()->SetSprite(PanelSprite());
        panel->AddComponent<Kest::KDTouchScale>();
        panel->AddComponent<Kest::KDTouchRotate>()->rotationAxis = Kest::rotationalPlane::Z;
        shots = std::string(QM_BINARY_DIR) + "/test-output/touch";
        Files::CreateDirectories(shots);
    }
    std::shared_ptr<Texture2D> Shot(const std::string& name) { return Texture2D::LoadFromFile(shots + "/" + name + ".png"); }

    Image* bin = nullptr;
    Kest::KMoveDragDropUI* sticker = nullptr;
    GameObject* panel = nullptr;
    int entered = 0;
    std::string shots;
};

TEST_F(TouchVisitTest, AStickerIsDroppedOnTheBinAndAPanelPinchedAndTwisted) {
    // Reference pixels from the bottom-left corner: the sticker at (240, 1460),
    // the bin at (840, 1460), the panel at (540, 480).
    const char* visit =
        "wait 0.1\n"
        "screenshot 01-start\n"
        "drag 240 1460 840 1460 0.5\n"
        "wait 0.2\n"
        "screenshot 02-dropped\n"
        "pinch 540 480 200 300 0.5\n"
        "wait 0.1\n"
        "screenshot 03-pinched\n"
        "twist 540 480 300 60 0.5\n"
        "wait 0.1\n"
        "screenshot 04-twisted\n"
        "quit\n";
    std::string error;
    auto script = Script::Parse(visit, "touch-visit.txt", &error);
    ASSERT_TRUE(script) << error;
    auto* player = rt.AddSubsystem(std::make_unique<ScriptPlayer>(*script, input, shots, true));
    for (int i = 0; i < 600 && !rt.quitRequested(); ++i) rt.Step();
    ASSERT_TRUE(player->finished());
    ASSERT_FALSE(player->failed()) << player->failure();

    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(sticker->isTriggered);
    Vector3 s = sticker->transform()->position(), b = bin->transform()->position();
    EXPECT_NEAR(s.x, b.x, 2);
    EXPECT_NEAR(s.y, b.y, 2);
    EXPECT_NEAR(panel->transform()->localScale().x, 1.5f, 0.02f);
    EXPECT_NEAR(panel->transform()->eulerAngles().z, 300, 0.5f);  // 60 degrees clockwise on screen

    auto start = Shot("01-start"), dropped = Shot("02-dropped"), pinched = Shot("03-pinched"), twisted = Shot("04-twisted");
    ASSERT_TRUE(start && dropped && pinched && twisted);
    Vector2 binAt = ScreenAt({300, 500});
    Vector2 binEdge = binAt + Vector2(60, 0);  // beside the sticker, inside the bin
    EXPECT_TRUE(Near(start->GetPixel(static_cast<int>(binAt.x), static_cast<int>(binAt.y)), kBin));
    EXPECT_TRUE(Near(dropped->GetPixel(static_cast<int>(binAt.x), static_cast<int>(binAt.y)), kSticker));
    EXPECT_TRUE(Near(dropped->GetPixel(static_cast<int>(binEdge.x), static_cast<int>(binEdge.y)), kFull));
    // 130 pixels right of the panel's centre: inside the enlarged panel, outside once it turned.
    Vector2 side = ScreenOf({0, -2.5f, 0}) + Vector2(130, 0);
    EXPECT_TRUE(Near(start->GetPixel(static_cast<int>(side.x), static_cast<int>(side.y)), Color::white()));
    EXPECT_TRUE(Near(pinched->GetPixel(static_cast<int>(side.x), static_cast<int>(side.y)), kPanel));
    EXPECT_TRUE(Near(twisted->GetPixel(static_cast<int>(side.x), static_cast<int>(side.y)), Color::white()));
}

}  // namespace
