/*
 * Counts the trackers and feeds that are switched on, and from those counts decides whether the
 * camera is open and recognition runs. EarlyUpdate drives the rest in a fixed order: drop entries
 * whose controller is gone, move target loads along, raise events from the worker's last result,
 * then those of the test hook, and last poll the camera and submit a job. A result therefore comes
 * from a frame submitted in an earlier update. The generation number ties a job to one stretch of
 * recognition. Listeners run inside these steps and may switch components, so the loops check the
 * state again after raising an event.
 */
#include "platform/scene/vision/VisionServer.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Transform.h"
#include "platform/core/Workers.h"
#include "platform/scene/vision/CameraFeed.h"
#include "platform/scene/vision/ImageTargetController.h"
#include "platform/scene/vision/ImageTracker.h"
#include "platform/services/media/MediaModule.h"
#include "platform/services/media/Recognizer.h"
#include "platform/scene/world/Camera.h"

namespace platform {

namespace {

// Kept outside the server, so a source can be chosen before a runtime exists and holds for later
// ones. An unset optional means no override; a spec that was set wins over the settings whatever
// it holds.
std::optional<std::string>& Override() {
    static std::optional<std::string> spec;
    return spec;
}

bool& ResultsWait() {
    static bool wait = true;
    return wait;
}

struct CameraSettings {
    std::string camera;
    template <class F> void Fields(F& f) { f("camera", camera); }
};

// Content names a target by a file name in "Targets"; anything that could reach
// elsewhere is refused.
bool PlainFileName(const std::string& s) {
    // Two dots are refused anywhere in the name, not just as a whole path step, so "a..b.png" is
    // turned down as well.
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
           s.find('\\') == std::string::npos && s.find("..") == std::string::npos && s.find('\0') == std::string::npos;
}

// A target's model, built once per file and kept for the whole process: a scene
// that comes back finds its targets ready at once. Built on the worker pool, so
// no frame waits for a picture to be read or a code to be searched for.
struct TargetLoad {
    TargetPtr model;
    std::string error;
};
using TargetFuture = std::shared_future<TargetLoad>;

TargetFuture LoadTargetCached(const MediaModule& media, const std::string& path, const std::string& name,
                              std::optional<TargetKind> kind) {
    // The file's time and size in the key: content replaced on disk is built again.
    std::error_code ec;
    // As a long long: the browser build counts file times in 128 bits.
    auto stamp = static_cast<long long>(std::filesystem::last_write_time(path, ec).time_since_epoch().count());
    // When the time or the size cannot be read, both go into the key as 0 and the load is not
    // cached, so such a key never finds an entry.
    auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    std::string key = path + '\n' + name + '\n' + std::to_string(ec ? 0 : stamp) + '\n' + std::to_string(ec ? 0 : size) +
                      '\n' + (kind ? std::to_string(int(*kind)) : std::string("any"));
    static std::mutex m;
    static std::map<std::string, TargetFuture> cache;
    // Held from the lookup until the entry is stored, so two callers with the same key cannot both
    // start a build.
    std::lock_guard lock(m);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto load = media.loadTarget;
    // The loader and its arguments are captured by value, because the task may run after this call
    // has returned.
    TargetFuture f = Workers::Submit([load, path, name, kind] {
                         TargetLoad r;
                         r.model = load(path, name, kind, &r.error);
                         return r;
                     }).share();
    // A missing file may appear later: only what exists is kept.
    if (!ec) cache.emplace(key, f);
    return f;
}

}  // namespace

// What the server knows of one controller. It outlives a switch-off, so a target enabled again
// keeps its id and its model. Entries are held by pointer, so a reference to one stays good when
// the list grows during an event.
struct VisionServer::Entry {
    Ref<ImageTargetController> controller;
    uint64_t id = 0;
    bool live = false;
    // Set on the first attempt and not cleared: a refused or failed target is not tried again, and
    // a later change of its file name has no effect.
    bool loadTried = false;
    std::optional<TargetFuture> loading;
    TargetPtr model;
    bool inView = false;      // test hook
    bool simulated = false;   // tracked through the test hook
};

VisionServer::VisionServer() = default;
VisionServer::~VisionServer() = default;

VisionServer& VisionServer::Get() {
    Runtime& rt = Runtime::Get();
    if (auto* s = rt.GetSubsystem<VisionServer>()) return *s;
    return *rt.AddSubsystem(std::unique_ptr<VisionServer>(new VisionServer()));
}

void VisionServer::SetSourceOverride(std::string spec) { Override() = std::move(spec); }
void VisionServer::SetResultsWait(bool wait) { ResultsWait() = wait; }

// The override comes first, then a non-empty setting, then the default for the kind of run.
std::string VisionServer::SourceSpec() {
    if (Override()) return *Override();
    std::string fromSettings = Settings::Load<CameraSettings>("Camera").camera;
    if (!fromSettings.empty()) return fromSettings;
    return Application::isHeadless() ? "" : "auto";
}

// ---- registrations

void VisionServer::TrackerLive(bool live) {
    // Only the step between no tracker and one matters. A second tracker switched on beside a
    // first leaves the generation alone, so a job in hand stays valid.
    bool was = recognitionEnabled();
    liveTrackers_ += live ? 1 : -1;
    if (was == recognitionEnabled()) return;
    ++generation_;  // whatever the worker has in hand belongs to the old switch
    // The count has already dropped, so listeners of the losses raised here see recognition as
    // off.
    if (!recognitionEnabled()) LoseAll();
}

// Finds the controller's entry, or adds one the first time it is switched on. Loading is left to
// LoadPending on the next frame, which gives the scene time to fill in the file name after
// enabling.
void VisionServer::TargetLive(ImageTargetController* c, bool live) {
    for (auto& e : entries_)
        if (e->controller.get() == c) {
            e->live = live;
            if (!live) {
                // A target switched off forgets its tracking; it raises nothing while off.
                c->tracked_ = false;
                e->simulated = false;
            }
            targetsChanged_ = true;
            return;
        }
    if (!live) return;
    auto e = std::make_unique<Entry>();
    e->controller.Reset(c);
    e->id = nextId_++;
    e->live = true;
    entries_.push_back(std::move(e));
    targetsChanged_ = true;
}

void VisionServer::FeedLive(bool live, CameraFacing facing) {
    liveFeeds_ += live ? 1 : -1;
    // Front feeds are counted in both totals: the first keeps the camera open, the second lets
    // facing() choose which one.
    if (facing == CameraFacing::Front) liveFrontFeeds_ += live ? 1 : -1;
}

// Only sets the flag; the event follows in DeliverSimulated. A controller that was never enabled
// has no entry, and the call then does nothing.
void VisionServer::SetInView(ImageTargetController* target, bool inView) {
    for (auto& e : entries_)
        if (e->controller.get() == target) e->inView = inView;
}

// ---- the frame

void VisionServer::EarlyUpdate() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->controller; });
    // Loads go before the camera poll, so a target that becomes ready now is already part of this
    // frame's job.
    LoadPending();
    if (worker_) {
        // Waiting until the worker is idle makes the job from the previous update arrive in this
        // one, however slow the machine is.
        if (Runtime::Get().fixedClock() && ResultsWait()) worker_->WaitIdle();
        DeliverResults();
    }
    DeliverSimulated();
    PollCamera();
}

