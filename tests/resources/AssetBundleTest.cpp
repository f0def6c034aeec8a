/*
 * Builds small zip archives in memory, writes them to a temporary folder and checks two uses of
 * them: loading as a bundle over several frames, and unpacking into a folder. A loading test asks
 * for a request, steps frames until it is done and then reads either the bundle or the error text.
 * The two uses treat unwelcome entries differently: loading leaves them out of the bundle, while
 * extraction refuses the whole archive and removes what it had already written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "ZipWriter.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/AssetBundle.h"
#include "platform/services/resources/Resources.h"

using namespace platform;
using testing_support::RuntimeTest;
using testing_support::TempDir;
using testing_support::Zip;

namespace {

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// A sound of silence. Each frame takes two bytes and the data size is appended lowest byte first:
// 4000 frames give 8000 bytes, 0x1F40, stored as 40 1F 00 00 and followed by 8000 zeros.
std::vector<uint8_t> Wav(int frames) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    uint32_t size = static_cast<uint32_t>(frames * 2);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(size >> (8 * i)));
    b.resize(b.size() + size, 0);
    return b;
}

// Made by the texture encoder itself, so the size (3 by 2) and the colour are known when the
// picture is read back from a bundle.
std::vector<uint8_t> Png() {
    auto t = Texture2D::Create(3, 2, "dot");
    t->Fill(Color32(255, 0, 0, 255));
    return t->EncodeToPNG();
}

class AssetBundleTest : public RuntimeTest {
protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string p = dir.File(name);
        Files::WriteAllBytes(p, bytes.data(), bytes.size());
        return p;
    }
    // Steps frames until the load is done, keeping what progress said each frame.
    std::vector<float> Finish(AssetBundleCreateRequest& r) {
        std::vector<float> seen;
        // A load that never ends fails the caller's isDone or result check after a minute instead
        // of hanging the test run.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!r.isDone() && std::chrono::steady_clock::now() < until) {
            seen.push_back(r.progress());
            rt.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Read once more after the loop, so the list is never empty and back() is the value at the
        // end, even when the request was done from the start.
        seen.push_back(r.progress());
        return seen;
    }
    // The entries are out of alphabetical order on purpose of the listing check, two share the
    // name same.txt in different folders for the ambiguity check, and one points above the root
    // and must not show up in the bundle.
    std::string Sample() {
        std::vector<uint8_t> big(3 << 20, 7);  // enough bytes for progress to move
        return Write("exhibit.bundle", Zip({{"Audio/Tap.wav", Wav(4000)},
                                            {"Texts/hello.json", Text("{\"hello\": 1}")},
                                            {"Pictures/dot.png", Png()},
                                            {"Filler/big.bin", big},
                                            {"A/same.txt", Text("one")},
                                            {"B/same.txt", Text("two")},
                                            {"../evil.txt", Text("outside")}}));
    }
    TempDir dir;
};

}  // namespace

TEST_F(AssetBundleTest, LoadsWithoutBlockingAndReportsProgress) {
    auto request = AssetBundle::LoadFromFileAsync(Sample());
    EXPECT_FALSE(request->isDone());  // never within the frame that asked
    auto seen = Finish(*request);
    ASSERT_TRUE(request->isDone());
    // Progress may stand still between frames but must not go back.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    for (float p : seen) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
    }
    EXPECT_EQ(seen.back(), 1.0f);
    auto bundle = request->assetBundle();
    ASSERT_TRUE(bundle) << request->error();
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(bundle->name(), "exhibit.bundle");
    // Six of the seven entries, in sorted order whatever their order in the archive; the one
    // starting with ../ is left out.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"A/same.txt", "Audio/Tap.wav", "B/same.txt", "Filler/big.bin",
                                        "Pictures/dot.png", "Texts/hello.json"}));
}

// An asset can be asked for by full path, by path without extension or by bare name. The type
// asked for must fit the entry, and a bare name must belong to one entry.
TEST_F(AssetBundleTest, AssetsByPathOrNameDecodedAsTheirKind) {
    auto request = AssetBundle::LoadFromFileAsync(Sample());
    Finish(*request);
    auto bundle = request->assetBundle();
    ASSERT_TRUE(bundle);
    auto tap = bundle->LoadAsset<AudioClip>("Audio/Tap");
    ASSERT_TRUE(tap);
    // 4000 frames lasting 0.5 s means 8000 frames per second were read from the header.
    EXPECT_FLOAT_EQ(tap->length(), 0.5f);
    // Pointers are compared, not contents: all three spellings must give the one decoded clip.
    EXPECT_EQ(bundle->LoadAsset<AudioClip>("Tap").get(), tap.get());
    EXPECT_EQ(bundle->LoadAsset<AudioClip>("Audio/Tap.wav").get(), tap.get());
    auto hello = bundle->LoadAsset<TextAsset>("hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->text(), "{\"hello\": 1}");
    auto dot = bundle->LoadAsset<Sprite>("Pictures/dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->texture()->width(), 3);
    EXPECT_EQ(dot->texture()->GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("same"));  // two entries: say which
    // The folder settles which of the two is meant.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("B/same")->text(), "two");
    EXPECT_FALSE(bundle->LoadAsset<AudioClip>("hello"));  // wrong kind
    EXPECT_FALSE(bundle->Contains("evil"));
}

// A missing file is not reported by the call itself: the request starts out unfinished like any
// other. Progress still ends at 1, so callers must look at assetBundle() to tell success from
// failure.
TEST_F(AssetBundleTest, MissingFileEndsWithAnErrorNamingIt) {
    std::string path = dir.File("nope.bundle");
    auto request = AssetBundle::LoadFromFileAsync(path);
    EXPECT_FALSE(request->isDone());
    EXPECT_FALSE(request->assetBundle());
    auto seen = Finish(*request);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_FALSE(request->assetBundle());
    EXPECT_NE(request->error().find(path), std::string::npos) << request->error();
}

TEST_F(AssetBundleTest, BrokenFilesEndWithAnError) {
    // The extra true makes Zip write bad.txt damaged. The intact ok.txt beside it does not rescue
    // the load: one damaged entry fails the whole bundle.
    auto damaged = Zip({{"ok.txt", Text("fine")}, {"bad.txt", Text("flipped bits"), true}});
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        // A part of the expected error text, looked up with find, so the rest of the wording may
        // change.
        const char* reason;
    };
    for (auto& c : std::vector<Case>{{"not a zip", Text("this is not an archive at all, honestly"), "not a readable zip"},
                                     {"empty", {}, "not a readable zip"},
                                     {"bad checksum", damaged, "bad.txt is damaged"}}) {
        SCOPED_TRACE(c.label);
        auto request = AssetBundle::LoadFromFileAsync(Write("broken.bundle", c.bytes));
        Finish(*request);
        EXPECT_FALSE(request->assetBundle());
        EXPECT_NE(request->error().find(c.reason), std::string::npos) << request->error();
    }
}

// Unloading empties the bundle for later calls, but a clip taken earlier is held by its own shared
// pointer and keeps its samples.
TEST_F(AssetBundleTest, UnloadKeepsTakenAssetsUsable) {
    auto request = AssetBundle::LoadFromFileAsync(Sample());
    Finish(*request);
    auto bundle = request->assetBundle();
    ASSERT_TRUE(bundle);
    auto tap = bundle->LoadAsset<AudioClip>("Tap");
    bundle->Unload();
    EXPECT_TRUE(bundle->unloaded());
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("hello"));
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->samples(), 4000);
}

TEST_F(AssetBundleTest, DroppingARequestWhileItLoadsIsSafe) {
    std::string path = Sample();
    // The returned request is a temporary, so each of the five is dropped at the end of its own
    // statement. The sixth load of the same path must still succeed.
    for (int i = 0; i < 5; ++i) AssetBundle::LoadFromFileAsync(path);
    auto request = AssetBundle::LoadFromFileAsync(path);
    Finish(*request);
    EXPECT_TRUE(request->assetBundle());
}

namespace {
// Loads a bundle from inside a frame task. The task is a member function and uses the component's
// fields after each wait, so the component has to outlive it.
struct BundleReader : Component {
    std::string path;
    std::vector<float> reported;
    std::shared_ptr<AssetBundle> bundle;
    // Set last, so whoever sees it true finds bundle and reported complete.
    bool ended = false;
    FrameTask Load() {
        // Kept in a local of the coroutine, which holds the request alive across the waits.
        auto request = AssetBundle::LoadFromFileAsync(path);
        while (!request->isDone()) {
            reported.push_back(request->progress());
            co_await NextFrame{};
        }
        bundle = request->assetBundle();
        reported.push_back(1.0f);
        ended = true;
    }
};
}  // namespace

TEST_F(AssetBundleTest, AFrameTaskAwaitsTheLoad) {
    auto* reader = GameObject::Create("Reader")->AddComponent<BundleReader>();
    // The path must be set before Load() is started, because the task reads it to make its
    // request.
    reader->path = Sample();
    reader->StartCoroutine(reader->Load());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reader->ended && std::chrono::steady_clock::now() < until) {
        rt.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(reader->ended);
    EXPECT_TRUE(reader->bundle);
    // At least one value from the loop, since a request is not done in the frame that asked, plus
    // the closing 1 that the task adds itself.
    EXPECT_GE(reader->reported.size(), 2u);
    EXPECT_EQ(reader->reported.back(), 1.0f);
}

// The archive holds a bare folder entry, Audio/SFX/, as well as a file inside it; the folder entry
// must neither fail the extraction nor get in the file's way.
TEST_F(AssetBundleTest, ExtractingWritesEveryEntryBelowTheFolder) {
    const std::string zip = Write("exhibit.zip", Zip({{"Trails/AV9.json", Text("{}")},
                                                      {"Audio/SFX/", {}},
                                                      {"Audio/SFX/Tap.wav", Wav(100)},
                                                      {"top.txt", Text("top")}}));
    const std::string folder = dir.File("out");
    std::string why;
    ASSERT_TRUE(AssetBundle::ExtractToFolder(zip, folder, {}, &why)) << why;
    // value_or turns a file that was not written into a plain mismatch instead of an access to an
    // empty optional.
    EXPECT_EQ(Files::ReadAllText(folder + "/Trails/AV9.json").value_or(""), "{}");
    EXPECT_EQ(Files::ReadAllBytes(folder + "/Audio/SFX/Tap.wav").value_or(std::vector<uint8_t>{}), Wav(100));
    EXPECT_EQ(Files::ReadAllText(folder + "/top.txt").value_or(""), "top");
}

TEST_F(AssetBundleTest, ExtractingRefusesEntriesThatCouldReachOutsideOrGrowPastTheCap) {
    struct Case {
        const char* label;
        std::vector<testing_support::Entry> entries;
        // Counts the unpacked bytes of all entries together: in the cap case two entries of 600
        // bytes each fit in 1000 alone, but their sum of 1200 does not.
        uint64_t cap;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"parent folder", {{"ok.txt", Text("1")}, {"../escaped.txt", Text("out")}}, 1 << 20, "'../escaped.txt'"},
        {"deeper parent", {{"a/../../escaped.txt", Text("out")}}, 1 << 20, "'a/../../escaped.txt'"},
        {"absolute", {{"/tmp/qm-absolute-escape.txt", Text("out")}}, 1 << 20, "'/tmp/qm-absolute-escape.txt'"},
        {"backslashes", {{"..\\escaped.txt", Text("out")}}, 1 << 20, "is not a plain file"},
        {"link", {{"Trails", Text("/etc"), false, 0120777}, {"Trails/passwd", Text("x")}}, 1 << 20, "'Trails'"},
        {"twice", {{"a.txt", Text("1")}, {"a.txt", Text("2")}}, 1 << 20, "there twice"},
        {"over the cap", {{"a.bin", std::vector<uint8_t>(600, 1)}, {"b.bin", std::vector<uint8_t>(600, 2)}}, 1000,
         "unpacks to more than"},
        // More than a file system takes in one name: a refusal, not an exception.
        {"folder name too long", {{"a/ok.txt", Text("1")}, {std::string(300, 'd') + "/x.txt", Text("2")}}, 1 << 20,
         "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so files left by one cannot decide the checks of the next.
        TempDir scratch;
        const std::string zip = scratch.File("hostile.zip");
        auto bytes = Zip(c.entries);
        ASSERT_TRUE(Files::WriteAllBytes(zip, bytes.data(), bytes.size()));
        AssetBundle::ReadOptions options;
        options.maxBytes = c.cap;
        std::string why;
        // Two levels that do not exist yet. From inside/out, an entry ../escaped.txt would land in
        // inside/escaped.txt, which is still within the scratch folder where the checks below can
        // see it.
        EXPECT_FALSE(AssetBundle::ExtractToFolder(zip, scratch.File("inside/out"), options, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_FALSE(std::filesystem::exists(scratch.File("escaped.txt")));
        EXPECT_FALSE(std::filesystem::exists(scratch.File("inside/escaped.txt")));
        EXPECT_FALSE(std::filesystem::exists("/tmp/qm-absolute-escape.txt"));
        EXPECT_FALSE(std::filesystem::is_symlink(scratch.File("inside/out/Trails")));
        // What was written before the refusal is taken back, the folders made for it too.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("inside"))) << c.label;
    }
    // Loading the same files as a bundle leaves the unsafe entries out instead.
    auto request = AssetBundle::LoadFromFileAsync(
        Write("mixed.zip", Zip({{"ok.txt", Text("1")}, {"link", Text("/etc/passwd"), false, 0120777}})));
    Finish(*request);
    ASSERT_TRUE(request->assetBundle());
    // The link entry is dropped without an error and the plain file beside it still loads.
    EXPECT_EQ(request->assetBundle()->GetAllAssetNames(), std::vector<std::string>{"ok.txt"});
}
