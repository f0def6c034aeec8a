// The checker as its users run it: the program, on the sample exhibition and on
// copies of it with faults planted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// QM_SOURCE_DIR has to be a string literal, as it is joined to "/content" by the compiler. It must
// also be an absolute path: Mirror makes links from it, and a relative link target would be looked
// up from the link's own folder.
const std::string kContent = QM_SOURCE_DIR "/content";

// Wraps an argument in single quotes, within which a POSIX shell expands nothing. A quote inside
// it closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'. An
// empty argument becomes '' and still counts as one.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Reads the bytes unchanged. A file that can't be opened gives an empty string rather than an
// error, which Edit then reports as a text it does not find.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What one run of the program left behind. The two streams are kept apart, because the tests check
// which of them a message goes to.
struct Outcome {
    // Stays -1 when the run did not end in a normal exit, a value that matches no status the tests
    // expect.
    int code = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines;  // of out
};

// Runs the real program through the shell, with each stream sent to its own file in a scratch
// folder. Both files are read before the function returns, while scratch is still in scope.
Outcome RunChecker(const std::vector<std::string>& args) {
    testing_support::TempDir scratch;
    std::string command = Quote(QM_CONTENT_CHECK);
    for (const auto& a : args) command += " " + Quote(a);
    command += " >" + Quote(scratch.path + "/out") + " 2>" + Quote(scratch.path + "/err");
    int status = std::system(command.c_str());
    Outcome r;
    // std::system returns a wait status, not the exit code itself, so the code has to be taken out
    // with the macros. A shell ended by a signal has no exit code and gives -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(scratch.path + "/out");
    r.err = ReadFile(scratch.path + "/err");
    std::istringstream lines(r.out);
    // getline drops the line end, so a final newline does not add an empty last line and the size
    // is the number of lines printed.
    for (std::string line; std::getline(lines, line);) r.lines.push_back(line);
    return r;
}

// A copy of the exhibition whose files are links to the real ones; a planted
// fault always unlinks a file before writing, so the real content is never touched.
class ContentCopy {
public:
    // The mirror is a subfolder of the temporary folder, so the paths the checker prints begin
    // with root().
    ContentCopy() { Mirror(kContent, root()); }
    std::string root() const { return dir_.path + "/content"; }

    void Write(const std::string& rel, const std::string& bytes) {
        fs::path p = fs::path(root()) / rel;
        fs::remove(p);
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the checker is started.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Swaps one piece of text for another in a file of the copy. The piece must occur exactly
    // once: none would plant no fault, and two would leave it open which panel is hit. A failed
    // ASSERT leaves only this function, so the rest of the plant still runs, but the test is
    // marked as failed.
    void Edit(const std::string& rel, const std::string& from, const std::string& to) {
        std::string text = ReadFile(fs::path(root()) / rel);
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << rel << " lacks " << from;
        ASSERT_EQ(text.find(from, at + 1), std::string::npos) << rel << " has " << from << " more than once";
        text.replace(at, from.size(), to);
        // Write puts a real file where the link was, so a second Edit of the same file reads the
        // first one's result and the changes add up.
        Write(rel, text);
    }
    // Takes away the link, not the file behind it. It fails when there is nothing to remove, so a
    // renamed sample file can't turn the fault into a no-op.
    void Remove(const std::string& rel) { ASSERT_TRUE(fs::remove(fs::path(root()) / rel)) << rel; }
    // Makes a new link with the other name to the same target, so the bytes stay the same and only
    // the extension differs. The file must still be a link: read_symlink throws on one that Write
    // has replaced.
    void Rename(const std::string& rel, const std::string& to) {
        fs::path p = fs::path(root()) / rel;
        fs::path target = fs::read_symlink(p);
        fs::remove(p);
        fs::create_symlink(target, p.parent_path() / to);
    }

private:
    // Folders are made anew and only files are linked. If a folder were a link, removing or adding
    // a file in the copy would change the real content.
    static void Mirror(const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from)) {
            if (e.is_directory()) Mirror(e.path(), to / e.path().filename());
            else fs::create_symlink(e.path(), to / e.path().filename());
        }
    }
    testing_support::TempDir dir_;
};

