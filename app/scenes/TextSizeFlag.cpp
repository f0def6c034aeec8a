/*
 * Declares the --text-size launch flag and, when a run is given it, turns its word into a step and
 * applies that step, through AppData's settings or straight to the scene style.
 */
#include "app/scenes/TextSizeFlag.h"

#include "app/scenes/SceneStyle.h"
#include "app/state/AppData.h"
#include "platform/core/Log.h"

namespace app {

namespace {
constexpr const char* kFlag = "--text-size";
}  // namespace

platform::FlagSpec TextSizeFlag() {
    return {kFlag, "STEP", "start at this text size: normal, large or largest (the corner menu changes it)"};
}

void UseTextSizeFlag(bool record) {
    const platform::LaunchOptions* o = platform::CurrentLaunchOptions();
    if (!o) return;
    auto it = o->extra.find(kFlag);
    if (it == o->extra.end()) return;
    const int step = scene_style::TextSizeFromName(it->second);
    // A negative step marks an unknown word; zero counts as a real size.
    if (step < 0) {
        platform::Debug::LogError("unknown text size '" + it->second + "' (normal, large or largest); keeping the visitor's own");
        return;
    }
    if (record) {
        AppData::Data().textSize = step;
        AppData::Data().ApplySettings();
    } else {
        scene_style::UseTextSize(step);
    }
}

}  // namespace app
