// Log text on the developer console: whatever a message holds, the label shows
// exactly those characters, in no style of the message's making.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/services/render/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string_view message(reinterpret_cast<const char*>(data), size);
    platform::TextSettings settings;
    const std::string escaped = platform::TextLayout::EscapeRichText(message);
    std::u32string shown;
    for (const auto& run : platform::TextLayout::Parse(escaped, settings)) {
        fuzz::Check(!run.bold && !run.italic && !run.hasColor && run.size == settings.fontSize,
                    "a message's markup never styles it");
        shown += run.text;
        fuzz::Check(!run.lineBreakAfter, "a message's markup never breaks a line");
    }
    std::u32string plain;
    for (const auto& run : platform::TextLayout::Parse(message, platform::TextSettings{.richText = false}))
        plain += run.text;
    fuzz::Check(shown == plain, "the label shows the message's own characters");
    return 0;
}
