// The piece factory: starting pieces, colour words, pictures by type and stage, and the check
// that a dealt board is playable.
#include "board/tile_spawner.h"

#include <algorithm>
#include <array>

#include "board/board_text.h"
#include "board/game_constants.h"
#include "board/pooling_manager.h"
#include "board/tile_parts.h"
#include "effects/effect_controller.h"
#include "engine/interfaces.h"
#include "engine/map_controller.h"
#include "pieces/tile_hooks.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/skeleton.h"

namespace {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

// The picture lists are built in this order and later indexed by a TileColor cast to int, so the
// order must match the enum's numeric values. Reordering either one alone would give pieces
// another colour's picture.
constexpr std::array<TileColor, 6> kColors = {TileColor::blue,   TileColor::green,
                                              TileColor::orange, TileColor::purple,
                                              TileColor::red,    TileColor::yellow};

// Builds one name per entry of kColors, so a colour's value is its index. The prefix "piece_" with
// the suffix "_bomb" gives "piece_", the colour's name, then "_bomb" for each colour. Honey has no
// entry in these lists.
std::vector<std::string> PerColor(std::string_view prefix, std::string_view suffix) {
    std::vector<std::string> names;
    for (TileColor color : kColors)
        names.push_back(std::string(prefix) + std::string(TileColorName(color)) +
                        std::string(suffix));
    return names;
}

// Names count stages from 1 while the list counts from 0: "obstacle_muffin_" with a count of 5
// puts "obstacle_muffin_1" at index 0 and "obstacle_muffin_5" at index 4.
std::vector<std::string> Stages(std::string_view prefix, int count) {
    std::vector<std::string> names;
    for (int stage = 1; stage <= count; ++stage)
        names.push_back(std::string(prefix) + std::to_string(stage));
    return names;
}

// Types that come ready-coloured from the template of their colour.
bool IsColouredTemplateType(std::string_view type) {
    // Rainbow and magnet are built from a colour template too, but they are absent from
    // KeepsTemplatePicture, so CreateNewTile still has to give them their own picture afterwards.
    return type == "match_object" || type == "row_breaker" || type == "column_breaker" ||
           type == "x_breaker" || type == "bomb_breaker" || type == "x_rainbow" ||
           type == "rainbow" || type == "magnet";
}

// Types whose starting picture is the one their coloured template already shows.
bool KeepsTemplatePicture(std::string_view type) {
    return type == "match_object" || type == "row_breaker" || type == "column_breaker" ||
           type == "x_breaker" || type == "bomb_breaker" || type == "x_rainbow";
}

// Also turns the renderer back on, so a main part that was hidden shows again once it gets a
// picture. A piece with no main renderer is left alone.
void ShowPicture(const Tile& tile, const std::string& picture) {
    if (tb::SpriteRenderer* render = tile_parts::MainRenderOf(tile)) {
        // Copying into the existing string lets it reuse the room reserved by ReadyForPlay; moving
        // another string in would swap that buffer away.
        render->picture = picture;
        render->visible = true;
    }
}

// The pointer leads into the list itself, so it holds only as long as the list is unchanged. An
// index below 0 or past the end gives nullptr, which makes ShowPictureAt leave the current picture
// and visibility untouched.
const std::string* At(const std::vector<std::string>& names, int index) {
    if (index < 0 || index >= static_cast<int>(names.size())) return nullptr;
    return &names[static_cast<size_t>(index)];
}

void ShowPictureAt(const Tile& tile, const std::vector<std::string>& names, int index) {
    if (const std::string* picture = At(names, index)) ShowPicture(tile, *picture);
}

void PlayAnimation(const Tile& tile, const char* name) {
    if (tb::SkeletonAnimation* anim = tile_parts::AnimOf(tile)) anim->SetAnimation(0, name, true);
}

// A new piece gets the room its animations need ahead: a piece changes animation each time it
// goes back to its pool, lands or changes kind, and that room is made once, while the level
// opens, rather than in the middle of play.
// Its pictures' names get room for the longest a piece is given (a colour's fountain stage,
// a colour sugar), so that changing kind does not grow them either.
constexpr int kEntriesPerPiece = 3;  // the shown, the one replacing it, and one more that frame
// The prefix "obstacle_fountain_" takes 18 characters and a stage such as "_4" takes 2, which
// leaves 20 for the colour word. A longer family of names would need this raised.
constexpr size_t kPictureNameRoom = 40;
constexpr size_t kMadePieceRoom = 16;  // pieces made in one refill, and more

// Runs once on each fresh clone, whether it is made ahead by MakeSpareCopies or on demand by
// Instantiate. A node without a Tile still gets its animation room, but no picture room since its
// parts can't be found.
void ReadyForPlay(tb::Node& piece) {
    const Tile* tile = piece.GetComponent<Tile>();
    tb::Node* main = tile ? tile->MainNode() : nullptr;
    // The animation is the piece's own or, failing that, its main part's.
    auto* anim = piece.GetComponent<tb::SkeletonAnimation>();
    if (!anim && main) anim = main->GetComponent<tb::SkeletonAnimation>();
    if (anim) anim->ReserveEntries(kEntriesPerPiece);
    // The copy's own parts, found as it finds them when it wakes: until then its part pointers
    // are still the template's.
    if (tile) {
        for (tb::Node* part : {main, tile->EnhanceNode()})
            if (part && part->sprite) part->sprite->picture.reserve(kPictureNameRoom);
    }
}

// The stage of a piece worn down layer by layer: its count less one, never below 0.
int StageOf(const Tile& tile) {
    // The muffin list is read with this: a count of 3 gives index 2, the third stage, while counts
    // of 1 and 0 both give index 0.
    return tile.tileData.data > 0 ? tile.tileData.data - 1 : 0;
}

}  // namespace

