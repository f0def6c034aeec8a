/*
 * Builds a bare scene holding an event system and one canvas, with a linen background and the
 * title centred over it in ink. Nothing is created until the returned builder runs.
 */
#include "app/scenes/PlaceholderScene.h"

#include "app/scenes/SceneStyle.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"

namespace app {

platform::SceneBuilder PlaceholderScene(std::string title) {
    // The title is captured by copy, because the builder runs after this function's own parameter
    // is gone.
    return [title](platform::Scene&) {
        platform::GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
        platform::GameObject* page = platform::CreateUIObject(title + "Canvas")->gameObject();
        page->AddComponent<platform::Canvas>()->uiScaleMode = platform::ScaleMode::Expand;
        page->AddComponent<platform::GraphicRaycaster>();
        // The background is made before the label, so the label, a later sibling, draws over it.
        scene_style::UIImage(scene_style::Stretched("Background", page)->gameObject(), "")
            ->SetColor(scene_style::linen);
        auto* label = scene_style::Stretched("Title", page)->gameObject()->AddComponent<platform::Text>();
        label->SetText(title);
        label->SetFontSize(96);
        label->alignment = platform::TextAnchor::MiddleCenter;
        label->SetColor(scene_style::ink);
    };
}

}  // namespace app
