/*
 * Builds a walkable mesh from triangles with Recast, answers position and path queries on it with
 * Detour, and moves agents over it with a Detour crowd. Build runs the whole pipeline and returns
 * a mesh with its query and crowd ready, or null with a reason. Agents join the crowd of the
 * active mesh when enabled and hold the mesh weakly, so their methods turn into no-ops or empty
 * answers once it is gone. The first agent to update in a frame steps the crowd for all, and each
 * agent then copies its own result to its transform.
 */
#include "platform/scene/world/NavMesh.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

constexpr int kMaxAgents = 256;
// The crowd is set up for agents up to this radius, so Params cuts larger ones down to it.
constexpr float kMaxAgentRadius = 1.0f;
// Build puts this bit on walkable polygons and the filters ask for it. The two must agree or no
// query finds a polygon.
constexpr unsigned short kWalkFlag = 1;

std::shared_ptr<NavMesh>& Active() {
    static std::shared_ptr<NavMesh> mesh;
    return mesh;
}

// Frees a Recast object when the scope ends, so each early return in Build cleans up the stages
// finished before it.
template <class T, void (*Free)(T*)> struct Owned {
    T* p = nullptr;
    ~Owned() {
        if (p) Free(p);
    }
};

}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    // Starts at a value no real frame has, so the first call steps even on frame 0.
    uint64_t steppedFrame = std::numeric_limits<uint64_t>::max();
    // Half sizes of the search box for joining, destinations and path ends: 2 units sideways and 4
    // up or down.
    float extents[3] = {2, 4, 2};

    // The crowd and the query point into the mesh, so they go before it. Members are null when
    // Build gave up halfway.
    ~Impl() {
        if (crowd) dtFreeCrowd(crowd);
        if (query) dtFreeNavMeshQuery(query);
        if (mesh) dtFreeNavMesh(mesh);
    }

    // Steps the crowd once a frame, whichever agent asks first.
    void Step() {
        const uint64_t frame = Time::frameCount();
        if (steppedFrame == frame) return;
        // Marked before the time check, so a frame with no time passing counts as stepped too.
        steppedFrame = frame;
        const float dt = Time::deltaTime();
        if (dt > 0) crowd->update(dt, nullptr);
    }

    // Finds the closest point on the mesh within a box of half sizes ext around p. The search
    // reports success with a zero ref when the box holds no polygon, so both are checked; at is
    // written on success alone.
    bool Nearest(Vector3 p, const float* ext, dtPolyRef& ref, Vector3& at) const {
        const float c[3] = {p.x, p.y, p.z};
        float n[3];
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(c, ext, &filter, &ref, n)) || !ref) return false;
        at = {n[0], n[1], n[2]};
        return true;
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
NavMesh::~NavMesh() = default;

NavMesh* NavMesh::active() { return Active().get(); }
void NavMesh::SetActive(std::shared_ptr<NavMesh> mesh) { Active() = std::move(mesh); }

