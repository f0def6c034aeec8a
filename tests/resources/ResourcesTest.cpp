/*
 * Checks loading of assets by folder and name or by one path, against both the sample content and
 * small temporary folders. It covers the cache, what is logged when something is missing or
 * broken, which names are turned down, and adding a new kind of asset. The cache and the content
 * path are shared by the whole program, so the fixture clears the cache before a test and a scoped
 * helper puts the path back. Log checks count messages, because a failed lookup is meant to be
 * reported once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/Resources.h"

using namespace platform;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Points the content folder somewhere else for one test, and back.
class ContentFolder {
public:
    // The old path is saved before it is replaced. The cache has to be cleared as well, or assets
    // and remembered failures from the old folder would answer for the new one.
    explicit ContentFolder(std::string path) : previous_(Application::contentPath()) {
        Application::SetContentPath(std::move(path));
        Resources::ClearCache();
    }
    // Clears the cache again, so nothing loaded from the temporary folder is left for later tests.
    ~ContentFolder() {
        Application::SetContentPath(previous_);
        Resources::ClearCache();
    }

private:
    std::string previous_;
};

// Counts warnings that contain the text. The condition is a bool, so each message adds 0 or 1.
int Warnings(const LogCapture& log, const std::string& part) {
    int n = 0;
    for (auto& m : log.messages) n += m.type == LogType::Warning && m.message.find(part) != std::string::npos;
    return n;
}

// Two zero bytes for each frame, with the size stored lowest byte first: 8000 frames give 16000
// bytes, 0x3E80, written as 80 3E 00 00.
std::vector<uint8_t> SilentWav(int frames) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1,   0,   1,   0,   0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    uint32_t size = static_cast<uint32_t>(frames * 2);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(size >> (8 * i)));
    b.resize(b.size() + size, 0);
    return b;
}

}  // namespace

class ResourcesTest : public testing_support::RuntimeTest {
protected:
    // Without this, an asset or a remembered miss from an earlier test could hide a load or a
    // warning that this test counts.
    ResourcesTest() { Resources::ClearCache(); }
};

TEST_F(ResourcesTest, LoadsTheSampleExhibitionsKindsByPath) {
    auto narration = Resources::Load<AudioClip>("Audio", "AV9_00_Narration");
    ASSERT_TRUE(narration);
    EXPECT_GT(narration->length(), 10.0f);
    auto tap = Resources::Load<AudioClip>("Audio/SFX", "Tap");
    ASSERT_TRUE(tap);
    auto trail = Resources::Load<TextAsset>("Trails/AV9");
    ASSERT_TRUE(trail);
    EXPECT_NE(trail->text().find("tapestryData"), std::string::npos);
    auto card = Resources::Load<Sprite>("TapestryImages", "Panel_00");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->texture()->width(), 800);
    EXPECT_EQ(card->texture()->height(), 600);
    auto sticker = Resources::Load<Texture2D>("CollectableImages/Collectable_Fish");
    ASSERT_TRUE(sticker);
    EXPECT_EQ(sticker->width(), 512);
    // Finding the right extension for each kind must not leave warnings behind.
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0);
}

// Folder plus name and the joined path lead to the same cached object, so the pointers are equal.
TEST_F(ResourcesTest, LoadedOnceAndCached) {
    auto a = Resources::Load<AudioClip>("Audio/SFX", "Tap");
    auto b = Resources::Load<AudioClip>("Audio/SFX/Tap");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    // The same file as another kind is another asset.
    EXPECT_FALSE(Resources::Load<TextAsset>("Audio/SFX", "Tap"));
}

TEST_F(ResourcesTest, MissingResourceIsNoneAndLoggedOnce) {
    EXPECT_FALSE(Resources::Load<Sprite>("TapestryImages", "Panel_99"));
    EXPECT_FALSE(Resources::Load<Sprite>("TapestryImages", "Panel_99"));
    // Panel_00 exists as a picture in another folder; asking for it as a sound under Audio must
    // not find it.
    EXPECT_FALSE(Resources::Load<AudioClip>("Audio", "Panel_00"));
    EXPECT_EQ(Warnings(log, "no sprite 'TapestryImages/Panel_99'"), 1);
    EXPECT_EQ(Warnings(log, "no sound 'Audio/Panel_00'"), 1);
}

TEST_F(ResourcesTest, NamesThatAreNotPlainFileNamesAreNone) {
    // Trail texts are outside input: a name must not reach outside its folder.
    for (const char* name : {"../Trails/AV9", "SFX/Tap", "/etc/passwd", "", ".", "..", "a\\b", "Tap/"}) {
        SCOPED_TRACE(name);
        // Each name is tried in two folders and as two kinds, so it is turned down for its form
        // and not just for lack of a file.
        EXPECT_FALSE(Resources::Load<AudioClip>("Audio", name));
        EXPECT_FALSE(Resources::Load<TextAsset>("Trails", name));
    }
    for (const char* path : {"Audio/../Trails/AV9", "/Trails/AV9", "Trails//AV9", "./Trails/AV9", "Trails/AV9/"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Resources::Load<TextAsset>(path));
    }
    // The plain path works after all the refusals, so the failures above do not come from a
    // missing file.
    EXPECT_TRUE(Resources::Load<TextAsset>("Trails/AV9"));
    // The two-part form reports the name and its folder, the one-part form below reports the whole
    // path.
    EXPECT_EQ(Warnings(log, "'../Trails/AV9' is not a plain resource name (in Audio)"), 1);
    EXPECT_EQ(Warnings(log, "'Audio/../Trails/AV9' is not a plain resource path"), 1);
}

TEST_F(ResourcesTest, ExtensionsAreTriedInOrderAndBrokenFilesAreErrors) {
    TempDir dir;
    Files::CreateDirectories(dir.File("Audio"));
    auto wav = SilentWav(8000);
    Files::WriteAllBytes(dir.File("Audio/Beep.wav"), wav.data(), wav.size());
    Files::WriteAllText(dir.File("Audio/Both.ogg"), "not really ogg");
    Files::WriteAllBytes(dir.File("Audio/Both.wav"), wav.data(), wav.size());
    // Declared after dir, so it is destroyed first: the content path is restored before the
    // temporary folder goes away.
    ContentFolder content(dir.path);

    auto beep = Resources::Load<AudioClip>("Audio", "Beep");
    ASSERT_TRUE(beep);
    // 8000 frames lasting 1 s.
    EXPECT_FLOAT_EQ(beep->length(), 1.0f);
    // .ogg comes first and is broken: an error, not a fall back to the .wav.
    EXPECT_FALSE(Resources::Load<AudioClip>("Audio", "Both"));
    // Asked a second time to show that the failure is remembered: the error count below stays at
    // 1.
    EXPECT_FALSE(Resources::Load<AudioClip>("Audio", "Both"));
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "Both.ogg"));
}

TEST_F(ResourcesTest, UnusedAssetsCanBeFreed) {
    // The shared pointer returned by Load ends with this statement, so from here on only the cache
    // keeps the clip alive.
    std::weak_ptr<AudioClip> weak = Resources::Load<AudioClip>("Audio/SFX", "Tap");
    auto held = Resources::Load<AudioClip>("Audio/SFX", "Sparkle");
    ASSERT_FALSE(weak.expired());
    // Frees Tap, which nobody holds, but must keep Sparkle, because held still points to it.
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/SFX", "Sparkle").get(), held.get());
}

TEST_F(ResourcesTest, PicturesStayOnlyWhileSomethingHoldsThem) {
    // Pictures are the big assets: once no screen holds one it is freed, and
    // asking again decodes it anew; sounds and texts stay cached.
    std::weak_ptr<Sprite> weak;
    uint64_t firstId = 0;
    {
        auto held = Resources::Load<Sprite>("TapestryImages", "Panel_00");
        ASSERT_TRUE(held);
        // The id is compared later rather than the address, since a new sprite could be placed
        // where the freed one was.
        firstId = held->GetInstanceID();
        EXPECT_EQ(Resources::Load<Sprite>("TapestryImages/Panel_00").get(), held.get()) << "shared while held";
        weak = held;
    }
    // Leaving the block released the last owner, with no call to UnloadUnusedAssets needed.
    EXPECT_TRUE(weak.expired()) << "the cache does not keep it";
    auto again = Resources::Load<Sprite>("TapestryImages", "Panel_00");
    ASSERT_TRUE(again);
    EXPECT_NE(again->GetInstanceID(), firstId);
    EXPECT_EQ(again->texture()->width(), 800);
    std::weak_ptr<AudioClip> sound = Resources::Load<AudioClip>("Audio/SFX", "Tap");
    EXPECT_FALSE(sound.expired()) << "sounds are kept";
    // A missing picture is still remembered as missing: warned once.
    EXPECT_FALSE(Resources::Load<Texture2D>("TapestryImages", "Panel_99"));
    EXPECT_FALSE(Resources::Load<Texture2D>("TapestryImages", "Panel_99"));
    EXPECT_EQ(Warnings(log, "no texture 'TapestryImages/Panel_99'"), 1);
}

// A kind consists of a name for messages, the extensions to try and a function that turns bytes
// into an object. Once registered, Load<Note> works like the built-in kinds.
TEST_F(ResourcesTest, AKindCanBeAddedByAnotherLayer) {
    struct Note : Object {
        std::string n, body;
        const std::string& name() const override { return n; }
    };
    TempDir dir;
    Files::WriteAllText(dir.File("hello.note"), "remember");
    ContentFolder content(dir.path);
    Resources::RegisterKind<Note>({"note", {".note"}, [](std::span<const uint8_t> b, const std::string& name,
                                                          const std::string&, std::string*) {
                                       // The loader gets the name without its extension, hello for
                                       // hello.note, and returns the note as a shared Object; Load
                                       // hands it back as a Note.
                                       auto n = std::make_shared<Note>();
                                       n->n = name;
                                       n->body.assign(b.begin(), b.end());
                                       return std::static_pointer_cast<Object>(n);
                                   }});
    auto note = Resources::Load<Note>("hello");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->body, "remember");
    EXPECT_EQ(note->name(), "hello");
}
