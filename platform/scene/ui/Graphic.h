#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/services/render/Texture.h"

namespace platform {

class Camera;
class Canvas;
class RectTransform;
class UIDrawContext;

struct UIVertex {
    Vector2 position;  // in the element's local space
    Vector2 uv;        // texture coordinates, v up
    Color32 color;
};

// Triangles of one UI element in its local space.
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Corners bottom-left, top-left, top-right, bottom-right.
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color32 c);
    void AddTriangle(int a, int b, int c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    int AddVertex(Vector2 p, Vector2 uv, Color32 c) {
        vertices.push_back({p, uv, c});
        return static_cast<int>(vertices.size()) - 1;
    }
};

// Base of everything drawn on a canvas: a colour and a ray-cast target flag,
// drawn in its rectangle. Ray casts hit the rectangle (clipped by masks).
class Graphic : public Component {
public:
    Color color() const { return color_; }
    virtual void SetColor(Color c) { color_ = c; }
    // Hit by pointer ray casts.
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest canvas on the object or its parents.
    Canvas* canvas() const;

    // True when the screen point lies inside this element's rectangle.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const;

    // The element's triangles (local space) and their texture (none = white).
    virtual void OnPopulateMesh(UIMesh& mesh) const;
    virtual const Texture2D* mainTexture() const { return nullptr; }
    // Draws through the context; text draws its own way.
    virtual void Draw(UIDrawContext& context) const;

protected:
    void Awake() override;

    Color color_ = Color::white();
};

}  // namespace platform
