#pragma once
// What the piece factory and the opening deal both ask of a piece: its colour by the level
// file's name, whether a re-deal swaps it for another colour's piece, and its picture parts and
// animation, cached on the piece or found by name.
#include <optional>
#include <string_view>

#include "board/tile_data.h"
#include "pieces/tile.h"
#include "platform/node.h"
#include "platform/skeleton.h"

namespace tile_parts {

// One of the six piece colours by its level-file name.
inline std::optional<TileData::TileColor> PieceColor(std::string_view name) {
    std::optional<TileData::TileColor> color = ParseTileColor(name);
    if (!color || *color == TileData::TileColor::honey) return std::nullopt;
    return color;
}

// Types whose pieces are re-dealt by swapping them for a piece of the new colour.
inline bool IsRedealtByColour(std::string_view type) {
    return type == "match_object" || type == "column_breaker" || type == "row_breaker" ||
           type == "x_breaker" || type == "bomb_breaker" || type == "x_rainbow";
}

inline tb::SpriteRenderer* MainRenderOf(const Tile& tile) {
    if (tile.mainRender) return tile.mainRender;
    tb::Node* main = tile.MainNode();
    return main ? main->sprite.get() : nullptr;
}

inline tb::SpriteRenderer* EnhanceRenderOf(const Tile& tile) {
    if (tile.enhanceRender) return tile.enhanceRender;
    tb::Node* enhance = tile.EnhanceNode();
    return enhance ? enhance->sprite.get() : nullptr;
}

inline tb::SkeletonAnimation* AnimOf(const Tile& tile) {
    if (tile.anim) return tile.anim;
    return tile.node().GetComponent<tb::SkeletonAnimation>();
}

}  // namespace tile_parts
