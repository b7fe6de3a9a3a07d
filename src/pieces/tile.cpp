// One piece: typing, damage, clearing and display.
#include "pieces/tile.h"

#include <array>
#include <exception>
#include <map>
#include <string>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/pooling_manager.h"
#include "effects/effect_controller.h"
#include "modes/count_star_level.h"
#include "modes/load_mode_game.h"
#include "pieces/piece_services.h"
#include "pieces/special_pieces.h"
#include "pieces/tile_hooks.h"
#include "platform/log.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;
using Modifier = TileData::TileModifierType;

// What a type can do: colour matching, falling, swapping, matching, wearing down, feeling a
// neighbour's clear and firing a special effect.
struct TypeFlags {
    // The rows of kTypeFlags fill these fields by position, so adding or moving one here means
    // editing every row in step. ApplyTypeFlags copies them onto the piece, where destroyable
    // decides the path through Damage, sensitive opens OnNearbyTileCleared, and hit and colored
    // drive the match comparisons.
    bool colored, droppable, swappable, hit, destroyable, sensitive, special;
};

// Rows are found by the numeric value of TileType, so their order must follow the enum; the names
// at the row ends are only remarks. Too few rows would still compile, and the missing ones at the
// end would read as all false, giving pieces that neither move nor match.
constexpr std::array<TypeFlags, TileData::TILE_TYPE_COUNT> kTypeFlags = {{
    {false, true, true, false, false, false, false},    // hatde
    {true, true, true, true, true, false, false},       // candy
    {false, false, false, false, false, false, false},  // empty
    {false, false, false, false, false, false, false},  // invisible_brick
    {true, true, true, true, true, false, false},       // match_object
    {false, false, false, false, true, true, false},    // sugar
    {false, true, true, true, true, false, false},      // bee
    {false, true, true, false, true, true, false},      // ice_cube
    {false, true, true, false, true, true, false},      // muffin
    {false, false, false, false, false, true, false},   // cow
    {true, false, false, false, false, true, false},    // fountain
    {false, true, true, true, true, false, false},      // coconut_1
    {false, true, true, true, true, false, false},      // coconut_2
    {false, false, false, false, false, true, false},   // yogurt_cup
    {false, false, false, false, true, true, false},    // yogurt
    {true, true, true, true, true, false, true},        // row_breaker
    {true, true, true, true, true, false, true},        // column_breaker
    {true, true, true, true, true, false, true},        // bomb_breaker
    {false, true, true, false, true, false, true},      // rainbow
    {true, true, true, true, true, false, true},        // x_breaker
    {false, true, true, false, true, false, true},      // magnet
    {true, true, true, true, true, false, true},        // x_rainbow
    {true, true, true, true, true, false, true},        // bomb_rainbow
}};

// The result is a view into the caller's text and lives no longer than that text. For " candy\r"
// first is 1 and last is 5, so five characters, "candy", are returned. Text made of blanks alone
// gives an empty view, which none of the name tables contains.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// Type names as level files and spawn rules write them. There is deliberately no name for the
// bomb rainbow: it only arises in play.
const std::map<std::string, TileType, std::less<>>& TypeNameTable() {
    // The transparent comparator lets find take a string_view without building a string. Names
    // must match exactly, case included, once trimmed. Several spellings may lead to one type, as
    // the four muffin entries do.
    static const std::map<std::string, TileType, std::less<>> table = {
        {"hatde", TileType::hatde},
        {"candy", TileType::candy},
        {"empty", TileType::empty},
        {"invisible_brick", TileType::invisible_brick},
        {"match_object", TileType::match_object},
        {"sugar", TileType::sugar},
        {"bee", TileType::bee},
        {"ice_cube", TileType::ice_cube},
        {"muffin", TileType::muffin},
        {"muffins", TileType::muffin},
        {"muff", TileType::muffin},
        {"muffs", TileType::muffin},
        {"cow", TileType::cow},
        {"fountain", TileType::fountain},
        {"coconut_1", TileType::coconut_1},
        {"coconut_2", TileType::coconut_2},
        {"yogurt_cup", TileType::yogurt_cup},
        {"yogurt", TileType::yogurt},
        {"row_breaker", TileType::row_breaker},
        {"column_breaker", TileType::column_breaker},
        {"bomb_breaker", TileType::bomb_breaker},
        {"x_breaker", TileType::x_breaker},
        {"rainbow", TileType::rainbow},
        {"magnet", TileType::magnet},
        {"x_rainbow", TileType::x_rainbow},
    };
    return table;
}

