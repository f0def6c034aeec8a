/*
 * Puts a downloaded exhibition in place of the built-in content in two stages that meet only on
 * disk. At start, UseActiveContent reads active.json, sweeps away folders it does not name, runs
 * the quick checks and switches the content path. Later the updater takes a manifest through
 * download, hash, unpacking and the full checks, and ends by writing a new active.json for the
 * next start. refused.sha256 carries a refusal from one run to the next. UseActiveContent has to
 * come before the updater: it sets the version the manifest is compared with, and its sweep would
 * delete a folder still being unpacked.
 */
#include "app/downloads/ContentUpdate.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "app/content/ContentCheck.h"
#include "platform/core/Application.h"
#include "platform/core/BackgroundWork.h"
#include "platform/core/Files.h"
#include "platform/services/net/Http.h"
#include "platform/core/GameObject.h"
#include "platform/core/Hash.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Settings.h"
#include "platform/services/resources/AssetBundle.h"
#include "platform/services/resources/Resources.h"
#include "toolkit/network/KNetworkSettings.h"

namespace app {

using Kest::DownloadStatus;
using platform::Debug;
using platform::Files;
using platform::Path;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "Content update: ";
// Where downloaded bundles wait inside the download folder. The server hides
// names starting with a dot, so no extra-content file can land here.
constexpr const char* kDownloadFolder = ".exhibition";
// A folder being unpacked: never active, removed at the next start.
constexpr const char* kUnpacking = ".unpacking-";
// The renderer reads this one by its path, not through a trail text.
constexpr size_t kProblemsShown = 5;

// 0 stands for the built-in content, which is why manifests and records must name a version of 1
// or more. It has no lock; the background job does not touch it.
int64_t g_versionInUse = 0;

// Capital digits fail here, so the caller lowercases first.
bool IsHex64(const std::string& s) {
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

// The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can be.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "<version>-<first 12 hex digits>": one folder per bundle, never reused for another.
std::string FolderFor(const ExhibitionManifest& m) { return std::to_string(m.version) + "-" + m.sha256.substr(0, 12); }

}  // namespace

// ---------------------------------------------------------------- records

ContentUpdateSettings ContentUpdateSettings::Load() {
    return platform::Settings::Load<ContentUpdateSettings>("Content update");
}

// Gives the manifest only when the checks below pass, with the hash in lower case; `error` may be
// null and is written only on failure.
std::optional<ExhibitionManifest> ExhibitionManifest::Read(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<ExhibitionManifest> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string why;
    auto m = platform::Json::FromJson<ExhibitionManifest>(text, &why);
    if (!m) return fail("the manifest does not read: " + why);
    if (m->version < 1) return fail("the manifest names no version (1 or more)");
    // Lowercased before the test and kept that way, because later comparisons with the computed
    // and the remembered hash are exact string comparisons.
    m->sha256 = Lower(m->sha256);
    // The full length also matters to FolderFor, which takes the first 12 digits: version 7 with a
    // hash starting 0123456789ab gives "7-0123456789ab".
    if (!IsHex64(m->sha256)) return fail("the manifest's sha256 is not 64 hex digits");
    // The empty test must come first, as front() on an empty string is undefined. A ':' is barred
    // because it could bring in a scheme or a drive letter.
    if (m->filepath.empty() || m->filepath.front() == '/' || m->filepath.find(':') != std::string::npos ||
        !platform::Resources::IsSafeRelativePath(m->filepath))
        return fail("the manifest's filepath '" + m->filepath + "' is not a plain relative path");
    // Zero passes. The size is checked against maxBytes later and then handed to the download as
    // its limit.
    if (m->size < 0) return fail("the manifest's size is negative");
    return m;
}

std::string ContentUpdate::Root() { return Path::Combine(platform::Application::persistentDataPath(), "Exhibition"); }
std::string ContentUpdate::RecordPath() { return Path::Combine(Root(), "active.json"); }
std::string ContentUpdate::RefusedPath() { return Path::Combine(Root(), "refused.sha256"); }

std::optional<ActiveContent> ContentUpdate::ReadActive(std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<ActiveContent> {
        if (error) *error = why;
        return std::nullopt;
    };
    const std::string path = RecordPath();
    if (!Files::Exists(path)) return fail("no active exhibition");
    std::string why;
    auto text = Files::ReadAllText(path, &why);
    if (!text) return fail("cannot read " + path + ": " + why);
    auto record = platform::Json::FromJson<ActiveContent>(*text, &why);
    if (!record) return fail(path + " does not read: " + why);
    // Only a folder right inside Exhibition/, whatever the file says.
    if (!Path::IsPlainFileName(record->folder) || record->folder.front() == '.')
        return fail(path + " names '" + record->folder + "', not a folder of Exhibition/");
    // Version 0 would be taken for the built-in content.
    if (record->version < 1) return fail(path + " names no version");
    return record;
}

// An empty result means the folder passed. `full` only decides whether sounds and codes are
// decoded: the start passes false to stay quick, the background install passes true.
std::string ContentUpdate::Problems(const std::string& folder, bool full) {
    contentcheck::Options options;
    options.settings = false;  // the guide keeps its own settings
    options.decode = full;
    options.translations = false;  // what a language lacks is shown in English
    contentcheck::Report report = contentcheck::CheckContent(folder, options);
    std::vector<std::string> lines;
    for (const auto& p : report.problems) lines.push_back(p.Line());
    if (lines.empty()) return "";
    // Seven problems, for example, give the first five joined by "; " and then "; and 2 more",
    // which keeps the log line short.
    std::string out;
    for (size_t i = 0; i < lines.size() && i < kProblemsShown; ++i) out += (i ? "; " : "") + lines[i];
    if (lines.size() > kProblemsShown) out += "; and " + std::to_string(lines.size() - kProblemsShown) + " more";
    return out;
}

int64_t ContentUpdate::UseActiveContent() {
    // Reset first, so that the early returns below leave the version agreeing with the built-in
    // content.
    g_versionInUse = 0;
    const std::string root = Root();
    std::string why;
    auto active = ReadActive(&why);
    // What no record names is an earlier exhibition or an unpacking that was cut short.
    std::error_code ec;
    // Gathered first and removed afterwards, because it is unspecified whether a directory
    // iterator notices entries deleted during the walk.
    std::vector<fs::path> unused;
    // A missing root sets `ec` and the loop does not run, as on a guide that has never installed
    // anything.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        // Only directories are taken, so active.json and refused.sha256 survive. Without a usable
        // record, no folder is spared.
        if (it->is_directory(e2) && !(active && it->path().filename() == active->folder)) unused.push_back(it->path());
    }
    // A folder that cannot be removed is only logged; it does not stop the start, and the next one
    // tries again.
    for (const fs::path& p : unused) {
        std::error_code e2;
        fs::remove_all(p, e2);
        if (e2) Debug::LogWarning(std::string(kPrefix) + "cannot remove " + p.string() + ": " + e2.message());
    }
    // Having no record is normal and stays silent; a record that is there but cannot be used is
    // logged as an error.
    if (!active) {
        if (Files::Exists(RecordPath())) Debug::LogError(std::string(kPrefix) + why + "; using the built-in content");
        return 0;
    }
    const std::string folder = Path::Combine(root, active->folder);
    if (!Files::DirectoryExists(folder)) {
        Debug::LogError(std::string(kPrefix) + "the active exhibition " + folder + " is gone; using the built-in content");
        return 0;
    }
    if (std::string problems = Problems(folder, false); !problems.empty()) {
        Debug::LogError(std::string(kPrefix) + "the active exhibition " + folder + " fails its checks (" + problems +
                        "); using the built-in content");
        return 0;
    }
    // Reached only once the record, the folder and the quick checks have held, so the path and the
    // version change together.
    platform::Application::SwitchContentPath(folder);
    g_versionInUse = active->version;
    Debug::Log(std::string(kPrefix) + "using exhibition version " + std::to_string(active->version) + " from " + folder);
    return g_versionInUse;
}

