/*
 * Checks that layout groups give their children the right rectangles and redo the work when
 * something relevant changes. A table of cases covers columns and rows with different padding,
 * alignment, control and expansion; the other tests cover skipped children, children moved by hand
 * and a list that grows with its wrapped texts. Groups are laid out while the runtime steps, so a
 * test builds or changes the objects, steps, and then reads the rectangles.
 */
#include <gtest/gtest.h>

#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Text.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::UiTest;

namespace {

// Sizes handed to a child's LayoutElement. The table uses -1 for a flexible size where the child
// asks for no share of the spare room.
struct ChildSpec {
    float preferredW, preferredH, flexibleW, flexibleH;
};

// One row of the table: the group's settings, its children and where they must end up. children
// and expected run in parallel, so both need the same length; the checks index expected by child.
struct LayoutCase {
    const char* name;
    bool vertical;
    // Written as left, right, top, bottom. In the bottom right case {0, 10, 0, 10} gives x = 300 -
    // 10 - 100 = 190 and y = 400 - 10 - 100 = 290.
    RectOffset padding;
    float spacing;
    TextAnchor alignment;
    // Control lets the group set the child's size on that axis; without it the child stays 50 x
    // 40, as in the upper centre case, where x = (300 - 50) / 2 = 125. Expand hands out spare room
    // even to children with no flexible size: two heights of 100 in 400 leave 200, so both grow to
    // 200.
    bool controlW, controlH, expandW, expandH;
    std::vector<ChildSpec> children;
    // Expected child rectangles relative to the group's top-left corner, y down: x, y, w, h.
    std::vector<Rect> expected;
};

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, GroupsPlaceTheirChildren) {
    // Every group is 300 x 400; children are 50 x 40 rectangles with layout sizes.
    const LayoutCase cases[] = {
        {"column, natural sizes, top left", true, {10, 10, 20, 20}, 5, TextAnchor::UpperLeft, true, true, false, false,
         {{100, 30, -1, -1}, {60, 50, -1, -1}},
         {{10, 20, 100, 30}, {10, 55, 60, 50}}},
        {"column, widths expanded", true, {10, 10, 20, 20}, 5, TextAnchor::UpperLeft, true, true, true, false,
         {{100, 30, -1, -1}, {60, 50, -1, -1}},
         {{10, 20, 280, 30}, {10, 55, 280, 50}}},
        {"column, heights share the rest", true, {0, 0, 0, 0}, 0, TextAnchor::UpperLeft, true, true, false, true,
         {{100, 100, -1, -1}, {100, 100, -1, -1}},
         {{0, 0, 100, 200}, {0, 200, 100, 200}}},
        {"column, flexible child takes the rest", true, {0, 0, 0, 0}, 10, TextAnchor::UpperLeft, true, true, false, false,
         {{100, 100, -1, -1}, {100, 50, -1, 1}},
         {{0, 0, 100, 100}, {0, 110, 100, 290}}},
        {"column, centred", true, {0, 0, 0, 0}, 0, TextAnchor::MiddleCenter, true, true, false, false,
         {{100, 100, -1, -1}},
         {{100, 150, 100, 100}}},
        {"column, bottom right", true, {0, 10, 0, 10}, 0, TextAnchor::LowerRight, true, true, false, false,
         {{100, 100, -1, -1}},
         {{190, 290, 100, 100}}},
        {"column, sizes not controlled", true, {0, 0, 0, 0}, 10, TextAnchor::UpperCenter, false, false, false, false,
         {{100, 100, -1, -1}, {100, 100, -1, -1}},
         {{125, 0, 50, 40}, {125, 50, 50, 40}}},
        {"row, natural sizes", false, {5, 5, 5, 5}, 10, TextAnchor::UpperLeft, true, true, false, false,
         {{80, 30, -1, -1}, {40, 60, -1, -1}},
         {{5, 5, 80, 30}, {95, 5, 40, 60}}},
        {"row, expanded both ways", false, {0, 0, 0, 0}, 0, TextAnchor::UpperLeft, true, true, true, true,
         {{100, 30, -1, -1}, {50, 60, -1, -1}},
         // 150 spare width split evenly; heights fill the group.
         {{0, 0, 175, 400}, {175, 0, 125, 400}}},
        {"row, too narrow: shrinks towards the minimum", false, {0, 0, 0, 0}, 0, TextAnchor::UpperLeft, true, true,
         false, false,
         {{200, 10, -1, -1}, {200, 10, -1, -1}},
         {{0, 0, 150, 10}, {150, 0, 150, 10}}},
    };
    for (const auto& c : cases) {
        RectTransform* groupRect = CreateUIObject(c.name);
        groupRect->SetSizeDelta({300, 400});
        // Both branches are cast to the base class because the conditional operator needs one
        // common type.
        LayoutGroup* g = c.vertical ? static_cast<LayoutGroup*>(groupRect->gameObject()->AddComponent<VerticalLayoutGroup>())
                                    : static_cast<LayoutGroup*>(groupRect->gameObject()->AddComponent<HorizontalLayoutGroup>());
        g->padding = c.padding;
        g->spacing = c.spacing;
        g->childAlignment = c.alignment;
        g->childControlWidth = c.controlW;
        g->childControlHeight = c.controlH;
        g->childForceExpandWidth = c.expandW;
        g->childForceExpandHeight = c.expandH;
        std::vector<RectTransform*> kids;
        for (size_t i = 0; i < c.children.size(); ++i) {
            RectTransform* k = CreateUIObject("child" + std::to_string(i), groupRect->gameObject());
            // This size differs from the preferred sizes in the table, so a group that fails to
            // control an axis shows up in the result.
            k->SetSizeDelta({50, 40});
            auto* le = k->gameObject()->AddComponent<LayoutElement>();
            le->preferredWidthValue = c.children[i].preferredW;
            le->preferredHeightValue = c.children[i].preferredH;
            le->flexibleWidthValue = c.children[i].flexibleW;
            le->flexibleHeightValue = c.children[i].flexibleH;
            // Just this case needs a minimum. The two children want 400 together and need at least
            // 200, and the group has 300, which is halfway, so both get 100 + 0.5 * (200 - 100) =
            // 150.
            if (c.name == std::string("row, too narrow: shrinks towards the minimum")) le->minWidthValue = 100;
            kids.push_back(k);
        }
        rt.Step();
        for (size_t i = 0; i < kids.size(); ++i) {
            // Back into the group's top-left, y-down frame.
            auto corners = kids[i]->GetWorldCorners();
            Rect gr = groupRect->rect();
            // The group's corner goes to world space, where the children's corners already are, so
            // the difference does not depend on where the group stands.
            Vector3 gTopLeft = groupRect->TransformPoint(Vector3(gr.xMin(), gr.yMax(), 0));
            // Corners run bottom left, top left, top right, bottom right. World y points up, so
            // the child's top is subtracted from the group's to get a distance downwards. Taking
            // differences as sizes holds because nothing here is rotated or scaled.
            Rect got(corners[1].x - gTopLeft.x, gTopLeft.y - corners[1].y, corners[2].x - corners[1].x,
                     corners[1].y - corners[0].y);
            const Rect& e = c.expected[i];
            EXPECT_NEAR(got.x, e.x, 1e-3f) << c.name << " child " << i << " x";
            EXPECT_NEAR(got.y, e.y, 1e-3f) << c.name << " child " << i << " y";
            EXPECT_NEAR(got.width, e.width, 1e-3f) << c.name << " child " << i << " width";
            EXPECT_NEAR(got.height, e.height, 1e-3f) << c.name << " child " << i << " height";
        }
        // Removed at once, so the next case starts without this group.
        Object::DestroyImmediate(groupRect->gameObject());
    }
}

