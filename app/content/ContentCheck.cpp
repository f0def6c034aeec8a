/*
 * Reads the texts of a content folder, follows the names in them to pictures, sounds, code images
 * and sticker targets, and gathers what is wrong into one report instead of stopping at the first
 * problem. CheckContent builds a Checker for one run; its steps share the loaded graphs, the panel
 * ids of each trail and a cached verdict for each decoded file. The order of the steps matters:
 * graphs come before the trails that point into them, and the English trails before the other
 * languages compared with them. A step that cannot read its text lists that and returns, and the
 * run goes on with the next. Problem::Line and Summary turn the result into text.
 */
#include "app/content/ContentCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "app/scenes/MapLayout.h"
#include "app/state/ContentLimits.h"
#include "app/state/TrailData.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Font.h"
#include "platform/services/render/FontCache.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/Resources.h"
#include "platform/services/media/CodeReader.h"
#include "toolkit/graph/KGraph.h"
#include "toolkit/ui/KUI_Transcript.h"
#include "app/content/Records.h"
#include "app/content/ValueReader.h"

namespace contentcheck {

namespace {

using platform::Files;
using platform::Path;
namespace Json = platform::Json;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// "nodes[3].index: expected 3, found 4" -> path and what; a parse error
// ("line 2, column 5: ...") and a complaint about the whole text have no path.
ValueError SplitError(const std::string& error) {
    if (error.rfind("line ", 0) == 0) return {"", error};
    // Only the first ": " divides the two parts, so later ones stay in the message. In
    // "nodes[3].index: expected 3, found 4" the colon is at 14 and the message starts at 16, past
    // the colon and the space.
    size_t colon = error.find(": ");
    if (colon == std::string::npos) return {"", error};
    std::string path = error.substr(0, colon);
    // An empty path stands for the whole text, and Problem::Line then prints no path part.
    if (path == "the text") path.clear();
    return {path, error.substr(colon + 2)};
}

// How a name in a text finds its file: the folder comes from the use, the
// extension from the kind (the runtime's resource lookup tries them in order).
struct Use {
    const char* noun;  // "picture", "sound"
    std::string folder;
    // Not owned. The entries carry their dot, since Resolve appends them to the name as they are.
    const std::vector<std::string>* extensions;
};

// Serves one run: the caches below are filled as the steps go and are not cleared, and Run moves
// the report out at the end. Problems are listed through Add, in the order in which the steps meet
// them.
class Checker {
public:
    Checker(std::string root, const Options& options) : root_(std::move(root)), options_(options) {
        // Both lists are borrowed from the resource kinds, so a name is tried with the same
        // extensions, in the same order, as the runtime uses.
        pictures_ = &platform::Resources::KindOf<platform::Sprite>()->extensions;
        sounds_ = &platform::Resources::KindOf<platform::AudioClip>()->extensions;
        // The content folder's own limits when its settings are the ones used, else the guide's.
        limits_ = options_.settings ? app::ContentLimits::Load(root_) : app::ContentLimits::Load();
    }

    // LoadGraph must come first because GraphIndex skips a trail whose graph is not in graphs_.
    // The three CheckTrail calls must come before CheckTrailLanguages, which compares each
    // language with the panel ids they collect.
    Report Run() {
        for (const char* trail : {"AV9", "AV10", "AV11"}) LoadGraph(trail);
        CheckTrail<app::AV9Data>("AV9");
        CheckTrail<app::AV10Data>("AV10");
        CheckTrail<app::AV11Data>("AV11");
        CheckStrings();
        CheckTrailLanguages();
        CheckQuestions();
        CheckMap();
        CheckFonts();
        CheckInterface();
        if (options_.settings) CheckSettings();
        // These totals are sizes of containers keyed by file, so a picture named by ten panels
        // counts once. Files that were found but do not decode are counted too.
        report_.totals.pictures = static_cast<int>(pictureFiles_.size());
        report_.totals.sounds = static_cast<int>(soundResults_.size());
        report_.totals.codes = static_cast<int>(codeResults_.size());
        report_.totals.targets = static_cast<int>(targetFiles_.size());
        // A member is not moved by a plain return, so the move is spelled out. It leaves report_
        // emptied, so Run is for one call only.
        return std::move(report_);
    }

private:
    std::string Shown(const std::string& rel) const { return Path::Combine(root_, rel); }

    // Takes the file relative to the content folder and stores it joined to root_. The path is the
    // place inside the text, or empty when the problem concerns the whole file.
    void Add(const std::string& rel, std::string path, std::string what) {
        report_.problems.push_back({Shown(rel), std::move(path), std::move(what)});
    }

