/*
 * Places popsicles under the board's cells, notices when no ice is left over one, and flies it to
 * the goal icon, where it is counted. BuildPopsiclePanel must run first, since it supplies the
 * template, map and panel nodes the controller works with; Start then loads the count, and
 * CreateNewPopsicle lays out one level entry at a time. HandlePopsicle starts a win, which passes
 * through MoveObjectCollected and ScaleItem on timers. The count drops only at the end of that
 * chain, and the landing that brings it to zero sets the win flag and sends the eater away.
 */
#include "modes/popsicle_controller.h"

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_text.h"
#include "board/game_constants.h"
#include "board/grid.h"
#include "board/layers.h"
#include "engine/map_controller.h"
#include "modes/load_mode_game.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

using Shape = Popsicle::PopsicleType;

// Drawn under the ice layer until won.
constexpr int kUnderIceLayer = SortingLayer::GridStatic + 1;
// World x at which the eater's walk ends after the last popsicle is counted.
constexpr float kLeaveX = -10.f;

// The parts are views into `text`, so its characters must outlive them. Empty parts are kept:
// "a__b" gives "a", "" and "b", and an empty text gives one empty part, so the result always has
// at least one element.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// The whole text must be a number: "", "4a", "+4" and values too large for an int all fail and
// leave `out` as it was. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(std::string_view text, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// The values must match the PopsicleType numbers, because CreateNewPopsicle casts them straight to
// that enum. std::less<> lets ShapeOf look up a string_view without building a string.
const std::map<std::string, int, std::less<>>& ShapeMap() {
    static const std::map<std::string, int, std::less<>> shapes = {
        {"set_1x1", 0}, {"set_2x2", 1}, {"set_3x3", 2}, {"set_4x4", 3},
        {"set_1x2", 4}, {"set_2x1", 5}, {"set_2x4", 6}, {"set_4x2", 7},
    };
    return shapes;
}

// Nothing checks the range here: the shape tables have kShapeCount entries in enum order, so a new
// shape needs a new entry in each of them.
size_t ShapeIndex(Shape shape) {
    return static_cast<size_t>(shape);
}

}  // namespace

// --- one popsicle ----------------------------------------------------------------------------

const std::array<tb::Vec3, Popsicle::kShapeCount> Popsicle::SCALE = {
    tb::Vec3{1, 1, 1}, tb::Vec3{2, 2, 1}, tb::Vec3{3, 3, 1}, tb::Vec3{4, 4, 1},
    tb::Vec3{1, 1, 1}, tb::Vec3{1, 1, 1}, tb::Vec3{2, 2, 1}, tb::Vec3{2, 2, 1}};
// Only the wide shapes are turned. They reuse the one-wide, two-high box of the tall shapes, laid
// on its side by 270 degrees.
const std::array<tb::Vec3, Popsicle::kShapeCount> Popsicle::ROTATION = {
    tb::Vec3{0, 0, 0}, tb::Vec3{0, 0, 0},   tb::Vec3{0, 0, 0}, tb::Vec3{0, 0, 0},
    tb::Vec3{0, 0, 0}, tb::Vec3{0, 0, 270}, tb::Vec3{0, 0, 0}, tb::Vec3{0, 0, 270}};
// Puts the box's corner where the shape's cells begin, measured from the centre of the bottom-left
// cell. A 270 degree turn swings the box below its origin, so the wide shapes start higher: for
// 4x2 the box spans y -2 to 0 after scale and turn, and adding 1.5 gives -0.5 to 1.5, which is two
// rows.
const std::array<tb::Vec3, Popsicle::kShapeCount> Popsicle::POSITION = {
    tb::Vec3{-0.5f, -0.5f, 0}, tb::Vec3{-0.5f, -0.5f, 0}, tb::Vec3{-0.5f, -0.5f, 0},
    tb::Vec3{-0.5f, -0.5f, 0}, tb::Vec3{-0.5f, -0.5f, 0}, tb::Vec3{-0.5f, 0.5f, 0},
    tb::Vec3{-0.5f, -0.5f, 0}, tb::Vec3{-0.5f, 1.5f, 0}};