TEST_F(LayoutTest, InactiveAndIgnoredChildrenTakeNoPlace) {
    RectTransform* groupRect = CreateUIObject("Group");
    groupRect->SetSizeDelta({300, 400});
    auto* g = groupRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    // Otherwise the children could share the spare height, and the offsets below, which rest on
    // heights of 50, would not hold.
    g->childForceExpandHeight = false;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 3; ++i) {
        RectTransform* k = CreateUIObject("c" + std::to_string(i), groupRect->gameObject());
        k->gameObject()->AddComponent<LayoutElement>()->preferredHeightValue = 50;
        kids.push_back(k);
    }
    kids[0]->gameObject()->SetActive(false);
    rt.Step();
    // The inactive first child leaves no gap: the second fills 0 to -50 with its centre at -25,
    // and the third follows at -75.
    EXPECT_NEAR(kids[1]->anchoredPosition().y, -25, 1e-3f);
    EXPECT_NEAR(kids[2]->anchoredPosition().y, -75, 1e-3f);
    kids[1]->GetComponent<LayoutElement>()->ignoreLayout = true;
    rt.Step();
    EXPECT_NEAR(kids[2]->anchoredPosition().y, -25, 1e-3f);
    // One counted child remains, so the group's own wish is 50 as well.
    EXPECT_FLOAT_EQ(g->preferredHeight(), 50);
}

