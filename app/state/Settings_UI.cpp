/*
 * Passes each settings action straight on: clearing to Data_Controller, restarting to the
 * SceneManager.
 */
#include "app/state/Settings_UI.h"

#include "app/state/Data_Controller.h"
#include "platform/core/Scene.h"

namespace app {

void Settings_UI::ClearAppData() { Data_Controller::ClearData(); }

void Settings_UI::RestartScene() { platform::SceneManager::LoadScene(0); }

}  // namespace app
