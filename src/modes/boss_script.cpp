/*
 * Runs the fight of a boss level in two directions. A cleared goal piece enters at
 * HandleEffectGoal, which finds its goal icon and starts a one-second GoalSequence; when that
 * ends, HandleHealth takes the goal's value off the health and may declare the win. The other way,
 * BossDropObstacle_Blocker swaps plain pieces for blockers, and Done_Move wakes the board once
 * they land. BuildBossPanel makes the nodes, and Start must then load the level's goals and health
 * before either path has something to work on. One index ties a goal in listGoal to its icon.
 */
#include "modes/boss_script.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "board/board_text.h"
#include "board/game_constants.h"
#include "board/layers.h"
#include "board/pooling_manager.h"
#include "board/tile_spawner.h"
#include "effects/effect_controller.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/load_mode_game.h"
#include "pieces/piece_ref.h"
#include "pieces/piece_services.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

// Shares its order with spriteColor, as kIconObjects below does with spriteObject, because
// GetModeBossItem picks the picture by the index found here. The flying items are ordered
// differently: red is 0 here but 4 in effect_Move_Color.
constexpr std::array<std::string_view, 6> kIconColors = {"red",  "yellow", "green",
                                                         "blue", "orange", "purple"};
constexpr std::array<std::string_view, 5> kIconObjects = {"honey", "muffin", "cow", "coconut_2",
                                                          "yogurt"};
// Flying items after the six colours (in colour order).
constexpr std::array<std::string_view, 4> kItemObjects = {"muffin", "cow", "coconut_2", "hatde"};
constexpr size_t kMaxGoals = 6;

// The key a goal is known by: its colour for plain pieces, its object kind otherwise.
std::string GoalKey(const P_Goal_Object& goal) {
    // A goal of object type "match_object" and colour "red" is known as "red", one of object type
    // "cow" as "cow". Stray blanks are trimmed because the key is later compared as text.
    if (board_text::Trim(goal.object_type_Goal_Object) == "match_object")
        return std::string(board_text::Trim(goal.color_Goal_Object));
    return std::string(board_text::Trim(goal.object_type_Goal_Object));
}

template <size_t N>
int IndexIn(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// The flying item of a kind: the piece colours by colour, honey as orange, yogurt as purple,
// the obstacles after the colours.
int ItemIndexOf(std::string_view key) {
    if (key == "honey") return static_cast<int>(TileColor::orange);
    if (key == "yogurt") return static_cast<int>(TileColor::purple);
    // The enum value itself serves as the index, so BuildBossPanel has to fill effect_Move_Color
    // in the order of TileColor.
    if (std::optional<TileColor> color = ParseTileColor(key); color && *color != TileColor::honey)
        return static_cast<int>(*color);
    const int object = IndexIn(kItemObjects, key);
    // "cow" is 1 in kItemObjects and becomes 6 + 1 = 7, after the six colours and muffin. An
    // unknown kind gives -1: GoalSequence then shows no flying item but still deals the damage.
    return object < 0 ? -1 : 6 + object;
}

// The copy comes from the effect controller if there is one, else from a fresh clone; EndCopy
// makes the same choice, so a copy made here has to be ended there. A missing template or parent
// yields null, which callers test first.
tb::Node* CloneAt(const tb::Node* source, tb::Node* parent, tb::Vec3 world) {
    if (!source || !parent) return nullptr;
    if (EffectController* effects = EffectController::effectController) {
        tb::Node* placed = effects->CopyOf(*source, *parent);
        placed->SetWorldPosition(world);
        return placed;
    }
    std::unique_ptr<tb::Node> made = source->Clone();
    made->SetActive(true);
    tb::Node* placed = parent->AddChild(std::move(made));
    placed->SetWorldPosition(world);
    return placed;
}

// A copy made by CloneAt is done: back to the effects' spares when they are there, else destroyed.
void EndCopy(tb::Node& copy) {
    if (EffectController* effects = EffectController::effectController)
        effects->GiveBackNode(copy);
    else
        copy.Destroy();
}

// A new piece for a blocker of this kind, in the colour of the piece it replaces.
Tile* PieceForBlocker(std::string_view kind, TileColor color) {
    PoolingManager* pool = PoolingManager::poolingManager;
    if (!pool) return nullptr;
    // An ice cage goes around an ordinary coloured piece, so it starts from a match piece; other
    // kinds start from a general pooled tile that SetDataTile turns into the blocker.
    if (kind == "ice_cage") return pool->GetTileMatchObjectFromPool(color);
    return pool->GetTileFromPool();
}

}  // namespace

