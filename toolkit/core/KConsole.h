#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/ui/KBUI_LayoutBase.h"

namespace Kest::DeveloperTools::Console {

// The log's kinds as the console knows them (the runtime's own log has the
// first, third and fourth).
enum class LogKind { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct Log {
    std::string message;  // "<color=NAME>" + text + "</color>"
    std::string stackTrace;
    LogKind type = LogKind::Log;
    // What the label shows: the text itself and its colour name.
    std::string text;
    std::string colour;
};

// The last few log messages on screen, coloured by kind, so that testers see
// errors on a device. Messages are shown as plain text: markup in them never
// renders.
class KConsole : public platform::Component {
public:
    platform::Ref<KBUI_LayoutBase> resizer;
    platform::Ref<platform::RichTextLabel> consoleOutput;
    // The queue is trimmed when it reaches this size; below 2 it counts as 2,
    // so the newest message always shows.
    int32_t scrollbackSize = 5;
    bool ShowLog = true;
    bool ShowWarning = true;
    bool ShowError = true;

    void HandleLog(const std::string& message, const std::string& stackTrace, LogKind type);
    void ClearConsole();

    const std::deque<Log>& queue() const { return queue_; }
    static const char* ColourName(LogKind type);
    static LogKind KindOf(platform::LogType type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Shown(LogKind type) const;
    void Redraw();
    void Layout();

    std::deque<Log> queue_;
    platform::ListenerId listener_ = 0;
    bool listening_ = false;
    bool redrawing_ = false;
};

}  // namespace Kest::DeveloperTools::Console
