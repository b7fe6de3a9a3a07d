// The spawn rules: what enters the board at a spawner, from the level's queues, spawn tables and
// colour weights, with a spawner's own rules first.
#include "board/tile_manager.h"

#include <algorithm>
#include <cmath>

#include "board/board_text.h"
#include "board/game_constants.h"
#include "board/grid.h"
#include "platform/random.h"

namespace {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

template <class T>
bool HasEntries(const std::optional<std::vector<T>>& list) {
    return list.has_value() && !list->empty();
}

// The list must not be empty, so callers check first. The entry is copied out before erase
// destroys it.
template <class T>
T TakeFirst(std::vector<T>& list) {
    T first = list.front();
    list.erase(list.begin());
    return first;
}

// Removes the first match only, and does nothing when the value is absent; AddDelayedKillTile
// relies on that.
template <class T>
void RemoveOne(std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace

TileManagerMatch3::TileManagerMatch3(MapController* controller, tb::Random* random)
    : mapController_(controller), random_(random) {}

// Without a generator each draw is 0, which picks the first entry of a spawn table and lets an
// entry with a positive percent win.
int TileManagerMatch3::Draw(int n) {
    return random_ ? random_->Range(n) : 0;
}

void TileManagerMatch3::InitData() {
    // Spawners are shared with the loaded level, so what a spawner's own queue gives out is gone
    // for the rest of the level; the level-wide queue and table are copies.
    spawnerList.clear();
    // The list keeps addresses of the level's own entries, so it goes stale if LIST_OBJECT_18 is
    // refilled or grows; InitData must then run again.
    for (P_Object_18& spawner : Contance::LIST_OBJECT_18)
        spawnerList.push_back(&spawner);
    spawnTableList = Contance::LIST_SPAWNTABLE;
    forcedSpawnQueueList = Contance::LIST_FORCEDSPAWNQUEUE;
}

// Takes the first source that has something to give. At a spawner the order is its own queue, the
// level's queue, its own spawn table, its own colours, the level's table and the level's colours,
// so the level's queue goes before a spawner's table. Elsewhere only the three level sources
// count. Queue entries are used up, while tables and colours are not.
TileData TileManagerMatch3::GetTileData(Grid* grid) {
    TileData data(TileType::match_object, TileData::TileModifierType::none, TileColor::blue, 0);
    const int tableSize = static_cast<int>(spawnTableList.size());
    P_Object_18* spawner = nullptr;
    if (!spawnerList.empty() && CheckInLayer18(grid, spawner)) {
        if (HasEntries(spawner->listForcedSpawn)) {
            GetTileDataByPQueue(TakeFirst(*spawner->listForcedSpawn), data);
        } else if (!forcedSpawnQueueList.empty()) {
            GetTileDataByPQueue(TakeFirst(forcedSpawnQueueList), data);
        } else if (HasEntries(spawner->listSpawnTable)) {
            const auto& table = *spawner->listSpawnTable;
            // Each entry of the table is equally likely to be picked; its percent is applied by a
            // second draw in GetTileDataBySpawnTable. With two entries of 0.05, each one appears
            // in 2.5 of 100 spawns on average, and the other 95 give plain pieces.
            const P_SpawnTable& entry =
                table[static_cast<size_t>(Draw(static_cast<int>(table.size())))];
            // These colours matter only when the picked entry loses its draw. A spawner without
            // colours of its own falls back to the level's.
            const std::vector<P_Color>* colors =
                HasEntries(spawner->listColor) ? &*spawner->listColor : &Contance::LIST_COLOR;
            GetTileDataBySpawnTable(entry, data, colors);
        } else if (HasEntries(spawner->listColor)) {
            data.tileType = TileType::match_object;
            data.tileColor = GetTileColorFromSpawnTable(&*spawner->listColor);
        } else if (tableSize > 0) {
            GetTileDataBySpawnTable(spawnTableList[static_cast<size_t>(Draw(tableSize))], data,
                                    &Contance::LIST_COLOR);
        } else {
            data.tileType = TileType::match_object;
            data.tileColor = GetTileColorFromSpawnTable(&Contance::LIST_COLOR);
        }
        return data;
    }

    if (!forcedSpawnQueueList.empty()) {
        GetTileDataByPQueue(TakeFirst(forcedSpawnQueueList), data);
    } else if (tableSize > 0) {
        GetTileDataBySpawnTable(spawnTableList[static_cast<size_t>(Draw(tableSize))], data,
                                &Contance::LIST_COLOR);
    } else {
        data.tileType = TileType::match_object;
        data.tileColor = GetTileColorFromSpawnTable(&Contance::LIST_COLOR);
    }
    return data;
}

// More lenient than ParseTileType: the name is trimmed first and there is always a result. For
// example, "rainbow" parses to rainbow there but gives match_object here.
TileData::TileType TileManagerMatch3::GetTileType(std::string_view name) {
    const std::string_view word = board_text::Trim(name);
    if (word == "hatde") return TileType::hatde;
    if (word == "candy") return TileType::candy;
    if (word == "muff" || word == "muffin" || word == "muffs" || word == "muffins")
        return TileType::muffin;
    if (word == "bee") return TileType::bee;
    if (word == "coconut_1") return TileType::coconut_1;
    if (word == "coconut_2") return TileType::coconut_2;
    if (word == "ice_cube") return TileType::ice_cube;
    // Everything else, special pieces included, enters the board as a plain piece.
    return TileType::match_object;
}

TileData::TileColor TileManagerMatch3::GetTileColor(std::string_view name) {
    const std::string_view word = board_text::Trim(name);
    // An empty name is blue at once, without a draw, unlike an unknown word such as "random".
    if (word.empty()) return TileColor::blue;
    if (word == "blue") return TileColor::blue;
    if (word == "green") return TileColor::green;
    if (word == "orange") return TileColor::orange;
    if (word == "purple") return TileColor::purple;
    if (word == "red") return TileColor::red;
    if (word == "yellow") return TileColor::yellow;
    // A word that names no colour asks the level's weights; a weight list that itself names no
    // colour must not send us round again, so inside a weighted draw it settles on blue.
    if (drawingByWeight_) return TileColor::blue;
    return GetTileColorFromSpawnTable(&Contance::LIST_COLOR);
}

// Picks a colour in proportion to its weight; the weights need not add up to 1. With 0.5 for red
// and 0.25 for blue the total is 75. A draw of 60 passes red, whose running sum is 50, and stops
// at blue, where it reaches 75.
TileData::TileColor TileManagerMatch3::GetTileColorFromSpawnTable(
    const std::vector<P_Color>* colorList) {
    if (!colorList || colorList->empty()) return TileColor::blue;
    float sum = 0;
    for (const P_Color& entry : *colorList)
        sum += entry.value * 100.f;
    const int total = static_cast<int>(sum);
    const int r = Draw(total);
    float running = 0;
    for (const P_Color& entry : *colorList) {
        running += entry.value * 100.f;
        // The comparison is strict, so with a first weight of 0.5 the draws 0 to 49 choose that
        // entry and 50 goes on to the next. An entry of weight zero does not raise the sum and
        // cannot win.
        if (running > static_cast<float>(r)) {
            const bool outer = !drawingByWeight_;
            drawingByWeight_ = true;
            const TileColor color = GetTileColor(entry.color);
            // Only the call that raised the flag lowers it again, so a nested draw could not end
            // the protection early.
            if (outer) drawingByWeight_ = false;
            return color;
        }
    }
    return TileColor::blue;
}

// Sets type and colour only, leaving modifier and count as the caller had them. The colour is
// worked out for every type, so an entry whose value names no colour can use up a random draw even
// for a candy.
void TileManagerMatch3::GetTileDataByPQueue(const P_ForcedSpawnQueue& entry, TileData& data) {
    data.tileType = GetTileType(entry.type_ForcedSpawnQueue);
    data.tileColor = GetTileColor(entry.value_ForcedSpawnQueue);
}

void TileManagerMatch3::GetTileDataBySpawnTable(const P_SpawnTable& entry, TileData& data,
                                                const std::vector<P_Color>* colorList) {
    // The entry's "percent" is a fraction: 0.05 wins 5 draws in 100.
    const int r = Draw(100);
    if (static_cast<float>(r) < entry.value_SpawnTable * 100.f) {
        // A winning entry sets type and count but leaves the colour untouched, which is blue when
        // the call comes from GetTileData.
        data.tileType = GetTileType(entry.type_SpawnTable);
        // The count is at least 1, so an entry with 0 or less still gives 1.
        data.data = entry.data >= 1 ? entry.data : 1;
    } else {
        data.tileType = TileType::match_object;
        data.tileColor = GetTileColorFromSpawnTable(colorList);
    }
}

// Searches the loaded level's list itself, so the spawner handed back is the shared entry, and
// taking from its queue changes the level's data. If two entries name the same cell, the first
// wins. Without a usable grid or a match, the spawner is null.
bool TileManagerMatch3::CheckInLayer18(Grid* grid, P_Object_18*& spawner) {
    spawner = nullptr;
    if (!grid || grid->IsNull()) return false;
    for (P_Object_18& entry : Contance::LIST_OBJECT_18) {
        if (entry.row == grid->Row() && entry.column == grid->Column()) {
            spawner = &entry;
            return true;
        }
    }
    return false;
}

// A tile already waiting to be killed is not taken back for processing, and a tile is not queued
// twice.
void TileManagerMatch3::AddProcessTile(Tile* tile) {
    if (IsOnProcessTile(tile) || IsOnDelayedKillTile(tile)) return;
    waitingForProcessTiles.push_back(tile);
}

// Moves the tile from the processing list to the kill list. It is taken out of the first even if
// it was already in the second, so it does not wait in both.
void TileManagerMatch3::AddDelayedKillTile(Tile* tile) {
    if (!IsOnDelayedKillTile(tile)) waitingForKillTiles.push_back(tile);
    RemoveOne(waitingForProcessTiles, tile);
}

bool TileManagerMatch3::IsOnProcessTile(Tile* tile) const {
    return std::find(waitingForProcessTiles.begin(), waitingForProcessTiles.end(), tile) !=
           waitingForProcessTiles.end();
}

bool TileManagerMatch3::IsOnDelayedKillTile(Tile* tile) const {
    return std::find(waitingForKillTiles.begin(), waitingForKillTiles.end(), tile) !=
           waitingForKillTiles.end();
}

// Looks through the lists in the order given and stops at the first that holds the tile, removing
// one entry. A tile in none of them is ignored, and specialEffectTiles is not searched.
void TileManagerMatch3::OnTileCleared(Tile* tile) {
    for (std::vector<Tile*>* list :
         {&cascadingTiles, &waitingForProcessTiles, &waitingForKillTiles}) {
        auto it = std::find(list->begin(), list->end(), tile);
        if (it != list->end()) {
            list->erase(it);
            return;
        }
    }
}