const std::array<tb::Vec2, Popsicle::kShapeCount> Popsicle::SIZE = {
    tb::Vec2{1, 1}, tb::Vec2{2, 2}, tb::Vec2{3, 3}, tb::Vec2{4, 4},
    tb::Vec2{1, 2}, tb::Vec2{2, 1}, tb::Vec2{2, 4}, tb::Vec2{4, 2}};

// On the board the size is divided by the scale of `render`, which multiplies it back: 4x2 with
// scale 2 gives 2 by 1, drawn as 4 by 2.
tb::Vec2 Popsicle::PictureSize(PopsicleType shape, bool collected) {
    const tb::Vec2 cells = SIZE[ShapeIndex(shape)];
    if (!collected) {
        const float scale = SCALE[ShapeIndex(shape)].x;  // the same across and up
        return {cells.x / scale, cells.y / scale};
    }
    // Flying, it keeps its proportions within one cell, under the won popsicle's scale.
    const tb::Vec2 fit =
        cells.x >= cells.y ? tb::Vec2{1, cells.y / cells.x} : tb::Vec2{cells.x / cells.y, 1};
    // HandlePopsicle shrinks `render` to half height for shapes that are not square, so the height
    // is doubled here to cancel that. For 1x2 the fit is 0.5 by 1, stored as 0.5 by 2 and drawn as
    // 0.5 by 1 at the end of the flight.
    return IsSquare(shape) ? fit : tb::Vec2{fit.x, fit.y * 2};
}

bool Popsicle::IsSquare(PopsicleType shape) {
    return shape == PopsicleType::SET_1x1 || shape == PopsicleType::SET_2x2 ||
           shape == PopsicleType::SET_3x3 || shape == PopsicleType::SET_4x4;
}

// The order matters: SetRender lays the picture out from popsicleType and creates `render` if
// needed, and the three transform setters do nothing without `render`. The cell list is emptied,
// so cells must be added after this call.
void Popsicle::SetProperties(PopsicleType shape, const std::string& sprite) {
    SetPopsicleType(shape);
    SetRender(sprite, true);
    SetScale(SCALE[ShapeIndex(shape)]);
    SetRotation(ROTATION[ShapeIndex(shape)]);
    SetPosition(POSITION[ShapeIndex(shape)]);
    gridList.clear();
}

void Popsicle::SetRender(const std::string& sprite, bool enable) {
    if (!render) render = node().Find("render");
    if (!render) render = node().CreateChild("render");
    // `render` hangs from the shape's bottom-left corner, one cell square or one wide and two
    // high before its scale and turn; the picture sits in its middle, turned back upright.
    if (!picture) picture = render->Find("picture");
    if (!picture) picture = render->CreateChild("picture");
    const bool square = IsSquare(popsicleType);
    picture->localPosition = {0.5f, square ? 0.5f : 1.f, 0};
    // The opposite angle cancels the turn of `render`, so the art of a wide shape is drawn
    // upright, not on its side.
    picture->localEulerAngles = ROTATION[ShapeIndex(popsicleType)] * -1.f;
    picture->sortingLayer = kUnderIceLayer;
    if (!picture->sprite) picture->AddSprite("");
    picture->sprite->picture = sprite;
    picture->sprite->size = PictureSize(popsicleType, false);
    picture->sprite->visible = enable;
}

tb::SpriteRenderer* Popsicle::Picture() const {
    return picture ? picture->sprite.get() : nullptr;
}

void Popsicle::SetScale(tb::Vec3 scale) {
    if (render) render->localScale = scale;
}

void Popsicle::SetRotation(tb::Vec3 euler) {
    if (render) render->localEulerAngles = euler;
}

void Popsicle::SetPosition(tb::Vec3 position) {
    if (render) render->localPosition = position;
}

// --- the controller --------------------------------------------------------------------------