// Goes from triangles to a voxel height field, walkable regions, contours, polygons and at last
// Detour's own data. Each stage reads the one before, so the order is fixed. An empty walkable
// list leaves the choice to the slope alone.
std::shared_ptr<NavMesh> NavMesh::Build(std::span<const Vector3> vertices, std::span<const int> triangles,
                                        const std::vector<bool>& walkable, const NavMeshBuildSettings& s,
                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<NavMesh> {
        if (error) *error = why;
        return nullptr;
    };
    const int ntris = static_cast<int>(triangles.size() / 3);
    if (vertices.empty() || ntris == 0 || triangles.size() % 3 != 0) return fail("no triangles to walk on");
    if (!walkable.empty() && static_cast<int>(walkable.size()) != ntris) return fail("one walkable flag per triangle is needed");
    // Recast indexes the vertex array without checks of its own, so bad indices are stopped here.
    for (int i : triangles)
        if (i < 0 || i >= static_cast<int>(vertices.size())) return fail("a triangle names a vertex that is not there");
    // Written as negated comparisons so that NaN is turned down as well.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentRadius >= 0) || !(s.agentHeight > 0))
        return fail("cell sizes and the agent's height must be positive");

    std::vector<float> verts;
    verts.reserve(vertices.size() * 3);
    for (const Vector3& v : vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    std::vector<int> tris(triangles.begin(), triangles.end());
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    const int nverts = static_cast<int>(vertices.size());

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Sizes become whole cells, rounded to the strict side: height and radius up, climb down. With
    // cells 0.3 high, a height of 2 becomes 7 cells and a climb of 0.5 becomes 1; a radius of 0.5
    // on cells 0.2 wide becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // 12 world units in cells, so 48 at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells, not world units: 64 cells of 0.25 by 0.25 cover 4 square units.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Caps the grid at 16 million columns, which is 1000 by 1000 units at a cell size of 0.25. The
    // product is taken in long long because it could overflow an int.
    if (static_cast<long long>(cfg.width) * cfg.height > 4000LL * 4000LL) return fail("the floor is too large for the cell size");

    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
    if (!solid.p || !rcCreateHeightfield(&ctx, *solid.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("no memory for the height field");
    // Marks triangles by slope first, then clears those the caller refuses. The flags can forbid a
    // gentle slope but can't allow a steep one, and in the other order the marking would bring
    // refused triangles back.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!walkable.empty())
        for (int i = 0; i < ntris; ++i)
            if (!walkable[static_cast<size_t>(i)]) areas[static_cast<size_t>(i)] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid.p, cfg.walkableClimb))
        return fail("the triangles could not be rasterised");
    // Low steps within the climb are made walkable first; the next two then take away ledges and
    // places with too little headroom, including on those steps.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid.p);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid.p);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p, *chf.p))
        return fail("the compact height field could not be built");
    // Shrinking by the radius makes the mesh cover where an agent's centre may be, so later
    // queries can treat the agent as a point. The regions are grown from the distance field, which
    // must exist by then.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p) || !rcBuildDistanceField(&ctx, *chf.p) ||
        !rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("the walkable regions could not be built");
    Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
    if (!cset.p || !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p))
        return fail("the contours could not be built");
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p))
        return fail("the polygons could not be built");
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh{rcAllocPolyMeshDetail()};
    if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh.p))
        return fail("the detail mesh could not be built");
    if (pmesh.p->npolys == 0) return fail("nothing walkable is left once the agent's radius is kept from the edges");
    // Recast leaves the polygon flags for the caller to fill, and Detour's filters go by flags,
    // not areas.
    for (int i = 0; i < pmesh.p->npolys; ++i)
        pmesh.p->flags[i] = pmesh.p->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // Packs everything into one new buffer, so the Recast objects may be freed when Build returns.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("the navigation data could not be made");

    std::shared_ptr<NavMesh> out(new NavMesh());
    out->settings_ = s;
    Impl& m = *out->impl_;
    m.mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it with the tile. With no mesh
    // to take it, it is freed by hand. On later failures the Impl destructor clears up through
    // out.
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!m.mesh) dtFree(data);
        return fail("the navigation mesh could not be set up");
    }
    m.query = dtAllocNavMeshQuery();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, 2048))) return fail("the path search could not be set up");
    m.crowd = dtAllocCrowd();
    if (!m.crowd || !m.crowd->init(kMaxAgents, kMaxAgentRadius, m.mesh)) return fail("the crowd could not be set up");
    m.filter.setIncludeFlags(kWalkFlag);
    m.filter.setExcludeFlags(0);
    // Filter 0 is the one Params picks for agents. It gets the same flags as the mesh's own
    // filter, so agents and path queries accept the same polygons.
    if (dtQueryFilter* f = m.crowd->getEditableFilter(0)) {
        f->setIncludeFlags(kWalkFlag);
        f->setExcludeFlags(0);
    }
    return out;
}

bool NavMesh::SamplePosition(Vector3 point, float maxDistance, Vector3& onMesh) const {
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    Vector3 at;
    if (!impl_->Nearest(point, ext, ref, at)) return false;
    // The search box reaches further at its corners than along its axes: for a maxDistance of 1 a
    // corner is 1.73 away, so the true distance is checked too.
    if (Vector3::Distance(at, point) > maxDistance) return false;
    onMesh = at;
    return true;
}

bool NavMesh::IsOnMesh(Vector3 point, float tolerance) const {
    // Height gets a fixed leeway of 1 unit and is left out of the distance below, so the tolerance
    // applies to the ground plane alone.
    const float ext[3] = {tolerance, 1.0f, tolerance};
    dtPolyRef ref;
    Vector3 at;
    if (!impl_->Nearest(point, ext, ref, at)) return false;
    const float dx = at.x - point.x, dz = at.z - point.z;
    return std::sqrt(dx * dx + dz * dz) <= tolerance;
}

