/*
 * Exercises tb::Preferences, a key-value store kept in one SQLite file, both through its public
 * calls and through what it leaves on disk. The persistence tests write inside an inner scope, let
 * the destructor close the store, then open the same path again and read back, so those braces are
 * part of the test. The damage tests prepare a bad file and hand it to a shared helper, which
 * opens it as the store and compares what was moved aside with the original bytes. The rest cover
 * stores that live in memory, links and folders at the path, and the default path taken from the
 * environment. Tests that touch the disk work in their own temporary folder.
 */
#include "platform/preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using tbtest::TempDir;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream is a temporary, so it is flushed and closed at the end
// of the statement, before the caller opens the file by other means.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Goes by the name alone and does not enter subfolders. Directory order is unspecified, so callers
// must not depend on which copy comes first.
std::vector<fs::path> DamagedCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Holds an environment variable at a value, or unset when the value is null, until the end of the
// scope, then puts back what was there. The environment belongs to the whole process, so without
// this a test would change the paths seen by later ones.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string before the change below, because setenv or unsetenv may invalidate
        // the pointer getenv returned.
        if (const char* old = getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, which is different from having
        // existed with an empty value.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept and it is used again in the destructor, so the name must outlive
    // the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Preferences, MissingKeysGiveTheDefault) {
    tb::Preferences prefs(":memory:");
    EXPECT_FALSE(prefs.HasKey("coins"));
    EXPECT_EQ(prefs.GetInt("coins"), 0);
    EXPECT_EQ(prefs.GetInt("coins", 25), 25);
    EXPECT_EQ(prefs.GetString("MUSIC"), "");
    EXPECT_EQ(prefs.GetString("setrd", "false"), "false");
    EXPECT_EQ(prefs.GetFloat("volume", 0.5f), 0.5f);
    // With nothing written there is nothing to save, and that counts as success.
    EXPECT_TRUE(prefs.Flush());
}

TEST(Preferences, SetThenGetEachType) {
    tb::Preferences prefs(":memory:");
    prefs.SetInt("coins", 120);
    prefs.SetString("MUSIC", "OFF");
    prefs.SetFloat("volume", 0.25f);
    EXPECT_TRUE(prefs.HasKey("coins"));
    EXPECT_TRUE(prefs.HasKey("MUSIC"));
    EXPECT_EQ(prefs.GetInt("coins", 7), 120);
    EXPECT_EQ(prefs.GetString("MUSIC", "ON"), "OFF");
    EXPECT_EQ(prefs.GetFloat("volume"), 0.25f);
    prefs.SetInt("coins", 100);
    EXPECT_EQ(prefs.GetInt("coins"), 100);
}