void BossScript::Start() {
    // The mode loader starts first and has set the level's mode.
    const bool isBossLevel = ManagerGame::gameMode == ManagerGame::GameMode::BOSS_BATTLE;
    if (tb::Node* panel = node().Find("Panel")) panel->SetActive(isBossLevel);
    if (!isBossLevel) {
        enabled = false;
        return;
    }
    // Goals and health are both set before GetModeBossItem and ShowHitsLeft run, since the icons
    // and the hit count are worked out from them.
    listGoal = Contance::LIST_GOAL_OBJECT;
    if (healthBar) healthBar->SetActive(true);
    if (Goal_Boss) Goal_Boss->SetActive(true);
    maxHealth = currentHealth = Contance::bossMaxHealth;
    currentPercent = 100;
    defeated_ = false;
    if (textPercent) textPercent->text = "100%";
    if (forground_healthBar) forground_healthBar->fillAmount = 1;
    if (bossAnimation) bossAnimation->SetAnimation(0, std::string(Contance::NGOI), true);
    GetModeBossItem();
    ShowHitsLeft();
}

// Divides the remaining health by the largest goal value and rounds up, as part of a hit still
// costs a whole one: 115 health with a strongest goal of 10 gives 11.5, so 12 hits. Without a
// positive goal value it answers 0, which also avoids a division by zero.
int BossScript::HitsLeft() const {
    int strongest = 0;
    for (const P_Goal_Object& goal : listGoal)
        strongest = std::max(strongest, goal.value_Goal_Object);
    if (strongest <= 0) return 0;
    const float health = std::max(0.f, currentHealth);
    return static_cast<int>(std::ceil(health / static_cast<float>(strongest)));
}

void BossScript::ShowHitsLeft() {
    if (!hitsLeft || !hitsLeft->text) return;
    const int hits = HitsLeft();
    hitsLeft->text->text = hits > 0 ? std::to_string(hits) + (hits == 1 ? " hit" : " hits") : "";
}

void BossScript::OnDestroy() {
    GamePlayController* flow = GamePlayController::gamePlayController;
    // The pointer is cleared only while it still names this script, so a panel registered later by
    // BuildBossPanel keeps its place.
    if (flow && flow->bossScript == this) flow->bossScript = nullptr;
}

tb::Vec3 BossScript::BossPosition() const {
    return boss ? boss->WorldPosition() : node().WorldPosition();
}