// Moves both ends onto the mesh, finds the chain of polygons between them, pulls a straight path
// through it and adds up its pieces. Gives -1 when an end is too far from the mesh or the search
// fails.
float NavMesh::PathLength(Vector3 from, Vector3 to) const {
    dtPolyRef a, b;
    Vector3 pa, pb;
    if (!impl_->Nearest(from, impl_->extents, a, pa) || !impl_->Nearest(to, impl_->extents, b, pb)) return -1;
    dtPolyRef path[256];
    int n = 0;
    const float fa[3] = {pa.x, pa.y, pa.z}, fb[3] = {pb.x, pb.y, pb.z};
    if (dtStatusFailed(impl_->query->findPath(a, b, fa, fb, &impl_->filter, path, &n, 256)) || n == 0) return -1;
    float straight[256 * 3];
    int ns = 0;
    impl_->query->findStraightPath(fa, fb, path, n, straight, nullptr, nullptr, &ns, 256);
    float length = 0;
    for (int i = 1; i < ns; ++i) length += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
    return length;
}

int NavMesh::polygonCount() const {
    const dtNavMesh* m = impl_->mesh;
    int n = 0;
    // Tile slots without a header are empty.
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

// ---------------------------------------------------------------- NavMeshAgent

namespace {
// Takes a snapshot of the agent's settings for the crowd, which keeps its own copy. The ranges
// grow with the radius: 0.5 looks 6 units around for neighbours and 15 ahead when shortening the
// path.
dtCrowdAgentParams Params(const NavMeshAgent& a, bool avoids) {
    dtCrowdAgentParams p{};
    p.radius = std::min(a.radius, kMaxAgentRadius);
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = a.speed;
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (avoids) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.separationWeight = 2;
    p.obstacleAvoidanceType = 3;
    p.queryFilterType = 0;
    return p;
}
}  // namespace

// Leaves first, so an agent never holds two places in a crowd. mesh_ is set after a place is won,
// so a failed join leaves the agent off the mesh with index_ below 0.
bool NavMeshAgent::Join(Vector3 at) {
    Leave();
    std::shared_ptr<NavMesh> mesh = Active();
    if (!mesh) return false;
    NavMesh::Impl& m = mesh->impl();
    dtPolyRef ref;
    Vector3 on;
    if (!m.Nearest(at, m.extents, ref, on)) return false;
    const float p[3] = {on.x, on.y, on.z};
    const dtCrowdAgentParams params = Params(*this, avoids_);
    index_ = m.crowd->addAgent(p, &params);
    if (index_ < 0) {
        Debug::LogError("NavMeshAgent: the crowd is full", this);
        return false;
    }
    mesh_ = mesh;
    return true;
}

void NavMeshAgent::Leave() {
    // If the mesh is gone, its crowd went with it and there is no place to give back.
    if (auto mesh = mesh_.lock(); mesh && index_ >= 0) mesh->impl().crowd->removeAgent(index_);
    index_ = -1;
    mesh_.reset();
}

void NavMeshAgent::OnEnable() {
    // A full crowd has already been logged by Join, so the warning is kept for a missing mesh.
    if (!Join(transform()->position()) && !NavMesh::active())
        Debug::LogWarning("NavMeshAgent: there is no navigation mesh to walk on", this);
}

void NavMeshAgent::OnDisable() { Leave(); }

bool NavMeshAgent::isOnNavMesh() const {
    auto mesh = mesh_.lock();
    return mesh && index_ >= 0 && mesh->impl().crowd->getAgent(index_)->active;
}

// Aims at the mesh point nearest to the given one, and destination_ holds that point. The request
// is just queued here; the path comes from later crowd steps, and pathPending is true until then.
bool NavMeshAgent::SetDestination(Vector3 point) {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return false;
    NavMesh::Impl& m = mesh->impl();
    dtPolyRef ref;
    Vector3 on;
    if (!m.Nearest(point, m.extents, ref, on)) return false;
    const float p[3] = {on.x, on.y, on.z};
    if (!m.crowd->requestMoveTarget(index_, ref, p)) return false;
    destination_ = on;
    return true;
}

// Takes a new place in the crowd at the point, so the old target and velocity are dropped. On
// failure the old place is already given up and the agent is off the mesh.
bool NavMeshAgent::Warp(Vector3 point) {
    if (!Join(point)) return false;
    Apply();
    return true;
}

void NavMeshAgent::ResetPath() {
    if (auto mesh = mesh_.lock(); mesh && index_ >= 0) mesh->impl().crowd->resetMoveTarget(index_);
}

void NavMeshAgent::SetAvoidsOthers(bool on) {
    // Kept even while off the mesh, as the next Join reads it.
    avoids_ = on;
    if (auto mesh = mesh_.lock(); mesh && index_ >= 0) {
        const dtCrowdAgentParams params = Params(*this, avoids_);
        mesh->impl().crowd->updateAgentParameters(index_, &params);
    }
}

bool NavMeshAgent::pathPending() const {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return false;
    const unsigned char s = mesh->impl().crowd->getAgent(index_)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return false;
    const dtCrowdAgent* a = mesh->impl().crowd->getAgent(index_);
    return a->targetState == DT_CROWDAGENT_TARGET_VALID && a->corridor.getPathCount() > 0;
}

float NavMeshAgent::remainingDistance() const {
    auto mesh = mesh_.lock();
    // Infinity rather than 0, so a check for being close enough doesn't pass while the path is
    // still being found.
    if (!mesh || index_ < 0 || !hasPath()) return Mathf::Infinity;
    const dtCrowdAgent* a = mesh->impl().crowd->getAgent(index_);
    // The corners the agent steers by, then straight on to the target.
    float length = 0;
    const float* from = a->npos;
    for (int i = 0; i < a->ncorners; ++i) {
        // With 4 to the first corner, 3 to the second and 2 on to the target, the result is 9. The
        // crowd holds just the next few corners, so on a long winding path the last straight piece
        // makes this an underestimate.
        length += dtVdist(from, &a->cornerVerts[i * 3]);
        from = &a->cornerVerts[i * 3];
    }
    length += dtVdist(from, a->corridor.getTarget());
    return length;
}

Vector3 NavMeshAgent::desiredVelocity() const {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return {};
    // What the agent wants before it steers round others; velocity() gives what it actually does
    // after avoidance and acceleration limits.
    const float* v = mesh->impl().crowd->getAgent(index_)->dvel;
    return {v[0], v[1], v[2]};
}

Vector3 NavMeshAgent::velocity() const {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return {};
    const float* v = mesh->impl().crowd->getAgent(index_)->vel;
    return {v[0], v[1], v[2]};
}

void NavMeshAgent::MoveTo(Vector3 position) {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return;
    NavMesh::Impl& m = mesh->impl();
    dtCrowdAgent* a = m.crowd->getEditableAgent(index_);
    const float p[3] = {position.x, position.y, position.z};
    // Over the mesh from where it was: it never leaves it.
    a->corridor.movePosition(p, m.query, &m.filter);
    // The crowd steps from npos, so it must follow the corridor or the next step would start from
    // the old place. The transform is set whatever updatePosition says.
    dtVcopy(a->npos, a->corridor.getPos());
    transform()->SetPosition({a->npos[0], a->npos[1], a->npos[2]});
}

void NavMeshAgent::Apply() {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return;
    const dtCrowdAgent* a = mesh->impl().crowd->getAgent(index_);
    if (updatePosition) transform()->SetPosition({a->npos[0], a->npos[1], a->npos[2]});
    if (updateRotation) {
        const float vx = a->vel[0], vz = a->vel[2];
        // Below a speed of 0.1 the direction is mostly noise, so the agent keeps its facing.
        if (vx * vx + vz * vz > 0.01f) {
            // Yaw is measured from +z towards +x, hence x before z: moving along +x gives 90
            // degrees. The turn is limited per frame, so 120 degrees a second over 0.02 s turns at
            // most 2.4, and pitch and roll are set to 0.
            const float want = std::atan2(vx, vz) * Mathf::Rad2Deg;
            const float now = transform()->eulerAngles().y;
            const float step = angularSpeed * Time::deltaTime();
            transform()->SetEulerAngles({0, Mathf::MoveTowardsAngle(now, want, step), 0});
        }
    }
}

void NavMeshAgent::Update() {
    auto mesh = mesh_.lock();
    if (!mesh || index_ < 0) return;
    // Must come before Apply, which copies the position and velocity this step worked out.
    mesh->impl().Step();
    Apply();
}

}  // namespace platform
