/*
 * Connects a draggable sticker to callbacks supplied by its owner. LinkDragEvents routes the drag
 * component's events into the methods here, which forward them to whatever SetData stored last.
 * The callbacks are looked up when an event fires, so a reused sticker takes new ones without
 * being linked again.
 */
#include "app/screens/CollectableSticker.h"

#include "app/screens/Hiding.h"
#include "app/state/Pref.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Quaternion.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/world/Collider2D.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KTouchUIMove.h"

namespace app {

void CollectableSticker::SetData(const std::string& image, platform::Collider2D* colldier, Action onHover,
                                 Action onHoverLeave, Action onStickerClick, Action releaseSticker) {
    if (stickerImage) stickerImage->SetSprite(Pref::GetCollectableSprite(image));
    if (auto* drag = KMoveDragDrop.get()) {
        drag->triggerCollider = colldier;
        // A sticker back from the bin left it while inactive; it starts off the bin.
        drag->isTriggered = false;
    }
    // A reused sticker may still have the placement of its last use, so position, scale and
    // rotation return to neutral under its current parent.
    transform()->SetLocalPosition({0, 0, 0});
    transform()->SetLocalScale({1, 1, 1});
    transform()->SetLocalRotation(platform::Quaternion::identity());
    onDeleteHover = std::move(onHover);
    onDeleteHoverLeave = std::move(onHoverLeave);
    onClick = std::move(onStickerClick);
    onStickerRelease = std::move(releaseSticker);
}

void CollectableSticker::ShowSticker() {
    if (imageToggle) imageToggle->Show();
}

void CollectableSticker::StickerTouched() {
    platform::Debug::Log("Touched", this);
    if (onClick) onClick();
}

void CollectableSticker::StickerReleased() {
    if (onStickerRelease) onStickerRelease();
}

void CollectableSticker::OnDeleteHover() {
    if (onDeleteHover) onDeleteHover();
}

void CollectableSticker::OnDeleteHoverLeave() {
    if (onDeleteHoverLeave) onDeleteHoverLeave();
}

void CollectableSticker::DisableSticker() {
    auto* drag = KMoveDragDrop.get();
    // isTriggered is true while the sticker is over the bin, so a release elsewhere ends here.
    if (!drag || !drag->isTriggered) return;
    HideThenDeactivate(imageToggle.get(), gameObject());
}

void CollectableSticker::LinkDragEvents() {
    auto* drag = KMoveDragDrop.get();
    if (!drag) return;
    drag->onTouch.AddPersistentListener([this] { StickerTouched(); }, this);
    drag->onTouchRelease.AddPersistentListener(
        [this] {
            // The owner is told first, while the object is still active: without an image toggle,
            // DisableSticker switches it off at once.
            StickerReleased();
            DisableSticker();
        },
        this);
    drag->onDragAreaTriggered.AddPersistentListener([this] { OnDeleteHover(); }, this);
    drag->onDragAreaUnTriggered.AddPersistentListener([this] { OnDeleteHoverLeave(); }, this);
}

}  // namespace app
