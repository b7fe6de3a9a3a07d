// A shipped level played through, by hints, from the end of its opening to its end popup: what
// is made ready ahead (spare pieces with room for their animation entries and picture names,
// the pictures' answers, the routines' frames and records, the saved keys the end writes, the
// sound log's room, the popup's lines) keeps play and the level's end from allocating for them.
// What is left is bounded close to today's figure, so that any of them coming back shows.
#define ALLOC_COUNTER_COUNT_ONLY
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../bench/alloc_counter.h"
#include "board/game_constants.h"
#include "modes/popup_game.h"
#include "platform/routine.h"
#include "tools/game_session.h"

namespace {

struct Played {
    bool toPopup = false;
    int64_t afterOpening = 0;  // heap allocations from the end of the opening to the popup
    int64_t frames = 0;
};

// The hinted swap every turn until the level is won or its moves are used up, then every frame
// until the end popup is up.
Played PlayByHints(int level, uint64_t seed) {
    Played played;
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    if (!session.Open(&error)) {
        ADD_FAILURE() << "level " << level << " did not open: " << error;
        return played;
    }
    const int64_t before = alloc_counter::Count();
    const int64_t openedFrame = session.FrameCount();
    if (!session.PlayHints()) return played;
    PopupGame* popup = session.Popup();
    if (!popup) return played;
    for (int i = 0; i < 60 * 120 && popup->ShownPopup().empty(); ++i)
        session.Frame();
    played.toPopup = !popup->ShownPopup().empty();
    played.afterOpening = alloc_counter::Count() - before;
    played.frames = session.FrameCount() - openedFrame;
    return played;
}

TEST(LevelAllocations, AWholeLevelPlayedByHintsAllocatesLittleAfterItsOpening) {
    // The first play warms what lives longer than a level (the thread's routine frames); the
    // second is counted, as a player's second level would be.
    ASSERT_TRUE(PlayByHints(1, 1).toPopup);
    const Played played = PlayByHints(1, 2);
    ASSERT_TRUE(played.toPopup);
    ASSERT_GT(played.frames, 1000) << "the level was played through, end included";
    // Before the opening made these ready, play made about 0.16 allocations a frame, some 250
    // on this level, nearly all of them for the pieces, pools, routines, saved results and sound
    // log. What is left (about 60) comes from the effects' node pools, the particles and the
    // scene's lists at the busiest moments of the end; the pieces' first animations alone
    // bring back about 20.
    if (!tb::kRoutineFramesReused) GTEST_SKIP() << "routine frames are not cached in this build";
    EXPECT_LE(played.afterOpening, 70) << "over " << played.frames << " frames";
}

}  // namespace
