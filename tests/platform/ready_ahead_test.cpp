// Room made ahead of play: what the engine layer makes ready once (the pictures' answers, held
// keys of the saved store, animation entries, routine frames and records, the sound log) answers
// and behaves as before, and afterwards costs no heap allocation.
#define ALLOC_COUNTER_COUNT_ONLY
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../bench/alloc_counter.h"
#include "platform/audio.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/routine.h"
#include "platform/skeleton.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using tbtest::TempDir;

void WriteFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "x";
}

// --- pictures ----------------------------------------------------------------------------------

TEST(ReadyAhead, PicturesAreAskedOnceAndNewNamesCostNothing) {
    TempDir dir("ready-pictures");
    const fs::path assets = dir.path() / "assets";
    WriteFile(assets / "art" / "piece_blue.svg");
    WriteFile(assets / "art" / "piece_blue_column.png");
    WriteFile(assets / "art" / "fx.dot.svg");
    WriteFile(assets / "art" / "notes.txt");
    WriteFile(assets / "art" / "folder.svg" / "inside.svg");  // a folder, not a picture
    WriteFile(assets / "piece_red.svg");                      // outside the art folder
    tb::Resources resources(assets);

    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"piece_blue", true}, {"piece_blue_column", true},  {"fx.dot", true},
        {"notes", false},     {"notes.txt", false},         {"folder", false},
        {"piece_red", false}, {"piece_blue.svg", false},    {"Piece_Blue", false},
        {"piece_blu", false}, {"../art/piece_blue", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resources.HasPicture(c.name), c.found) << c.name;
        EXPECT_EQ(resources.HasPicture(c.name), resources.PicturePath(c.name).has_value())
            << c.name;
    }

    // Names never asked before, found or not, are kept in the room made with the resources.
    const std::string fresh[] = {"piece_blue_binhthuong_long_name", "piece_blue_column",
                                 "another_missing_picture_name"};
    const int64_t before = alloc_counter::Count();
    for (const std::string& name : fresh)
        resources.HasPicture(name);
    EXPECT_EQ(alloc_counter::Count() - before, 0);
}

TEST(ReadyAhead, PicturesWithoutAnArtFolderAreNeverFound) {
    TempDir dir("ready-no-art");
    tb::Resources resources(dir.path());
    EXPECT_FALSE(resources.HasPicture("piece_blue"));
    tb::Resources nowhere{fs::path()};
    EXPECT_FALSE(nowhere.HasPicture("piece_blue"));
}

// --- saved keys ----------------------------------------------------------------------------------

TEST(ReadyAhead, AHeldKeyStaysUnsetUntilWrittenThenIsWrittenWithoutAllocating) {
    TempDir dir("ready-prefs");
    const std::string path = (dir.path() / "prefs.sqlite").string();
    {
        tb::Preferences prefs(path);
        prefs.SetInt("kept", 1);
        prefs.Flush();
        prefs.Reserve("hlevel");
        prefs.Reserve("BestScore6");
        prefs.Reserve("kept");  // a key with a value keeps it
        EXPECT_FALSE(prefs.HasKey("hlevel"));
        EXPECT_EQ(prefs.GetInt("hlevel", 7), 7);
        EXPECT_EQ(prefs.GetString("hlevel", "none"), "none");
        EXPECT_EQ(prefs.GetInt("kept"), 1);
        EXPECT_TRUE(prefs.Flush());

        const int64_t before = alloc_counter::Count();
        prefs.SetInt("hlevel", 6);
        prefs.SetInt("kept", 2);
        EXPECT_EQ(alloc_counter::Count() - before, 0);
        EXPECT_EQ(prefs.GetInt("hlevel"), 6);
        EXPECT_TRUE(prefs.Flush());
    }
    // Only what was written reached the file; the key held and never written did not.
    tb::Preferences reopened(path);
    EXPECT_EQ(reopened.GetInt("hlevel"), 6);
    EXPECT_EQ(reopened.GetInt("kept"), 2);
    EXPECT_FALSE(reopened.HasKey("BestScore6"));
}