void BossScript::GetModeBossItem() {
    if (!Goal_Boss) return;
    if (hitsLeft) {
        // Puts the label to the right of the last icon in use. Icon i stands at (i - 2.5) * 0.72,
        // so three goals end at -0.36 and the label lands at 0.5 * 0.72 + 0.55 = 0.91, measured
        // from Goal_Boss. Adding the positions works because both nodes are children of the panel.
        const size_t shown = std::min(listGoal.size(), Goal_Boss->ChildCount());
        hitsLeft->localPosition =
            Goal_Boss->localPosition +
            tb::Vec3{(static_cast<float>(shown) - 2.5f) * 0.72f + 0.55f, 0, 0};
    }
    for (size_t i = 0; i < listGoal.size() && i < Goal_Boss->ChildCount(); ++i) {
        tb::Node* icon = Goal_Boss->Child(i);
        const std::string key = GoalKey(listGoal[i]);
        icon->SetActive(true);
        // The name is more than a label: HandleEffectGoal searches the icons by it to find the
        // goal of a cleared piece.
        icon->SetName(key);
        if (auto* record = icon->GetComponent<GoalBoss>()) {
            record->value = listGoal[i].value_Goal_Object;
            record->type = listGoal[i].type_Goal_Object;
            record->objectType = listGoal[i].object_type_Goal_Object;
            record->color = listGoal[i].color_Goal_Object;
        }
        std::string picture;
        if (board_text::Trim(listGoal[i].object_type_Goal_Object) == "match_object") {
            if (int c = IndexIn(kIconColors, key); c >= 0) picture = spriteColor[size_t(c)];
        } else if (int o = IndexIn(kIconObjects, key); o >= 0) {
            picture = spriteObject[size_t(o)];
        }
        if (tb::Node* hit = icon->Find("Hit"); hit && hit->text)
            hit->text->text = "-" + std::to_string(listGoal[i].value_Goal_Object);
        tb::Node* image = icon->Find("Icon");
        if (!image) image = icon;
        if (image->sprite) {
            image->sprite->picture = picture;
            image->sprite->visible = !picture.empty();
        }
    }
}

// Turns one cleared piece into one delayed hit. A kind without an icon is ignored, and so is a
// clear after the win.
void BossScript::HandleEffectGoal(std::string_view type, Tile* tile) {
    if (type.empty() || Contance::GAME_WIN || !Goal_Boss || !IsAwake()) return;
    int goalIndex = -1;
    for (size_t i = 0; i < listGoal.size() && i < Goal_Boss->ChildCount(); ++i) {
        // The icon's name just has to contain the kind, and the first icon that fits is taken, so
        // goal order decides between two candidates.
        if (Goal_Boss->Child(i)->name().find(type) != std::string::npos) {
            goalIndex = static_cast<int>(i);
            break;
        }
    }
    if (goalIndex < 0) return;
    // Read now, because the piece may be gone or reused while the item is in the air.
    const tb::Vec3 from = tile ? tile->node().WorldPosition() : BossPosition();
    const int item = ItemIndexOf(type);
    int burst = -1;
    if (type != "honey" && type != "yogurt") {
        // A colour item uses its own index as the burst. An obstacle (item 6 or more) or an
        // unknown kind takes the cleared piece's colour, held within 0 to 5, or 0 without a piece.
        // Honey and yogurt keep -1 and fly without a burst, although their items lie among the
        // colours.
        burst = item >= 0 && item < 6 ? item
                : tile                ? std::clamp(static_cast<int>(tile->Color()), 0, 5)
                                      : 0;
    }
    engine().routines().Start(GoalSequence(std::string(type), from, goalIndex, item, burst),
                              &node());
}

