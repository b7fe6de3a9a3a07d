#pragma once
// Game-wide constants and the process-wide state that survives scene changes: the current mode,
// state and moves (ManagerGame) and the level being played (Contance).
#include "board/grid.h"
#include "board/level_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameConstants {
  public:
    // Scenes.
    static constexpr std::string_view LOADING_SCENE_NAME = "Loading";
    static constexpr std::string_view HOME_SCENE_NAME = "Home";
    static constexpr std::string_view LEVEL_SELECT_SCENE_NAME = "MapLevel";
    static constexpr std::string_view GAMEPLAY_SCENE_NAME = "GamePlay";
    static constexpr std::string_view OBJECT_EDITOR_SCENE_NAME = "ObjectEditor";

    // Values of a level file's "mode".
    static constexpr std::string_view GAMEMODE_OREDER = "order_fulfillment";
    static constexpr std::string_view GAMEMODE_BOSS = "boss_battle";
    static constexpr std::string_view GAMEMODE_POSICLE = "popsicle";
    static constexpr std::string_view GAMEMODE_CLEAR_JUICE = "clear_juice";

    // Board and pool sizes.
    static constexpr int MAP_WIDTH = 9;
    static constexpr int MAP_HEIGHT = 9;
    static constexpr int TILE_POOLING_NUMBER = 30;
    static constexpr int CANDY_POOLING_NUMBER = 30;
    static constexpr int MAX_COLOR = 6;
    static constexpr int numberStateFountain = 4;
    static constexpr int MAX_RESET = 200;
    static constexpr int CACHE_NUMBER_GRID_CHECKING = 16;
    static constexpr int MATCH3_MIN = 3;
    static constexpr int MATCH2X2_MIN = 4;

    // Fixed switches; the game's rules are written for these values.
    static constexpr bool ENABLE_SWAP_WITH_EMPTY_GRID = false;
    static constexpr bool DISPLAY_POINT_BUBBLE = false;
    static constexpr bool ENABLE_DIAGONAL_DROP = true;
    static constexpr bool ENABLE_SWAP_WHILE_PROCESS = false;
    static constexpr bool ENABLE_PATCH_SPAWNER = true;

    // Timings in seconds ("PER_GRID" and "EACH_STEP" are per one-cell step).
    static constexpr float SPEED_SWAP_TILE = 0.19f;
    static constexpr float SPEED_LIGHTNING_PROJECTILE_PER_GRID = 0.1f;
    static constexpr float SPEED_PER_GRID = 0.2f;
    static constexpr float SPEED_DROP_TILE_EACH_STEP = 0.06f;
    static constexpr float TIME_SWAP_DELAY = 0.1f;
    static constexpr float TIME_BREAK_ANIMATION = 0.15f;
    static constexpr float TIME_BETWEEN_MAGIC_HITS = 0.1f;
    static constexpr float TIME_FINISH_MOVING_ANIMATION = 0.0f;
    static constexpr float TIME_DELAY_BEFORE_SPECIAL_SWAP_EFFECT = 0.03f;
    static constexpr float TIME_DELAY_AFTER_REROLLMAP = 0.1f;
    static constexpr float TIME_DELAY_BEFORE_SHOWING_HELP = 7.0f;
    static constexpr float TIME_GAMEPLAY_SHOWUP = 0.75f;
    static constexpr float TIME_HUD_OBJECTIVE = 0.1f;
    static constexpr float TIME_MOVE_HELP = 0.4f;
    static constexpr float TIME_MOVE_MAP_TO_PLAY = 0.5f;
    static constexpr float TIME_TILE_BOUNE = 0.1f;
    static constexpr float TIME_CLEAR_TILE = 0.3f;
    static constexpr float TIME_COMBINED_TILE = 0.25f;
    static constexpr float TIME_TRANSFORM_PROCESS = 0.2f;
    static constexpr float TIME_ROTATE_TILE = 0.5f;
    static constexpr float TIME_TO_MOVE_NEAR_MAGNET = 0.3f;
    static constexpr float TIME_DELAY_ACTIVE_AFTER_TRANSFORM_BOOSTER = 0.3f;
    static constexpr float TIME_FIRE_ROCKET = 0.75f;

    // How a landing piece bounces and squashes.
    static constexpr float TILE_BOUNCE = 0.2f;
    // A falling piece stretches only a little along its fall, so that it still reads as itself.
    static constexpr float TILE_SCALE_DROP = 0.08f;
    static constexpr float TILE_SCALE_BOUNCE = 0.3f;

    static constexpr float SQRT2 = 1.4142135f;

    // Direction tables; fixed at compile time, so every user sees the same order.
    using Dir = Grid::Direction;
    // Looking back along a column and a row for lines of three.
    static constexpr std::array<Dir, 2> DIRECTIONS_CHECK_MATCHABLE3 = {Grid::TOP, Grid::LEFT};
    // The other three cells of a square whose corner is the cell (square-only matching).
    static constexpr std::array<Dir, 3> DIRECTIONS_CHECK_MATCHABLE_2X2 = {Grid::LEFT, Grid::TOP,
                                                                          Grid::TOP_LEFT};
    // The squares containing a cell: with it at the bottom-right, bottom-left, top-left and
    // top-right corner.
    static constexpr std::array<Dir, 3> DIRECTIONS_CORNER1 = {Grid::LEFT, Grid::TOP,
                                                              Grid::TOP_LEFT};
    static constexpr std::array<Dir, 3> DIRECTIONS_CORNER2 = {Grid::RIGHT, Grid::TOP,
                                                              Grid::TOP_RIGHT};
    static constexpr std::array<Dir, 3> DIRECTIONS_CORNER3 = {Grid::RIGHT, Grid::BOTTOM,
                                                              Grid::BOTTOM_RIGHT};
    static constexpr std::array<Dir, 3> DIRECTIONS_CORNER4 = {Grid::BOTTOM, Grid::LEFT,
                                                              Grid::BOTTOM_LEFT};
    static constexpr std::array<std::array<Dir, 3>, 4> CORNER_ARRAY = {
        DIRECTIONS_CORNER1, DIRECTIONS_CORNER2, DIRECTIONS_CORNER3, DIRECTIONS_CORNER4};
    // Neighbours a piece may be swapped with.
    static constexpr std::array<Dir, 4> DIRECTIONS_SWAPPABLE = {Grid::TOP, Grid::BOTTOM, Grid::LEFT,
                                                                Grid::RIGHT};
    // Neighbours that feel a clear next to them.
    static constexpr std::array<Dir, 4> DIRECTIONS_TILE_CLEAR_AFFECTING = {Grid::TOP, Grid::BOTTOM,
                                                                           Grid::LEFT, Grid::RIGHT};
    // Breaker sweeps.
    static constexpr std::array<Dir, 2> DIRECTIONS_TILE_CLEAR_ROW = {Grid::LEFT, Grid::RIGHT};
    static constexpr std::array<Dir, 2> DIRECTIONS_TILE_CLEAR_COLUMN = {Grid::TOP, Grid::BOTTOM};
    static constexpr std::array<Dir, 4> DIRECTIONS_TILE_CLEAR_X = {
        Grid::TOP_LEFT, Grid::TOP_RIGHT, Grid::BOTTOM_RIGHT, Grid::BOTTOM_LEFT};
    // The bomb's blast: two cells straight, one diagonally (reach at the same index).
    static constexpr std::array<Dir, 8> DIRECTIONS_TILE_CLEAR_BOMB = {
        Grid::TOP,      Grid::BOTTOM,    Grid::LEFT,         Grid::RIGHT,
        Grid::TOP_LEFT, Grid::TOP_RIGHT, Grid::BOTTOM_RIGHT, Grid::BOTTOM_LEFT};
    static constexpr std::array<int, 8> NUMBER_TILE_CLEAR_BOMB = {2, 2, 2, 2, 1, 1, 1, 1};
};

