#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "toolkit/network/KNetwork.h"

namespace app {

// Whether and how the guide takes exhibition updates from its server, from the
// deployment settings; the server is the one of `contentServerURL` and
// `contentProjectId`.
struct ContentUpdateSettings {
    bool contentUpdates = false;
    int64_t contentUpdateMaxBytes = 1ll << 30;  // largest exhibition unpacked

    template <class F> void Fields(F& f) {
        f("contentUpdates", contentUpdates);
        f("contentUpdateMaxBytes", contentUpdateMaxBytes);
    }
    static ContentUpdateSettings Load();
};

// The server's word on the exhibition it publishes
// (GET <contentServerURL>exhibition/<project id>/manifest).
struct ExhibitionManifest {
    int32_t project_id = 0;
    int64_t version = 0;
    std::string filepath;  // under contentServerURL
    int64_t size = 0;
    std::string sha256;
    std::string updated_at;

    template <class F> void Fields(F& f) {
        f("project_id", project_id);
        f("version", version);
        f("filepath", filepath);
        f("size", size);
        f("sha256", sha256);
        f("updated_at", updated_at);
    }
    // The answer read and checked (a version of 1 or more, a hash of 64 hex
    // digits, a plain relative path); none with the reason.
    static std::optional<ExhibitionManifest> Read(const std::string& text, std::string* error);
};

// Which downloaded exhibition the guide uses from its next start:
// "<data folder>/Exhibition/active.json", written whole and atomically once
// the exhibition's folder is complete and checked.
struct ActiveContent {
    int64_t version = 0;
    std::string folder;  // a folder name inside Exhibition/
    std::string sha256;

    template <class F> void Fields(F& f) {
        f("version", version);
        f("folder", folder);
        f("sha256", sha256);
    }
};

class ContentUpdate {
public:
    // "<data folder>/Exhibition"
    static std::string Root();
    static std::string RecordPath();
    // The SHA-256 of the last bundle refused for what it holds.
    static std::string RefusedPath();
    // The record, when there is one that reads and names a plain folder.
    static std::optional<ActiveContent> ReadActive(std::string* error = nullptr);

    // Before the first scene: uses the active exhibition in place of the
    // built-in one when it is there and passes the quick checks (every file the
    // texts name is there); otherwise says why in the log and keeps the
    // built-in content. Removes what earlier runs left unfinished or replaced.
    // The version in use: 0 for the built-in content.
    static int64_t UseActiveContent();
    static int64_t versionInUse();

    // The checks a downloaded exhibition must pass, full or quick: "" when it
    // passes, else the problems found (the first few).
    static std::string Problems(const std::string& folder, bool full);

    // For tests: forget the version in use.
    static void ResetForTests();
};

// Checks the server once at start, in the background: when it publishes a
// newer exhibition, downloads it into the download folder, checks its SHA-256
// against the manifest, unpacks it into a folder of its own, runs the content
// checks on it and only then makes it the active exhibition for the next
// start. Nothing of this runs on a frame for longer than a step.
class ContentUpdater : public platform::Component {
public:
    enum class Outcome { Running, UpToDate, Installed, Refused, Failed };
    static const char* ToString(Outcome outcome);

    // Adds the updater to a persistent object when the settings ask for updates.
    static ContentUpdater* AddIfEnabled();

    // From the settings unless set before the first frame.
    std::string productionEndpoint;
    int32_t projectId = 0;
    int64_t maxBytes = 0;

    Outcome outcome() const { return outcome_; }
    const std::string& reason() const { return reason_; }
    std::function<void(Outcome, const std::string&)> onFinished;

protected:
    void Awake() override;
    void Start() override;

private:
    void TakeManifest(const std::string& text);
    void Downloaded(const ExhibitionManifest& manifest, const std::string& path);
    void Finish(Outcome outcome, std::string reason);
    static platform::FrameTask Install(platform::Ref<ContentUpdater> self, ExhibitionManifest manifest,
                                       std::string zip, int64_t maxBytes);

    std::unique_ptr<Kest::KNetwork> network_;
    Outcome outcome_ = Outcome::Running;
    std::string reason_;
};

}  // namespace app