const std::map<std::string, TileColor, std::less<>>& ColorNameTable() {
    static const std::map<std::string, TileColor, std::less<>> table = {
        {"blue", TileColor::blue},     {"green", TileColor::green}, {"orange", TileColor::orange},
        {"purple", TileColor::purple}, {"red", TileColor::red},     {"yellow", TileColor::yellow},
        {"honey", TileColor::honey},
    };
    return table;
}

// This leans on the enum's order: the match colours have to fill the values from 0 up to yellow. A
// new match colour placed after yellow would be left out of the order count in ExtraCount.
bool IsMatchColor(TileColor color) {
    const auto value = static_cast<int32_t>(color);
    return value >= 0 && value <= static_cast<int32_t>(TileColor::yellow);
}

int TypeIndex(TileType type) {
    return static_cast<int>(type);
}

// A TileType can carry a number that has no row, for instance after a cast, so ApplyTypeFlags asks
// here before it indexes the table.
bool InTypeRange(TileType type) {
    return TypeIndex(type) >= 0 && TypeIndex(type) < TileData::TILE_TYPE_COUNT;
}

}  // namespace

// --- parts of the piece ------------------------------------------------------------------------

void Tile::Awake() {
    // The two renderers are cached as plain pointers owned by the child nodes, and stay null when
    // the child or its sprite is absent, which is why the display setters test them. The animation
    // is looked for on the piece itself first and on the main child second.
    tb::Node* main = MainNode();
    tb::Node* enhance = EnhanceNode();
    mainRender = main ? main->sprite.get() : nullptr;
    enhanceRender = enhance ? enhance->sprite.get() : nullptr;
    anim = node().GetComponent<tb::SkeletonAnimation>();
    if (!anim && main) anim = main->GetComponent<tb::SkeletonAnimation>();
}

tb::Node* Tile::MainNode() const {
    // The name wins; position is the fallback. A piece whose children are not named must therefore
    // keep its picture as child 0 and its overlay as child 1.
    if (tb::Node* found = node().Find("main")) return found;
    return node().Child(0);
}

tb::Node* Tile::EnhanceNode() const {
    if (tb::Node* found = node().Find("enhance")) return found;
    return node().Child(1);
}

// --- typing ------------------------------------------------------------------------------------

void Tile::SetTileData(const TileData& data) {
    // The whole record is copied first, then the flags are derived from the type alone. The
    // modifier in the record is stored but does not alter the flags on this path;
    // SetTileModifierType is the method that does that.
    tileData = data;
    SetTileType(data.tileType);
}

void Tile::SetTileData(const P_Object& object) {
    // The type has to come before the modifier, because SetTileType rewrites all the flags and the
    // modifier then overrides some of them. A candy with "ice_cage" first becomes droppable and
    // swappable, then loses both and keeps isHit. In the other order the cage would no longer hold
    // the piece in place.
    SetTileType(std::string_view(object.type_Object));
    SetTileModifierType(object.modifierType_Object);
    SetTileColor(object.color_Object);
    tileData.data = object.data_Object;
}

void Tile::ResetTypeState() {
    // Drops what belonged to the former type, including a pending merge target and the guards of a
    // running clear or transformation. moveAction is only forgotten, not stopped; stopping a move
    // is the work of CancelMoveAction. tileData is left alone.
    combinedTarget = nullptr;
    isColored = isDroppable = isSwappable = isHit = false;
    isDestroyable = isSensitive = isSpecialActivable = false;
    moveAction = 0;
    isOnClearingProcess = false;
    isTransforming = false;
}

void Tile::ApplyTypeFlags(TileData::TileType type) {
    // Expects ResetTypeState to have run just before. The type is stored even when it has no row,
    // and the piece then keeps the all-false flags of the reset.
    tileData.tileType = type;
    if (!InTypeRange(type)) return;
    const TypeFlags& flags = kTypeFlags[static_cast<size_t>(TypeIndex(type))];
    isColored = flags.colored;
    isDroppable = flags.droppable;
    isSwappable = flags.swappable;
    isHit = flags.hit;
    isDestroyable = flags.destroyable;
    isSensitive = flags.sensitive;
    isSpecialActivable = flags.special;
}