    // The text as a JSON object, or none with the problem listed.
    std::optional<Json::Document> ReadObject(const std::string& rel, bool limited = false) {
        // Returns at the first obstacle, so a file gets at most one problem here: missing, too
        // large, unreadable, unparsable or not an object. Callers only have to stop when they get
        // none.
        std::string error;
        std::string file = Path::Combine(root_, rel);
        if (!Files::Taken(file)) {
            Add(rel, "", "missing");
            return std::nullopt;
        }
        // The guide refuses a text past maxContentTextBytes without reading it.
        std::error_code ec;
        // If the size cannot be had, the limit is passed over and the read below reports what is
        // wrong. Only the trail texts, their translations and the questions are read with limited
        // set.
        if (const auto size = std::filesystem::file_size(file, ec); limited && !ec) {
            if (std::string why = limits_.Refusal(static_cast<size_t>(size)); !why.empty()) {
                Add(rel, "", why);
                return std::nullopt;
            }
        }
        auto text = Files::ReadAllText(file, &error);
        if (!text) {
            Add(rel, "", "cannot read: " + error);
            return std::nullopt;
        }
        Json::Document doc;
        if (!doc.Parse(*text, &error)) {
            Add(rel, "", "does not parse: " + error);
            return std::nullopt;
        }
        // The callers look up keys at the root, so an array or a bare value is refused even though
        // it is valid JSON.
        if (doc.root().kind() != Json::Kind::Object) {
            Add(rel, "", std::string("expected an object, found ") + Json::Node::KindName(doc.root().kind()));
            return std::nullopt;
        }
        return doc;
    }

    // Lists the reader's errors and returns nothing, so the caller goes on with what was read.
    // That is why callers also look at the raw JSON nodes: the record alone does not tell an
    // absent key from a default value. The empty start path makes the error paths count from the
    // root.
    template <class T> void ReadRecord(const std::string& rel, const Json::Node& root, T& out, bool requireKeys) {
        ValueReader reader(requireKeys);
        reader.Read(root, out, "");
        for (const auto& e : reader.errors()) Add(rel, e.path, e.what);
    }

    // ---- graphs

    void LoadGraph(const std::string& trail) {
        // The graph parses its own text, so ReadObject is not used, and its single error string is
        // taken apart by SplitError.
        std::string rel = "Graphs/" + trail + ".json";
        std::string file = Path::Combine(root_, rel);
        if (!Files::Taken(file)) {
            Add(rel, "", "missing");
            return;
        }
        std::string error;
        auto text = Files::ReadAllText(file, &error);
        if (!text) {
            Add(rel, "", "cannot read: " + error);
            return;
        }
        Kest::KGraph graph;
        if (!graph.LoadFromJson(*text, &error)) {
            ValueError e = SplitError(error);
            if (e.path.empty() && error.rfind("line ", 0) == 0) e.what = "does not parse: " + e.what;
            Add(rel, e.path, e.what);
            return;
        }
        // Stored only after a successful load. A trail absent from graphs_ therefore has its
        // problem listed already, which GraphIndex relies on.
        graphs_[trail] = std::move(graph);
        ++report_.totals.graphs;
    }

    // ---- names of pictures, sounds, codes and targets

    // The file a name finds for this use, or none with the problem listed.
    std::optional<std::string> Resolve(const std::string& rel, const std::string& path, const std::string& name,
                                       const Use& use) {
        // The tests run from the name itself to the disk, and each failure lists one problem and
        // ends the search. Without this first one, an empty name would be looked up as a bare
        // extension inside the folder.
        if (name.empty()) {
            Add(rel, path, std::string("the name is empty: no ") + use.noun + " in " + use.folder + "/");
            return std::nullopt;
        }
        // Tested before the name is joined to the folder, so what follows works with a single file
        // name and not with a path.
        if (!Path::IsPlainFileName(name)) {
            Add(rel, path, Quoted(name) + " is not a plain file name");
            return std::nullopt;
        }
        if (WithExtension(rel, path, name)) return std::nullopt;
        // The first extension that finds a file wins, so the order of the list decides between two
        // files of the same base name.
        for (const auto& ext : *use.extensions) {
            std::string file = Path::Combine(root_, use.folder + "/" + name + ext);
            if (Files::Taken(file)) return file;
        }
        Add(rel, path, std::string("no ") + use.noun + " " + Quoted(name) + " in " + use.folder + "/");
        return std::nullopt;
    }

    // The guide adds the extension itself, so "Panel_06.png" would look for "Panel_06.png.png".
    bool WithExtension(const std::string& rel, const std::string& path, const std::string& name) {
        // Compared in lower case, so "Panel_06.PNG" is caught like "Panel_06.png". An ending in
        // neither list is taken as part of the name: a dot alone is no error.
        std::string ext = Path::GetExtension(name);
        if (ext.empty()) return false;
        std::string lower;
        for (char c : ext) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto known = [&](const std::vector<std::string>* list) {
            return std::find(list->begin(), list->end(), lower) != list->end();
        };
        // Both lists are tried whatever the use, so a sound's file name written where a picture
        // belongs gets this message as well.
        if (!known(pictures_) && !known(sounds_)) return false;
        // The advice keeps the name's own spelling: "Panel_06.png" has 12 characters, less 4 for
        // the extension, which leaves "Panel_06".
        Add(rel, path, Quoted(name) + ": names go without an extension (write " +
                           Quoted(name.substr(0, name.size() - ext.size())) + ")");
        // True means the problem is listed, so the caller stops without adding a second one.
        return true;
    }