static_assert(Grid::GetDropTimeModifierWithDirection(Grid::TOP_LEFT) == GameConstants::SQRT2);

// The current mode, state and move counter; they live for the whole run.
class ManagerGame {
  public:
    enum class GameMode : int32_t {
        ORDER_FULFILLMENT = 0,
        BOSS_BATTLE = 1,
        POPSICLE = 2,
        CLEAR_JUICE = 3,
    };
    enum class GameState : int32_t {
        NOT_RUNNING = 0,
        LOADING = 1,
        STARTUP = 2,
        PLAYING = 3,
        PAUSED = 4,
        WIN = 5,
        LOSE = 6,
    };
    enum class LimitType : int32_t {
        MOVE_LIMIT = 0,
        TIME_LIMIT = 1,
    };

    static inline GameMode gameMode = GameMode::ORDER_FULFILLMENT;
    static inline GameState gameState = GameState::NOT_RUNNING;
    static inline LimitType limitType = LimitType::MOVE_LIMIT;
    static inline int32_t MOVE = 0;       // moves left
    static inline int32_t SPAW_TIME = 0;  // swaps since the boss last dropped blockers
    static inline float TIME = 0;         // time left under a time limit (no level uses one)

    // Picks the mode from a level's mode name, ignoring surrounding blanks; an unknown name is
    // order fulfilment and an empty text keeps the current mode.
    static void SetGameMode(std::string_view mode);
};