void Tile::SetTileType(TileData::TileType type) {
    ResetTypeState();
    ApplyTypeFlags(type);
}

void Tile::SetTileType(std::string_view typeName) {
    // The reset comes before the name is checked, so an empty or unknown name leaves every flag
    // false while tileData.tileType keeps its old value.
    ResetTypeState();
    if (typeName.empty()) return;
    const std::string_view name = Trim(typeName);
    const auto& table = TypeNameTable();
    const auto found = table.find(name);
    if (found == table.end()) return;
    ApplyTypeFlags(found->second);
    // Only typing by name starts the sugar effect; the overload that takes the enum does not. When
    // called from SetTileData with a level object, this runs before the object's modifier, colour
    // and data are stored.
    if (found->second == TileType::sugar) {
        if (GamePlayController* flow = piece_services::Flow()) flow->SugarEff(this);
    }
}

void Tile::SetTileModifierType(std::string_view modifierName) {
    // Works on top of the flags the type has already set. An empty or unknown name changes neither
    // the modifier nor the flags.
    if (modifierName.empty()) return;
    try {
        const std::string_view name = Trim(modifierName);
        if (name == "ice_cage") {
            tileData.tileModifierType = Modifier::ice_cage;
            // A caged piece is fixed in its cell but can still take part in a match. isColored is
            // untouched, so a caged red candy still matches other red pieces.
            isHit = true;
            isDroppable = isSwappable = false;
        } else if (name == "ice_block") {
            tileData.tileModifierType = Modifier::ice_block;
            // An ice block takes no part in matches and does not move. What reaches it is a clear
            // next to it, which OnNearbyTileCleared passes on only because isSensitive is set
            // here.
            isSensitive = true;
            isColored = isDroppable = isSwappable = isHit = false;
        } else if (name == "watermelon_O" || name == "watermelon_I" || name == "color") {
            tileData.tileModifierType = name == "watermelon_O"   ? Modifier::watermelon_O
                                        : name == "watermelon_I" ? Modifier::watermelon_I
                                                                 : Modifier::color;
            // Sugar has hit off in its table row, so the modifier has to turn it on. As sugar is
            // not coloured, CheckSameHit then compares such pieces by type.
            isHit = true;
            isDroppable = isSwappable = false;
        }
    } catch (const std::exception& error) {
        ZorbDebug::LogError(error.what());
    }
}

void Tile::SetTileColor(std::string_view colorName) {
    // An empty or unknown name leaves the earlier colour in place.
    if (colorName.empty()) return;
    const auto& table = ColorNameTable();
    const auto found = table.find(Trim(colorName));
    if (found != table.end()) tileData.tileColor = found->second;
}

void Tile::SetData(int32_t value) {
    tileData.data = value;
}

void Tile::SetProperties(TileData::TileType type, TileData::TileColor color, int32_t value) {
    // ExtraCount reads the colour that is in tileData at this moment, so it must run before the
    // new colour is written. The display comes last because it picks its drawing code from the new
    // type and reads the new data.
    if (!isRocket) ExtraCount();
    SetTileType(type);
    tileData.tileColor = color;
    tileData.data = value;
    UpdateTileDisplay("");
}

void Tile::ExtraCount() {
    // Only the match colours are reported to the orders, and only while a map with a loaded game
    // mode exists; otherwise nothing happens.
    if (!IsMatchColor(tileData.tileColor)) return;
    MapController* map = piece_services::Map();
    if (map && map->loadModeGame) {
        map->loadModeGame->CheckHaveOrder(TileColorName(tileData.tileColor), this);
    }
}

float Tile::TransformDelay(TileData::TileType type) {
    // Besides giving the wait in seconds, most of these calls run the new type's own
    // TransformProcess on this piece, so ask once per transformation. A result of 0, as for sugar
    // or a cow, tells TransformInto that no delayed change follows.
    switch (type) {
        case TileType::candy:
            return Candy::TransformProcess(this);
        case TileType::match_object:
            return MatchObject::TransformProcess(this);
        case TileType::coconut_1:
            return Coconut1::TransformProcess(this);
        case TileType::coconut_2:
            return Coconut2::TransformProcess(this);
        case TileType::row_breaker:
            return RowBreaker::TransformProcess(this);
        case TileType::column_breaker:
            return ColumnBreaker::TransformProcess(this);
        case TileType::bomb_breaker:
            return BombBreaker::TransformProcess(this);
        case TileType::rainbow:
            return Rainbow::TransformProcess(this);
        case TileType::magnet:
            return Magnet::TransformProcess(this);
        case TileType::bomb_rainbow:
            return BombRainbow::TransformProcess(this);
        case TileType::x_breaker:
        case TileType::x_rainbow:
            return GameConstants::TIME_TRANSFORM_PROCESS;
        case TileType::yogurt:
            return 0.1f;
        default:
            return 0.f;
    }
}

