#include "platform/core/Log.h"

#include <cstdio>

#include "platform/core/Object.h"

namespace platform {

namespace {
bool g_print = true;
LogType g_minimum = LogType::Log;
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
    if (t_capture) {
        t_capture->push_back(std::move(m));
        return;
    }
    if (context && !context->IsDestroyed()) m.context = context->name();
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

}  // namespace platform
