#include "toolkit/animation/T_Module.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/Log.h"

bool T_Module::Link(platform::Component* /*host*/) {
    platform::Debug::Log("T_Module Link");
    return false;
}

std::string T_Module::ModuleName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void T_Module::Report(const char* problem) const {
    if (reported_) return;
    reported_ = true;
    platform::Component* host = owner_.get();
    std::string where = host && host->gameObject() ? host->gameObject()->GetPath() : std::string("an unknown object");
    platform::Debug::LogError(ModuleName() + " on " + where + " " + problem + "; skipped", host);
}

void T_Module::Report(module_targets::ApplyResult result) const {
    if (result == module_targets::ApplyResult::MissingTarget) ReportMissingTarget();
    else if (result == module_targets::ApplyResult::ArrayMismatch) ReportArrayMismatch();
}