int64_t ContentUpdate::versionInUse() { return g_versionInUse; }
void ContentUpdate::ResetForTests() { g_versionInUse = 0; }

// ---------------------------------------------------------------- updater

const char* ContentUpdater::ToString(Outcome outcome) {
    switch (outcome) {
        case Outcome::Running: return "running";
        case Outcome::UpToDate: return "up to date";
        case Outcome::Installed: return "installed";
        case Outcome::Refused: return "refused";
        case Outcome::Failed: return "failed";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

// Returns null when updates are switched off, so callers must test the pointer before setting
// fields or onFinished on it.
ContentUpdater* ContentUpdater::AddIfEnabled() {
    if (!ContentUpdateSettings::Load().contentUpdates) return nullptr;
    auto* go = platform::GameObject::Create("Content Update");
    // Keeps a scene change from destroying the object in the middle of a download.
    platform::Runtime::Get().MarkDontDestroyOnLoad(go);
    return go->AddComponent<ContentUpdater>();
}

void ContentUpdater::Awake() {
    network_ = std::make_unique<Kest::KNetwork>(this);
}

void ContentUpdater::Start() {
    const auto network = Kest::KNetworkSettings::Load();
    // Values set beforehand win; only an empty endpoint, a zero project or a limit of zero or less
    // is filled from the settings.
    if (productionEndpoint.empty()) productionEndpoint = network.contentServerURL;
    if (projectId == 0) projectId = network.contentProjectId;
    if (maxBytes <= 0) maxBytes = ContentUpdateSettings::Load().contentUpdateMaxBytes;
    // Joined without a separator, so the endpoint must end in "/". Project 12 asks for
    // "exhibition/12/manifest" below it.
    const std::string url = productionEndpoint + "exhibition/" + std::to_string(projectId) + "/manifest";
    Debug::Log(std::string(kPrefix) + "asking " + url);
    network_->Get(url, [this, url](const std::string& text, DownloadStatus status) {
        // On failure `text` holds the reason instead of a manifest. Nothing is remembered, so the
        // next start asks again.
        if (status != DownloadStatus::REMOTE_SUCCESS) return Finish(Outcome::Failed, url + ": " + text);
        TakeManifest(text);
    });
}

// Decides from the manifest alone whether a download is worthwhile; whatever it turns down costs
// no transfer.
void ContentUpdater::TakeManifest(const std::string& text) {
    std::string why;
    auto manifest = ExhibitionManifest::Read(text, &why);
    if (!manifest) return Finish(Outcome::Refused, why);
    // An exhibition already unpacked and waiting for the next start counts as had.
    int64_t have = ContentUpdate::versionInUse();
    // With version 3 in use and version 5 waiting in active.json, `have` is 5: a manifest for 5 is
    // up to date, one for 6 goes on.
    if (auto active = ContentUpdate::ReadActive()) have = std::max(have, active->version);
    if (manifest->version <= have)
        return Finish(Outcome::UpToDate, "the server's version " + std::to_string(manifest->version) +
                                             " is not newer than " + std::to_string(have));
    // Goes by hash, not by version, so a corrected bundle published under the same version number
    // is still tried.
    if (Files::ReadAllText(ContentUpdate::RefusedPath()).value_or("") == manifest->sha256)
        return Finish(Outcome::Refused, "version " + std::to_string(manifest->version) +
                                            " was refused before (the log of that start says why); waiting for another");
    // A bundle of exactly maxBytes is allowed. The same limit is applied again to the unpacking.
    if (manifest->size > maxBytes)
        return Finish(Outcome::Refused, "the bundle is " + std::to_string(manifest->size) + " bytes, over the " +
                                            std::to_string(maxBytes) + " allowed");
    const std::string url = Kest::KNetwork::UrlOf(productionEndpoint, manifest->filepath);
    const std::string savePath = std::string(kDownloadFolder) + "/exhibition-" + std::to_string(manifest->version) + ".zip";
    Debug::Log(std::string(kPrefix) + "downloading version " + std::to_string(manifest->version) + " from " + url);
    network_->GetDataFile(
        url, savePath,
        [this, m = *manifest](const std::string& result, DownloadStatus status) {
            // The failure text starting with kTooLarge is what tells an oversized transfer from an
            // ordinary network failure, which is not remembered.
            if (status == DownloadStatus::REMOTE_FAIL && result.rfind(platform::HttpRequest::kTooLarge, 0) == 0) {
                // Sent more than its manifest says: the same download would only do it again.
                std::string why;
                // The Exhibition folder may not exist before the first install, so it is created
                // before the hash is written.
                if (!Files::CreateDirectories(ContentUpdate::Root(), &why) ||
                    !Files::WriteAllText(ContentUpdate::RefusedPath(), m.sha256, &why))
                    Debug::LogError(std::string(kPrefix) + "cannot remember the refused bundle: " + why);
                return Finish(Outcome::Refused, "the download passed the manifest's " + std::to_string(m.size) +
                                                    " bytes and was stopped (" + result + ")");
            }
            // `result` is the reason on failure and the path of the saved file on success.
            if (status != DownloadStatus::REMOTE_SUCCESS) return Finish(Outcome::Failed, "the download failed: " + result);
            Downloaded(m, result);
        },
        nullptr, manifest->size);
}

void ContentUpdater::Downloaded(const ExhibitionManifest& manifest, const std::string& path) {
    StartCoroutine(Install(platform::Ref<ContentUpdater>(this), manifest, path, maxBytes));
}

namespace {

// The failure returns below fill this by position, so the order of the fields must stay. `refused`
// picks Refused over Failed; only together with `hashMatched` is the bundle remembered. A wrong
// hash is thus Refused but fetched again, while a failed move is Failed and also fetched again.
struct Installed {
    bool ok = false;
    bool refused = false;  // the bundle is at fault, not the machine
    bool hashMatched = false;  // so the same bytes would be refused again
    std::string reason;
};

// Off the main thread: hash, unpack into a folder of its own, check, and move
// the folder to its final name. Nothing here makes it active.
Installed HashUnpackCheck(const ExhibitionManifest& m, const std::string& zip, int64_t maxBytes,
                          platform::BackgroundJob& job) {
    Installed r;
    std::string why;
    auto sha = platform::Sha256OfFile(zip, &why, job.cancelFlag());
    if (!sha) return {false, false, false, "cannot hash the bundle: " + why};
    // A transfer gone wrong may do better next time: this is not remembered.
    if (*sha != m.sha256) return {false, true, false, "the bundle's SHA-256 is " + *sha + ", the manifest says " + m.sha256};
    r.hashMatched = true;
    job.SetProgress(0.2f);
    if (job.cancelled()) return {false, false, true, "cancelled"};

    const std::string root = ContentUpdate::Root();
    // Lies in the same root as the final folder so that the move is a plain rename. The leading
    // dot makes ReadActive reject the name, and the sweep at start clears whatever a cut-short run
    // leaves.
    const std::string unpacking = Path::Combine(root, kUnpacking + std::to_string(m.version) + "-" + std::to_string(::getpid()));
    const std::string final = Path::Combine(root, FolderFor(m));
    std::error_code ec;
    // Leftovers under the same name would otherwise mix with the new files.
    fs::remove_all(unpacking, ec);
    // Uses an error code of its own: the rename branch reads ec.message() after calling this, and
    // sharing `ec` would overwrite the cause.
    auto drop = [&] {
        std::error_code e;
        fs::remove_all(unpacking, e);
    };
    platform::AssetBundle::ReadOptions options;
    // Clamped before the cast, as -1 would turn into 18446744073709551615 and lift the limit
    // altogether.
    options.maxBytes = static_cast<uint64_t>(std::max<int64_t>(maxBytes, 0));
    options.cancel = job.cancelFlag();
    if (!platform::AssetBundle::ExtractToFolder(zip, unpacking, options, &why)) {
        drop();
        return {false, true, true, "the bundle does not unpack: " + why};
    }
    job.SetProgress(0.6f);
    if (job.cancelled()) {
        drop();
        return {false, false, true, "cancelled"};
    }
    // Checked under the temporary name, so a folder gets its final name only after passing.
    if (std::string problems = ContentUpdate::Problems(unpacking, true); !problems.empty()) {
        drop();
        return {false, true, true, "the bundle fails the content checks: " + problems};
    }
    // A rename onto a folder with files in it fails, so an earlier copy goes first. TakeManifest
    // lets only newer versions through, so this is not the folder of the active exhibition. Only
    // the rename's error is looked at.
    fs::remove_all(final, ec);
    fs::rename(unpacking, final, ec);
    if (ec) {
        drop();
        return {false, false, true, "cannot move " + unpacking + " to " + final + ": " + ec.message()};
    }
    r.ok = true;
    return r;
}

}  // namespace

// The parameters are copies because the coroutine outlives the call that starts it; references
// could dangle after the first wait.
platform::FrameTask ContentUpdater::Install(platform::Ref<ContentUpdater> self, ExhibitionManifest manifest,
                                            std::string zip, int64_t maxBytes) {
    auto work = platform::BackgroundWork<Installed>::Start(
        [manifest, zip, maxBytes](platform::BackgroundJob& job) { return HashUnpackCheck(manifest, zip, maxBytes, job); });
    co_await platform::WaitForOperation(work);
    Installed r = work->result();
    // The bundle has served its turn either way.
    Files::Delete(zip);
    // The component may have been destroyed during the wait. The unpacked folder then has no
    // record naming it, and the next start removes it.
    if (!self) co_return;
    if (!r.ok) {
        // The same bundle is not fetched again at every start only to be refused again.
        if (r.refused && r.hashMatched) Files::WriteAllText(ContentUpdate::RefusedPath(), manifest.sha256);
        self->Finish(r.refused ? Outcome::Refused : Outcome::Failed, r.reason);
        co_return;
    }
    // The folder name must come from FolderFor, as in HashUnpackCheck, or the record would point
    // at a folder that does not exist.
    ActiveContent record{manifest.version, FolderFor(manifest), manifest.sha256};
    std::string why;
    // The one step that switches: the record is replaced whole or not at all.
    if (!Files::WriteAllText(ContentUpdate::RecordPath(), platform::Json::ToJson(record), &why)) {
        // The earlier record stays in force, and the next start sweeps away the new folder.
        self->Finish(Outcome::Failed, "cannot write " + ContentUpdate::RecordPath() + ": " + why);
        co_return;
    }
    // The running guide keeps its present content; versionInUse does not change here.
    self->Finish(Outcome::Installed, "version " + std::to_string(manifest.version) + " is ready in " +
                                         Path::Combine(ContentUpdate::Root(), record.folder) + " for the next start");
}

// Every way the updater ends passes through here. The outcome and reason are stored before
// onFinished runs, so a callback that asks the updater for them gets the final values.
void ContentUpdater::Finish(Outcome outcome, std::string reason) {
    outcome_ = outcome;
    reason_ = std::move(reason);
    const std::string line = std::string(kPrefix) + ToString(outcome) + ": " + reason_;
    // A guide that is offline now and then is no fault; a bundle it had to refuse is staff's to see.
    if (outcome == Outcome::Refused) Debug::LogError(line);
    else if (outcome == Outcome::Failed) Debug::LogWarning(line);
    else Debug::Log(line);
    if (onFinished) onFinished(outcome_, reason_);
}

}  // namespace app
