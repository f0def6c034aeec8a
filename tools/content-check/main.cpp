// quillmoor-content-check [--content DIR]: everything wrong with an exhibition's
// content, before it is deployed. Exit 0 clean, 1 problems, 2 bad usage.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "app/content/ContentCheck.h"

namespace {

constexpr const char* kName = "quillmoor-content-check";

// The stream is a parameter because asked-for help goes to stdout, while help after a mistake goes
// to stderr.
void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: %s [--content DIR]\n"
                 "  --content DIR  the exhibition content folder (default the sample exhibition)\n"
                 "  --help         show this help and exit\n"
                 "Checks the trail texts, their pin graphs, the feedback questions and the settings,\n"
                 "and every picture, sound, code and target they name. Lists one problem a line.\n"
                 "Exit status: 0 no problems, 1 problems, 2 bad usage.\n",
                 kName);
}

// Returns the exit status, so main can report and leave in one statement.
int BadUsage(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    Usage(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = platform::Application::DefaultContentPath();
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Acts at once: later arguments are not looked at, but a bad one before it has already
        // ended the run.
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--content") {
            if (i + 1 >= argc) return BadUsage("--content needs a folder");
            // Takes the next argument whatever it looks like, even one that starts with dashes.
            // When the option is repeated, the last folder wins.
            content = argv[++i];
        } else if (arg.rfind("--content=", 0) == 0) {
            content = std::string(arg.substr(10));
        } else {
            return BadUsage("unknown argument '" + std::string(arg) + "'");
        }
        // Catches both --content= and an empty argument after --content, before they could reach
        // the folder check.
        if (content.empty()) return BadUsage("--content needs a folder");
    }
    if (!platform::Files::DirectoryExists(content)) return BadUsage("no content folder '" + content + "'");

    contentcheck::Report report = contentcheck::CheckContent(content);
    if (report.problems.empty()) {
        std::printf("%s: no problems: %s\n", content.c_str(), contentcheck::Summary(report.totals).c_str());
        return 0;
    }
    for (const auto& p : report.problems) std::printf("%s\n", p.Line().c_str());
    // stdout may be buffered when it is not a terminal; flushing keeps the count after the list
    // when both streams go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %zu problem%s in %s\n", kName, report.problems.size(),
                 report.problems.size() == 1 ? "" : "s", content.c_str());
    return 1;
}