// Fixed names go in directly, and the families are generated so that each list's index is a colour
// value or a stage less one. SetTileMainRender depends on that layout, so a list's order can't
// change without its lookup.
TileSpawner::TileSpawner()
    : hatdeSprite("obstacle_hatde"),
      honey("layer_honey"),
      candyObjectSprite(PerColor("obstacle_candy_", "")),
      bombBreakerSprite(PerColor("piece_", "_bomb")),
      rowBreakerSprite(PerColor("piece_", "_row")),
      columnBreakerSprite(PerColor("piece_", "_column")),
      xBreakerSprite(PerColor("piece_", "_x")),
      sugarSprite(Stages("obstacle_sugar_", 6)),
      waterMelon(Stages("obstacle_watermelon_", 6)),
      muffinSprite(Stages("obstacle_muffin_", 5)),
      coconutSprite{"obstacle_coconut_1", "obstacle_coconut_2"},
      cowSprite{"obstacle_cow_base"},
      iceCageSprite("obstacle_ice_cage"),
      beeSprite("obstacle_bee"),
      iceCubeSprite("obstacle_ice_cube"),
      yogurtCupSprite("obstacle_yogurt_cup"),
      yogurtSprite("obstacle_yogurt"),
      rainbowSprite("piece_rainbow"),
      magnetSprite("piece_magnet"),
      xRainbowSprite("piece_blue_xrainbow"),
      bombRainbowSprite("piece_bomb_rainbow"),
      matchObjectSprite(PerColor("piece_", "")),
      xRainbowColorSprite(PerColor("piece_", "_xrainbow")) {
    // Four stages per colour, colour by colour, the honey fountain's last.
    for (TileColor color : kColors)
        for (int stage = 1; stage <= GameConstants::numberStateFountain; ++stage)
            fountainSprite.push_back("obstacle_fountain_" + std::string(TileColorName(color)) +
                                     "_" + std::to_string(stage));
    // With 4 stages for each of the six colours, the honey names start at index 24. The fountain
    // lookup reaches them only because honey's enum value follows the six piece colours.
    for (int stage = 1; stage <= GameConstants::numberStateFountain; ++stage)
        fountainSprite.push_back("obstacle_fountain_honey_" + std::to_string(stage));
}