// Two things run side by side: the picture's flight, driven by a tween, and the routine's own wait
// of the same length, after which the damage lands. The damage depends on the wait alone, so a
// missing template costs the picture and not the hit.
tb::Routine BossScript::GoalSequence(std::string key, tb::Vec3 from, int goalIndex, int itemIndex,
                                     int burstIndex) {
    (void)key;
    // Held until the hit lands (or the routine is dropped with its boss).
    const LoadModeGame::GoalDelivery delivery = LoadModeGame::StartGoalDelivery();
    tb::Random& random = engine().random();
    const tb::Vec3 bossAt = BossPosition();
    const tb::Vec3 to{random.Range(bossAt.x + minx, bossAt.x + maxx),
                      random.Range(bossAt.y + miny, bossAt.y + maxy), 0};
    const tb::Vec3 middle{random.Range(-2.4f, 2.4f),
                          random.Range(std::min(from.y, to.y), std::max(from.y, to.y)), 0};
    const tb::Node* itemTemplate =
        itemIndex >= 0 && static_cast<size_t>(itemIndex) < effect_Move_Color.size()
            ? effect_Move_Color[static_cast<size_t>(itemIndex)]
            : nullptr;
    if (tb::Node* flying = CloneAt(itemTemplate, effectParent ? effectParent : &node(), from)) {
        const tb::Node* burstTemplate =
            burstIndex >= 0 && static_cast<size_t>(burstIndex) < effectHitBossColor.size()
                ? effectHitBossColor[static_cast<size_t>(burstIndex)]
                : nullptr;
        // Fetched while the flying copy is still in use: the callback gives that copy back first
        // and then needs the parent for the burst. The callback holds its own values, not this
        // script or the routine's locals.
        tb::Node* parent = flying->parent();
        tb::Engine* eng = &engine();
        engine()
            .tweens()
            .MovePath(*flying, from, middle, to, kFlightSeconds)
            .SetEase(tb::Ease::Linear)
            .OnComplete([flying, burstTemplate, parent, eng, to] {
                EndCopy(*flying);
                if (tb::Node* hit = CloneAt(burstTemplate, parent, to)) {
                    if (hit->particles) hit->particles->Burst(16, eng->random());
                    // One second outlasts the burst's dots, which live 0.6 seconds at the longest,
                    // so the copy is not taken back while they still show.
                    eng->timers().After(
                        1.f, [hit] { EndCopy(*hit); }, hit);
                }
            });
    }
    co_await tb::WaitSeconds{kFlightSeconds};

    if (Goal_Boss && static_cast<size_t>(goalIndex) < Goal_Boss->ChildCount()) {
        tb::Node* icon = Goal_Boss->Child(static_cast<size_t>(goalIndex));
        tb::TweenManager& tweens = engine().tweens();
        // Hits can reach one icon close together. Cancelling the running tween and resetting the
        // scale lets the new pulse start from 1, not from a half-finished one: 0.1 s up, 0.1 s
        // held, 0.1 s down.
        tweens.CancelTarget(*icon);
        icon->localScale = tb::Vec3::One();
        tweens.Scale(*icon, {1.3f, 1.3f, 1}, 0.1f).OnComplete([icon, &tweens] {
            tweens.Scale(*icon, tb::Vec3::One(), 0.1f).SetDelay(0.1f);
        });
    }
    if (static_cast<size_t>(goalIndex) < listGoal.size())
        HandleHealth(
            static_cast<float>(listGoal[static_cast<size_t>(goalIndex)].value_Goal_Object));
}

// Health and percentage are kept side by side, and the percentage decides the win. A hit of 5 on
// 115 health leaves 110 and takes 4.35 off 100, shown as "96%". Once 114 is taken in total, 0.87 %
// is left, which is below 1, so the boss is beaten with 1 health remaining.
void BossScript::HandleHealth(float value) {
    // A beaten boss takes no more hits, and its health stops at 0.
    if (currentHealth <= 0) return;
    currentHealth = std::max(0.f, currentHealth - value);
    currentPercent -= value / maxHealth * 100.f;
    ShowHitsLeft();
    if (currentPercent >= 1) {
        // Half-way percentages go to the even neighbour.
        if (textPercent)
            textPercent->text =
                std::to_string(static_cast<int>(std::nearbyint(currentPercent))) + "%";
        AnimationHitBoss(bossAnimation, Contance::TRUNG_NUOC_QUA, false);
    } else {
        currentPercent = 0;
        if (textPercent) textPercent->text = "0%";
        Contance::GAME_WIN = true;
        // Some health may remain after a win below 1 %, so a late hit can get past the check at
        // the top; without this flag it would start the timers again.
        if (!defeated_) {
            // The defeat plays once, whatever hits were still on their way.
            defeated_ = true;
            tb::Node* bar = healthBar;
            if (bar)
                engine().timers().After(
                    1.f, [bar] { bar->SetActive(false); }, bar);
            AnimationWinOrLose(bossAnimation, Contance::THUA_Boss, true);
            if (tb::Node* body = boss) {
                tb::TweenManager* tweens = &engine().tweens();
                engine().timers().After(
                    3.f,
                    [body, tweens] {
                        tweens->Rotate(*body, {0, 0, -115.f}, 3.f);
                    },
                    body);
            }
        }
    }
    // The bar loses the same share on a scale of 0 to 1, about 0.043 for 5 of 115, and the floor
    // stops a large last hit from making it negative.
    if (forground_healthBar)
        forground_healthBar->fillAmount =
            std::max(0.f, forground_healthBar->fillAmount - value / maxHealth);
}