// The level being played; filled by the level reader and overwritten by the next level.
class Contance {
  public:
    static inline int32_t width = 0;
    static inline int32_t height = 0;
    static inline std::vector<P_SpawnTable> LIST_SPAWNTABLE;
    static inline std::vector<P_ForcedSpawnQueue> LIST_FORCEDSPAWNQUEUE;
    static inline std::vector<P_Object> LIST_OBJECT;
    static inline std::vector<P_Goal_Object> LIST_GOAL_OBJECT;
    static inline std::vector<P_Conveyor_Belt> LIST_CONVEYOR_BELT;
    static inline std::vector<P_Conveyor> LIST_OBJECT_CONVEYOR;
    static inline std::vector<P_Color_Grid> LIST_OBJECT_GRID_COLOR;
    static inline std::vector<P_Popsicle> LIST_POPSICLE;
    static inline std::vector<P_Object> LIST_OBJECT_ICE;
    static inline std::vector<P_Object> LIST_OBJECT_CRACKER;
    static inline std::vector<P_Object> LIST_OBJECT_HONEY;
    static inline std::vector<Index> LIST_INDEX_BLOCKER;
    static inline std::vector<P_Color> LIST_COLOR;
    static inline std::vector<P_Color> LIST_COLOR_INFO_18;
    static inline std::vector<P_Object_18> LIST_OBJECT_18;
    static inline std::vector<P_Portal> LIST_PORTAL_INFO_18;
    static inline std::vector<P_HatDeGrid> LIST_HATDE_INFO_18;
    static inline std::array<int32_t, 3> SCORES{};  // one-, two- and three-star thresholds
    static inline int32_t SCORE = 0;
    static inline std::string TITLE;
    static inline std::string MODE;
    static inline P_BossScripts bossScripts{};
    static inline float bossMaxHealth = 0;
    static inline int32_t popsiclesToCollect = 0;
    static inline int32_t LIMIT = 0;
    static inline int32_t EPISODE = 0;
    static inline int32_t CRACK = 0;  // sum of the strengths of all cracker layers
    static inline int32_t NUMBER_LEVEL = 57;
    static inline int32_t CURRENT_LEVEL = 0;
    static inline bool GAME_PAUSE = false;
    static inline bool GAME_WIN = false;
    static inline bool GAME_LOSE = false;

    // Skeletal animation names of the characters, and names of goal pieces.
    static constexpr std::string_view AN_KEM = "eat";
    static constexpr std::string_view AN_BANH = "eat";
    static constexpr std::string_view DI = "walk";
    static constexpr std::string_view NGOI = "idle";
    static constexpr std::string_view THANG = "win";
    static constexpr std::string_view THANG_Boss = "win";
    static constexpr std::string_view THUA_Boss = "die";
    static constexpr std::string_view COW = "cow";
    static constexpr std::string_view YOGURT = "yogurt";
    static constexpr std::string_view THUA = "idle";
    static constexpr std::string_view TRUNG_NUOC_QUA = "trungdan";
    static constexpr std::string_view TUNG_VAT_CAN = "idle";
    static constexpr std::string_view orderDone = "smile";
    static constexpr std::string_view HONEY = "honey";
    static constexpr std::string_view HATDE = "hatde";
    static constexpr std::string_view MUFFIN = "muffin";
    static constexpr std::string_view COCONUT = "coconut_2";

    // Clears the level's scalar fields before a level is read. The lists, the level numbers and
    // the win, lose and pause flags are left alone.
    static void ResetData();
    // Empties every list of the loaded level.
    static void ClearLists();
};

struct GameEnum {
    // Phase of a touch event.
    enum class InputState : int32_t {
        BEGIN = 0,
        MOVE = 1,
        END = 2,
        CANCEL = 3,
    };
    // What kind of processing a list of cells is handed to the match processor for.
    enum class ProcessType : int32_t {
        NONE = 0,
        SWAP = 1,
        CASCADE = 2,
        CHAIN = 3,
    };
};

struct Objective {
    // Same order as ManagerGame::GameMode.
    enum class ObjectiveType : int32_t {
        order_fulfillment = 0,
        boss_battle = 1,
        popsicle = 2,
        clear_juice = 3,
    };
};