// The common way in for every piece made here: it takes a spare of the template if one is left,
// otherwise clones one, then resets its pose and parents it. The returned pointer is not owning;
// the parent node holds the piece. A null template gives nullptr.
Tile* TileSpawner::Instantiate(const tb::Node* pieceTemplate, tb::Node* parent, tb::Vec3 position) {
    if (!pieceTemplate) return nullptr;
    std::unique_ptr<tb::Node> made;
    for (Spares& spare : spares_) {
        if (spare.pieceTemplate != pieceTemplate || spare.copies.empty()) continue;
        made = std::move(spare.copies.back());
        // Moving the copy out leaves an empty pointer in the list, so the slot is dropped at once.
        // Otherwise SpareCopies would count it and a later call would take it for a missing spare.
        spare.copies.pop_back();
        break;
    }
    if (!made) {
        made = pieceTemplate->Clone();
        ReadyForPlay(*made);
    }
    // Templates are inactive scene nodes and a spare has never been in the scene, so the copy is
    // switched on here and its turn and scale are set to neutral, whatever the template had.
    made->SetActive(true);
    made->localEulerAngles = {};
    made->localScale = tb::Vec3::One();
    // Checked before the node joins the scene, so a rejected copy is simply freed when the owning
    // pointer goes out of scope and no stray node remains under the parent.
    if (!made->GetComponent<Tile>()) {
        ZorbDebug::LogError("piece template \"" + pieceTemplate->name() + "\" has no piece");
        return nullptr;
    }
    // Pieces made without a cell are held by the spawner's own node until something moves them
    // under their cell.
    tb::Node* holder = parent ? parent : &node();
    tb::Node* placed = holder->AddChild(std::move(made));
    // The position is set after parenting and is local to the holder, so the same value lands
    // elsewhere under another parent.
    placed->localPosition = position;
    return placed->GetComponent<Tile>();
}

// Fills each template's stock up to the wanted number rather than adding that many, so calling it
// again only replaces copies already handed out. The level's colour and spawn lists must be loaded
// first, because they decide which templates are stocked and how deeply.
void TileSpawner::MakeSpareCopies(int perTemplate) {
    // A piece made when its pool list is empty waits under this node until its cell takes it.
    node().ReserveChildren(node().children().size() + kMadePieceRoom);
    // The templates the pools copy when a list is empty: the level's colours (all six when it
    // names none), the generic piece and the candy.
    std::vector<const tb::Node*> wanted;
    for (TileColor color : kColors) {
        const bool used = Contance::LIST_COLOR.empty() ||
                          std::any_of(Contance::LIST_COLOR.begin(), Contance::LIST_COLOR.end(),
                                      [&](const P_Color& level) {
                                          // A level colour that is unknown or honey parses to no
                                          // value, which never equals a piece colour, so it causes
                                          // no template to be stocked.
                                          return tile_parts::PieceColor(level.color) == color;
                                      });
        if (used) wanted.push_back(ColourTemplate(color));
    }
    wanted.push_back(tileTemplate);
    wanted.push_back(candyTemplate);
    // Candy dropped from above piles up until it reaches the bottom: twice as many copies.
    const auto dropsCandy = [] {
        // Either source is enough: the regular spawn table or the forced spawn queue. Type names
        // are trimmed first, so padding in the level text does not hide a candy entry.
        return std::any_of(Contance::LIST_SPAWNTABLE.begin(), Contance::LIST_SPAWNTABLE.end(),
                           [](const P_SpawnTable& entry) {
                               return board_text::Trim(entry.type_SpawnTable) == "candy";
                           }) ||
               std::any_of(Contance::LIST_FORCEDSPAWNQUEUE.begin(),
                           Contance::LIST_FORCEDSPAWNQUEUE.end(),
                           [](const P_ForcedSpawnQueue& entry) {
                               return board_text::Trim(entry.type_ForcedSpawnQueue) == "candy";
                           });
    };
    for (const tb::Node* pieceTemplate : wanted) {
        // Templates that are unset or carry no Tile are passed over here, since Instantiate would
        // reject every copy made from them.
        if (!pieceTemplate || !pieceTemplate->GetComponent<Tile>()) continue;
        auto known = std::find_if(spares_.begin(), spares_.end(), [&](const Spares& spare) {
            return spare.pieceTemplate == pieceTemplate;
        });
        if (known == spares_.end()) {
            spares_.push_back(Spares{pieceTemplate, {}});
            // Adding an entry may move the vector's storage and invalidate the iterator from the
            // search, so it is taken again from the new end.
            known = spares_.end() - 1;
        }
        // With perTemplate at 5, a level that drops candy stocks 10 candy copies and 5 of each
        // other template. A level that drops none stocks 5 candies as well.
        const int count =
            pieceTemplate == candyTemplate && dropsCandy() ? 2 * perTemplate : perTemplate;
        // The clamp matters because a negative count cast to size_t would become a huge target and
        // the loop would go on cloning.
        while (known->copies.size() < static_cast<size_t>(std::max(0, count))) {
            known->copies.push_back(pieceTemplate->Clone());
            ReadyForPlay(*known->copies.back());
        }
    }
}