// Throws one batch. For each blocker a random plain piece is chosen, the blocker takes over its
// cell at once, and the flight from the boss is played afterwards; the replaced piece goes to the
// pool on landing. Nothing happens without a quantity, with no moves left or before the script is
// awake.
void BossScript::BossDropObstacle_Blocker() {
    const P_BossScripts& rule = Contance::bossScripts;
    if (rule.quantity_B <= 0 || ManagerGame::MOVE <= 0 || !IsAwake()) return;
    AnimationHitBoss(bossAnimation, Contance::TUNG_VAT_CAN, false);
    // Holds the cells taken by this batch, so that GetRandomGrid does not hand out one twice.
    listGridTemp.clear();
    const std::string kind(board_text::Trim(rule.object_type_B));
    const float bossY = BossPosition().y;
    // Every blocker takes a listed cell of its own, so a drop never throws more blockers than
    // there are listed cells, whatever quantity the level asks for.
    const size_t throws =
        std::min(static_cast<size_t>(rule.quantity_B), Contance::LIST_INDEX_BLOCKER.size());
    // A quantity of 5 with 3 listed cells makes 3 rounds. A round that finds no cell or gets no
    // piece is skipped before the interceptor and the timer, so those two stay paired.
    for (size_t i = 0; i < throws; ++i) {
        Grid* grid = GetRandomGrid(Contance::LIST_INDEX_BLOCKER);
        // No usable cell: this blocker is not thrown.
        if (!grid || !grid->tile) continue;
        Tile* old = grid->tile;
        Tile* fresh = PieceForBlocker(kind, old->Color());
        if (!fresh) continue;
        // Set before SetDataTile, which reads the colour back from the piece and builds the new
        // data with it.
        fresh->tileData.tileColor = old->Color();
        SetDataTile(fresh, kind);
        // Of the four kinds the ice cage is the match piece, so its first child is hidden in
        // flight; MoveObstruction and Done_Move both show it again.
        if (fresh->Type() == TileType::match_object) {
            if (tb::Node* first = fresh->node().Child(0)) first->SetActive(false);
        }
        // The target is read while the old piece still stands in the cell. Clearing its grid marks
        // it as free, and the timer checks that before pooling it: a piece that has a cell again
        // by then is left alone.
        const tb::Vec3 end = old->node().WorldPosition();
        old->grid = nullptr;
        grid->SetTile(fresh, false);
        fresh->node().SetWorldPosition({0, bossY + 1.5f, -9.f});
        MoveObstruction(fresh, {0, bossY + 0.8f, fresh->node().WorldPosition().z}, end);
        if (GamePlayController* flow = GamePlayController::gamePlayController)
            flow->AddInterceptor();
        // A blast may take the blocker during its flight, and the replaced piece, once parked,
        // belongs to the pool: both are looked up again when the flight ends.
        engine().timers().After(
            kDropSettleSeconds,
            [this, landing = PieceRef(fresh), replaced = PieceRef(old), grid] {
                Tile* gone = replaced.get();
                Done_Move(landing.OnCell(grid), gone && !gone->grid ? gone : nullptr);
            },
            &node());
    }
    listGridTemp.clear();
}

