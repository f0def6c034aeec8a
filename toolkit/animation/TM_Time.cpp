#include "toolkit/animation/TM_Time.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

using platform::Mathf;
using platform::Time;

// The runtime has no separate physics step to set: its fixed step is the frame
// clock, so fixedOff / fixedOn are recorded but only the time scale is driven.
void TM_Time_Scale::Execute(float progress) {
    if (!enabled) return;
    float c = Factor(progress);
    Time::SetTimeScale(Mathf::LerpUnclamped(timeOff, timeOn, c));
}

void TM_Time_Scale::SetOff() {
    timeOff = Time::timeScale();
    fixedOff = Time::fixedDeltaTime();
}

void TM_Time_Scale::SetOn() {
    timeOn = Time::timeScale();
    fixedOn = Time::fixedDeltaTime();
}
