/*
 * Gives a UI element its default look and hit area, both taken from its rectangle: a quad in the
 * element's colour, and a point test on the same rectangle. Draw gets the triangles and texture
 * from virtual methods, so a subclass can change either without replacing Draw.
 */
#include "platform/scene/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/scene/draw/DrawContext.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/RectTransformUtility.h"

namespace platform {

void UIMesh::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color32 c) {
    // Indices count from the vertices already present, so shapes can be appended: a second quad
    // uses 4 to 7.
    int b = static_cast<int>(vertices.size());
    vertices.push_back({{min.x, min.y}, {uvMin.x, uvMin.y}, c});
    vertices.push_back({{min.x, max.y}, {uvMin.x, uvMax.y}, c});
    vertices.push_back({{max.x, max.y}, {uvMax.x, uvMax.y}, c});
    vertices.push_back({{max.x, min.y}, {uvMax.x, uvMin.y}, c});
    AddTriangle(b, b + 1, b + 2);
    AddTriangle(b, b + 2, b + 3);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

void Graphic::Awake() {
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

bool Graphic::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const {
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

void Graphic::OnPopulateMesh(UIMesh& mesh) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    mesh.AddQuad(r.min(), r.max(), {0, 0}, {1, 1}, Color32::FromColor(color_));
}

void Graphic::Draw(UIDrawContext& context) const {
    // Shared by the graphics drawn here to reuse its storage, so OnPopulateMesh must not call Draw
    // again.
    static UIMesh mesh;
    mesh.Clear();
    OnPopulateMesh(mesh);
    context.SubmitMesh(mesh, mainTexture());
}

}  // namespace platform