// Draws listed cells at random, with repeats, until one fits or 200 tries are used up. Null can
// therefore also mean that the tries ran out, not just that no listed cell is usable.
Grid* BossScript::GetRandomGrid(const std::vector<Index>& list) {
    if (list.empty()) return nullptr;
    MapController* map = piece_services::Map();
    if (!map) return nullptr;
    tb::Random& random = engine().random();
    for (int attempt = 0; attempt < kMaxCellPicks; ++attempt) {
        const Index& at = list[static_cast<size_t>(random.Range(static_cast<int>(list.size())))];
        // A column past the width must be refused before the index is formed, or it would slip
        // into the next row: with a width of 9, row 2 and column 4 give 22, but column 9 would
        // give 27, the start of row 3.
        if (at.row < 0 || at.col < 0 || at.col >= Contance::width) continue;
        const long index = static_cast<long>(Contance::width) * at.row + at.col;
        if (index >= static_cast<long>(map->gridList.size())) continue;
        Grid* grid = map->gridList[static_cast<size_t>(index)];
        if (!grid || grid->IsNull()) continue;
        if (std::find(listGridTemp.begin(), listGridTemp.end(), grid) != listGridTemp.end())
            continue;
        // Plain match pieces without a modifier are the ones that may be replaced, so obstacles
        // and pieces already caged stay as they are.
        const Tile* piece = grid->tile;
        if (!piece || piece->Type() != TileType::match_object ||
            piece->Modifier() != TileData::TileModifierType::none)
            continue;
        listGridTemp.push_back(grid);
        return grid;
    }
    return nullptr;
}

// Sets the blocker data first and the pictures second, so the render calls see the finished piece.
// A kind that is not listed returns early and leaves the piece unchanged.
void BossScript::SetDataTile(Tile* tile, std::string_view kind) {
    if (!tile) return;
    const int32_t data = Contance::bossScripts.data_B;
    const TileColor color = tile->Color();
    using Modifier = TileData::TileModifierType;
    if (kind == "sugar") {
        tile->SetTileData(TileData(TileType::sugar, Modifier::none, color, data));
    } else if (kind == "muffin") {
        tile->SetTileData(TileData(TileType::muffin, Modifier::none, color, data));
    } else if (kind == "yogurt") {
        tile->SetTileData(TileData(TileType::yogurt, Modifier::none, color, data));
    } else if (kind == "ice_cage") {
        tile->SetTileData(TileData(TileType::match_object, Modifier::none, color, data));
        // The cage is a modifier on a match piece and has to come after SetTileData, which is
        // given a modifier of none.
        tile->SetTileModifierType("ice_cage");
    } else {
        return;
    }
    if (TileSpawner* pieces = piece_services::PieceFactory()) {
        // A pooled piece may still wear the overlay of its last use.
        if (tile->enhanceRender) tile->enhanceRender->visible = false;
        pieces->SetTileMainRender(tile, TileColorName(color));
        pieces->SetTileEnhanceRender(tile);
    }
}

// Flies the blocker along a bent path whose depth runs from the boss's -9 through -4.5 to that of
// the cell. The bend's height stays between the two ends, whichever is higher, hence min and max.
void BossScript::MoveObstruction(Tile* obj, tb::Vec3 start, tb::Vec3 end) {
    if (!obj) return;
    tb::Random& random = engine().random();
    const tb::Vec3 middle{random.Range(-1.f, 1.f),
                          random.Range(std::min(start.y, end.y), std::max(start.y, end.y)), -4.5f};
    tb::Node* piece = &obj->node();
    engine()
        .tweens()
        .MovePath(*piece, start, middle, end, kDropSeconds)
        .SetEase(tb::Ease::Linear)
        .OnComplete([piece] {
            if (tb::Node* first = piece->Child(0)) first->SetActive(true);
        });
}

// Runs at the end of a throw even when the blocker was lost on the way and obj is null: the
// interceptor added for it must still be removed, or the count would stay raised.
void BossScript::Done_Move(Tile* obj, Tile* old) {
    if (obj) {
        // The settle delay of 1.01 s falls just after the 1 s flight, so the tween is over and
        // cannot overwrite this snap to the local origin.
        obj->node().localPosition = {0, 0, 0};
        if (tb::Node* first = obj->node().Child(0)) first->SetActive(true);
    }
    if (old && PoolingManager::poolingManager) PoolingManager::poolingManager->AddTileToPool(old);
    GamePlayController* flow = GamePlayController::gamePlayController;
    if (!flow) return;
    flow->RemoveInterceptor();
    if (flow->mapController) flow->mapController->isProcessing = true;
    flow->cascadeFlag = true;
}