    // The file is counted as soon as it is found, before it is decoded. The verdict on a file is
    // cached, but the problem is listed at each place that names it, so every wrong reference can
    // be found from the report.
    void Picture(const std::string& rel, const std::string& path, const std::string& name, const char* folder) {
        auto file = Resolve(rel, path, name, {"picture", folder, pictures_});
        if (!file) return;
        pictureFiles_.insert(*file);
        if (std::string why = PictureProblem(*file); !why.empty())
            Add(rel, path, "picture " + Quoted(Path::GetFileName(*file)) + " in " + folder + "/ does not decode: " + why);
    }

    // Decoded as the guide decodes it, with its limits; "" when it shows.
    std::string PictureProblem(const std::string& file) {
        // Without decoding nothing is cached and the answer is "", so a caller learns only that
        // the file was found.
        if (!options_.decode) return "";
        auto it = pictureResults_.find(file);
        if (it == pictureResults_.end()) {
            std::string why;
            // An empty text is the sign of success in the cache. It is therefore cleared when the
            // load succeeds and filled with a general word when a failure gives no reason.
            if (platform::Texture2D::LoadFromFile(file, &why)) why.clear();
            else if (why.empty()) why = "unreadable";
            // The reader names the file; the line names it already.
            if (size_t at = why.find(file + ": "); at == 0) why = why.substr(file.size() + 2);
            // Failures are cached like successes, so a picture used in several places is decoded
            // once.
            it = pictureResults_.emplace(file, why).first;
        }
        return it->second;
    }

    // The clip's length in seconds when it was decoded (0 when not asked to decode).
    std::optional<float> Sound(const std::string& rel, const std::string& path, const std::string& name,
                               const char* folder) {
        // None means the problem is listed already. A length of 0 is a different answer: the file
        // is there but was not decoded.
        auto file = Resolve(rel, path, name, {"sound", folder, sounds_});
        if (!file) return std::nullopt;
        auto it = soundResults_.find(*file);
        // Without decoding, a default result is stored: no complaint and length 0. The entry is
        // still needed because the total of sounds is the size of this map.
        if (it == soundResults_.end() && !options_.decode) it = soundResults_.emplace(*file, SoundResult{}).first;
        if (it == soundResults_.end()) {
            SoundResult result;
            // Reading and decoding write their reason to the same place, so whichever step fails
            // leaves it there. A success clears it, since an empty reason means that the sound
            // decodes.
            auto bytes = Files::ReadAllBytes(*file, &result.why);
            std::shared_ptr<platform::AudioClip> clip;
            if (bytes) clip = platform::AudioClip::Decode(*bytes, name, &result.why);
            if (clip) {
                result.why.clear();
                result.length = clip->length();
            } else if (result.why.empty()) {
                result.why = "unreadable";
            }
            it = soundResults_.emplace(*file, result).first;
        }
        // Outside the caching, so a broken sound is listed at each use although it was decoded
        // once.
        if (!it->second.why.empty()) {
            Add(rel, path, "sound " + Quoted(Path::GetFileName(*file)) + " in " + folder + "/ does not decode: " +
                               it->second.why);
            return std::nullopt;
        }
        return it->second.length;
    }

    // A narration has its words beside it, for visitors who cannot hear it:
    // "Audio/<name>.txt", one sentence a line with the time it starts.
    void Narration(const std::string& rel, const std::string& path, const std::string& name) {
        // The sound comes first: when it is missing or broken its own problem is enough, and the
        // transcript is not looked at.
        std::optional<float> length = Sound(rel, path, name, "Audio");
        if (!length) return;
        std::string textRel = "Audio/" + name + ".txt";
        std::string file = Path::Combine(root_, textRel);
        // Each transcript is examined once, at the first narration that names it. The path is
        // entered before the file is looked for, so a missing transcript is also listed once,
        // under that first panel. The set is shared by the English trails and the other languages.
        if (!transcripts_.insert(file).second) return;
        if (!Files::Taken(file)) {
            Add(rel, path, "no transcript " + Quoted(name + ".txt") + " in Audio/ for the narration");
            return;
        }
        std::string error;
        auto text = Files::ReadAllText(file, &error);
        if (!text) {
            Add(textRel, "", "cannot read: " + error);
            return;
        }
        auto transcript = Kest::KTranscript::Parse(*text, &error);
        if (!transcript) {
            Add(textRel, "", error);
            return;
        }
        ++report_.totals.transcripts;
        // Length 0 comes from a run without decoding. There is then no end to measure the sentence
        // times against, so only the form of the transcript is checked.
        if (*length > 0) {
            std::string late = transcript->CheckTimes(*length);
            if (!late.empty()) Add(textRel, "", late);
        }
    }

