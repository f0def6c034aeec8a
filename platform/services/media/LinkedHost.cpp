// Only in programs that link the module's objects in (tests, tools), never in
// the module: the module's code gets the program's table as the program starts,
// so that it can be called directly as well as through Media().
#include "platform/services/media/MediaModule.h"

namespace {

[[maybe_unused]] const bool handedOver = quillmoor_media_module(&platform::MediaHostTable()) != nullptr;

}  // namespace