void BossScript::AnimationHitBoss(tb::SkeletonAnimation* obj, std::string_view name, bool loop) {
    (void)loop;  // a hit always plays once and settles back into idling
    // A hit that arrives while this animation is playing does not restart it, so a quick series
    // does not jerk back to the first frame.
    if (!obj || obj->CurrentAnimationName() == name) return;
    obj->SetAnimation(0, std::string(name), false);
    obj->AddAnimation(0, std::string(Contance::NGOI), true, 0);
}

void BossScript::AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name, bool loop) {
    // Unlike after a hit, no idling is queued here, so a looping defeat stays on.
    if (!obj || obj->CurrentAnimationName() == name) return;
    obj->SetAnimation(0, std::string(name), loop);
}

// --- scene -----------------------------------------------------------------------------------

namespace {

// Follows the order of the flying colour items, from blue to yellow, because HandleEffectGoal uses
// one index for both.
constexpr std::array<int, 6> kBurstColors = {0x4cc3ff, 0x7be04a, 0xff8c16,
                                             0xb25cff, 0xff4f6a, 0xffd23a};

tb::Node* MakeSprite(tb::Node& parent, const std::string& name, const std::string& picture,
                     tb::Vec3 position, tb::Vec2 size, int layer, int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = position;
    node->sortingLayer = layer;
    node->sortingOrder = order;
    node->AddSprite(picture).size = size;
    return node;
}

}  // namespace