void Tile::TransformInto(const TileData& newData) {
    // The data changes at once, while the flags and the picture follow only when the timer calls
    // SetProperties. Until then the piece has the new type with the old flags. With a delay of 0
    // or less, or without an engine, just the data is replaced.
    tileData = newData;
    const float delay = TransformDelay(newData.tileType);
    if (delay <= 0.f) return;
    tb::Engine* engine = piece_services::EngineOf(node());
    if (!engine) return;
    // While this is set, OnNearbyTileCleared ignores the piece, so a second clear next to it
    // cannot damage it or start another transformation halfway.
    isTransforming = true;
    // The piece's node is given as the owner so that CancelOwner in ReturnToPool drops this step;
    // the callback holds a bare this and must not retype a piece that is already parked.
    engine->timers().After(
        delay,
        [this] {
            if (SoundController::sound) SoundController::sound->EatSoundPlay();
            SetProperties(tileData.tileType, tileData.tileColor, tileData.data);
            isTransforming = false;
        },
        &node());
}

// --- modifiers ---------------------------------------------------------------------------------

void Tile::OnUpgrade() {
    // Type and modifier are handled independently, so a coconut_1 in a cage gets both its own
    // upgrade and the breaking of the cage. A cage keeps the children of its overlay, hence the
    // false.
    if (tileData.tileType == TileType::coconut_1) Coconut1::OnUpgrade(this);
    if (tileData.tileModifierType == Modifier::ice_block) {
        IceBlock::OnUpgrade(this);
    } else if (tileData.tileModifierType == Modifier::ice_cage) {
        BreakCover(false);
    }
}

void Tile::BreakCover(bool destroyCoverVisual) {
    tb::Engine* engine = piece_services::EngineOf(node());
    if (!engine) return;
    // Shields the piece from neighbouring clears until finish has run.
    isTransforming = true;
    auto finish = [this, destroyCoverVisual] {
        // Two hits in one frame break the cover once.
        if (tileData.tileModifierType != Modifier::ice_block &&
            tileData.tileModifierType != Modifier::ice_cage) {
            return;
        }
        tb::Node* overlay = EnhanceNode();
        if (GamePlayController* flow = piece_services::Flow()) {
            flow->showIceCageEff(overlay ? overlay->WorldPosition() : node().WorldPosition());
        }
        // The fade takes the overlay down to alpha 0. The alpha is put back while the renderer is
        // hidden, or the next cover drawn with it would be shown fully transparent.
        if (enhanceRender) {
            enhanceRender->visible = false;
            enhanceRender->color.a = 1.f;
        }
        // Clearing the modifier is also what makes the check at the top of finish work: a second
        // finish finds no cover and returns.
        tileData.tileModifierType = Modifier::none;
        // The cover had switched off some of the type's flags, so they are read from the table
        // again. A candy out of an ice block becomes coloured, droppable, swappable and matchable,
        // and is no longer sensitive.
        if (tileData.tileType == TileType::match_object || tileData.tileType == TileType::candy) {
            SetTileType(tileData.tileType);
        }
        isTransforming = false;
        // Removes a single visual, the first child not yet destroyed, such as the copy that
        // SetEnhanceRender hangs under the overlay. The loop ends right after Destroy, so it does
        // not walk on through a list that may have changed.
        if (destroyCoverVisual && overlay) {
            for (const auto& child : overlay->children()) {
                if (child->IsDestroyed()) continue;
                child->Destroy();
                break;
            }
        }
    };
    // The overlay fades out instantly; the removal itself happens on the next frame.
    if (tb::Node* overlay = EnhanceNode()) {
        // The fade belongs to the overlay and the plain delay to the piece's node. ReturnToPool
        // cancels the tweens of both, so keep that list in step if the target changes here.
        engine->tweens().Fade(*overlay, 0.f, 0.f).OnComplete(std::move(finish));
    } else {
        engine->tweens().Delay(0.f, &node()).OnComplete(std::move(finish));
    }
}

