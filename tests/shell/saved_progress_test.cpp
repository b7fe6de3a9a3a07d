// The saved keys: what a fresh store reads as, which stored names belong to which key, and the
// progress questions the map asks.
#include "shell/saved_progress.h"

#include <gtest/gtest.h>

#include "platform/preferences.h"

namespace {

// Checks the table of saved keys and the progress rules that rest on it. Each test that needs a
// store opens its own in memory, so nothing saved by one can reach another. Keys are read by their
// stored name, which for numbered keys is the name with the number appended, and progress is
// worked out from those same entries.
TEST(SavedKeys, AFreshStoreReadsEveryKeyAsItsDefault) {
    tb::Preferences prefs(":memory:");
    for (const SavedKeys::Key& key : SavedKeys::kAll) {
        // A numbered key needs a number to be a stored name, so "Level" is read as "Level3".
        const std::string stored =
            key.perNumber ? std::string(key.name) + "3" : std::string(key.name);
        if (key.type == SavedKeys::Type::Int)
            EXPECT_EQ(SavedKeys::ReadInt(prefs, stored), 0) << stored;
        else
            EXPECT_EQ(SavedKeys::ReadText(prefs, stored), key.textDefault) << stored;
    }
    // The loop compares the table with itself; these spelled-out values catch a change to a
    // default in the table.
    EXPECT_EQ(SavedKeys::ReadText(prefs, "setrd"), "false");
    EXPECT_EQ(SavedKeys::ReadText(prefs, "isFTSetReward"), "first");
    EXPECT_EQ(SavedKeys::ReadText(prefs, "MUSIC"), "");
    EXPECT_FALSE(prefs.HasKey("coins")) << "reading writes nothing";
}

TEST(SavedKeys, StoredNamesBelongToTheirKey) {
    struct Case {
        const char* stored;
        const char* key;  // nullptr: not a key of the game
    };
    // The number must be there, without a sign or leading zero, and within the key's range:
    // "numberitem4" is refused.
    const Case cases[] = {
        {"NumberStar12", "NumberStar"}, {"Level0", "Level"},         {"day4", "day"},
        {"datecount", "datecount"},     {"hlevel", "hlevel"},        {"Level", nullptr},
        {"Level07", nullptr},           {"Level-1", nullptr},        {"ModeLevel", nullptr},
        {"numberitem4", nullptr},       {"BestScore3", "BestScore"},
    };
    for (const Case& c : cases) {
        const SavedKeys::Key* key = SavedKeys::Find(c.stored);
        if (!c.key) {
            EXPECT_EQ(key, nullptr) << c.stored;
        } else {
            // Must stop the test on null, since the next line reads through the pointer.
            ASSERT_NE(key, nullptr) << c.stored;
            EXPECT_EQ(key->name, c.key) << c.stored;
        }
    }
    EXPECT_EQ(SavedKeys::ModeLevel(7), "ModeLevel8") << "a level's mode is kept one number up";
    EXPECT_EQ(SavedKeys::Level(12), "Level12");
}

TEST(SavedProgress, ALevelOpensWhenTheOneBeforeIsWon) {
    tb::Preferences prefs(":memory:");
    EXPECT_FALSE(SavedProgress::CanOpen(prefs, 1)) << "not before the map has marked the start";
    prefs.SetString("Level0", "Finish");
    // Level n opens when the entry for n - 1 is "Finish", so level 1 depends on "Level0".
    EXPECT_TRUE(SavedProgress::CanOpen(prefs, 1));
    EXPECT_FALSE(SavedProgress::CanOpen(prefs, 2));
    prefs.SetString("Level1", "Finish");
    EXPECT_TRUE(SavedProgress::CanOpen(prefs, 2));
    // There is no level 0, even though "Level0" is marked as finished.
    EXPECT_FALSE(SavedProgress::CanOpen(prefs, 0));
    prefs.SetString("Level2", "finish");
    EXPECT_FALSE(SavedProgress::CanOpen(prefs, 3)) << "the marker is exact";
    // A stored count above three reads as 3.
    prefs.SetInt("NumberStar2", 9);
    EXPECT_EQ(SavedProgress::Stars(prefs, 2), 3);
}

}  // namespace
