// The opening deal on paper: the rounds re-type the standing pieces and count where each piece
// goes; the real pieces are moved once the board is accepted.
#include "board/opening_deal.h"

#include <algorithm>
#include <array>

#include "board/board_text.h"
#include "board/game_constants.h"
#include "board/pooling_manager.h"
#include "board/tile_parts.h"
#include "board/tile_spawner.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "platform/skeleton.h"

namespace {

using TileColor = TileData::TileColor;
using TileModifierType = TileData::TileModifierType;

// The pool's lists in the order of the colours' values, the generic list last.
std::array<std::vector<Tile*>*, 7> PoolLists(PoolingManager& pool) {
    std::array<std::vector<Tile*>*, 7> lists{};
    for (int c = 0; c < 6; ++c)
        lists[static_cast<size_t>(c)] = pool.ColorList(static_cast<TileColor>(c));
    lists[6] = &pool.tileList;
    return lists;
}

}  // namespace

OpeningDeal::OpeningDeal(TileSpawner& spawner, PoolingManager* pool, MapController* map)
    : spawner_(spawner), pool_(pool), map_(map) {}

OpeningDeal::TypeState OpeningDeal::Save(const Tile& tile) {
    TypeState state;
    state.data = tile.tileData;
    state.isColored = tile.isColored;
    state.isDroppable = tile.isDroppable;
    state.isSwappable = tile.isSwappable;
    state.isHit = tile.isHit;
    state.isDestroyable = tile.isDestroyable;
    state.isSensitive = tile.isSensitive;
    state.isSpecialActivable = tile.isSpecialActivable;
    state.moveAction = tile.moveAction;
    state.isOnClearingProcess = tile.isOnClearingProcess;
    state.isTransforming = tile.isTransforming;
    state.combinedTarget = tile.combinedTarget;
    return state;
}

void OpeningDeal::Restore(Tile& tile, const TypeState& state) {
    tile.tileData = state.data;
    tile.isColored = state.isColored;
    tile.isDroppable = state.isDroppable;
    tile.isSwappable = state.isSwappable;
    tile.isHit = state.isHit;
    tile.isDestroyable = state.isDestroyable;
    tile.isSensitive = state.isSensitive;
    tile.isSpecialActivable = state.isSpecialActivable;
    tile.moveAction = state.moveAction;
    tile.isOnClearingProcess = state.isOnClearingProcess;
    tile.isTransforming = state.isTransforming;
    tile.combinedTarget = state.combinedTarget;
}

int OpeningDeal::ListOf(TileColor color) const {
    const int index = static_cast<int>(color);
    return index >= 0 && index < kGenericList ? index : kGenericList;
}

size_t OpeningDeal::Capacity(int list) const {
    return static_cast<size_t>(list == kGenericList ? PoolingManager::kGenericCapacity
                                                    : GameConstants::TILE_POOLING_NUMBER);
}

int OpeningDeal::TokenOf(Tile* tile, TileColor color, Where where) {
    Token token;
    token.piece = tile;
    token.madeColor = token.color = color;
    token.where = where;
    tokens_.push_back(std::move(token));
    return static_cast<int>(tokens_.size()) - 1;
}

bool OpeningDeal::Prepare(const std::vector<Entry>& entries) {
    if (!pool_ || pool_->tileSpawner != &spawner_ || !pool_->tilePooling) return false;
    for (const P_Color& color : Contance::LIST_COLOR)
        if (!tile_parts::PieceColor(color.color)) return false;
    for (int c = 0; c < kGenericList; ++c) {
        const tb::Node* pieceTemplate = spawner_.ColourTemplate(static_cast<TileColor>(c));
        if (!pieceTemplate || !pieceTemplate->GetComponent<Tile>()) return false;
    }
    // The pieces already parked keep their places in the lists.
    const auto lists = PoolLists(*pool_);
    for (int l = 0; l < kListCount; ++l) {
        for (Tile* parked : *lists[static_cast<size_t>(l)]) {
            if (!parked) return false;
            lists_[l].push_back(TokenOf(parked, parked->Color(), Where::Pool));
        }
    }
    cells_.reserve(entries.size());
    for (const Entry& entry : entries) {
        Cell cell;
        cell.grid = entry.grid;
        cell.object = entry.object;
        // A cell without a piece or an entry without a type is passed over by every round.
        if (entry.grid && entry.grid->tile && entry.object && !entry.object->type_Object.empty()) {
            for (const Cell& other : cells_)
                if (other.grid == entry.grid && other.standing) return false;
            cell.standing = entry.grid->tile;
            cell.standingState = Save(*cell.standing);
            cell.byColour =
                tile_parts::IsRedealtByColour(board_text::Trim(entry.object->type_Object));
            if (cell.byColour) {
                cell.token = TokenOf(cell.standing, cell.standing->Color(), Where::Cell);
                tokens_.back().cell = static_cast<int>(cells_.size());
            }
        }
        cells_.push_back(cell);
    }
    return true;
}

