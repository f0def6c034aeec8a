/*
 * Checks the scene's registry, which hands out pooled copies of item templates, gives pin
 * positions from each trail's graph and loads sprites and sounds by name. The main fixture builds
 * a new registry with its templates and graphs each time scene 0 loads, while scene 1 has none, so
 * Pref::I() can be tried with and without one. Small component kinds stand in for the screens'
 * items and record which hide was called on them. The resource tests need no scene content of
 * their own: they point the content path at the source tree and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/state/Pref.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "toolkit/graph/KGraph.h"

using namespace platform;
using app::AVType;
using app::Pref;
using app::PrefItem;

namespace {

// Item kinds as the screens will define them: one that leaves at once, one with a transition.
struct Card : Component {
    // Tells a call to SelfQuickHide from a plain deactivation, which would leave the object just
    // as inactive.
    int quickHides = 0;
    void SelfQuickHide() {
        ++quickHides;
        gameObject()->SetActive(false);
    }
};
// Nothing in this kind switches its object off, so a pin still active after clearing shows that
// the registry left that to the pin.
struct Pin : Component {
    int hides = 0;
    void SelfHide() { ++hides; }  // deactivates later, when its hide ends
};
// Has no hide of its own, so clearing can only switch off its game object.
struct Sticker : Component {};

// The add function gives the root object its component; an empty one makes an item with no kind of
// its own, as the rate box test needs.
std::shared_ptr<ObjectTemplate> TemplateOf(const std::string& name, std::function<void(GameObject&)> add) {
    return std::make_shared<ObjectTemplate>(name, std::move(add));
}

class PrefTest : public testing_support::RuntimeTest {
protected:
    PrefTest() {
        // The builder captures this and runs on every load of scene 0, so a reload gives a new
        // registry, new templates and new graphs.
        rt.SetBuildList({{"Main", [this](Scene&) { BuildMain(); }}, {"Other", [](Scene&) {}}});
        rt.LoadSceneNow(0);
    }

    void BuildMain() {
        auto* g = GameObject::Create("Pref");
        auto* p = g->AddComponent<Pref>();
        p->ListCardPref = PrefItem::Of<Card>(TemplateOf("Card", [](GameObject& r) { r.AddComponent<Card>(); }));
        p->tapestryPlectrumPref = PrefItem::Of<Pin>(TemplateOf("Pin", [](GameObject& r) { r.AddComponent<Pin>(); }));
        p->collectableStickerPref =
            PrefItem::Of<Sticker>(TemplateOf("Sticker", [](GameObject& r) { r.AddComponent<Sticker>(); }));
        const char* names[] = {"AV9Graph", "AV10Graph", "AV11Graph"};
        Ref<Kest::KGraphObject>* slots[] = {&p->kGraphAV9, &p->kGraphAV10, &p->kGraphAV11};
        // The graphs get 3, 4 and 5 nodes, so an index can be good in one trail and outside
        // another: 3 is no node of AV9 but is one of AV10. The x of a node tells which graph it
        // came from.
        for (int i = 0; i < 3; ++i) {
            auto* graph = GameObject::Create(names[i])->AddComponent<Kest::KGraphObject>();
            // Trail i's node n stands at (i, n, 0.5).
            for (int n = 0; n < 3 + i; ++n) graph->graph.nodes.push_back({float(i), float(n), 0.5f});
            *slots[i] = graph;
        }
    }
};

// A single 0 goes in front of the small values, the negative one included: 7 gives 07 and -3 gives
// 0-3, while 10 and 123 stay as they are.
TEST(PrefIDToString, TwoDigitsAtLeast) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {42, "42"}, {123, "123"}, {-3, "0-3"}};
    for (auto& c : cases) EXPECT_EQ(Pref::IDToString(c.id), c.text) << c.id;
}

TEST_F(PrefTest, FoundOnFirstUseWithFreshPoolsAfterEveryLoad) {
    Pref* first = Pref::I();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Pref::I(), first);
    // Counts the pool messages logged so far, each match adding 1. Two calls of I() leave it at 1,
    // as the second finds the registry already set up; only the reload brings it to 2.
    auto initialised = [&] {
        int n = 0;
        for (auto& m : log.messages) n += m.message == "Pool initialised";
        return n;
    };
    EXPECT_EQ(initialised(), 1);
    // Puts a copy into the first registry's pool, so that the empty pool found after the reload
    // means something.
    ASSERT_NE(first->GetTapestryListCard(), nullptr);

    // The old one is gone; the allocator may well put the new one at its address.
    platform::Ref<Pref> old(first);
    rt.LoadSceneNow(0);
    EXPECT_FALSE(old) << "the first scene's registry went with it";
    Pref* second = Pref::I();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(initialised(), 2);
    EXPECT_TRUE(second->listCardPool.pool.empty()) << "no copy survives a scene change";

    // Scene 1 builds nothing, so the lookup has to give null and log an error, not return the
    // registry of the scene before.
    rt.LoadSceneNow(1);
    EXPECT_EQ(Pref::I(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "no registry"));
}

TEST_F(PrefTest, TwoCardRequestsWithoutActivatingGiveTheSameCard) {
    Pref* p = Pref::I();
    Card* a = p->GetTapestryListCard<Card>();
    ASSERT_NE(a, nullptr);
    // An inactive copy counts as free. Nothing activates it again, so each later request gets this
    // same card and the pool makes no second one.
    a->gameObject()->SetActive(false);
    EXPECT_EQ(p->GetTapestryListCard<Card>(), a);
    EXPECT_EQ(p->GetTapestryListCard(), static_cast<Component*>(a));
    EXPECT_EQ(p->GetTapestryListCard<Pin>(), nullptr) << "asked as the wrong kind";
}

TEST_F(PrefTest, ClearingUsesTheItemsOwnHides) {
    Pref* p = Pref::I();
    Card* cards[2];
    Pin* pins[2];
    Sticker* sticker = p->GetSticker<Sticker>();
    ASSERT_NE(sticker, nullptr);
    for (int i = 0; i < 2; ++i) {
        cards[i] = p->GetTapestryListCard<Card>();
        pins[i] = p->GetTapestryPlectrum<Pin>();
        ASSERT_TRUE(cards[i] && pins[i]);
    }
    ASSERT_NE(cards[0], cards[1]) << "copies are made active, like the template";

    p->DisableAllTapestryCards();
    p->DisableAllPlectrums();
    p->DisableAllStickers();
    // Three ways out: a card's SelfQuickHide runs once and leaves it inactive, a pin's SelfHide
    // runs once and leaves it active, and the sticker, with no hide, is deactivated directly.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cards[i]->quickHides, 1);
        EXPECT_FALSE(cards[i]->gameObject()->activeSelf());
        EXPECT_EQ(pins[i]->hides, 1);
        EXPECT_TRUE(pins[i]->gameObject()->activeSelf()) << "a pin leaves when its own hide ends";
    }
    EXPECT_FALSE(sticker->gameObject()->activeSelf());
}

TEST_F(PrefTest, ItemsWithoutAKindAreTheirCopiesTransform) {
    Pref* p = Pref::I();
    // The template is set after the registry was first set up, so Init has to run again to take it
    // in. Only objectTemplate is filled, without PrefItem::Of, so the item has no component kind
    // and its transform is handed out instead.
    p->rateBoxItemPref.objectTemplate = TemplateOf("RateBox", [](GameObject&) {});
    p->Init();
    Component* box = p->GetRateBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box, box->gameObject()->transform());
    p->DisableAllRateBoxes();
    EXPECT_FALSE(box->gameObject()->activeSelf());
}

TEST_F(PrefTest, PinPositionsComeFromTheTrailsGraph) {
    Pref* p = Pref::I();
    struct Case {
        AVType type;
        float graphX;
    } cases[] = {{AVType::AV9, 0}, {AVType::AV10, 1}, {AVType::AV11, 2}, {AVType::Collectable, 0}, {AVType::NULL_, 0}};
    for (auto& c : cases) {
        // Index 2 is a node of all three graphs, the smallest having nodes 0 to 2. Collectable and
        // NULL_ have no graph of their own and expect x 0, which is AV9's.
        auto pos = p->getPlectrumPos(2, c.type);
        ASSERT_TRUE(pos.has_value()) << int(c.type);
        EXPECT_EQ(*pos, Vector3(c.graphX, 2, 0.5f)) << int(c.type);
    }
}

TEST_F(PrefTest, IndexOutsideTheGraphIsAnErrorAndNoPosition) {
    Pref* p = Pref::I();
    EXPECT_FALSE(p->getPlectrumPos(3, AVType::AV9).has_value()) << "AV9's graph has 3 nodes";
    EXPECT_TRUE(log.Contains(LogType::Error, "kGraphIndex 3 is not a node of the AV9 pin graph"));
    EXPECT_TRUE(p->getPlectrumPos(3, AVType::AV10).has_value());
    EXPECT_FALSE(p->getPlectrumPos(-1, AVType::AV11).has_value());
    EXPECT_FALSE(p->getPlectrumPos(1 << 30, AVType::Collectable).has_value());

    // A trail without a graph gives no position either, but with a message of its own, so the log
    // tells a missing graph from a bad index.
    p->kGraphAV10 = nullptr;
    EXPECT_FALSE(p->getPlectrumPos(0, AVType::AV10).has_value());
    EXPECT_TRUE(log.Contains(LogType::Error, "no pin graph for the trail AV10"));
}

class PrefResourceTest : public testing_support::RuntimeTest {
protected:
    PrefResourceTest() {
        previous = Application::contentPath();
        Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content");
        // The cache is emptied here and again in the destructor, so that nothing loaded under one
        // content path is handed out under the other.
        Resources::ClearCache();
    }
    ~PrefResourceTest() override {
        Application::SetContentPath(previous);
        Resources::ClearCache();
    }
    std::string previous;
};

TEST_F(PrefResourceTest, SpritesAndSoundsByNameInTheirFolders) {
    auto card = Pref::GetTapestryCardSprite("Panel_00");
    ASSERT_NE(card, nullptr);
    EXPECT_GT(card->rect().width, 0);
    EXPECT_NE(Pref::GetCollectableSprite("Collectable_Boat"), nullptr);
    EXPECT_NE(Pref::GetAudioFile("AV10_00_Narration"), nullptr);
    // The folder decides: a card picture is not a collectable.
    EXPECT_EQ(Pref::GetCollectableSprite("Panel_00"), nullptr);
}

TEST_F(PrefResourceTest, MissingOrUnsafeNamesGiveNone) {
    // Four names that give nothing: one with no picture, one that climbs to a sibling folder, an
    // absolute path and an empty one. The result is a null pointer each time, so callers have to
    // test for it.
    EXPECT_EQ(Pref::GetTapestryCardSprite("NoSuchPanel"), nullptr);
    EXPECT_EQ(Pref::GetRegularImageSprite("../TapestryImages/Panel_00"), nullptr);
    EXPECT_EQ(Pref::GetEnlargedImageSprite("/etc/passwd"), nullptr);
    EXPECT_EQ(Pref::GetAudioFile(""), nullptr);
}

}  // namespace