// One way to damage the content and what the checker should say about it. An empty list of lines
// means the change must be accepted, as with the picture renamed to .jpg.
struct Fault {
    const char* what;
    std::function<void(ContentCopy&)> plant;
    // Lines it adds, the file relative to the copy; "..." stands for any text.
    std::vector<std::string> lines;
    // Hides or replaces what other faults plant (a whole text refused, one file
    // broken in several ways): left out of the run with every fault at once.
    bool alone = false;
};

// The table behind both fault tests. Its order matters when the faults share one copy: each plant
// works on what earlier ones left, so the text it looks for must still be there, and only once. A
// later Edit of Trails/AV10.json, for instance, would find nothing, as the first fault replaces
// the whole text.
const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"a text that does not parse",
         [](ContentCopy& c) { c.Write("Trails/AV10.json", "{\n  \"trailName\": \"Panel Trail\",\n  \"tapestryData\": {\"data\": [}\n}\n"); },
         {"Trails/AV10.json: does not parse: line 3, column 29: ..."}},
        {"a number beyond what a number can hold",
         [](ContentCopy& c) { c.Edit("Graphs/AV10.json", "{\"index\": 2, \"x\": 12.0,", "{\"index\": 2, \"x\": 12e999,"); },
         {"Graphs/AV10.json: does not parse: line 6, column 23: number out of range '12e999'"}},
        {"a duplicate id",
         [](ContentCopy& c) { c.Edit("Trails/AV9.json", "\"id\": 6,", "\"id\": 3,"); },
         {"Trails/AV9.json: tapestryData.data[2].id: id 3 is already used by tapestryData.data[1]",
          // The Welsh texts of panel 6 no longer have their panel.
          "Trails/cy/AV9.json: tapestryData.data[2].id: no panel 6 in Trails/AV9.json"}},
        {"no panel with id 0 (and so no sticker target for the renumbered panel)",
         [](ContentCopy& c) { c.Edit("Trails/AV11.json", "\"id\": 0,", "\"id\": 1,"); },
         {"Trails/AV11.json: tapestryData.data: no panel with id 0",
          "Trails/AV11.json: tapestryData.data[0].id: no sticker target \"Sticker_1.png\" in Targets/"}},
        {"a misnamed picture",
         [](ContentCopy& c) { c.Edit("Trails/AV11.json", "\"Panel_04\"", "\"Panel_99\""); },
         {"Trails/AV11.json: tapestryData.data[1].mainImage: no picture \"Panel_99\" in TapestryImages/"}},
        {"a deleted picture",
         [](ContentCopy& c) { c.Remove("CollectableImages/Collectable_Boat.png"); },
         {"Trails/AV11.json: tapestryData.data[2].collectableImage: no picture \"Collectable_Boat\" in CollectableImages/"}},
        {"a picture saved as .jpg still resolves", [](ContentCopy& c) { c.Rename("TapestryImages/Panel_05.png", "Panel_05.jpg"); },
         {}},
        {"a name that is not a plain file name",
         [](ContentCopy& c) { c.Edit("Trails/AV9.json", "\"AV9_03_CloserLook\"", "\"../x\""); },
         {"Trails/AV9.json: tapestryData.data[1].audioFile2: \"../x\" is not a plain file name"}},
        {"an empty picture name",
         [](ContentCopy& c) { c.Edit("Trails/AV9.json", "\"Zoom_14\"", "\"\""); },
         {"Trails/AV9.json: tapestryData.data[6].zoomImageName: the name is empty: no picture in TapestryImages/"}},
        {"a kGraphIndex outside the trail's graph",
         [](ContentCopy& c) { c.Edit("Trails/AV9.json", "\"kGraphIndex\": 9,", "\"kGraphIndex\": 10,"); },
         {"Trails/AV9.json: tapestryData.data[9].kGraphIndex: kGraphIndex 10 is not a node of Graphs/AV9.json (its nodes are 0 to 9)"}},
        {"a missing code image", [](ContentCopy& c) { c.Remove("Targets/QR_AV9_06.png"); },
         {"Trails/AV9.json: tapestryData.data[2].QRCodeName: no code image \"QR_AV9_06.png\" in Targets/"}},
        {"a code image that holds no code",
         [](ContentCopy& c) { c.Write("Targets/QR_AV9_08.png", ReadFile(kContent + "/TapestryImages/Panel_08.png")); },
         {"Trails/AV9.json: tapestryData.data[4].QRCodeName: code image \"QR_AV9_08.png\" in Targets/ does not decode to a "
          "code: no code found"}},
        {"a sound that does not decode",
         [](ContentCopy& c) { c.Write("Audio/AV9_11_Narration.ogg", std::string(4096, '\x5a')); },
         {"Trails/AV9.json: tapestryData.data[5].audioFile: sound \"AV9_11_Narration.ogg\" in Audio/ does not decode: ..."}},
        {"a narration without its transcript",
         [](ContentCopy& c) { c.Remove("Audio/AV9_17_Narration.txt"); },
         {"Trails/AV9.json: tapestryData.data[7].audioFile: no transcript \"AV9_17_Narration.txt\" in Audio/ for the "
          "narration"}},
        {"a transcript sentence that starts after the sound has ended",
         [](ContentCopy& c) { c.Write("Audio/AV9_14_CloserLook.txt", "0:00.40 A closer look.\n9:59.00 Far too late.\n"); },
         {"Audio/AV9_14_CloserLook.txt: sentence 2 starts at 09:59, after the sound's end (00:..."}},
        {"a transcript whose times go back",
         [](ContentCopy& c) { c.Write("Audio/AV9_06_Narration.txt", "0:00.40 Panel 6.\n0:05.00 Two.\n0:03.00 Three.\n"); },
         {"Audio/AV9_06_Narration.txt: line 3: starts before the sentence above it"}},
        {"a transcript line without a time",
         [](ContentCopy& c) { c.Write("Audio/AV9_07_Narration.txt", "# the words\n\nPanel seven.\n"); },
         {"Audio/AV9_07_Narration.txt: line 3: \"Panel\" is not a time (write m:ss.ss)"}},
        {"a value of the wrong kind (the rest of the panel is still checked)",
         [](ContentCopy& c) { c.Edit("Trails/AV11.json", "\"trailNumber\": 3,", "\"trailNumber\": \"3\","); },
         {"Trails/AV11.json: tapestryData.data[2].trailNumber: expected a whole number, found a text"}},
        {"an unknown feedbackType",
         [](ContentCopy& c) {
             // The end of the question is part of the search text, so that one question is picked
             // out by its words and not by a type that others may share. The line break and the
             // six blanks have to match the file.
             c.Edit("Feedback/Questions.json", "to a friend?\",\n      \"feedbackType\": 2", "to a friend?\",\n      \"feedbackType\": 7");
         },
         {"Feedback/Questions.json: data[8].feedbackType: unknown feedbackType 7 (0 rating, 1 expectation, 2 yes/no)"}},
        {"a scale without answers",
         [](ContentCopy& c) {
             // One emptied list gives two expected lines, because questions 4 and 5 both use this
             // scale. The search text runs over several lines, so it depends on how the file is
             // laid out.
             c.Edit("Feedback/Questions.json",
                    "\"feedbackOptions\": [\n      \"Below my expectations\",\n      \"Met my expectations\",\n      \"Above my "
                    "expectations\"\n    ]",
                    "\"feedbackOptions\": []");
         },
         {"Feedback/Questions.json: data[4].feedbackType: the expectation scale has no answers (expectationFeedback.feedbackOptions)",
          "Feedback/Questions.json: data[5].feedbackType: the expectation scale has no answers (expectationFeedback.feedbackOptions)"}},
        {"a setting of the wrong kind",
         [](ContentCopy& c) { c.Edit("settings.json", "\"stationIdleTime\": 60", "\"stationIdleTime\": \"60\""); },
         {"settings.json: stationIdleTime: expected a number, found a text"}},
        {"a time-out of zero",
         [](ContentCopy& c) { c.Edit("settings.json", "\"networkTimeout\": 30", "\"networkTimeout\": 0"); },
         {"settings.json: networkTimeout: must be above 0"}},
        {"a CA file that is not there",
         [](ContentCopy& c) { c.Edit("settings.json", "\"networkCAFile\": \"\"", "\"networkCAFile\": \"museum-ca.pem\""); },
         {"settings.json: networkCAFile: no file at \"museum-ca.pem\""}},
        {"a missing setting",
         [](ContentCopy& c) { c.Edit("settings.json", "  \"galleryAlbumName\": \"Quillmoor_Selfie\",\n", ""); },
         {"settings.json: galleryAlbumName: missing"}},
        {"a title left out",
         [](ContentCopy& c) { c.Edit("Trails/AV11.json", "        \"title\": \"The Toll Keeper's Key\",\n", ""); },
         {"Trails/AV11.json: tapestryData.data[3].title: missing: the panel needs a title"}},
        {"a title of blanks",
         [](ContentCopy& c) { c.Edit("Trails/AV9.json", "\"The Fulling Mill on the Quill\"", "\"  \""); },
         {"Trails/AV9.json: tapestryData.data[2].title: is empty: the panel needs a title"}},
        {"a trail number that skips one (the count goes on from it)",
         [](ContentCopy& c) { c.Edit("Trails/AV11.json", "\"trailNumber\": 8,", "\"trailNumber\": 9,"); },
         {"Trails/AV11.json: tapestryData.data[7].trailNumber: trailNumber 9 should be 8: the panels of a trail are "
          "numbered 1, 2, ... in their order"}},
        {"a picture name written with its extension",
         [](ContentCopy& c) { c.Edit("Trails/AV11.json", "\"Collectable_Key\"", "\"Collectable_Key.png\""); },
         {"Trails/AV11.json: tapestryData.data[3].collectableImage: \"Collectable_Key.png\": names go without an "
          "extension (write \"Collectable_Key\")"}},
        {"a code name written with its extension",
         [](ContentCopy& c) { c.Edit("Trails/AV9.json", "\"QR_AV9_17\"", "\"QR_AV9_17.PNG\""); },
         {"Trails/AV9.json: tapestryData.data[7].QRCodeName: \"QR_AV9_17.PNG\": names go without an extension (write "
          "\"QR_AV9_17\")"}},
        // What the guide itself would refuse to show, found with its own readers and limits.
        {"a zero-byte picture", [](ContentCopy& c) { c.Write("CollectableImages/Collectable_Boat.png", ""); },
         {"Trails/AV11.json: tapestryData.data[2].collectableImage: picture \"Collectable_Boat.png\" in CollectableImages/ "
          "does not decode: ..."}, true},
        {"a zip named .png",
         [](ContentCopy& c) { c.Write("TapestryImages/Zoom_14.png", std::string("PK\x03\x04", 4) + std::string(200, '\0')); },
         {"Trails/AV9.json: tapestryData.data[6].zoomImageName: picture \"Zoom_14.png\" in TapestryImages/ does not "
          "decode: ..."}, true},
        {"a picture of 30000 x 30000 pixels",
         [](ContentCopy& c) {
             // A PNG signature and header that claim the size; the guide refuses it before decoding.
             const std::string png(
                 "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x75\x30\x00\x00\x75\x30\x08"
                 "\x06\x00\x00\x00\x66\x27\xf8\xba\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                 45);
             // The length is passed to the string above because the bytes contain zeros; without
             // it the string would end at the first one and the header would be lost.
             c.Write("CollectableImages/Collectable_Key.png", png);
         },
         {"Trails/AV11.json: tapestryData.data[3].collectableImage: picture \"Collectable_Key.png\" in CollectableImages/ "
          "does not decode: ...30000 x 30000..."}, true},
        {"a truncated picture",
         [](ContentCopy& c) {
             // The bytes come from the real exhibition, not from the copy. This fault runs alone
             // because another one deletes the same picture, and writing it here would put a file
             // back in its place.
             c.Write("CollectableImages/Collectable_Boat.png",
                     ReadFile(kContent + "/CollectableImages/Collectable_Boat.png").substr(0, 300));
         },
         {"Trails/AV11.json: tapestryData.data[2].collectableImage: picture \"Collectable_Boat.png\" in CollectableImages/ "
          "does not decode: ..."}, true},
        {"a picture that is a link to /etc/passwd",
         [](ContentCopy& c) {
             // The name has to be free, as create_symlink fails on an existing one. The new link
             // leads to a file that is there and can be read but is no picture, so it must be
             // reported as not decoding, not as missing.
             fs::remove(fs::path(c.root()) / "TapestryImages/Zoom_14.png");
             fs::create_symlink("/etc/passwd", fs::path(c.root()) / "TapestryImages/Zoom_14.png");
         },
         {"Trails/AV9.json: tapestryData.data[6].zoomImageName: picture \"Zoom_14.png\" in TapestryImages/ does not "
          "decode: ..."}, true},
        {"a picture that is a FIFO",
         [](ContentCopy& c) {
             // The link goes first, since mkfifo fails when the name is taken.
             fs::remove(fs::path(c.root()) / "TapestryImages/Zoom_14.png");
             // Nothing ever writes to this FIFO, so a reader that simply opened it would wait for
             // ever and hang the test. The expected line shows that the checker has to notice the
             // kind of file instead.
             ASSERT_EQ(::mkfifo((fs::path(c.root()) / "TapestryImages/Zoom_14.png").c_str(), 0600), 0);
         },
         {"Trails/AV9.json: tapestryData.data[6].zoomImageName: picture \"Zoom_14.png\" in TapestryImages/ does not "
          "decode: ...is a FIFO, not a regular file"}, true},
        {"a sticker target that is not a picture", [](ContentCopy& c) { c.Write("Targets/Sticker_4.png", "not a picture"); },
         {"Trails/AV11.json: tapestryData.data[...].id: sticker target \"Sticker_4.png\" in Targets/ does not decode: ..."}},
        {"texts past maxContentTextBytes",
         [](ContentCopy& c) { c.Edit("settings.json", "\"maxContentTextBytes\": 5242880", "\"maxContentTextBytes\": 100"); },
         {"Trails/AV9.json: the text is ...that the setting maxContentTextBytes allows",
          "Trails/AV10.json: the text is ...that the setting maxContentTextBytes allows",
          "Trails/AV11.json: the text is ...that the setting maxContentTextBytes allows",
          "Trails/cy/AV9.json: the text is ...that the setting maxContentTextBytes allows",
          "Feedback/Questions.json: the text is ...that the setting maxContentTextBytes allows"}, true},
        {"a damaged map", [](ContentCopy& c) { c.Edit("Map/Map.json", "\"image\": \"TapestryMap_1\"", "\"image\": 1"); },
         {"Map/Map.json: tiles[1].image: expected a text, found a whole number", "Map/Map.json: tiles[1].image: the name is empty: no "
          "picture in Map/"}},
        {"a map picture that is not there", [](ContentCopy& c) { c.Remove("Map/TapestryMap_2.png"); },
         {"Map/Map.json: tiles[2].image: no picture \"TapestryMap_2\" in Map/"}},
        {"questions without their data",
         [](ContentCopy& c) { c.Write("Feedback/Questions.json", R"({"rateFeedback": {"feedbackOptions": ["Poor", "Good"]}})"); },
         {"Feedback/Questions.json: data: missing: the survey has no questions"}, true},
        {"a font that is not a font", [](ContentCopy& c) { c.Write("Fonts/DejaVuSans.ttf", std::string("\0\x01\0\0", 4) + "junk junk junk"); },
         {"Fonts/DejaVuSans.ttf: is not a TrueType or OpenType font..."}},
        {"an interface picture that does not decode", [](ContentCopy& c) { c.Write("UI/Icon_Back.png", "nothing"); },
         {"UI/Icon_Back.png: does not decode: ..."}},
        {"a graph link to no node",
         [](ContentCopy& c) { c.Edit("Graphs/AV11.json", "[[0, 1],", "[[0, 99],"); },
         {"Graphs/AV11.json: links[0]: expected two node indices of this graph"}},
        // A second language: its strings and its texts of a trail.
        {"a string missing in a language, one the guide does not have, and one with other blanks to fill",
         [](ContentCopy& c) {
             // Renaming one key makes two problems: splash.begin is unknown to the English table,
             // and splash.start is now missing.
             c.Edit("Strings/cy.json", "  \"splash.start\": \"Dechrau'r daith\",\n", "  \"splash.begin\": \"Dechrau\",\n");
             // A second change to the same file, made on the result of the first. Without {1} the
             // text no longer fills in the same blanks as the English one, which is the third
             // expected line.
             c.Edit("Strings/cy.json", "\"Panel {0}, {1}\"", "\"Panel {0}\"");
         },
         {"Strings/cy.json: splash.begin: is not a string of the guide (not in Strings/en.json)",
          "Strings/cy.json: card.label: does not fill in the same {0}, {1} ... as the English \"Panel {0}, {1}\"",
          "Strings/cy.json: splash.start: missing: the screens show the English \"Start the tour\""}},
        {"no English string table", [](ContentCopy& c) { c.Remove("Strings/en.json"); },
         {"Strings/en.json: missing"}, true},
        {"a language's trail texts without a field, a panel, or a narration's transcript",
         [](ContentCopy& c) {
             // Without this line the text of panel 3 has no date, and the report says that the
             // English one is shown instead.
             c.Edit("Trails/cy/AV9.json", "\"date\": \"Chwefror 1993\",", "");
             // One changed id is reported from both sides: panel 22 does not exist in the English
             // trail, and panel 23 is left without texts.
             c.Edit("Trails/cy/AV9.json", "\"id\": 23,", "\"id\": 22,");
             c.Remove("Audio/AV9_14_CloserLook_CY.txt");
         },
         {"Trails/cy/AV9.json: tapestryData.data[1].date: missing: panel 3 shows the English",
          "Trails/cy/AV9.json: tapestryData.data[6].audioFile2: no transcript \"AV9_14_CloserLook_CY.txt\" in Audio/ for the "
          "narration",
          "Trails/cy/AV9.json: tapestryData.data[9].id: no panel 22 in Trails/AV9.json",
          "Trails/cy/AV9.json: tapestryData.data: no texts for panel 23 of Trails/AV9.json: it shows the English"}},
        {"trail texts of a language without its string table", [](ContentCopy& c) { c.Remove("Strings/cy.json"); },
         {"Trails/cy: no string table Strings/cy.json: the guide does not offer the language"}, true},
    };
    return faults;
}

