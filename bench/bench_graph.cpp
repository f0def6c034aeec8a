// Path search on a 100 x 100 grid graph against Boost Graph's A* on the same
// graph and heuristic in the same run: the search's own work (every expansion
// of one search, stepped back to back), and the search as the frame task runs
// it, one expansion per frame of a runtime with nothing else to do.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "toolkit/graph/KGraph.h"

using namespace platform;

namespace {

// Gives 10,000 nodes, with ids from 0 in one corner to 9999 in the opposite one, the two ends of
// every search here.
constexpr int kSide = 100;
using Clock = std::chrono::steady_clock;
// Written by BM_BoostAstar. It stays 0 when a filter leaves that benchmark out, and the others
// then report no ratio.
double g_boostNs = 0;

// Call it right after the timed loop: it divides all the time since `start` by the iterations, so
// later work would be counted too.
double NsPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

Kest::KGraph Grid() {
    Kest::KGraph g;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) g.nodes.push_back({static_cast<float>(x), static_cast<float>(y), 0});
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            int id = y * kSide + x;
            // Each node links only to its right and upper neighbours, so no link is listed twice:
            // 2 * 100 * 99 = 19,800 in all. Node 0 links to 1 and 100, node 9999 adds none.
            if (x + 1 < kSide) g.links.emplace_back(id, id + 1);
            if (y + 1 < kSide) g.links.emplace_back(id, id + kSide);
        }
    return g;
}

class Host : public Component {};

void BM_KGraphPathSearch(benchmark::State& state) {
    Kest::KGraph g = Grid();
    size_t length = 0;
    int expansions = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        // Built inside the loop because a search is used up by stepping it; its set-up is
        // therefore part of the measured time.
        Kest::KGraph::PathSearch search(g, 0, kSide * kSide - 1);
        while (search.Step() == Kest::KGraph::PathSearch::Result::Expanded) {}
        length = search.path().size();
        expansions = search.expansions();
    }
    if (g_boostNs > 0) state.counters["ratio_to_boost_astar"] = NsPerIteration(start, state) / g_boostNs;
    state.counters["path"] = static_cast<double>(length);
    state.counters["expansions"] = expansions;
}

void BM_KGraphSearchOneExpansionPerFrame(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    Kest::KGraph g = Grid();
    size_t length = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        // The callback holds references to this flag and to `length`, so the iteration has to step
        // frames until it has been called.
        bool done = false;
        g.FindDevPath(0, kSide * kSide - 1, [&](std::vector<int> p) { length = p.size(), done = true; }, host);
        while (!done) rt.Step();
    }
    if (g_boostNs > 0) state.counters["ratio_frame_stepped_to_boost_astar"] = NsPerIteration(start, state) / g_boostNs;
    state.counters["path"] = static_cast<double>(length);
}

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

// Thrown to leave astar_search, which has no other way to stop early.
struct Found {};

struct GoalVisitor : boost::default_astar_visitor {
    size_t goal;
    explicit GoalVisitor(size_t g) : goal(g) {}
    // Called when a vertex is taken from the queue. By then the straight-line heuristic has made
    // the goal's distance final, so stopping here still gives a shortest path.
    template <class G> void examine_vertex(size_t u, const G&) {
        if (u == goal) throw Found{};
    }
};

void BM_BoostAstar(benchmark::State& state) {
    Kest::KGraph g = Grid();
    BoostGraph bg(g.nodes.size());
    for (auto [a, b] : g.links) boost::add_edge(a, b, g.Distance(a, b), bg);
    size_t goal = g.nodes.size() - 1;
    // Allocated once outside the timed loop; astar_search sets both maps afresh at each run.
    std::vector<size_t> pred(g.nodes.size());
    std::vector<float> dist(g.nodes.size());
    size_t length = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        auto h = [&](size_t v) { return Vector3::Distance(g.nodes[v], g.nodes[goal]); };
        try {
            boost::astar_search(bg, 0, h,
                                boost::predecessor_map(boost::make_iterator_property_map(pred.begin(), get(boost::vertex_index, bg)))
                                    .distance_map(boost::make_iterator_property_map(dist.begin(), get(boost::vertex_index, bg)))
                                    .visitor(GoalVisitor(goal)));
        } catch (Found) {
        }
        length = 1;
        // Walks back from the goal and counts nodes, the start included. A shortest path makes 99
        // steps in each direction, so the count is 199.
        for (size_t v = goal; v != 0; v = pred[v]) ++length;
    }
    g_boostNs = NsPerIteration(start, state);
    state.counters["path"] = static_cast<double>(length);
}

// Baseline first: the ratio uses the baseline just measured.
BENCHMARK(BM_BoostAstar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KGraphPathSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KGraphSearchOneExpansionPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
