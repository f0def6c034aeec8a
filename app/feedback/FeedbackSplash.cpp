/*
 * Runs the splash page's pulse as a chain of waits and fades: After waits, FadeScreen hides the
 * toggle and shows it again, and the last callback starts the next wait. A new wait therefore
 * begins only after the fade in has reported back. Without a toggle the chain stops at its first
 * fade.
 */
#include "app/feedback/FeedbackSplash.h"

#include "app/scenes/StationScenes.h"
#include "app/state/SceneChanger.h"
#include "toolkit/animation/KToggle.h"

namespace app {

void FeedbackSplash::Start() { StartCoroutine(After(delay)); }

void FeedbackSplash::GoToFeedbackPage() { SceneChanger::LoadScene(StationScene::Survey); }

platform::FrameTask FeedbackSplash::After(float seconds) {
    co_await platform::WaitForSeconds(seconds);
    FadeScreen();
}

void FeedbackSplash::FadeScreen() {
    KToggle* fade = fadeScreenToggle.get();
    if (!fade) return;
    // The callbacks can run after the page or the toggle has gone, so they hold Refs and look both
    // up again.
    platform::Ref<FeedbackSplash> self(this);
    platform::Ref<KToggle> ref(fade);
    fade->Hide([self, ref] {
        KToggle* f = ref.get();
        if (!f) return;
        f->Show([self] {
            // The wait is this page's own task: it ends with the page.
            if (FeedbackSplash* me = self.get(); me && me->fadeOn) me->StartCoroutine(me->After(me->delay));
        });
    });
}

}  // namespace app
