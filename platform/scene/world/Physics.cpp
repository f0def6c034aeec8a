/*
 * Answers ray and point queries by walking the live collider lists, and turns overlaps between
 * colliders into trigger enter and exit calls. Each frame EarlyUpdate runs the same steps for 3D
 * and then 2D: NearPairs finds candidates by their boxes, Overlap3 or Overlap2 tests the shapes,
 * UpdatePairs compares the result with the stored pairs, and Notify calls the handlers. The stored
 * pairs are the only state kept between frames, and the queries neither read nor change them.
 */
#include "platform/scene/world/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Collider2D.h"

namespace platform {

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

namespace {

// The & 31 keeps the shift within an int's 32 bits, so layer 33 tests bit 1.
bool InMask(const Component* c, int mask) { return (mask >> (c->gameObject()->layer & 31)) & 1; }

// ---------------------------------------------------------------- 3D overlaps

bool BoxBox(const BoxCollider& a, const BoxCollider& b) {
    // Separating axis test: two boxes are apart exactly when their projections on one of 15 axes
    // leave a gap. The axes are the three face directions of each box and the nine cross products
    // of their edges.
    Vector3 ca, aa[3], ha, cb, ab[3], hb;
    a.GetWorldAxes(ca, aa, ha);
    b.GetWorldAxes(cb, ab, hb);
    Vector3 d = cb - ca;
    auto separated = [&](Vector3 axis) {
        float len = axis.sqrMagnitude();
        // Parallel edges give a cross product near zero, on which the comparison would be mere
        // rounding noise. Skipping it loses nothing, as the face axes cover that case.
        if (len < 1e-10f) return false;
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += ha[i] * std::fabs(Vector3::Dot(aa[i], axis));
            rb += hb[i] * std::fabs(Vector3::Dot(ab[i], axis));
        }
        // The axis need not have unit length, since both sides grow with it. The strict comparison
        // makes boxes that just touch count as overlapping.
        return std::fabs(Vector3::Dot(d, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(aa[i]) || separated(ab[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(Vector3::Cross(aa[i], ab[j]))) return false;
    return true;
}

// The cheap test of the bounds comes first; the casts then pick the exact test for the pair of
// shapes.
bool Overlap3(const Collider& a, const Collider& b) {
    if (!a.bounds().Intersects(b.bounds())) return false;
    auto* sa = dynamic_cast<const SphereCollider*>(&a);
    auto* sb = dynamic_cast<const SphereCollider*>(&b);
    auto* ba = dynamic_cast<const BoxCollider*>(&a);
    auto* bb = dynamic_cast<const BoxCollider*>(&b);
    if (sa && sb) {
        // Squares are compared to avoid a root. Radii 1 and 2 with centres 3 apart give 9 <= 9, so
        // touching spheres overlap.
        float r = sa->worldRadius() + sb->worldRadius();
        return (sa->worldCenter() - sb->worldCenter()).sqrMagnitude() <= r * r;
    }
    // A sphere meets a box when the box's point closest to the sphere's centre is within the
    // radius.
    if (sa && bb) return (bb->ClosestPoint(sa->worldCenter()) - sa->worldCenter()).sqrMagnitude() <= sa->worldRadius() * sa->worldRadius();
    if (ba && sb) return (ba->ClosestPoint(sb->worldCenter()) - sb->worldCenter()).sqrMagnitude() <= sb->worldRadius() * sb->worldRadius();
    if (ba && bb) return BoxBox(*ba, *bb);
    return true;  // other shapes: their boxes overlap
}

// ---------------------------------------------------------------- 2D overlaps

bool BoxBox2(const BoxCollider2D& a, const BoxCollider2D& b) {
    // In the plane the two side directions of each box are enough, with no cross products. Take
    // half sizes of 1, the second box turned by 45 degrees and its centre at (1.8, 1.8): on the
    // first box's axes 1.8 is less than 1 + 1.41, but on the turned diagonal 2.55 exceeds 1.41 +
    // 1, so they are apart although their bounds overlap.
    Vector2 ca, aa[2], ha, cb, ab[2], hb;
    a.GetWorldBox(ca, aa, ha);
    b.GetWorldBox(cb, ab, hb);
    Vector2 d = cb - ca;
    auto separated = [&](Vector2 axis) {
        float ra = ha.x * std::fabs(Vector2::Dot(aa[0], axis)) + ha.y * std::fabs(Vector2::Dot(aa[1], axis));
        float rb = hb.x * std::fabs(Vector2::Dot(ab[0], axis)) + hb.y * std::fabs(Vector2::Dot(ab[1], axis));
        return std::fabs(Vector2::Dot(d, axis)) > ra + rb;
    };
    return !(separated(aa[0]) || separated(aa[1]) || separated(ab[0]) || separated(ab[1]));
}

// Only x and y matter in the plane.
bool BoxesMeet2(const Bounds& ba, const Bounds& bb) {
    // Depth is ignored, so 2D colliders at different z can still meet. Shared edges count as
    // meeting.
    return !(ba.max().x < bb.min().x || bb.max().x < ba.min().x || ba.max().y < bb.min().y || bb.max().y < ba.min().y);
}

bool Overlap2(const Collider2D& a, const Collider2D& b) {
    if (!BoxesMeet2(a.bounds(), b.bounds())) return false;
    auto* circleA = dynamic_cast<const CircleCollider2D*>(&a);
    auto* circleB = dynamic_cast<const CircleCollider2D*>(&b);
    auto* boxA = dynamic_cast<const BoxCollider2D*>(&a);
    auto* boxB = dynamic_cast<const BoxCollider2D*>(&b);
    if (circleA && circleB) {
        float r = circleA->worldRadius() + circleB->worldRadius();
        return (circleA->worldCenter() - circleB->worldCenter()).sqrMagnitude() <= r * r;
    }
    if (circleA && boxB) {
        Vector2 c = circleA->worldCenter();
        return (boxB->ClosestPoint(c) - c).sqrMagnitude() <= circleA->worldRadius() * circleA->worldRadius();
    }
    if (boxA && circleB) {
        Vector2 c = circleB->worldCenter();
        return (boxA->ClosestPoint(c) - c).sqrMagnitude() <= circleB->worldRadius() * circleB->worldRadius();
    }
    if (boxA && boxB) return BoxBox2(*boxA, *boxB);
    // Any other combination of shapes counts as overlapping once the bounds meet.
    return true;
}

// Calls fn on the enabled handlers of one collider's object. An inactive object gets no calls, so
// when a deactivated object ends a pair, only the other side hears of the exit.
template <class Handler, class C, class Fn> void Notify(C* on, C* other, Fn fn) {
    GameObject* g = on->gameObject();
    if (!g || !g->activeInHierarchy()) return;
    // A handler may destroy the other collider, so the Ref is tested again before each call and
    // the remaining handlers are skipped.
    Ref<C> keepOther(other);
    for (auto* h : g->GetComponents<Handler>()) {
        auto* comp = dynamic_cast<Component*>(h);
        if (!comp || !comp->isActiveAndEnabled() || !keepOther) continue;
        fn(*h, other);
    }
}

// Broad phase: each collider's box once, then a sweep along the axis on which the
// boxes spread most, so the work grows with the colliders near each other rather
// than with every pair. The pairs come back in the order of a loop over all pairs
// (i < j), so enter and exit calls keep their order.
template <class C, class BoxesOverlap>
std::vector<std::pair<size_t, size_t>> NearPairs(const std::vector<C*>& cols, int axes, BoxesOverlap boxesOverlap) {
    struct Entry {
        Bounds box;
        size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(cols.size());
    // Starting from an inverted, infinite range lets the first box set both ends.
    Vector3 low(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), high = -low;
    for (size_t i = 0; i < cols.size(); ++i) {
        Bounds b = cols[i]->bounds();
        Vector3 mn = b.min(), mx = b.max();
        bool nan = false;
        for (int a = 0; a < axes; ++a) nan = nan || std::isnan(mn[a]) || std::isnan(mx[a]);
        // A NaN key would also break the ordering that std::sort relies on.
        if (nan) continue;  // a box of no place overlaps nothing
        entries.push_back({b, i});
        low = Vector3::Min(low, mn);
        // The spread is measured between the boxes' lower edges, which are also the sort keys, so
        // one huge box does not decide the axis by its size.
        high = Vector3::Max(high, mn);
    }
    int axis = 0;
    for (int a = 1; a < axes; ++a)
        if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
    std::sort(entries.begin(), entries.end(), [axis](const Entry& x, const Entry& y) {
        float kx = x.box.min()[axis], ky = y.box.min()[axis];
        return kx < ky || (kx == ky && x.index < y.index);
    });
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t k = 0; k < entries.size(); ++k) {
        const float end = entries[k].box.max()[axis];
        // Since entries are sorted by lower edge, the first box that starts beyond this one's end
        // finishes the search. With spans 0-2, 1-3 and 5-6, the first is tested against the second
        // and stops at the third.
        for (size_t m = k + 1; m < entries.size() && entries[m].box.min()[axis] <= end; ++m)
            if (boxesOverlap(entries[k].box, entries[m].box))
                out.emplace_back(std::min(entries[k].index, entries[m].index), std::max(entries[k].index, entries[m].index));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Current overlapping pairs, then enter/exit against the last frame's.
template <class C, class Pair, class BoxesOverlap, class OverlapFn, class EnterFn, class ExitFn>
void UpdatePairs(const std::vector<C*>& live, int axes, std::vector<Pair>& pairs, BoxesOverlap boxesOverlap, OverlapFn overlap,
                 EnterFn enter, ExitFn exit) {
    // The indices from NearPairs refer to this copy of the list.
    std::vector<C*> cols(live.begin(), live.end());
    std::vector<Pair> now;
    for (auto [i, j] : NearPairs(cols, axes, boxesOverlap)) {
        C* a = cols[i];
        C* b = cols[j];
        if (!a->isTrigger && !b->isTrigger) continue;
        if (a->gameObject() == b->gameObject()) continue;
        if (!overlap(*a, *b)) continue;
        // Ordering by instance id gives a pair one identity whatever the list order. Otherwise (3,
        // 7) could come back as (7, 3) and cause a false exit and enter.
        if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
        now.push_back(Pair{Ref<C>(a), Ref<C>(b), a->GetInstanceID(), b->GetInstanceID()});
    }
    auto ids = [](const std::vector<Pair>& list) {
        std::vector<std::pair<uint64_t, uint64_t>> out;
        out.reserve(list.size());
        for (const Pair& p : list) out.emplace_back(p.ida, p.idb);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<Pair> old = std::move(pairs);
    // The new pairs are stored before any handler runs, and the loops below walk local lists, so a
    // handler that leads to OnSceneLoaded cannot disturb them.
    pairs = now;
    const auto nowIds = ids(now), oldIds = ids(old);
    for (const Pair& p : old) {
        // The saved ids can be compared even when a collider is gone. A disabled collider is
        // missing from the live list, so its pairs end here too.
        if (std::binary_search(nowIds.begin(), nowIds.end(), std::pair{p.ida, p.idb})) continue;
        C* a = p.a.get();
        C* b = p.b.get();
        if (!a || !b) continue;  // a destroyed collider's pairs end quietly
        exit(a, b);
        exit(b, a);
    }
    for (const Pair& p : now) {
        if (std::binary_search(oldIds.begin(), oldIds.end(), std::pair{p.ida, p.idb})) continue;
        C* a = p.a.get();
        C* b = p.b.get();
        if (!a || !b) continue;
        enter(a, b);
        // The first call may have destroyed either collider, so both Refs are checked again.
        if (p.b && p.a) enter(b, a);
    }
}

}  // namespace

// ---------------------------------------------------------------- ray casts

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    for (Collider* c : Collider::all()) {
        if (!InMask(c, layerMask)) continue;
        RaycastHit h;
        if (c->Raycast(ray, h, maxDistance)) hits.push_back(h);
    }
    // A stable sort keeps hits at equal distance in collider list order, which also settles which
    // one Raycast returns.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    auto hits = RaycastAll(ray, maxDistance, layerMask);
    // On a miss the caller's hit is left unchanged.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    RaycastHit2D best;
    Ray2D ray(origin, direction);
    // A ray without direction hits nothing; the empty result converts to false.
    if (ray.direction.sqrMagnitude() == 0) return best;
    float bestT = Mathf::Infinity;
    for (Collider2D* c : Collider2D::all()) {
        if (!InMask(c, layerMask)) continue;
        float t;
        Vector2 n;
        // With equal distances the collider earlier in the list wins.
        if (c->Raycast(ray, distance, t, n) && t < bestT) {
            bestT = t;
            best = {c, ray.GetPoint(t), n, t};
        }
    }
    return best;
}

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, int layerMask) {
    RaycastHit2D best;
    float bestT = Mathf::Infinity;
    for (Collider2D* c : Collider2D::all()) {
        if (!InMask(c, layerMask)) continue;
        float z = c->transform()->position().z;
        if (std::fabs(ray.direction.z) < 1e-9f) continue;  // parallel to the plane
        // Solves for where the ray crosses the collider's own depth. From z = -10 with direction z
        // = 1, an object at z = 0 gives t = 10. A negative t lies behind the origin.
        float t = (z - ray.origin.z) / ray.direction.z;
        if (t < 0 || t > distance || t >= bestT) continue;
        Vector3 p = ray.GetPoint(t);
        if (!c->OverlapPoint({p.x, p.y})) continue;
        bestT = t;
        // The normal is the ray's reversed x and y, not the collider's surface normal; it is zero
        // for a ray straight along z.
        best = {c, {p.x, p.y}, {-ray.direction.x, -ray.direction.y}, t};
    }
    return best;
}

Collider2D* Physics2D::OverlapPoint(Vector2 p, int layerMask) {
    // Returns the first match in list order, whatever its depth.
    for (Collider2D* c : Collider2D::all())
        if (InMask(c, layerMask) && c->OverlapPoint(p)) return c;
    return nullptr;
}

// ---------------------------------------------------------------- triggers

void PhysicsSystem::OnSceneLoaded(Scene*) {
    // No exit calls are sent. Pairs still overlapping at the next EarlyUpdate count as new and get
    // enter calls again.
    pairs3_.clear();
    pairs2_.clear();
}

void PhysicsSystem::EarlyUpdate() {
    UpdatePairs<Collider>(
        Collider::all(), 3, pairs3_, [](const Bounds& a, const Bounds& b) { return a.Intersects(b); },
        [](const Collider& a, const Collider& b) { return Overlap3(a, b); },
        [](Collider* on, Collider* other) {
            Notify<ITriggerHandler>(on, other, [](ITriggerHandler& h, Collider* o) { h.OnTriggerEnter(o); });
        },
        [](Collider* on, Collider* other) {
            Notify<ITriggerHandler>(on, other, [](ITriggerHandler& h, Collider* o) { h.OnTriggerExit(o); });
        });
    // The 2D list is read after the 3D handlers have run, so colliders they enabled or disabled
    // are already taken into account.
    UpdatePairs<Collider2D>(
        Collider2D::all(), 2, pairs2_, [](const Bounds& a, const Bounds& b) { return BoxesMeet2(a, b); },
        [](const Collider2D& a, const Collider2D& b) { return Overlap2(a, b); },
        [](Collider2D* on, Collider2D* other) {
            Notify<ITriggerHandler2D>(on, other, [](ITriggerHandler2D& h, Collider2D* o) { h.OnTriggerEnter2D(o); });
        },
        [](Collider2D* on, Collider2D* other) {
            Notify<ITriggerHandler2D>(on, other, [](ITriggerHandler2D& h, Collider2D* o) { h.OnTriggerExit2D(o); });
        });
}

}  // namespace platform