bool Tile::OnTurnEnded(float& delay, bool isFinishTurn) {
    // Zeroed first so that the caller can read delay even when the answer is false. Only yogurt
    // and its cup act, and only when the turn is really finished; true means the piece acted and
    // delay holds its waiting time.
    delay = 0.f;
    const TileType type = tileData.tileType;
    if ((type == TileType::yogurt_cup || type == TileType::yogurt) && isFinishTurn) {
        delay = Yogurt::OnTurnEnded(this);
        return true;
    }
    return false;
}

// --- damage ------------------------------------------------------------------------------------

bool Tile::Damage(std::string_view colorName) {
    // Types that are not destroyable have no layers to lose; four of them react in their own way
    // and the rest ignore the hit. The answer is false here even for hatde, which does start
    // clearing.
    if (!isDestroyable) {
        switch (tileData.tileType) {
            case TileType::cow:
                Cow::OnReached(this);
                break;
            case TileType::fountain:
                Fountain::OnUpgrade(this);
                break;
            case TileType::yogurt_cup:
                Yogurt::OnClear(this);
                break;
            case TileType::hatde:
                Clear();
                break;
            default:
                break;
        }
        return false;
    }

    // data counts the hits left. With 2 the hit leaves 1, the picture is refreshed and the piece
    // stays; with 1 it reaches 0 and the piece clears. A piece that starts at 0 goes to -1 and
    // clears on its first hit. The colour modifier stays on this branch however low data falls, so
    // its end does not come from here.
    tileData.data -= 1;
    if (tileData.data > 0 || tileData.tileModifierType == Modifier::color) {
        UpdateTileDisplay(colorName);
        return false;
    }

    if (tileData.tileType == TileType::sugar) {
        // A watermelon goes as a whole, whichever quarter is hit last. A part reaches the others
        // through watermelon_Org, whose watermelon_I list holds the parts; the link is made on
        // first need. This piece is skipped in the loop because the Clear at the end of Damage
        // takes it. If no origin is found, only this piece clears.
        if (tileData.tileModifierType == Modifier::watermelon_I) {
            if (!watermelon_Org) Sugar::SyncDataFromI(this);
            Tile* origin = watermelon_Org;
            if (origin && !origin->watermelon_I.empty()) {
                for (Tile* part : origin->watermelon_I) {
                    if (part && part != this) part->Clear();
                }
                ShowWatermelonBurst(origin);
                origin->Clear();
            }
        } else if (tileData.tileModifierType == Modifier::watermelon_O) {
            // The origin holds the list itself, so it fills it if empty, clears each part and is
            // then cleared below. A part that is already clearing ignores the repeated call
            // through the guard in Clear.
            if (watermelon_I.empty()) Sugar::SyncDataFromO(this);
            for (Tile* part : watermelon_I) {
                if (part) part->Clear();
            }
            ShowWatermelonBurst(this);
        }
    }
    // True reports that the last layer was used up, not that the cell becomes empty: a coconut_1
    // turns into coconut_2 in Clear and stays, yet the answer is still true.
    Clear();
    return true;
}

void Tile::ShowWatermelonBurst(Tile* at) {
    if (!at || !EffectController::effectController) return;
    // The burst is placed on the main picture rather than on the piece's node, as the two
    // positions can differ; the node serves only when there is no picture.
    tb::Node* picture = at->MainNode();
    const tb::Vec3 where = picture ? picture->WorldPosition() : at->node().WorldPosition();
    EffectController::effectController->ClearBurst(where, TileColor::red);
}

