#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vector.h"

namespace Kest {

// Positioned nodes joined by undirected links. A node's id is its index.
// Searches and spreading run as frame tasks, one step per frame, so a large
// graph never stalls a frame.
class KGraph {
public:
    std::vector<platform::Vector3> nodes;
    std::vector<float> nodeWeights;
    std::vector<std::pair<int, int>> links;

    // One search node; `parent` leads back to the start.
    struct AstarNode {
        int ID = 0;
        std::shared_ptr<AstarNode> parent;
        float G = 0;
        float H = 0;
        float F = 0;  // kept for the stored layout; ranking uses GetF()
        AstarNode(int id, std::shared_ptr<AstarNode> p, float g, float h) : ID(id), parent(std::move(p)), G(g), H(h) {}
        AstarNode(int id, float g) : ID(id), G(g) {}
        float GetF() const { return G + H; }
        bool Same(const AstarNode& o) const { return ID == o.ID; }
    };
    using NodePtr = std::shared_ptr<AstarNode>;
    using PathCallback = std::function<void(std::vector<int>)>;
    using IdList = std::shared_ptr<std::vector<int>>;

    virtual ~KGraph() = default;

    int NodeCount() const { return static_cast<int>(nodes.size()); }
    bool HasNode(int id) const { return id >= 0 && id < NodeCount(); }

    // ---- lookups
    // A missing node (an empty graph, a bad id) is logged and reads as the origin.
    platform::Vector3 GetNode(int ID) const { return HasNode(ID) ? nodes[static_cast<size_t>(ID)] : MissingNode(ID); }
    std::vector<platform::Vector3> getPositions(const std::vector<int>& IDs) const;
    float Distance(int startID, int endID) const;
    int GetRandomNodeID() const;
    platform::Vector3 GetRandomNode() const;
    platform::Vector3 GetRandomNode(int& lastNode) const;
    platform::Vector3 GetRandomNodeWithWeight(float weight) const;
    std::vector<int> getConnectedNodes(int node) const;
    platform::Vector3 getRandomConnectedNode(int& lastNode) const;
    platform::Vector3 GetClosestNode(platform::Vector3 target) const;
    int GetClosestNodeID(platform::Vector3 target) const;
    std::vector<platform::Vector3> SortClosestTo(platform::Vector3 target) const;
    std::vector<platform::Vector3> GetClosestX(platform::Vector3 target, int count) const;
    platform::Vector3 GetRandomNodeClosestTo(platform::Vector3 target, int count) const;
    platform::Vector3 GetRandomNodeClosestTo(int targetId, int count) const;
    int GetNodeInDirectionFrom(int startNodeID, platform::Vector2 currentDirection, float startAngle,
                               float deltaAngle) const;

    // ---- path search (one expansion per frame on `mono`)
    platform::TaskHandle FindPath(platform::Vector3 startPos, platform::Vector3 endPos, PathCallback onEnd,
                                  platform::Component* mono) const;
    platform::TaskHandle FindDevPath(int startID, int endID, PathCallback onEnd, platform::Component* mono) const;
    platform::FrameTask Search(int startID, int endID, PathCallback onEnd) const;
    std::vector<NodePtr> GetAstarNeighoubringNodes(const NodePtr& current, const std::vector<NodePtr>& closedList,
                                                   const std::vector<NodePtr>& openList) const;
    static void PopulateAstarPath(std::vector<int>& path, const NodePtr& node);

    // The search's own work, one expansion a step; Search steps it once per
    // frame. The open list is a binary heap ordered by G + H and then by the
    // order nodes joined it, which is the list order the tie rule names.
    class PathSearch {
    public:
        enum class Result { Expanded, Found, Exhausted };
        // Both ids must be nodes of the graph, which must outlive the search.
        PathSearch(const KGraph& graph, int startID, int endID);
        Result Step();
        // Start first, target last; empty until found.
        const std::vector<int>& path() const { return path_; }
        int expansions() const { return expansions_; }

    private:
        struct Reached {
            int id;
            int parent;  // index into reached_, -1 at the start
            float G;
        };
        struct Open {
            float F;
            uint32_t index;  // into reached_, so also the order of joining
        };
        void Push(int id, int parent, float G);

        const KGraph& graph_;
        int end_;
        std::vector<uint32_t> firstNeighbour_;  // per node, into neighbours_; one more at the end
        std::vector<int> neighbours_;
        std::vector<char> listed_;
        std::vector<Reached> reached_;
        std::vector<Open> open_;
        std::vector<int> path_;
        int expansions_ = 0;
    };

    // ---- spreading (one candidate per frame on `mono`); the list is the caller's, changed in place
    platform::TaskHandle getDistrubutedPoints(IdList currentList, int count, float minDistance, float distanceDelta,
                                              std::function<void(IdList)> onDone, platform::Component* mono) const;
    platform::TaskHandle getDistrubutedPoint(IdList currentList, float minDistance, float distanceDelta,
                                             std::function<void(int, IdList)> onDone, platform::Component* mono) const;
    platform::TaskHandle getDistrubutedPoint(IdList currentList, std::vector<platform::Vector3> currentPlayerPos,
                                             float minDistance, float distanceDelta, std::function<void(int)> onDone,
                                             platform::Component* mono) const;
    platform::FrameTask getDistrubutedPointsIE(IdList currentList, int count, float minDistance, float distanceDelta,
                                               std::function<void(IdList)> onDone) const;
    platform::FrameTask getDistrubutedPointIE(IdList currentList, float minDistance, float distanceDelta,
                                              std::function<void(int, IdList)> onDone) const;
    platform::FrameTask getDistrubutedPointIE(IdList currentList, std::vector<platform::Vector3> PointtoAvoid,
                                              float minDistance, float distanceDelta,
                                              std::function<void(int)> onDone) const;

    // Reads a graph content file: {"nodes":[{"index":0,"x":..,"y":..,"z":..,"weight":..}], "links":[[0,1],...]}.
    // On failure returns false with the reason (and the JSON place) in error.
    bool LoadFromJson(std::string_view text, std::string* error);

private:
    bool Conflicts(int candidate, const std::vector<int>& list, float minDistance) const;
    platform::Vector3 MissingNode(int ID) const;
};

// The same graph, whose positions are read in the local space of an object.
// Two draws differ: GetRandomNode() gives an id, and GetRandomNode(ref) draws
// among all nodes, the last one included.
class KGraphLocal : public KGraph {
public:
    int GetRandomNode() const { return GetRandomNodeID(); }
    platform::Vector3 GetRandomNode(int& lastNode) const;
};

// Scene holder of a graph, with the editor's display settings.
class KGraphObject : public platform::Component {
public:
    KGraph graph;
    float size = 1;
    bool showNodeID = false;
    float padding = 0.02f;
};

class KGraphObjecLocalSpace : public platform::Component {
public:
    KGraphLocal graph;
    float size = 1;
    bool showNodeID = false;
    float padding = 0.02f;

    // Node ID's local position turned into a world position by this object's transform.
    platform::Vector3 GetNodeWorld(int ID) const;
};

}  // namespace Kest
