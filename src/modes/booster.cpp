/*
 * Lets the player drag a booster from its slot and drop it on a board cell to strike it.
 * UsableItem polls the first touch and turns its phases into picking up, following and letting go,
 * while Booster checks the stock and carries out the strike through ComboController. The stock is
 * kept in the preferences, one key per kind, and is read again before each use. A strike that
 * succeeds holds an interceptor on the play controller until its time is up; then the board's
 * processing phase is started and the hold released. The slots themselves are built at the end.
 */
#include "modes/booster.h"

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/layers.h"
#include "engine/game_play_controller.h"
#include "engine/interfaces.h"
#include "engine/map_controller.h"
#include "modes/combo_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"

// Shared by all boosters; each one that awakes resets it.
bool Booster::instructing = false;

// --- any item ------------------------------------------------------------------------------

namespace {

// Puts the dragged picture at a world point, in front of the board.
void PlaceAt(tb::Node* picture, tb::Vec3 world) {
    if (!picture) return;
    // Only the parent's position is subtracted, so the parent must be neither scaled nor rotated.
    // With the parent at (2, -5), the world point (3, 1) becomes (1, 6).
    const tb::Vec3 origin = picture->parent() ? picture->parent()->WorldPosition() : tb::Vec3{};
    picture->localPosition = {world.x - origin.x, world.y - origin.y, 0};
}

// Exact comparison is intended here: it only tells a resting finger from one that moved at all.
bool Same(tb::Vec3 a, tb::Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// Climbs from the hit node to the root, so a touch on the slot's picture or count belongs to the
// slot as well.
bool UsableItem::OwnsHit(const tb::Node* hitNode) const {
    for (const tb::Node* n = hitNode; n; n = n->parent())
        if (n == &node()) return true;
    return false;
}

void UsableItem::Update(float) {
    tb::Input& input = engine().input();
    tb::Scene* scene = node().scene();
    if (!scene || !input.HasTouch()) return;
    const tb::Touch touch = input.GetTouch(0);
    const tb::Vec2 world = tb::ScreenToWorld(scene->camera, touch.position);
    switch (touch.phase) {
        case tb::TouchPhase::Began:
            // The test looks at the UI layer alone, so a board cell cannot take the touch from a
            // slot.
            if (OwnsHit(tb::HitTest(scene->root(), world, TouchLayer::Mask(TouchLayer::UI))))
                OnTouch();
            break;
        case tb::TouchPhase::Ended:
        case tb::TouchPhase::Canceled:
            if (isSelected) {
                // Where the finger let go decides the cell.
                const tb::Vec3 p{world.x, world.y, 0};
                PlaceAt(itemSprite, p);
                lastPosition = p;
                selectedGrid = CurrentGrid();
                // Only a finger really lifted may strike. A cancelled touch puts the picture back
                // and spends nothing.
                if (touch.phase == tb::TouchPhase::Ended)
                    OnRelease();
                else
                    Deselect();
            }
            break;
        case tb::TouchPhase::Moved:
        case tb::TouchPhase::Stationary:
            if (isSelected) {
                const tb::Vec3 p{world.x, world.y, 0};
                // A resting finger needs no new hit test, as the cell found last time is kept.
                if (!Same(p, lastPosition)) {
                    PlaceAt(itemSprite, p);
                    lastPosition = p;
                    selectedGrid = CurrentGrid();
                }
            }
            break;
    }
}

// Tests at lastPosition, so callers update that first. The cell must sit on the hit node itself,
// as ancestors are not searched; off the board the result is null.
Grid* UsableItem::CurrentGrid() {
    tb::Scene* scene = node().scene();
    if (!scene) return nullptr;
    hit = tb::HitTest(scene->root(), {lastPosition.x, lastPosition.y}, touchInputMask);
    return hit ? hit->GetComponent<Grid>() : nullptr;
}

void UsableItem::OnTouch() {
    GamePlayController* flow = GamePlayController::gamePlayController;
    MapController* map = flow ? flow->mapController : nullptr;
    // A booster needs a running, unwon game and a board at rest. The interceptor count also keeps
    // a second booster from starting while the strike of the first is still playing.
    if (ManagerGame::gameState != ManagerGame::GameState::PLAYING || Contance::GAME_WIN || !map ||
        map->isProcessing || (flow && flow->gameInterceptorCount > 0))
        return;
    if (!IsUsable()) {
        OnFailedToUse();
        return;
    }
    isSelected = true;
    switch (trigger) {
        case ItemTrigger::AUTO:
        case ItemTrigger::RANDOM_TARGETED:
            // These kinds need no target: they act within the touch itself and are deselected
            // again, so the later phases of the same touch do nothing.
            Activate(nullptr);
            isSelected = false;
            break;
        case ItemTrigger::TARGETED:
        case ItemTrigger::AOE:
            // Drops the cell selected on the board, or a later touch could swap with a piece
            // chosen before the drag.
            if (map->gameInputControl) map->gameInputControl->DisposeInput();
            break;
    }
}

void UsableItem::OnRelease() {
    if (!isSelected) return;
    isSelected = false;
    if (trigger != ItemTrigger::TARGETED) return;
    // Without a cell Activate is not called, so a drop beside the board costs no booster.
    if (!selectedGrid || !Activate(selectedGrid)) MoveSpriteBackToRoot();
}

void UsableItem::Deselect() {
    isSelected = false;
    if (trigger == ItemTrigger::TARGETED || trigger == ItemTrigger::AOE) MoveSpriteBackToRoot();
}

void UsableItem::UpdateDisplay() {
    if (txtNumber) txtNumber->text = std::to_string(counter);
}

void UsableItem::MoveSpriteBackToRoot() {
    if (!itemSprite || !IsAwake()) return;
    // An earlier tween on the picture would go on pulling at it during the way home.
    engine().tweens().CancelTarget(*itemSprite);
    engine().tweens().MoveLocal(*itemSprite, {0, 0, 0}, 0.2f);
}

// --- the boosters --------------------------------------------------------------------------

std::string Booster::CountKey(BoosterType kind) {
    // Awake, IsUsable and Activate share these keys; changing one leaves the counts already saved
    // under the old key behind.
    switch (kind) {
        case BoosterType::BREAKER:
            return "numberitem3";
        case BoosterType::COLUMN_BREAKER:
            return "numberitem2";
        case BoosterType::ROW_BREAKER:
            return "numberitem1";
    }
    return "numberitem3";
}

std::string Booster::KindName(BoosterType kind) {
    switch (kind) {
        case BoosterType::BREAKER:
            return "hammer";
        case BoosterType::COLUMN_BREAKER:
            return "column";
        case BoosterType::ROW_BREAKER:
            return "row";
    }
    return "hammer";
}

void Booster::Awake() {
    instructing = false;
    // A key never written counts as no boosters.
    counter = engine().prefs().GetInt(CountKey(type), 0);
    UpdateDisplay();
    if (button) button->interactable = false;
}

bool Booster::IsUsable() {
    // Read again because the stored stock may have changed since Awake. Any count but zero passes,
    // so a negative one is usable too, and Activate does not lower it.
    counter = engine().prefs().GetInt(CountKey(type), 0);
    UpdateDisplay();
    if (counter != 0) {
        if (button) button->interactable = false;
        return true;
    }
    return false;
}

void Booster::OnFailedToUse() {
    // An empty booster lets its slot's own button act.
    if (button) button->interactable = true;
}

void Booster::ShowTutorialCombo(Grid*) {
    // The drag demonstration is started by nothing in the game.
}

bool Booster::Activate(Grid* cell) {
    GamePlayController* flow = GamePlayController::gamePlayController;
    MapController* map = flow ? flow->mapController : nullptr;
    float t = 0;
    // The cast carries the number over, so both enums must give the same kind the same value. The
    // strike's length comes back in t.
    const bool ok = ComboController::ActiveCombo(static_cast<ComboController::BoosterType>(type),
                                                 cell, skeleton, t);
    if (ok) {
        // Paired with RemoveInterceptor in the lambda below. A refused strike adds none, so its
        // branch must not remove one.
        if (flow) flow->AddInterceptor();
        if (counter > 0) {
            tb::log::debug("ZORB Debug: booster " + KindName(type) + " " + std::to_string(counter));
            --counter;
            tb::Preferences& prefs = engine().prefs();
            prefs.SetInt(CountKey(type), counter);
            if (popupStartController) popupStartController(type, counter);
            // The lower count is saved before the strike plays out, so leaving the game in between
            // does not bring the booster back.
            prefs.Flush();
        }
        if (fillerType != ItemFillerType::INSTANT) filler = 0;
        UpdateDisplay();
        if (map) map->HideHelp();
        if (flow) flow->helpDelay = GamePlayController::kHelpDelay;
    }
    // Once the strike has landed the board drops and cascades in a phase of its own.
    auto after = [this] {
        // Looked up again because this may run t seconds later, when the controller captured at
        // the start could be gone.
        GamePlayController* flowNow = GamePlayController::gamePlayController;
        MoveSpriteBackToRoot();
        if (flowNow && flowNow->mapController) flowNow->mapController->StartProcessingPhase(false);
        if (flowNow) {
            flowNow->dropFlag = true;
            // Released last, after the phase has been started and the drop flagged, so no touch
            // finds the board free in between.
            flowNow->RemoveInterceptor();
        }
    };
    if (ok && t > 0)
        engine().timers().After(t, after, &node());
    else if (ok)
        after();
    else
        // A refused strike still opens the phase at once, without holding the board.
        [this] {
            GamePlayController* flowNow = GamePlayController::gamePlayController;
            MoveSpriteBackToRoot();
            if (flowNow && flowNow->mapController)
                flowNow->mapController->StartProcessingPhase(false);
            if (flowNow) flowNow->dropFlag = true;
        }();
    return ok;
}

// Snaps home at once where the base class glides for 0.2 s. Cancelling tweens needs an awake
// component, but the picture is put back either way.
void Booster::MoveSpriteBackToRoot() {
    if (!itemSprite) return;
    if (IsAwake()) engine().tweens().CancelTarget(*itemSprite);
    itemSprite->localPosition = {0, 0, 0};
}

// --- building ------------------------------------------------------------------------------

void BuildBoosterSlots(tb::Node& parent, tb::Vec3 at) {
    struct Slot {
        Booster::BoosterType type;
        const char* picture;
    };
    // The table's order is the order on screen, from left to right.
    constexpr Slot kSlots[] = {{Booster::BoosterType::BREAKER, "booster_hammer"},
                               {Booster::BoosterType::COLUMN_BREAKER, "piece_blue_column"},
                               {Booster::BoosterType::ROW_BREAKER, "piece_red_row"}};
    tb::Node* row = parent.CreateChild("Boosters");
    row->localPosition = at;
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        const Slot& slot = kSlots[i];
        const std::string kind = Booster::KindName(slot.type);
        tb::Node* holder = row->CreateChild("Booster_" + kind);
        // Centres three slots: x is -2.3, 0 and 2.3. Another entry in the table would need a
        // different offset than 1.
        holder->localPosition = {(static_cast<float>(i) - 1.f) * 2.3f, 0, 0};
        holder->sortingLayer = SortingLayer::UI;
        holder->sortingOrder = 4;
        holder->AddSprite("ui_badge").size = {1.75f, 1.75f};
        // This collider is what the hit test in Update finds; without it the slot could not be
        // picked up.
        holder->AddCollider({1.75f, 1.75f}, TouchLayer::UI);
        auto* button = holder->AddComponent<tb::Button>();
        button->buttonName = "booster_" + kind;
        // The name is captured by copy, since the loop's string is gone when the button is
        // pressed. Awake turns the button off, and only a failed use turns it on.
        button->onClick = [kind] {
            tb::log::info("no " + kind + " boosters left: the shop on the map sells them");
        };
        tb::Node* picture = holder->CreateChild("Item");
        picture->sortingLayer = SortingLayer::UI;
        picture->sortingOrder = 7;
        picture->AddSprite(slot.picture).size = {1.25f, 1.25f};
        tb::Node* count = holder->CreateChild("Count");
        count->localPosition = {0.62f, -0.6f, 0};
        count->sortingLayer = SortingLayer::UI;
        count->sortingOrder = 6;
        tb::TextRenderer& text = count->AddText("0");
        text.size = 0.45f;
        text.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
        auto* booster = holder->AddComponent<Booster>();
        booster->type = slot.type;
        booster->itemSprite = picture;
        booster->txtNumber = &text;
        booster->button = button;
        // Restricts the drop test to cells, so the dragged picture or a slot under the finger does
        // not hide them.
        booster->touchInputMask = TouchLayer::Mask(TouchLayer::Grid);
    }
}
