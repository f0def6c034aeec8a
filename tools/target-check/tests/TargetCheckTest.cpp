// The target checker as the museum's staff run it: the program, on the sample
// exhibition, on a folder of poor targets, and on a generated camera sequence.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/services/render/Texture.h"

namespace {

namespace fs = std::filesystem;

const std::string kContent = QM_SOURCE_DIR "/content";

// Wraps an argument in single quotes for the shell. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Outcome {
    int code = -1;
    std::string out, err;
    bool Says(const std::string& part) const { return out.find(part) != std::string::npos; }
};

// Runs the program through the shell with both output streams sent to scratch files, and reads
// them into strings before the scratch folder goes out of scope.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args) {
    testing_support::TempDir scratch;
    std::string command = Quote(program);
    for (const auto& a : args) command += " " + Quote(a);
    command += " >" + Quote(scratch.File("out")) + " 2>" + Quote(scratch.File("err"));
    int status = std::system(command.c_str());
    Outcome r;
    // system returns a wait status, not an exit code, so the code has to be taken out of it; -1
    // marks an end that gave none.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto read = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = read(scratch.File("out"));
    r.err = read(scratch.File("err"));
    return r;
}
Outcome Check(const std::vector<std::string>& args) { return RunProgram(QM_TARGET_CHECK, args); }

// A content folder whose Targets holds the named pictures of the sample exhibition.
std::string ContentWith(const testing_support::TempDir& dir, const std::vector<std::string>& targets) {
    // Builds the folder under the caller's TempDir, which must therefore outlive the use of the
    // returned path.
    fs::create_directories(dir.File("content/Targets"));
    fs::create_directories(dir.File("content/TapestryImages"));
    for (auto& t : targets) fs::copy_file(kContent + "/Targets/" + t, dir.File("content/Targets/" + t));
    fs::copy_file(kContent + "/TapestryImages/Panel_03.png", dir.File("content/TapestryImages/Panel_03.png"));
    return dir.File("content");
}

TEST(TargetCheck, ScoresEveryTargetOfTheSampleExhibition) {
    Outcome r = Check({"--content", kContent});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The ten spaces are part of the check: a 13-letter name is padded to 22 columns and one more
    // space precedes the score.
    for (const char* code : {"QR_AV9_00", "QR_AV9_06", "QR_AV9_08", "QR_AV9_11", "QR_AV9_17", "QR_AV9_23"})
        EXPECT_TRUE(r.Says(std::string(code) + ".png          100  printed code \"quillmoor:av9:")) << code << "\n" << r.out;
    for (const char* sticker : {"Sticker_0", "Sticker_4", "Sticker_7", "Sticker_10", "Sticker_12", "Sticker_15", "Sticker_18", "Sticker_22"})
        EXPECT_TRUE(r.Says(std::string(sticker) + ".png")) << sticker;
    EXPECT_FALSE(r.Says("unusable"));
    EXPECT_FALSE(r.Says("too alike"));
}

