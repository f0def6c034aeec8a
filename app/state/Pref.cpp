/*
 * Gives the trail screens their pooled items, built-in resources and pin positions. The first
 * successful I() finds the scene's registry and runs Init, which makes the pools that the Get and
 * Disable methods share, so items are asked for through I(). The resource getters are static and
 * work without a registry. What cannot be found comes back as null or nullopt, and a missing
 * registry, graph or node is also logged as an error.
 */
#include "app/state/Pref.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/resources/Resources.h"
#include "toolkit/graph/KGraph.h"

namespace app {

using platform::Debug;

// The stored reference is tried first, so the scene search and Init run only when it gives
// nothing. A failed search is not remembered: the next call searches and logs again, and callers
// must be ready for null.
Pref* Pref::I() {
    if (Pref* p = _instance.get()) return p;
    Pref* found = platform::FindObjectOfType<Pref>();
    if (!found) {
        Debug::LogError("Pref: this scene has no registry");
        return nullptr;
    }
    _instance = found;
    found->Init();
    return found;
}

// Reads each PrefItem's template and picker at this moment, so the scene has to set them before
// the first I(). Running it again replaces the pools, and items already handed out are no longer
// in them.
void Pref::Init() {
    listCardPool = ItemPool(ListCardPref.objectTemplate, 0, ListCardPref.component);
    plectrumPool = ItemPool(tapestryPlectrumPref.objectTemplate, 0, tapestryPlectrumPref.component);
    collectableMenuPool = ItemPool(collectableMenuItemPref.objectTemplate, 0, collectableMenuItemPref.component);
    stickerPool = ItemPool(collectableStickerPref.objectTemplate, 0, collectableStickerPref.component);
    rateBoxPool = ItemPool(rateBoxItemPref.objectTemplate, 0, rateBoxItemPref.component);
    Debug::Log("Pool initialised", this);
}

// Entries whose component is gone are skipped. An empty `hide` means plain deactivation, so item
// kinds without SelfHide or SelfQuickHide still leave the screen.
void Pref::HideAll(ItemPool& pool, const std::function<void(platform::Component*)>& hide) {
    // Collected first: an item's own hide may hand control to code that asks for items again.
    std::vector<platform::Ref<platform::Component>> items = pool.pool;
    for (auto& r : items) {
        platform::Component* c = r.get();
        if (!c) continue;
        if (hide)
            hide(c);
        else
            c->gameObject()->SetActive(false);
    }
}

void Pref::DisableAllTapestryCards() { HideAll(listCardPool, ListCardPref.selfQuickHide); }
void Pref::DisableAllPlectrums() { HideAll(plectrumPool, tapestryPlectrumPref.selfHide); }
void Pref::DisableAllCollectableMenu() { collectableMenuPool.DissableAll(); }
void Pref::DisableAllStickers() { stickerPool.DissableAll(); }
void Pref::DisableAllRateBoxes() { rateBoxPool.DissableAll(); }

std::shared_ptr<platform::Sprite> Pref::GetTapestryCardSprite(std::string_view imageName) {
    return platform::Resources::Load<platform::Sprite>("TapestryImages", imageName);
}
std::shared_ptr<platform::Sprite> Pref::GetEnlargedImageSprite(std::string_view imageName) {
    return platform::Resources::Load<platform::Sprite>("EnlargedAV9Images", imageName);
}
std::shared_ptr<platform::Sprite> Pref::GetRegularImageSprite(std::string_view imageName) {
    return platform::Resources::Load<platform::Sprite>("RegularAV9Images", imageName);
}
std::shared_ptr<platform::Sprite> Pref::GetCollectableSprite(std::string_view imageName) {
    return platform::Resources::Load<platform::Sprite>("CollectableImages", imageName);
}
std::shared_ptr<platform::AudioClip> Pref::GetAudioFile(std::string_view audioName) {
    return platform::Resources::Load<platform::AudioClip>("Audio", audioName);
}

std::optional<Kest::KTranscript> Pref::GetTranscript(std::string_view audioName) {
    auto text = platform::Resources::Load<platform::TextAsset>("Audio", audioName);
    // A narration without a transcript is a normal case and stays silent; only a text that fails
    // to parse is logged.
    if (!text) return std::nullopt;
    std::string error;
    auto transcript = Kest::KTranscript::Parse(text->text(), &error);
    if (!transcript) platform::Debug::LogWarning("Transcript Audio/" + std::string(audioName) + ".txt: " + error);
    return transcript;
}

// Starts from the AV9 graph and changes it only for AV11 and AV10. For example, AV10 with index 3
// gives node 3 of kGraphAV10, or nullopt when that graph has no such node.
std::optional<platform::Vector3> Pref::getPlectrumPos(int kGraphIndex, AVType _AVType) const {
    const platform::Ref<Kest::KGraphObject>* which = &kGraphAV9;
    const char* trail = "AV9";
    if (_AVType == AVType::AV11) {
        which = &kGraphAV11;
        trail = "AV11";
    } else if (_AVType == AVType::AV10) {
        which = &kGraphAV10;
        trail = "AV10";
    }
    const Kest::KGraphObject* graph = which->get();
    if (!graph) {
        Debug::LogError(std::string("Pref: there is no pin graph for the trail ") + trail, this);
        return std::nullopt;
    }
    if (!graph->graph.HasNode(kGraphIndex)) {
        Debug::LogError("Pref: kGraphIndex " + std::to_string(kGraphIndex) + " is not a node of the " + trail +
                            " pin graph (" + std::to_string(graph->graph.NodeCount()) + " nodes); the pin is not placed",
                        this);
        return std::nullopt;
    }
    return graph->graph.GetNode(kGraphIndex);
}

// Pads single digits only: 9 gives "09", while 123 stays "123".
std::string Pref::IDToString(int id) { return id > 9 ? std::to_string(id) : "0" + std::to_string(id); }

}  // namespace app
