#pragma once

#include <vector>

#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/animation/TM_Color.h"
#include "toolkit/animation/T_Module.h"

// Sprite renderer modules: drawn size and the colour modules on its colour.

struct SPColorTarget {
    using Target = platform::SpriteRenderer;
    static constexpr const char* tag = "SP";
    static constexpr bool gradientHardLinkSelfOnly = false;
    static platform::Color Get(const platform::SpriteRenderer& s) { return s.color(); }
    static void Set(platform::SpriteRenderer& s, platform::Color c) { s.SetColor(c); }
};
QM_COLOR_MODULES(SP, SPColorTarget);

// Link sets the renderer to the sliced draw mode, where the size applies.
class TM_SP_Size : public T_Module {
public:
    platform::Ref<platform::SpriteRenderer> imgSrc;
    platform::Vector2 sizeOff;
    platform::Vector2 sizeOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// Every sprite renderer; their draw modes are left as they are.
class TM_SP_Size_R : public T_Module {
public:
    std::vector<platform::Ref<platform::SpriteRenderer>> imgSrc;
    std::vector<platform::Vector2> sizeOff;
    std::vector<platform::Vector2> sizeOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};
