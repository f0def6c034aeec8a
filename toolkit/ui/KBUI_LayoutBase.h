#pragma once

#include <concepts>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"

namespace Kest {

// Base of the resizers: screens fill their content first and ask for a layout
// once the new texts have been measured (at the end of this frame, of the
// second frame, after some seconds, or at once).
class KBUI_LayoutBase : public platform::Component {
public:
    using Action = std::function<void()>;
    using SizeAction = std::function<void(platform::Vector2)>;

    bool runOnLaunch = true;
    bool runDelayedLaunch = false;
    bool linkOnInit = false;
    platform::KestEvent OnLayoutChanged;
    platform::Ref<platform::Canvas> MainParentCanvas;
    platform::Vector2 lastSize;

    virtual void InitLayout();
    virtual void InitLayout(Action onTempEnd);
    // Reports a size instead of applying it; nothing in the base.
    virtual void InitLayout(SizeAction onTempEnd);
    virtual void Link();

    platform::TaskHandle InitAtEndOfFrame();
    platform::TaskHandle InitAtEndOfFrame(Action onTempEnd);
    platform::TaskHandle InitAtEndOfSecondFrame();
    platform::TaskHandle InitAtEndOfSecondFrame(Action onTempEnd);
    platform::TaskHandle InitAtEndOfSeconds(float seconds);
    platform::TaskHandle InitAtEndOfSeconds(float seconds, Action onTempEnd);

protected:
    void Awake() override;
    void Start() override;

private:
    platform::FrameTask AfterFrameEnds(int frames, Action onTempEnd);
};

class KUI_TextProResize;

// Grows a rectangle to enclose the visible rectangles below it.
class KUI_ContentResize : public KBUI_LayoutBase {
public:
    using KBUI_LayoutBase::InitLayout;

    platform::Ref<platform::RectTransform> resizeTarget;
    float verticalPadding = 0;
    float horizontalPadding = 0;
    bool lookRecursivly = true;
    bool Horizontal = false;
    bool Vertical = true;
    bool shouldDebug = false;
    std::vector<platform::Ref<KUI_TextProResize>> changingText;
    std::vector<platform::Ref<KUI_ContentResize>> changingAreas;

    void Link() override;
    void InitLayout() override;
    // Candidates are the direct children of this object when not recursive.
    // (A template, so that a lambda never reads as a flag.)
    template <class B>
        requires std::same_as<B, bool>
    void InitLayout(B initializeChildren) {
        Resize(initializeChildren, gameObject());
    }
    void InitChildrenOnly();
    virtual void SetSize(platform::Vector2 newSize);
    void SetSize(float width, float height) { SetSize(platform::Vector2{width, height}); }

private:
    void Resize(bool initializeChildren, platform::GameObject* directParent);
    platform::RectTransform* Target();
};

// Grows a text box to the height of its text.
class KUI_TextProResize : public KBUI_LayoutBase {
public:
    using KBUI_LayoutBase::InitLayout;

    float verticalPadding = 0;
    platform::Ref<platform::RichTextLabel> textBox;
    platform::Ref<platform::RectTransform> targetRect;

    void InitLayout() override;
    // Hands the size over instead of resizing.
    void InitLayout(SizeAction onTempEnd) override;

private:
    bool LookUp();
    float WantedHeight() const;
};

// Logs what it knows of its image; changes nothing.
class KUI_ImageResize : public KBUI_LayoutBase {
public:
    using KBUI_LayoutBase::InitLayout;

    platform::Ref<platform::Image> target;
    platform::Ref<platform::RectTransform> targetRect;

    void Link() override;
    void InitLayout() override;
};

}  // namespace Kest