TEST(Preferences, ReadingWithTheWrongTypeGivesTheDefault) {
    tb::Preferences prefs(":memory:");
    prefs.SetInt("number", 5);
    prefs.SetString("text", "5");
    prefs.SetFloat("real", 5.0f);
    // Types are never converted on reading: the integer 5 is not given as "5" or 5.0f, nor the
    // text "5" as 5. Each default differs from the stored value, so a conversion would show.
    EXPECT_EQ(prefs.GetString("number", "def"), "def");
    EXPECT_EQ(prefs.GetFloat("number", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetInt("text", -1), -1);
    EXPECT_EQ(prefs.GetFloat("text", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetInt("real", -1), -1);
    EXPECT_EQ(prefs.GetString("real", "def"), "def");
    // A read with the wrong type leaves the entry in place.
    EXPECT_TRUE(prefs.HasKey("number"));

    // Writing another type replaces the old one.
    prefs.SetString("number", "five");
    EXPECT_EQ(prefs.GetInt("number", -1), -1);
    EXPECT_EQ(prefs.GetString("number"), "five");
}

TEST(Preferences, ValuesSurviveReopening) {
    TempDir dir;
    // Neither folder exists yet, so the store has to create the whole chain before it can create
    // the file.
    const fs::path file = dir.path() / "nested" / "folders" / "prefs.sqlite";
    {
        tb::Preferences prefs(file.string());
        prefs.SetInt("coins", 350);
        // The two ends of int show whether a value is narrowed or wraps on its way to the file and
        // back.
        prefs.SetInt("low", INT_MIN);
        prefs.SetInt("high", INT_MAX);
        prefs.SetString("Level3", "Finish");
        prefs.SetString("digits", "5");  // a text of digits stays a text
        prefs.SetString("empty", "");
        prefs.SetString("unicode", "caf\xc3\xa9 \xe2\x98\x85");
        // 0.3f has no exact binary form, so the equality check after reopening passes only if the
        // saved form keeps the float's full precision.
        prefs.SetFloat("volume", 0.3f);
        prefs.SetInt("changed", 1);
        EXPECT_TRUE(prefs.Flush());
        // The key is already in the file as an integer, so the second flush must replace both the
        // saved value and its type.
        prefs.SetString("changed", "now text");
        EXPECT_TRUE(prefs.Flush());
        EXPECT_TRUE(prefs.IsPersistent());
    }
    tb::Preferences again(file.string());
    EXPECT_EQ(again.GetInt("coins"), 350);
    EXPECT_EQ(again.GetInt("low"), INT_MIN);
    EXPECT_EQ(again.GetInt("high"), INT_MAX);
    EXPECT_EQ(again.GetString("Level3"), "Finish");
    EXPECT_EQ(again.GetString("digits"), "5");
    EXPECT_EQ(again.GetInt("digits", -1), -1);
    // An empty text is a value of its own: the key exists, and reading it gives "" and not the
    // default.
    EXPECT_TRUE(again.HasKey("empty"));
    EXPECT_EQ(again.GetString("empty", "def"), "");
    EXPECT_EQ(again.GetString("unicode"), "caf\xc3\xa9 \xe2\x98\x85");
    EXPECT_EQ(again.GetFloat("volume"), 0.3f);
    EXPECT_EQ(again.GetString("changed"), "now text");
    EXPECT_EQ(again.GetInt("changed", -1), -1);
    EXPECT_FALSE(again.HasKey("never"));
    EXPECT_TRUE(again.DamagedCopy().empty());
}

// There is no Flush here, so the values can reach the file only through the destructor at the end
// of the inner scope.
TEST(Preferences, UnflushedWritesAreSavedAtClose) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    {
        tb::Preferences prefs(file.string());
        prefs.SetInt("NumberStar4", 3);
        prefs.SetString("SOUND", "OFF");
    }
    tb::Preferences again(file.string());
    EXPECT_EQ(again.GetInt("NumberStar4"), 3);
    EXPECT_EQ(again.GetString("SOUND"), "OFF");
}

// Writes a file, opens it as the store and checks that it was moved aside intact, that the log
// names the new place and that a fresh store now works at the original path.
void ExpectMovedAside(const fs::path& dir, const fs::path& file) {
    // Must be read before the store is opened, since opening it moves the file away and puts a new
    // one at this path.
    const std::string original = ReadBytes(file);
    // Has to exist before the store is constructed, because the damaged file is dealt with while
    // opening.
    tb::log::Capture capture;
    fs::path copy;
    {
        tb::Preferences prefs(file.string());
        EXPECT_FALSE(prefs.HasKey("coins"));
        EXPECT_EQ(prefs.GetInt("coins", 9), 9);
        copy = prefs.DamagedCopy();
        // A failed ASSERT returns from this helper only; the calling test carries on after the
        // call.
        ASSERT_FALSE(copy.empty());
        EXPECT_TRUE(prefs.IsPersistent());
        prefs.SetInt("coins", 40);
        EXPECT_TRUE(prefs.Flush());
    }
    EXPECT_EQ(copy.parent_path(), dir);
    // The whole name must match: the original name, ".damaged-", eight digits, a dash, six digits,
    // and optionally a dash with a further number.
    EXPECT_TRUE(std::regex_match(copy.filename().string(),
                                 std::regex(R"(prefs\.sqlite\.damaged-\d{8}-\d{6}(-\d+)?)")))
        << copy;
    EXPECT_EQ(ReadBytes(copy), original);
    EXPECT_TRUE(capture.contains(copy.string()));

    // The damaged copy still lies in the folder, yet this opening reports none: DamagedCopy tells
    // what this object moved aside, not what earlier ones did.
    tb::Preferences reopened(file.string());
    EXPECT_EQ(reopened.GetInt("coins"), 40);
    EXPECT_TRUE(reopened.DamagedCopy().empty());
}

TEST(Preferences, RandomBytesAreMovedAside) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    // The fixed seed makes the same noise in every run, so a failure can be repeated.
    tb::Random random(77);
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>(random.Range(256)));
    WriteBytes(file, noise);
    ExpectMovedAside(dir.path(), file);
}