void OpeningDeal::Park(int token) {
    Token& t = tokens_[static_cast<size_t>(token)];
    ++t.parks;
    t.lastPark = ++clock_;
    t.cell = -1;
    std::vector<int>& list = lists_[ListOf(t.color)];
    if (list.size() >= Capacity(ListOf(t.color))) {
        t.where = Where::Gone;
        return;
    }
    list.push_back(token);
    t.where = Where::Pool;
}

int OpeningDeal::Take(TileColor color) {
    std::vector<int>& list = lists_[ListOf(color)];
    if (list.empty()) return TokenOf(nullptr, color, Where::Cell);
    const int first = list.front();
    list.erase(list.begin());
    return first;
}

bool OpeningDeal::Check() {
    // A checker that finds a move names its pieces as the hint; on paper those are the
    // standing pieces, to be swapped for the cells' real ones at the end. Whether this check
    // named them is told by clearing the hint first.
    if (!map_) return spawner_.CheckInitialMatch();
    Tile* const before1 = map_->helpTile1;
    Tile* const before2 = map_->helpTile2;
    map_->helpTile1 = map_->helpTile2 = nullptr;
    const bool again = spawner_.CheckInitialMatch();
    if (map_->helpTile1 || map_->helpTile2) {
        hintByDeal_ = true;
    } else {
        map_->helpTile1 = before1;
        map_->helpTile2 = before2;
    }
    return again;
}

void OpeningDeal::Redeal(size_t index) {
    if (index >= cells_.size()) return;
    Cell& cell = cells_[index];
    if (!cell.standing) return;
    const P_Object& object = *cell.object;
    std::string colorName = spawner_.GetRandomTileColor(object.color_Object);

    if (!cell.byColour) {
        // Re-typed where it stands, as the piece-by-piece deal does.
        resolved_ = object;
        resolved_.color_Object = colorName;
        Tile* tile = cell.grid->tile;
        tile->SetTileData(resolved_);
        spawner_.SetTileMainRender(tile, colorName);
        if (board_text::Trim(object.modifierType_Object) != "ice_block")
            spawner_.SetTileEnhanceRender(tile);
        return;
    }

    // Every colour a round can draw is a piece colour, checked before the first round.
    const TileColor color = tile_parts::PieceColor(colorName).value_or(TileColor::blue);
    Park(cell.token);
    const int fresh = Take(color);
    // The standing piece shows the checkers what the fresh one would be.
    Tile& standing = *cell.standing;
    std::optional<TypeState>& dealt = cell.dealt[static_cast<size_t>(color)];
    if (dealt) {
        Restore(standing, *dealt);
    } else {
        resolved_ = object;
        resolved_.color_Object = colorName;
        standing.tileData.tileModifierType = TileModifierType::none;
        standing.SetTileData(resolved_);
        dealt = Save(standing);
    }
    Token& t = tokens_[static_cast<size_t>(fresh)];
    t.where = Where::Cell;
    t.cell = static_cast<int>(index);
    t.placement = static_cast<int>(index);
    t.placedColor = std::move(colorName);
    t.color = standing.Color();
    if (standing.Modifier() == TileModifierType::ice_cage) t.caged = true;
    cell.token = fresh;
}

void OpeningDeal::Type(Tile& tile, const Token& token, bool onCell) {
    const Cell& cell = cells_[static_cast<size_t>(token.placement)];
    resolved_ = *cell.object;
    resolved_.color_Object = token.placedColor;
    tile.tileData.tileModifierType = TileModifierType::none;
    if (onCell) cell.grid->SetTile(&tile, true);
    tile.SetTileData(resolved_);
    spawner_.SetTileMainRender(&tile, token.placedColor);
    // A cage once put on the overlay leaves its picture there, shown or not.
    if (token.caged) {
        if (tb::SpriteRenderer* overlay = tile_parts::EnhanceRenderOf(tile))
            overlay->picture = spawner_.iceCageSprite;
    }
    if (onCell) spawner_.SetTileEnhanceRender(&tile);
}

