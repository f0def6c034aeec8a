/*
 * Reads zip bundles and hands out assets decoded from them. LoadFromFileAsync makes a request
 * whose worker thread runs ReadEntries and gathers the bytes by entry path in a Shared block; once
 * the request is done, assetBundle moves them into an AssetBundle. LoadKind then resolves a name
 * to an entry, decodes it with the kind Resources has for the type, and caches the result until
 * Unload. ExtractToFolder uses the same ReadEntries to write entries to disk instead.
 */
#include "platform/services/resources/AssetBundle.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/resources/Resources.h"

namespace platform {

namespace {
constexpr size_t kChunk = 64 * 1024;

// Cuts from the end, so folders stay: "Audio/Tap.ogg" gives "Audio/Tap".
std::string StripExtension(const std::string& path) {
    std::string ext = Path::GetExtension(path);
    return ext.empty() ? path : path.substr(0, path.size() - ext.size());
}
}  // namespace

// ---------------------------------------------------------------- request

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    return std::make_shared<AssetBundleCreateRequest>(path);
}

AssetBundleCreateRequest::AssetBundleCreateRequest(std::string path)
    : path_(std::move(path)), shared_(std::make_shared<Shared>()) {
    // Asked for on frame 10, the load is done on frame 11 at the earliest, however fast the worker
    // is. With no Runtime the worker alone decides.
    if (Runtime* rt = Runtime::Current()) firstDoneFrame_ = rt->frameCount() + 1;
    // Read is static and gets its own copies of the path and the pointer, so the worker never
    // touches the request's members.
    worker_ = std::thread(&AssetBundleCreateRequest::Read, path_, shared_);
}

// Destroying a thread that was not joined would end the process. The flag goes first, so the wait
// ends at the worker's next check of it.
AssetBundleCreateRequest::~AssetBundleCreateRequest() {
    shared_->cancel = true;
    if (worker_.joinable()) worker_.join();
}

bool AssetBundleCreateRequest::isDone() const {
    if (!shared_->finished) return false;
    Runtime* rt = Runtime::Current();
    return !firstDoneFrame_ || !rt || rt->frameCount() >= *firstDoneFrame_;
}