TEST(Preferences, ForeignDatabaseIsMovedAside) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    sqlite3* db = nullptr;
    // This is a healthy SQLite file holding somebody else's table, so a check of the file format
    // alone would accept it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE songs (title TEXT, seconds INTEGER);"
                           "INSERT INTO songs VALUES ('theme', 95);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the helper runs, so that no second connection is open on the file while it is
    // read and moved.
    sqlite3_close(db);
    ExpectMovedAside(dir.path(), file);
}

TEST(Preferences, CorruptedStoreIsMovedAside) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    {
        tb::Preferences prefs(file.string());
        // Enough rows to spread the table over several pages, which the size check below confirms.
        for (int level = 0; level < 400; ++level) {
            prefs.SetString("Level" + std::to_string(level), "Finish");
        }
    }
    // Guards the overwrite that follows: above 12288 bytes, the range from 4096 to 4159 surely
    // lies inside the file.
    ASSERT_GT(fs::file_size(file), 3 * 4096u);
    // Scribble over the second page, where the table's data starts.
    std::string bytes = ReadBytes(file);
    // The first 4096 bytes, with the SQLite header and the schema, stay intact. The file therefore
    // still looks like a proper store at its start, and the damage is met only further in.
    for (size_t i = 4096; i < 4096 + 64; ++i)
        bytes[i] = static_cast<char>(0xA5);
    WriteBytes(file, bytes);
    ExpectMovedAside(dir.path(), file);
}

TEST(Preferences, TableWithoutAUniqueKeyIsMovedAside) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // SQLite would let this table hold two rows with the same key, as nothing declares the key
    // PRIMARY KEY or UNIQUE. Saving by key relies on there being one row for each.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE prefs (key TEXT, value TEXT);", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    ExpectMovedAside(dir.path(), file);
}

TEST(Preferences, SecondDamageDoesNotOverwriteTheFirstCopy) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    WriteBytes(file, "first damaged file, not a database at all........................");
    { tb::Preferences prefs(file.string()); }
    // Overwrites the fresh store that the first opening left at the path. The two openings can
    // follow so closely that only the optional trailing number keeps the copies' names apart.
    WriteBytes(file, "second damaged file, also not a database.........................");
    { tb::Preferences prefs(file.string()); }

    // The contents are collected and searched, not compared by position, because the copies come
    // in no fixed order.
    std::vector<std::string> contents;
    for (const fs::path& copy : DamagedCopies(dir.path()))
        contents.push_back(ReadBytes(copy));
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_NE(std::find(contents.begin(), contents.end(),
                        "first damaged file, not a database at all........................"),
              contents.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(),
                        "second damaged file, also not a database........................."),
              contents.end());
}