size_t TileSpawner::SpareCopies() const {
    size_t count = 0;
    for (const Spares& spare : spares_)
        count += spare.copies.size();
    return count;
}

// Builds a starting piece from a level record in a fixed order: resolve the colour, choose the
// template, make the node, store its data, then choose pictures from that data. The piece is
// placed under the cell's node, but grid->tile is not assigned here.
Tile* TileSpawner::CreateNewTile(Grid* grid, const P_Object& pObject, tb::Vec3 position) {
    if (!grid || pObject.type_Object.empty()) return nullptr;
    // Resolved once and reused below for the template, the data and the picture. A second call for
    // an "any" colour could draw a different one and leave the three disagreeing.
    const std::string colorName = GetRandomTileColor(pObject.color_Object);
    const std::string_view type = board_text::Trim(pObject.type_Object);

    const tb::Node* pieceTemplate = tileTemplate;
    if (type == "candy") {
        pieceTemplate = candyTemplate;
    } else if (IsColouredTemplateType(type)) {
        std::optional<TileColor> color = tile_parts::PieceColor(colorName);
        // A coloured type needs one of the six colour templates, so an unknown colour word or
        // honey gives no piece at all rather than a generic one.
        if (!color) return nullptr;
        pieceTemplate = ColourTemplate(*color);
    }
    tb::Node* parent = grid->dynamicComponents ? grid->dynamicComponents : &grid->node();
    Tile* tile = Instantiate(pieceTemplate, parent, position);
    if (!tile) return nullptr;

    // The record is const and may hold "any" or a group name, so a copy carries the drawn colour
    // into the piece's data.
    P_Object resolved = pObject;
    resolved.color_Object = colorName;
    tile->SetTileData(resolved);
    // Must follow SetTileData, because SetTileMainRender picks the picture from the type, colour
    // and count stored on the piece.
    if (!KeepsTemplatePicture(type)) SetTileMainRender(tile, colorName);
    SetTileEnhanceRender(tile);
    return tile;
}

Tile* TileSpawner::CreateNewTile() {
    return Instantiate(tileTemplate, nullptr, posInit);
}

Tile* TileSpawner::CreateNewTile(TileData::TileType tileType) {
    // Candy is the one type with a template of its own on this path; asking for another type gives
    // nullptr.
    if (tileType != TileType::candy) return nullptr;
    return Instantiate(candyTemplate, nullptr, posInit);
}

const tb::Node* TileSpawner::ColourTemplate(TileColor color) const {
    switch (color) {
        case TileColor::blue:
            return blueTemplate;
        case TileColor::green:
            return greenTemplate;
        case TileColor::orange:
            return orangeTemplate;
        case TileColor::purple:
            return purpleTemplate;
        case TileColor::red:
            return redTemplate;
        case TileColor::yellow:
            return yellowTemplate;
        // Honey ends here. Callers have to handle the null, as CreateNewMatchObjectTile does by
        // returning no piece.
        default:
            return nullptr;
    }
}

Tile* TileSpawner::CreateNewMatchObjectTile(TileData::TileColor tileColor) {
    const tb::Node* pieceTemplate = ColourTemplate(tileColor);
    if (!pieceTemplate) return nullptr;
    return Instantiate(pieceTemplate, nullptr, posInit);
}