// The lines a run adds to those of the untouched copy must be exactly the expected ones.
void ExpectAdded(const Outcome& baseline, const Outcome& run, const std::string& root, const std::vector<std::string>& expected,
                 const std::string& what) {
    // Whatever the untouched exhibition already lists is left out of the comparison, so the fault
    // tests still work if the sample has problems of its own. A baseline line that disappears from
    // the run is not reported.
    std::set<std::string> before(baseline.lines.begin(), baseline.lines.end());
    // A list and not a set: a problem printed twice must also be expected twice, or the second one
    // is left over as unexpected.
    std::vector<std::string> added;
    for (const auto& line : run.lines)
        // The clean summary names its own folder, so it differs between copies.
        if (!before.count(line) && line.find(": no problems: ") == std::string::npos) added.push_back(line);
    std::vector<std::string> missing;
    // "..." in an expected line stands for any text (at the end: at least one character).
    auto matches = [](const std::string& line, const std::string& want) {
        // at is the place reached in the line, from the place reached in the pattern. The pattern
        // is cut at each "..." and its pieces must follow one another in the line. For
        // "data[...].id: x" and "data[3].id: x", the piece "data[" moves at to 5, "].id: x" is
        // found at 6 and ends at 13, the line's length, so they match.
        size_t at = 0, from = 0;
        for (bool first = true;; first = false) {
            size_t dots = want.find("...", from);
            std::string piece = want.substr(from, dots == std::string::npos ? std::string::npos : dots - from);
            if (first) {
                // Nothing may come before the first piece, so the line has to start with it.
                if (line.compare(0, piece.size(), piece) != 0) return false;
                at = piece.size();
            } else {
                // Takes the first place where the piece occurs after the previous one and does not
                // try a later one. The text skipped on the way may be empty.
                size_t found = line.find(piece, at);
                if (found == std::string::npos) return false;
                at = found + piece.size();
            }
            // After the last piece the line must end too, so an expected line without dots has to
            // be equal to the printed one.
            if (dots == std::string::npos) return at == line.size();
            from = dots + 3;
            if (from == want.size()) return line.size() > at;
        }
    };
    for (const auto& e : expected) {
        // The table gives paths relative to the copy, while the program prints them with the
        // folder it was given.
        std::string want = root + "/" + e;
        auto it = std::find_if(added.begin(), added.end(), [&](const std::string& line) { return matches(line, want); });
        // A matched line is erased, so it can't satisfy a second expectation, and what remains in
        // added at the end was expected by nobody.
        if (it == added.end()) missing.push_back(want);
        else added.erase(it);
    }
    std::string listed;
    for (const auto& l : run.lines) listed += "\n  " + l;
    // Both checks are EXPECT, so a changed message shows up in one run as the line that is missing
    // and as the one that came in its place.
    EXPECT_TRUE(missing.empty()) << what << ": not listed: " << ::testing::PrintToString(missing) << "\noutput:" << listed;
    EXPECT_TRUE(added.empty()) << what << ": unexpected: " << ::testing::PrintToString(added) << "\noutput:" << listed;
    // With nothing expected the exit code depends on the baseline, so that case is left to the
    // caller.
    if (!expected.empty()) {
        EXPECT_EQ(run.code, 1) << what;
    }
}

