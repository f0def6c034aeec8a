#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "toolkit/graph/KGraph.h"

using namespace platform;
using Kest::KGraph;
using testing_support::RuntimeTest;

namespace {

class Host : public Component {};

// 0 - 1 - 2
// |       |
// 3 ----- 4     5 (alone)
KGraph Sample() {
    KGraph g;
    g.nodes = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {9, 9, 0}};
    g.nodeWeights = {0, 1, 1, 0, 2, 0};
    g.links = {{0, 1}, {1, 2}, {0, 3}, {3, 4}, {4, 2}};
    return g;
}

class KGraphTest : public RuntimeTest {
protected:
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    KGraph g = Sample();
};

TEST_F(KGraphTest, SearchFindsAPathOneExpansionPerFrame) {
    std::vector<int> path;
    int calls = 0;
    g.FindDevPath(0, 4, [&](std::vector<int> p) { path = p, ++calls; }, host);
    EXPECT_EQ(calls, 0) << "one expansion per frame: not inside the call";
    rt.StepFrames(10);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(path.front(), 0);
    EXPECT_EQ(path.back(), 4);
    EXPECT_EQ(path.size(), 3u);
}

TEST_F(KGraphTest, SearchToItselfCallsBackAtOnceWithOneId) {
    std::vector<int> path;
    g.FindDevPath(2, 2, [&](std::vector<int> p) { path = p; }, host);
    EXPECT_EQ(path, (std::vector<int>{2}));
}

TEST_F(KGraphTest, SearchBetweenUnconnectedNodesNeverCallsBack) {
    bool called = false;
    TaskHandle h = g.FindDevPath(0, 5, [&](std::vector<int>) { called = true; }, host);
    rt.StepFrames(20);
    EXPECT_FALSE(called);
    EXPECT_FALSE(h.IsRunning()) << "the task ends when the open list runs empty";
}

TEST_F(KGraphTest, FindPathUsesTheNearestNodes) {
    std::vector<int> path;
    g.FindPath({0.1f, 0.1f, 0}, {2.2f, 1.1f, 0}, [&](std::vector<int> p) { path = p; }, host);
    rt.StepFrames(10);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), 0);
    EXPECT_EQ(path.back(), 4);
}

TEST_F(KGraphTest, LookupsAndNeighbours) {
    EXPECT_EQ(g.GetNode(4), Vector3(2, 1, 0));
    EXPECT_EQ(g.getConnectedNodes(0), (std::vector<int>{1, 3}));
    EXPECT_EQ(g.getConnectedNodes(2), (std::vector<int>{1, 4}));
    EXPECT_FLOAT_EQ(g.Distance(0, 2), 2);
    EXPECT_EQ(g.GetClosestNodeID({1.9f, 0.9f, 0}), 4);
    EXPECT_EQ(g.GetClosestNode({1000, 1000, 0}), g.GetNode(0)) << "nothing within 999 units gives node 0";
    auto sorted = g.SortClosestTo({0, 0, 0});
    EXPECT_EQ(sorted[0], Vector3(0, 0, 0));
    EXPECT_EQ(sorted[1], Vector3(1, 0, 0)) << "equal distances keep list order";
    EXPECT_EQ(sorted[2], Vector3(0, 1, 0));
    EXPECT_EQ(g.GetClosestX({0, 0, 0}, 2).size(), 2u);
    EXPECT_EQ(g.GetNodeInDirectionFrom(0, {0, 1}, 10, 10), 3);
    EXPECT_EQ(g.GetNodeInDirectionFrom(0, {1, 0.2f}, 5, 5), 1);
}

TEST_F(KGraphTest, RandomDraws) {
    Random::InitState(3);
    KGraph two;
    two.nodes = {{0, 0, 0}, {1, 0, 0}};
    int last = 0;
    for (int i = 0; i < 10; ++i) {
        int before = last;
        two.GetRandomNode(last);
        EXPECT_NE(last, before) << "two nodes alternate";
    }
    for (int i = 0; i < 50; ++i) {
        float x = g.GetRandomNodeWithWeight(1).x;
        EXPECT_TRUE(x == 1 || x == 2) << "only nodes whose weight is exactly 1";
    }
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(g.GetRandomNodeID());
    EXPECT_EQ(seen.size(), 6u);
    Kest::KGraphLocal local;
    local.nodes = two.nodes;
    int id = local.GetRandomNode();
    EXPECT_TRUE(id == 0 || id == 1);
}

TEST_F(KGraphTest, DistributedPointsFillTheListWithoutRepeatsUntilTheLimitShrinks) {
    Random::InitState(7);
    auto list = std::make_shared<std::vector<int>>();
    bool done = false;
    // A small shrink step leaves many redraws before the limit reaches 0 and repeats become possible.
    g.getDistrubutedPoints(list, 99, 0.5f, 0.01f, [&](KGraph::IdList l) { done = l->size() == 6; }, host);
    rt.StepFrames(400);
    EXPECT_TRUE(done);
    std::set<int> unique(list->begin(), list->end());
    EXPECT_EQ(unique.size(), 6u) << "count is clamped to the node count and no id repeats";
}

TEST_F(KGraphTest, DistributedPointAddsOneFarEnoughNode) {
    auto list = std::make_shared<std::vector<int>>(std::vector<int>{0});
    int at = -1;
    g.getDistrubutedPoint(list, 1.5f, 0.1f, [&](int index, KGraph::IdList) { at = index; }, host);
    rt.StepFrames(20);
    ASSERT_EQ(at, 1);
    EXPECT_GE(Vector3::Distance(g.GetNode((*list)[1]), g.GetNode(0)), 1.5f);
    int chosen = -1;
    g.getDistrubutedPoint(list, {Vector3(9, 9, 0)}, 1.0f, 0.1f, [&](int id) { chosen = id; }, host);
    rt.StepFrames(40);
    ASSERT_GE(chosen, 0);
    EXPECT_NE(chosen, 5) << "avoids the player's position";
}

TEST(KGraphContent, TheSampleExhibitionGraphsLoad) {
    for (const char* trail : {"AV9", "AV10", "AV11"}) {
        auto text = Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/Graphs/" + trail + ".json");
        ASSERT_TRUE(text) << trail;
        KGraph g;
        std::string err;
        ASSERT_TRUE(g.LoadFromJson(*text, &err)) << trail << ": " << err;
        EXPECT_GT(g.NodeCount(), 0);
    }
}

TEST(KGraphContent, BadGraphFilesSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"nodes":[{"index":1}]})", "nodes[0].index: expected 0"},
        {R"({"nodes":[{"index":0}],"links":[[0,3]]})", "links[0]"},
        {R"({"nodes":[{"index":0,"x":"left"}]})", "nodes[0].x: expected a number"},
        {R"({"nodes":)", "line 1"},
    };
    for (auto& c : cases) {
        KGraph g;
        std::string err;
        EXPECT_FALSE(g.LoadFromJson(c.text, &err));
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
}

}  // namespace