    // The camera-code scene recognises the image QRCodeName + ".png"; no name, no code.
    void Code(const std::string& rel, const std::string& path, const std::string& name) {
        if (name.empty()) return;
        if (!Path::IsPlainFileName(name)) {
            Add(rel, path, Quoted(name) + " is not a plain file name");
            return;
        }
        // Here too the extension is added by the guide: "Panel_06.png" would be looked for as
        // "Panel_06.png.png" in Targets/.
        if (WithExtension(rel, path, name)) return;
        std::string shown = Quoted(name + ".png") + " in Targets/";
        std::string file = Path::Combine(root_, "Targets/" + name + ".png");
        if (!Files::Taken(file)) {
            Add(rel, path, "no code image " + shown);
            return;
        }
        auto it = codeResults_.find(file);
        // Where no code reader is built in, the file being there is what can be checked.
        if (it == codeResults_.end() && (!options_.decode || !platform::CodeReader::InThisBuild()))
            it = codeResults_.emplace(file, "").first;
        // Reached without an entry only when decoding is asked for and a code reader is built in.
        // As with pictures, "" records success and a failure always gets some reason.
        if (it == codeResults_.end()) {
            std::string why;
            if (platform::CodeReader::Decode(file, &why)) why.clear();
            else if (why.empty()) why = "no code found";
            it = codeResults_.emplace(file, why).first;
        }
        if (!it->second.empty()) Add(rel, path, "code image " + shown + " does not decode to a code: " + it->second);
    }

    // The sticker camera scene recognises a kids' trail panel by its target.
    void StickerTarget(const std::string& rel, const std::string& path, int32_t id) {
        // The name comes from the panel's id, not from a field of its own: id 3 needs
        // "Sticker_3.png". Changing an id therefore means renaming its target image.
        std::string name = "Sticker_" + std::to_string(id) + ".png";
        std::string file = Path::Combine(root_, "Targets/" + name);
        if (!Files::Taken(file)) {
            Add(rel, path, "no sticker target " + Quoted(name) + " in Targets/");
            return;
        }
        // Kept apart from pictureFiles_, so targets have their own total although both go through
        // PictureProblem.
        targetFiles_.insert(file);
        if (std::string why = PictureProblem(file); !why.empty())
            Add(rel, path, "sticker target " + Quoted(name) + " in Targets/ does not decode: " + why);
    }

    // ---- trails

    void GraphIndex(const std::string& rel, const std::string& at, const std::string& trail, int32_t index) {
        auto it = graphs_.find(trail);
        if (it == graphs_.end()) return;  // the graph's own problem is listed already
        const Kest::KGraph& g = it->second;
        if (g.HasNode(index)) return;
        // A graph of 5 nodes gives "its nodes are 0 to 4". An empty one has its own wording, as
        // the sum would otherwise read "0 to -1".
        std::string nodes = g.NodeCount() == 0 ? "it has no nodes"
                                               : "its nodes are 0 to " + std::to_string(g.NodeCount() - 1);
        Add(rel, at, "kGraphIndex " + std::to_string(index) + " is not a node of Graphs/" + trail + ".json (" + nodes +
                         ")");
    }

    // CheckTrail calls Panel for each trail, and the panel's type picks the overload. Here one
    // mainImage name must find a file in two folders, the regular and the enlarged one. Both
    // narrations and the zoom image must be named, since Resolve lists an empty name; only the
    // code may be left empty.
    void Panel(const std::string& rel, const std::string& at, const app::AudioDataAV9& p) {
        Picture(rel, at + ".mainImage", p.mainImage, "RegularAV9Images");
        Picture(rel, at + ".mainImage", p.mainImage, "EnlargedAV9Images");
        Narration(rel, at + ".audioFile", p.audioFile);
        Narration(rel, at + ".audioFile2", p.audioFile2);
        Picture(rel, at + ".zoomImageName", p.zoomImageName, "TapestryImages");
        Code(rel, at + ".QRCodeName", p.QRCodeName);
    }

    void Panel(const std::string& rel, const std::string& at, const app::AudioData& p) {
        Picture(rel, at + ".mainImage", p.mainImage, "TapestryImages");
        Narration(rel, at + ".audioFile", p.audioFile);
    }

    // The sound goes through Sound and not Narration, so it needs no transcript, and it is looked
    // up in Audio/SFX.
    void Panel(const std::string& rel, const std::string& at, const app::KidsTrailData& p) {
        Picture(rel, at + ".mainImage", p.mainImage, "TapestryImages");
        Picture(rel, at + ".collectableImage", p.collectableImage, "CollectableImages");
        Sound(rel, at + ".audioFile", p.audioFile, "Audio/SFX");
        StickerTarget(rel, at + ".id", p.id);
    }

