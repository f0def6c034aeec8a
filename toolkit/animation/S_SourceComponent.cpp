/*
 * Holds the two bodies kept out of the headers: the base Init, which hands back a plain record
 * that stores no value, and the quaternion blend.
 */
#include "toolkit/animation/S_SourceComponent.h"

#include "toolkit/animation/TM_Transform.h"

void S_SourceComponent::Init(platform::Component*, std::unique_ptr<S_VarModule>& varModule) {
    varModule = std::make_unique<S_VarModule>();
}

platform::Quaternion SVR_Access<platform::Quaternion>::Blend(platform::Quaternion a, platform::Quaternion b, float c) {
    return NlerpUnclamped(a, b, c);
}
