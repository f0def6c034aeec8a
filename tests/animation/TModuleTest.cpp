/*
 * Checks that toggle modules turn a progress value into transform or time scale changes, and that
 * they find and size their targets. The table cases build a host with one child, add a module to
 * the host's KToggle, link it, execute it at a fixed progress and compare the result as text. The
 * link tests further down call Link, HardLink, SetOn and SetOff directly, mostly on modules that
 * live on the stack. Linking comes before executing, since the multi-target modules get their
 * target and value arrays from it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Time.h"
#include "toolkit/animation/TM_Transform.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

// Four significant digits keep float noise out of the text comparisons. The tie 1.5625 prints as
// 1.562, which is why the quarter case expects that and not 1.563.
std::string Str(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}
std::string Str(Vector3 v) { return Str(v.x) + "," + Str(v.y) + "," + Str(v.z); }

// A curve that rises to 1.2 at 0.5 and comes back to 1: an overshoot.
AnimationCurve Overshoot() { return AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}}); }
// Value equals progress on this curve, so the results expected from it are plain interpolation
// between off and on.
AnimationCurve Linear() { return AnimationCurve::Linear(0, 0, 1, 1); }

// The scene each module case runs in: a host with a child.
struct Scene2 {
    GameObject* host;
    GameObject* child;
    KToggle* toggle;
};

// One row of the table. make runs before the module is linked and read after it has been executed
// once, so a row that needs the arrays made by Link fills them in read and executes again there.
struct ModuleCase {
    const char* name;
    std::function<std::unique_ptr<T_Module>(Scene2&)> make;  // off and on set here
    float progress;
    std::function<std::string(Scene2&)> read;
    std::string expected;
};

class ModuleTableTest : public RuntimeTest, public ::testing::WithParamInterface<ModuleCase> {};

// The error count is taken after read, so an error from a second Execute inside read fails the
// case too. The multi-target rows go through the first Execute with the values they have after
// Link; their own numbers come later.
TEST_P(ModuleTableTest, AppliesTheCurvedUnclampedValue) {
    Scene2 s;
    s.host = GameObject::Create("Host");
    s.child = GameObject::Create("Child", s.host);
    s.toggle = s.host->AddComponent<KToggle>();
    T_Module* m = s.toggle->AddModule(GetParam().make(s));
    s.toggle->Link();
    m->Execute(GetParam().progress);
    EXPECT_EQ(GetParam().read(s), GetParam().expected);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// Sets only what the rows share. Off and on values keep their defaults until a row assigns them,
// and several rows rely on a default off value.
template <class M> std::unique_ptr<M> With(AnimationCurve c, bool enabled = true) {
    auto m = std::make_unique<M>();
    m->curve = std::move(c);
    m->enabled = enabled;
    return m;
}

std::string Position(Scene2& s) { return Str(s.host->transform()->localPosition()); }

INSTANTIATE_TEST_SUITE_P(
    Transform, ModuleTableTest,
    ::testing::Values(
        // The default curve is 3t^2 - 2t^3.
        ModuleCase{"MoveDefaultCurveHalf",
                   [](Scene2&) {
                       // At 0.5 the curve gives 3 * 0.25 - 2 * 0.125 = 0.5, and half of 10 is 5.
                       auto m = std::make_unique<TM_TR_Move>();
                       m->moveOn = {10, 0, 0};
                       return m;
                   },
                   0.5f, Position, "5,0,0"},
        ModuleCase{"MoveDefaultCurveQuarter",
                   [](Scene2&) {
                       // Here the curve gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, so x is 1.5625.
                       // A straight line would have given 2.5.
                       auto m = std::make_unique<TM_TR_Move>();
                       m->moveOn = {10, 0, 0};
                       return m;
                   },
                   0.25f, Position, "1.562,0,0"},
        ModuleCase{"MoveOvershoots",
                   [](Scene2&) {
                       // 0 + 1.2 * (10 - 0) = 12, beyond the on value. An interpolation clamped to
                       // 0..1 would stop at 10 and lose the overshoot.
                       auto m = With<TM_TR_Move>(Overshoot());
                       m->moveOff = {0, 0, 0};
                       m->moveOn = {10, 0, 0};
                       return m;
                   },
                   0.5f, Position, "12,0,0"},
        ModuleCase{"MoveIgnoresEnabled",
                   [](Scene2&) {
                       // The module is disabled and still moves the host: 2 + 0.5 * (4 - 2) = 3.
                       // The time scale module differs, as its disabled row shows.
                       auto m = With<TM_TR_Move>(Linear(), false);
                       m->moveOff = {0, 2, 0};
                       m->moveOn = {0, 4, 0};
                       return m;
                   },
                   0.5f, Position, "0,3,0"},
        ModuleCase{"MoveEveryTarget",
                   [](Scene2&) { return With<TM_TR_Move_R>(Linear()); }, 0.25f,
                   [](Scene2& s) {
                       // Link found host and child; give each its own pair.
                       auto* m = s.toggle->GetModuleOfType<TM_TR_Move_R>();
                       // Element 0 belongs to the host and element 1 to the child. A quarter of 4
                       // is 1 on x and a quarter of 8 is 2 on y; the different axes would show up
                       // a swapped pair.
                       m->moveOn = {{4, 0, 0}, {0, 8, 0}};
                       m->Execute(0.25f);
                       return Str(s.host->transform()->localPosition()) + " " +
                              Str(s.child->transform()->localPosition());
                   },
                   "1,0,0 0,2,0"},
        // Euler angles do not wrap: 350 -> 10 passes through 180.
        ModuleCase{"RotateEulerNoWrap",
                   [](Scene2&) {
                       auto m = With<TM_TR_RotateE>(Linear());
                       // 350 + 0.5 * (10 - 350) = 180. The shortest way round would have passed
                       // through 0 instead.
                       m->rotateOff = {0, 350, 0};
                       m->rotateOn = {0, 10, 0};
                       return m;
                   },
                   0.5f, [](Scene2& s) { return Str(s.host->transform()->localEulerAngles().y); }, "180"},
        ModuleCase{"RotateQuaternionHalf",
                   [](Scene2&) {
                       auto m = With<TM_TR_RotateQ>(Linear());
                       // rotateOff is left at its default, so half progress gives half of the 90
                       // degrees.
                       m->rotateOn = Quaternion::Euler(0, 90, 0);
                       return m;
                   },
                   0.5f, [](Scene2& s) { return Str(s.host->transform()->localEulerAngles().y); }, "45"},
        ModuleCase{"RotateEveryTarget",
                   [](Scene2&) { return With<TM_TR_RotateE_R>(Linear()); }, 1,
                   [](Scene2& s) {
                       auto* m = s.toggle->GetModuleOfType<TM_TR_RotateE_R>();
                       // Progress 1 lands on the on values themselves, so each target must show
                       // its own angle.
                       m->rotateOn = {{0, 0, 30}, {0, 0, 60}};
                       m->Execute(1);
                       return Str(s.host->transform()->localEulerAngles().z) + " " +
                              Str(s.child->transform()->localEulerAngles().z);
                   },
                   "30 60"},
        ModuleCase{"RotateQuaternionEveryTarget",
                   [](Scene2&) { return With<TM_TR_RotateQ_R>(Linear()); }, 1,
                   [](Scene2& s) {
                       auto* m = s.toggle->GetModuleOfType<TM_TR_RotateQ_R>();
                       m->rotateOn = {Quaternion::Euler(10, 0, 0), Quaternion::Euler(20, 0, 0)};
                       m->Execute(1);
                       return Str(s.host->transform()->localEulerAngles().x) + " " +
                              Str(s.child->transform()->localEulerAngles().x);
                   },
                   "10 20"},
        ModuleCase{"Scale",
                   [](Scene2&) {
                       auto m = With<TM_TR_Scale>(Linear());
                       // 1 + 0.75 * (3 - 1) = 2.5 on each axis.
                       m->scaleOff = {1, 1, 1};
                       m->scaleOn = {3, 3, 3};
                       return m;
                   },
                   0.75f, [](Scene2& s) { return Str(s.host->transform()->localScale()); }, "2.5,2.5,2.5"},
        ModuleCase{"ScaleEveryTargetOvershoots",
                   [](Scene2&) { return With<TM_TR_Scale_R>(Overshoot()); }, 0.5f,
                   [](Scene2& s) {
                       auto* m = s.toggle->GetModuleOfType<TM_TR_Scale_R>();
                       // The host gets 1 + 1.2 * (2 - 1) = 2.2 and the child 0 + 1.2 * (1 - 0) =
                       // 1.2, both past their on values.
                       m->scaleOff = {{1, 1, 1}, {0, 0, 0}};
                       m->scaleOn = {{2, 2, 2}, {1, 1, 1}};
                       m->Execute(0.5f);
                       return Str(s.host->transform()->localScale()) + " " + Str(s.child->transform()->localScale());
                   },
                   "2.2,2.2,2.2 1.2,1.2,1.2"},
        ModuleCase{"TimeScale",
                   [](Scene2&) {
                       auto m = With<TM_Time_Scale>(Linear());
                       // Off is larger than on, so the scale falls as progress rises: 1 + 0.25 *
                       // (0 - 1) = 0.75.
                       m->timeOff = 1;
                       m->timeOn = 0;
                       return m;
                   },
                   0.25f, [](Scene2&) { return Str(Time::timeScale()); }, "0.75"},
        ModuleCase{"TimeScaleDisabled",
                   [](Scene2&) {
                       auto m = With<TM_Time_Scale>(Linear(), false);
                       // Same values as the row above, which would give 0.75 if the module acted.
                       // The expected 1 is the time scale left untouched.
                       m->timeOff = 1;
                       m->timeOn = 0;
                       return m;
                   },
                   0.25f, [](Scene2&) { return Str(Time::timeScale()); }, "1"},
        ModuleCase{"Empty", [](Scene2&) { return std::make_unique<TM_Empty_Empty>(); }, 0.5f, Position, "0,0,0"}),
    [](const ::testing::TestParamInfo<ModuleCase>& info) { return std::string(info.param.name); });

// Members are initialised in declaration order, so host must stay ahead of the children and the
// toggle that are built on it. The hidden object starts active; a test that wants it out of the
// search turns it off.
class ModuleLinkTest : public RuntimeTest {
protected:
    GameObject* host = GameObject::Create("Host");
    GameObject* child = GameObject::Create("Child", host);
    GameObject* hidden = GameObject::Create("Hidden", host);
    KToggle* toggle = host->AddComponent<KToggle>();
};

TEST_F(ModuleLinkTest, MultiTargetLinkFindsTheActiveSubtreeAndSizesItsArrays) {
    // Must happen before the first Link, so that three of the four transforms are found, parents
    // ahead of children.
    hidden->SetActive(false);
    GameObject* grandchild = GameObject::Create("Grandchild", child);
    TM_TR_Move_R m;
    EXPECT_TRUE(m.Link(toggle));
    ASSERT_EQ(m.tRSrc.size(), 3u);
    EXPECT_EQ(m.tRSrc[0].get(), host->transform());
    EXPECT_EQ(m.tRSrc[1].get(), child->transform());
    EXPECT_EQ(m.tRSrc[2].get(), grandchild->transform());
    EXPECT_EQ(m.moveOff.size(), 3u);
    EXPECT_EQ(m.moveOn.size(), 3u);

    // Link keeps what is there; HardLink searches again and replaces the arrays.
    hidden->SetActive(true);
    // This mark tells the two calls apart: it survives Link and is back to zero after HardLink,
    // whose new search also picks up the fourth transform.
    m.moveOn[0] = {1, 1, 1};
    EXPECT_TRUE(m.Link(toggle));
    EXPECT_EQ(m.tRSrc.size(), 3u);
    EXPECT_EQ(m.moveOn[0], (Vector3{1, 1, 1}));
    m.HardLink(toggle);
    EXPECT_EQ(m.tRSrc.size(), 4u);
    EXPECT_EQ(m.moveOn.size(), 4u);
    EXPECT_EQ(m.moveOn[0], Vector3::zero());
}

// Link finds host, child and the still active hidden object, so the valid indices are 0 to 2.
// SetOn with an index records that target's current scale, while SetOff without one covers the
// host as well as the child.
TEST_F(ModuleLinkTest, PerElementRecording) {
    TM_TR_Scale_R m;
    m.Link(toggle);
    child->transform()->SetLocalScale({2, 2, 2});
    m.SetOn(1);
    EXPECT_EQ(m.scaleOn[0], Vector3::zero()) << "only the given element";
    EXPECT_EQ(m.scaleOn[1], (Vector3{2, 2, 2}));
    m.SetOn(7);  // out of range: nothing
    m.SetOff();
    EXPECT_EQ(m.scaleOff[0], Vector3::one());
    EXPECT_EQ(m.scaleOff[1], (Vector3{2, 2, 2}));
}

// Dropping one element leaves moveOn shorter than the target array. Two executions must yield a
// single error, so a module executed over and over does not flood the log.
TEST_F(ModuleLinkTest, MismatchedArraysAreReportedAndSkipped) {
    auto* m = toggle->AddModule(std::make_unique<TM_TR_Move_R>());
    m->Link(toggle);
    m->moveOn.pop_back();
    m->Execute(1);
    m->Execute(1);
    EXPECT_TRUE(log.Contains(LogType::Error, "TM_TR_Move_R on Host has value arrays of another length"));
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(ModuleLinkTest, TimeScaleRecordsTheCurrentValues) {
    TM_Time_Scale m;
    Time::SetTimeScale(0.5f);
    m.SetOff();
    Time::SetTimeScale(2);
    m.SetOn();
    EXPECT_EQ(m.timeOff, 0.5f);
    EXPECT_EQ(m.timeOn, 2.0f);
    EXPECT_EQ(m.fixedOff, Time::fixedDeltaTime());
    EXPECT_TRUE(m.Link(toggle));
    EXPECT_TRUE(TM_Empty_Empty().Link(toggle));
    // The base class reports false and logs its name, while the two derived modules above report
    // true.
    EXPECT_FALSE(T_Module().Link(toggle));
    EXPECT_TRUE(log.Contains(LogType::Log, "T_Module Link"));
}

}  // namespace
