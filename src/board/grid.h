#pragma once
// One board cell. For now it holds the board's direction type and the direction helpers; the
// cell's own data, neighbours and behaviour are added to this class by the board code.
#include "platform/math.h"

#include <cstdint>

class Grid {
  public:
    // Laid out like a numeric keypad with 8 pointing up; the values index the neighbour list.
    enum Direction : int32_t {
        UNKNOWN = 0,
        BOTTOM_LEFT = 1,
        BOTTOM = 2,
        BOTTOM_RIGHT = 3,
        LEFT = 4,
        CENTER = 5,
        RIGHT = 6,
        TOP_LEFT = 7,
        TOP = 8,
        TOP_RIGHT = 9,
    };

    // Number of direction values, and so of neighbour slots per cell.
    static constexpr int DIR_NUM = 10;

    // The direction pointing the other way (TOP and BOTTOM, TOP_LEFT and BOTTOM_RIGHT, ...).
    // CENTER is its own opposite; UNKNOWN, and anything that is not a direction, has no
    // opposite and gives UNKNOWN, so the result can always index a neighbour list.
    static constexpr Direction GetOpposedDir(Direction dir) {
        if (dir <= UNKNOWN || dir >= DIR_NUM) return UNKNOWN;
        return static_cast<Direction>(DIR_NUM - dir);
    }

    // One cell's step in the direction on screen (x right, y up); zero for UNKNOWN and CENTER.
    static constexpr tb::Vec2 GetMapStepWithDirection(Direction dir) {
        if (dir <= UNKNOWN || dir >= DIR_NUM || dir == CENTER) return {0, 0};
        const int index = dir - 1;  // 0..8 over the keypad, bottom row first
        return {static_cast<float>(index % 3 - 1), static_cast<float>(index / 3 - 1)};
    }

    // How much longer a move in the direction takes than a straight one-cell move.
    static constexpr float GetDropTimeModifierWithDirection(Direction dir) {
        switch (dir) {
            case BOTTOM_LEFT:
            case BOTTOM_RIGHT:
            case TOP_LEFT:
            case TOP_RIGHT:
                return 1.4142135f;
            default:
                return 1.0f;
        }
    }
};