    // Every card, pin and page shows the title.
    void Title(const std::string& rel, const std::string& at, const Json::Node& title) {
        // Works on the JSON node because the record would show an absent title and an empty one
        // alike. A title of only spaces, tabs or line ends counts as empty. A value that is
        // neither null nor a string gets no message here.
        if (!title.exists() || title.kind() == Json::Kind::Null) Add(rel, at + ".title", "missing: the panel needs a title");
        else if (title.kind() == Json::Kind::String && title.AsString().find_first_not_of(" \t\r\n") == std::string::npos)
            Add(rel, at + ".title", "is empty: the panel needs a title");
    }

    // Walks two views of the same list side by side: the record for the values and the raw nodes
    // for what was really written. Index i must mean the same panel in both.
    template <class TrailRecord> void CheckTrail(const std::string& trail) {
        std::string rel = "Trails/" + trail + ".json";
        auto doc = ReadObject(rel, true);
        if (!doc) return;
        TrailRecord record;
        ReadRecord(rel, doc->root(), record, false);
        ++report_.totals.trails;

        Json::Node entries = doc->root()["tapestryData"]["data"];
        const auto& panels = record.tapestryData.data;
        std::map<int32_t, std::string> firstWithId;
        int32_t lastNumber = 0;  // the trail numbers count 1, 2, ... in the order of the panels
        for (size_t i = 0; i < panels.size(); ++i) {
            std::string at = "tapestryData.data[" + std::to_string(i) + "]";
            // The entry's kind is tested before panels[i] is dereferenced below. A null or other
            // non-object entry is neither counted as a panel nor given a trail number.
            if (entries[i].kind() == Json::Kind::Null) {
                Add(rel, at, "is null, not a panel");
                continue;
            }
            if (entries[i].kind() != Json::Kind::Object) continue;  // listed by the reader
            ++report_.totals.panels;
            const auto& p = *panels[i];
            // emplace keeps the first holder of an id, so later duplicates all point back to it.
            // With ids 0, 1, 1 the third panel is told that id 1 is used by tapestryData.data[1].
            auto [first, fresh] = firstWithId.emplace(p.id, at);
            if (!fresh) Add(rel, at + ".id", "id " + std::to_string(p.id) + " is already used by " + first->second);
            Title(rel, at, entries[i]["title"]);
            // A number of the wrong kind is listed by the reader; the count goes on from it.
            if (entries[i]["trailNumber"].IsNumber()) {
                // Counting goes on from the number found, so one jump gives one problem: in 1, 2,
                // 5, 6 only the 5 is listed, as should be 3, and the 6 follows it correctly.
                if (p.trailNumber != lastNumber + 1)
                    Add(rel, at + ".trailNumber",
                        "trailNumber " + std::to_string(p.trailNumber) + " should be " + std::to_string(lastNumber + 1) +
                            ": the panels of a trail are numbered 1, 2, ... in their order");
                lastNumber = p.trailNumber;
            } else if (!entries[i]["trailNumber"].exists()) {
                Add(rel, at + ".trailNumber", "missing: the panel needs its number on the trail");
                // A panel without a number still takes its place. In 1, missing, 3 the count is 2
                // after the gap, so the 3 is accepted.
                ++lastNumber;
            } else {
                ++lastNumber;
            }
            GraphIndex(rel, at + ".kGraphIndex", trail, p.kGraphIndex);
            Panel(rel, at, p);
        }
        // Tested after the loop because the panel with id 0 may stand anywhere in the list. A
        // trail with no panels fails this as well.
        if (!firstWithId.count(0)) Add(rel, "tapestryData.data", "no panel with id 0");
        // Handed on to CheckTrailLanguages, which uses these ids both to refuse unknown panels and
        // to find untranslated ones.
        auto& ids = panelIds_[trail];
        for (const auto& [id, at] : firstWithId) ids.insert(id);
    }

    // ---- languages

