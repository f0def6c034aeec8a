// The desktop window has no bridge to a screen reader: the tree is only kept.
#include "platform/services/device/ScreenReader.h"

namespace platform {

bool ScreenReaderPage() { return false; }
void ScreenReaderPublish(const std::vector<ScreenReaderNode>&, uint64_t) {}
void ScreenReaderSay(const std::string&) {}

}  // namespace platform
