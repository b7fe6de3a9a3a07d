#pragma once
// Drawing layers (back to front) and touch layers of the gameplay scene.
#include <cstdint>

namespace SortingLayer {
constexpr int Background = 0;
constexpr int Grid = 10;         // cell backgrounds
constexpr int GridStatic = 12;   // paint, conveyors, portals
constexpr int GridDynamic = 14;  // honey, ice, cracker layers
constexpr int Border = 16;       // the board's frame
constexpr int Tile = 30;         // pieces
constexpr int TileOverlay = 32;  // cages, ice blocks
constexpr int Effect = 50;       // bursts, streaks, flying pieces
constexpr int UI = 60;           // the HUD
constexpr int Popup = 70;        // dialogs
}  // namespace SortingLayer

namespace TouchLayer {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;
constexpr int Grid = 8;
constexpr int Tutorial = 15;
constexpr uint32_t Mask(int layer) {
    return 1u << layer;
}
}  // namespace TouchLayer
