/*
 * Turns the enum values of a cell's descriptor into names through one lookup shared by four
 * tables, and guards the row and column setters against negative numbers.
 */
#include "board/grid_data.h"

#include "platform/log.h"

#include <array>

namespace {

template <typename Enum, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, Enum value) {
    // A negative value becomes a huge index in the cast, so the single size test catches both
    // ends: ICE_GRID is 2 and gives entry 2, while -1 gives UNKNOWN.
    auto index = static_cast<std::size_t>(value);
    return index < names.size() ? names[index] : std::string_view("UNKNOWN");
}

// Entry order must follow the enum values, since the value is the index.
constexpr std::array<std::string_view, 2> kGridTypeNames = {"NORMAL_GRID", "NULL_GRID"};
constexpr std::array<std::string_view, 4> kStaticTypeNames = {"NORMAL_GRID", "SPAWNER_GRID",
                                                              "PORTAL_GRID", "HATDE_GRID"};
constexpr std::array<std::string_view, 7> kColorTypeNames = {
    "BLUE_GRID", "GREEN_GRID", "ORANGE_GRID", "PURPLE_GRID", "RED_GRID", "YELLOW_GRID", "NONE"};
constexpr std::array<std::string_view, 5> kDynamicTypeNames = {
    "NORMAL_GRID", "HONEY_GRID", "ICE_GRID", "CRACKER_GRID", "ICE_CRACKER_GRID"};

}  // namespace

std::string_view GridTypeName(GridData::GridType type) {
    return NameOf(kGridTypeNames, type);
}
std::string_view GridStaticTypeName(GridData::GridStaticType type) {
    return NameOf(kStaticTypeNames, type);
}
std::string_view GridColorTypeName(GridData::GridColorType type) {
    return NameOf(kColorTypeNames, type);
}
std::string_view GridDynamicTypeName(GridData::GridDynamicType type) {
    return NameOf(kDynamicTypeNames, type);
}

void GridPosition::SetRow(int32_t value) {
    // Zero passes. The constructor also comes through here, so GridPosition(-1, 3) ends as row 0,
    // column 3.
    if (value < 0) {
        ZorbDebug::LogDebug("Value is not valid");
        return;
    }
    row = value;
}

void GridPosition::SetColumn(int32_t value) {
    if (value < 0) {
        ZorbDebug::LogDebug("Value is not valid");
        return;
    }
    column = value;
}
