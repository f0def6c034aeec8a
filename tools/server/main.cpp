// quillmoor-server: what a museum runs beside its guides and feedback stations.
//   quillmoor-server [--port N] [--bind ADDR] [--data DIR | --database URL] ...
//   quillmoor-server export feedback|analytics --csv [--data DIR | --database URL]
//   quillmoor-server publish-exhibition FOLDER --project N [--data DIR | --content DIR]
// Exit status: 0 done, 1 failed (database, address, certificate), 2 bad usage.
#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/server/ContentIndex.h"
#include "tools/server/Database.h"
#include "tools/server/ExhibitionServer.h"
#include "tools/server/Export.h"
#include "tools/server/PublishExhibition.h"
#include "tools/server/StaffAuth.h"
#include "tools/server/TempFile.h"
#include "tools/server/WebGuide.h"

namespace {

constexpr const char* kName = "quillmoor-server";

// The defaults here are plain text, so a change to those in Args or to the thread counts in Parse
// has to be made here too.
void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: %s [options]                      serve the guides\n"
                 "       %s export feedback|analytics --csv [--data DIR | --database URL]\n"
                 "       %s publish-exhibition FOLDER --project N [--data DIR | --content DIR]\n"
                 "\n"
                 "Storage (one of):\n"
                 "  --data DIR          keep everything in DIR/quillmoor.db (SQLite; DIR is made when missing)\n"
                 "  --database URL      PostgreSQL, e.g. postgresql://quillmoor@localhost/quillmoor\n"
                 "Serving:\n"
                 "  --port N            port to listen on (default 3000; 0 picks a free one)\n"
                 "  --bind ADDR         address to listen on (default 127.0.0.1; 0.0.0.0 for every network)\n"
                 "  --content DIR       the content folder: DIR/<project id>/<folder>/<file>\n"
                 "                      (default DIR/content of --data)\n"
                 "  --cert FILE --key FILE  serve HTTPS with this PEM certificate and private key\n"
                 "  --web DIR           the guide for phone browsers, served at / (default\n"
                 "                      /usr/share/quillmoor/web when installed; 'none' serves none)\n"
                 "  --max-upload-mb N   largest file the upload takes (default 64)\n"
                 "  --threads N         requests handled at once (default 64 with SQLite, where most\n"
                 "                      wait for a commit they share; 16 with PostgreSQL, one\n"
                 "                      database connection each)\n"
                 "  --request-timeout S  seconds a client has to send a request's head, and its body\n"
                 "                      on top of 16 KiB a second (default 10)\n"
                 "  --connections-per-address N  open connections one address may hold (default 256;\n"
                 "                      raise it behind a load balancer)\n"
                 "  --trust-proxy ADDR  a load balancer at ADDR names each client in X-Forwarded-For\n"
                 "                      (its last entry), for the request log and the login brake\n"
                 "  --staff-password-file FILE  turn on the staff dashboard (/staff); FILE holds the\n"
                 "                      password, or better the line 'hash-password' prints\n"
                 "  --help              show this help and exit\n"
                 "Commands:\n"
                 "  hash-password       read a staff password on standard input, print its hash\n"
                 "Export:\n"
                 "  export feedback --csv   one row per survey submission, every answer as sent\n"
                 "  export analytics --csv  one row per visitor session, its events as sent\n"
                 "Exhibition updates:\n"
                 "  publish-exhibition FOLDER --project N  pack an exhibition's content folder as the\n"
                 "                      project's next exhibition-<version>.zip for the guides\n"
                 "\n"
                 "Answers: GET /api/network-check, POST /api/feedback, GET /api/upload/get-project/<id>,\n"
                 "GET /api/<folder>/<file>, GET /api/exhibition/<id>/manifest, POST /api/upload,\n"
                 "POST /api/analytics/upload-payload, GET /api/health (for a load balancer).\n"
                 "One line per request goes to standard error.\n",
                 kName, kName, kName);
}

int BadUsage(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n(%s --help lists the options)\n", kName, message.c_str(), kName);
    return 2;
}