// Resolves a colour word in one of three ways. A plain name comes back trimmed but unchecked, a
// word starting with "random" names a group whose pieces all share one colour, and "any" or an
// empty word draws anew on each call.
std::string TileSpawner::GetRandomTileColor(std::string_view randomName) {
    const std::string_view name = board_text::Trim(randomName);
    const bool isGroup = board_text::StartsWith(name, "random");
    if (!name.empty() && name != "any" && !isGroup) return std::string(name);

    tb::Random& random = engine().random();
    if (isGroup) {
        // The first piece of a group settles its colour and later ones read it here, so this
        // lookup must come before any draw. The dictionary has to be emptied between levels or
        // deals if groups are to be drawn afresh.
        if (auto known = randomTileColorDict.find(std::string(name));
            known != randomTileColorDict.end())
            return known->second;
        std::string chosen;
        if (!randomTileColorList.empty()) {
            const int index = random.Range(static_cast<int>(randomTileColorList.size()));
            chosen = randomTileColorList[static_cast<size_t>(index)];
            // Removing the drawn entry keeps the next group from getting it. With red and blue
            // listed, if "random_1" draws blue, the list holds only red and "random_2" must get
            // red.
            randomTileColorList.erase(randomTileColorList.begin() + index);
        } else {
            // More groups than the level has colours: prefer a colour no group has yet.
            std::vector<std::string> unused;
            for (TileColor color : kColors) {
                std::string colorName(TileColorName(color));
                const bool taken =
                    std::any_of(randomTileColorDict.begin(), randomTileColorDict.end(),
                                [&](const auto& entry) { return entry.second == colorName; });
                if (!taken) unused.push_back(colorName);
            }
            // Once all six colours belong to some group, sharing can't be avoided and any of the
            // six may be drawn.
            if (unused.empty())
                chosen = TileColorName(kColors[static_cast<size_t>(random.Range(6))]);
            else
                chosen = unused[static_cast<size_t>(random.Range(static_cast<int>(unused.size())))];
        }
        randomTileColorDict[std::string(name)] = chosen;
        return chosen;
    }

    // "any" or no colour: each piece draws for itself from the level's colours, unweighted.
    const auto& colors = Contance::LIST_COLOR;
    // A level that names no colours draws from all six, matching the templates MakeSpareCopies
    // stocks in that case.
    if (colors.empty())
        return std::string(TileColorName(kColors[static_cast<size_t>(random.Range(6))]));
    return colors[static_cast<size_t>(random.Range(static_cast<int>(colors.size())))].color;
}

// Gives an occupied cell new contents. A type tied to its colour's template has its piece swapped
// through the pool, while other types keep their node and only get new data and pictures. An empty
// cell or a record without a type is left as it is.
void TileSpawner::ReSetTileData(Grid* grid, const P_Object& pObject) {
    if (!grid || !grid->tile || pObject.type_Object.empty()) return;
    const std::string colorName = GetRandomTileColor(pObject.color_Object);
    const std::string_view type = board_text::Trim(pObject.type_Object);

    bool replaced = false;
    if (std::optional<TileColor> color = tile_parts::PieceColor(colorName);
        color && tile_parts::IsRedealtByColour(type)) {
        Tile* old = grid->tile;
        // The parked piece must not carry this cell's overlay into its next use.
        if (tb::Node* enhance = old->EnhanceNode()) {
            for (const auto& child : enhance->children())
                child->Destroy();
        }
        if (tb::SpriteRenderer* overlay = tile_parts::EnhanceRenderOf(*old))
            overlay->visible = false;
        // Cuts the old piece's link to this cell before it is parked, so that it does not go on
        // pointing at a cell that now belongs to another piece.
        old->grid = nullptr;
        Tile* fresh = nullptr;
        if (PoolingManager* pool = PoolingManager::poolingManager) {
            // The old piece goes in before a new one is asked for, so the pool may hand the very
            // same piece back when the colour is unchanged. Its clean-up therefore has to be
            // finished by this point.
            pool->AddTileMatchObjectToPool(old);
            fresh = pool->GetTileMatchObjectFromPool(*color);
        } else {
            // Without a pool the old node is destroyed and a new piece is made straight from the
            // template, or from a spare of it.
            old->node().Destroy();
            fresh = CreateNewMatchObjectTile(*color);
        }
        if (!fresh) {
            // The cell still points at the piece just parked or destroyed, so it is emptied rather
            // than left holding it.
            grid->SetTile(nullptr, false);
            return;
        }
        // A parked piece may be one this deal took off a caged or frozen cell; typing it from a
        // record with no modifier would leave that modifier on, so it starts bare.
        fresh->tileData.tileModifierType = TileData::TileModifierType::none;
        grid->SetTile(fresh, true);
        replaced = true;
    }

    // Read again from the cell, since the swap above may have put a different piece there.
    Tile* tile = grid->tile;
    P_Object resolved = pObject;
    resolved.color_Object = colorName;
    tile->SetTileData(resolved);
    SetTileMainRender(tile, colorName);
    // A piece that stayed keeps the ice block it already wears; a fresh piece has none yet.
    if (replaced || board_text::Trim(pObject.modifierType_Object) != "ice_block")
        SetTileEnhanceRender(tile);
}

