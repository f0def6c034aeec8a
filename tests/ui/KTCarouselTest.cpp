/*
 * Checks how a KUI_KT_Carousel places its cards and how far its strip can travel. Making a card
 * appends an offset and shortens the range, and moving the strip changes Progress, which is added
 * to a card's offset to give that card's own progress. The range therefore has to be set before
 * the cards are made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/services/resources/ObjectTemplate.h"
#include "toolkit/ui/KUI_KT_Carousel.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;

namespace {

// With these settings the first card rests at the lock position, 0.5, and the next ones follow at
// 0.75, 1.0 and so on.
class KTCarouselTest : public widget_test::WidgetTest {
protected:
    KTCarouselTest() {
        strip = MakeImage("Strip", root(), {0, 0}, {1080, 800})->gameObject();
        carousel = strip->AddComponent<KUI_KT_Carousel>();
        carousel->gap = 0.25f;
        carousel->lockPosition = 0.5f;
        carousel->cardTemplate = std::make_shared<ObjectTemplate>("Card", [](GameObject& g) {
            g.AddComponent<RectTransform>();
            g.AddComponent<KToggle>();
        });
    }
    GameObject* strip = nullptr;
    KUI_KT_Carousel* carousel = nullptr;
};

TEST_F(KTCarouselTest, CardsTakeOffsetsOneGapApartAndTheRangeShrinksByAGapEach) {
    carousel->range = {0, 2};
    for (int i = 0; i < 3; ++i) ASSERT_NE(carousel->CreateNewCard(), nullptr);
    ASSERT_EQ(carousel->offset.size(), 3u);
    EXPECT_FLOAT_EQ(carousel->offset[0], 0.5f);
    EXPECT_FLOAT_EQ(carousel->offset[1], 0.75f);
    EXPECT_FLOAT_EQ(carousel->offset[2], 1.0f);
    EXPECT_FLOAT_EQ(carousel->range.y, 2 - 0.75f);
    EXPECT_FLOAT_EQ(carousel->currentCards[1]->progress, 0.75f);
    EXPECT_EQ(strip->transform()->childCount(), 3);
}

TEST_F(KTCarouselTest, ADragNeverTakesTheStripPastItsEnds) {
    carousel->range = {0, 2};  // far bound 2 - 0.75 + 0.25 = 1.5
    for (int i = 0; i < 3; ++i) carousel->CreateNewCard();
    // Progress starts at 0, the near bound, so a move of -3 is cut off entirely and the first card
    // keeps its offset of 0.5.
    carousel->Execute(-3);
    EXPECT_FLOAT_EQ(carousel->Progress, 0);
    EXPECT_FLOAT_EQ(carousel->currentCards[0]->progress, 0.5f);
    carousel->Execute(5);
    EXPECT_FLOAT_EQ(carousel->Progress, 1.5f);
    // Through the pointer: a leftward drag of the whole screen.
    carousel->Progress = 0.2f;
    // Starting at 0.2 leaves a little room to the left, so the drag has to move the strip and then
    // stop at the bound.
    Drag({500, 480}, {-540, 0});
    EXPECT_FLOAT_EQ(carousel->Progress, 0);
}

TEST_F(KTCarouselTest, WithMoreCardsThanTheRangeHoldsTheStripStillTravelsOverEveryCard) {
    carousel->range = {0, 0};
    for (int i = 0; i < 4; ++i) carousel->CreateNewCard();
    // Far bound 0 - 1 + 0.25 = -0.75: the bounds are [-0.75, 0], never reversed.
    EXPECT_EQ(carousel->ProgressBounds(), Vector2(-0.75f, 0));
    carousel->Execute(-2);
    EXPECT_FLOAT_EQ(carousel->Progress, -0.75f);
    // The fourth offset is 0.5 + 3 * 0.25 = 1.25, and 1.25 - 0.75 = 0.5, the lock position.
    EXPECT_FLOAT_EQ(carousel->currentCards[3]->progress, 0.5f);  // the last card in the middle
}

TEST_F(KTCarouselTest, ClearLeavesNoCardsAndTheStripAtZero) {
    for (int i = 0; i < 3; ++i) carousel->CreateNewCard();
    carousel->Execute(0.1f);
    carousel->Clear();
    // The children are counted after a frame, so cards whose removal waits for the frame's end are
    // gone too.
    rt.Step();
    EXPECT_TRUE(carousel->currentCards.empty());
    EXPECT_TRUE(carousel->offset.empty());
    EXPECT_FLOAT_EQ(carousel->Progress, 0);
    EXPECT_EQ(carousel->range, Vector2(0, 0));
    EXPECT_EQ(strip->transform()->childCount(), 0);
}

TEST_F(KTCarouselTest, WithoutATemplateNoCardIsMadeAndThatIsSaid) {
    carousel->cardTemplate = nullptr;
    EXPECT_EQ(carousel->CreateNewCard(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "no card template"));
}

}  // namespace