TEST(Preferences, UnwritableLocationWorksInMemoryAndSaysSo) {
    TempDir dir;
    // A regular file where a folder should be: no one, not even an administrator, can create the
    // store below it.
    const fs::path blocker = dir.path() / "blocker";
    WriteBytes(blocker, "in the way");
    const fs::path file = blocker / "tangberry" / "prefs.sqlite";

    tb::log::Capture capture;
    {
        tb::Preferences prefs(file.string());
        EXPECT_FALSE(prefs.IsPersistent());
        prefs.SetInt("coins", 5);
        prefs.SetString("MUSIC", "ON");
        EXPECT_EQ(prefs.GetInt("coins"), 5);
        EXPECT_EQ(prefs.GetString("MUSIC"), "ON");
        // Asked twice on purpose: each call must admit the failure, while the count below allows
        // the log to mention it only once.
        EXPECT_FALSE(prefs.Flush());
        EXPECT_FALSE(prefs.Flush());
        EXPECT_FALSE(prefs.NotSavedReason().empty());
    }
    // Counted after the scope has ended, so anything logged while closing is included. One line
    // naming the path covers the opening, both flushes and the close.
    size_t mentions = 0;
    for (const std::string& line : capture.lines()) {
        if (line.find(file.string()) != std::string::npos) ++mentions;
    }
    EXPECT_EQ(mentions, 1u);
    EXPECT_EQ(ReadBytes(blocker), "in the way");
    EXPECT_TRUE(DamagedCopies(dir.path()).empty());
}

TEST(Preferences, FolderInPlaceOfTheFileIsLeftAlone) {
    TempDir dir;
    const fs::path folder = dir.path() / "prefs.sqlite";
    // The folder holds something, which sets it apart from the empty folder in the next test: that
    // one is moved aside, this one stays and the store falls back to memory.
    fs::create_directories(folder / "inside");
    {
        tb::Preferences prefs(folder.string());
        EXPECT_FALSE(prefs.IsPersistent());
        EXPECT_FALSE(prefs.NotSavedReason().empty()) << "the player is told";
        prefs.SetInt("coins", 3);
        EXPECT_EQ(prefs.GetInt("coins"), 3);
        EXPECT_FALSE(prefs.Flush());
    }
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_TRUE(DamagedCopies(dir.path()).empty());
}

