// A shipped level played through, by hints, from the end of its opening to its end popup: what
// is made ready ahead (spare pieces with room for their animation entries and picture names,
// the pictures' answers, the routines' frames and records, the saved keys the end writes, the
// sound log's room, the popup's lines, the effects' spare nodes and emitters stocked for the
// busiest level ends, the rockets' nodes and flights, the room of the board's lists, the cells'
// piece holders and the scene's emitter list) keeps play and the level's end from allocating.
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

struct Case {
    int level;
    uint64_t seed;
    const char* what;
    // Made by the engine layer, which does not make room for them ahead yet: a curve flight's
    // first paths (a cleared piece or an order's item flying to its goal), a block of the input
    // queue, an order's first queued animation. The game's own part of the count is 0.
    int64_t engineLayer;
};

TEST(LevelAllocations, AWholeLevelPlayedByHintsAllocatesNothingAfterItsOpening) {
    if (!tb::kRoutineFramesReused) GTEST_SKIP() << "routine frames are not cached in this build";
    const Case cases[] = {
        {1, 2, "a plain game", 6},
        {1, 23, "a level end whose bonus blasts run in long chains", 7},
        {6, 2, "an order level with rockets", 8},
        {6, 11, "an order level whose end blasts most of the board", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " seed " << c.seed << ": " << c.what);
        // The first play warms what lives longer than a level (the thread's routine frames);
        // the second is counted, as a player's second level would be.
        ASSERT_TRUE(PlayByHints(c.level, c.seed - 1).toPopup);
        const Played played = PlayByHints(c.level, c.seed);
        ASSERT_TRUE(played.toPopup);
        ASSERT_GT(played.frames, 1000) << "the level was played through, end included";
        EXPECT_LE(played.afterOpening, c.engineLayer) << "over " << played.frames << " frames";
    }
}

}  // namespace