// Shared by the tests that damage a copy; each makes its own ContentCopy, so no fault carries over
// from one test to the next.
class BrokenCopy : public ::testing::Test {
protected:
    // What the untouched exhibition lists, as the copy would list it.
    static Outcome Baseline(const ContentCopy& copy) {
        // The real exhibition is checked once for the whole test program and the result kept,
        // which saves a run of the checker for each fault.
        static const Outcome original = RunChecker({"--content", kContent});
        Outcome b = original;
        // Only the folder at the start of a line is changed, and only when a slash follows it. The
        // summary of a clean run has a colon there and keeps its path, which is why ExpectAdded
        // leaves such lines out by their words.
        for (auto& line : b.lines)
            if (line.rfind(kContent + "/", 0) == 0) line = copy.root() + line.substr(kContent.size());
        return b;
    }
};

TEST(ContentCheck, SampleExhibitionIsClean) {
    Outcome r = RunChecker({"--content", kContent});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // An ASSERT, because the next check reads lines[0], which does not exist when nothing was
    // printed.
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    // Compares only the beginning of the summary; what follows the questions may change freely.
    // The counts are those of the sample, so adding a trail, a panel or a question there means
    // changing them here.
    EXPECT_EQ(r.lines[0].rfind(kContent + ": no problems: 3 trails (42 panels), 3 graphs, 9 questions; ", 0), 0u)
        << r.lines[0];
    // The default folder is the sample exhibition.
    EXPECT_EQ(RunChecker({}).out, r.out);
}