TEST_F(LayoutTest, AChildMovedByHandStaysUntilTheLayoutChanges) {
    RectTransform* groupRect = CreateUIObject("Group");
    groupRect->SetSizeDelta({300, 400});
    auto* g = groupRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->childForceExpandHeight = false;
    RectTransform* a = CreateUIObject("a", groupRect->gameObject());
    a->gameObject()->AddComponent<LayoutElement>()->preferredHeightValue = 50;
    rt.Step();
    // Moving a child changes none of the inputs of the layout, so the next frame leaves it where
    // it was put.
    a->SetAnchoredPosition({40, -300});
    rt.Step();
    EXPECT_NEAR(a->anchoredPosition().y, -300, 1e-3f);
    // A new child does change the inputs, and the whole group is placed again, which also takes
    // back the move by hand.
    RectTransform* b = CreateUIObject("b", groupRect->gameObject());
    b->gameObject()->AddComponent<LayoutElement>()->preferredHeightValue = 50;
    rt.Step();
    EXPECT_NEAR(a->anchoredPosition().y, -25, 1e-3f);
    EXPECT_NEAR(b->anchoredPosition().y, -75, 1e-3f);
    // The explicit call always lays out.
    a->SetAnchoredPosition({40, -300});
    g->SetLayoutVertical();
    EXPECT_NEAR(a->anchoredPosition().y, -25, 1e-3f);
}

TEST_F(LayoutTest, ContentFitsAVerticalListOfWrappedTexts) {
    Canvas* canvas = MakeCanvas();
    // The height starts at 0, so whatever height is found later comes from the fitter.
    RectTransform* content = MakeRect("Content", canvas->gameObject(), {0, 0}, {600, 0});
    auto* g = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->padding = {0, 0, 10, 10};
    g->spacing = 20;
    g->childForceExpandHeight = false;
    auto* fit = content->gameObject()->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RichTextLabel*> labels;
    for (int i = 0; i < 3; ++i) {
        auto* label = CreateUIObject("Label" + std::to_string(i), content->gameObject())->gameObject()->AddComponent<RichTextLabel>();
        label->SetFontSize(40);
        labels.push_back(label);
    }
    labels[0]->SetText("One line");
    labels[1]->SetText("A much longer text that has to wrap onto several lines in a box six hundred wide");
    labels[2]->SetText("First<br>Second");
    rt.Step();
    // Read after the step, once the labels have their final width, because wrapping and so the
    // height depend on it.
    float h0 = labels[0]->preferredHeight(), h1 = labels[1]->preferredHeight(), h2 = labels[2]->preferredHeight();
    // More than two and a half lines means that the text really wrapped onto at least three.
    EXPECT_GT(h1, 2.5f * h0);
    EXPECT_NEAR(h2, 2 * h0, 1.0f);
    // Top padding, three texts with two gaps of 20 between them, and bottom padding.
    EXPECT_NEAR(content->rect().height, 10 + h0 + 20 + h1 + 20 + h2 + 10, 0.01f);
    for (auto* l : labels) EXPECT_NEAR(l->rectTransform()->rect().width, 600, 1e-3f);
    // A changed text is measured at once and laid out before the next frame is drawn.
    labels[0]->SetText("One line<br>and one more");
    EXPECT_NEAR(labels[0]->preferredHeight(), 2 * h0, 1.0f);
    rt.Step();
    // h0 is still the old height of one line, so 2 * h0 stands for the first label now; the other
    // two are unchanged.
    EXPECT_NEAR(content->rect().height, 10 + 2 * h0 + 20 + h1 + 20 + h2 + 10, 1.0f);
}

}  // namespace
