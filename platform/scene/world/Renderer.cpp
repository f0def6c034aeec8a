/*
 * Keeps the list of enabled renderers and gives each one either a shared material or its own copy.
 */
#include "platform/scene/world/Renderer.h"

#include "platform/core/LiveList.h"
#include "platform/scene/world/Camera.h"

namespace platform {

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
LiveList<Renderer>& Live() {
    static LiveList<Renderer> list;
    return list;
}
}  // namespace

const std::vector<Renderer*>& Renderer::all() { return Live().items(); }
void Renderer::OnEnable() { Live().Add(this); }
void Renderer::OnDisable() { Live().Remove(this); }

const std::shared_ptr<Material>& Renderer::sharedMaterial() const { return shared_ ? shared_ : Material::Default(); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    // The new material counts as shared, so the next material() call clones it instead of exposing
    // it to changes.
    ownsMaterial_ = false;
}

const std::shared_ptr<Material>& Renderer::material() {
    if (!ownsMaterial_) {
        shared_ = sharedMaterial()->Clone();
        ownsMaterial_ = true;
    }
    return shared_;
}

bool Renderer::IsVisibleFrom(const Camera& camera) const {
    return GeometryUtility::TestPlanesAABB(GeometryUtility::CalculateFrustumPlanes(camera), bounds());
}

}  // namespace platform
