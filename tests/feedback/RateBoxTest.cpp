/*
 * Drives a rating box the way a visitor does, through taps on its stars and its two buttons,
 * inside a small scene built for the purpose. The scene holds a canvas and a registry; the fixture
 * asks the registry for a box, gives it a callback that counts closings, and shows it. The tests
 * then compare the box's own state with what its toggles and labels show, stepping time between
 * taps where an animation has to move on.
 */
#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "app/feedback/RateBox.h"
#include "app/state/Pref.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "toolkit/ui/KUI_Prompt.h"
#include "platform/scene/ui/InputField.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"

using namespace feedback_test;
using platform::LogType;

namespace {

// A scene with a registry that offers rating boxes, as the main scene's does.
class RateBoxTest : public FeedbackTest {
protected:
    // The lambda runs only when LoadSceneNow(0) builds the scene. It finds the rating box template
    // by name, which relies on the base constructor having registered the templates already.
    RateBoxTest() {
        rt.SetBuildList({{"Rating", [](platform::Scene&) {
                              platform::GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
                              platform::GameObject* canvas = platform::CreateUIObject("Canvas")->gameObject();
                              canvas->AddComponent<platform::Canvas>();
                              canvas->AddComponent<platform::GraphicRaycaster>();
                              auto* pref = platform::GameObject::Create("Registry")->AddComponent<app::Pref>();
                              pref->rateBoxItemPref = app::PrefItem::Of<app::RateBox>(
                                  platform::ObjectTemplates::Find(app::kRateBoxTemplate));
                              pref->rateBoxParent = canvas->GetComponent<platform::RectTransform>();
                          }}});
        EXPECT_TRUE(rt.LoadSceneNow(0));
        app::Pref* pref = app::Pref::I();
        box = pref->GetRateBox<app::RateBox>();
        EXPECT_NE(box, nullptr);
        // A constructor cannot use a fatal ASSERT, so a missing box is recorded and the setup
        // stops here. That is why the tests begin by checking box again.
        if (!box) return;
        // Tap looks the box up as "Canvas/RateBox(Clone)", so it has to hang under the canvas.
        box->gameObject()->SetParent(pref->rateBoxParent->gameObject(), false);
        box->SetRateBoxData(app::AVType::AV9, [this] { ++closed; });
        box->ShowBox();
        rt.StepSeconds(0.5);
    }
    // Reads the state the toggle was last told to take, not how far its animation has got; that is
    // in progress.
    bool StarShown(int i) { return box->starToggles[static_cast<size_t>(i)]->isOpen; }
    std::string Label() { return box->submitButtonText->text(); }

    app::RateBox* box = nullptr;
    int closed = 0;
};

TEST_F(RateBoxTest, StarsUpToThePickedOneShowAndANegativePickHidesAllAtOnce) {
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->starButtons.size(), 5u);
    ASSERT_EQ(box->starToggles.size(), 5u);
    Tap("Canvas/RateBox(Clone)/Box/Stars/Star3");
    // Star names count from 1 and indexes from 0, so Star3 is index 2 and the stars 0, 1 and 2 are
    // shown.
    EXPECT_EQ(box->starsPicked, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(StarShown(i), i <= 2) << "star " << i;
    // Gives the star toggles time to move, so that the zero progress expected below comes from
    // ShowStars(-1) and not from an animation that never got going.
    rt.StepSeconds(0.5);
    box->ShowStars(-1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(StarShown(i));
        EXPECT_EQ(box->starToggles[static_cast<size_t>(i)]->progress, 0) << "at once";
    }
    box->InitBox();
    Tap("Canvas/RateBox(Clone)/Box/Stars/Star1");
    // The 0 here is the index of Star1, not a sign that nothing was picked.
    EXPECT_EQ(box->starsPicked, 0) << "one listener per star after a second InitBox";
}

// Both buttons depend on whether the review is open. Main opens the review first and submits it on
// the next tap; NotNow closes an open review first and the box itself on the next tap.
TEST_F(RateBoxTest, TheReviewOpensIsLoggedOnSubmitAndTheBoxClosesWithItsCallback) {
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Label(), "Leave a review");
    Tap("Canvas/RateBox(Clone)/Box/Main");
    EXPECT_TRUE(box->isReviewOpen);
    rt.StepSeconds(1);
    EXPECT_EQ(Label(), "Submit");
    EXPECT_EQ(box->title->text(), box->titleOnText);
    box->_KUItextInput->inputField->SetText("Lovely stitching & colours");

    // Looked at by a person: the open box with its review.
    if (auto* render = rt.AddSubsystem(platform::RenderSystem::CreateHeadless(std::make_unique<platform::SceneRenderer>(), 540, 960))) {
        auto shot = render->DrawToTexture();
        // If nothing could be drawn the bytes are empty. No check depends on the picture, so this
        // block cannot fail the test by its content.
        auto png = shot ? shot->EncodeToPNG() : std::vector<uint8_t>{};
        const std::string out = std::string(QM_BINARY_DIR) + "/test-output/feedback";
        platform::Files::CreateDirectories(out);
        platform::Files::WriteAllBytes(out + "/rate_box_review.png", png.data(), png.size());
    }

    // The same button that opened the review now submits it. The box stays up afterwards, so
    // NotNow can still be tapped below.
    Tap("Canvas/RateBox(Clone)/Box/Main");
    EXPECT_TRUE(log.Contains(LogType::Log, "Submitting"));
    EXPECT_TRUE(log.Contains(LogType::Log, "Lovely stitching & colours"));

    Tap("Canvas/RateBox(Clone)/Box/NotNow");
    EXPECT_FALSE(box->isReviewOpen) << "the first 'not now' closes the review";
    rt.StepSeconds(1);
    EXPECT_EQ(Label(), "Leave a review");
    // The callback belongs to the closing of the box, not of the review, so it has not run yet.
    // After the second NotNow it must have run exactly once.
    EXPECT_EQ(closed, 0);
    Tap("Canvas/RateBox(Clone)/Box/NotNow");
    rt.StepSeconds(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(box->gameObject()->activeSelf());
}

}  // namespace
