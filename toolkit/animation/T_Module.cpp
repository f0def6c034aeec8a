/*
 * Gives modules their fallback Link, which logs and reports failure, their kind name, and the step
 * from an apply result to a message.
 */
#include "toolkit/animation/T_Module.h"

#include <typeinfo>

#include "platform/core/Log.h"

bool T_Module::Link(platform::Component* /*host*/) {
    platform::Debug::Log("T_Module Link");
    return false;
}

// The dereferenced this makes typeid yield the derived class, so messages name the concrete
// module.
std::string T_Module::ModuleName() const { return KindName(typeid(*this)); }

// Done matches neither branch and stays silent.
void T_Module::Report(module_targets::ApplyResult result) const {
    if (result == module_targets::ApplyResult::MissingTarget) ReportMissingTarget();
    else if (result == module_targets::ApplyResult::ArrayMismatch) ReportArrayMismatch();
}