    // Every word the screens show is in Strings/en.json; each other table has
    // every one of its keys (a missing one is shown in English), no others, and
    // the same {0}, {1} ... to fill in.
    void CheckStrings() {
        // The English table is the measure for the others, so without it no language is compared.
        auto english = ReadObject("Strings/en.json");
        if (!english) return;
        std::map<std::string, std::string> en;
        for (const std::string& key : english->root().Keys()) {
            Json::Node v = english->root()[key];
            if (v.kind() != Json::Kind::String) Add("Strings/en.json", key, "is not a text");
            else en[key] = v.AsString();
        }
        for (const std::string& code : Languages()) {
            const std::string rel = "Strings/" + code + ".json";
            if (!Files::Taken(Path::Combine(root_, rel))) continue;  // its trail texts say so
            auto doc = ReadObject(rel);
            if (!doc) continue;
            // Counted once the table is read as an object, whatever is found wrong with its
            // entries. A language that has only trail texts is not in this total.
            ++report_.totals.languages;
            std::set<std::string> seen;
            for (const std::string& key : doc->root().Keys()) {
                Json::Node v = doc->root()[key];
                seen.insert(key);
                auto it = en.find(key);
                if (it == en.end()) {
                    // The translations option governs the comparisons with English. A value that
                    // is not a text is listed without it.
                    if (options_.translations) Add(rel, key, "is not a string of the guide (not in Strings/en.json)");
                } else if (v.kind() != Json::Kind::String) {
                    Add(rel, key, "is not a text");
                } else if (options_.translations && Placeholders(v.AsString()) != Placeholders(it->second))
                    Add(rel, key, "does not fill in the same {0}, {1} ... as the English " + Quoted(it->second));
            }
            // The loop above finds keys that English lacks; this one goes the other way and finds
            // the English keys that the table lacks.
            if (options_.translations)
                for (const auto& [key, text] : en)
                    if (!seen.count(key)) Add(rel, key, "missing: the screens show the English " + Quoted(text));
        }
    }

    // Gives a set, so order and repetition do not count: "{1} of {0}" fills in the same as "{0}:
    // {1}". A translation may thus rearrange the sentence freely.
    static std::set<std::string> Placeholders(const std::string& text) {
        std::set<std::string> out;
        for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
            // The distance from brace to brace is 2 for "{0}" and 3 for "{12}". "{name}" has 5 and
            // is passed over as ordinary text.
            size_t close = text.find('}', at);
            if (close != std::string::npos && close - at <= 3) out.insert(text.substr(at, close - at + 1));
        }
        return out;
    }

    // The languages besides English: a string table each, or a folder of trail texts.
    std::set<std::string> Languages() const {
        // A set, so a language with both a table and a folder appears once, and the order of the
        // results does not depend on the disk.
        std::set<std::string> out;
        for (const std::string& file : Files::ListFiles(Path::Combine(root_, "Strings")))
            if (Path::GetExtension(file) == ".json" && Path::GetFileNameWithoutExtension(file) != "en")
                out.insert(Path::GetFileNameWithoutExtension(file));
        std::error_code ec;
        // With the error code the iterator does not throw when the folder cannot be opened: the
        // loop then has no entries, and the string tables alone decide.
        for (const auto& entry : std::filesystem::directory_iterator(Path::Combine(root_, "Trails"), ec))
            if (entry.is_directory(ec)) out.insert(entry.path().filename().string());
        return out;
    }

    // A language's texts of a trail, Trails/<code>/<trail>.json: a panel for every
    // panel of the trail, each with its words and, on the narrated trails, its
    // narrations (with their transcripts) in that language.
    void CheckTrailLanguages() {
        for (const std::string& code : Languages()) {
            // Set when at least one trail text is there, even one that does not parse. It decides
            // below whether a string table is expected.
            bool any = false;
            for (const char* trail : {"AV9", "AV10", "AV11"}) {
                const std::string rel = "Trails/" + code + "/" + trail + ".json";
                // A language may leave out a whole trail without a problem being listed; the
                // demands below apply to the trails it has.
                if (!Files::Taken(Path::Combine(root_, rel))) continue;
                any = true;
                auto doc = ReadObject(rel, true);
                if (!doc) continue;
                app::TrailTexts texts;
                ReadRecord(rel, doc->root(), texts, false);
                for (const char* key : {"trailName", "trailSummary"})
                    if (options_.translations && !doc->root()[key].exists())
                        Add(rel, key, "missing: the trail's list shows the English");
                const std::string t = trail;
                // What a translated panel must have depends on the trail: title, summary and date
                // on all three, tapestry_info and audioFile on AV9 and AV10, and audioFile2 on AV9
                // alone.
                std::vector<const char*> needed = {"title", "summary", "date"};
                if (t != "AV11") needed.insert(needed.end(), {"tapestry_info", "audioFile"});
                if (t == "AV9") needed.push_back("audioFile2");
                std::set<int32_t> covered;
                Json::Node entries = doc->root()["tapestryData"]["data"];
                for (size_t i = 0; i < texts.tapestryData.data.size(); ++i) {
                    const app::PanelTexts& p = texts.tapestryData.data[i];
                    const std::string at = "tapestryData.data[" + std::to_string(i) + "]";
                    // Texts are matched to panels by id, not by position, so a translation may
                    // list them in another order. An unknown id ends the entry here: its keys and
                    // narrations have nothing to be compared with.
                    if (!panelIds_[t].count(p.id)) {
                        if (options_.translations)
                            Add(rel, at + ".id", "no panel " + std::to_string(p.id) + " in Trails/" + t + ".json");
                        continue;
                    }
                    covered.insert(p.id);
                    for (const char* key : needed)
                        if (options_.translations && !entries[i][key].exists())
                            Add(rel, at + "." + key, std::string("missing: panel ") + std::to_string(p.id) +
                                                         " shows the English");
                    // Checked with or without the translations option, since a sound that is named
                    // must be there. Looked up in the same Audio/ folder as the English ones, so a
                    // separate recording needs a name of its own.
                    if (p.audioFile && t != "AV11") Narration(rel, at + ".audioFile", *p.audioFile);
                    if (p.audioFile2 && t == "AV9") Narration(rel, at + ".audioFile2", *p.audioFile2);
                }
                // covered holds the ids met above, so this finds the panels of the trail that have
                // no entry at all. Keys missing from an existing entry are listed in the loop.
                for (int32_t id : panelIds_[t])
                    if (options_.translations && !covered.count(id))
                        Add(rel, "tapestryData.data", "no texts for panel " + std::to_string(id) + " of Trails/" + t +
                                                          ".json: it shows the English");
            }
            if (options_.translations && any && !Files::Taken(Path::Combine(root_, "Strings/" + code + ".json")))
                Add("Trails/" + code, "", "no string table Strings/" + code + ".json: the guide does not offer the language");
        }
    }

