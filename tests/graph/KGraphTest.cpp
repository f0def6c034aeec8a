/*
 * Checks the node graph: path search, nearest and random nodes, spreading points apart, the search
 * by direction, and loading from JSON. Searches and spreading run as tasks on a host component and
 * report through callbacks, so a test starts one, steps frames and then looks at what the callback
 * stored. Those callbacks write to locals of the test, which must outlive the steps. The path
 * search is also compared with PlainSearch, a second implementation in this file that has to keep
 * the same order for ties. Random tests set a seed where they depend on many draws.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "TestSupport.h"
#include "platform/core/Files.h"
#include "platform/core/Random.h"
#include "toolkit/graph/KGraph.h"

using namespace platform;
using Kest::KGraph;
using testing_support::RuntimeTest;

namespace {

// Has no behaviour of its own; it is there because frame tasks need a component to run on.
class Host : public Component {};

// 0 - 1 - 2
// |       |
// 3 ----- 4     5 (alone)
KGraph Sample() {
    // Horizontal links are 1 long except 3 - 4, which is 2. Both ways from 0 to 4 are therefore 3
    // long, and that tie is what the search tests rely on.
    KGraph g;
    g.nodes = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {9, 9, 0}};
    g.nodeWeights = {0, 1, 1, 0, 2, 0};
    // The order matters: neighbours come back in link order, which decides ties in the search. A
    // link counts from both ends, so node 2 has the neighbours 1 and 4.
    g.links = {{0, 1}, {1, 2}, {0, 3}, {3, 4}, {4, 2}};
    return g;
}

class KGraphTest : public RuntimeTest {
protected:
    // Member initialisers run after the RuntimeTest base is built, so its runtime is there when
    // the object is created.
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    KGraph g = Sample();
};

// Counts the frames a task on the same host is resumed in.
FrameTask CountResumes(int* resumes) {
    // Never ends by itself, so the integer it points to must live as long as frames are stepped.
    for (;;) {
        co_await NextFrame{};
        ++*resumes;
    }
}

TEST_F(KGraphTest, SearchFindsAPathOneExpansionPerFrame) {
    // From 0 to 4: 0 is expanded inside the call, then 1, 3 and 2 (a tie with 4,
    // listed first) on the next three resumptions; 4 is taken on the fourth.
    std::vector<int> path;
    int calls = 0, resumes = 0, calledAt = -1;
    // Has to start before the search: resumed after it, the counter would still read 3 in the
    // callback's frame.
    host->StartCoroutine(CountResumes(&resumes));
    g.FindDevPath(0, 4, [&](std::vector<int> p) { path = p, ++calls, calledAt = resumes; }, host);
    EXPECT_EQ(calls, 0) << "one expansion per frame: not inside the call";
    rt.StepFrames(10);
    ASSERT_EQ(calls, 1);
    // The counter runs first in each frame, so it has counted the frame of the callback.
    EXPECT_EQ(calledAt, 4) << "the search took another number of frames than it has expansions";
    // G + H is 1 + 1.41 for node 1 and 1 + 2 for node 3. Node 4 is first listed from 3, at 3 + 0,
    // and keeps that parent, so the equally long way through 1 and 2 is not the one returned.
    EXPECT_EQ(path, (std::vector<int>{0, 3, 4}));
}

TEST_F(KGraphTest, SearchToItselfCallsBackAtOnceWithOneId) {
    std::vector<int> path;
    g.FindDevPath(2, 2, [&](std::vector<int> p) { path = p; }, host);
    // No frame has been stepped: the start is the end, so the one expansion made inside the call
    // already finds it.
    EXPECT_EQ(path, (std::vector<int>{2}));
}

TEST_F(KGraphTest, SearchBetweenUnconnectedNodesNeverCallsBack) {
    bool called = false;
    // The handle is what tells a search that gave up from one still running, since neither has
    // called back.
    TaskHandle h = g.FindDevPath(0, 5, [&](std::vector<int>) { called = true; }, host);
    rt.StepFrames(20);
    EXPECT_FALSE(called);
    EXPECT_FALSE(h.IsRunning()) << "the task ends when the open list runs empty";
}

// The search rule written out plainly: an open list in order, the first of
// the smallest G + H taken, its new neighbours appended. Gives the path (empty
// when none) and the number of expansions.
std::pair<std::vector<int>, int> PlainSearch(const KGraph& g, int start, int end) {
    // parent is an index into all, not a node id, and -1 marks the start. Indices stay valid when
    // the vector grows, which pointers would not.
    struct N {
        int id, parent;
        float G, H;
    };
    std::vector<N> all{{start, -1, 0, g.Distance(start, end)}};
    std::vector<int> open{0};
    // A node is marked when it is listed, not when it is expanded. It keeps its first parent even
    // if a shorter way turns up later, and repeated or self links add nothing.
    std::vector<bool> listed(g.nodes.size());
    listed[static_cast<size_t>(start)] = true;
    int expansions = 0;
    while (!open.empty()) {
        size_t best = 0;
        // Starts at 1 with a strict comparison, so among equal sums the earliest listed wins.
        // Using <= would take the last one and give other paths.
        for (size_t i = 1; i < open.size(); ++i)
            if (all[open[i]].G + all[open[i]].H < all[open[best]].G + all[open[best]].H) best = i;
        int cur = open[best];
        // Counted before the test for the end, so taking the end node is an expansion too: a
        // search from a node to itself counts 1.
        ++expansions;
        if (all[cur].id == end) {
            std::vector<int> path;
            for (int i = cur; i >= 0; i = all[i].parent) path.insert(path.begin(), all[i].id);
            return {path, expansions};
        }
        // Erased in place to keep the others in order; swapping with the last entry would be
        // quicker but would change how ties fall.
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
        for (int id : g.getConnectedNodes(all[cur].id)) {
            if (listed[static_cast<size_t>(id)]) continue;
            listed[static_cast<size_t>(id)] = true;
            all.push_back({id, cur, all[cur].G + g.Distance(all[cur].id, id), g.Distance(id, end)});
            open.push_back(static_cast<int>(all.size()) - 1);
        }
    }
    // Every node that can be reached from the start has been expanded by now, so the count is the
    // size of its connected part.
    return {{}, expansions};
}

KGraph Grid(int side) {
    KGraph g;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) g.nodes.push_back({static_cast<float>(x), static_cast<float>(y), 0});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Row by row: in a grid of 12, id 77 is x = 5, y = 6, and 143 is the far corner.
            // Linking only to the right and to the next row makes each pair appear once.
            int id = y * side + x;
            if (x + 1 < side) g.links.emplace_back(id, id + 1);
            if (y + 1 < side) g.links.emplace_back(id, id + side);
        }
    return g;
}

// Nodes on whole coordinates (many equal distances, so many ties), random
// links with repeats and self links, some nodes left unconnected.
KGraph Scattered(int n, int links, int seed) {
    Random::InitState(seed);
    KGraph g;
    for (int i = 0; i < n; ++i) g.nodes.push_back({static_cast<float>(Random::Range(0, 8)), static_cast<float>(Random::Range(0, 8)), 0});
    // Both ends are used as node indices, which relies on Range with whole numbers leaving out its
    // upper bound.
    for (int i = 0; i < links; ++i) g.links.emplace_back(Random::Range(0, n), Random::Range(0, n));
    return g;
}

TEST_F(KGraphTest, SearchFollowsTheRuleExactlyTiesIncludedOneExpansionPerFrame) {
    struct Case {
        const char* what;
        KGraph graph;
        int start, end;
    };
    std::vector<Case> cases = {
        {"the sample", Sample(), 0, 4},
        {"a grid corner to corner (ties everywhere)", Grid(12), 0, 143},
        {"a grid to the middle", Grid(12), 5, 77},
        {"a grid to itself", Grid(12), 40, 40},
        {"scattered, seed 1", Scattered(60, 90, 1), 0, 59},
        {"scattered, seed 2", Scattered(60, 70, 2), 3, 17},
        {"scattered, seed 3", Scattered(80, 160, 3), 10, 70},
        {"scattered, seed 4", Scattered(40, 30, 4), 1, 2},
    };
    for (const Case& c : cases) {
        auto [expected, expansions] = PlainSearch(c.graph, c.start, c.end);
        KGraph::PathSearch search(c.graph, c.start, c.end);
        KGraph::PathSearch::Result r;
        // Run without frames first, so that a difference in the rule itself shows apart from one
        // in the timing.
        while ((r = search.Step()) == KGraph::PathSearch::Result::Expanded) {}
        // Whether there is a path is taken from PlainSearch, so a scattered graph may turn out
        // connected or not without the table saying which.
        EXPECT_EQ(r == KGraph::PathSearch::Result::Found, !expected.empty()) << c.what;
        EXPECT_EQ(search.path(), expected) << c.what;
        EXPECT_EQ(search.expansions(), expansions) << c.what;

        // As a frame task: the callback comes on the frame of the last expansion.
        std::vector<int> path;
        // Stays -1 if the callback never comes, while 0 means it came inside the call.
        int calledAtFrame = -1;
        uint64_t first = rt.frameCount();
        c.graph.FindDevPath(c.start, c.end, [&](std::vector<int> p) {
            path = std::move(p);
            calledAtFrame = static_cast<int>(rt.frameCount() - first);
        }, host);
        // The callback is due after expansions - 1 frames; the extra ones would show a late call,
        // and they let the task finish before these locals go.
        rt.StepFrames(expansions + 2);
        if (expected.empty()) {
            EXPECT_EQ(calledAtFrame, -1) << c.what;
        } else {
            EXPECT_EQ(path, expected) << c.what;
            EXPECT_EQ(calledAtFrame, expansions - 1) << c.what << ": one expansion per frame";
        }
    }
}

TEST_F(KGraphTest, FindPathUsesTheNearestNodes) {
    std::vector<int> path;
    // The points lie a little off the nodes at (0, 0) and (2, 1), so the ends have to be looked up
    // as nodes 0 and 4.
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
    // This direction is about 11 degrees off the link to node 1 and about 79 off the link to node
    // 3, so it need not point straight at a node to choose the nearer one.
    EXPECT_EQ(g.GetNodeInDirectionFrom(0, {1, 0.2f}, 5, 5), 1);
}

TEST_F(KGraphTest, RandomDraws) {
    Random::InitState(3);
    KGraph two;
    two.nodes = {{0, 0, 0}, {1, 0, 0}};
    // The argument is both input and output: the node to leave out goes in and the drawn one comes
    // back. With two nodes just one choice remains, from either start.
    for (int start : {0, 1}) {
        int last = start;
        for (int i = 0; i < 10; ++i) {
            int before = last;
            two.GetRandomNode(last);
            EXPECT_NE(last, before) << "two nodes alternate";
        }
    }
    for (int i = 0; i < 50; ++i) {
        float x = g.GetRandomNodeWithWeight(1).x;
        EXPECT_TRUE(x == 1 || x == 2) << "only nodes whose weight is exactly 1";
    }
    std::set<int> seen;
    // The chance that 200 even draws miss one of six nodes is below one in 10^14, so a missing id
    // points to the range of the draw and not to luck.
    for (int i = 0; i < 200; ++i) seen.insert(g.GetRandomNodeID());
    EXPECT_EQ(seen.size(), 6u);
    Kest::KGraphLocal local;
    local.nodes = two.nodes;
    int id = local.GetRandomNode();
    EXPECT_TRUE(id == 0 || id == 1);
}

// A last node that is no node excludes nothing: each of the six comes up about equally.
TEST_F(KGraphTest, ADrawAfterNoNodeIsUniformOverAll) {
    Random::InitState(11);
    for (int notANode : {-1, 6, 1000}) {
        SCOPED_TRACE(notANode);
        std::vector<int> counts(6, 0);
        for (int i = 0; i < 6000; ++i) {
            // Reset for each draw, because the call overwrites it with a real node, which the next
            // draw would then leave out.
            int last = notANode;
            Vector3 p = g.GetRandomNode(last);
            ASSERT_TRUE(g.HasNode(last));
            EXPECT_EQ(p, g.GetNode(last));
            ++counts[static_cast<size_t>(last)];
        }
        for (int c : counts) {
            // 6000 draws over six nodes give 1000 each with a spread of about 29, so the bounds
            // are some five spreads away. If one node were left out, it would get 0 and the others
            // about 1200.
            EXPECT_GT(c, 850);
            EXPECT_LT(c, 1150);
        }
    }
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

// Three nodes closer than any limit: only shrinking the limit to 0 lets the list fill.
TEST_F(KGraphTest, ALimitShrunkPastZeroStopsAtZero) {
    KGraph close;
    close.nodes = {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}};
    auto list = std::make_shared<std::vector<int>>();
    bool done = false;
    // 0.5 - 1 would be -0.5, whose square (0.25) brings every conflict back.
    close.getDistrubutedPoints(list, 3, 0.5f, 1.0f, [&](KGraph::IdList l) { done = l->size() == 3; }, host);
    rt.StepFrames(60);
    EXPECT_TRUE(done);
    int at = -1;
    // Already holds all three ids, so whatever is drawn is a repeat at distance 0. It can only be
    // added once the limit is 0, and then it lands at index 3.
    auto one = std::make_shared<std::vector<int>>(std::vector<int>{0, 1, 2});
    close.getDistrubutedPoint(one, 0.5f, 1.0f, [&](int index, KGraph::IdList) { at = index; }, host);
    rt.StepFrames(60);
    EXPECT_EQ(at, 3);
}

// Limits that never shrink, or that are no numbers, still end every spreading task.
TEST_F(KGraphTest, SpreadingEndsWhateverTheLimitAndStep) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A limit of 50 exceeds every distance in the sample, where the farthest pair is about 12.7
    // apart. With a step of zero or less no draw would ever pass by distance alone.
    struct Case {
        const char* name;
        float minDistance, distanceDelta;
    } cases[] = {{"zero step", 50, 0}, {"negative step", 50, -1}, {"step not a number", 50, nan},
                 {"limit not a number", nan, 0.1f}, {"endless limit", inf, 0.1f}, {"endless step", 50, inf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random::InitState(5);
        bool many = false;
        int oneIndex = -1, avoided = -1;
        auto list = std::make_shared<std::vector<int>>();
        TaskHandle a = g.getDistrubutedPoints(list, 6, c.minDistance, c.distanceDelta, [&](KGraph::IdList) { many = true; }, host);
        // Full from the start, so a seventh entry must repeat an id and is reported at index 6.
        auto full = std::make_shared<std::vector<int>>(std::vector<int>{0, 1, 2, 3, 4, 5});
        TaskHandle b = g.getDistrubutedPoint(full, c.minDistance, c.distanceDelta, [&](int i, KGraph::IdList) { oneIndex = i; }, host);
        auto others = std::make_shared<std::vector<int>>(std::vector<int>{0});
        TaskHandle d = g.getDistrubutedPoint(others, {Vector3(9, 9, 0)}, c.minDistance, c.distanceDelta,
                                             [&](int id) { avoided = id; }, host);
        rt.StepFrames(200);
        EXPECT_TRUE(many);
        EXPECT_EQ(list->size(), 6u);
        EXPECT_EQ(oneIndex, 6);
        EXPECT_TRUE(g.HasNode(avoided));
        // The callbacks refer to locals of this round, so no task may still be running when it
        // ends.
        EXPECT_FALSE(a.IsRunning() || b.IsRunning() || d.IsRunning());
    }
}

TEST_F(KGraphTest, TheDirectionSearchEndsOnUnusableAngles) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // An unusable start angle or step gives back the start node. A bad direction, or an angle that
    // cannot widen, gives the first neighbour: 10 + 1e-30 is still 10 in a float, and the answer
    // is 1 although node 3 lies closer to the direction (-1, 0). An unknown id comes back
    // unchanged.
    struct Case {
        const char* name;
        int start;
        Vector2 direction;
        float startAngle, deltaAngle;
        int expected;
    } cases[] = {
        {"start not a number", 0, {0, 1}, nan, 10, 0},   {"step not a number", 0, {0, 1}, 10, nan, 0},
        {"zero step", 0, {0, 1}, 10, 0, 0},               {"endless step", 0, {0, 1}, 10, inf, 0},
        {"direction not a number", 0, {nan, nan}, 10, 10, 1}, {"endless direction", 0, {inf, 0}, 10, 10, 1},
        {"no lower limit", 0, {0, 1}, -inf, 10, 1},        {"a step too small to widen", 0, {-1, 0}, 10, 1e-30f, 1},
        {"a node without neighbours", 5, {0, 1}, 10, 10, 5}, {"no such node", 42, {0, 1}, 10, 10, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.GetNodeInDirectionFrom(c.start, c.direction, c.startAngle, c.deltaAngle), c.expected);
    }
}

// An empty graph and a node without neighbours are logged, never read past their end.
TEST_F(KGraphTest, AnEmptyGraphAndALonelyNodeAreLoggedNotReadOutOfBounds) {
    KGraph empty;
    // An id that would be valid in the sample but not here, so excluding it must not lead to a
    // read of the empty list.
    int last = 3;
    EXPECT_EQ(empty.GetNode(0), Vector3());
    EXPECT_EQ(empty.GetRandomNode(), Vector3());
    EXPECT_EQ(empty.GetRandomNode(last), Vector3());
    EXPECT_EQ(empty.GetRandomNodeWithWeight(1), Vector3());
    EXPECT_EQ(empty.GetClosestNode({1, 1, 0}), Vector3());
    EXPECT_EQ(empty.GetRandomNodeClosestTo(Vector3(1, 1, 0), 3), Vector3());
    EXPECT_TRUE(empty.GetClosestX({1, 1, 0}, 3).empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "no node 0 in a graph of 0 nodes"));
    bool called = false;
    // Start and end are equal, but node 0 does not exist, so this must not take the short way that
    // calls back at once.
    TaskHandle t = empty.FindDevPath(0, 0, [&](std::vector<int>) { called = true; }, host);
    rt.StepFrames(3);
    EXPECT_FALSE(called);
    EXPECT_FALSE(t.IsRunning());

    // Cleared so that the messages checked next come from the calls below.
    log.messages.clear();
    int alone = 5;
    EXPECT_EQ(g.getRandomConnectedNode(alone), g.GetNode(5));
    EXPECT_EQ(alone, 5);
    EXPECT_TRUE(log.Contains(LogType::Warning, "node 5 has no neighbours"));
    EXPECT_EQ(g.GetNode(-1), Vector3());
    EXPECT_TRUE(log.Contains(LogType::Error, "no node -1"));
}

TEST_F(KGraphTest, DistributedPointAddsOneFarEnoughNode) {
    auto list = std::make_shared<std::vector<int>>(std::vector<int>{0});
    int at = -1;
    // From node 0 the distances are 1, 2, 1, 2.24 and 12.7. Even if the limit shrinks a few steps,
    // to 1.1 say, nodes 1 and 3 stay too close, and the one added is at least 1.5 away.
    g.getDistrubutedPoint(list, 1.5f, 0.1f, [&](int index, KGraph::IdList) { at = index; }, host);
    rt.StepFrames(20);
    ASSERT_EQ(at, 1);
    EXPECT_GE(Vector3::Distance(g.GetNode((*list)[1]), g.GetNode(0)), 1.5f);
    int chosen = -1;
    // This form takes positions to keep away from and reports a node id, where the one above
    // reports an index into the list. Node 5 stands exactly on the given position.
    g.getDistrubutedPoint(list, {Vector3(9, 9, 0)}, 1.0f, 0.1f, [&](int id) { chosen = id; }, host);
    rt.StepFrames(40);
    ASSERT_GE(chosen, 0);
    EXPECT_NE(chosen, 5) << "avoids the player's position";
}

TEST(KGraphContent, TheSampleExhibitionGraphsLoad) {
    for (const char* trail : {"AV9", "AV10", "AV11"}) {
        // The path starts from a directory set at build time, so the test does not depend on where
        // it is run.
        auto text = Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/Graphs/" + trail + ".json");
        ASSERT_TRUE(text) << trail;
        KGraph g;
        std::string err;
        ASSERT_TRUE(g.LoadFromJson(*text, &err)) << trail << ": " << err;
        EXPECT_GT(g.NodeCount(), 0);
    }
}

TEST(KGraphContent, BadGraphFilesSayWhatIsWrong) {
    // expected is a part of the message, enough to show that it names the place: an index must
    // equal its position, a link must point to an existing node, and text cut short is reported by
    // line.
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
