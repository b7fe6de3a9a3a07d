/*
 * Checks how names turn into asset texts and paths: which file or in-memory override answers a
 * name, which names are refused, and how the assets folder itself is located. Tests write small
 * files into a temporary folder owned by the fixture, then build a tb::Resources on it and compare
 * what comes back with paths joined from the same root. The folder search also reads the
 * TANGBERRY_ASSETS environment variable, so tests that depend on its value set or clear it for a
 * limited scope.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/log.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using tbtest::TempDir;

// The parent folders have to be made first, because an ofstream does not create them and would
// fail without a word. The stream is a temporary, so the file is flushed and closed when the
// statement ends and a lookup right after it sees the whole content.
void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable changes, since setenv and unsetenv may
        // invalidate the pointer getenv returned. A variable that was unset leaves old_ without a
        // value, which is different from one set to an empty string.
        if (const char* old = getenv(name)) old_ = old;
        if (value != nullptr) {
            // The last argument makes setenv overwrite, so a value inherited from the shell cannot
            // win over the one the test asks for.
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

class ResourcesTest : public testing::Test {
  protected:
    TempDir root;
    // Built from root, which therefore has to stay declared above it: members are initialised in
    // declaration order.
    fs::path assets = root.path() / "assets";
    void SetUp() override { fs::create_directories(assets); }
};

TEST_F(ResourcesTest, TextLookupOrder) {
    WriteFile(assets / "both.json", "top json");
    WriteFile(assets / "levels" / "both.json", "level json");
    WriteFile(assets / "levels" / "Map12.json", "level 12");
    WriteFile(assets / "levels" / "plain", "not this one");
    WriteFile(assets / "plain", "plain file");
    WriteFile(assets / "map.json", "the map");
    WriteFile(assets / "empty.json", "");

    tb::Resources resources(assets);
    struct Case {
        const char* name;
        // An optional keeps "found but empty" apart from "not found", which the "empty" and
        // "missing" rows rely on.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"both", "top json"},       // NAME.json before levels/NAME.json
        {"Map12", "level 12"},      // levels/NAME.json
        {"plain", "plain file"},    // NAME as it stands, only at the top
        {"map.json", "the map"},    // a full file name
        {"empty", ""},              // an empty file is still found
        {"missing", std::nullopt},  // nothing anywhere
        {"levels", std::nullopt},   // a folder is not a text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resources.LoadText(c.name), c.expected);
    }
}

TEST_F(ResourcesTest, NamesCannotReachOutsideTheAssets) {
    // The outside file exists both with and without the extension, so "../secret" would reach one
    // of them if the name were simply joined to the folder. A missing result then comes from the
    // name check and not from a missing file.
    WriteFile(root.path() / "secret.json", "outside");
    WriteFile(root.path() / "secret", "outside");
    WriteFile(assets / "sub" / "x.json", "inside but nested");
    tb::Resources resources(assets);
    // "a..b" holds no separator and is still refused for its two dots in a row, while "A.b.c"
    // below passes with single dots. "sub/x" is refused although its file lies inside the assets
    // folder.
    for (const char* name : {"../secret", "..", "a..b", "sub/x", "sub\\x", "/etc/passwd", "",
                             "has space", "semi;colon", "caf\xc3\xa9"}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so a "Refused" logged for an earlier name cannot satisfy
        // the check for this one.
        tb::log::Capture capture;
        EXPECT_FALSE(tb::Resources::IsValidName(name));
        EXPECT_EQ(resources.LoadText(name), std::nullopt);
        EXPECT_EQ(resources.PicturePath(name), std::nullopt);
        EXPECT_EQ(resources.SoundPath(name), std::nullopt);
        EXPECT_EQ(resources.FontPath(name), std::nullopt);
        EXPECT_TRUE(capture.contains("Refused"));
    }
    for (const char* name : {"Map7", "map.json", "tile_red-2", "A.b.c"}) {
        EXPECT_TRUE(tb::Resources::IsValidName(name)) << name;
    }
}

TEST_F(ResourcesTest, OverrideReplacesTheFile) {
    WriteFile(assets / "levels" / "Map1.json", "from disk");
    tb::Resources resources(assets);
    resources.OverrideText("Map1", "given");
    resources.OverrideText("Map99", "only in memory");
    EXPECT_EQ(resources.LoadText("Map1"), "given");
    EXPECT_EQ(resources.LoadText("Map99"), "only in memory");
    resources.OverrideText("Map1", "given again");
    EXPECT_EQ(resources.LoadText("Map1"), "given again");
    // An override does not open a way round the name check.
    resources.OverrideText("../Map1", "sneaky");
    EXPECT_EQ(resources.LoadText("../Map1"), std::nullopt);
}

TEST_F(ResourcesTest, OverrideWorksWithoutAnAssetsFolder) {
    // Braces are needed here: with round brackets the line would declare a function instead of an
    // object.
    tb::Resources resources{fs::path()};
    EXPECT_EQ(resources.LoadText("Map1"), std::nullopt);
    resources.OverrideText("Map1", "level");
    EXPECT_EQ(resources.LoadText("Map1"), "level");
}

TEST_F(ResourcesTest, MediaPathsPreferTheFirstFormat) {
    // The media files are empty because these lookups return a path, and only the file's presence
    // matters.
    WriteFile(assets / "art" / "both.svg", "");
    WriteFile(assets / "art" / "both.png", "");
    WriteFile(assets / "art" / "bitmap.png", "");
    WriteFile(assets / "sounds" / "both.wav", "");
    WriteFile(assets / "sounds" / "both.ogg", "");
    WriteFile(assets / "sounds" / "music.ogg", "");
    WriteFile(assets / "fonts" / "Shipped.ttf", "");
    tb::Resources resources(assets);

    EXPECT_EQ(resources.PicturePath("both"), assets / "art" / "both.svg");
    EXPECT_EQ(resources.PicturePath("bitmap"), assets / "art" / "bitmap.png");
    EXPECT_EQ(resources.PicturePath("none"), std::nullopt);
    EXPECT_EQ(resources.SoundPath("both"), assets / "sounds" / "both.wav");
    EXPECT_EQ(resources.SoundPath("music"), assets / "sounds" / "music.ogg");
    EXPECT_EQ(resources.SoundPath("none"), std::nullopt);
    EXPECT_EQ(resources.FontPath("Shipped"), assets / "fonts" / "Shipped.ttf");
    EXPECT_EQ(resources.FontPath("NoSuchFont"), std::nullopt);

    // No font of this name is in the assets folder, so a match can only come from the system. The
    // check is skipped on machines without the file.
    const fs::path systemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (fs::exists(systemFont)) {
        EXPECT_EQ(resources.FontPath("DejaVuSans"), systemFont);
    }
}

TEST_F(ResourcesTest, FindAssetsDirOrder) {
    const fs::path fromEnv = root.path() / "env-assets";
    fs::create_directories(fromEnv);
    const fs::path binary = root.path() / "build" / "src" / "app" / "game";
    fs::create_directories(binary.parent_path());
    const std::string argv0 = binary.string();

    {
        // The command-line value wins over everything.
        ScopedEnv env("TANGBERRY_ASSETS", fromEnv.c_str());
        EXPECT_EQ(tb::Resources::FindAssetsDir(assets.string(), argv0.c_str()), assets);
        // The environment comes next.
        EXPECT_EQ(tb::Resources::FindAssetsDir("", argv0.c_str()), fromEnv);
    }
    {
        // Beside the binary, or up to three folders above it (the build tree finding the
        // source tree's folder).
        ScopedEnv env("TANGBERRY_ASSETS", nullptr);
        // The binary's folder is build/src/app, so the search passes build/src and build and finds
        // assets beside build on the third step up.
        EXPECT_EQ(tb::Resources::FindAssetsDir("", argv0.c_str()), assets);
        // With a folder beside the binary as well, the nearest one has to win over the one three
        // steps up.
        fs::create_directories(binary.parent_path() / "assets");
        EXPECT_EQ(tb::Resources::FindAssetsDir("", argv0.c_str()), binary.parent_path() / "assets");
    }
    {
        // A variable naming a missing folder is passed over.
        ScopedEnv env("TANGBERRY_ASSETS", (root.path() / "gone").c_str());
        EXPECT_EQ(tb::Resources::FindAssetsDir("", argv0.c_str()), binary.parent_path() / "assets");
    }
}

TEST_F(ResourcesTest, FindAssetsDirFallsBackToTheSourceTree) {
    ScopedEnv env("TANGBERRY_ASSETS", nullptr);
    const fs::path binary = root.path() / "lonely" / "game";
    fs::create_directories(binary.parent_path());
    // The binary's folder is one step below root, so the fixture's assets folder would be found
    // first if it stayed.
    fs::remove_all(assets);
    const fs::path found = tb::Resources::FindAssetsDir("", binary.c_str());
    // Either outcome is accepted, since the source folder may not exist on the machine that runs
    // the test.
    if (fs::is_directory(TANGBERRY_SOURCE_ASSETS)) {
        EXPECT_EQ(found, fs::path(TANGBERRY_SOURCE_ASSETS));
    } else {
        EXPECT_TRUE(found.empty());
    }
}

TEST_F(ResourcesTest, MissingCommandLineFolderIsNotReplaced) {
    tb::log::Capture capture;
    const fs::path missing = root.path() / "nowhere";
    EXPECT_TRUE(tb::Resources::FindAssetsDir(missing.string(), nullptr).empty());
    EXPECT_TRUE(capture.contains(missing.string()));
}

}  // namespace