// Puts several kinds of poor target in one folder: a file that is no picture, a plain card, detail
// in one corner, and twins of a sticker and of a code. One run must name each of them.
TEST(TargetCheck, PoorTargetsAreNamedWithTheirReason) {
    testing_support::TempDir dir;
    std::string content = ContentWith(dir, {"Sticker_4.png", "QR_AV9_06.png"});
    // The sticker's twin has to be found by comparing features, the code's twin by its text, so
    // both ways of pairing are exercised.
    fs::copy_file(kContent + "/Targets/Sticker_4.png", content + "/Targets/Sticker_4_copy.png");
    fs::copy_file(kContent + "/Targets/QR_AV9_06.png", content + "/Targets/QR_AV9_06_again.png");
    std::ofstream(content + "/Targets/Notes.png") << "not a picture";
    // A plain card and one with its detail crowded into one corner.
    auto plain = platform::Texture2D::Create(300, 300);
    plain->Fill({128, 128, 128});
    auto corner = platform::Texture2D::Create(600, 600);
    corner->Fill({200, 200, 200});
    auto sticker = platform::Texture2D::LoadFromFile(kContent + "/Targets/Sticker_10.png");
    ASSERT_TRUE(sticker);
    // The patch is 150 of 600 pixels each way. On the checker's 6 x 6 grid that touches at most 4
    // of 36 cells, a spread of 0.11 at best, well under the 0.5 that brings the reason about.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) corner->SetPixel32(x, 599 - y, sticker->GetPixel32(x * 6 + 100, 999 - (y * 6 + 150)));
    for (auto& [name, tex] : {std::pair{"Plain.png", plain}, std::pair{"Corner.png", corner}}) {
        auto png = tex->EncodeToPNG();
        std::ofstream(content + "/Targets/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    }
    Outcome r = Check({"--content", content});
    // Targets that cannot be used make the status 1; the alike pairs alone would leave it at 0.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(r.Says("Notes.png              unusable: missing or not a picture")) << r.out;
    EXPECT_TRUE(r.Says("Plain.png              unusable: too little detail to recognise")) << r.out;
    EXPECT_TRUE(r.Says("Corner.png")) << r.out;
    EXPECT_TRUE(r.Says("detail in one part only")) << r.out;
    EXPECT_TRUE(r.Says("warning: Sticker_4.png and Sticker_4_copy.png are too alike to tell apart")) << r.out;
    EXPECT_TRUE(r.Says("warning: QR_AV9_06.png and QR_AV9_06_again.png are too alike to tell apart")) << r.out;
    EXPECT_FALSE(r.Says("Sticker_4.png           unusable")) << r.out;
}

// Makes a sequence with the frame maker, plays it through the checker, and then compares both the
// printed events and the annotated files.
TEST(TargetCheck, ACameraSequenceGivesATimelineAndOutlinedFrames) {
    testing_support::TempDir dir;
    std::string content = ContentWith(dir, {"Sticker_4.png", "QR_AV9_06.png"});
    Outcome made = RunProgram(QM_TARGET_FRAMES, {"--content", content, "--out", dir.File("seq"), "--frames-per-target", "4"});
    ASSERT_EQ(made.code, 0) << made.err;
    // Two targets, each with 3 frames of wall and 4 in view: 2 * 7 = 14.
    EXPECT_TRUE(made.Says("14 frames of 2 targets"));
    // The @10 fixes the rate, which the times below depend on: frame 4 at 10 a second is 0.40 s.
    Outcome r = Check({"--content", content, "--camera", dir.File("seq") + "@10", "--annotate", dir.File("ann")});
    EXPECT_EQ(r.code, 0) << r.out;
    // Each target: 3 frames of wall, 4 in view. Found on the second sighting, lost on the third miss.
    EXPECT_TRUE(r.Says("    0.40 s  frame     4  found QR_AV9_06.png\n"
                       "    0.90 s  frame     9  lost  QR_AV9_06.png\n"
                       "    1.10 s  frame    11  found Sticker_4.png\n")) << r.out;
    // The sequence ends while the sticker is in view, so it is never lost: two finds and one loss.
    EXPECT_TRUE(r.Says("14 frames, 3 events")) << r.out;
    // Outlines drawn in pure green on the frames that show a target, and only there.
    int annotated = 0;
    for (auto& e : fs::directory_iterator(dir.File("ann"))) {
        ++annotated;
        auto t = platform::Texture2D::LoadFromFile(e.path().string());
        ASSERT_TRUE(t);
        int green = 0;
        // The margins allow for the smoothed edges of the line, which mix with the picture behind
        // it.
        for (auto& p : t->GetPixels32()) green += p.r < 30 && p.g > 225 && p.b < 30;
        // At a line width of three, 600 pixels are only about 200 along the outline, so this asks
        // for a real outline without fixing its size.
        EXPECT_GT(green, 600) << e.path();
    }
    // Frames 4 to 6 and 11 to 13: tracked and in view.
    EXPECT_EQ(annotated, 6);
}

// Targets that are not regular files are refused by name; nothing aborts the program.
TEST(TargetCheck, TargetsAndFoldersThatAreNotFilesAreRefusedByName) {
    testing_support::TempDir dir;
    std::string content = ContentWith(dir, {"Sticker_4.png"});
    // Reading /dev/zero never ends, and opening a pipe that has no writer waits. A loader that did
    // not look at the kind of file first would hang here, not fail.
    fs::create_symlink("/dev/zero", content + "/Targets/Zero.png");
    ASSERT_EQ(::mkfifo((content + "/Targets/Pipe.png").c_str(), 0600), 0);
    Outcome r = Check({"--content", content});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_TRUE(r.Says("Zero.png               unusable: missing or not a picture (" + content + "/Targets/Zero.png is a device"))
        << r.out;
    EXPECT_TRUE(r.Says("Pipe.png               unusable: missing or not a picture (" + content + "/Targets/Pipe.png is a FIFO"))
        << r.out;
    EXPECT_FALSE(r.Says("Sticker_4.png          unusable")) << r.out;

    // The frame maker refuses the FIFO by name too, rather than waiting on it.
    Outcome refused = RunProgram(QM_TARGET_FRAMES, {"--content", content, "--out", dir.File("seq"), "--frames-per-target", "2"});
    // Here one bad target stops the whole program, whereas the checker lists it and goes on with
    // the others.
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Pipe.png is a FIFO"), std::string::npos) << refused.err;

    // --annotate naming a file that is there already: said, not an abort.
    std::ofstream(dir.File("taken")) << "x";
    // The refused entries have to go first: the frame maker would stop on them, and they alone
    // would make the checker's status 1.
    fs::remove(content + "/Targets/Pipe.png");
    fs::remove(content + "/Targets/Zero.png");
    Outcome made = RunProgram(QM_TARGET_FRAMES, {"--content", content, "--out", dir.File("seq"), "--frames-per-target", "2"});
    ASSERT_EQ(made.code, 0) << made.err;
    Outcome a = Check({"--content", content, "--camera", dir.File("seq"), "--annotate", dir.File("taken")});
    EXPECT_EQ(a.code, 1) << a.out << a.err;
    EXPECT_TRUE(a.Says("cannot make the folder " + dir.File("taken"))) << a.out << a.err;
}

// The sample exhibition's own targets are all usable, so the status 1 can only come from the
// camera. The test relies on the machine having no device of this number.
TEST(TargetCheck, ACameraThatCannotPlayIsAFailure) {
    Outcome r = Check({"--content", kContent, "--camera", "/dev/video96"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.Says("camera '/dev/video96': /dev/video96: No such file or directory")) << r.out;
    // Leaving out --camera is bad usage, found before anything is scored.
    EXPECT_EQ(Check({"--content", kContent, "--annotate", "x"}).code, 2);
}

}  // namespace