// Takes each live entry from its file name to a model: the first pass checks the name and starts
// the load, and this or a later pass collects the outcome. An error is kept on the controller as
// well as logged.
void VisionServer::LoadPending() {
    // On the fixed clock (unless told otherwise) a frame waits for its targets, so runs repeat.
    bool wait = Runtime::Get().fixedClock() && ResultsWait();
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        ImageTargetController* c = e.controller.get();
        if (!c || !e.live) continue;
        // An empty path with the name "cat" gives "cat.png". With both empty the file name is
        // empty too, and PlainFileName refuses it.
        std::string file = c->imageFileSource.path.empty() && !c->imageFileSource.name.empty()
                               ? c->imageFileSource.name + ".png"
                               : c->imageFileSource.path;
        if (!e.loadTried) {
            e.loadTried = true;
            if (!PlainFileName(file)) {
                c->loadError_ = "refused target '" + file + "': a plain file name in Targets is needed";
                Debug::LogError("ImageTarget: " + c->loadError_, c);
                continue;
            }
            std::string error;
            const MediaModule* media = Media(&error);
            if (!media) {
                c->loadError_ = "target '" + file + "': " + error;
                Debug::LogError("ImageTarget: " + c->loadError_, c);
                continue;
            }
            e.loading = LoadTargetCached(*media, Path::Combine(Path::Combine(Application::contentPath(), "Targets"), file),
                                         c->imageFileSource.name.empty() ? file : c->imageFileSource.name, c->kind);
        }
        // Nothing under way: the target was refused, or its outcome has already been collected.
        if (!e.loading) continue;
        // A zero timeout only asks whether the build is done. On the waiting path this test is
        // skipped and get() blocks instead.
        if (!wait && e.loading->wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        const TargetLoad& r = e.loading->get();
        e.loading.reset();
        e.model = r.model;
        targetsChanged_ = true;
        if (!e.model) {
            c->loadError_ = "target '" + file + "': " + r.error;
            Debug::LogError("ImageTarget: " + c->loadError_, c);
            continue;
        }
        c->ready_ = true;
    }
}

