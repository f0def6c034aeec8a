#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/Vector.h"

namespace platform {

// How a navigation mesh is made from walkable triangles, in metres.
struct NavMeshBuildSettings {
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    float agentHeight = 1.8f;
    float agentRadius = 0.3f;
    float agentMaxClimb = 0.3f;
    float agentMaxSlope = 45;
};

// A navigation mesh (Recast) with its path queries and its crowd (Detour).
// The active mesh is the one agents walk on.
class NavMesh : public std::enable_shared_from_this<NavMesh> {
public:
    // Triangles as index triples into vertices; `walkable` says per triangle
    // whether it may be walked on (all of them when empty). None, with the
    // reason, when nothing walkable is left.
    static std::shared_ptr<NavMesh> Build(std::span<const Vector3> vertices, std::span<const int> triangles,
                                          const std::vector<bool>& walkable, const NavMeshBuildSettings& settings,
                                          std::string* error = nullptr);
    ~NavMesh();

    static NavMesh* active();
    static void SetActive(std::shared_ptr<NavMesh> mesh);

    // The nearest point of the mesh within maxDistance (horizontally and in height).
    bool SamplePosition(Vector3 point, float maxDistance, Vector3& onMesh) const;
    // The point lies on the mesh, within the tolerance.
    bool IsOnMesh(Vector3 point, float tolerance = 0.05f) const;
    // A straight path over the mesh from one point to another; its length, or a negative number when none.
    float PathLength(Vector3 from, Vector3 to) const;
    int polygonCount() const;
    const NavMeshBuildSettings& settings() const { return settings_; }

    // Internal, for agents.
    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    NavMesh();
    std::unique_ptr<Impl> impl_;
    NavMeshBuildSettings settings_;
};

// Walks its object over the active navigation mesh, steering round other
// agents. With updatePosition off the object moves itself (by root motion, say)
// and the agent follows it, kept on the mesh.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8;
    float angularSpeed = 120;  // degrees a second
    float stoppingDistance = 0;
    float radius = 0.3f;
    float height = 1.8f;
    bool updatePosition = true;
    bool updateRotation = true;

    // False (nothing changes) when the point is not near the mesh.
    bool SetDestination(Vector3 point);
    // Places the agent at the point at once, dropping its path.
    bool Warp(Vector3 point);
    void ResetPath();
    bool isOnNavMesh() const;
    bool hasPath() const;
    bool pathPending() const;
    // Along the path to the destination; infinity while there is none.
    float remainingDistance() const;
    Vector3 desiredVelocity() const;
    Vector3 velocity() const;
    Vector3 destination() const { return destination_; }
    // Agents of others that this one walks through instead of round.
    void SetAvoidsOthers(bool on);
    bool avoidsOthers() const { return avoids_; }
    // With updatePosition off: the object moved to here; the agent follows over the mesh.
    void MoveTo(Vector3 position);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Join(Vector3 at);
    void Leave();
    void Apply();

    int index_ = -1;
    std::weak_ptr<NavMesh> mesh_;
    Vector3 destination_;
    bool avoids_ = true;
};

}  // namespace platform
