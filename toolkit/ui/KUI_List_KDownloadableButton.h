#pragma once

#include <memory>
#include <string>

#include "platform/services/render/Sprite.h"
#include "platform/scene/ui/Image.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"

namespace Kest {

// An entry of a download list: a tap slides its confirm button in or out; the
// confirm button runs the entry's action. While it loads the entry takes no tap.
class KUI_List_KDownloadableButton : public KUI_ButtonText {
public:
    platform::Ref<KUI_ButtonText> confirmButton;
    std::shared_ptr<platform::Sprite> moreOptionsIcon;
    std::shared_ptr<platform::Sprite> downloadIcon;
    platform::Ref<platform::Image> mainIcon;
    platform::Ref<KToggle> confirmToggle;
    platform::Ref<KToggle> downloadProgress;

    void Set(const std::string& Name, bool downloaded, Action onClick);
    void OnButtonCliked() override;
    void Confirmed();
    void StartLoading();
    void FinishLoading();

protected:
    void Awake() override;

private:
    Action action_;
};

}  // namespace Kest