// Undoes what animation may have left on the main part, its offset and scale, and the piece's own
// rotation. The piece's position is not touched, so this does not disturb where it stands in its
// cell.
void TileSpawner::SetTranformTile(Tile* tile) {
    if (!tile) return;
    if (tb::Node* main = tile->MainNode()) {
        main->localPosition = {};
        main->localScale = tb::Vec3::One();
    }
    tile->node().localEulerAngles = {};
}

// Chooses the picture from the piece's stored data, so that data must be current before the call.
// The colour word is used only by sugar; the other coloured types go by tileData.tileColor.
void TileSpawner::SetTileMainRender(Tile* tile, std::string_view colorName) {
    if (!tile) return;
    SetTranformTile(tile);
    const int color = static_cast<int>(tile->tileData.tileColor);
    switch (tile->tileData.tileType) {
        case TileType::hatde:
            ShowPicture(*tile, hatdeSprite);
            break;
        case TileType::candy:
            ShowPictureAt(*tile, candyObjectSprite, color);
            break;
        // These types get no picture and keep the renderer as they find it, including its
        // visibility.
        case TileType::empty:
        case TileType::invisible_brick:
            break;
        case TileType::match_object:
            ShowPictureAt(*tile, matchObjectSprite, color);
            break;
        case TileType::sugar:
            Sugar::SetMainRender(this, tile, colorName);
            break;
        case TileType::bee:
            ShowPicture(*tile, beeSprite);
            break;
        case TileType::ice_cube:
            ShowPicture(*tile, iceCubeSprite);
            break;
        case TileType::muffin:
            ShowPictureAt(*tile, muffinSprite, StageOf(*tile));
            break;
        case TileType::cow:
            // This is only the base. The cow itself is a separate node that SetTileEnhanceRender
            // hangs on the enhance part.
            ShowPictureAt(*tile, cowSprite, 0);
            break;
        case TileType::fountain:
            // Written back to the piece, not just used for the lookup: a fountain whose count is
            // missing or 0 really starts at stage 1, and the index below can't slip into the
            // previous colour's stages.
            tile->tileData.data = std::max(1, tile->tileData.data);
            // Orange has value 2, so an orange fountain with a count of 3 reads 4 * 2 + 3 - 1 =
            // 10, the third of the orange names, which fill indices 8 to 11.
            ShowPictureAt(*tile, fountainSprite,
                          GameConstants::numberStateFountain * color + tile->tileData.data - 1);
            break;
        case TileType::coconut_1:
            ShowPictureAt(*tile, coconutSprite, 0);
            break;
        case TileType::coconut_2:
            ShowPictureAt(*tile, coconutSprite, 1);
            break;
        case TileType::yogurt_cup:
            ShowPicture(*tile, yogurtCupSprite);
            break;
        case TileType::yogurt:
            ShowPicture(*tile, yogurtSprite);
            break;
        // Special pieces: the animation name is kept for the pieces' behaviour, and the picture
        // is chosen here since the animation itself draws nothing.
        case TileType::row_breaker:
            PlayAnimation(*tile, "ngang");
            ShowPictureAt(*tile, rowBreakerSprite, color);
            break;
        case TileType::column_breaker:
            PlayAnimation(*tile, "doc");
            ShowPictureAt(*tile, columnBreakerSprite, color);
            break;
        case TileType::bomb_breaker:
            PlayAnimation(*tile, "noto");
            ShowPictureAt(*tile, bombBreakerSprite, color);
            break;
        case TileType::rainbow:
            PlayAnimation(*tile, "rainbow");
            ShowPicture(*tile, rainbowSprite);
            break;
        case TileType::x_breaker:
            PlayAnimation(*tile, "nocheo");
            ShowPictureAt(*tile, xBreakerSprite, color);
            break;
        case TileType::magnet:
            PlayAnimation(*tile, "magnet");
            ShowPicture(*tile, magnetSprite);
            break;
        case TileType::x_rainbow:
            PlayAnimation(*tile, "nonho");
            ShowPictureAt(*tile, xRainbowColorSprite, color);
            break;
        case TileType::bomb_rainbow:
            ShowPicture(*tile, bombRainbowSprite);
            break;
    }
}