int PopsicleController::ShapeOf(std::string_view key) {
    const auto& shapes = ShapeMap();
    const auto found = shapes.find(key);
    return found == shapes.end() ? -1 : found->second;
}

void PopsicleController::Start() {
    // The mode loader starts first and has set the level's mode.
    const bool isPopsicleLevel = ManagerGame::gameMode == ManagerGame::GameMode::POPSICLE;
    if (panel) panel->SetActive(isPopsicleLevel);
    // CreateNewPopsicle lowers this count for unknown shapes, so it has to run after Start;
    // otherwise this line would overwrite the correction.
    posicleCollect = Contance::popsiclesToCollect;
    leaving_ = false;
    if (countPopsicle) countPopsicle->text = std::to_string(posicleCollect);
    if (popsicleAnimation) popsicleAnimation->SetAnimation(0, std::string(Contance::NGOI), true);
}

// Reads the second part of the text as columns, then rows: "set_2x4" gives width 2 and height 4.
// Anything malformed or below 1 leaves both at 1, never just one of them changed.
void PopsicleController::GetPopsicleSize(std::string_view data, int& width, int& height) {
    width = 1;
    height = 1;
    const std::vector<std::string_view> parts = Split(board_text::Trim(data), '_');
    if (parts.size() < 2) return;
    const std::vector<std::string_view> size = Split(parts[1], 'x');
    if (size.size() != 2) return;
    int w = 1, h = 1;
    if (!ParseInt(size[0], w) || !ParseInt(size[1], h) || w < 1 || h < 1) return;
    width = w;
    height = h;
}

Popsicle* PopsicleController::CreateNewPopsicle(const P_Popsicle& entry) {
    if (entry.type_Popsicle.empty() || entry.data_Popsicle.empty() || !popsicleTemplate)
        return nullptr;
    const std::string_view data = board_text::Trim(entry.data_Popsicle);
    const std::vector<std::string_view> parts = Split(data, '_');
    // Only the second part of the data picks the shape; the first is replaced by "set_". Without a
    // second part the key is just "set_", which matches no shape.
    const std::string key = "set_" + std::string(parts.size() > 1 ? parts[1] : "");
    const int shape = ShapeOf(key);
    if (shape < 0) {
        // A shape the game does not know has no picture and no cells: it is left out, and the
        // count of popsicles to win does not wait for it.
        ZorbDebug::LogError("popsicle shape \"" + std::string(data) + "\" at " +
                            std::to_string(entry.col_Popsicle) + "_" +
                            std::to_string(entry.row_Popsicle) + " is unknown");
        if (posicleCollect > 0) --posicleCollect;
        if (countPopsicle) countPopsicle->text = std::to_string(posicleCollect);
        return nullptr;
    }

    std::unique_ptr<tb::Node> copy = popsicleTemplate->Clone();
    copy->SetActive(true);
    copy->localPosition = {};
    Popsicle* popsicle = copy->GetComponent<Popsicle>();
    if (!popsicle) return nullptr;
    // The template's component has neither pointer set by BuildPopsiclePanel, so they are looked
    // up inside the copy. If a child is not found, SetRender creates it.
    popsicle->render = copy->Find("render");
    popsicle->picture = popsicle->render ? popsicle->render->Find("picture") : nullptr;
    tb::Node* placed = node().AddChild(std::move(copy));
    (void)placed;

    const auto type = static_cast<Popsicle::PopsicleType>(shape);
    popsicle->SetPopsicleType(type);
    popsicle->SetProperties(type, popsicleSprites[static_cast<size_t>(shape)]);

    int width = 1, height = 1;
    GetPopsicleSize(data, width, height);
    const int c = entry.col_Popsicle;
    // The entry names the top row of the popsicle, while its node hangs from the bottom-left cell.
    // With row 5 and height 4, bottom is 2 and the cells are rows 2 to 5.
    const int bottom = entry.row_Popsicle + 1 - height;
    MapController* map = mapController;
    if (map) {
        // Without an anchor cell the popsicle stays under the controller's node, but the cells
        // that do exist are still listed below.
        if (Grid* anchor = map->GetGrid(c, bottom)) {
            SetPopsicle(anchor, popsicle);
            anchor->hasPopsicle = true;
        }
        for (int k = 0; k < width; ++k)
            for (int row = bottom; row <= entry.row_Popsicle; ++row)
                if (Grid* grid = map->GetGrid(c + k, row)) popsicle->AddGridToList(grid);
    }
    return popsicle;
}