// Builds the nodes and gives the script pointers to them; the level's values come later, in Start.
// Flying items and bursts are patterns under `templates` that CloneAt copies. The copies go under
// BossEffects, a child of root, and so do not depend on the panel being shown.
BossScript* BuildBossPanel(tb::Node& root, tb::Node& templates, GamePlayController& flow) {
    tb::Node* mode = root.CreateChild("BossMode");
    auto* script = mode->AddComponent<BossScript>();
    tb::Node* panel = mode->CreateChild("Panel");
    panel->SetActive(false);  // shown when a boss level starts

    // The boss stands at the right, above the board; the bar and the goals to its left.
    tb::Node* boss = panel->CreateChild("Boss");
    boss->localPosition = {2.7f, 3.75f, 0};
    tb::Node* body = boss->CreateChild("Body");
    // Raised by half of its 2.1 height above the boss node. The defeat turns the boss node, not
    // this one, so the picture swings about a point 1.05 below its own position.
    body->localPosition = {0, 1.05f, 0};
    body->sortingLayer = SortingLayer::UI;
    body->sortingOrder = 1;
    auto* anim = body->AddComponent<tb::SkeletonAnimation>();
    anim->skeletonName = "boss";
    anim->SetPicturePrefix("char_boss");
    anim->SetSize({2.1f, 2.1f});
    script->boss = boss;
    script->bossAnimation = anim;

    tb::Node* bar = panel->CreateChild("HealthBar");
    bar->localPosition = {-1.3f, 5.0f, 0};
    MakeSprite(*bar, "Frame", "boss_health_frame", {0, 0, 0}, {4.0f, 0.5f}, SortingLayer::UI, 1);
    tb::Node* fill = bar->CreateChild("Fill");
    fill->sortingLayer = SortingLayer::UI;
    fill->sortingOrder = 2;
    tb::ImageRenderer& image = fill->AddImage("boss_health_fill");
    image.size = {4.0f, 0.5f};  // the fill shares the frame's canvas
    image.fill = tb::FillMethod::Horizontal;
    tb::Node* percent = bar->CreateChild("Percent");
    percent->sortingLayer = SortingLayer::UI;
    percent->sortingOrder = 3;
    tb::TextRenderer& text = percent->AddText("100%");
    text.size = 0.36f;
    text.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
    script->healthBar = bar;
    script->forground_healthBar = &image;
    script->textPercent = &text;

    tb::Node* goals = panel->CreateChild("Goal_Boss");
    goals->localPosition = {-1.3f, 4.15f, 0};
    for (size_t i = 0; i < kMaxGoals; ++i) {
        // The icons are made in advance and left off; GetModeBossItem turns on one per goal and
        // renames it. Their order as children is the goal index.
        tb::Node* icon = goals->CreateChild("Goal");
        icon->localPosition = {(static_cast<float>(i) - 2.5f) * 0.72f, 0, 0};
        icon->SetActive(false);
        icon->AddComponent<GoalBoss>();
        MakeSprite(*icon, "Icon", "", {0, 0, 0}, {0.62f, 0.62f}, SortingLayer::UI, 2);
        // What a piece of this kind does to the boss: the health it takes.
        tb::Node* hit = icon->CreateChild("Hit");
        hit->localPosition = {0, -0.42f, 0};
        hit->sortingLayer = SortingLayer::UI;
        hit->sortingOrder = 3;
        tb::TextRenderer& hitText = hit->AddText("");
        hitText.size = 0.3f;
        hitText.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
    }
    // How many hits of the strongest kind would still beat the boss.
    tb::Node* hitsLeft = panel->CreateChild("HitsLeft");
    hitsLeft->localPosition = {0, 0, 0};  // after the level's goal icons, once they are known
    hitsLeft->sortingLayer = SortingLayer::UI;
    hitsLeft->sortingOrder = 3;
    tb::TextRenderer& hitsText = hitsLeft->AddText("");
    hitsText.color = tb::Color::Rgb(0xfff3c4);
    hitsText.size = 0.32f;
    hitsText.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
    script->hitsLeft = hitsLeft;
    script->Goal_Boss = goals;

    script->spriteColor = {"piece_red",  "piece_yellow", "piece_green",
                           "piece_blue", "piece_orange", "piece_purple"};
    script->spriteObject = {"order_icon_honey", "obstacle_muffin_1", "obstacle_cow_base",
                            "obstacle_coconut_2", "obstacle_yogurt"};

    // Flying items: the six colours, then the obstacles.
    std::vector<std::string> items;
    // The order of pushing is the index ItemIndexOf returns: blue 0 to yellow 5, then muffin 6,
    // cow 7, coconut_2 8 and hatde 9. A new obstacle belongs at the end, both here and in
    // kItemObjects.
    for (const char* color : {"blue", "green", "orange", "purple", "red", "yellow"})
        items.push_back(std::string("piece_") + color);
    for (const char* obstacle :
         {"obstacle_muffin_1", "obstacle_cow_base", "obstacle_coconut_2", "obstacle_hatde"})
        items.push_back(obstacle);
    for (const std::string& picture : items) {
        tb::Node* flying = MakeSprite(templates, "BossItem_" + picture, picture, {}, {0.7f, 0.7f},
                                      SortingLayer::Effect, 5);
        script->effect_Move_Color.push_back(flying);
    }
    for (int color : kBurstColors) {
        tb::Node* burst = templates.CreateChild("BossHit");
        burst->sortingLayer = SortingLayer::Effect;
        burst->sortingOrder = 6;
        tb::ParticleEmitter& particles = burst->AddParticles();
        particles.picture = "fx_dot";
        particles.startColor = tb::Color::Rgb(color);
        particles.endColor = tb::Color::Rgb(color, 0);
        particles.sizeStart = 0.45f;
        particles.lifeMin = 0.3f;
        particles.lifeMax = 0.6f;
        script->effectHitBossColor.push_back(burst);
    }
    script->effectParent = root.CreateChild("BossEffects");

    // From here on the flow can reach the script; OnDestroy takes the pointer back.
    flow.bossScript = script;
    return script;
}