void OpeningDeal::ApplyParkedState(Tile& tile, const Token& token) {
    // What leaving a cell for the pool does to a piece (its last stay counts for all).
    if (tb::Node* enhance = tile.EnhanceNode()) {
        for (const auto& child : enhance->children())
            child->Destroy();
    }
    if (tb::SpriteRenderer* overlay = tile_parts::EnhanceRenderOf(tile)) overlay->visible = false;
    tile.grid = nullptr;
    tb::SkeletonAnimation* anim =
        tile.anim ? tile.anim : tile.node().GetComponent<tb::SkeletonAnimation>();
    // Set once per stay in the piece-by-piece deal; a second time leaves the animation the
    // same entry to reuse as those stays did, so play allocates no more than it did.
    for (uint32_t i = 0; anim && i < std::min<uint32_t>(token.parks, 2); ++i)
        anim->SetAnimation(0, "binhthuong", true);
    tile.node().localEulerAngles = {};
    const int list = ListOf(token.color);
    if (list != kGenericList) {
        tb::SpriteRenderer* render = tile_parts::MainRenderOf(tile);
        const auto index = static_cast<size_t>(list);
        if (render && index < spawner_.matchObjectSprite.size())
            render->picture = spawner_.matchObjectSprite[index];
    }
    tile.poolGeneration += token.parks;
    tile.combinedTarget = nullptr;
    tile.isRocket = false;
    tile.node().localPosition = {};
    tile.node().clip.reset();
}

void OpeningDeal::Finish() {
    if (clock_ == 0) return;  // accepted as first dealt: nothing moved

    // The hint the last check found names the standing pieces; it means the cells' pieces.
    int hint1 = -1, hint2 = -1;
    for (size_t i = 0; hintByDeal_ && i < cells_.size(); ++i) {
        if (!cells_[i].byColour || !cells_[i].standing) continue;
        if (map_ && map_->helpTile1 == cells_[i].standing) hint1 = static_cast<int>(i);
        if (map_ && map_->helpTile2 == cells_[i].standing) hint2 = static_cast<int>(i);
    }
    for (Cell& cell : cells_)
        if (cell.byColour && cell.standing) Restore(*cell.standing, cell.standingState);

    // Pieces that a full pool turned away.
    for (Token& t : tokens_) {
        if (t.where != Where::Gone || !t.piece) continue;
        ApplyParkedState(*t.piece, t);
        t.piece->node().Destroy();
    }

    // The pools, in the order their pieces last came in.
    std::vector<int> parked;
    for (size_t i = 0; i < tokens_.size(); ++i)
        if (tokens_[i].where == Where::Pool && tokens_[i].parks > 0)
            parked.push_back(static_cast<int>(i));
    std::sort(parked.begin(), parked.end(), [&](int a, int b) {
        return tokens_[static_cast<size_t>(a)].lastPark < tokens_[static_cast<size_t>(b)].lastPark;
    });
    tb::Node* holder = pool_->tilePooling;
    for (int id : parked) {
        Token& t = tokens_[static_cast<size_t>(id)];
        if (!t.piece) {
            t.piece = spawner_.CreateNewMatchObjectTile(t.madeColor);
            if (!t.piece) continue;
        }
        Tile& tile = *t.piece;
        if (t.placement >= 0) Type(tile, t, false);
        ApplyParkedState(tile, t);
        if (tile.node().parent() == holder) {
            // Already parked before the deal: it goes to the back, as a piece parked again.
            if (std::unique_ptr<tb::Node> self = tile.node().Detach())
                holder->AddChild(std::move(self));
        } else {
            tile.node().SetParent(holder, false);
        }
        tile.node().localPosition = {};
        tile.node().clip.reset();
    }
    const auto lists = PoolLists(*pool_);
    for (int l = 0; l < kListCount; ++l) {
        std::vector<Tile*>& real = *lists[static_cast<size_t>(l)];
        real.clear();
        // Sized for a full pool at once, so parking during play does not grow it.
        real.reserve(Capacity(l));
        for (int id : lists_[l])
            if (Tile* piece = tokens_[static_cast<size_t>(id)].piece) real.push_back(piece);
    }

    // The cells, in the level's order.
    for (Cell& cell : cells_) {
        if (!cell.byColour || !cell.standing || cell.token < 0) continue;
        Token& t = tokens_[static_cast<size_t>(cell.token)];
        if (t.placement < 0) continue;  // never re-dealt
        if (!t.piece) {
            t.piece = spawner_.CreateNewMatchObjectTile(t.madeColor);
            if (!t.piece) {
                cell.grid->SetTile(nullptr, false);
                continue;
            }
        }
        if (t.parks > 0) ApplyParkedState(*t.piece, t);
        Type(*t.piece, t, true);
    }

    if (map_) {
        if (hint1 >= 0) map_->helpTile1 = cells_[static_cast<size_t>(hint1)].grid->tile;
        if (hint2 >= 0) map_->helpTile2 = cells_[static_cast<size_t>(hint2)].grid->tile;
    }
}
