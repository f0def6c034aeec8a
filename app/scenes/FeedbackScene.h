#pragma once

namespace platform {
class Scene;
}

namespace app {

// The guide's feedback survey (build index 4), reached from the corner menu;
// its back control returns to the main scene.
void BuildFeedbackScene(platform::Scene& scene);

// The feedback station's scenes: its splash page (build index 0), which starts
// the survey on a tap, and the survey (build index 1), which returns to the
// splash page after a submission or a while without a press.
void BuildStationSplashScene(platform::Scene& scene);
void BuildStationSurveyScene(platform::Scene& scene);

}  // namespace app
