/*
 * Drives the components that animate AR figures through tracking found and lost, on a fixed clock,
 * and checks what they do to their animators and when. A subclass of the main animation component
 * writes each media operation into a journal, so most timing tests clear the journal, step some
 * seconds and compare the order of entries. The remaining tests build their own objects for the
 * feature controller, starting states, group offsets and billboards. In each case references and
 * options are set before the first step, since the components read them when they start.
 */
#include <gtest/gtest.h>

#include <set>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/ar/ARTracking.h"
#include "app/ar/ModelAnimation.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/scene/anim/AnimationClip.h"
#include "platform/scene/anim/Animator.h"
#include "platform/scene/anim/AnimatorController.h"
#include "platform/scene/world/Camera.h"

using namespace platform;
using app::Ember_AR_Animation;

namespace {

using Journal = std::vector<std::string>;

// Notes each media operation as it runs.
class RecordingAnimation : public Ember_AR_Animation {
public:
    // Not owned. While it is null nothing is noted, so the component can exist before the fixture
    // hands over its journal.
    Journal* journal = nullptr;
    // The note is made before the base method runs, so an operation that calls another stands
    // ahead of it in the journal. The methods are virtual, so calls made inside the base class are
    // noted too.
    void PauseAnimation() override { Note("pause"), Ember_AR_Animation::PauseAnimation(); }
    void PlayAnimation() override { Note("play"), Ember_AR_Animation::PlayAnimation(); }
    void StopAnimation() override { Note("stop"), Ember_AR_Animation::StopAnimation(); }
    void ResetAnimation() override { Note("reset"), Ember_AR_Animation::ResetAnimation(); }
    void LostTrackerRecovered() override { Note("recovered"), Ember_AR_Animation::LostTrackerRecovered(); }

private:
    void Note(const char* what) {
        if (journal) journal->push_back(what);
    }
};

// Holds the parameters that the different components under test set, so one controller fits them
// all. Each call makes a new one, and each animator here gets its own.
std::shared_ptr<AnimatorController> Controller() {
    auto c = AnimatorController::Create("Figure");
    for (const char* b : {"EnglishAnimation", "WelshAnimation", "ShouldAnim", "Is_Tracking"})
        c->AddParameter(b, AnimatorControllerParameterType::Bool);
    c->AddParameter("ID", AnimatorControllerParameterType::Int);
    c->AddParameter("Change", AnimatorControllerParameterType::Trigger);
    c->AddParameter("Replay", AnimatorControllerParameterType::Trigger);
    c->AddParameter("Offset", AnimatorControllerParameterType::Float);
    auto clip = AnimationClip::Create("Idle");
    clip->SetLength(1);
    c->AddState("Idle", clip);
    return c;
}

class ModelAnimationTest : public testing_support::RuntimeTest {
protected:
    ModelAnimationTest() {
        GameObject* g = GameObject::Create("Figure");
        animator = g->AddComponent<Animator>();
        animator->SetController(Controller());
        model = g->AddComponent<RecordingAnimation>();
        // The animator is assigned before the step below, in which the component starts and sets
        // its language flag.
        model->animationController = animator;
        model->journal = &journal;
        rt.Step();
    }
    Animator* animator = nullptr;
    RecordingAnimation* model = nullptr;
    Journal journal;
};

TEST_F(ModelAnimationTest, LossesRideOutShortGapsPauseAfterHalfASecondAndRewindAfterThree) {
    struct Case {
        double loss;
        Journal whileLost;
        Journal onFound;
    };
    // A gap of 0.4 seconds leaves no trace but the play on the next found. From 0.5 the model is
    // paused, and coming back adds a recovery and a second play. From 3 it has also been stopped
    // and reset.
    const Case cases[] = {
        {0.4, {}, {"play"}},
        {1.0, {"pause"}, {"recovered", "play", "play"}},
        {4.0, {"pause", "stop", "reset"}, {"recovered", "play", "play"}},
    };
    for (const Case& c : cases) {
        model->OnTrackingFound();
        rt.StepSeconds(1);
        // The found above wrote its own play; cleared here so that the journal holds only what
        // happens during the loss.
        journal.clear();
        log.messages.clear();
        model->OnTrackingLost();
        rt.StepSeconds(c.loss);
        EXPECT_EQ(journal, c.whileLost) << c.loss;
        journal.clear();
        model->OnTrackingFound();
        EXPECT_EQ(journal, c.onFound) << c.loss;
        // The recovery is announced only if the pause had come, so the 0.4 second gap must stay
        // silent.
        EXPECT_EQ(log.Contains(LogType::Log, "Lost Tracker Recovered !"), c.loss > 0.5) << c.loss;
        EXPECT_TRUE(animator->GetBool("ShouldAnim")) << c.loss;
        // A pause sets the speed to 0, so this also shows that the found has undone it.
        EXPECT_FLOAT_EQ(animator->speed, 1) << c.loss;
    }
}

TEST_F(ModelAnimationTest, ThePauseComesJustAfterTheIgnoreTimeAndTheRewindJustAfterTheResetTime) {
    model->OnTrackingFound();
    journal.clear();
    model->OnTrackingLost();
    // Steps add up to 0.45, 0.55, 2.95 and 3.05 seconds since the loss, just before and just after
    // each limit. The rewind at 3 is counted from the loss; counted from the pause it would come
    // at 3.5.
    rt.StepSeconds(0.45);
    EXPECT_TRUE(journal.empty());
    rt.StepSeconds(0.1);
    EXPECT_EQ(journal, Journal{"pause"});
    EXPECT_FLOAT_EQ(animator->speed, 0);
    rt.StepSeconds(2.4);
    EXPECT_EQ(journal, Journal{"pause"});
    rt.StepSeconds(0.1);
    EXPECT_EQ(journal, (Journal{"pause", "stop", "reset"}));
    EXPECT_FALSE(animator->GetBool("ShouldAnim"));
}

TEST_F(ModelAnimationTest, TheSmoothPlacementShowsTheModelOnAFoundAndHidesItAtOnceOnALoss) {
    GameObject* holder = GameObject::Create("Placement");
    auto* placement = holder->AddComponent<app::AR_SmoothPlacement>();
    // The sprite sits on a child, so the placement has to reach the renderers below it and not
    // just its own object.
    GameObject* look = GameObject::Create("Look", holder);
    auto* sprite = look->AddComponent<SpriteRenderer>();
    model->smoothPlacement = placement;
    model->OnTrackingFound();
    EXPECT_TRUE(sprite->enabled());
    EXPECT_TRUE(placement->Tracked);
    model->OnTrackingLost();
    // No time is stepped between the loss and this check: hiding does not wait for the half second
    // that the pause waits for.
    EXPECT_FALSE(sprite->enabled());
    // The animation goes on while it is out of sight.
    EXPECT_TRUE(animator->GetBool("ShouldAnim"));
    EXPECT_FLOAT_EQ(animator->speed, 1);
}

TEST_F(ModelAnimationTest, TheLanguageChoosesTheNarrationAndTheAnimatorFlag) {
    GameObject* g = GameObject::Create("Welsh");
    auto* a = g->AddComponent<Animator>();
    a->SetController(Controller());
    auto* welsh = g->AddComponent<Ember_AR_Animation>();
    // Must be set before the step, which is when the flag for the chosen language goes to the
    // animator.
    welsh->useEnglish = false;
    welsh->animationController = a;
    rt.Step();
    EXPECT_TRUE(a->GetBool("WelshAnimation"));
    EXPECT_FALSE(a->GetBool("EnglishAnimation"));
    // The fixture's model never sets useEnglish, so this checks that English is the default.
    EXPECT_TRUE(animator->GetBool("EnglishAnimation"));
}

TEST_F(ModelAnimationTest, TheFeatureFreezesOnALossAndStartsAnewAfterTwoSeconds) {
    GameObject* g = GameObject::Create("Feature");
    auto* a = g->AddComponent<Animator>();
    a->SetController(Controller());
    auto* feature = g->AddComponent<app::ARAnimationController>();
    feature->featureAnimation = a;
    GameObject* prop = GameObject::Create("Prop");
    feature->prop = prop;
    rt.Step();

    feature->On_Tracked();
    EXPECT_TRUE(a->GetBool("Is_Tracking"));
    feature->Start_Talking();
    feature->Show_Prop();
    EXPECT_TRUE(feature->isPlaying);
    EXPECT_TRUE(prop->activeSelf());
    // Back within two seconds: it goes on.
    feature->On_Lost();
    // Unlike the model above, the feature has no ignore time: its animator stands still from the
    // moment of the loss.
    EXPECT_FLOAT_EQ(a->speed, 0);
    rt.StepSeconds(1.5);
    feature->On_Tracked();
    EXPECT_FLOAT_EQ(a->speed, 1);
    EXPECT_TRUE(feature->isPlaying);
    // By now 1.5 + 1 = 2.5 seconds have passed since the loss. A pending stop that On_Tracked had
    // not cancelled would have struck at 2.
    rt.StepSeconds(1);
    EXPECT_TRUE(a->GetBool("Is_Tracking"));
    // Gone for longer: stopped, and the next found starts it again.
    feature->On_Lost();
    rt.StepSeconds(2.1);
    EXPECT_FALSE(a->GetBool("Is_Tracking"));
    EXPECT_FALSE(feature->isPlaying);
    EXPECT_FALSE(prop->activeSelf());
    feature->On_Tracked();
    EXPECT_TRUE(a->GetBool("Is_Tracking"));
    // A completed feature stops at once.
    feature->Start_Talking();
    feature->Stop_Talking();
    EXPECT_TRUE(feature->complete);
    // No step follows, so the stop must happen inside this call; the two-second wait is only for a
    // feature that is not complete.
    feature->On_Lost();
    EXPECT_FALSE(a->GetBool("Is_Tracking"));
}

TEST_F(ModelAnimationTest, ABasicStateJumpsToItsStartingIdOnlyWhenOneIsGiven) {
    // A negative id means that none is given, and the animator keeps its initial ID of 0.
    for (int id : {-1, 2}) {
        GameObject* g = GameObject::Create("States");
        auto* a = g->AddComponent<Animator>();
        a->SetController(Controller());
        auto* s = g->AddComponent<app::AnimatorBasicState>();
        s->startingID = id;
        rt.Step();
        // Nobody assigned it: the component finds the animator on its own object.
        EXPECT_EQ(s->anim.get(), a);
        EXPECT_EQ(a->GetInteger("ID"), id < 0 ? 0 : id) << id;
    }
}

// Every animator below it, inactive ones too, starts at its own point of the
// loop, drawn from 0 to 1; the group's own animator is one of them.
TEST_F(ModelAnimationTest, AGroupOffsetGivesEachAnimatorBelowItsOwnStartingPoint) {
    GameObject* group = GameObject::Create("Group");
    std::vector<Animator*> animators{group->AddComponent<Animator>()};
    for (int i = 0; i < 12; ++i) {
        // The first six members hang directly below the group. From the seventh on, each hangs
        // below the one before, so the search has to go down several levels and not just to the
        // children.
        GameObject* child = GameObject::Create("Member", i < 6 ? group : animators.back()->gameObject());
        animators.push_back(child->AddComponent<Animator>());
        if (i == 3) child->SetActive(false);
    }
    // The controllers come before the offset component, because the Offset parameter has to exist
    // when the step below writes it.
    for (Animator* a : animators) a->SetController(Controller());
    GameObject* outside = GameObject::Create("Outside");
    auto* apart = outside->AddComponent<Animator>();
    apart->SetController(Controller());
    group->AddComponent<app::AnimatorGroupOffset>();
    rt.Step();
    std::set<float> seen;
    for (Animator* a : animators) {
        float v = a->GetFloat("Offset");
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        seen.insert(v);
    }
    // Thirteen animators must show at least twelve different values, which allows for one pair
    // drawn alike by chance.
    EXPECT_GE(seen.size(), animators.size() - 1);  // not one value for all
    EXPECT_EQ(apart->GetFloat("Offset"), 0.0f);
}

TEST_F(ModelAnimationTest, AnXZBillboardUnderACameraAboveStaysUpright) {
    GameObject* camObject = GameObject::Create("Cam");
    camObject->AddComponent<Camera>();
    // The billboard is given no camera, so it has to find this one by its tag.
    camObject->tag = "MainCamera";
    camObject->transform()->SetPosition({2, 6, -2});
    GameObject* g = GameObject::Create("Board");
    auto* b = g->AddComponent<app::SimpleBillboard>();
    b->type = app::SimpleBillboard::Type::XZ;
    rt.StepFrames(2);
    Vector3 e = g->transform()->localEulerAngles();
    // From a board at the origin the camera lies about 65 degrees up. XZ must drop that height: x
    // and z stay 0 and only the turn about y remains.
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    EXPECT_NEAR(e.y, 135, 0.1f);  // facing the camera's side, (2, -2) from it
}

TEST_F(ModelAnimationTest, ABillboardWithoutACameraSaysSoAndSwitchesOff) {
    GameObject* g = GameObject::Create("Board");
    auto* b = g->AddComponent<app::SimpleBillboard>();
    rt.Step();
    EXPECT_FALSE(b->enabled());
    // The fixture makes no camera, so the search comes back empty. The text is matched as the
    // component spells it.
    EXPECT_TRUE(log.Contains(LogType::Log, "NO billboad camera found"));
}

}  // namespace
