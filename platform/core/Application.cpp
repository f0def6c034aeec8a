#include "platform/core/Application.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#ifndef QM_VERSION
#define QM_VERSION "0.0.0"
#endif
#ifndef QM_DEFAULT_CONTENT_DIR
#define QM_DEFAULT_CONTENT_DIR "content"
#endif

namespace platform {

namespace {
std::string g_dataPath;
std::string g_contentPath = QM_DEFAULT_CONTENT_DIR;
std::string g_settingsPath = QM_DEFAULT_CONTENT_DIR;
std::string g_productName = "Quillmoor Guide";
bool g_headless = false;
int g_targetFrameRate = 60;
}  // namespace

std::string Application::DefaultDataPath(std::string* problem) {
    // The XDG rules: a relative path in XDG_DATA_HOME is invalid and ignored. Without
    // an absolute HOME there is no user data folder at all, never the working folder.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return Path::Combine(xdg, "quillmoor");
    std::string said;
    if (xdg && *xdg) said = "XDG_DATA_HOME '" + std::string(xdg) + "' is not an absolute path and is ignored";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') {
        if (problem) *problem = said;
        return Path::Combine(Path::Combine(home, ".local/share"), "quillmoor");
    }
    if (problem)
        *problem = (said.empty() ? "" : said + "; ") +
                   (home && *home ? "HOME '" + std::string(home) + "' is not an absolute path" : std::string("HOME is not set")) +
                   ", so there is no data folder: give one with --data-dir DIR";
    return "";
}

std::string Application::DefaultContentPath() {
    // An installed program finds the exhibition beside it (<prefix>/bin ->
    // <prefix>/share/quillmoor/content), from whatever folder it is started in; a
    // program in the build tree uses the source tree's content.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = exe.parent_path().parent_path() / "share" / "quillmoor" / "content";
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return QM_DEFAULT_CONTENT_DIR;
}

const std::string& Application::persistentDataPath() {
    if (g_dataPath.empty()) {
        std::string problem;
        std::string path = DefaultDataPath(&problem);
        if (!problem.empty()) Debug::LogError(problem);
        // Programs refuse to start without one (Launch); a library user gets a folder of its own, said above.
        if (path.empty()) path = Path::Combine(std::filesystem::temp_directory_path().string(),
                                               "quillmoor-" + std::to_string(::getuid()));
        SetPersistentDataPath(path);
    }
    return g_dataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    g_dataPath = std::move(path);
    std::string err;
    if (!Files::CreateDirectories(g_dataPath, &err))
        Debug::LogError("cannot create the data folder " + g_dataPath + ": " + err);
}

const std::string& Application::contentPath() { return g_contentPath; }
void Application::SetContentPath(std::string path) {
    g_settingsPath = path;
    g_contentPath = std::move(path);
}
void Application::SwitchContentPath(std::string path) { g_contentPath = std::move(path); }
const std::string& Application::settingsPath() { return g_settingsPath; }
std::string Application::version() { return QM_VERSION; }
std::string Application::productName() { return g_productName; }
void Application::SetProductName(std::string name) { g_productName = std::move(name); }
bool Application::isHeadless() { return g_headless; }
void Application::SetHeadless(bool headless) { g_headless = headless; }
int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }

void Application::Quit(int exitCode) {
    if (Runtime* rt = Runtime::Current()) rt->RequestQuit(exitCode);
}

}  // namespace platform