TEST_F(BrokenCopy, EachPlantedFaultIsListedOnItsOwn) {
    for (const auto& fault : Faults()) {
        // A new copy for each fault, so its lines are its own and don't depend on what was planted
        // before.
        ContentCopy copy;
        Outcome baseline = Baseline(copy);
        fault.plant(copy);
        Outcome r = RunChecker({"--content", copy.root()});
        ExpectAdded(baseline, r, copy.root(), fault.lines, fault.what);
        // For a change that should be accepted, the exit code must be the same as without it,
        // whatever that is.
        if (fault.lines.empty()) {
            EXPECT_EQ(r.code, baseline.code) << fault.what;
        }
    }
}

// Plants the faults on a single copy, to show that one problem does not hide another and that the
// checker goes on after each. Those marked alone are left out, as they would cover up or undo the
// others.
TEST_F(BrokenCopy, AllPlantedFaultsAreListedInOneRun) {
    ContentCopy copy;
    Outcome baseline = Baseline(copy);
    std::vector<std::string> expected;
    for (const auto& fault : Faults()) {
        if (fault.alone) continue;
        fault.plant(copy);
        // The expected lines need not be in the order the program prints them, since ExpectAdded
        // looks each one up.
        expected.insert(expected.end(), fault.lines.begin(), fault.lines.end());
    }
    Outcome r = RunChecker({"--content", copy.root()});
    ExpectAdded(baseline, r, copy.root(), expected, "all faults");
    // Ties the count on stderr to the number of lines on stdout, so a problem that is counted but
    // not printed, or spread over two lines, fails here.
    EXPECT_NE(r.err.find(std::to_string(r.lines.size()) + " problems in " + copy.root()), std::string::npos) << r.err;
}