void PopsicleController::SetPopsicle(Grid* grid, Popsicle* popsicle) {
    try {
        tb::Node& obj = popsicle->node();
        // The local position and scale are reset after the move to the cell, because the offsets
        // in POSITION count from the cell's centre at scale one.
        obj.SetParent(&grid->node(), false);
        obj.localPosition = {};
        obj.localScale = tb::Vec3::One();
        grid->_popsicle = popsicle;
    } catch (const std::exception& error) {
        ZorbDebug::LogError(error.what());
    }
}

void PopsicleController::HandlePopsicle(Grid* /*grid*/) {
    if (ManagerGame::gameMode != ManagerGame::GameMode::POPSICLE || !IsAwake()) return;
    // A copy: popsicles won in this pass leave the list without the pass skipping the next one.
    const std::vector<Popsicle*> pass = popsicleList;
    for (Popsicle* popsicle : pass) {
        if (!popsicle) continue;
        // An empty cell list must not count as uncovered, or a popsicle without cells would be won
        // on the first pass.
        if (!popsicle->collected && !popsicle->gridList.empty()) {
            bool covered = false;
            for (const Grid* grid : popsicle->gridList) {
                if (grid && grid->gridData.gridDynamicType == GridData::GridDynamicType::ICE_GRID) {
                    covered = true;
                    break;
                }
            }
            // A single ice cell is enough to hold it back: a 2x2 with three cells cleared and one
            // still iced stays on the board.
            popsicle->collected = !covered;
        }
        if (!popsicle->collected) continue;

        tb::Node& obj = popsicle->node();
        if (popsicle->picture) popsicle->picture->sortingLayer = SortingLayer::Effect;
        if (popsicle->stars) {
            std::unique_ptr<tb::Node> sparkle = popsicle->stars->Clone();
            sparkle->SetActive(true);
            // The sparkle hangs from the controller, not from the popsicle, so it does not move
            // with it or go when it is destroyed 0.8 seconds into the flight.
            tb::Node* shown = node().AddChild(std::move(sparkle));
            shown->SetWorldPosition(obj.WorldPosition());
            // The particles live at most 1 second, so all 20 are gone well before the node is
            // destroyed after 3.
            if (shown->particles) shown->particles->Burst(20, engine().random());
            engine().timers().After(
                3.f, [shown] { shown->Destroy(); }, shown);
        }
        // The cells no longer hold it: it is on its way to the eater.
        for (Grid* grid : popsicle->gridList)
            if (grid && grid->_popsicle == popsicle) {
                // SetPopsicle records the popsicle on its anchor cell alone, so the other cells of
                // a large shape fail the test above and keep their values.
                grid->_popsicle = nullptr;
                grid->hasPopsicle = false;
            }
        MoveObjectCollected(obj, popsicle->popsicleType);
        if (popsicle->render) {
            // Square shapes keep their height on the way; the others are squashed to half.
            const bool full = Popsicle::IsSquare(popsicle->popsicleType);
            // Takes 0.7 seconds, the same as the flight: 0.2 before the move to the icon starts
            // and 0.5 for the move itself.
            engine().tweens().Scale(*popsicle->render,
                                    full ? tb::Vec3{1, 1, 1} : tb::Vec3{1, 0.5f, 1}, 0.7f);
            engine().tweens().Rotate(*popsicle->render, {0, 0, 0}, 0.1f);
        }
        if (tb::SpriteRenderer* sprite = popsicle->Picture()) {
            sprite->size = Popsicle::PictureSize(popsicle->popsicleType, true);
            engine().tweens().Rotate(*popsicle->picture, {0, 0, 0}, 0.1f);
        }
        // Off the list, it cannot be launched a second time by a later pass, nor be reached there
        // after its node is destroyed.
        std::erase(popsicleList, popsicle);
    }
}

