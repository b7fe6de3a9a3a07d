#pragma once
// Helpers for whole-board tests: small level documents drawn as text, a headless game on them,
// and the board read back as text.
//
// Board pictures are rows from the top row down, one character a cell:
//   B G O P R Y  a plain piece of that colour (blue, green, orange, purple, red, yellow)
//   #            a hole
//   .            a playable cell that starts empty (refilled from its spawner)
#include <string>
#include <vector>

#include "tools/game_session.h"

class Tile;

struct LevelSpec {
    std::vector<std::string> rows;  // top row first
    int limit = 20;
    std::string mode = "order_fulfillment";
    std::vector<std::string> colors = {"blue", "green", "orange", "purple", "red", "yellow"};
    // Raw JSON members added to the level object, e.g. "\"spawn_table\": [...]".
    std::vector<std::string> extraMembers;
};

// The level document for a picture.
std::string MakeLevel(const LevelSpec& spec);

// The letter of a piece ('B', 'G', ... for plain pieces; '.' for no piece; '#' for a hole; '?'
// for anything else).
char PieceLetter(const Grid* grid);

// The board as rows of letters, top row first.
std::vector<std::string> BoardPicture(const GameSession& session);

// A session on the picture, opened and at rest. Fails the current test if it cannot open.
class GameFixture {
  public:
    explicit GameFixture(const LevelSpec& spec, int level = 1, uint64_t seed = 1);
    GameSession& session() { return session_; }
    GameSession* operator->() { return &session_; }
    bool opened() const { return opened_; }
    std::string error;

  private:
    GameSession session_;
    bool opened_ = false;
};