// Adds what sits on top of the main picture. It only ever adds or shows; leftovers from an earlier
// use must be cleared beforehand, as ReSetTileData does before parking a piece.
void TileSpawner::SetTileEnhanceRender(Tile* tile) {
    if (!tile) return;
    tb::Node* enhance = tile->EnhanceNode();
    // The child count guards against a second cow when the same piece is dressed again.
    if (tile->tileData.tileType == TileType::cow && cowTemplate && enhance &&
        enhance->ChildCount() == 0) {
        std::unique_ptr<tb::Node> cow = cowTemplate->Clone();
        cow->SetActive(true);
        cow->localPosition = {};
        cow->localScale = tb::Vec3::One();
        enhance->AddChild(std::move(cow));
    }
    switch (tile->tileData.tileModifierType) {
        case TileData::TileModifierType::ice_block:
            // Unlike the cow, this has no check for an existing block, so each call adds one more.
            // That is why ReSetTileData skips the call for a piece that stays and is already to
            // wear ice.
            if (iceBlockTemplate && enhance) {
                std::unique_ptr<tb::Node> block = iceBlockTemplate->Clone();
                block->SetActive(true);
                block->localPosition = {};
                block->localScale = tb::Vec3::One();
                // Breaking the block later removes the overlay's first visual.
                enhance->AddChild(std::move(block));
            }
            break;
        case TileData::TileModifierType::ice_cage:
            // The cage is a picture on the existing overlay renderer rather than a new node, so
            // repeating the call changes nothing.
            if (tb::SpriteRenderer* overlay = tile_parts::EnhanceRenderOf(*tile)) {
                overlay->picture = iceCageSprite;
                overlay->visible = true;
            }
            break;
        default:
            break;
    }
}

// True means the deal can't be used as it stands: either a match already lies on the board or no
// move is available. Without a map controller there is nothing to judge and the answer is false.
bool TileSpawner::CheckInitialMatch() {
    if (!mapController) return false;
    // Line matches and 2x2 squares have separate checkers, and either may be absent. A missing one
    // finds no match and offers no move, so with both absent the result is true.
    IMapConditionChecker* lines = mapController->mapConditionChecker.get();
    IMapConditionChecker* squares = mapController->mapConditionCheckerMatch2x2.get();
    for (Grid* grid : mapController->gridList) {
        if (!grid) continue;
        if ((lines && lines->CheckHitInGrid(grid)) || (squares && squares->CheckHitInGrid(grid)))
            return true;
    }
    const bool anyMove =
        (lines && lines->CheckAvailableMove()) || (squares && squares->CheckAvailableMove());
    // Reached only when no cell is part of a match, so the result now rests on whether either
    // checker found a move.
    return !anyMove;
}

void TileSpawner::ShowStarsEffect(Grid* grid) {
    EffectController* effects = EffectController::effectController;
    if (!effects || !grid) return;
    // An empty cell still twinkles, at its own position instead of a piece's.
    const tb::Node& where = grid->tile ? grid->tile->node() : grid->node();
    effects->Twinkle(where.WorldPosition());
}