void PopsicleController::MoveObjectCollected(tb::Node& obj, Popsicle::PopsicleType shape) {
    tb::TweenManager& tweens = engine().tweens();
    tb::Node* moving = &obj;
    tweens.Scale(obj, {1.2f, 1.2f, 1.2f}, 0.1f);
    const tb::Vec3 at = obj.WorldPosition();
    const tb::TweenId drop = tweens.Move(obj, {at.x, at.y - 0.5f, 0}, 0.25f).id();

    tb::Vec3 target = item ? item->WorldPosition() : tb::Vec3{};
    // The wide shapes hold `render` higher above their node than the others do (0.5 and 1.5, not
    // -0.5), so the node aims lower to bring the picture nearer to the icon.
    if (shape == Popsicle::PopsicleType::SET_2x1) target = {target.x, target.y - 0.5f, 1};
    if (shape == Popsicle::PopsicleType::SET_4x2) target = {target.x, target.y - 1.0f, 1};
    engine().timers().After(
        0.2f,
        [moving, drop, target, &tweens] {
            if (SoundController::sound) SoundController::sound->Play("ice_cream");
            // The drop lasts 0.25 seconds and is still running at 0.2; left alone, it would set
            // the position at the same time as the move to the icon.
            tweens.Cancel(drop);
            tweens.Scale(*moving, tb::Vec3::One(), 0.5f);
            tweens.Move(*moving, target, 0.5f);
        },
        moving);
    // The popsicle counts once it reaches the eater; the goal waits for it until then.
    engine().timers().After(
        0.8f,
        [this, moving, delivery = LoadModeGame::StartGoalDelivery()]() mutable {
            AnimationStatePopsicle(popsicleAnimation, Contance::AN_KEM, false);
            // ScaleItem takes a delivery of its own before this one is released, so the goal has
            // no gap between the landing and the count in which nothing is pending.
            ScaleItem();
            moving->Destroy();
            delivery.reset();
        },
        moving);
}

void PopsicleController::ScaleItem() {
    tb::Node* icon = item;
    if (icon) engine().tweens().Scale(*icon, {0.7f, 0.7f, 0.7f}, 0.1f);
    engine().timers().After(
        0.1f,
        [this, icon, delivery = LoadModeGame::StartGoalDelivery()]() mutable {
            // Ends when this call returns, with the popsicle counted.
            const LoadModeGame::GoalDelivery landed = std::move(delivery);
            if (icon) engine().tweens().Scale(*icon, tb::Vec3::One(), 0.1f);
            --posicleCollect;
            if (countPopsicle) countPopsicle->text = std::to_string(posicleCollect);
            // Only the landing that uses up the count goes on. From 2, the first landing leaves 1
            // and returns, and the second leaves 0 and continues; leaving_ keeps the ending from
            // running twice.
            if (posicleCollect >= 1 || leaving_) return;
            leaving_ = true;
            // Called before GAME_WIN is set here, so if the flag was still false no DI animation
            // is queued behind this one; the timer below starts it a second later, together with
            // the walk.
            AnimationWinOrLose(popsicleAnimation, Contance::THANG, true);
            if (icon) icon->SetActive(false);
            Contance::GAME_WIN = true;
            tb::Node* eater = ObjectPopsicle;
            if (!eater) return;
            engine().timers().After(
                1.f,
                [this, eater] {
                    if (popsicleAnimation)
                        popsicleAnimation->SetAnimation(0, std::string(Contance::DI), true);
                    const tb::Vec3 at = eater->WorldPosition();
                    engine()
                        .tweens()
                        .MoveAtSpeed(*eater, {kLeaveX, at.y, 0}, 1.f)
                        .SetEase(tb::Ease::Linear);
                },
                eater);
        },
        &node());
}