float AssetBundleCreateRequest::progress() const {
    if (isDone()) return 1.0f;
    // Held below 1 because the worker may have read everything before the frame has turned, and 1
    // has to mean that assetBundle will answer.
    return std::min(shared_->progress.load(), 0.999f);
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::assetBundle() {
    if (!isDone()) return nullptr;
    // The entries can be moved out just once; later calls get the same bundle_, or the same null
    // after a failure.
    if (!taken_) {
        taken_ = true;
        if (worker_.joinable()) worker_.join();
        std::lock_guard lock(shared_->mutex);
        if (shared_->ok) bundle_ = std::make_shared<AssetBundle>(Path::GetFileName(path_), std::move(shared_->entries));
    }
    return bundle_;
}

std::string AssetBundleCreateRequest::error() const {
    if (!isDone()) return "";
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

namespace {

// A Unix link with mode 0120777 has attributes 0xA1FF0000: the shift gives 0120777 and the mask
// leaves 0120000. Attributes that cannot be read count as no link.
bool IsSymlink(zip_t* z, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) return false;
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;  // the Unix mode in the high half
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kLink;
}

}  // namespace

// Works in two passes: the first checks names, links and sizes from the zip directory, the second
// unpacks the accepted files one by one into take. A refusal in the first pass therefore comes
// before take has seen anything.
bool AssetBundle::ReadEntries(const std::string& path, const ReadOptions& options, const EntrySink& take,
                              std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    auto cancelled = [&] { return options.cancel && options.cancel->load(); };
    if (!Files::Taken(path)) return fail("no bundle file at " + path);
    // Opened by the file reader's rules (a regular file, not blocking), then handed to libzip.
    std::string why;
    int fd = Files::OpenForReading(path, UINT64_MAX, nullptr, &why);
    if (fd < 0) return fail("cannot open the bundle " + path + ": " + why);
    int code = 0;
    zip_t* z = zip_fdopen(fd, ZIP_RDONLY, &code);
    // zip_fdopen takes over fd when it succeeds; on failure it is still ours to close.
    if (!z) {
        ::close(fd);
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return fail(path + " is not a readable zip file: " + why);
    }
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};

    int64_t n = zip_get_num_entries(z, 0);
    if (n < 0 || n > options.maxEntries) return fail(path + ": too many entries");
    uint64_t total = 0;
    std::vector<std::pair<zip_uint64_t, std::string>> files;
    for (int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        const auto index = static_cast<zip_uint64_t>(i);
        if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            if (options.refuseUnsafe) return fail(path + ": entry " + std::to_string(i) + " has no readable name");
            continue;
        }
        std::string name = st.name;
        const bool folder = !name.empty() && name.back() == '/';
        // The path check splits on '/', so a folder's closing slash comes off first: "Audio/" is
        // tested as "Audio", without an empty last part.
        const std::string plain = folder ? name.substr(0, name.size() - 1) : name;
        // Names that are not plain relative paths, and links, could reach outside
        // wherever the entries are put: left out, or the whole archive refused.
        if (name.empty() || !Resources::IsSafeRelativePath(plain) || IsSymlink(z, index)) {
            if (options.refuseUnsafe) return fail(path + ": the entry '" + name + "' is not a plain file or folder inside it");
            continue;
        }
        // Folder entries are not passed on. ExtractToFolder makes folders from the paths of the
        // files, so an empty one is not created.
        if (folder) continue;
        if (!(st.valid & ZIP_STAT_SIZE)) {
            if (options.refuseUnsafe) return fail(path + ": the entry '" + name + "' has no size");
            continue;
        }
        total += st.size;
        if (total > options.maxBytes)
            return fail(path + " unpacks to more than " + std::to_string(options.maxBytes >> 20) + " MiB");
        files.emplace_back(index, std::move(name));
    }

    uint64_t done = 0;
    std::vector<uint8_t> chunk(kChunk);
    for (auto& [index, name] : files) {
        if (cancelled()) return fail("cancelled");
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(z, index, 0, &st);
        zip_file_t* f = zip_fopen_index(z, index, 0);
        if (!f) return fail(path + ": cannot read " + name + ": " + zip_strerror(z));
        std::vector<uint8_t> data;
        data.reserve(static_cast<size_t>(st.size));
        bool failed = false;
        for (;;) {
            if (cancelled()) break;
            zip_int64_t got = zip_fread(f, chunk.data(), chunk.size());
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0) break;
            // An entry declared as 100 bytes that yields 120 stops here, before the extra bytes
            // are stored.
            if (data.size() + static_cast<size_t>(got) > st.size) {
                failed = true;  // more than the directory promised
                break;
            }
            data.insert(data.end(), chunk.begin(), chunk.begin() + got);
            done += static_cast<uint64_t>(got);
            if (options.progress)
                options.progress->store(total ? static_cast<float>(static_cast<double>(done) / static_cast<double>(total))
                                              : 1.0f);
        }
        // The text belongs to f, so it is copied before zip_fclose frees it.
        std::string why = failed ? zip_file_strerror(f) : "";
        zip_fclose(f);
        // A cancel leaves the loop with data cut short; without this second look, take would get
        // it as a whole entry.
        if (cancelled()) return fail("cancelled");
        if (failed) return fail(path + ": " + name + " is damaged: " + why);
        std::string refused;
        if (!take(name, std::move(data), &refused)) return fail(refused);
    }
    return true;
}

bool AssetBundle::ExtractToFolder(const std::string& path, const std::string& folder, ReadOptions options,
                                  std::string* error) {
    options.refuseUnsafe = true;
    std::vector<std::string> made;  // folders this call made, outermost first
    std::set<std::string> written;
    auto makeFolders = [&](const std::string& dir, std::string* why) {
        std::vector<std::string> missing;
        // Notes what is missing before it is created, as afterwards it could not be told from what
        // was there. With just /data present, /data/packs/a lists itself, then /data/packs; the
        // reversed insert stores the outer one first.
        for (std::string d = dir; !d.empty() && d != "/" && d != "." && !Files::Taken(d); d = Path::GetDirectoryName(d))
            missing.push_back(d);
        if (!Files::CreateDirectories(dir, why)) return false;
        made.insert(made.end(), missing.rbegin(), missing.rend());
        return true;
    };
    // Files go before folders, and inner folders before outer ones, because rmdir removes empty
    // folders only.
    auto takeBack = [&] {
        for (const std::string& name : written) Files::Delete(Path::Combine(folder, name));
        for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    };
    std::string why;
    if (!makeFolders(folder, &why)) {
        if (error) *error = "cannot make " + folder + ": " + why;
        takeBack();
        return false;
    }
    bool ok = ReadEntries(
        path, options,
        [&](const std::string& name, std::vector<uint8_t>&& bytes, std::string* refused) {
            // The same name twice would leave whichever came last: say so instead.
            if (written.count(name)) {
                *refused = path + ": the entry '" + name + "' is there twice";
                return false;
            }
            const std::string target = Path::Combine(folder, name);
            std::string e;
            if (!makeFolders(Path::GetDirectoryName(target), &e) ||
                !Files::WriteAllBytes(target, bytes.data(), bytes.size(), &e)) {
                *refused = "cannot write " + target + ": " + e;
                return false;
            }
            written.insert(name);
            return true;
        },
        error);
    if (!ok) takeBack();
    return ok;
}