// What may stand where the file should be, other than a file: each is moved aside whole (the
// link itself, never what it names; the folder with what it holds) and a fresh store starts in
// its place, or, where it is a live link to the player's file, used as that file.
TEST(Preferences, LinksAndFoldersInPlaceOfTheFile) {
    enum class Outcome { MovedAside, UsedAsTheFile };
    struct Case {
        const char* name;
        // Makes the entry at `file` inside `dir`; returns what the link names (empty: no link).
        fs::path (*make)(const fs::path& dir, const fs::path& file);
        Outcome outcome;
    };
    const Case cases[] = {
        {"link to a missing file in an existing folder",
         [](const fs::path& dir, const fs::path& file) {
             // A link may be made to a target that does not exist. Opening such a link for writing
             // would normally create the target, which the later check on the target rules out.
             fs::create_symlink(dir / "elsewhere.sqlite", file);
             return dir / "elsewhere.sqlite";
         },
         Outcome::MovedAside},
        {"link into a folder that does not exist",
         [](const fs::path& dir, const fs::path& file) {
             // Here the target's parent is missing too, so a file could not be created through the
             // link at all.
             fs::create_symlink(dir / "unmounted" / "prefs.sqlite", file);
             return dir / "unmounted" / "prefs.sqlite";
         },
         Outcome::MovedAside},
        {"link to a folder",
         [](const fs::path& dir, const fs::path& file) {
             fs::create_directories(dir / "a folder" / "inside");
             fs::create_symlink(dir / "a folder", file);
             return dir / "a folder";
         },
         Outcome::MovedAside},
        {"empty folder",
         [](const fs::path&, const fs::path& file) {
             fs::create_directory(file);
             // The empty path tells the loop that there is no link target to check.
             return fs::path();
         },
         Outcome::MovedAside},
        {"link to the player's store",
         [](const fs::path& dir, const fs::path& file) {
             {
                 // The inner scope closes this store, and so saves the 12 coins, before the link
                 // to it is made.
                 tb::Preferences real((dir / "synced.sqlite").string());
                 real.SetInt("coins", 12);
             }
             fs::create_symlink(dir / "synced.sqlite", file);
             return dir / "synced.sqlite";
         },
         Outcome::UsedAsTheFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "prefs.sqlite";
        const fs::path target = c.make(dir.path(), file);
        // Noted before the store opens, for comparison afterwards: false for the two links to
        // missing places, true for the link to a folder.
        const bool targetExisted = !target.empty() && fs::exists(target);
        tb::log::Capture capture;
        fs::path copy;
        {
            tb::Preferences prefs(file.string());
            EXPECT_TRUE(prefs.IsPersistent());
            EXPECT_TRUE(prefs.NotSavedReason().empty());
            copy = prefs.DamagedCopy();
            if (c.outcome == Outcome::UsedAsTheFile) {
                EXPECT_TRUE(copy.empty());
                EXPECT_EQ(prefs.GetInt("coins"), 12);
            }
            prefs.SetInt("coins", 40);
            EXPECT_TRUE(prefs.Flush());
        }
        if (c.outcome == Outcome::UsedAsTheFile) {
            // The link must survive as a link, and opening the target directly must show the new
            // 40. Together they prove that the write went through the link and did not replace it
            // with a file.
            EXPECT_TRUE(fs::is_symlink(file));
            EXPECT_EQ(tb::Preferences(target.string()).GetInt("coins"), 40);
            continue;
        }
        // Failing here ends the whole test, so the remaining cases would not run.
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(copy.parent_path(), dir.path());
        EXPECT_TRUE(std::regex_match(copy.filename().string(),
                                     std::regex(R"(prefs\.sqlite\.damaged-\d{8}-\d{6}(-\d+)?)")))
            << copy;
        EXPECT_TRUE(capture.contains(copy.string()));
        if (!target.empty()) {
            // The link was moved, not followed: it still names the same place, and nothing was
            // made or changed there.
            ASSERT_TRUE(fs::is_symlink(copy));
            EXPECT_EQ(fs::read_symlink(copy), target);
            EXPECT_EQ(fs::exists(target), targetExisted);
            if (fs::is_directory(target)) {
                EXPECT_TRUE(fs::is_directory(target / "inside"));
            }
        } else {
            EXPECT_TRUE(fs::is_directory(copy));
        }
        // A fresh store now stands at the path and keeps what is written.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        tb::Preferences reopened(file.string());
        EXPECT_EQ(reopened.GetInt("coins"), 40);
        EXPECT_TRUE(reopened.DamagedCopy().empty());
    }
}

TEST(Preferences, NothingToTellWhenProgressIsSaved) {
    TempDir dir;
    tb::Preferences file((dir.path() / "prefs.sqlite").string());
    EXPECT_TRUE(file.NotSavedReason().empty());
    // A store that keeps nothing by choice is not a problem to tell the player about.
    tb::Preferences memory(":memory:");
    EXPECT_TRUE(memory.NotSavedReason().empty());
}

TEST(Preferences, DefaultPathFollowsTheDataHome) {
    {
        // HOME is left as it is, because an absolute data home decides the path by itself.
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(tb::Preferences::DefaultPath(), fs::path("/data/home/tangberry/prefs.sqlite"));
    }
    {
        // Null removes the variable, so the path has to be built from HOME. The two guards restore
        // in reverse order when the block ends.
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(tb::Preferences::DefaultPath(),
                  fs::path("/home/player/.local/share/tangberry/prefs.sqlite"));
    }
    {
        // A relative data home is not a valid setting.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(tb::Preferences::DefaultPath(),
                  fs::path("/home/player/.local/share/tangberry/prefs.sqlite"));
    }
}

TEST(Preferences, MemoryStoreLeavesNoFile) {
    TempDir dir;
    const fs::path before = fs::current_path();
    // A store that took ":memory:" for an ordinary relative file name would create it in the
    // current folder, so that is pointed at an empty one.
    fs::current_path(dir.path());
    {
        tb::Preferences prefs(":memory:");
        prefs.SetInt("coins", 1);
        EXPECT_TRUE(prefs.Flush());
        EXPECT_EQ(prefs.Path(), ":memory:");
    }
    // The current folder is shared by the whole process and must be put back before TempDir goes
    // out of scope. The checks above are EXPECTs, which do not return early, so a failed one still
    // reaches this line.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
