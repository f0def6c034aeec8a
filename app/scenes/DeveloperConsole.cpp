/*
 * Puts a text log panel along the bottom of the screen when the deployment settings ask for it.
 * The settings are read first, so nothing is created while the flag is off. One root object
 * carries the canvas, the console component and the panel, so keeping that root keeps the whole
 * console.
 */
#include "app/scenes/DeveloperConsole.h"

#include "app/scenes/SceneStyle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/core/KConsole.h"

namespace app {

namespace st = scene_style;

bool AddDeveloperConsoleIfSet() {
    if (!platform::Settings::Load<DeveloperConsoleSettings>("Developer console").developerConsole) return false;
    platform::GameObject* root = platform::CreateUIObject("DeveloperConsole")->gameObject();
    auto* canvas = root->AddComponent<platform::Canvas>();
    canvas->sortingOrder = 100;  // over every page and cover
    platform::RectTransform* panel = platform::CreateUIObject("Panel", root);
    // Spans the bottom edge: a width delta of 0 keeps the parent's full width, and the bottom
    // pivot makes the 360 units of height grow upwards.
    panel->SetAnchors({0, 0}, {1, 0});
    panel->SetPivot({0.5f, 0});
    panel->SetSizeDelta({0, 360});
    platform::Image* back = st::UIImage(panel->gameObject(), "");
    back->SetColor(st::Hex(0x1E2038, 0.82f));
    back->raycastTarget = false;  // testers still use the guide under it
    platform::RectTransform* text = st::Stretched("Output", panel->gameObject());
    text->SetOffsetMin({st::space::s, st::space::s});
    text->SetOffsetMax({-st::space::s, -st::space::s});
    platform::RichTextLabel* label = st::Label(text->gameObject(), "", 24, st::linen);
    auto* console = root->AddComponent<Kest::DeveloperTools::Console::KConsole>();
    console->consoleOutput = label;
    console->scrollbackSize = 6;
    // Nothing here looks for an earlier console, so call this once per run.
    platform::DontDestroyOnLoad(root);
    return true;
}

}  // namespace app