TEST(ReadyAhead, ChangesAfterAFlushAreAllSavedByTheNext) {
    TempDir dir("ready-flush");
    const std::string path = (dir.path() / "prefs.sqlite").string();
    {
        tb::Preferences prefs(path);
        prefs.SetInt("a", 1);
        prefs.SetString("b", "x");
        EXPECT_TRUE(prefs.Flush());
        prefs.SetInt("a", 1);  // unchanged: nothing to save
        prefs.SetString("b", "y");
        prefs.SetFloat("c", 0.5f);
        EXPECT_TRUE(prefs.Flush());
        prefs.SetInt("a", 3);  // saved when the store closes
    }
    tb::Preferences reopened(path);
    EXPECT_EQ(reopened.GetInt("a"), 3);
    EXPECT_EQ(reopened.GetString("b"), "y");
    EXPECT_EQ(reopened.GetFloat("c"), 0.5f);
}

// --- animation entries ---------------------------------------------------------------------------

TEST(ReadyAhead, EntriesMadeAheadPlayAsOthersAndCostNothing) {
    tb::AnimationLibrary library;
    library.Set("piece", "binhthuong", 0.5f);
    library.Set("piece", "doc", 0.25f);
    tb::SkeletonAnimation plain, ready;
    plain.library = ready.library = &library;
    plain.skeletonName = ready.skeletonName = "piece";
    ready.ReserveEntries(3);

    const int64_t before = alloc_counter::Count();
    // Played, replaced with the replaced one still held, and played again.
    auto first = ready.SetAnimation(0, "binhthuong", true);
    auto second = ready.SetAnimation(0, "doc", false);
    first.reset();
    second.reset();
    ready.SetAnimation(0, "binhthuong", true);
    EXPECT_EQ(alloc_counter::Count() - before, 0);

    plain.SetAnimation(0, "binhthuong", true);
    plain.SetAnimation(0, "doc", false);
    plain.SetAnimation(0, "binhthuong", true);
    EXPECT_EQ(ready.CurrentAnimationName(), plain.CurrentAnimationName());
    EXPECT_EQ(ready.Current()->duration, plain.Current()->duration);
    EXPECT_EQ(ready.Current()->loop, plain.Current()->loop);
    EXPECT_EQ(ready.Current()->completions, 0);
}

// --- routines ------------------------------------------------------------------------------------

// Counts one a frame for a number of frames. A lambda: the clang of the sanitizer build cannot
// assemble this as a plain function coroutine with its debug information.
const auto CountTo = [](int* counter, int frames) -> tb::Routine {
    for (int i = 0; i < frames; ++i) {
        ++*counter;
        co_await tb::NextFrame{};
    }
};

TEST(ReadyAhead, DozensOfShortRoutinesAtOnceTakeFramesAndRecordsMadeAhead) {
    // A thread of its own: its frame cache is made fresh, as a new game thread's would be.
    int64_t allocations = -1;
    int counted = 0;
    std::thread([&] {
        tb::Routines routines;
        // The thread's first routine makes its cache, as a level's opening does.
        int warm = 0;
        routines.Start(CountTo(&warm, 1));
        routines.Update(1 / 60.f);
        routines.Update(1 / 60.f);
        const int64_t before = alloc_counter::Count();
        for (int i = 0; i < 40; ++i)
            routines.Start(CountTo(&counted, 3));
        for (int frame = 0; frame < 5; ++frame)
            routines.Update(1 / 60.f);
        allocations = alloc_counter::Count() - before;
        EXPECT_EQ(routines.RunningCount(), 0);
    }).join();
    EXPECT_EQ(counted, 40 * 3);
    // The address sanitizer's build frees every frame for real, to catch one used after its end.
    if (!tb::kRoutineFramesReused) GTEST_SKIP() << "routine frames are not cached in this build";
    EXPECT_EQ(allocations, 0);
}

// --- sound log -----------------------------------------------------------------------------------

TEST(ReadyAhead, TheSoundLogKeepsItsLatestOneShotsWithoutGrowing) {
    tb::NullAudio audio;
    const int64_t before = alloc_counter::Count();
    const size_t played = tb::NullAudio::kKeptOneShots * 3 + 7;
    for (size_t i = 0; i < played; ++i)
        audio.PlayOneShot(i % 2 ? "swap" : "bonus_star", static_cast<float>(i));
    EXPECT_EQ(alloc_counter::Count() - before, 0);
    const auto& log = audio.OneShots();
    ASSERT_GE(log.size(), tb::NullAudio::kKeptOneShots / 2);
    ASSERT_LE(log.size(), tb::NullAudio::kKeptOneShots);
    // Oldest first, ending with the last one played, none missing in between.
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].volume, static_cast<float>(played - log.size() + i)) << i;
    EXPECT_EQ(log.back().clip, (played - 1) % 2 ? "swap" : "bonus_star");
}

}  // namespace