// The whole text must be the number: from_chars stops at the "x" of "80x", so `end` falls short
// and it is refused, as are an empty text, a leading space and a plus sign. `out` may already hold
// a number outside the range when this returns false.
bool ParseCount(std::string_view text, long min, long max, long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

// What the command line said, with values that mean "not given": an empty text, 0 for `threads`
// (Parse then picks a number) and -1 for `project`, where 0 is a number one may give.
struct Args {
    std::vector<std::string> words;  // not options: "export", "feedback"
    std::string data, database, content, cert, key, staffPasswordFile, trustProxy, web, bind = "127.0.0.1";
    long port = 3000, maxUploadMb = 64, threads = 0, project = -1, requestTimeout = 10, perAddress = 256;
    bool csv = false;
};

// Fills `args`; returns an empty text, or what is wrong.
std::string Parse(int argc, char** argv, Args& args, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        size_t eq = arg.find('=');
        // Splits "--port=80" into "--port" and "80" at the first "=", so a value may hold more of
        // them. A word without the dashes, such as a folder "a=b", stays whole.
        bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Stores the option's value, from behind the "=" or from the next argument; moving `i` on
        // keeps the loop from reading that argument again as an option or word.
        auto take = [&](std::string& into) -> std::string {
            if (!inlineValue) {
                if (i + 1 >= argc) return arg + " needs a value";
                value = argv[++i];
            }
            // Refusing an empty value keeps an empty field in Args meaning "not given".
            if (value.empty()) return arg + " needs a value";
            into = value;
            return {};
        };
        // Returns the error of `take` or of the range check. The ranges passed below are also what
        // lets later code convert these numbers to int, int32_t or size_t without loss.
        auto number = [&](long& into, long min, long max) -> std::string {
            std::string text;
            if (auto e = take(text); !e.empty()) return e;
            if (!ParseCount(text, min, max, into))
                return "bad value '" + text + "' for " + arg + " (a whole number from " + std::to_string(min) +
                       " to " + std::to_string(max) + ")";
            return {};
        };
        std::string error;
        // Does not end the loop, and the checks after it may still fail; main looks at `help`
        // before the error, so a plain --help works without --data.
        if (arg == "--help" || arg == "-h") help = true;
        else if (arg == "--data") error = take(args.data);
        else if (arg == "--database") error = take(args.database);
        else if (arg == "--content") error = take(args.content);
        else if (arg == "--cert") error = take(args.cert);
        else if (arg == "--key") error = take(args.key);
        else if (arg == "--web") error = take(args.web);
        else if (arg == "--bind") error = take(args.bind);
        else if (arg == "--trust-proxy") error = take(args.trustProxy);
        else if (arg == "--staff-password-file") error = take(args.staffPasswordFile);
        else if (arg == "--port") error = number(args.port, 0, 65535);
        else if (arg == "--max-upload-mb") error = number(args.maxUploadMb, 1, 4096);
        else if (arg == "--threads") error = number(args.threads, 1, 256);
        else if (arg == "--request-timeout") error = number(args.requestTimeout, 1, 3600);
        else if (arg == "--connections-per-address") error = number(args.perAddress, 1, 100000);
        else if (arg == "--project") error = number(args.project, 0, 2147483647);
        else if (arg == "--csv" && !inlineValue) args.csv = true;
        else if (arg.rfind("-", 0) == 0) error = "unknown option '" + arg + "'";
        else args.words.push_back(arg);
        if (!error.empty()) return error;
    }
    if (!args.database.empty() && args.database.rfind("postgresql://", 0) != 0 &&
        args.database.rfind("postgres://", 0) != 0)
        return "--database takes a postgresql:// URL";
    // Publishing works on a content folder alone, so it needs no database; Publish checks for the
    // folder itself.
    const bool publishing = !args.words.empty() && args.words[0] == "publish-exhibition";
    if (args.data.empty() && args.database.empty() && !publishing)
        return "say where to keep the data: --data DIR (SQLite) or --database postgresql://...";
    if (args.cert.empty() != args.key.empty()) return "HTTPS needs both --cert and --key";
    // SQLite commits the posts that wait together: the more that may wait at
    // once, the fewer flushes of the disk per post (16 gave 1,300 posts/s and a
    // p99 of 58 ms at 50 clients, 64 gave 2,500-3,100/s and 32-46 ms).
    if (args.threads == 0) args.threads = args.database.empty() ? 64 : 16;
    return {};
}

