#pragma once
// The records a level file is read into. Field names carry their record's name so that code
// reading the loaded level says which record a value came from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One weighted entry of a spawn table: which piece type may appear and how often.
struct P_SpawnTable {
    std::string type_SpawnTable;
    float value_SpawnTable = 0;  // weight in percent
    int32_t data = 0;            // only set when the entry gives one
    bool operator==(const P_SpawnTable&) const = default;
};

// A piece to be spawned before the spawn table is used.
struct P_ForcedSpawnQueue {
    std::string type_ForcedSpawnQueue;
    std::string value_ForcedSpawnQueue;  // colour name
    bool operator==(const P_ForcedSpawnQueue&) const = default;
};

// A piece placed on the board at start, or a cell layer (ice, cracker, honey).
struct P_Object {
    std::string type_Object;
    std::string color_Object;
    int32_t data_Object = 0;
    std::string modifierType_Object;
    int32_t row_Object = 0;
    int32_t col_Object = 0;
    bool operator==(const P_Object&) const = default;
};

// The weight of one colour among random pieces.
struct P_Color {
    std::string color;
    float value = 0;
    bool operator==(const P_Color&) const = default;
};

// A spawner cell. A spawner with rules of its own has the lists it gives; the others are absent
// and the level-wide rules apply.
struct P_Object_18 {
    int32_t row = 0;
    int32_t column = 0;
    std::string type;
    std::optional<std::vector<P_ForcedSpawnQueue>> listForcedSpawn;
    std::optional<std::vector<P_SpawnTable>> listSpawnTable;
    std::optional<std::vector<P_Color>> listColor;
    bool operator==(const P_Object_18&) const = default;
};

// One goal of the level: how many of which piece.
struct P_Goal_Object {
    int32_t value_Goal_Object = 0;
    std::string type_Goal_Object;
    std::string object_type_Goal_Object;
    std::string color_Goal_Object;
    bool operator==(const P_Goal_Object&) const = default;
};

// A link of a conveyor belt: pieces leave the "from" cell and enter the "to" cell.
struct P_Conveyor_Belt {
    std::string type_Conveyor_Belt;
    int32_t to_column = 0;
    int32_t from_column = 0;
    int32_t to_row = 0;
    int32_t from_row = 0;
    bool operator==(const P_Conveyor_Belt&) const = default;
};

// A conveyor cell and the direction it moves pieces ("up", "down", "left", "right").
struct P_Conveyor {
    int32_t row_Conveyor = 0;
    int32_t column_Conveyor = 0;
    std::string data_Conveyor;
    std::string type_Conveyor;
    bool operator==(const P_Conveyor&) const = default;
};

// A painted cell.
struct P_Color_Grid {
    int32_t row_Color_Grid = 0;
    int32_t column_Color_Grid = 0;
    std::string color_Color_Grid;
    bool operator==(const P_Color_Grid&) const = default;
};

// A popsicle under the board; data names its shape.
struct P_Popsicle {
    int32_t col_Popsicle = 0;
    int32_t row_Popsicle = 0;
    std::string data_Popsicle;
    std::string type_Popsicle;
    bool operator==(const P_Popsicle&) const = default;
};

// A portal end; inlet and outlet with the same data are one pair.
struct P_Portal {
    int32_t row = 0;
    int32_t colum = 0;
    int32_t data = 0;
    std::string type;  // "portal_inlet" or "portal_outlet"
    bool operator==(const P_Portal&) const = default;
};

// A chestnut cell.
struct P_HatDeGrid {
    int32_t row = 0;
    int32_t column = 0;
    std::string type;
    bool operator==(const P_HatDeGrid&) const = default;
};

// The boss's rule for dropping blockers.
struct P_BossScripts {
    int32_t quantity_B = 0;
    int32_t data_B = 0;
    std::string object_type_B;
    int32_t delay_B = 0;
    std::string type_B;
    int32_t spawn_time_B = 0;
    std::string color_B;
    bool operator==(const P_BossScripts&) const = default;
};

// A cell named by a level file's cell key.
struct Index {
    int32_t row = 0;
    int32_t col = 0;
    bool operator==(const Index&) const = default;
};