void PopsicleController::AnimationStatePopsicle(tb::SkeletonAnimation* obj, std::string_view name,
                                                bool loop) {
    // If the animation is already current, it is neither restarted nor queued again, so popsicles
    // landing close together share one run. NGOI follows it as the resting loop.
    if (!obj || obj->CurrentAnimationName() == name) return;
    obj->SetAnimation(0, std::string(name), loop);
    obj->AddAnimation(0, std::string(Contance::NGOI), true, 0);
}

void PopsicleController::AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name,
                                            bool loop) {
    if (!obj || obj->CurrentAnimationName() == name) return;
    obj->SetAnimation(0, std::string(name), loop);
    // Here the follow-up depends on GAME_WIN at the moment of the call, not on the name passed in.
    if (Contance::GAME_WIN) obj->AddAnimation(0, std::string(Contance::DI), true, 0);
}

void PopsicleController::Popsicle_Lose() {
    AnimationWinOrLose(popsicleAnimation, Contance::THUA, true);
}

// --- scene -----------------------------------------------------------------------------------

void BuildPopsiclePanel(tb::Node& root, tb::Node& templates, PopsicleController& popsicles,
                        MapController& map) {
    tb::Node* panel = root.CreateChild("PopsicleMode");
    panel->SetActive(false);  // shown when a popsicle level starts

    tb::Node* eater = panel->CreateChild("PopsicleEater");
    eater->localPosition = {2.7f, 4.55f, 0};
    eater->sortingLayer = SortingLayer::UI;
    eater->sortingOrder = 1;
    auto* anim = eater->AddComponent<tb::SkeletonAnimation>();
    anim->skeletonName = "popsicle_character";
    anim->SetPicturePrefix("char_popsicle_eater");
    anim->SetSize({2.0f, 2.0f});

    tb::Node* icon = panel->CreateChild("PopsicleIcon");
    icon->localPosition = {-1.6f, 4.5f, 0};
    icon->sortingLayer = SortingLayer::UI;
    icon->sortingOrder = 2;
    icon->AddSprite(popsicles.popsicleSprites[0]).size = {0.9f, 0.9f};

    tb::Node* count = panel->CreateChild("PopsicleCount");
    count->localPosition = {-0.5f, 4.5f, 0};
    count->sortingLayer = SortingLayer::UI;
    count->sortingOrder = 3;
    tb::TextRenderer& text = count->AddText("0");
    text.size = 0.7f;
    text.outline = tb::Color::Rgb(0x5a2a12, 0.9f);

    tb::Node* stars = templates.CreateChild("PopsicleStars");
    stars->sortingLayer = SortingLayer::Effect;
    tb::ParticleEmitter& sparkle = stars->AddParticles();
    sparkle.picture = "fx_spark";
    sparkle.startColor = tb::Color::Rgb(0xfff3a0);
    sparkle.lifeMin = 0.5f;
    sparkle.lifeMax = 1.0f;

    tb::Node* popsicle = templates.CreateChild("Popsicle");
    auto* shape = popsicle->AddComponent<Popsicle>();
    // HandlePopsicle clones this node for each win, so the template itself is never shown or used
    // up.
    shape->stars = stars;
    tb::Node* render = popsicle->CreateChild("render");
    tb::Node* picture = render->CreateChild("picture");
    picture->sortingLayer = kUnderIceLayer;
    // Hidden until SetRender gives the copy its picture and turns it on.
    picture->AddSprite("").visible = false;

    // CreateNewPopsicle returns nullptr as long as this is unset.
    popsicles.popsicleTemplate = popsicle;
    popsicles.mapController = &map;
    popsicles.countPopsicle = &text;
    popsicles.item = icon;
    popsicles.ObjectPopsicle = eater;
    popsicles.popsicleAnimation = anim;
    popsicles.panel = panel;
}
