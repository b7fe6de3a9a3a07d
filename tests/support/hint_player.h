#pragma once
// A player who always takes the hinted swap, for the tests that check that a shipped level can
// be won: it plays one level headless until the level is won or the moves are used up.
//
// The shipped levels are tuned so that a very good player wins the later ones only about half
// the time (docs/levels.md), far beyond a player who takes the first hint. So these tests play a
// shipped level with plenty of moves: what they check is that its goals can be reached by plain
// play, with its obstacles in the way; how hard it is within its own limit the bot measures.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "modes/load_mode_game.h"
#include "tools/game_session.h"

namespace tbtest {

struct HintedGame {
    bool won = false;
    // At the win, with the bonus for the moves the level itself would have left.
    int score = 0;
    int movesLeft = 0;
    int swaps = 0;
    // Moves the game counted, and the level's own move limit.
    int movesUsed = 0;
    int shippedLimit = 0;
    // Won within the level's own move limit, not only with the moves added.
    bool WonInLimit() const { return won && movesUsed <= shippedLimit; }
    std::string ordersLeft;  // the orders not served, as "kind count; "

    // One line for a failure message.
    std::string Describe(uint64_t seed) const {
        return "seed " + std::to_string(seed) + (won ? ": won, " : ": lost, ") +
               std::to_string(score) + " points after " + std::to_string(swaps) + " swaps, " +
               std::to_string(movesUsed) + " moves used of the level's " +
               std::to_string(shippedLimit) +
               (won || ordersLeft.empty() ? "" : ", not served: " + ordersLeft) + "\n";
    }
};

// Moves enough for a hinted player to work through any shipped level's goals.
constexpr int kPlentyOfMoves = 80;

// The shipped document of `level` with its move limit set to `moves`; `shippedLimit` gets the
// limit it ships with.
inline std::optional<std::string> WithMoveLimit(int level, int moves, int& shippedLimit) {
    std::ifstream in(std::string(TANGBERRY_SOURCE_ASSETS) + "/levels/MapTangberry" +
                     std::to_string(level) + ".json");
    std::ostringstream text;
    text << in.rdbuf();
    auto document = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    auto& limit = document["data"]["level"][0]["limit"][0]["value"];
    if (!limit.is_number_integer()) return std::nullopt;
    shippedLimit = limit.get<int>();
    limit = moves;
    return document.dump();
}

// `waitFirst` lets the level's characters settle (the customers walk to the counter) before the
// first swap. The level is played with `kPlentyOfMoves` moves in place of its own limit.
inline HintedGame PlayByHints(int level, uint64_t seed, float waitFirst = 0.f,
                              int maxSwaps = kPlentyOfMoves) {
    HintedGame played;
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    options.levelDocument = WithMoveLimit(level, kPlentyOfMoves, played.shippedLimit);
    if (!options.levelDocument) {
        ADD_FAILURE() << "level " << level << ": its document cannot be read";
        return played;
    }
    GameSession session(options);
    std::string error;
    if (!session.Open(&error)) {
        ADD_FAILURE() << error;
        return played;
    }
    if (waitFirst > 0) session.Wait(waitFirst);
    for (int swap = 0; swap < maxSwaps && !Contance::GAME_WIN; ++swap) {
        MapController* map = session.map();
        if (ManagerGame::MOVE <= 0 || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
            !map->helpTile2->grid)
            break;
        const Grid* from = map->helpTile1->grid;
        const int movesBefore = ManagerGame::MOVE;
        session.Swap(from->Column(), from->Row(), from->GetDirOfGrid(map->helpTile2->grid));
        ++played.swaps;
        if (!session.RunUntilRest(60.f)) {
            ADD_FAILURE() << "level " << level << " seed " << seed << ": no rest after swap "
                          << swap;
            break;
        }
        // Pieces still flying to their goals land within a couple of seconds.
        if (ManagerGame::MOVE <= 0) session.Wait(2.5f);
        if (ManagerGame::MOVE == movesBefore && !Contance::GAME_WIN) session.Wait(0.5f);
    }
    played.won = Contance::GAME_WIN;
    if (session.map() && session.map()->loadModeGame)
        for (const auto& order : session.map()->loadModeGame->OrderStates())
            played.ordersLeft += order.kind + " " + std::to_string(order.wanted) + "; ";
    played.movesLeft = ManagerGame::MOVE;
    played.movesUsed = kPlentyOfMoves - ManagerGame::MOVE;
    played.score = Contance::SCORE + 500 * std::max(0, played.shippedLimit - played.movesUsed);
    return played;
}

}  // namespace tbtest
