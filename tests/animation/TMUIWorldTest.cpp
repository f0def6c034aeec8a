/*
 * Checks that the UI and world modules turn a toggle's progress into the right value on their
 * target, and that linking and recording pick up the right targets and values. Most checks are
 * rows of a table: a row builds a module, one shared test body links and executes it, and the row
 * reads the result back as text to compare. The later tests work without the table, because they
 * look at Link, HardLink, SetOn, SetOff and the moment when a material is taken. They share a
 * host, a child and a toggle, and add the components they need themselves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/LineRenderer.h"
#include "platform/scene/world/Material.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_Image.h"
#include "toolkit/animation/TM_Layout.h"
#include "toolkit/animation/TM_Line.h"
#include "toolkit/animation/TM_Material.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Sprite.h"
#include "toolkit/animation/TM_Text.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

// Four significant digits hide float rounding, so a sum such as 0.6000001 still compares equal to
// "0.6". The longest result is far shorter than the buffer.
std::string Str(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}
std::string Str(Vector2 v) { return Str(v.x) + "," + Str(v.y); }
std::string Str(Vector3 v) { return Str(v.x) + "," + Str(v.y) + "," + Str(v.z); }
// Alpha comes last, so the fourth number in an expected colour tells whether a module touched it.
std::string Str(Color c) { return Str(c.r) + "," + Str(c.g) + "," + Str(c.b) + "," + Str(c.a); }

AnimationCurve Linear() { return AnimationCurve::Linear(0, 0, 1, 1); }
// Rises to 1.2 at 0.5, back to 1 at 1.
AnimationCurve Overshoot() { return AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}}); }
// Alpha runs from 0.5 to 1 beside the colours. The cases use this to tell modules that take the
// gradient's alpha from those that keep the target's own.
Gradient RedToBlue() { return Gradient({{Color::red(), 0}, {Color::blue(), 1}}, {{0.5f, 0}, {1, 1}}); }

// A UI host and a child, both with a rectangle; what else they hold is up to the case.
struct Objects {
    GameObject* host;
    GameObject* child;
    // The module is added and linked to this toggle after make returns, so a case may put a
    // different toggle here.
    KToggle* toggle;
};

// One row of the table. make runs before the module belongs to a toggle; read runs after Execute,
// and may change the module and execute it again before it returns the text.
struct Case {
    // Becomes part of the test's name, so it must be unique within its suite and hold only
    // letters, digits and underscores.
    const char* name;
    // Adds the targets, builds the module (off and on values, curve).
    std::function<std::unique_ptr<T_Module>(Objects&)> make;
    // The progress before the curve; with Overshoot, 0.5 becomes 1.2.
    float progress;
    std::function<std::string(Objects&)> read;
    std::string expected;
};

class UIWorldModuleTest : public RuntimeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(UIWorldModuleTest, AppliesTheCurvedUnclampedValue) {
    Objects o;
    o.host = GameObject::Create("Host");
    o.host->AddComponent<RectTransform>();
    o.child = GameObject::Create("Child", o.host);
    o.child->AddComponent<RectTransform>();
    o.toggle = o.host->AddComponent<KToggle>();
    // Must come before the first use of o.toggle below, since make may replace it.
    auto module = GetParam().make(o);
    // The toggle takes ownership and the local pointer is left empty, so the returned pointer is
    // used from here on.
    T_Module* m = o.toggle->AddModule(std::move(module));
    // Linking comes before onAwake, so a target found by Link is already in place when onAwake
    // runs.
    m->Link(o.toggle);
    m->onAwake();
    m->Execute(GetParam().progress);
    EXPECT_EQ(GetParam().read(o), GetParam().expected);
    // Checked after read, so errors from a second Execute inside read count as well.
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// Builds a module with its curve set. With the default curve the eased value equals the progress,
// which keeps the expected numbers easy to work out.
template <class M> std::unique_ptr<M> With(AnimationCurve c = Linear()) {
    auto m = std::make_unique<M>();
    m->curve = std::move(c);
    return m;
}

// The cast is unchecked: it holds only for objects that were given a RectTransform, as the table's
// host and child are.
RectTransform* RectOf(GameObject* g) { return static_cast<RectTransform*>(g->transform()); }
Color ImageColor(Objects& o) { return o.host->GetComponent<Image>()->color(); }

INSTANTIATE_TEST_SUITE_P(
    Rectangles, UIWorldModuleTest,
    ::testing::Values(
        Case{"RcTMoveIgnoresZ",
             [](Objects&) {
                 auto m = With<TM_RcT_Move>();
                 // The z values differ from each other and from 0, but the anchored position has
                 // only x and y: a quarter of the way to 100 and -40 is 25 and -10.
                 m->moveOff = {0, 0, 5};
                 m->moveOn = {100, -40, 9};
                 return m;
             },
             0.25f, [](Objects& o) { return Str(RectOf(o.host)->anchoredPosition()); }, "25,-10"},
        Case{"RcTMoveOvershoots",
             [](Objects&) {
                 // The curve gives 1.2 at 0.5, so x goes past its on value to 120. Clamped
                 // interpolation would stop at 100.
                 auto m = With<TM_RcT_Move>(Overshoot());
                 m->moveOn = {100, 0, 0};
                 return m;
             },
             0.5f, [](Objects& o) { return Str(RectOf(o.host)->anchoredPosition()); }, "120,0"},
        Case{"RcTMoveEvery",
             [](Objects&) { return With<TM_RcT_Move_R>(); }, 1,
             [](Objects& o) {
                 // The on values are set only now, when Link has already collected the targets,
                 // and so the module is executed a second time. Entry 0 is the host and entry 1
                 // the child.
                 auto* m = o.toggle->GetModuleOfType<TM_RcT_Move_R>();
                 m->moveOn = {{1, 2}, {3, 4}};
                 m->Execute(1);
                 return Str(RectOf(o.host)->anchoredPosition()) + " " + Str(RectOf(o.child)->anchoredPosition());
             },
             "1,2 3,4"},
        Case{"RcTSize",
             [](Objects&) {
                 auto m = With<TM_RcT_Size>();
                 // The axes run in opposite directions: 100 to 300 gives 200 at half way, 100 to
                 // 50 gives 75.
                 m->sizeOff = {100, 100};
                 m->sizeOn = {300, 50};
                 return m;
             },
             0.5f, [](Objects& o) { return Str(RectOf(o.host)->sizeDelta()); }, "200,75"},
        Case{"RcTSizeXKeepsY",
             [](Objects& o) {
                 // 77 is not a value the module knows, so finding it again shows that only x was
                 // written.
                 RectOf(o.host)->SetSizeDelta({10, 77});
                 auto m = With<TM_RcT_SizeX>();
                 m->sizeXOff = 0;
                 m->sizeXOn = 400;
                 return m;
             },
             0.75f, [](Objects& o) { return Str(RectOf(o.host)->sizeDelta()); }, "300,77"},
        Case{"RcTSizeYKeepsX",
             [](Objects& o) {
                 RectOf(o.host)->SetSizeDelta({33, 10});
                 auto m = With<TM_RcT_SizeY>();
                 // Off is larger than on, so the height shrinks: 100 - 100 * 0.75 = 25, while x
                 // keeps its 33.
                 m->sizeYOff = 100;
                 m->sizeYOn = 0;
                 return m;
             },
             0.75f, [](Objects& o) { return Str(RectOf(o.host)->sizeDelta()); }, "33,25"},
        Case{"RcTSizeEvery",
             [](Objects&) { return With<TM_RcT_Size_R>(); }, 0.5f,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_RcT_Size_R>();
                 // The off sizes are not set here; the results, exactly half of the on sizes, show
                 // that they are 0.
                 m->sizeOn = {{10, 10}, {20, 40}};
                 m->Execute(0.5f);
                 return Str(RectOf(o.host)->sizeDelta()) + " " + Str(RectOf(o.child)->sizeDelta());
             },
             "5,5 10,20"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Images, UIWorldModuleTest,
    ::testing::Values(
        Case{"FillSetsTheFilledType",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 // The case never sets the image type, so reading Filled back shows that the
                 // module does it.
                 auto m = With<TM_Img_Fill>();
                 m->fillOff = 0;
                 m->fillOn = 1;
                 return m;
             },
             0.4f,
             [](Objects& o) {
                 Image* i = o.host->GetComponent<Image>();
                 return Str(i->fillAmount()) + (i->type() == Image::Type::Filled ? " filled" : " not filled");
             },
             "0.4 filled"},
        Case{"FillEvery",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 o.child->AddComponent<Image>();
                 return With<TM_Img_Fill_R>();
             },
             0.5f,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_Img_Fill_R>();
                 // The images have separate on values, so at half way they read 0.5 and 0.25. The
                 // type is checked on the child, to show that it is set beyond the first image.
                 m->fillOn = {1, 0.5f};
                 m->Execute(0.5f);
                 Image* c = o.child->GetComponent<Image>();
                 return Str(o.host->GetComponent<Image>()->fillAmount()) + " " + Str(c->fillAmount()) +
                        (c->type() == Image::Type::Filled ? " filled" : "");
             },
             "0.5 0.25 filled"},
        Case{"PixelsPerUnit",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 auto m = With<TM_Img_PixelPerUnit>();
                 // Half way between 1 and 3 is 2.
                 m->offValue = 1;
                 m->onValue = 3;
                 return m;
             },
             0.5f, [](Objects& o) { return Str(o.host->GetComponent<Image>()->pixelsPerUnitMultiplier()); }, "2"},
        // RGB never touches alpha, so it runs beside a fade on the same image.
        Case{"ColorRGBKeepsAlpha",
             [](Objects& o) {
                 // The module's colours both have alpha 1, so the 0.3 read back can only be the
                 // image's own.
                 o.host->AddComponent<Image>()->SetColor({1, 1, 1, 0.3f});
                 auto m = With<TM_Img_ColorChangeRGB>();
                 m->colorChangeOff = {0, 0, 0, 1};
                 m->colorChangeOn = {1, 0.5f, 0, 1};
                 return m;
             },
             0.5f, [](Objects& o) { return Str(ImageColor(o)); }, "0.5,0.25,0,0.3"},
        Case{"ColorRGBA",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 // Here alpha is interpolated like the other channels, from 0 to 1, so all four
                 // read 0.25.
                 auto m = With<TM_Img_ColorChangeRGBA>();
                 m->colorChangeOff = {0, 0, 0, 0};
                 m->colorChangeOn = {1, 1, 1, 1};
                 return m;
             },
             0.25f, [](Objects& o) { return Str(ImageColor(o)); }, "0.25,0.25,0.25,0.25"},
        Case{"ColorRGBAOvershoots",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 auto m = With<TM_Img_ColorChangeRGBA>(Overshoot());
                 m->colorChangeOff = {0, 0, 0, 0};
                 // Kept at 0.5 so that the overshoot, 0.5 * 1.2 = 0.6, stays below 1 and cannot be
                 // hidden by a limit on colour values.
                 m->colorChangeOn = {0.5f, 0.5f, 0.5f, 0.5f};
                 return m;
             },
             0.5f, [](Objects& o) { return Str(ImageColor(o)); }, "0.6,0.6,0.6,0.6"},
        // The gradient clamps: an overshooting curve holds the end colour.
        Case{"GradientHoldsTheEndOnOvershoot",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 // The curve gives 1.2, past the last key at 1, so the result is plain blue with
                 // alpha 1.
                 auto m = With<TM_Img_ColorChangeGradientRGBA>(Overshoot());
                 m->gradient = RedToBlue();
                 return m;
             },
             0.5f, [](Objects& o) { return Str(ImageColor(o)); }, "0,0,1,1"},
        Case{"GradientRGBKeepsAlpha",
             [](Objects& o) {
                 o.host->AddComponent<Image>()->SetColor({1, 1, 1, 0.2f});
                 // Half way along, the gradient's own alpha would be 0.75; the image keeps its
                 // 0.2.
                 auto m = With<TM_Img_ColorChangeGradientRGB>();
                 m->gradient = RedToBlue();
                 return m;
             },
             0.5f, [](Objects& o) { return Str(ImageColor(o)); }, "0.5,0,0.5,0.2"},
        Case{"FadeKeepsRGB",
             [](Objects& o) {
                 // Three different channel values, so a swapped or overwritten channel would show.
                 // Only alpha moves, to half of 0.8.
                 o.host->AddComponent<Image>()->SetColor({0.2f, 0.4f, 0.6f, 1});
                 auto m = With<TM_Img_Fade>();
                 m->fadeOff = 0;
                 m->fadeOn = 0.8f;
                 return m;
             },
             0.5f, [](Objects& o) { return Str(ImageColor(o)); }, "0.2,0.4,0.6,0.4"},
        Case{"FadeFindsTheFirstBelow",
             [](Objects& o) {
                 // Only the child has an image, so the module must search below the toggle's own
                 // object.
                 o.child->AddComponent<Image>();
                 auto m = With<TM_Img_Fade>();
                 m->fadeOn = 1;
                 return m;
             },
             0.5f, [](Objects& o) { return Str(o.child->GetComponent<Image>()->color().a); }, "0.5"},
        Case{"FadeEvery",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 o.child->AddComponent<Image>();
                 return With<TM_Img_Fade_R>();
             },
             1,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_Img_Fade_R>();
                 // At progress 1 the images read exactly their own on values, the host first and
                 // then the child.
                 m->fadeOn = {0.5f, 0.25f};
                 m->Execute(1);
                 return Str(ImageColor(o).a) + " " + Str(o.child->GetComponent<Image>()->color().a);
             },
             "0.5 0.25"},
        Case{"ColorRGBEvery",
             [](Objects& o) {
                 // The two images start with different alphas, 0.5 here and 1 on the child. Both
                 // survive, although the on colours have alpha 1.
                 o.host->AddComponent<Image>()->SetColor({1, 1, 1, 0.5f});
                 o.child->AddComponent<Image>();
                 return With<TM_Img_ColorChangeRGB_R>();
             },
             1,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_Img_ColorChangeRGB_R>();
                 m->colorChangeOn = {Color::red(), Color::green()};
                 m->Execute(1);
                 return Str(ImageColor(o)) + " " + Str(o.child->GetComponent<Image>()->color());
             },
             "1,0,0,0.5 0,1,0,1"},
        Case{"ColorRGBAEvery",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 return With<TM_Img_ColorChangeRGBA_R>();
             },
             1,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_Img_ColorChangeRGBA_R>();
                 // Only the host has an image, so one entry is enough. The clear colour shows that
                 // alpha is written too.
                 m->colorChangeOn = {Color::clear()};
                 m->Execute(1);
                 return Str(ImageColor(o));
             },
             "0,0,0,0"},
        Case{"GradientEvery",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 // At progress 0 the gradient's alpha is 0.5, so the child's 0.1 and the host's 1
                 // show that neither image takes it.
                 o.child->AddComponent<Image>()->SetColor({1, 1, 1, 0.1f});
                 return With<TM_Img_ColorChangeGradientRGB_R>();
             },
             0,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_Img_ColorChangeGradientRGB_R>();
                 m->gradient = {RedToBlue(), RedToBlue()};
                 m->Execute(0);
                 return Str(ImageColor(o)) + " " + Str(o.child->GetComponent<Image>()->color());
             },
             "1,0,0,1 1,0,0,0.1"},
        Case{"GradientRGBAEvery",
             [](Objects& o) {
                 o.host->AddComponent<Image>();
                 return With<TM_Img_ColorChangeGradientRGBA_R>();
             },
             0,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_Img_ColorChangeGradientRGBA_R>();
                 // The counterpart of the case above: the alpha of 0.5 now comes from the
                 // gradient's first key.
                 m->gradient = {RedToBlue()};
                 m->Execute(0);
                 return Str(ImageColor(o));
             },
             "1,0,0,0.5"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OtherKinds, UIWorldModuleTest,
    ::testing::Values(
        Case{"TextColorRGB",
             [](Objects& o) {
                 // The first three values read back are half way from 0 to 1; the fourth is the
                 // alpha given here.
                 o.host->AddComponent<RichTextLabel>()->SetColor({0, 0, 0, 0.5f});
                 auto m = With<TM_Txt_ColorChangeRGB>();
                 m->colorChangeOn = {1, 1, 1, 1};
                 return m;
             },
             0.5f, [](Objects& o) { return Str(o.host->GetComponent<RichTextLabel>()->color()); },
             "0.5,0.5,0.5,0.5"},
        Case{"TextFade",
             [](Objects& o) {
                 o.child->AddComponent<RichTextLabel>();
                 auto m = With<TM_Txt_Fade>();
                 // Off is opaque and on is invisible, so alpha falls as progress rises: 1 - 0.25 =
                 // 0.75.
                 m->fadeOff = 1;
                 m->fadeOn = 0;
                 return m;
             },
             0.25f, [](Objects& o) { return Str(o.child->GetComponent<RichTextLabel>()->color().a); }, "0.75"},
        Case{"CanvasGroupOnAnAncestor",
             [](Objects& o) {
                 o.host->AddComponent<CanvasGroup>();
                 // The toggle sits on the child; Link finds the host's group.
                 o.toggle = o.child->AddComponent<KToggle>();
                 auto m = With<TM_UI_CanvasGroup>();
                 m->canvasGroupOff = 0;
                 m->canvasGroupOn = 1;
                 return m;
             },
             0.3f, [](Objects& o) { return Str(o.host->GetComponent<CanvasGroup>()->alpha()); }, "0.3"},
        Case{"SpriteSizeSlices",
             [](Objects& o) {
                 o.host->AddComponent<SpriteRenderer>();
                 // The draw mode is not set by the case; reading Sliced back shows that the module
                 // changes it along with the size.
                 auto m = With<TM_SP_Size>();
                 m->sizeOff = {1, 1};
                 m->sizeOn = {3, 5};
                 return m;
             },
             0.5f,
             [](Objects& o) {
                 auto* s = o.host->GetComponent<SpriteRenderer>();
                 return Str(s->size()) + (s->drawMode() == SpriteDrawMode::Sliced ? " sliced" : "");
             },
             "2,3 sliced"},
        Case{"SpriteSizeEveryKeepsTheDrawMode",
             [](Objects& o) {
                 o.child->AddComponent<SpriteRenderer>();
                 return With<TM_SP_Size_R>();
             },
             1,
             [](Objects& o) {
                 auto* m = o.toggle->GetModuleOfType<TM_SP_Size_R>();
                 // One entry, since only the child has a renderer. Unlike the single version, this
                 // module leaves the draw mode at Simple.
                 m->sizeOn = {{2, 2}};
                 m->Execute(1);
                 auto* s = o.child->GetComponent<SpriteRenderer>();
                 return Str(s->size()) + (s->drawMode() == SpriteDrawMode::Simple ? " simple" : "");
             },
             "2,2 simple"},
        Case{"SpriteFade",
             [](Objects& o) {
                 o.host->AddComponent<SpriteRenderer>()->SetColor({1, 0, 0, 1});
                 auto m = With<TM_SP_Fade>();
                 // At progress 1 only alpha has reached its on value; the red set above stays.
                 m->fadeOn = 0.5f;
                 m->fadeOff = 1;
                 return m;
             },
             1, [](Objects& o) { return Str(o.host->GetComponent<SpriteRenderer>()->color()); }, "1,0,0,0.5"},
        Case{"SpriteGradientHolds",
             [](Objects& o) {
                 o.host->AddComponent<SpriteRenderer>();
                 auto m = With<TM_SP_ColorChangeGradientRGBA>(Overshoot());
                 m->gradient = RedToBlue();
                 return m;
             },
             0.5f, [](Objects& o) { return Str(o.host->GetComponent<SpriteRenderer>()->color()); }, "0,0,1,1"},
        Case{"LinePointsMove",
             [](Objects& o) {
                 auto* line = o.host->AddComponent<LineRenderer>();
                 // The points must be in place before Link, which copies them into the module.
                 line->SetPositions({{0, 0, 0}, {1, 0, 0}});
                 return With<TM_Lr_Move>();
             },
             0.5f,
             [](Objects& o) {
                 // Link recorded the present points as both shapes; move the second one out.
                 auto* m = o.toggle->GetModuleOfType<TM_Lr_Move>();
                 EXPECT_EQ(m->moveOff.size(), 2u);
                 // The shapes now differ only in the second point's y, 0 against 4, so half way it
                 // reads 2 and the first point stays where it is.
                 m->moveOn[1] = {1, 4, 0};
                 m->Execute(0.5f);
                 auto* line = o.host->GetComponent<LineRenderer>();
                 return Str(line->GetPosition(0)) + " " + Str(line->GetPosition(1));
             },
             "0,0,0 1,2,0"},
        Case{"MaterialFloatOnTheRenderersOwnCopy",
             [](Objects& o) {
                 auto shared = Material::Create("Glow");
                 auto* s = o.host->AddComponent<SpriteRenderer>();
                 s->SetSharedMaterial(shared);
                 auto m = With<TM_Imtrl_IFloat>();
                 // The renderer is given by hand, so the module does not depend on a search to
                 // find it.
                 m->rEndSrc = s;
                 m->ProperyName = "_Glow";
                 m->valueOff = 0;
                 m->valueOn = 2;
                 return m;
             },
             0.5f,
             [](Objects& o) {
                 auto* s = o.host->GetComponent<SpriteRenderer>();
                 // Both getters read 1, half of the on value 2, so once the renderer has its own
                 // copy sharedMaterial() no longer gives the original. The original itself is
                 // checked in MaterialModulesTakeTheirMaterialWhenCreated.
                 return Str(s->material()->GetFloat("_Glow")) + " shared " +
                        Str(s->sharedMaterial()->GetFloat("_Glow"));
             },
             "1 shared 1"},
        Case{"MaterialColorOnTheSharedMaterial",
             [](Objects& o) {
                 auto* s = o.host->AddComponent<SpriteRenderer>();
                 s->SetSharedMaterial(Material::Create("Tint"));
                 auto m = With<TM_Imtrl_SColorChangeRGBA>();
                 m->rEndSrc = s;
                 // Written under this name but read back through color(), so the two must stand
                 // for the same property.
                 m->ProperyName = "_Color";
                 m->colorChangeOff = Color::black();
                 m->colorChangeOn = Color::white();
                 return m;
             },
             0.5f, [](Objects& o) { return Str(o.host->GetComponent<SpriteRenderer>()->sharedMaterial()->color()); },
             "0.5,0.5,0.5,1"},
        Case{"MaterialGradient",
             [](Objects& o) {
                 auto* s = o.host->AddComponent<SpriteRenderer>();
                 s->SetSharedMaterial(Material::Create("Tint"));
                 auto m = With<TM_Imtrl_ColorGradientRGB>();
                 m->rEndSrc = s;
                 // The result is read back under the same name; at progress 1 it is the gradient's
                 // last key, blue.
                 m->ProperyName = "_Edge";
                 m->gradient = RedToBlue();
                 return m;
             },
             1, [](Objects& o) { return Str(o.host->GetComponent<SpriteRenderer>()->material()->GetColor("_Edge")); },
             "0,0,1,1"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- linking and recording

class UIWorldLinkTest : public RuntimeTest {
protected:
    // The order matters: the child and the toggle are both built on the host, so it must be
    // initialised first. The objects start without rectangles, images or renderers.
    GameObject* host = GameObject::Create("Host");
    GameObject* child = GameObject::Create("Child", host);
    KToggle* toggle = host->AddComponent<KToggle>();
};

TEST_F(UIWorldLinkTest, ColourBasesRecordColoursAndAlphas) {
    Image* image = host->AddComponent<Image>();
    // The module lives on the stack and is never added to the toggle; Link uses the toggle only to
    // find targets.
    TM_Img_ColorChangeRGBA colour;
    colour.Link(toggle);
    image->SetColor({0.1f, 0.2f, 0.3f, 0.4f});
    // SetOff and SetOn copy the colour the image has at that moment, so the image is changed
    // before each call.
    colour.SetOff();
    image->SetColor(Color::white());
    colour.SetOn();
    EXPECT_EQ(colour.colorChangeOff, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(colour.colorChangeOn, Color::white());

    Image* second = child->AddComponent<Image>();
    TM_Img_Fade_R fades;
    EXPECT_TRUE(fades.Link(toggle));
    // Stops the test on a mismatch, because the lines below index the second entry.
    ASSERT_EQ(fades.imgSrc.size(), 2u);
    EXPECT_EQ(fades.fadeOff.size(), 2u);
    second->SetColor({1, 1, 1, 0.25f});
    // With an index, only that entry is recorded; SetOff without one, below, records both images,
    // 1 for the host and 0.25 for the child.
    fades.SetOn(1);
    EXPECT_EQ(fades.fadeOn[1], 0.25f);
    fades.SetOff();
    EXPECT_EQ(fades.fadeOff, (std::vector<float>{1, 0.25f}));
    // The wrong length and value are deliberate: HardLink must give two fresh zeros, not patch the
    // old array. The recorded off values are lost as well.
    fades.fadeOn = {9};
    fades.HardLink(toggle);
    EXPECT_EQ(fades.fadeOn, (std::vector<float>{0, 0})) << "both alpha arrays are replaced";
    EXPECT_EQ(fades.fadeOff, (std::vector<float>{0, 0}));
}

TEST_F(UIWorldLinkTest, TheLabelGradientHardLinkLooksAtTheHostOnly) {
    child->AddComponent<RichTextLabel>();
    TM_Txt_ColorChangeGradientRGBA label;
    EXPECT_TRUE(label.Link(toggle)) << "Link searches below";
    // The label found by Link is dropped, since the host has none of its own. A HardLink that
    // finds nothing clears the target instead of keeping the old one.
    label.HardLink(toggle);
    EXPECT_EQ(label.imgSrc.get(), nullptr) << "HardLink does not";
    TM_Img_ColorChangeGradientRGBA image;
    child->AddComponent<Image>();
    // This module was never linked before, so the target can only come from HardLink searching
    // below the host.
    image.HardLink(toggle);
    EXPECT_NE(image.imgSrc.get(), nullptr);
}

TEST_F(UIWorldLinkTest, CanvasGroupHardLinkIsSelfOnly) {
    GameObject* top = GameObject::Create("Top");
    top->AddComponent<CanvasGroup>();
    // The group sits on the parent, so Link succeeds only by searching upwards. HardLink then
    // looks at the host alone, finds nothing and clears the target.
    host->SetParent(top);
    TM_UI_CanvasGroup m;
    EXPECT_TRUE(m.Link(toggle));
    m.HardLink(toggle);
    EXPECT_EQ(m.cgSrc.get(), nullptr);
}

// Two modules use one renderer: the first writes to the shared material, the second to the
// renderer's own copy. Both get their material when the toggle's creation completes, not when they
// are linked.
TEST_F(UIWorldLinkTest, MaterialModulesTakeTheirMaterialWhenCreated) {
    auto shared = Material::Create("Shared");
    auto* renderer = child->AddComponent<SpriteRenderer>();
    renderer->SetSharedMaterial(shared);
    KToggle* t = nullptr;
    TM_Imtrl_SFloat* sharedModule = nullptr;
    TM_Imtrl_IFloat* ownModule = nullptr;
    {
        // Creation is held back until this scope closes, so names, values and renderers can be set
        // before the modules take their materials.
        Runtime::ConstructionScope scope;
        t = GameObject::Create("Glowing", host)->AddComponent<KToggle>();
        auto s = std::make_unique<TM_Imtrl_SFloat>();
        s->ProperyName = "_Glow";
        s->valueOn = 1;
        s->curve = Linear();
        // Linked through the fixture's toggle, because the new object is a sibling of the child
        // and has no renderer at or below it.
        s->Link(host->GetComponent<KToggle>());  // finds the child's renderer
        auto i = std::make_unique<TM_Imtrl_IFloat>();
        i->ProperyName = "_Width";
        i->valueOn = 4;
        i->curve = Linear();
        i->rEndSrc = renderer;
        // The renderer is already set, yet Link fails: what counts for these modules is the
        // material.
        EXPECT_FALSE(i->Link(t)) << "no material before creation";
        // The unique pointers are empty after these moves, so the test keeps the returned raw
        // pointers, which stay owned by the toggle.
        sharedModule = t->AddModule(std::move(s));
        ownModule = t->AddModule(std::move(i));
    }
    EXPECT_EQ(sharedModule->mtrlSrc, shared);
    EXPECT_NE(ownModule->mtrlSrc, shared);
    EXPECT_EQ(ownModule->mtrlSrc, renderer->material());
    // The test never sets the hash; it is worked out from the property name by the time creation
    // is complete.
    EXPECT_EQ(sharedModule->propertyHash_Hash, Shader::PropertyToID("_Glow"));
    // One call drives both modules: 0.5 * 1 for "_Glow" and 0.5 * 4 = 2 for "_Width".
    t->ExecuteNoCallbacks(0.5f);
    EXPECT_EQ(shared->GetFloat("_Glow"), 0.5f);
    EXPECT_EQ(shared->GetFloat("_Width"), 0.0f) << "the own copy leaves the shared material alone";
    EXPECT_EQ(renderer->material()->GetFloat("_Width"), 2.0f);
    // For this module SetOn writes to the target, while for the colour modules above it records
    // from the target.
    ownModule->SetOn();
    EXPECT_EQ(renderer->material()->GetFloat("_Width"), 4.0f) << "SetOn applies the on value";
    sharedModule->enabled = false;
    // An enabled module would raise the value to 1, so the unchanged 0.5 shows that it was
    // skipped.
    t->ExecuteNoCallbacks(1);
    EXPECT_EQ(shared->GetFloat("_Glow"), 0.5f) << "disabled material modules do nothing";
}

TEST_F(UIWorldLinkTest, WithoutShaderPreparationMaterialModulesHaveNoMaterial) {
    auto* renderer = host->AddComponent<SpriteRenderer>();
    KToggle* t = nullptr;
    {
        Runtime::ConstructionScope scope;
        t = GameObject::Create("Plain")->AddComponent<KToggle>();
        // Must be cleared before the scope closes, because the materials are taken when creation
        // completes.
        t->checkForShaderModules = false;
        auto m = std::make_unique<TM_Imtrl_IFloat>();
        m->rEndSrc = renderer;
        t->AddModule(std::move(m));
    }
    // The renderer is set but there is no material, so the module reports a missing target when it
    // is run.
    t->QuickShow();
    EXPECT_TRUE(log.Contains(LogType::Error, "TM_Imtrl_IFloat on Plain has no target"));
}

TEST_F(UIWorldLinkTest, ColourModulesNameThemselvesInReports) {
    auto* m = toggle->AddModule(std::make_unique<TM_SP_ColorChangeRGB_R>());
    // One empty target with off and on arrays of the same length, so the missing target is the
    // only thing wrong. The report must carry the concrete class's name, although the colour
    // handling is shared between modules.
    m->imgSrc.emplace_back();
    m->colorChangeOff.resize(1);
    m->colorChangeOn.resize(1);
    toggle->QuickShow();
    EXPECT_TRUE(log.Contains(LogType::Error, "TM_SP_ColorChangeRGB_R on Host has no target"));
}

}  // namespace

// ---------------------------------------------------------------- layout

namespace {

TEST_F(UIWorldLinkTest, UpdateLayoutReRunsTheVerticalLayoutOnEveryStep) {
    host->AddComponent<RectTransform>();
    auto* group = host->AddComponent<VerticalLayoutGroup>();
    // With height control and expansion off, the group only places its items and leaves the
    // heights set below alone.
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    group->spacing = 10;
    auto* first = child->AddComponent<RectTransform>();
    auto* second = GameObject::Create("Second", host)->AddComponent<RectTransform>();
    first->SetSizeDelta({100, 50});
    second->SetSizeDelta({100, 50});
    // A first layout by hand checks the helpers and the gap before the module is involved.
    group->SetLayoutVertical();
    // The local position is that of the pivot, so the rectangle's own edge is added to get the
    // edge in the parent's space. Y grows upwards, so the second item's top lies 10 below the
    // first one's bottom.
    auto top = [](RectTransform* r) { return r->localPosition().y + r->rect().yMax(); };
    auto bottom = [](RectTransform* r) { return r->localPosition().y + r->rect().yMin(); };
    EXPECT_FLOAT_EQ(top(second), bottom(first) - 10);

    auto* m = toggle->AddModule(std::make_unique<TM_RcT_UpdateLayour>());
    EXPECT_TRUE(m->Link(toggle));
    // Changing the size does not by itself move the second item to the right place; the check
    // after Execute holds because the module runs the layout again.
    first->SetSizeDelta({100, 80});  // an item grew
    m->Execute(0.3f);
    EXPECT_FLOAT_EQ(top(second), bottom(first) - 10);

    // Never linked, so it has no group. Unlike the material and colour modules, it stays silent
    // about that, as the error count confirms.
    TM_RcT_UpdateLayour none;
    none.Execute(0.5f);  // no group: nothing, and nothing to report
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

}  // namespace
