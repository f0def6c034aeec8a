/*
 * Picks, searches and spreads out the nodes of a graph whose node IDs are indices into a list of
 * positions and whose links count in both directions. Simple queries answer at once. Path searches
 * and the spreading of points run as tasks on the component the caller passes, spread over frames,
 * and answer through a callback. Those tasks read the graph while they run, so its nodes and links
 * must not change under them. Loading from JSON checks the whole text before it replaces the
 * graph's content.
 */
#include "toolkit/graph/KGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"

using namespace platform;

namespace Kest {

std::vector<Vector3> KGraph::getPositions(const std::vector<int>& IDs) const {
    std::vector<Vector3> out;
    out.reserve(IDs.size());
    for (int id : IDs) out.push_back(GetNode(id));
    return out;
}

// The default position lets a caller carry on after a bad ID, so the log entry is the sign that
// something was missing.
Vector3 KGraph::MissingNode(int ID) const {
    Debug::LogError("KGraph: no node " + std::to_string(ID) + " in a graph of " + std::to_string(NodeCount()) +
                    " nodes");
    return Vector3{};
}

float KGraph::Distance(int startID, int endID) const { return Vector3::Distance(GetNode(startID), GetNode(endID)); }

// The upper bound is exclusive, so the draw runs from 0 to NodeCount() - 1.
int KGraph::GetRandomNodeID() const { return Random::Range(0, NodeCount()); }

Vector3 KGraph::GetRandomNode() const { return GetNode(GetRandomNodeID()); }

Vector3 KGraph::GetRandomNode(int& lastNode) const {
    // Uniform over every node but lastNode: draw among n-1 and skip over it.
    int n = NodeCount();
    // With a single node there is no other to move to, so node 0 is returned even when it was the
    // last one.
    if (n <= 1) {
        lastNode = 0;
        return GetNode(0);
    }
    // A lastNode that is no node excludes nothing: every node is equally likely.
    if (!HasNode(lastNode)) {
        lastNode = Random::Range(0, n);
        return GetNode(lastNode);
    }
    int pick = Random::Range(0, n - 1);
    // With 5 nodes and lastNode 2 the draw is 0 to 3: 0 and 1 stay, 2 becomes 3 and 3 becomes 4,
    // so 2 cannot come up and the others are equally likely.
    if (pick >= lastNode) ++pick;
    lastNode = pick;
    return GetNode(pick);
}

// Unlike the KGraph version this may return the same node twice running: lastNode is written but
// not read.
Vector3 KGraphLocal::GetRandomNode(int& lastNode) const {
    lastNode = GetRandomNodeID();
    return GetNode(lastNode);
}

// Weights are compared for exact equality. Nodes beyond the end of nodeWeights have no weight and
// cannot match, and when nothing matches the answer is node 0.
Vector3 KGraph::GetRandomNodeWithWeight(float weight) const {
    std::vector<int> matching;
    for (int i = 0; i < NodeCount() && i < static_cast<int>(nodeWeights.size()); ++i)
        if (nodeWeights[static_cast<size_t>(i)] == weight) matching.push_back(i);
    if (matching.empty()) return GetNode(0);
    return GetNode(matching[static_cast<size_t>(Random::Range(0, static_cast<int>(matching.size())))]);
}

// Neighbours come in link order, whichever end of the link the node is on. Nothing is filtered
// out: a pair linked twice lists the neighbour twice, which doubles its chance in
// getRandomConnectedNode.
std::vector<int> KGraph::getConnectedNodes(int node) const {
    std::vector<int> out;
    for (const auto& [a, b] : links) {
        if (a == node) out.push_back(b);
        if (b == node) out.push_back(a);
    }
    return out;
}

Vector3 KGraph::getRandomConnectedNode(int& lastNode) const {
    std::vector<int> next = getConnectedNodes(lastNode);
    if (next.empty()) {
        Debug::LogWarning("KGraph: node " + std::to_string(lastNode) + " has no neighbours; staying there");
        return GetNode(lastNode);
    }
    lastNode = next[static_cast<size_t>(Random::Range(0, static_cast<int>(next.size())))];
    return GetNode(lastNode);
}

Vector3 KGraph::GetClosestNode(Vector3 target) const {
    int best = 0;
    float bestDistance = 999;
    for (int i = 0; i < NodeCount(); ++i) {
        float d = Vector3::Distance(GetNode(i), target);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return GetNode(best);
}

// Squared distances order the nodes just as real ones would, without the square root. The strict
// comparison gives a tie to the lowest ID. An empty graph yields 0, which Search then refuses.
int KGraph::GetClosestNodeID(Vector3 target) const {
    int best = 0;
    float bestDistance = Mathf::Infinity;
    for (int i = 0; i < NodeCount(); ++i) {
        float d = (GetNode(i) - target).sqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::vector<Vector3> KGraph::SortClosestTo(Vector3 target) const {
    // Neighbour swaps only on strictly farther pairs: a stable order for equal distances.
    std::vector<Vector3> out = nodes;
    size_t n = out.size();
    // Each pass carries the farthest node not yet placed to the end, so n passes sort any order of
    // finite distances. The work grows with the square of the node count. Writing i + 1 < n, not i
    // < n - 1, keeps an empty list from wrapping the unsigned size round.
    for (size_t pass = 0; pass < n; ++pass)
        for (size_t i = 0; i + 1 < n; ++i)
            if ((out[i] - target).sqrMagnitude() > (out[i + 1] - target).sqrMagnitude()) std::swap(out[i], out[i + 1]);
    return out;
}

std::vector<Vector3> KGraph::GetClosestX(Vector3 target, int count) const {
    std::vector<Vector3> sorted = SortClosestTo(target);
    // The clamp means the list can shrink but not be padded with extra nodes when count is too
    // large.
    sorted.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(sorted.size()))));
    return sorted;
}

// Draws evenly among the count nearest nodes: with count 3, each of the three nearest has one
// chance in three. A count of 0 or less gives the nearest node.
Vector3 KGraph::GetRandomNodeClosestTo(Vector3 target, int count) const {
    std::vector<Vector3> sorted = SortClosestTo(target);
    if (sorted.empty()) return GetNode(0);  // logged there
    count = std::clamp(count, 0, static_cast<int>(sorted.size()));
    if (count == 0) return sorted.front();
    return sorted[static_cast<size_t>(Random::Range(0, count))];
}

Vector3 KGraph::GetRandomNodeClosestTo(int targetId, int count) const {
    return GetRandomNodeClosestTo(GetNode(targetId), count);
}

// Returns the first neighbour in link order that lies within startAngle of the direction, widening
// the limit by deltaAngle when none does. With neighbours at 70 and 40 degrees, a limit of 30 and
// a step of 15, the limit grows to 45 and the second is chosen. With a step of 45 it grows to 75
// and the first is chosen, although the second is closer to the direction.
int KGraph::GetNodeInDirectionFrom(int startNodeID, Vector2 currentDirection, float startAngle, float deltaAngle) const {
    std::vector<int> next = getConnectedNodes(startNodeID);
    // The widening below must reach 180 degrees, where every neighbour qualifies.
    if (next.empty() || !(deltaAngle > 0) || !std::isfinite(deltaAngle) || std::isnan(startAngle)) {
        Debug::LogWarning("KGraph: no direction search from node " + std::to_string(startNodeID) +
                          (next.empty() ? " (it has no neighbours)" : " (the angles are not usable numbers)"));
        return startNodeID;
    }
    Vector2 start = GetNode(startNodeID);
    for (;;) {
        for (int id : next) {
            Vector2 to = Vector2(GetNode(id)) - start;
            float denom = std::sqrt(currentDirection.sqrMagnitude() * to.sqrMagnitude());
            float angle = 0;
            // A zero direction, or a neighbour on the same spot, has no angle and counts as 0. The
            // clamp keeps rounding from pushing the cosine past 1, where acos gives no number.
            if (denom >= 1e-15f)
                angle = std::acos(std::clamp(Vector2::Dot(currentDirection, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
            if (angle < startAngle) return id;
        }
        // A direction that is no number gives no angle; past a half turn every finite one fits.
        if (startAngle > 180) return next.front();
        // A step too small to change the limit (or a limit of minus infinity) would never widen it.
        float wider = startAngle + deltaAngle;
        // At 181 the next round accepts any real angle, and the test above ends the loop if none
        // was found.
        startAngle = wider > startAngle ? wider : 181.0f;
    }
}

// ---------------------------------------------------------------- search

TaskHandle KGraph::FindPath(Vector3 startPos, Vector3 endPos, PathCallback onEnd, Component* mono) const {
    return FindDevPath(GetClosestNodeID(startPos), GetClosestNodeID(endPos), std::move(onEnd), mono);
}

// The task runs on mono, which must not be null.
TaskHandle KGraph::FindDevPath(int startID, int endID, PathCallback onEnd, Component* mono) const {
    return mono->StartCoroutine(Search(startID, endID, std::move(onEnd)));
}

std::vector<KGraph::NodePtr> KGraph::GetAstarNeighoubringNodes(const NodePtr& current,
                                                               const std::vector<NodePtr>& closedList,
                                                               const std::vector<NodePtr>& openList) const {
    std::vector<NodePtr> out;
    for (int id : getConnectedNodes(current->ID)) {
        auto listed = [id](const std::vector<NodePtr>& l) {
            return std::any_of(l.begin(), l.end(), [id](const NodePtr& n) { return n->ID == id; });
        };
        if (listed(closedList) || listed(openList)) continue;
        bool dup = std::any_of(out.begin(), out.end(), [id](const NodePtr& n) { return n->ID == id; });
        if (!dup) out.push_back(std::make_shared<AstarNode>(id, std::numeric_limits<float>::max()));
    }
    return out;
}

void KGraph::PopulateAstarPath(std::vector<int>& path, const NodePtr& node) {
    std::vector<int> reversed;
    for (const AstarNode* n = node.get(); n; n = n->parent.get()) reversed.push_back(n->ID);
    path.insert(path.end(), reversed.rbegin(), reversed.rend());
}

// Calls onEnd only when a path is found. Unusable IDs and an exhausted search both end the task
// without it, so a caller cannot take silence to mean that the search is still running.
FrameTask KGraph::Search(int startID, int endID, PathCallback onEnd) const {
    if (!HasNode(startID) || !HasNode(endID)) {
        Debug::LogError("KGraph: no path search between nodes " + std::to_string(startID) + " and " +
                        std::to_string(endID) + " of a graph of " + std::to_string(NodeCount()) + " nodes");
        co_return;
    }
    // The graph is scene data that outlives the task (both end with the scene).
    PathSearch search(*this, startID, endID);
    for (;;) {
        switch (search.Step()) {
            case PathSearch::Result::Found:
                if (onEnd) onEnd(search.path());
                co_return;
            case PathSearch::Result::Exhausted: co_return;
            case PathSearch::Result::Expanded: break;
        }
        // One node is expanded per frame: a path found on the 40th step arrives 39 frames after
        // the first step.
        co_await NextFrame{};
    }
}

namespace {
// Heap order: the smallest F on top, then the earliest to join. NaN ranks last
// so that the order stays strict.
bool Later(float fa, uint32_t ia, float fb, uint32_t ib) {
    bool nanA = std::isnan(fa), nanB = std::isnan(fb);
    if (nanA != nanB) return nanA;
    if (!nanA && fa != fb) return fa > fb;
    return ia > ib;
}
}  // namespace

KGraph::PathSearch::PathSearch(const KGraph& graph, int startID, int endID) : graph_(graph), end_(endID) {
    // Neighbours in getConnectedNodes order (link order), in one flat array.
    const size_t n = graph.nodes.size();
    // Counts are stored one slot late so that summing them gives each node's start. With 3 nodes
    // and links 0-1 and 0-2 the counts are 0, 2, 1, 1 and the sums 0, 2, 3, 4: node 0 owns slots 0
    // and 1, node 1 slot 2, node 2 slot 3.
    firstNeighbour_.assign(n + 1, 0);
    for (const auto& [a, b] : graph.links) {
        if (graph.HasNode(a)) ++firstNeighbour_[static_cast<size_t>(a) + 1];
        if (graph.HasNode(b)) ++firstNeighbour_[static_cast<size_t>(b) + 1];
    }
    for (size_t i = 0; i < n; ++i) firstNeighbour_[i + 1] += firstNeighbour_[i];
    neighbours_.resize(firstNeighbour_[n]);
    // A separate set of write positions moves forward while filling, so firstNeighbour_ keeps the
    // bounds that Step reads.
    std::vector<uint32_t> fill(firstNeighbour_.begin(), firstNeighbour_.end() - 1);
    for (const auto& [a, b] : graph.links) {
        // These conditions must match those of the counting pass, or entries would spill into
        // another node's slots. The neighbour stored may itself be no node; Step skips such IDs.
        if (graph.HasNode(a)) neighbours_[fill[static_cast<size_t>(a)]++] = b;
        if (graph.HasNode(b)) neighbours_[fill[static_cast<size_t>(b)]++] = a;
    }
    listed_.assign(n, 0);
    // startID is used as an index unchecked here, so it must be a node; Search makes sure of that
    // beforehand.
    listed_[static_cast<size_t>(startID)] = 1;
    Push(startID, -1, 0.0f);
}

// Records a reached node and queues it by F, the distance travelled so far plus the straight line
// to the end. Entries are appended to reached_ and not removed during the search, so their indices
// can serve as parent links.
void KGraph::PathSearch::Push(int id, int parent, float G) {
    auto index = static_cast<uint32_t>(reached_.size());
    reached_.push_back({id, parent, G});
    float H = Vector3::Distance(graph_.GetNode(id), graph_.GetNode(end_));
    open_.push_back({G + H, index});
    std::push_heap(open_.begin(), open_.end(),
                   [](const Open& x, const Open& y) { return Later(x.F, x.index, y.F, y.index); });
}

KGraph::PathSearch::Result KGraph::PathSearch::Step() {
    if (open_.empty()) return Result::Exhausted;
    auto later = [](const Open& x, const Open& y) { return Later(x.F, x.index, y.F, y.index); };
    std::pop_heap(open_.begin(), open_.end(), later);
    const uint32_t index = open_.back().index;
    open_.pop_back();
    ++expansions_;
    // This has to be a copy: Push appends to reached_, which may move its storage while the
    // neighbours are still being read.
    const Reached current = reached_[index];
    if (current.id == end_) {
        // With the queue emptied, a further Step reports Exhausted instead of adding to the
        // finished path again.
        open_.clear();
        // The parents lead from the end back to the start, whose parent of -1 stops the loop; the
        // index is signed for that reason.
        for (int i = static_cast<int>(index); i >= 0; i = reached_[static_cast<size_t>(i)].parent)
            path_.push_back(reached_[static_cast<size_t>(i)].id);
        std::reverse(path_.begin(), path_.end());
        return Result::Found;
    }
    const auto node = static_cast<size_t>(current.id);
    for (uint32_t k = firstNeighbour_[node]; k < firstNeighbour_[node + 1]; ++k) {
        int id = neighbours_[k];
        if (!graph_.HasNode(id) || listed_[static_cast<size_t>(id)]) continue;
        // A node is marked when it is queued, not when it is expanded. It therefore enters the
        // queue at most once and keeps the parent and G it was first reached with.
        listed_[static_cast<size_t>(id)] = 1;
        Push(id, static_cast<int>(index), current.G + graph_.Distance(current.id, id));
    }
    return Result::Expanded;
}

// ---------------------------------------------------------------- spreading

bool KGraph::Conflicts(int candidate, const std::vector<int>& list, float minDistance) const {
    float limit = minDistance * minDistance;
    for (int id : list)
        if ((GetNode(candidate) - GetNode(id)).sqrMagnitude() < limit) return true;
    return false;
}

TaskHandle KGraph::getDistrubutedPoints(IdList currentList, int count, float minDistance, float distanceDelta,
                                        std::function<void(IdList)> onDone, Component* mono) const {
    return mono->StartCoroutine(getDistrubutedPointsIE(std::move(currentList), count, minDistance, distanceDelta,
                                                       std::move(onDone)));
}

TaskHandle KGraph::getDistrubutedPoint(IdList currentList, float minDistance, float distanceDelta,
                                       std::function<void(int, IdList)> onDone, Component* mono) const {
    return mono->StartCoroutine(
        getDistrubutedPointIE(std::move(currentList), minDistance, distanceDelta, std::move(onDone)));
}

TaskHandle KGraph::getDistrubutedPoint(IdList currentList, std::vector<Vector3> currentPlayerPos, float minDistance,
                                       float distanceDelta, std::function<void(int)> onDone, Component* mono) const {
    return mono->StartCoroutine(getDistrubutedPointIE(std::move(currentList), std::move(currentPlayerPos), minDistance,
                                                      distanceDelta, std::move(onDone)));
}

// The distance limit stops shrinking at 0: below it, squaring would bring the
// conflicts back and a full list could never be reached. A step that cannot
// shrink it (zero, negative, not a number) or a limit without end drops the
// limit at once, so the task still ends.
static float Shrink(float minDistance, float delta) {
    if (!(delta > 0) || !std::isfinite(delta) || !std::isfinite(minDistance)) return 0;
    // With a step of 2, a limit of 5 goes to 3, then 1, then 0.
    return std::max(0.0f, minDistance - delta);
}

// Scans upwards from a random node, one candidate a frame, adding those far enough from the list.
// With 10 nodes and a start at 7 it tries 7, 8 and 9, then shrinks the limit and starts again from
// a new random node. Once the limit reaches 0 every candidate is accepted, so the list does fill
// up.
FrameTask KGraph::getDistrubutedPointsIE(IdList list, int count, float minDistance, float distanceDelta,
                                         std::function<void(IdList)> onDone) const {
    int n = NodeCount();
    // The clamp also covers an empty graph: count becomes 0, the loop and its random draw are
    // skipped, and onDone still gets the list.
    count = std::clamp(count, 0, n);
    while (static_cast<int>(list->size()) < count) {
        int candidate = Random::Range(0, n);
        co_await NextFrame{};
        for (;;) {
            if (!Conflicts(candidate, *list, minDistance)) {
                list->push_back(candidate);
                if (static_cast<int>(list->size()) < count && candidate + 1 < n) {
                    ++candidate;
                    co_await NextFrame{};
                    continue;
                }
            } else if (candidate + 1 < n) {
                ++candidate;
                co_await NextFrame{};
                continue;
            }
            // The ids ran out, or the list just became full.
            minDistance = Shrink(minDistance, distanceDelta);
            break;
        }
    }
    if (onDone) onDone(list);
}

// Adds one node to the list, trying IDs from 0 upwards, so the lowest ID that fits wins. onDone
// receives the position of the new entry in the list, not the node's ID.
FrameTask KGraph::getDistrubutedPointIE(IdList list, float minDistance, float distanceDelta,
                                        std::function<void(int, IdList)> onDone) const {
    int n = NodeCount();
    // Without nodes the loops below would spin without ever reaching a frame wait. onDone is not
    // called in this case.
    if (n == 0) co_return;
    for (;;) {
        for (int candidate = 0; candidate < n; ++candidate) {
            if (!Conflicts(candidate, *list, minDistance)) {
                list->push_back(candidate);
                minDistance = Shrink(minDistance, distanceDelta);
                if (onDone) onDone(static_cast<int>(list->size()) - 1, list);
                co_return;
            }
            co_await NextFrame{};
        }
        minDistance = Shrink(minDistance, distanceDelta);
    }
}

// Keeps clear of the given positions as well as the listed nodes, scanning from a random node to
// the last. Unlike the version above it leaves the list unchanged and passes onDone the node's ID.
FrameTask KGraph::getDistrubutedPointIE(IdList list, std::vector<Vector3> PointtoAvoid, float minDistance,
                                        float distanceDelta, std::function<void(int)> onDone) const {
    int n = NodeCount();
    if (n == 0) co_return;
    for (;;) {
        for (int candidate = Random::Range(0, n); candidate < n; ++candidate) {
            float limit = minDistance * minDistance;
            bool rejected = Conflicts(candidate, *list, minDistance);
            for (const Vector3& p : PointtoAvoid)
                if ((GetNode(candidate) - p).sqrMagnitude() < limit) rejected = true;
            if (!rejected) {
                minDistance = Shrink(minDistance, distanceDelta);
                if (onDone) onDone(candidate);
                co_return;
            }
            co_await NextFrame{};
        }
        minDistance = Shrink(minDistance, distanceDelta);
    }
}

// ---------------------------------------------------------------- content

namespace {
struct NodeRecord {
    int index = 0;
    float x = 0, y = 0, z = 0, weight = 0;
    template <class F> void Fields(F& f) {
        f("index", index);
        f("x", x);
        f("y", y);
        f("z", z);
        f("weight", weight);
    }
};
// Each link is read as a list of any length, so LoadFromJson has to check that it holds exactly
// two indices, as in [0, 1].
struct GraphRecord {
    std::vector<NodeRecord> nodes;
    std::vector<std::vector<int>> links;
    template <class F> void Fields(F& f) {
        f("nodes", nodes);
        f("links", links);
    }
};
}  // namespace

// Everything is built in a separate graph and moved over at the end, so a failure at any point
// returns false and leaves this graph as it was. error may be null.
bool KGraph::LoadFromJson(std::string_view text, std::string* error) {
    GraphRecord g;
    if (!Json::FromJsonOverwrite(text, g, error)) return false;
    KGraph out;
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        // Links refer to nodes by position, so each index must equal its place in the array; a
        // reordered or missing node would otherwise silently redirect links.
        if (g.nodes[i].index != static_cast<int>(i)) {
            if (error)
                *error = "nodes[" + std::to_string(i) + "].index: expected " + std::to_string(i) + ", found " +
                         std::to_string(g.nodes[i].index);
            return false;
        }
        out.nodes.push_back({g.nodes[i].x, g.nodes[i].y, g.nodes[i].z});
        out.nodeWeights.push_back(g.nodes[i].weight);
    }
    for (size_t i = 0; i < g.links.size(); ++i) {
        const auto& l = g.links[i];
        // The size is tested first because the other two tests read l[0] and l[1]. All nodes are
        // loaded by now, which HasNode needs.
        if (l.size() != 2 || !out.HasNode(l[0]) || !out.HasNode(l[1])) {
            if (error) *error = "links[" + std::to_string(i) + "]: expected two node indices of this graph";
            return false;
        }
        out.links.emplace_back(l[0], l[1]);
    }
    nodes = std::move(out.nodes);
    nodeWeights = std::move(out.nodeWeights);
    links = std::move(out.links);
    return true;
}

// Nodes are kept in this object's local space, so moving or turning the object carries the whole
// graph along; positions taken from graph directly are still local.
Vector3 KGraphObjecLocalSpace::GetNodeWorld(int ID) const { return transform()->TransformPoint(graph.GetNode(ID)); }

}  // namespace Kest
