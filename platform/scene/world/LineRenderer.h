#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector.h"
#include "platform/scene/world/Renderer.h"

namespace platform {

// A polyline of world-space (or local-space) points drawn as a band facing the
// camera, its width and colour blended from start to end.
class LineRenderer : public Renderer {
public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with zero points or drops points from the end.
    void SetPositionCount(int n);
    // Out-of-range indices are ignored (reads give the zero vector).
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    const std::vector<Vector3>& GetPositions() const { return positions_; }

    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    // Points are in world space; otherwise in the object's local space.
    bool useWorldSpace = true;
    // Joins the last point back to the first.
    bool loop = false;

    // The point in world space.
    Vector3 WorldPoint(int index) const;

    Bounds bounds() const override;
    void Draw(WorldDrawContext& context) const override;

private:
    std::vector<Vector3> positions_{Vector3(0, 0, 0), Vector3(0, 0, 1)};
};

}  // namespace platform
