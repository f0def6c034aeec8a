/*
 * Places root canvases twice a frame, before pointers are processed and again before layout,
 * because both read the root rectangles; scroll views come last since they depend on the laid-out
 * content sizes.
 */
#include "platform/ui/UISystem.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"

namespace platform {

namespace {
void PlaceCanvases() {
    auto canvases = Canvas::all();
    for (Canvas* c : canvases) c->UpdateRootPlacement();
}
}  // namespace

void UISystem::EarlyUpdate() {
    PlaceCanvases();
    if (EventSystem* es = EventSystem::current()) es->Process();
}

void UISystem::PreRender() {
    PlaceCanvases();
    LayoutRebuilder::RunPass();
    ScrollRect::UpdateAllAfterLayout();
}

}  // namespace platform
