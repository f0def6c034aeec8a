#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Collider2D;
class Image;
}  // namespace platform

namespace Kest {
class KMoveDragDropUI;
}

class KToggle;

namespace app {

// A collected sticker placed on the kids' trail's collectables view: dragged
// with one finger, and gone back to the pool when let go over the bin.
class CollectableSticker : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<platform::Image> stickerImage;
    platform::Ref<KToggle> imageToggle;
    platform::Ref<Kest::KMoveDragDropUI> KMoveDragDrop;
    Action onDeleteHover;
    Action onDeleteHoverLeave;
    Action onClick;
    Action onStickerRelease;

    void SetData(const std::string& image, platform::Collider2D* colldier, Action onHover, Action onHoverLeave,
                 Action onStickerClick, Action releaseSticker);
    void ShowSticker();
    void StickerTouched();
    void StickerReleased();
    void OnDeleteHover();
    void OnDeleteHoverLeave();
    // On the bin: hides, then leaves the view (back to the pool); elsewhere nothing.
    void DisableSticker();

    // The template's connections: touch, release and the bin area to the operations above.
    void LinkDragEvents();
};

}  // namespace app
