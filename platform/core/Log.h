#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Events.h"

namespace platform {

class Object;

enum class LogType { Log, Warning, Error };

struct LogMessage {
    LogType type = LogType::Log;
    std::string message;
    std::string context;  // name of the context object, or ""
};

// The runtime's log: printed to standard error and delivered to subscribers.
struct Debug {
    static void Log(std::string_view message, const Object* context = nullptr);
    static void LogWarning(std::string_view message, const Object* context = nullptr);
    static void LogError(std::string_view message, const Object* context = nullptr);
    static void Write(LogType type, std::string_view message, const Object* context = nullptr);

    static Event<const LogMessage&>& logMessageReceived();
    // Tests silence the standard-error copy; subscribers still receive everything.
    // Outside text (a server's answer) as a log line may carry it: control bytes
    // and broken UTF-8 escaped as \xNN, cut after `maxBytes` with the whole size said.
    static std::string Excerpt(std::string_view text, size_t maxBytes = 300);

    static void SetPrintEnabled(bool enabled);
    static void SetMinimumPrintedType(LogType type);
    // While set on a worker thread, what that thread logs is kept in `into`
    // instead, for the main thread to write later (subscribers live on the main
    // thread). nullptr ends the capture.
    static void CaptureThisThread(std::vector<LogMessage>* into);
};

}  // namespace platform
