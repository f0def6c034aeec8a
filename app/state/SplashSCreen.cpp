/*
 * Clears the return page in the saved record, then starts the opening transition.
 */
#include "app/state/SplashSCreen.h"

#include "app/state/AppData.h"
#include "app/state/SceneChanger.h"
#include "toolkit/animation/KToggle.h"

namespace app {

void SplashSCreen::Awake() {
    AppData::Data().retutnFromPage = AVType::NULL_;
    AppData::SaveData();
}

void SplashSCreen::Start() {
    if (KToggle* t = tMain.get()) {
        // Puts the toggle in its shown state first, giving Hide something to leave.
        t->QuickShowNoCallbacks();
        t->Hide();
    }
}

void SplashSCreen::GoToScene(int ID) { SceneChanger::LoadScene(ID); }

}  // namespace app