void Tile::OnNearbyTileCleared(Tile* cleared, std::string_view colorName) {
    if (!isSensitive || isTransforming) return;
    if (tileData.tileModifierType == Modifier::ice_block) {
        // The upgrade goes to the piece the cell holds now; this piece is used only when it has no
        // cell or the cell is empty.
        IceBlock::OnUpgrade(grid && grid->tile ? grid->tile : this);
        return;
    }
    if (tileData.tileType == TileType::ice_cube) {
        Ice::UpdateGraphic(grid);
        if (tb::Engine* engine = piece_services::EngineOf(node())) {
            tb::Node* self = &node();
            // A short pulse: down to half size in 0.1 s, then back to full in another 0.1 s. The
            // second tween is started from the completion of the first so that the two do not pull
            // on the scale together.
            engine->tweens().Scale(*self, {0.5f, 0.5f, 0.5f}, 0.1f).OnComplete([engine, self] {
                engine->tweens().Scale(*self, tb::Vec3::One(), 0.1f);
            });
        }
        // The cleared neighbour decides what happens. A special piece such as a row_breaker
        // damages the cube, a match_object turns the cube into a copy of itself, and anything
        // else, a candy for example, leaves it with the pulse alone.
        if (cleared && cleared->isSpecialActivable) {
            Damage("");
        } else if (cleared && cleared->tileData.tileType == TileType::match_object) {
            TransformInto(cleared->tileData);
        }
        return;
    }
    // Other sensitive pieces take an ordinary hit, so a sugar with data 2 drops to 1. The colour
    // name travels on to the sugar's drawing code.
    Damage(colorName);
}

void Tile::CowIdle() {
    if (!grid || !grid->tile) return;
    // The cow character sits under the overlay, its animation one level further down.
    tb::Node* overlay = EnhanceNode();
    tb::Node* character = overlay ? overlay->Child(0) : nullptr;
    tb::Node* body = character ? character->Child(0) : nullptr;
    if (auto* cowAnim = body ? body->GetComponent<tb::SkeletonAnimation>() : nullptr) {
        cowAnim->SetAnimation(0, std::string(Cow::ANIMATION_NAME_Idle), true);
    }
}

// --- clearing ----------------------------------------------------------------------------------

float Tile::Shrink(float seconds) {
    // The duration is returned even without an engine, so callers can hand it on as the time the
    // clear takes.
    if (tb::Engine* engine = piece_services::EngineOf(node())) {
        engine->tweens().Scale(node(), {0, 0, 0}, seconds);
    }
    return seconds;
}

float Tile::ClearByType() {
    // Starts the clearing effect of the type and returns the seconds Clear must wait before
    // FinishClear. A type whose effect runs longer than the value returned would be parked in the
    // middle of it.
    switch (tileData.tileType) {
        case TileType::hatde:
            return Hatde::OnClear(this);
        case TileType::candy:
            return Candy::OnClear(this);
        case TileType::match_object:
            return MatchObject::OnClear(this);
        case TileType::sugar:
            return Sugar::OnClear(this);
        case TileType::bee:
            return Shrink(GameConstants::TIME_CLEAR_TILE);
        case TileType::muffin:
            Muffin::HandleEffectYollowData(this);
            return GameConstants::TIME_CLEAR_TILE;
        case TileType::coconut_2:
            return Coconut2::OnClear(this);
        case TileType::yogurt:
            return Yogurt::OnClear(this);
        case TileType::row_breaker:
            return RowBreaker::OnClear(this);
        case TileType::column_breaker:
            return ColumnBreaker::OnClear(this);
        case TileType::bomb_breaker:
            return BombBreaker::OnClear(this);
        case TileType::rainbow:
            return Rainbow::OnClear(this);
        case TileType::magnet:
            return Magnet::OnClear(this);
        case TileType::x_rainbow:
            return XRainbow::OnClear(this);
        case TileType::bomb_rainbow:
            return BombRainbow::OnClear(this);
        case TileType::x_breaker:
            // The cross breaker's colour still counts for the orders; it goes quickly.
            ExtraCount();
            return Shrink(GameConstants::TIME_BREAK_ANIMATION);
        default:
            // Hole placeholders, ice cubes, cows, fountains, cups and anything unknown just
            // shrink away quickly.
            return Shrink(GameConstants::TIME_BREAK_ANIMATION);
    }
}

