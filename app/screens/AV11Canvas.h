#pragma once

#include <functional>
#include <memory>

#include "app/screens/TrailPages.h"
#include "app/state/TrailData.h"
#include "platform/core/Object.h"

namespace platform {
class Collider2D;
class GameObject;
class Image;
class RichTextLabel;
}  // namespace platform

namespace Kest {
class KTouchManagerBase;
class KUI_ContentResize;
}  // namespace Kest

class KToggle;

namespace app {

class Pref;

// The kids' trail page: a panel's splash with its clue and the way to the
// sticker camera scene, and the collectables view where collected stickers are
// placed, dragged, binned and posed for a selfie, with its one-time prompts.
class AV11Canvas : public KidsTrailPage {
public:
    using Action = std::function<void()>;
    static constexpr float SidePanelDelay = 0.25f;
    static constexpr float QuickSidePanelDelay = 0.5f;
    static constexpr float HTUPromptTime = 5.0f;
    static constexpr int HandLoops = 2;

    platform::Ref<KToggle> splashCanvasToggle;
    platform::Ref<platform::RichTextLabel> tapestryTrailID, tapestryID, clueText;
    platform::Ref<platform::Image> panelImage;
    platform::Ref<KToggle> backgroundToggle;
    platform::Ref<KToggle> sidePanelToggle;
    platform::Ref<Kest::KUI_ContentResize> resizer;
    platform::Ref<KToggle> emptyListToggle;
    platform::Ref<KToggle> binToggle, binPropmt;
    platform::Ref<platform::Collider2D> colliderTrigger;
    platform::Ref<KToggle> deleteHoverToggle;
    platform::Ref<KToggle> HTUPrompt;
    platform::Ref<KToggle> dragPinchPromptToggle, HandRotateFadeToggle, HandRotateLoopToggle;
    platform::Ref<platform::GameObject> touchDisableImage;
    bool collectablesEmpty = true;
    platform::Ref<Kest::KTouchManagerBase> touchBase;
    platform::Ref<Pref> pref;
    std::shared_ptr<KidsTrailData> data;

    void Setdata(std::shared_ptr<KidsTrailData> data) override;
    void FillCollectableList(const AV11Data& data) override;
    void ShowSplash() override;
    void ShowSplash(Action callback);
    void QuickShowSplash() override;
    void HideSplash();
    void ShowCollectable() override;
    void QuickShowCollectable() override;
    void HideCollectable();
    void OnPanelShow();
    void OnPanelHide();
    void OnHide();
    void GoToARScene();
    void SetSelectedARTapestry(std::shared_ptr<KidsTrailData> data);
    void ShowBin();
    void HideBin();
    void ShowDeleteCircle();
    void HideDeleteCircle();
    void HidePrompts();
    // Places the panel's sticker on the view.
    void OnCollectableClicked(const std::shared_ptr<KidsTrailData>& panel);

protected:
    void Awake() override;

private:
    Pref* Registry();
};

}  // namespace app
