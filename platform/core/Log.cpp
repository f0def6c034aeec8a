/*
 * Builds one log message and sends it one of two ways. With a capture set on the calling thread,
 * the message goes into that thread's list and nothing else happens; otherwise it is printed to
 * standard error if the settings allow and then handed to subscribers. The short logging calls all
 * pass through Write. Excerpt stands apart and turns outside text into a bounded, printable line.
 */
#include "platform/core/Log.h"

#include <cstdio>

#include "platform/core/Object.h"

namespace platform {

namespace {
bool g_print = true;
LogType g_minimum = LogType::Log;
// Separate for each thread, so a capture on one worker leaves the others logging as usual. The
// list belongs to the caller and must outlive the capture.
thread_local std::vector<LogMessage>* t_capture = nullptr;
}  // namespace

Event<const LogMessage&>& Debug::logMessageReceived() {
    static Event<const LogMessage&> e;
    return e;
}

void Debug::SetPrintEnabled(bool enabled) { g_print = enabled; }
void Debug::SetMinimumPrintedType(LogType type) { g_minimum = type; }

void Debug::CaptureThisThread(std::vector<LogMessage>* into) { t_capture = into; }

void Debug::Write(LogType type, std::string_view message, const Object* context) {
    LogMessage m;
    m.type = type;
    m.message = std::string(message);
    // Captured messages return before the context is looked at, so their context stays empty.
    if (t_capture) {
        t_capture->push_back(std::move(m));
        return;
    }
    if (context && !context->IsDestroyed()) m.context = context->name();
    // The minimum type holds back the printed copy alone; Invoke below runs either way.
    if (g_print && static_cast<int>(type) >= static_cast<int>(g_minimum)) {
        const char* kind = type == LogType::Error ? "error" : (type == LogType::Warning ? "warning" : "info");
        if (m.context.empty())
            std::fprintf(stderr, "[%s] %s\n", kind, m.message.c_str());
        else
            std::fprintf(stderr, "[%s] %s (%s)\n", kind, m.message.c_str(), m.context.c_str());
    }
    logMessageReceived().Invoke(m);
}

void Debug::Log(std::string_view message, const Object* context) { Write(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) { Write(LogType::Warning, message, context); }
void Debug::LogError(std::string_view message, const Object* context) { Write(LogType::Error, message, context); }

std::string Debug::Excerpt(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t i = 0;
    auto hex = [&](unsigned char c) {
        static const char* digits = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    // The limit counts escaped output and is tested before each step, so a last escape can run
    // past it: at 299 of 300 bytes, a four-byte \x1b still goes in, giving 303.
    while (i < text.size() && out.size() < maxBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\n' || c == '\t' || c == '\r') {
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
            ++i;
            continue;
        }
        // A whole UTF-8 sequence of 2 to 4 bytes is kept as it is.
        const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            hex(c);
            ++i;
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

}  // namespace platform
