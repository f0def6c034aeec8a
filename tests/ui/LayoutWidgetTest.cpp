/*
 * Checks the toolkit's layout widgets: areas that fit their content or text, delayed layouts,
 * typed text, anchors that follow a rectangle or a point in the world, and pages turned by a
 * state. The fixtures build small scenes whose numbers can be worked out by hand. Widgets that
 * read their fields or look for neighbours on start-up are built inside a
 * Runtime::ConstructionScope, which holds start-up back until the scope closes. Much of the rest
 * is about time, so tests step frames or seconds and look just before and just after the moment
 * that matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/world/Camera.h"
#include "toolkit/ui/KBUI_EventListener.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KBUI_TitleText.h"
#include "toolkit/ui/KUI_3DAnchor.h"
#include "toolkit/ui/KUI_MultiPageLayout.h"
#include "toolkit/ui/KUI_TypedText.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;

namespace {

// A failure is reported at these lines and not at the caller's, so a loop over cases needs a
// SCOPED_TRACE to tell which case failed.
void ExpectNear(Vector2 got, Vector2 want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

class LayoutWidgetTest : public widget_test::WidgetTest {
protected:
    // A content area (500 wide) with two children hanging from its top edge:
    // one from 0 down to -40, one from -50 down to -120.
    KUI_ContentResize* MakeContent(Vector2 at = {0, 0}) {
        // The pivot at the top edge keeps that edge in place, so a new height moves the bottom
        // alone. The height of 10 is a start value that no fitted result shares.
        RectTransform* area = MakeRect("Content", root(), at, {500, 10});
        area->SetPivot({0.5f, 1});
        contentChildren.clear();
        for (auto [top, bottom] : {std::pair{0.0f, -40.0f}, std::pair{-50.0f, -120.0f}}) {
            RectTransform* c = MakeRect("Row", area->gameObject(), {}, {});
            // Anchored along the parent's top edge, so the offsets are distances from that edge
            // and stay the same when the area's height changes.
            c->SetAnchors({0, 1}, {1, 1});
            c->SetOffsetMin({0, bottom});
            c->SetOffsetMax({0, top});
            contentChildren.push_back(c);
        }
        auto* resize = area->gameObject()->AddComponent<KUI_ContentResize>();
        // Layout then runs when a test asks for it, which keeps the event count exact.
        resize->runOnLaunch = false;
        resize->resizeTarget.Reset(area);
        resize->verticalPadding = 10;
        resize->OnLayoutChanged.AddListener([this] { ++layoutEvents; });
        return resize;
    }
    // Inside this class the name hides the type platform::Rect. The cast is unchecked, so the
    // component must sit on an object with a RectTransform.
    RectTransform* Rect(Component* c) { return static_cast<RectTransform*>(c->transform()); }

    // Refilled by MakeContent, so it refers to the children of the latest area. layoutEvents is
    // not reset there and goes on counting.
    std::vector<RectTransform*> contentChildren;
    int layoutEvents = 0;
};

TEST_F(LayoutWidgetTest, AVerticalContentAreaEnclosesItsVisibleChildren) {
    auto* resize = MakeContent();
    // This guards the premise: world height and offset have different signs here, so a mix-up of
    // the two would change the result.
    ASSERT_GT(contentChildren[1]->position().y, 0) << "the children stand higher in the world than their offsets";
    resize->InitLayout();
    // The lowest edge is at -120 and the padding adds 10, giving 130. The width stays 500 because
    // the horizontal axis is not switched on.
    ExpectNear(Rect(resize)->rect().size(), {500, 130});
    ExpectNear(resize->lastSize, {500, 130});
    EXPECT_EQ(layoutEvents, 1);
}

TEST_F(LayoutWidgetTest, AContentAreaScrolledBelowTheScreenIsMeasuredTheSame) {
    // World positions far below zero must not pass for the lowest offset.
    auto* resize = MakeContent({0, -5000});
    ASSERT_LT(contentChildren[1]->position().y, -1000);
    resize->InitLayout();
    ExpectNear(Rect(resize)->rect().size(), {500, 130});
}

TEST_F(LayoutWidgetTest, AContentAreaWithOnlyHiddenChildrenKeepsItsSizeAndSaysNothing) {
    auto* resize = MakeContent();
    for (auto* c : contentChildren) c->gameObject()->SetActive(false);
    resize->InitLayout();
    // With nothing visible to measure, not even the padding is applied, and listeners hear
    // nothing.
    ExpectNear(Rect(resize)->rect().size(), {500, 10});
    EXPECT_EQ(layoutEvents, 0);
}

TEST_F(LayoutWidgetTest, BothAxesAndDirectChildrenOnly) {
    auto* resize = MakeContent();
    resize->Horizontal = true;
    resize->horizontalPadding = 4;
    resize->lookRecursivly = false;
    // Anchored to a single point in the middle, the children have widths of their own instead of
    // following the area's width.
    contentChildren[0]->SetAnchors({0.5f, 1}, {0.5f, 1});
    contentChildren[0]->SetOffsetMin({-100, -40});
    contentChildren[0]->SetOffsetMax({150, 0});
    contentChildren[1]->SetAnchors({0.5f, 1}, {0.5f, 1});
    contentChildren[1]->SetOffsetMin({-200, -120});
    contentChildren[1]->SetOffsetMax({50, -50});
    // A grandchild reaching further is not a direct child.
    RectTransform* deep = MakeRect("Deep", contentChildren[1]->gameObject(), {0, -500}, {2000, 100});
    resize->InitLayout();
    // From the leftmost edge, -200, to the rightmost, 150, is 350, and the padding makes it 354.
    // The height is 120 + 10 as before.
    ExpectNear(Rect(resize)->rect().size(), {354, 130});
    resize->lookRecursivly = true;
    resize->InitLayout();
    EXPECT_GT(Rect(resize)->rect().width, 1000) << "recursive: the grandchild counts";
    (void)deep;
}

// The text box fits its label and the content area fits the box, so the order matters: the box has
// to grow before the area is measured. With the box still 20 high the area would come out as 130 +
// 20 + 10 = 160.
TEST_F(LayoutWidgetTest, ATextBoxGrowsToItsTextAndTheAreaAroundItFollows) {
    auto* resize = MakeContent();
    RectTransform* box = MakeRect("TextBox", Rect(resize)->gameObject(), {}, {});
    box->SetAnchors({0, 1}, {1, 1});
    box->SetPivot({0.5f, 1});
    box->SetOffsetMin({0, -150});
    box->SetOffsetMax({0, -130});
    RectTransform* labelRect = MakeRect("Label", box->gameObject(), {}, {});
    labelRect->StretchToParent();
    auto* label = labelRect->gameObject()->AddComponent<RichTextLabel>();
    label->SetText("Every panel of the tapestry was stitched by a different hand over many winters");
    auto* text = box->gameObject()->AddComponent<KUI_TextProResize>();
    text->runOnLaunch = false;
    text->verticalPadding = 6;
    int textEvents = 0;
    text->OnLayoutChanged.AddListener([&] { ++textEvents; });
    // The text box was added after the area, so the area links again to find it.
    resize->Link();
    ASSERT_EQ(resize->changingText.size(), 1u);

    Vector2 reported;
    // This form hands the wanted size to the callback and leaves the box alone; the width is the
    // box's own and the height is the text plus the padding of 6.
    text->InitLayout([&](Vector2 size) { reported = size; });
    EXPECT_NEAR(box->rect().height, 20, 1e-3f) << "the reporting form does not resize";
    float preferred = label->preferredHeight();
    ExpectNear(reported, {500, preferred + 6});

    resize->InitLayout();
    EXPECT_EQ(label->layout().lines.size(), 3u);
    EXPECT_NEAR(box->rect().height, preferred + 6, 1e-3f);
    // Counted over both the reporting call and the layout of the area.
    EXPECT_EQ(textEvents, 2);
    // The box starts 130 below the top and is preferred + 6 high; the last 10 is the area's own
    // padding.
    EXPECT_NEAR(Rect(resize)->rect().height, 130 + preferred + 6 + 10, 1e-3f);
}

// Notes the frame of every layout call instead of laying anything out. Overriding one InitLayout
// would hide the base's other overloads, so the using line brings them back.
class TimedLayout : public KBUI_LayoutBase {
public:
    using KBUI_LayoutBase::InitLayout;
    void InitLayout() override { frames.push_back(Time::frameCount()); }
    std::vector<uint64_t> frames;
};

TEST_F(LayoutWidgetTest, DelayedLayoutsRunAtTheEndsOfTheFramesAsked) {
    TimedLayout* layout = nullptr;
    {
        // runDelayedLaunch must be set before the component starts, so it is set while the scope
        // is open.
        Runtime::ConstructionScope scope;
        layout = CreateUIObject("Layout", root())->gameObject()->AddComponent<TimedLayout>();
        layout->runDelayedLaunch = true;
    }
    EXPECT_EQ(layout->MainParentCanvas.get(), canvas) << "linked when created";
    // The number of the frame that the next step will run. Both launches fall into that one frame,
    // hence the same number twice.
    uint64_t first = Time::frameCount() + 1;
    rt.Step();
    EXPECT_EQ(layout->frames, (std::vector<uint64_t>{first, first})) << "at the start, then at the frame's end";

    layout->frames.clear();
    int ended = 0;
    // Asked for between two frames: the next frame passes without a layout and the one after it,
    // first + 2, ends with it.
    layout->InitAtEndOfSecondFrame([&] { ++ended; });
    rt.Step();
    EXPECT_TRUE(layout->frames.empty());
    rt.Step();
    EXPECT_EQ(layout->frames, (std::vector<uint64_t>{first + 2}));
    EXPECT_EQ(ended, 1);

    // The wait must still run after 29 frames and be over after 31, which leaves the exact frame
    // in between open to rounding.
    layout->InitAtEndOfSeconds(0.5f);
    rt.StepFrames(29);
    EXPECT_EQ(layout->frames.size(), 1u);
    rt.StepFrames(2);
    EXPECT_EQ(layout->frames.size(), 2u);
}

TEST_F(LayoutWidgetTest, ImageResizeOnlyReportsWhatItSees) {
    Image* img = MakeImage("Picture", root(), {0, 0}, {200, 100});
    auto tex = Texture2D::Create(64, 32);
    img->SetSprite(Sprite::FromTexture(tex));
    auto* r = img->gameObject()->AddComponent<KUI_ImageResize>();
    r->InitLayout();
    EXPECT_TRUE(log.Contains(LogType::Log, "sprite:bounds "));
    EXPECT_TRUE(log.Contains(LogType::Log, "sprite:border "));
    EXPECT_TRUE(log.Contains(LogType::Log, "sprite:rect "));
    EXPECT_TRUE(log.Contains(LogType::Log, "sprite:texture.width 64"));
    // The texture is 64 x 32, so an unchanged 200 x 100 shows that the sizes were logged and not
    // applied.
    ExpectNear(Rect(img)->rect().size(), {200, 100});
}

TEST_F(LayoutWidgetTest, TitleTextSetsBothTexts) {
    GameObject* g = CreateUIObject("Card", root())->gameObject();
    auto* t = g->AddComponent<KBUI_TitleText>();
    t->title.Reset(CreateUIObject("T", g)->gameObject()->AddComponent<Text>());
    t->content.Reset(CreateUIObject("C", g)->gameObject()->AddComponent<Text>());
    t->Set("Panel 4", "The harbour");
    EXPECT_EQ(t->title->text(), "Panel 4");
    EXPECT_EQ(t->content->text(), "The harbour");
}

// After a delay of 0.5 s the letters come 0.1 s apart, so 0.55 s into a run just the first one
// stands. The checks sit between two letters, where a small rounding of time cannot change the
// result.
TEST_F(LayoutWidgetTest, TypedTextKeepsItsSceneTextAndTypesItLetterByLetter) {
    KUI_TypedText* typed = nullptr;
    Text* label = nullptr;
    AudioSource* speaker = nullptr;
    {
        Runtime::ConstructionScope scope;
        GameObject* g = CreateUIObject("Typed", root())->gameObject();
        // The sound source sits on the parent and the typing component on the child, so the
        // component has to look upwards for it.
        speaker = g->AddComponent<AudioSource>();
        GameObject* child = CreateUIObject("Line", g)->gameObject();
        label = child->AddComponent<Text>();
        label->SetText("Hi!");
        // Added after the label has its text: on start-up the component takes that text over as
        // its own and empties the label.
        typed = child->AddComponent<KUI_TypedText>();
        typed->StartDelay = 0.5f;
        typed->TypeSpeed = 0.1f;
        typed->_TypeSFX = AudioClip::Create("tick", 1000, 1, std::vector<float>(1000, 0.1f));
    }
    EXPECT_EQ(label->text(), "") << "emptied when created";
    EXPECT_EQ(typed->text(), "Hi!");
    std::vector<std::string> events;
    typed->On_Start.AddListener([&] { events.push_back("start"); });
    typed->On_Finished.AddListener([&] { events.push_back("finished"); });

    typed->Type();
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(speaker->isPlaying());
    StepSeconds(0.55f);
    EXPECT_EQ(label->text(), "H");
    EXPECT_TRUE(speaker->isPlaying()) << "the letter's sound plays on the source above";
    // Typing again starts over instead of mixing two runs.
    typed->Type();
    StepSeconds(0.55f);
    // Had the first run gone on, more letters would stand here by now.
    EXPECT_EQ(label->text(), "H");
    StepSeconds(0.3f);
    EXPECT_EQ(label->text(), "Hi!");
    StepSeconds(0.1f);
    // Two starts but one finish: the run that was cut short does not report an end.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "start", "finished"}));

    typed->Type();
    // Typing is under way at this point, so the clear has to stop a running task as well as empty
    // the label.
    StepSeconds(0.6f);
    typed->Clear();
    StepSeconds(1);
    EXPECT_EQ(label->text(), "") << "a clear stops the typing";
}

// ---------------------------------------------------------------- anchors

class CustomAnchorTest : public LayoutWidgetTest {
protected:
    // Builds a target and a badge tied to it. The scope ends on return, after Target and the
    // anchor sides are set, so start-up finds them in place. A further call overwrites target, so
    // a caller that loops must destroy the old one first.
    KUI_CustomAnchor* MakeAnchor(KUI_CustomAnchor::Vertical v, KUI_CustomAnchor::Horizontal h) {
        target = MakeRect("Target", root(), {100, 50}, {200, 100});
        Runtime::ConstructionScope scope;
        RectTransform* self = MakeRect("Badge", root(), {0, 0}, {40, 40});
        auto* a = self->gameObject()->AddComponent<KUI_CustomAnchor>();
        a->Target.Reset(target);
        a->VerticalAnchor = v;
        a->HorizontalAnchor = h;
        a->PixelOffset = {10, 20};
        return a;
    }
    RectTransform* target = nullptr;
};

TEST_F(CustomAnchorTest, TheAnchorPointForEachCornerEdgeAndCentre) {
    using V = KUI_CustomAnchor::Vertical;
    using H = KUI_CustomAnchor::Horizontal;
    struct Case {
        V v;
        H h;
        Vector2 point;
    };
    // The target's centre is at (320, 505) on the half-size screen; it spans 100 x 50 pixels.
    const Case cases[] = {
        {V::Top, H::Right, {370, 530}}, {V::Top, H::Left, {270, 530}},     {V::Center, H::Center, {320, 505}},
        {V::Bottom, H::Left, {270, 480}}, {V::Bottom, H::Center, {320, 480}}, {V::Center, H::Right, {370, 505}},
    };
    for (const Case& c : cases) {
        // Names the failing case by two digits, the vertical value and then the horizontal one.
        SCOPED_TRACE(static_cast<int>(c.v) * 10 + static_cast<int>(c.h));
        auto* a = MakeAnchor(c.v, c.h);
        ExpectNear(a->CalculateRelativePivotPosition(), c.point);
        Object::DestroyImmediate(a->gameObject());
        Object::DestroyImmediate(target->gameObject());
    }
}

TEST_F(CustomAnchorTest, ABadgeAtTheTopRightFollowsTheCornerWhenTheTargetGrows) {
    auto* a = MakeAnchor(KUI_CustomAnchor::Vertical::Top, KUI_CustomAnchor::Horizontal::Right);
    ASSERT_TRUE(target->gameObject()->GetComponent<KBUI_DimensionsChange>()) << "added to the target";
    a->PlaceAtPosition();
    Vector3 p = a->Self->position();
    // The corner at (370, 530) plus the offset (10, 20), in screen pixels.
    ExpectNear({p.x, p.y}, {380, 550});
    // The target grows around its centre, so its top rises from 530 to 555 and the badge to 575.
    // No step comes in between: the change of size itself moves the badge.
    target->SetSizeDelta({200, 200});
    p = a->Self->position();
    ExpectNear({p.x, p.y}, {380, 575});  // moved with the corner

    a->Self->SetPosition({400, 600, 0});
    // The reverse of PlaceAtPosition: it takes the badge's place as given and works out the
    // offset, 400 - 370 = 30 and 600 - 555 = 45.
    a->SetPosition();
    ExpectNear(a->PixelOffset, {30, 45});

    // Once the badge is gone the target's notifications reach nobody.
    Object::DestroyImmediate(a->gameObject());
    target->SetSizeDelta({300, 300});
    EXPECT_EQ(target->gameObject()->GetComponent<KBUI_DimensionsChange>()->Callback.GetRuntimeListenerCount(), 0);
}

class AnchorIn3DTest : public LayoutWidgetTest {
protected:
    AnchorIn3DTest() {
        GameObject* camObject = GameObject::Create("Camera");
        // The anchor is given no camera by hand; it has to find this one when it starts.
        camObject->tag = "MainCamera";
        cam = camObject->AddComponent<Camera>();
        thing = GameObject::Create("Thing");
        thing->transform()->SetPosition({0, 0, 10});
        Runtime::ConstructionScope scope;
        RectTransform* r = MakeRect("Label", root(), {0, 0}, {200, 60});
        // Anchored to the canvas's bottom left corner, so the anchored position reads as canvas
        // coordinates and the screen's centre is (540, 960).
        r->SetAnchors({0, 0}, {0, 0});
        toggle = r->gameObject()->AddComponent<KToggle>();
        toggle->time = 0.1f;
        anchor = r->gameObject()->AddComponent<KUI_3DAnchorTxt>();
        // Made after the anchor but inside the same scope, so the text already exists when the
        // anchor starts and looks for it.
        MakeRect("Text", r->gameObject(), {0, 0}, {200, 60})->gameObject()->AddComponent<RichTextLabel>();
    }
    Camera* cam = nullptr;
    GameObject* thing = nullptr;
    KToggle* toggle = nullptr;
    KUI_3DAnchorTxt* anchor = nullptr;
};

TEST_F(AnchorIn3DTest, ItFollowsItsTargetOnScreenAndParksOffScreenBehindTheCamera) {
    EXPECT_EQ(anchor->mainCam.get(), cam);
    EXPECT_EQ(anchor->anim.get(), toggle);
    ASSERT_TRUE(anchor->textMesh);
    anchor->Show("Panel 7", thing->transform());
    EXPECT_EQ(anchor->textMesh->text(), "Panel 7");
    rt.Step();
    // The screen centre in canvas units.
    ExpectNear(anchor->selfRect->anchoredPosition(), {540, 960}, 0.5f);
    // Behind the camera, where a projected point would be meaningless, so the label is parked at a
    // fixed place off the canvas.
    thing->transform()->SetPosition({0, 0, -10});
    rt.Step();
    ExpectNear(anchor->selfRect->anchoredPosition(), {-999, -999});
}

TEST_F(AnchorIn3DTest, TimedAndCallbackShowsHideAgain) {
    anchor->Show(Vector3{0, 0, 10}, 0.5f);
    // Read without a step: showing places the label at once.
    ExpectNear(anchor->selfRect->anchoredPosition(), {540, 960}, 0.5f);
    StepSeconds(0.3f);
    EXPECT_TRUE(toggle->isOpen);
    StepSeconds(0.5f);
    EXPECT_FALSE(toggle->isOpen) << "hidden the given time after it was shown";

    int shown = 0;
    // Without a time the label hides again once it has been shown. The transition takes 0.1 s, so
    // after 0.2 s the callback has run and the toggle is closed.
    anchor->Show(Vector3{0, 0, 10}, [&] { ++shown; });
    StepSeconds(0.2f);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(toggle->isOpen);

    // The last two numbers are the time on show, 0.2 s, and the delay before it, 0.5 s. The checks
    // at 0.3, 0.7 and 1.1 s find it waiting, open and closed again.
    anchor->Show("Later", Vector3{0, 0, 10}, [&] { ++shown; }, 0.2f, 0.5f);
    StepSeconds(0.3f);
    EXPECT_FALSE(toggle->isOpen) << "still waiting for its delay";
    StepSeconds(0.4f);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(toggle->isOpen);
    StepSeconds(0.4f);
    EXPECT_FALSE(toggle->isOpen);
}

// ---------------------------------------------------------------- pages

class MultiPageTest : public LayoutWidgetTest {
protected:
    // Three pages 300 wide in a frame 800 wide: the two widths differ so that a test can tell by
    // which one a page was moved. The pages start at a height of 40 to show whether an option
    // keeps it.
    KUI_MultiPageLayout* MakePages(KUI_MultiPageLayout::Option option) {
        Runtime::ConstructionScope scope;
        RectTransform* frame = MakeRect("Pages", root(), {0, 0}, {800, 600});
        auto* layout = frame->gameObject()->AddComponent<KUI_MultiPageLayout>();
        layout->option = option;
        layout->runOnLaunch = false;
        layout->sMain.Reset(frame->gameObject()->AddComponent<KState>());
        for (int i = 0; i < 3; ++i)
            layout->pages.emplace_back(MakeRect("Page" + std::to_string(i), frame->gameObject(), {0, 40}, {300, 500}));
        return layout;
    }
    static std::vector<float> Xs(const std::vector<Vector2>& v) {
        std::vector<float> out;
        for (auto p : v) out.push_back(p.x);
        return out;
    }
    // Reads where the pages really are, while PositionsOfState gives where a state would put them.
    std::vector<float> PageXs(const KUI_MultiPageLayout* l) {
        std::vector<float> out;
        for (auto& p : l->pages) out.push_back(p->anchoredPosition().x);
        return out;
    }
};

TEST_F(MultiPageTest, SideBySidePagesBecomeOneStateEach) {
    auto* layout = MakePages(KUI_MultiPageLayout::Option::SideToSide);
    EXPECT_EQ(Xs(layout->PositionsOfState(0)), (std::vector<float>{0, 300, 600}));
    // A page stands at its index minus the state's, times the page width: for state 1 that is
    // -300, 0 and 300.
    EXPECT_EQ(Xs(layout->PositionsOfState(1)), (std::vector<float>{-300, 0, 300}));
    EXPECT_EQ(layout->PositionsOfState(1)[2].y, 40) << "the pages keep their height on the row";

    layout->InitLayout();
    KState* s = layout->sMain.get();
    // The states exist as soon as the layout is asked for, but the pages move at the frame's end,
    // so positions need a step first.
    EXPECT_EQ(s->states.size(), 3u);
    EXPECT_EQ(PageXs(layout), (std::vector<float>{0, 0, 0})) << "placed at the end of the frame";
    rt.Step();
    EXPECT_EQ(s->stateCount, 3);
    EXPECT_EQ(s->currentState, 0);
    EXPECT_EQ(PageXs(layout), (std::vector<float>{0, 300, 600}));
    s->GoTo(1);
    StepSeconds(0.7f);
    EXPECT_EQ(PageXs(layout), (std::vector<float>{-300, 0, 300}));

    layout->InitLayout();
    // Laying out again must not add a second move for the same pages to the state.
    EXPECT_EQ(s->components.size(), 1u) << "a second layout replaces its move";
}

TEST_F(MultiPageTest, BehindPagesWaitUnderneathAndEarlierOnesMoveOutLeft) {
    auto* layout = MakePages(KUI_MultiPageLayout::Option::Behind);
    EXPECT_EQ(Xs(layout->PositionsOfState(0)), (std::vector<float>{0, 0, 0}));
    // Pages before the shown one leave by the width of the frame, 800, and the shown one is at 0.
    // Later pages wait at 0 too, as state 0 shows.
    EXPECT_EQ(Xs(layout->PositionsOfState(2)), (std::vector<float>{-800, -800, 0}));
    // Unlike the row, this option drops the pages' own height of 40.
    EXPECT_EQ(layout->PositionsOfState(2)[0].y, 0);
}

}  // namespace