int Export(const Args& args) {
    if (args.words.size() != 2) return BadUsage("export takes one of: feedback, analytics");
    const std::string& what = args.words[1];
    if (what != "feedback" && what != "analytics")
        return BadUsage("nothing called '" + what + "' to export (feedback, analytics)");
    if (!args.csv) return BadUsage("export writes CSV: add --csv");
    // With no URL, Parse has made sure of a data folder. Looking for the file first means a
    // mistyped folder is reported, where opening it would make a new one.
    if (args.database.empty() &&
        !std::filesystem::exists(std::filesystem::path(args.data) / "quillmoor.db"))
        return std::fprintf(stderr, "%s: no data in %s (no quillmoor.db there)\n", kName, args.data.c_str()), 1;
    try {
        auto db = qmserver::OpenDatabase(args.data, args.database, 1);
        qmserver::ExportCsv(*db, what, std::cout);
        // A write error such as a full disk may show only at the flush, so the stream's state is
        // read after it and becomes the exit status.
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kName, e.what());
        return 1;
    }
}

int Publish(const Args& args) {
    if (args.words.size() != 2) return BadUsage("publish-exhibition takes the exhibition's content folder");
    // -1 is the "not given" of Args; Parse lets 0 and up through, to the largest int32_t, so the
    // cast below keeps the number.
    if (args.project < 0) return BadUsage("publish-exhibition needs --project N (the guides' contentProjectId)");
    // --content wins over --data; with neither the path is empty, which Parse lets pass for this
    // command.
    std::filesystem::path content = !args.content.empty() ? std::filesystem::path(args.content)
                                    : !args.data.empty()  ? std::filesystem::path(args.data) / "content"
                                                          : std::filesystem::path();
    if (content.empty()) return BadUsage("say which content folder: --content DIR, or --data DIR for DIR/content");
    try {
        auto p = qmserver::PublishExhibition(args.words[1], content, static_cast<std::int32_t>(args.project));
        std::printf("published version %lld of project %ld: %s (%zu files, %ju bytes, SHA-256 %s)\n",
                    static_cast<long long>(p.version), args.project, p.path.c_str(), p.files, p.size, p.sha256.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kName, e.what());
        return 1;
    }
}

// A hash to keep in the staff password file instead of the password itself.
int HashPassword() {
    std::string password;
    // getline takes the line feed off; the loop below removes the carriage return of a file with
    // Windows line ends, which would otherwise become part of the password.
    std::getline(std::cin, password);
    while (!password.empty() && (password.back() == '\r' || password.back() == '\n')) password.pop_back();
    if (password.size() < 8) {
        std::fprintf(stderr, "%s: a staff password needs at least 8 characters\n", kName);
        return 2;
    }
    std::cout << qmserver::PasswordHash::Make(password).ToString() << "\n";
    return 0;
}

