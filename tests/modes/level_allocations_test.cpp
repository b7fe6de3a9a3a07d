// A shipped level played through, by hints, from the end of its opening to its end popup: what
// is made ready ahead (spare pieces with room for their animation entries and picture names,
// the pictures' answers, the routines' frames and records, the saved keys the end writes, the
// sound log's room, the popup's lines, the effects' spare nodes and emitters stocked for the
// busiest level ends, the rockets' nodes and flights, the room of the board's lists, the cells'
// piece holders and the scene's emitter list, the tweens' curves, the touch queue and the
// animation tracks' queues) keeps play and the level's end from allocating.
#define ALLOC_COUNTER_COUNT_ONLY
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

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
};

TEST(LevelAllocations, AWholeLevelPlayedByHintsAllocatesNothingAfterItsOpening) {
    if (!tb::kRoutineFramesReused) GTEST_SKIP() << "routine frames are not cached in this build";
    const Case cases[] = {
        {1, 2, "a plain game"},
        {1, 23, "a level end whose bonus blasts run in long chains"},
        {6, 2, "an order level with rockets"},
        {6, 11, "an order level whose end blasts most of the board"},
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
        EXPECT_EQ(played.afterOpening, 0) << "over " << played.frames << " frames";
    }
}

// A 9 by 9 board without lines (each colour steps two along per row) with two specials side by
// side in the middle, at (4,4) and (5,4): swapped together they clear most of the board, which
// refills at once. The pools' spare pieces cover a whole board's refill.
std::string TwoSpecials(const char* first, const char* second) {
    const char* colors[] = {"blue", "green", "orange", "purple", "red", "yellow"};
    std::string objects;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            const char* kind = r == 4 && c == 4   ? first
                               : r == 4 && c == 5 ? second
                                                  : "match_object";
            if (!objects.empty()) objects += ", ";
            objects += "\"" + std::to_string(c) + "_" + std::to_string(r) + "\": {\"type\": \"" +
                       kind + "\", \"color\": \"" + colors[(c + 2 * r) % 6] + "\"}";
        }
    }
    return R"({"data": {"level": [{"width": 9, "height": 9, "title": "two specials", "objects": {)" +
           objects +
           R"(}, "scores": [1000, 2000, 3000], "colors": {"blue": 1, "green": 1, "orange": 1, )"
           R"("purple": 1, "red": 1, "yellow": 1}, "limit": [{"value": 20}], )"
           R"("mode": "order_fulfillment"}]}})";
}

TEST(LevelAllocations, TwoSpecialsSwappedOnAFreshBoardAllocateNothing) {
    if (!tb::kRoutineFramesReused) GTEST_SKIP() << "routine frames are not cached in this build";
    const std::pair<const char*, const char*> pairs[] = {{"rainbow", "rainbow"},
                                                         {"rainbow", "bomb_breaker"}};
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(testing::Message() << first << " with " << second);
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            SessionOptions options;
            options.seed = seed;
            options.assetsDir = TANGBERRY_SOURCE_ASSETS;
            options.levelDocument = TwoSpecials(first, second);
            GameSession session(options);
            std::string error;
            ASSERT_TRUE(session.Open(&error)) << error;
            const int64_t before = alloc_counter::Count();
            const int movesBefore = ManagerGame::MOVE;
            session.Swap(4, 4, Grid::RIGHT);
            ASSERT_TRUE(session.RunUntilRest(60.f));
            ASSERT_LT(ManagerGame::MOVE, movesBefore) << "the swap was played";
            EXPECT_EQ(alloc_counter::Count() - before, 0) << "seed " << seed;
        }
    }
}

}  // namespace