// The worker's body. Results are stored under the mutex and finished is set last, so whoever sees
// finished finds ok, error and entries complete. After a failure the entries read so far are
// dropped.
void AssetBundleCreateRequest::Read(std::string path, std::shared_ptr<Shared> shared) {
    std::map<std::string, std::vector<uint8_t>> entries;
    AssetBundle::ReadOptions options;
    options.cancel = &shared->cancel;
    options.progress = &shared->progress;
    std::string error;
    bool ok = AssetBundle::ReadEntries(
        path, options,
        [&](const std::string& name, std::vector<uint8_t>&& bytes, std::string*) {
            // emplace keeps the first of two entries with the same name, where ExtractToFolder
            // refuses the file.
            entries.emplace(name, std::move(bytes));
            return true;
        },
        &error);
    {
        std::lock_guard lock(shared->mutex);
        shared->ok = ok;
        shared->error = std::move(error);
        if (ok) shared->entries = std::move(entries);
    }
    shared->progress = 1.0f;
    shared->finished = true;
}

// ---------------------------------------------------------------- bundle

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& [n, bytes] : entries_) names.push_back(n);
    return names;
}

// An empty extension list accepts entries of whatever kind, so true does not promise a load: "Tap"
// held just as Tap.png is contained, yet gives no AudioClip.
bool AssetBundle::Contains(std::string_view name) const {
    static const std::vector<std::string> any;
    return Resolve(name, any) != nullptr;
}

// Walks the entries in sorted order. A full path, with or without extension, wins at once; a bare
// file name must fit exactly one entry, so "Tap" with Audio/Tap.ogg and UI/Tap.ogg gives null. If
// Audio/Tap.ogg and Audio/Tap.wav both fit "Audio/Tap", the .ogg sorts first. The pointer is to a
// key of entries_ and dies with Unload.
const std::string* AssetBundle::Resolve(std::string_view name, const std::vector<std::string>& extensions) const {
    auto fits = [&](const std::string& entry) {
        if (extensions.empty()) return true;
        std::string ext = Path::GetExtension(entry);
        // Lets Tap.OGG match ".ogg". The parameter is unsigned because tolower is undefined for
        // most negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
    };
    const std::string* byFileName = nullptr;
    int fileNameMatches = 0;
    for (const auto& [entry, bytes] : entries_) {
        if (!fits(entry)) continue;
        if (entry == name || StripExtension(entry) == name) return &entry;
        if (Path::GetFileNameWithoutExtension(entry) == name) {
            byFileName = &entry;
            ++fileNameMatches;
        }
    }
    return fileNameMatches == 1 ? byFileName : nullptr;
}

std::shared_ptr<Object> AssetBundle::LoadKind(std::type_index type, std::string_view name) {
    if (unloaded_) return nullptr;
    const ResourceKind* kind = Resources::FindKind(type);
    if (!kind) return nullptr;
    const std::string* entry = Resolve(name, kind->extensions);
    if (!entry) return nullptr;
    // The label keeps one picture entry apart as texture and as sprite, since LoadAsset casts the
    // result to the type asked for without a check.
    std::string key = kind->label + "\n" + *entry;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::string why;
    const auto& bytes = entries_.at(*entry);
    auto asset = kind->decode(bytes, Path::GetFileNameWithoutExtension(*entry), Path::GetExtension(*entry), &why);
    if (!asset) Debug::LogError("AssetBundle " + name_ + ": cannot load the " + kind->label + " " + *entry + ": " + why);
    // A failed decode is cached as null too, so it is logged once and not tried again.
    cache_[key] = asset;
    return asset;
}

void AssetBundle::Unload() {
    entries_.clear();
    cache_.clear();
    unloaded_ = true;
}

}  // namespace platform