    // ---- questions and settings

    void CheckQuestions() {
        const std::string rel = "Feedback/Questions.json";
        auto doc = ReadObject(rel, true);
        if (!doc) return;
        if (!doc->root()["data"].exists()) Add(rel, "data", "missing: the survey has no questions");
        FeedbackData questions;
        ReadRecord(rel, doc->root(), questions, false);
        // Holds a reference into questions, so the array below must not outlive that record.
        struct Scale {
            const char* key;
            const char* name;
            const FeedbackOptions& options;
        };
        // The position is the feedbackType value: 0 rating, 1 expectation, 2 yes/no. Reordering
        // these rows would check questions against the wrong scale.
        const Scale scales[] = {{"rateFeedback", "rating", questions.rateFeedback},
                                {"expectationFeedback", "expectation", questions.expectationFeedback},
                                {"polarFeedback", "yes/no", questions.polarFeedback}};
        for (size_t i = 0; i < questions.data.size(); ++i) {
            std::string at = "data[" + std::to_string(i) + "].feedbackType";
            // Compared as a number because the text may hold a value outside the three known
            // types. The range test must stay before scales[type], which it keeps within the
            // array.
            auto type = static_cast<int32_t>(questions.data[i].feedbackType);
            if (type < 0 || type > 2) {
                Add(rel, at, "unknown feedbackType " + std::to_string(type) + " (0 rating, 1 expectation, 2 yes/no)");
                continue;
            }
            // A question without answer boxes can never be answered, so the survey never submits.
            const Scale& s = scales[type];
            if (s.options.feedbackOptions.empty())
                Add(rel, at, std::string("the ") + s.name + " scale has no answers (" + s.key + ".feedbackOptions)");
        }
        // Counts the questions of unknown type as well.
        report_.totals.questions = static_cast<int>(questions.data.size());
    }

    // The map's pictures, as the main scene lays them out.
    void CheckMap() {
        const std::string rel = "Map/Map.json";
        auto doc = ReadObject(rel);
        if (!doc) return;
        app::MapLayout layout;
        ReadRecord(rel, doc->root(), layout, false);
        // An absent key reads as an empty list, over which the loop below would pass in silence.
        if (!doc->root()["tiles"].exists()) Add(rel, "tiles", "missing: the map has no pictures");
        for (size_t i = 0; i < layout.tiles.size(); ++i) {
            if (doc->root()["tiles"][i].kind() != Json::Kind::Object) continue;  // listed by the reader
            Picture(rel, "tiles[" + std::to_string(i) + "].image", layout.tiles[i].image, "Map");
        }
    }

    // Every text of every screen is drawn in these.
    void CheckFonts() {
        for (const char* rel : {"Fonts/DejaVuSans.ttf", "Fonts/DejaVuSans-Bold.ttf"}) {
            const std::string file = Path::Combine(root_, rel);
            const bool bold = std::string_view(rel).find("-Bold") != std::string_view::npos;
            if (!Files::Taken(file)) {
                if (!bold) Add(rel, "", "missing");  // without a bold face the regular one is thickened
                continue;
            }
            // Without decoding, the presence of the regular face is all that is checked.
            if (!options_.decode) continue;
            std::string why;
            auto font = platform::Font::LoadFaces(file, "", &why);
            if (!font) {
                // The problem line begins with the file already, so a reason that repeats it in
                // front is cut after the name and the space.
                if (why.rfind(file + " ", 0) == 0) why = why.substr(file.size() + 1);
                Add(rel, "", why);
                continue;
            }
            // The font was loaded only to see whether it can be, and nothing here draws with it.
            platform::fontcache::Forget(*font);
        }
    }

