// The scripted-visit parser: any text is a script or "FILE:LINE: why".
#include <cctype>

#include "FuzzSupport.h"
#include "platform/host/ScriptPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto script = platform::Script::Parse(std::string(fuzz::Text(data, size)), "visit.txt", &error);
    if (!script) {
        fuzz::Check(error.rfind("visit.txt:", 0) == 0, "an error names the file");
        // The prefix "visit.txt:" is ten characters long. For "visit.txt:12: why" the loop stops
        // at 12; i still at 10 would mean no digit followed the name.
        size_t i = 10;
        while (i < error.size() && std::isdigit(static_cast<unsigned char>(error[i]))) ++i;
        fuzz::Check(i > 10 && error.compare(i, 2, ": ") == 0, "an error names the line");
        return 0;
    }
    // Starting at 0 refuses a line number below 1, and the strict comparison refuses two commands
    // from the same line.
    int last = 0;
    for (const auto& c : script->commands) {
        fuzz::Check(c.line > last, "commands keep their lines in order");
        last = c.line;
    }
    return 0;
}
