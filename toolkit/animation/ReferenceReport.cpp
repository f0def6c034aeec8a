/*
 * Logs a component's missing reference once per report object and turns type information into
 * readable names for such messages.
 */
#include "toolkit/animation/ReferenceReport.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

void ReferenceReport::Once(const std::string& who, const char* problem) const {
    if (reported_) return;
    // Set before logging, and mutable so that const owners can report; later calls return at once,
    // even for a different problem.
    reported_ = true;
    platform::Component* host = owner_.get();
    std::string where = host && host->gameObject() ? host->gameObject()->GetPath() : std::string("an unknown object");
    platform::Debug::LogError(who + " on " + where + " " + problem + "; skipped", host);
}

std::string KindName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as deleter. If it fails, the
    // raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}