    // The buttons, icons and shapes of the screens.
    void CheckInterface() {
        // Goes by what lies in the folder and not by names in a text, so a missing picture is not
        // noticed here. PictureProblem would answer "" without decoding, so the listing is skipped
        // too. These pictures are not added to pictureFiles_ and so stay out of the totals.
        if (!options_.decode) return;
        for (const std::string& file : Files::ListFiles(Path::Combine(root_, "UI"))) {
            std::string ext = Path::GetExtension(file);
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Files with other extensions may lie in the folder and are passed over.
            if (std::find(pictures_->begin(), pictures_->end(), ext) == pictures_->end()) continue;
            if (std::string why = PictureProblem(file); !why.empty())
                Add("UI/" + Path::GetFileName(file), "", "does not decode: " + why);
        }
    }

    // The only record read with required keys. The range test below looks only at keys that are
    // present, and its form !(value > 0) refuses NaN as well as zero and negative numbers. The
    // byte limit shares that loop as a double.
    void CheckSettings() {
        const std::string rel = "settings.json";
        auto doc = ReadObject(rel);
        if (!doc) return;
        DeploymentSettings settings;
        ReadRecord(rel, doc->root(), settings, true);
        // The album name is also the base name of the capture file.
        const std::string& album = settings.galleryAlbumName;
        // An empty album name is accepted here.
        if (!album.empty() && !Path::IsPlainFileName(album))
            Add(rel, "galleryAlbumName", Quoted(album) + " is not a plain file name");
        // A zero or negative time-out would mean none; the guide falls back to its own.
        for (auto [key, value] : {std::pair<const char*, double>{"networkConnectTimeout", settings.networkConnectTimeout},
                                  {"networkTimeout", settings.networkTimeout},
                                  {"networkDownloadTimeout", settings.networkDownloadTimeout},
                                  {"networkMaxBodyBytes", static_cast<double>(settings.networkMaxBodyBytes)}})
            if (doc->root()[key].exists() && !(value > 0)) Add(rel, key, "must be above 0");
        // Unlike the names of pictures and sounds this is a path from the content folder, so it
        // may include subfolders. Only the file's presence is checked, not what it holds.
        const std::string& ca = settings.networkCAFile;
        if (!ca.empty() && !Files::Exists(Path::Combine(root_, ca)))
            Add(rel, "networkCAFile", "no file at " + Quoted(ca));
    }

    std::string root_;
    Options options_;
    Report report_;
    // Borrowed from the resource kinds and set in the constructor before any step runs.
    const std::vector<std::string>* pictures_ = nullptr;
    const std::vector<std::string>* sounds_ = nullptr;
    // By trail name, and only the graphs that loaded.
    std::map<std::string, Kest::KGraph> graphs_;
    // Pictures found through a text, for the total. pictureResults_ cannot serve for that: it also
    // holds sticker targets and interface pictures, and stays empty without decoding.
    std::set<std::string> pictureFiles_;
    std::set<std::string> targetFiles_;
    struct SoundResult {
        std::string why;  // why it does not decode ("" = it does)
        // In seconds; 0 when the sound was not decoded or does not decode.
        float length = 0;
    };
    // Keyed by the full path of the file, so equal names in Audio and Audio/SFX stay apart.
    std::map<std::string, SoundResult> soundResults_;
    // The transcript paths already looked for, including those that were missing or did not parse.
    // The total counts only the ones that parsed.
    std::set<std::string> transcripts_;
    std::map<std::string, std::string> pictureResults_;
    app::ContentLimits limits_;
    // The reason by file, "" when the code was read or could not be tried.
    std::map<std::string, std::string> codeResults_;
    std::map<std::string, std::set<int32_t>> panelIds_;  // of each trail, read from its English text
};

}  // namespace

// With a path the line has three parts, as in "Map/Map.json: tiles: missing: the map has no
// pictures" after the content folder; without one the middle part and its colon are left out.
std::string Problem::Line() const { return file + ": " + (path.empty() ? "" : path + ": ") + what; }

// A new Checker for each call, so no verdict is carried over and files changed between two calls
// are read again.
Report CheckContent(const std::string& contentDir, const Options& options) { return Checker(contentDir, options).Run(); }

// The languages are added only when there are some: 0 ends the text after the targets, 1 gives "1
// language besides English" and 2 gives "2 languages besides English".
std::string Summary(const Totals& t) {
    return std::to_string(t.trails) + " trails (" + std::to_string(t.panels) + " panels), " +
           std::to_string(t.graphs) + " graphs, " + std::to_string(t.questions) + " questions; " +
           std::to_string(t.pictures) + " pictures, " + std::to_string(t.sounds) + " sounds, " + std::to_string(t.transcripts) + " transcripts, " +
           std::to_string(t.codes) + " codes, " + std::to_string(t.targets) + " targets" +
           (t.languages ? "; " + std::to_string(t.languages) + (t.languages == 1 ? " language" : " languages") +
                              " besides English"
                        : "");
}

}  // namespace contentcheck