TEST_F(BrokenCopy, MissingFilesAreListed) {
    ContentCopy copy;
    // Four kinds of file are removed together, so the run also shows that the checker carries on
    // without its settings and without a trail's text.
    for (const char* rel : {"Trails/AV10.json", "Graphs/AV9.json", "Feedback/Questions.json", "settings.json"})
        copy.Remove(rel);
    Outcome r = RunChecker({"--content", copy.root()});
    EXPECT_EQ(r.code, 1);
    // Looks only for these lines and allows others, because files that are gone can lead to
    // further problems elsewhere.
    for (const char* rel : {"Trails/AV10.json", "Graphs/AV9.json", "Feedback/Questions.json", "settings.json"})
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), copy.root() + "/" + rel + ": missing"), r.lines.end())
            << rel << "\n" << r.out;
    // Without its graph, the audio trail's pins are not checked against it.
    for (const auto& line : r.lines) EXPECT_EQ(line.find("kGraphIndex"), std::string::npos) << line;
}

// One command line with the exit code it should give and a piece of the message it should print.
struct Usage {
    std::vector<std::string> args;
    int code;
    const char* message;  // in the error output (or the output for --help)
};

// Covers mistakes on the command line, which must give 2 so that a script can tell them from
// content with problems, which gives 1. A folder without the option is refused, and so is a path
// that leads to a file.
TEST(ContentCheck, Usage) {
    const Usage cases[] = {
        {{"--nope"}, 2, "unknown argument '--nope'"},
        {{kContent}, 2, "unknown argument"},
        {{"--content"}, 2, "--content needs a folder"},
        {{"--content="}, 2, "--content needs a folder"},
        {{"--content", "/nonexistent/quillmoor"}, 2, "no content folder '/nonexistent/quillmoor'"},
        {{"--content", kContent + "/settings.json"}, 2, "no content folder"},
        {{"--help"}, 0, "usage: quillmoor-content-check [--content DIR]"},
    };
    for (const auto& c : cases) {
        Outcome r = RunChecker(c.args);
        std::string args = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.code, c.code) << args;
        // Help that was asked for is the program's output, while complaints belong on stderr.
        const std::string& where = c.code == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.message), std::string::npos) << args << ": " << where;
        // With bad usage stdout must stay empty, as whoever reads it takes each line for a problem
        // in the content.
        if (c.code == 2) {
            EXPECT_TRUE(r.out.empty()) << args;
        }
    }
}

}  // namespace
