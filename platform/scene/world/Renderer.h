#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/scene/world/Material.h"

namespace platform {

class Camera;
class WorldDrawContext;

// Base of the components that draw in the world (sprites, lines). Renderers are
// drawn by every camera whose culling mask has their object's layer, ordered by
// sortingLayer, then sortingOrder, then from far to near.
class Renderer : public Component {
public:
    // The material shared with other renderers (the default one when none is set).
    const std::shared_ptr<Material>& sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of its material, made on first use; changes to it
    // show on this renderer only.
    const std::shared_ptr<Material>& material();
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

    int sortingLayer = 0;
    int sortingOrder = 0;

    // World-space box around what is drawn.
    virtual Bounds bounds() const = 0;
    // True when the bounds are inside the camera's view.
    bool IsVisibleFrom(const Camera& camera) const;

    virtual void Draw(WorldDrawContext& context) const = 0;

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& all();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> shared_;
    bool ownsMaterial_ = false;
};

}  // namespace platform
