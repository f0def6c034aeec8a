#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/AVType.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "toolkit/core/KPool.h"
#include "toolkit/ui/KUI_Transcript.h"

namespace platform {
class AudioClip;
class Canvas;
class GraphicRaycaster;
class ObjectTemplate;
class RectTransform;
class Sprite;
}  // namespace platform

namespace Kest {
class KGraphObject;
}

namespace app {

// The template of one kind of pooled item, and how to reach the item's
// component on a copy. The registry hands items out as components, so it does
// not depend on the screens that define the item classes; the scene that sets
// the template names the kind: PrefItem::Of<TapastryListCard>(cardTemplate).
struct PrefItem {
    std::shared_ptr<const platform::ObjectTemplate> objectTemplate;
    // The item on a fresh copy; unset, the copy's root transform stands for it.
    Kest::KPoolPicker<platform::Component> component;
    // The item's own way of leaving the screen (SelfHide, SelfQuickHide), when its kind has one.
    std::function<void(platform::Component*)> selfHide;
    std::function<void(platform::Component*)> selfQuickHide;

    template <class T> static PrefItem Of(std::shared_ptr<const platform::ObjectTemplate> tmpl) {
        PrefItem item;
        item.objectTemplate = std::move(tmpl);
        item.component = [](platform::GameObject& g) -> platform::Component* { return g.GetComponent<T>(); };
        if constexpr (requires(T& t) { t.SelfHide(); })
            item.selfHide = [](platform::Component* c) {
                if (auto* t = dynamic_cast<T*>(c)) t->SelfHide();
            };
        if constexpr (requires(T& t) { t.SelfQuickHide(); })
            item.selfQuickHide = [](platform::Component* c) {
                if (auto* t = dynamic_cast<T*>(c)) t->SelfQuickHide();
            };
        return item;
    }
};

// The main scene's registry: pools of the items the trail screens show in
// varying numbers, the built-in sprites and sounds the trail texts name, pin
// positions on the trails' map graphs, and the two-digit panel number.
class Pref : public platform::Component {
public:
    using ItemPool = Kest::KPool<platform::Component>;

    PrefItem ListCardPref;
    ItemPool listCardPool;
    platform::Ref<platform::RectTransform> listCardParent;

    PrefItem tapestryPlectrumPref;
    ItemPool plectrumPool;
    platform::Ref<platform::Transform> tapestryPlectrumParent;

    PrefItem collectableMenuItemPref;
    ItemPool collectableMenuPool;
    platform::Ref<platform::RectTransform> collectableMenuParent;

    PrefItem collectableStickerPref;
    ItemPool stickerPool;
    platform::Ref<platform::RectTransform> stickerParent;

    PrefItem rateBoxItemPref;
    ItemPool rateBoxPool;
    platform::Ref<platform::RectTransform> rateBoxParent;
    platform::Ref<platform::Canvas> rateBoxCanvas;

    platform::Ref<Kest::KGraphObject> kGraphAV9;
    platform::Ref<Kest::KGraphObject> kGraphAV10;
    platform::Ref<Kest::KGraphObject> kGraphAV11;

    platform::Ref<platform::GraphicRaycaster> AV9CanvasRaycast;
    platform::Ref<platform::GraphicRaycaster> AV11CanvasRaycast;

    // The registry of the loaded scenes, found (and its pools made) on first use
    // after each load; none, with an error, in a scene without one.
    static Pref* I();

    // Makes the five pools, empty and without a parent.
    void Init();

    // Items: not active, possibly still at the scene root; the caller moves them
    // under their parent (keeping local placement) and activates them.
    template <class T = platform::Component> T* GetTapestryListCard() { return As<T>(listCardPool.GetInactiveObject()); }
    template <class T = platform::Component> T* GetTapestryPlectrum() { return As<T>(plectrumPool.GetInactiveObject()); }
    template <class T = platform::Component> T* GetCollectableMenuItem() {
        return As<T>(collectableMenuPool.GetInactiveObject());
    }
    template <class T = platform::Component> T* GetSticker() { return As<T>(stickerPool.GetInactiveObject()); }
    template <class T = platform::Component> T* GetRateBox() { return As<T>(rateBoxPool.GetInactiveObject()); }

    // Cards vanish at once; pins hide with their transition, then deactivate.
    void DisableAllTapestryCards();
    void DisableAllPlectrums();
    void DisableAllCollectableMenu();
    void DisableAllStickers();
    void DisableAllRateBoxes();

    // Built-in resources by the names the trail texts give; none when absent.
    static std::shared_ptr<platform::Sprite> GetTapestryCardSprite(std::string_view imageName);
    static std::shared_ptr<platform::Sprite> GetEnlargedImageSprite(std::string_view imageName);
    static std::shared_ptr<platform::Sprite> GetRegularImageSprite(std::string_view imageName);
    static std::shared_ptr<platform::Sprite> GetCollectableSprite(std::string_view imageName);
    static std::shared_ptr<platform::AudioClip> GetAudioFile(std::string_view audioName);
    // The timed transcript beside a narration ("Audio/<name>.txt"); none when
    // there is none or it does not read (logged).
    static std::optional<Kest::KTranscript> GetTranscript(std::string_view audioName);

    // Where a panel's pin stands: node kGraphIndex of the trail's graph (AV11,
    // AV10; the audio trail's for anything else). The index comes from the
    // content text, so one outside the graph is an error and gives none.
    std::optional<platform::Vector3> getPlectrumPos(int kGraphIndex, AVType _AVType) const;

    // Two digits at least: 7 -> "07", 10 -> "10".
    static std::string IDToString(int id);

private:
    template <class T> static T* As(platform::Component* c) {
        if constexpr (std::is_same_v<T, platform::Component>)
            return c;
        else
            return dynamic_cast<T*>(c);
    }
    static void HideAll(ItemPool& pool, const std::function<void(platform::Component*)>& hide);

    static inline platform::Ref<Pref> _instance;
};

}  // namespace app