// Both flags are set before the event, so a listener reads the new state. The event comes last
// because a listener may switch this target or the tracker off.
void VisionServer::Deliver(Entry& e, bool found, bool simulated) {
    ImageTargetController* c = e.controller.get();
    c->tracked_ = found;
    e.simulated = found && simulated;
    if (found) c->targetFound.Invoke();
    else c->targetLost.Invoke();
}

// Applies the worker's result to the controllers. A result of another generation is dropped whole.
// Poses are written for tracked targets whether or not their state changed, while events are
// raised only on a change.
void VisionServer::DeliverResults() {
    auto r = worker_->Take();
    if (!r || r->generation != generation_ || !recognitionEnabled()) return;
    uint64_t generation = generation_;
    Camera* cam = Camera::main();
    for (size_t k = 0; k < r->ids.size(); ++k) {
        // Looked up by id, since entries may have been added or removed after the job was
        // submitted, and positions in the list no longer match.
        Entry* e = nullptr;
        for (auto& x : entries_)
            if (x->id == r->ids[k]) e = x.get();
        ImageTargetController* c = e ? e->controller.get() : nullptr;
        // A target held in view by the test hook is left to DeliverSimulated, so the camera's
        // result cannot raise a loss against it.
        if (!c || !e->live || e->inView) continue;
        const Recognizer::State& s = r->states[k];
        if (s.tracked) {
            c->outline_ = s.outline;
            if (c->followPose) {
                // The recogniser's pose is for a target one unit wide, so its position scales with
                // the real width: 4 units away at width 0.5 becomes 2. The rotation does not
                // depend on size. Without a main camera the pose is used as a world pose. The
                // transform is set before the event, so a found listener sees the object in place.
                Vector3 p = s.pose.position * c->targetWidth;
                Quaternion q = s.pose.rotation;
                if (cam) {
                    p = cam->transform()->TransformPoint(p);
                    q = cam->transform()->rotation() * q;
                }
                c->transform()->SetPosition(p);
                c->transform()->SetRotation(q);
            }
        }
        if (s.tracked != c->tracked_) {
            Deliver(*e, s.tracked, false);
            // A listener may have switched recognition off or on: this result is stale then.
            if (generation != generation_ || !recognitionEnabled()) return;
        }
    }
}

void VisionServer::DeliverSimulated() {
    uint64_t generation = generation_;
    // By index, because a listener may enable a new target, which appends to the list and would
    // break iterators.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!recognitionEnabled() || generation != generation_) return;
        Entry& e = *entries_[i];
        ImageTargetController* c = e.controller.get();
        if (!c || !e.live) continue;
        // Only a tracking begun by the hook is ended by it; one that came from the camera waits
        // for the worker's result.
        if (e.inView && !c->tracked_) Deliver(e, true, true);
        else if (!e.inView && c->tracked_ && e.simulated) Deliver(e, false, true);
    }
}