void Tile::Clear() {
    // Clears can reach one piece by several paths, for instance from two parts of a watermelon.
    // The flag lets the first call through and drops the rest until FinishClear lowers it, so
    // effects, stars and the return to the pool happen once. The cell keeps the piece until
    // FinishClear.
    if (isOnClearingProcess) return;
    isOnClearingProcess = true;

    float delay = 0.f;
    bool stays = false;
    Tile* mergeInto = combinedTarget;
    combinedTarget = nullptr;  // used by this clear only
    if (mergeInto) {
        if (EffectController::effectController) {
            if (tileData.tileType == TileType::match_object) {
                EffectController::effectController->CreateEffectTileColor(this);
            } else if (tileData.tileType == TileType::candy) {
                EffectController::effectController->CreateEffectTileType(this);
            }
        }
        if (tb::Engine* engine = piece_services::EngineOf(node())) {
            engine->tweens()
                .Move(node(), mergeInto->node().WorldPosition(), GameConstants::TIME_COMBINED_TILE)
                .SetEase(tb::Ease::Linear);
        }
        // The wait equals the length of the move, so the piece is parked as it arrives at its
        // target. ClearByType is not run for a merging piece.
        delay = GameConstants::TIME_COMBINED_TILE;
    } else if (tileData.tileType == TileType::coconut_1) {
        // A first-stage coconut cracks open and stays as the second stage.
        tileData.tileType = TileType::coconut_2;
        UpdateTileDisplay("");
        isOnClearingProcess = false;
        tileData.data = 0;
        stays = true;
    } else {
        delay = ClearByType();
    }

    if (!stays) {
        // Owned by the node, like the step in TransformInto, so that parking the piece early also
        // drops this pending finish.
        if (tb::Engine* engine = piece_services::EngineOf(node())) {
            engine->timers().After(
                delay, [this] { FinishClear(); }, &node());
        }
    }

    MapController* map = piece_services::Map();
    // Counted for each clear that passes the guard, including the coconut that only changes its
    // stage.
    if (map && map->countStar) map->countStar->CountStar(15);
}

void Tile::FinishClear() {
    isOnClearingProcess = false;
    // Kept in a local because the piece's own link is cut below. The cell is emptied only if it
    // still holds this piece, so one that has moved in during the delay is not thrown out.
    Grid* cell = grid;
    if (cell && cell->tile == this) cell->SetTile(nullptr, false);
    // In these two modes a cleared bee leaves honey in its cell; the cell's picture is refreshed
    // right after its data so that the two agree.
    if (cell && tileData.tileType == TileType::bee &&
        (ManagerGame::gameMode == ManagerGame::GameMode::ORDER_FULFILLMENT ||
         ManagerGame::gameMode == ManagerGame::GameMode::BOSS_BATTLE)) {
        cell->gridData.gridDynamicType = GridData::GridDynamicType::HONEY_GRID;
        if (GridSpawner* cells = piece_services::CellFactory()) cells->SetGridDynamicRender(cell);
    }
    grid = nullptr;
    // The position is read before the piece is parked. OnTileCleared comes after the cell has been
    // released, so whatever it starts finds the cell without this piece, and ReturnToPool is last
    // because the piece is out of play from then on.
    const tb::Vec3 position = node().WorldPosition();
    if (GamePlayController* flow = piece_services::Flow()) flow->OnTileCleared(position);
    ReturnToPool();
}

void Tile::ReturnToPool() {
    // Nothing may keep acting on a parked piece: its tweens, and the delayed steps it owns.
    if (tb::Engine* engine = piece_services::EngineOf(node())) {
        // Tweens are tied to single nodes, so the piece, its main picture and its overlay are each
        // cancelled; the fade in BreakCover, for one, runs on the overlay.
        engine->tweens().CancelTarget(node());
        if (tb::Node* main = MainNode()) engine->tweens().CancelTarget(*main);
        if (tb::Node* overlay = EnhanceNode()) engine->tweens().CancelTarget(*overlay);
        engine->timers().CancelOwner(node());
    }
    // The tweens and timers behind these handles have just been cancelled, so the numbers must not
    // survive into the piece's next use, where CancelMoveAction would act on them.
    moveAction = moveTimer = movingTimer = 0;
    isMoving = false;
    node().SetActive(true);
    if (PoolingManager::poolingManager) {
        PoolingManager::poolingManager->AddTileToPool(this);
    } else {
        node().SetActive(false);
    }
}

// --- display -----------------------------------------------------------------------------------

