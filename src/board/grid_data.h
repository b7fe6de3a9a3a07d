#pragma once
// The descriptor of one board cell (what the cell is and which layers lie on it) and a cell's
// position on the board. Row 0 is the bottom row, column 0 the leftmost.
#include <cstdint>
#include <string_view>

class GridData {
  public:
    enum class GridType : int32_t {
        NORMAL_GRID = 0,  // a playable cell
        NULL_GRID = 1,    // a hole: laid out, but hidden and never holding a piece
    };

    enum class GridStaticType : int32_t {
        NORMAL_GRID = 0,
        SPAWNER_GRID = 1,  // new pieces enter the board here
        PORTAL_GRID = 2,   // portal entrance or exit
        HATDE_GRID = 3,    // chestnut cell
    };

    // Equal by value to the TileData::TileColor of the same colour (blue 0 .. yellow 5).
    enum class GridColorType : int32_t {
        BLUE_GRID = 0,
        GREEN_GRID = 1,
        ORANGE_GRID = 2,
        PURPLE_GRID = 3,
        RED_GRID = 4,
        YELLOW_GRID = 5,
        NONE = 6,
    };

    enum class GridDynamicType : int32_t {
        NORMAL_GRID = 0,  // no layer
        HONEY_GRID = 1,
        ICE_GRID = 2,
        CRACKER_GRID = 3,
        ICE_CRACKER_GRID = 4,
    };

    // Strengths of a dynamic layer.
    static constexpr int32_t GRID_DYNAMIC_DATA_1X = 1;
    static constexpr int32_t GRID_DYNAMIC_DATA_2X = 2;
    static constexpr int32_t GRID_DYNAMIC_DATA_3X = 3;

    GridType gridType = GridType::NORMAL_GRID;
    GridStaticType gridStaticType = GridStaticType::NORMAL_GRID;
    GridColorType gridColorType = GridColorType::NONE;
    GridDynamicType gridDynamicType = GridDynamicType::NORMAL_GRID;
    int32_t gridDynamicData = 0;

    void SetGridData(GridType type, GridStaticType staticType, GridDynamicType dynamicType,
                     int32_t dynamicData, GridColorType colorType) {
        gridType = type;
        gridStaticType = staticType;
        gridDynamicType = dynamicType;
        gridDynamicData = dynamicData;
        gridColorType = colorType;
    }

    bool operator==(const GridData&) const = default;
};

// Value names ("NORMAL_GRID", "HONEY_GRID", ...), as printed in dumps.
std::string_view GridTypeName(GridData::GridType type);
std::string_view GridStaticTypeName(GridData::GridStaticType type);
std::string_view GridColorTypeName(GridData::GridColorType type);
std::string_view GridDynamicTypeName(GridData::GridDynamicType type);

// A cell's row and column. Neither may be negative: a negative value is refused with the debug
// line "Value is not valid" and the previous value stays.
class GridPosition {
  public:
    GridPosition() = default;
    GridPosition(int32_t rowValue, int32_t columnValue) {
        SetRow(rowValue);
        SetColumn(columnValue);
    }

    int32_t Row() const { return row; }
    int32_t Column() const { return column; }
    void SetRow(int32_t value);
    void SetColumn(int32_t value);

    bool operator==(const GridPosition&) const = default;

  private:
    int32_t row = 0;
    int32_t column = 0;
};