// Runs inside the call that switched the last tracker off, and raises a loss for each live target
// still tracked.
void VisionServer::LoseAll() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        ImageTargetController* c = entries_[i]->controller.get();
        if (c && entries_[i]->live && c->tracked_) Deliver(*entries_[i], false, false);
        if (recognitionEnabled()) return;  // a listener switched it back on
    }
}

// Only drops the source that gave no pictures; PollCamera finds none on its next run and opens a
// new one, if the camera is still wanted.
void VisionServer::AskAgain() {
    if (!source_ || cameraGranted()) return;
    source_.reset();
    latest_.reset();
}

// A new reason under the same status raises the event too. Both fields are stored first, so a
// listener can read them.
void VisionServer::SetStatus(CameraStatus s, std::string reason) {
    if (s == status_ && reason == reason_) return;
    status_ = s;
    reason_ = std::move(reason);
    cameraStatusChanged.Invoke(s);
}

// Opens, closes or swaps the source to suit the live components, then takes at most one frame from
// it and passes that on to the worker.
void VisionServer::PollCamera() {
    Runtime& rt = Runtime::Get();
    bool wanted = liveTrackers_ > 0 || liveFeeds_ > 0;
    if (!wanted) {
        if (source_) {
            source_.reset();
            latest_.reset();
            SetStatus(CameraStatus::Off, "");
        }
        return;
    }
    // The selfie's front camera and the scanning scenes' back one are different
    // cameras on a phone: a scene that wants the other one opens it.
    if (source_ && source_->facing() != facing()) {
        source_.reset();
        latest_.reset();
    }
    if (!source_) {
        source_ = CameraSource::Open(SourceSpec(), true, facing());
        // Poll is given the time since opening, so a source starts at 0 whenever it is opened.
        openedAt_ = rt.unscaledTime();
        if (source_->status() != CameraStatus::Running) {
            // Once per source and reason, however often a scene asks again.
            std::string key = source_->spec() + "\n" + source_->reason();
            if (reported_.insert(key).second)
                Debug::LogWarning("Camera: cannot open '" + source_->spec() + "': " + source_->reason());
        }
    }
    // Compared across the poll, so the warning comes once, at the moment the camera goes away, and
    // not on each later frame.
    CameraStatus before = source_->status();
    FramePtr f = source_->Poll(rt.unscaledTime() - openedAt_);
    if (source_->status() != before && source_->status() == CameraStatus::Vanished)
        Debug::LogWarning("Camera: '" + source_->spec() + "' went away: " + source_->reason());
    SetStatus(source_->status(), source_->reason());
    // Without a new picture the last frame and its version stay, and feeds go on showing it.
    if (!f) return;
    latest_ = f;
    ++frameVersion_;
    if (!recognitionEnabled()) return;

    RecognitionWorker::Job job;
    job.frame = f;
    job.generation = generation_;
    // Ids and models are added in step: DeliverResults reads state k as the answer for id k.
    // Targets still loading are left out and join a later job.
    for (auto& e : entries_)
        if (e->live && e->model && e->controller && !e->inView) {
            job.ids.push_back(e->id);
            job.targets.push_back(e->model);
        }
    if (job.targets.empty()) return;
    // Made with the first job, so a scene that only shows the camera starts no recognition worker.
    if (!worker_) worker_ = Media()->newRecognitionWorker();  // loaded: the targets came from it
    worker_->Submit(std::move(job));
}

// ---- components

void ImageTracker::OnEnable() { VisionServer::Get().TrackerLive(true); }
void ImageTracker::OnDisable() { VisionServer::Get().TrackerLive(false); }

void ImageTargetController::OnEnable() { VisionServer::Get().TargetLive(this, true); }
void ImageTargetController::OnDisable() { VisionServer::Get().TargetLive(this, false); }

}  // namespace platform
