/*
 * Runs the UI's two steps in each frame, placing canvases first in both, since what follows works
 * from their placement.
 */
#include "platform/scene/ui/UISystem.h"

#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/ScrollRect.h"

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
    // Must follow the layout pass, whose new sizes can leave clamped content past its end.
    ScrollRect::UpdateAllAfterLayout();
}

}  // namespace platform
