/*
 * Mirrors the runtime's log into an on-screen label. While enabled, a listener passes each message
 * to HandleLog, which filters it by kind, queues it and calls Redraw. Redraw trims the queue,
 * rebuilds the whole text from it and then refreshes the layout.
 */
#include "toolkit/core/KConsole.h"

#include <algorithm>

#include "platform/services/render/TextLayout.h"

namespace Kest::DeveloperTools::Console {

const char* KConsole::ColourName(LogKind type) {
    switch (type) {
        case LogKind::Error:
        case LogKind::Exception: return "red";
        case LogKind::Warning: return "yellow";
        case LogKind::Log: return "green";
        case LogKind::Assert: break;
    }
    return "";
}

// Exception and Assert never come from here; they reach the console only through direct calls to
// HandleLog.
LogKind KConsole::KindOf(platform::LogType type) {
    switch (type) {
        case platform::LogType::Error: return LogKind::Error;
        case platform::LogType::Warning: return LogKind::Warning;
        case platform::LogType::Log: break;
    }
    return LogKind::Log;
}

void KConsole::OnEnable() {
    // A second listener would show each message twice, and its id would overwrite the one needed
    // to remove the first.
    if (listening_) return;
    listener_ = platform::Debug::logMessageReceived().AddListener(
        [this](const platform::LogMessage& m) { HandleLog(m.message, m.context, KindOf(m.type)); }, this);
    listening_ = true;
}

void KConsole::OnDisable() {
    if (listening_) platform::Debug::logMessageReceived().RemoveListener(listener_);
    listening_ = false;
}

bool KConsole::Shown(LogKind type) const {
    switch (type) {
        case LogKind::Error:
        case LogKind::Log: return ShowLog;
        case LogKind::Warning: return ShowWarning;
        case LogKind::Exception: return ShowError;
        case LogKind::Assert: break;
    }
    return true;
}

// The filter applies on arrival: switching a Show flag later neither hides queued messages nor
// brings back skipped ones.
void KConsole::HandleLog(const std::string& message, const std::string& stackTrace, LogKind type) {
    // What the layout logs while we redraw would redraw us again.
    if (!Shown(type) || redrawing_) return;
    const std::string colour = ColourName(type);
    queue_.push_back(Log{"<color=" + colour + ">" + message + "</color>", stackTrace, type, message, colour});
    Redraw();
}

void KConsole::Redraw() {
    // The new entry is already queued, so at most keep - 1 entries remain: a scrollbackSize of 5
    // shows four messages. The maximum is taken before the cast, as a negative size would turn
    // into a huge one.
    const size_t keep = static_cast<size_t>(std::max<int32_t>(scrollbackSize, 2));
    while (queue_.size() >= keep) queue_.pop_front();
    std::string text;
    for (const Log& entry : queue_) {
        // The colour is ours; the words are the message's, shown as they are.
        const std::string words = platform::TextLayout::EscapeRichText(entry.text);
        text += entry.colour.empty() ? words : "<color=" + entry.colour + ">" + words + "</color>";
        text += "\n";
        if (entry.type == LogKind::Error || entry.type == LogKind::Exception)
            text += platform::TextLayout::EscapeRichText(entry.stackTrace) + "\n";
    }
    // The flag covers both calls below, and messages logged meanwhile are dropped, not held for
    // later.
    redrawing_ = true;
    if (consoleOutput) consoleOutput->SetText(text);
    Layout();
    redrawing_ = false;
}

void KConsole::ClearConsole() {
    queue_ = {};
    if (consoleOutput) consoleOutput->SetText("");
    Layout();
}

void KConsole::Layout() {
    if (resizer) resizer->InitLayout();
}

}  // namespace Kest::DeveloperTools::Console
