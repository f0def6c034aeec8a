#pragma once

#include <string>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

// Scenes set references in their builders; one that is missing is logged once,
// naming the component it belongs to, and the owner skips it quietly after that.
class ReferenceReport {
public:
    void SetOwner(platform::Component* owner) { owner_.Reset(owner); }
    platform::Component* owner() const { return owner_.get(); }
    // "<who> on <object path> <problem>; skipped"
    void Once(const std::string& who, const char* problem) const;

private:
    platform::Ref<platform::Component> owner_;
    mutable bool reported_ = false;
};

// Readable name of a concrete kind, for these messages.
std::string KindName(const std::type_info& type);