void Tile::UpdateTileDisplay(std::string_view colorName) {
    // Only sugar makes use of colorName; other callers may pass an empty text. A new type without
    // a case here is drawn as a plain match object.
    switch (tileData.tileType) {
        case TileType::hatde:
            Hatde::UpdateGraphic(this);
            break;
        case TileType::candy:
            Candy::UpdateGraphic(this);
            break;
        case TileType::sugar:
            Sugar::UpdateGraphic(this, colorName);
            break;
        case TileType::bee:
            Bee::UpdateGraphic(this);
            break;
        case TileType::ice_cube:
            IceCube::UpdateGraphic(this);
            break;
        case TileType::muffin:
            Muffin::UpdateGraphic(this);
            break;
        case TileType::cow:
            // Nothing is set for a cow here; its look comes from the skeleton animation that
            // CowIdle plays.
            break;
        case TileType::coconut_1:
            Coconut1::UpdateGraphic(this);
            break;
        case TileType::coconut_2:
            Coconut2::UpdateGraphic(this);
            break;
        case TileType::yogurt:
            Yogurt::UpdateGraphic(this);
            break;
        case TileType::row_breaker:
            RowBreaker::UpdateGraphic(this);
            break;
        case TileType::column_breaker:
            ColumnBreaker::UpdateGraphic(this);
            break;
        case TileType::bomb_breaker:
            BombBreaker::UpdateGraphic(this);
            break;
        case TileType::rainbow:
            Rainbow::UpdateGraphic(this);
            break;
        case TileType::x_breaker:
            XBreaker::UpdateGraphic(this);
            break;
        case TileType::magnet:
            Magnet::UpdateGraphic(this);
            break;
        case TileType::x_rainbow:
            XRainbow::UpdateGraphic(this);
            break;
        case TileType::bomb_rainbow:
            BombRainbow::UpdateGraphic(this);
            break;
        default:
            // Plain pieces, hole placeholders, fountains, cups and unknown values.
            MatchObject::UpdateGraphic(this);
            break;
    }
}

void Tile::SetEnableSpriteRender(tb::SpriteRenderer* render, bool enable) {
    if (render) render->visible = enable;
}

void Tile::SetMainRender(const std::string& sprite) {
    if (mainRender) mainRender->picture = sprite;
}

void Tile::SetEnhanceRender(const std::string& sprite, bool enable) {
    if (!enhanceRender) return;
    enhanceRender->visible = enable;
    enhanceRender->picture = sprite;
}

void Tile::SetEnhanceRender(const tb::Node& visualTemplate, bool enable) {
    // The overlay gets its own copy and owns it, while the template stays unchanged. The copy is
    // centred and switched on whatever state the template is in. Copies add up: a second call puts
    // another one beside the first, and BreakCover removes one at a time.
    SetEnableSpriteRender(enhanceRender, enable);
    tb::Node* overlay = EnhanceNode();
    if (!overlay) return;
    std::unique_ptr<tb::Node> copy = visualTemplate.Clone();
    copy->localPosition = {0, 0, 0};
    copy->SetActive(true);
    overlay->AddChild(std::move(copy));
}

void Tile::CancelMoveAction() {
    if (tb::Engine* engine = piece_services::EngineOf(node())) {
        // A handle of 0 means nothing is pending. Both are zeroed afterwards, so calling this
        // twice does no harm.
        if (moveAction) engine->tweens().Cancel(moveAction);
        if (moveTimer) engine->timers().Cancel(moveTimer);
    }
    moveAction = 0;
    moveTimer = 0;
}

// --- comparisons -------------------------------------------------------------------------------

bool Tile::CheckSameColor(const Tile* a, const Tile* b) {
    // A missing piece matches nothing, and equal colours are not enough: both pieces must also
    // count as coloured, which an ice block, for example, switches off.
    if (!a || !b) return false;
    return a->isColored && b->isColored && a->tileData.tileColor == b->tileData.tileColor;
}

bool Tile::CheckSameColor(const Tile* a, const Tile* b, const Tile* c) {
    // Comparing both others with a is enough, since equal colour to a makes b and c equal too.
    return CheckSameColor(a, b) && CheckSameColor(a, c);
}

bool Tile::CheckSameHit(const Tile* a, const Tile* b) {
    // Both pieces must be able to match at all. For a coloured piece the colour alone decides, so
    // a red candy matches a red row_breaker. For an uncoloured one the type decides: two bees
    // match, but coconut_1 and coconut_2 do not.
    if (!a || !b || !a->isHit || !b->isHit) return false;
    if (a->isColored) return CheckSameColor(a, b);
    return a->tileData.tileType == b->tileData.tileType;
}

bool Tile::CheckSameHit(const Tile* a, const Tile* b, const Tile* c) {
    return CheckSameHit(a, b) && CheckSameHit(b, c);
}

bool Tile::CheckSameHit(const Tile* a, const Tile* b, const Tile* c, const Tile* d) {
    return CheckSameHit(a, b) && CheckSameHit(a, c) && CheckSameHit(a, d);
}