// Runs the server until a signal or its own end. The order matters: signals are blocked before the
// threads start, the database opens before the server that refers to it (and, declared first, is
// destroyed after it), and the address is bound before the log says it is listening.
int Serve(const Args& args) {
    // Signals are taken by one thread of their own, so the server stops between requests.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started from here on inherit this mask. Without it the signal could reach a worker
    // thread, and its default action ends the whole process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client that has gone then fails with an error instead of killing the process.
    signal(SIGPIPE, SIG_IGN);
    // Every open connection is a descriptor: take all the system allows.
    rlimit files{};
    // A process may raise its soft limit up to the hard one without privileges. If this fails the
    // server runs on with the lower limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::unique_ptr<qmserver::Database> db;
    try {
        db = qmserver::OpenDatabase(args.data, args.database, static_cast<size_t>(args.threads));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kName, e.what());
        return 1;
    }
    qmserver::ServeOptions options;
    options.bind = args.bind;
    options.port = static_cast<int>(args.port);
    options.certFile = args.cert;
    options.keyFile = args.key;
    options.staffPasswordFile = args.staffPasswordFile;
    // Three cases: without --web the installed guide is used if its folder is there, "none" leaves
    // `webDir` as it is, and another value is taken as given, with a log line further down if it
    // holds no index.html.
    if (args.web.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(qmserver::kInstalledWebGuide, ec)) options.webDir = qmserver::kInstalledWebGuide;
    } else if (args.web != "none") {
        options.webDir = args.web;
    }
    options.threads = static_cast<size_t>(args.threads);
    options.limits.uploadBytes = static_cast<size_t>(args.maxUploadMb) * 1024 * 1024;
    options.front.requestTime = std::chrono::seconds(args.requestTimeout);
    options.front.connectionsPerAddress = static_cast<size_t>(args.perAddress);
    options.front.trustedProxy = args.trustProxy;
    // Room for a few of the largest uploads at once from one address, more from all.
    const size_t largest = std::max({options.limits.uploadBytes, options.limits.analyticsBytes, options.limits.feedbackBytes});
    // If 64 MiB is the largest, one address gets 129 MiB: two full uploads and 1 MiB for small
    // requests beside them, but not a third upload. The total below is then at least 516 MiB, or
    // more if the options already say so.
    options.front.bodyBytesPerAddress = 2 * largest + (1u << 20);
    options.front.bodyBytesInTotal = std::max<size_t>(options.front.bodyBytesInTotal, 4 * options.front.bodyBytesPerAddress);
    // --content wins over --data, and only the folder under --data is made when missing. If that
    // fails the server still starts, and the missing folder is logged further down.
    if (!args.content.empty()) {
        options.contentDir = args.content;
    } else if (!args.data.empty()) {
        options.contentDir = std::filesystem::path(args.data) / "content";
        std::error_code ec;
        std::filesystem::create_directories(options.contentDir, ec);
    }

    // With --database alone `data` is empty, so uploads wait in the system's folder for temporary
    // files.
    options.tempDir = qmserver::TempFolder(args.data);

    qmserver::ExhibitionServer server(options, *db, std::cerr);
    std::string error;
    // With --port 0 the system picks the port while binding, so the address in the log line below
    // can be told only after this.
    if (!server.Bind(error)) {
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
        return 1;
    }
    // The scan here feeds the log: its problems and a missing folder are reported, but the server
    // starts all the same.
    qmserver::ContentScan scan = qmserver::ScanContent(options.contentDir);
    for (const auto& p : scan.problems) server.Log("content: " + p);
    if (!options.contentDir.empty() && !std::filesystem::is_directory(options.contentDir))
        server.Log("content: no folder " + options.contentDir.string() + "; the guides will find no projects");
    std::string content = options.contentDir.empty()
                              ? "no content folder"
                              : "content " + options.contentDir.string() + " (" + std::to_string(scan.projects.size()) +
                                    " projects, " + std::to_string(scan.files.size()) + " files)";
    if (!options.webDir.empty() && !std::filesystem::is_regular_file(options.webDir / "index.html"))
        server.Log("web: no guide in " + options.webDir.string() + " (scripts/web builds one)");
    std::string web = options.webDir.empty() ? "" : ", web guide " + options.webDir.string();
    server.Log(std::string(kName) + ": listening on " + server.Url() + " (" + db->Describe() + ", " + content + web + ")");

    // Started after the last early return, since a std::thread destroyed without a join ends the
    // program. sigwait takes a signal that is blocked, which is why the mask above has to hold in
    // this thread too.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.Stop();
    });
    server.Run();
    // Wake the signal thread when the server ended by itself.
    kill(getpid(), SIGTERM);
    // The lambda refers to `server` and `stopSignals`, so it has to finish before they go. If a
    // signal had already stopped the server, the extra SIGTERM stays pending, blocked, and does
    // nothing.
    stopper.join();
    server.Log(std::string(kName) + ": stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    bool help = false;
    std::string error = Parse(argc, argv, args, help);
    if (help) {
        Usage(stdout);
        return 0;
    }
    // Comes before the error, because Parse asks for a place to keep data, which hashing a
    // password does not need.
    if (!args.words.empty() && args.words[0] == "hash-password") return HashPassword();
    if (!error.empty()) return BadUsage(error);
    if (!args.words.empty() && args.words[0] == "export") return Export(args);
    if (!args.words.empty() && args.words[0] == "publish-exhibition") return Publish(args);
    // Catches a mistyped command, which would otherwise start the server.
    if (!args.words.empty())
        return BadUsage("unknown command '" + args.words[0] + "' (export, publish-exhibition, or options only)");
    return Serve(args);
}
