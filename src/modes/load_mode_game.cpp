/*
 * Moves the level's orders through three holders: listGoal for orders not yet given out, the
 * children of tempGoal for waiting customers, and listGoalCurrent for customers at a counter slot
 * or bound for one. Start copies the orders and opens the mode, and ArriveCustomers then fills the
 * slots one by one. A cleared piece enters at CheckHaveOrder, which lowers the order's _value at
 * once and sends an item flying. UpdateValueOrder runs on landing, closes served orders and pulls
 * the queue forward; it sets the win once all three holders are empty. Pieces in the air are
 * counted in pendingGoalDeliveries.
 */
#include "modes/load_mode_game.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "board/game_constants.h"
#include "board/tile_data.h"
#include "effects/effect_controller.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/character_script.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

// Room under the order mode's node beyond what it holds when play starts.
constexpr size_t kOrderChildRoom = 48;

constexpr std::array<std::string_view, 13> kKnownKinds = {
    "blue",  "green", "orange", "purple", "red",       "yellow", "muffin",
    "honey", "cow",   "yogurt", "hatde",  "coconut_2", "candy"};

// The position here is also the item's index in effect_Move_Color, so the two must keep the same
// order. The header's `color` array is ordered differently and can't stand in for it.
constexpr std::array<std::string_view, 6> kColourOrder = {"blue",   "green", "orange",
                                                          "purple", "red",   "yellow"};

int ColourIndex(std::string_view colour) {
    for (size_t i = 0; i < kColourOrder.size(); ++i)
        if (kColourOrder[i] == colour) return static_cast<int>(i);
    return -1;
}

// The flying item of a piece kind: the six colours first, then muffin, honey, cow and the
// coconut, which the chestnut shares; a yogurt flies as the purple item.
int FlyingItemIndex(std::string_view type) {
    if (const int colour = ColourIndex(type); colour >= 0) return colour;
    if (type == "muffin") return 6;
    if (type == "honey") return 7;
    if (type == "cow") return 8;
    if (type == "yogurt") return 3;
    if (type == "coconut_2" || type == "hatde") return 9;
    return -1;
}

// How an order is named to the driver and the tools.
std::string KindOf(std::string_view objectType, std::string_view colour) {
    // A red piece order reads "red", a candy order "candy" when its colour is "any" and
    // "candy_red" otherwise. Kinds without a rule here keep their own name.
    if (objectType == "match_object") return std::string(colour);
    if (objectType == "candy") return colour == "any" ? "candy" : "candy_" + std::string(colour);
    if (objectType == "coconut_2") return "coconut";
    return std::string(objectType);
}

// The result is a view into the argument's characters, so it must not outlive them. Text of blanks
// alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool IsPieceColour(TileData::TileColor color) {
    const int value = static_cast<int>(color);
    return value >= 0 && value < GameConstants::MAX_COLOR;
}

// A destroyed node can still be among its parent's children, so it is ruled out before its script
// is looked up.
bool IsCustomer(const tb::Node& node) {
    return !node.IsDestroyed() && node.GetComponent<CharacterScript>() != nullptr;
}

}  // namespace

namespace {

// Gives nullptr when any link from the flow controller to an awake loader is missing; the callers
// take that as a scene without deliveries.
LoadModeGame* SceneModes() {
    const GamePlayController* flow = GamePlayController::gamePlayController;
    LoadModeGame* modes = flow && flow->mapController ? flow->mapController->loadModeGame : nullptr;
    return modes && modes->IsAwake() ? modes : nullptr;
}

}  // namespace

LoadModeGame::GoalDelivery LoadModeGame::StartGoalDelivery() {
    LoadModeGame* modes = SceneModes();
    if (!modes) return nullptr;
    // The handle's private constructor does not count, so the delivery is counted here. The
    // handle's destructor or reset() takes it back.
    modes->BeginGoalDelivery();
    return GoalDelivery(modes, modes->node().LifeToken());
}

bool LoadModeGame::GoalDeliveriesPending() {
    const LoadModeGame* modes = SceneModes();
    return modes && modes->pendingGoalDeliveries > 0;
}

bool LoadModeGame::IsKnownKind(std::string_view type) {
    return std::find(kKnownKinds.begin(), kKnownKinds.end(), type) != kKnownKinds.end();
}

void LoadModeGame::Start() {
    SetRandomBGAndScene();
    // A working copy: orders are erased from it as they are given out, while the level's own list
    // stays whole. It must be filled before LoadeMode, because ArriveCustomers ends at once on an
    // empty list.
    listGoal = Contance::LIST_GOAL_OBJECT;
    listGoalCurrent.clear();
    ShowGoalsLeft(listGoal.size());
    LoadeMode(Contance::MODE);
}

void LoadModeGame::SetRandomBGAndScene() {
    const std::string_view mode = Trimmed(Contance::MODE);
    // A mode with its own backdrop returns from this loop before any random number is drawn, and
    // hides the scene picture, which is paired only with entries of `bg`.
    for (const auto& [name, picture] : modeBackdrops) {
        if (name != mode) continue;
        if (iBG) iBG->picture = picture;
        if (iScene) iScene->visible = false;
        return;
    }
    if (bg.empty()) return;
    // With a single backdrop there is nothing to choose, and the game's random numbers are left
    // for the board.
    const size_t r = bg.size() > 1
                         ? static_cast<size_t>(engine().random().Range(static_cast<int>(bg.size())))
                         : 0;
    if (iBG) iBG->picture = bg[r];
    if (iScene) {
        // `scene` may be shorter than `bg` or hold empty names; the scene picture is then hidden
        // rather than left showing one that belongs to another backdrop.
        const bool paired = r < scene.size() && !scene[r].empty();
        iScene->visible = paired;
        if (paired) iScene->picture = scene[r];
    }
}

void LoadModeGame::LoadeMode(std::string_view mode) {
    ManagerGame::SetGameMode(mode);
    // The mode is handed on as it came, but compared without surrounding blanks. A name that
    // matches no branch switches on no panel.
    const std::string_view name = Trimmed(mode);
    if (name == GameConstants::GAMEMODE_OREDER) {
        if (Order_Mode) {
            Order_Mode->SetActive(true);
            // The customers and the pieces flying to them hang under it: room for a busy turn.
            Order_Mode->ReserveChildren(Order_Mode->children().size() + kOrderChildRoom);
        }
        if (IsAwake()) engine().routines().Start(ArriveCustomers(), &node());
    } else if (name == GameConstants::GAMEMODE_BOSS) {
        if (Boss) Boss->SetActive(true);
    } else if (name == GameConstants::GAMEMODE_CLEAR_JUICE) {
        if (clearJuice) clearJuice->SetActive(true);
    } else if (name == GameConstants::GAMEMODE_POSICLE) {
        if (popsicle) popsicle->SetActive(true);
    }
}

// --- customers -----------------------------------------------------------------------------

tb::Vec3 LoadModeGame::SlotPosition(int index) const {
    // A negative index gives the origin, and an index without a child falls back to `pos` itself.
    // Index kSlotCount (3) is the entry point after slots 0 to 2.
    if (!pos || index < 0) return {};
    if (tb::Node* slot = pos->Child(static_cast<size_t>(index))) return slot->WorldPosition();
    return pos->WorldPosition();
}

tb::Node* LoadModeGame::ChooseTemplate() {
    if (itemGoal.empty()) return nullptr;
    const int r = engine().random().Range(static_cast<int>(itemGoal.size()));
    return itemGoal[static_cast<size_t>(r)];
}

CharacterScript* LoadModeGame::MakeCustomer(tb::Node* from) {
    if (!from || !Order_Mode) return nullptr;
    std::unique_ptr<tb::Node> made = from->Clone();
    // A template without a CharacterScript is refused before the copy joins the scene, so callers
    // get either a usable customer or nullptr.
    if (!made || !made->GetComponent<CharacterScript>()) return nullptr;
    made->SetActive(true);
    tb::Node* customer = Order_Mode->AddChild(std::move(made));
    // Every customer starts at the entry point. The ones for a slot walk on from there through
    // InputOrder.
    customer->SetWorldPosition(SlotPosition(kSlotCount));
    auto* script = customer->GetComponent<CharacterScript>();
    script->AnimationWinOrLose(script->skeAnimation, "idle", true);
    if (script->Bg_item) script->Bg_item->SetActive(false);
    if (script->itemFinish) script->itemFinish->SetActive(false);
    return script;
}

void LoadModeGame::Configure(CharacterScript* order, const P_Goal_Object& goal) {
    if (!order) return;
    order->SetOValue(goal.value_Goal_Object);
    order->SetValue(goal.value_Goal_Object);
    const std::string& kind = goal.object_type_Goal_Object;
    // Piece and candy orders fill _color, the other kinds fill _type_object. Replace and
    // OrderStates later tell the kinds apart by which of the two is set.
    if (kind == "match_object") {
        order->_color = goal.color_Goal_Object;
        order->SetName(goal.color_Goal_Object);
        order->SetSprite(kind, goal.color_Goal_Object);
        SetGlassColor(order, goal.color_Goal_Object);
    } else if (kind == "candy") {
        order->_color = goal.color_Goal_Object;
        order->SetName("candy");
        order->SetSprite(kind, goal.color_Goal_Object);
        SetGlassColor(order, goal.color_Goal_Object);
    } else {
        order->_type_object = kind;
        order->SetName(kind);
        order->SetSprite(kind, "");
        SetObjectType(order, kind);
    }
}

tb::Routine LoadModeGame::ArriveCustomers() {
    if (listGoal.empty()) co_return;
    // Four rounds at most: 0 to 2 take the slots, 3 becomes the first in the queue. The list is
    // tested again after each wait because CreateItemGoal may have emptied it meanwhile.
    for (int i = 0; i < kSlotCount + 1 && !listGoal.empty(); ++i) {
        tb::Node* from = nullptr;
        // More than three templates are needed for index 3 to exist. The flag limits this to one
        // customer; the rest are drawn at random.
        if (Contance::NUMBER_LEVEL == 1 && isFirstCharacter && itemGoal.size() > 3) {
            // The first level always opens with the same customer.
            from = itemGoal[3];
            isFirstCharacter = false;
        } else {
            from = ChooseTemplate();
        }
        CharacterScript* customer = MakeCustomer(from);
        if (customer) {
            customer->SetID(i);
            // Must come before SetGlassFirst, which reads the _type_object set here, and before
            // the erase below, which removes the goal being read.
            Configure(customer, listGoal.front());
            if (i < kSlotCount) {
                customer->Glass = Glasses[static_cast<size_t>(i)];
                SetGlassFirst(customer->Glass, customer->_type_object);
                customer->InputOrder(SlotPosition(i));
                listGoalCurrent.push_back(customer);
            } else {
                customer->SetDrawOrder(CharacterScript::kOrderQueued);
                if (tempGoal) customer->node().SetParent(tempGoal, true);
            }
        }
        // Shown before the erase, so the number still includes the order just handled: with 6
        // orders the rounds show +6, +5, +4 and +3, and the line after the loop shows +2.
        ShowGoalsLeft(listGoal.size());
        listGoal.erase(listGoal.begin());
        co_await tb::WaitSeconds{kArrivalInterval};
    }
    ShowGoalsLeft(listGoal.size());
}

void LoadModeGame::CreateItemGoal() {
    if (listGoal.empty()) return;
    CharacterScript* customer = MakeCustomer(ChooseTemplate());
    if (customer) {
        Configure(customer, listGoal.front());
        customer->SetDrawOrder(CharacterScript::kOrderQueued);
        if (tempGoal) customer->node().SetParent(tempGoal, true);
    }
    // The order leaves the list even if no customer could be made, so it cannot keep listGoal from
    // emptying and hold back the win.
    listGoal.erase(listGoal.begin());
}

std::vector<CharacterScript*> LoadModeGame::QueuedCustomers() const {
    std::vector<CharacterScript*> queued;
    if (!tempGoal) return queued;
    // The queue has no list of its own: it is the child order of tempGoal. Giving a customer
    // another parent is what takes it out of the queue.
    for (const auto& child : tempGoal->children())
        if (IsCustomer(*child)) queued.push_back(child->GetComponent<CharacterScript>());
    return queued;
}

void LoadModeGame::ShowGoalsLeft(size_t left) {
    // "+2": orders still to come after the customers in view; nothing when none are left.
    if (txtgoal) txtgoal->text = left > 0 ? "+" + std::to_string(left) : std::string();
    if (txtgoalLabel) txtgoalLabel->SetActive(left > 0);
}

// --- pieces for the orders -----------------------------------------------------------------

void LoadModeGame::CheckHaveOrder(std::string_view type, Tile* postile) {
    // Without a tile the flight starts from the world origin; callers that know a better place use
    // the overload with `from`.
    const tb::Vec3 from = postile ? postile->node().WorldPosition() : tb::Vec3{};
    CheckHaveOrder(type, postile, from);
}

void LoadModeGame::CheckHaveOrder(std::string_view type, Tile* postile, tb::Vec3 from) {
    for (size_t i = 0; i < listGoalCurrent.size(); ++i) {
        CharacterScript* order = listGoalCurrent[i];
        // _value drops when a piece is sent, not when it lands. An order for 3 with 3 pieces in
        // the air is at 0 and passed over, so a fourth piece goes to the next matching order or to
        // none.
        if (!order || order->Key() != type || order->_value < 1 || !order->actived) continue;
        // Every known kind except candy has a flying item index, so past this test and the candy
        // branch the index below is never -1.
        if (!IsKnownKind(type)) return;
        if (type == "candy") {
            // One candy can serve every candy order that accepts it.
            CheckHaveOrderCandy(postile, i, from);
            continue;
        }
        order->_value -= 1;
        Dispatch(order, static_cast<size_t>(FlyingItemIndex(type)), from);
        return;
    }
}

void LoadModeGame::CheckHaveOrderCandy(Tile* postile, size_t i, tb::Vec3 from) {
    if (i >= listGoalCurrent.size()) return;
    CharacterScript* order = listGoalCurrent[i];
    if (!order) return;
    int itemIndex = 0;  // an order for candy of any colour takes the blue item
    if (order->_color != "any") {
        // The colour is checked to lie in 0 to MAX_COLOR - 1 before its name is asked for. An
        // order for "any" skips these tests and accepts a candy even without a tile.
        if (!postile || !IsPieceColour(postile->Color())) return;
        if (TileColorName(postile->Color()) != order->_color) return;
        itemIndex = ColourIndex(order->_color);
    }
    order->_value -= 1;
    Dispatch(order, static_cast<size_t>(itemIndex), from);
}

tb::Node* LoadModeGame::MakeFlyingItem(size_t index, tb::Vec3 at) {
    // An index outside the array or an unset model gives no item, and Dispatch then books the
    // piece without a flight.
    if (index >= effect_Move_Color.size() || !effect_Move_Color[index] || !Order_Mode)
        return nullptr;
    const tb::Node& model = *effect_Move_Color[index];
    // Made on a spare node when it can be; it goes back to the spares when it is taken away.
    if (EffectController* effects = EffectController::effectController) {
        tb::Node* item = effects->CopyOf(model, *Order_Mode);
        item->SetWorldPosition(at);
        return item;
    }
    std::unique_ptr<tb::Node> made = model.Clone();
    if (!made) return nullptr;
    made->SetActive(true);
    tb::Node* item = Order_Mode->AddChild(std::move(made));
    item->SetWorldPosition(at);
    return item;
}

void LoadModeGame::Dispatch(CharacterScript* order, size_t itemIndex, tb::Vec3 from) {
    tb::Node* item = MakeFlyingItem(itemIndex, from);
    if (!item) {
        // Without a flying item the piece still counts; it arrives at once.
        UpdateValueOrder(order);
        return;
    }
    // The life token is kept beside the raw pointer because the item may be removed before the
    // order lets go of it.
    order->listEffect.push_back({item, item->LifeToken()});
    CollectFood(item, from, nullptr, order);
}

void LoadModeGame::CollectFood(tb::Node* item, tb::Vec3 start, tb::Node* /*end*/,
                               CharacterScript* order) {
    if (!item || !order || !IsAwake()) return;
    tb::Engine& eng = engine();
    // The target is 0.25 above the glass's picture, or above the glass node if it has no picture
    // child. An order without a glass has the item end 0.25 above its start.
    tb::Vec3 end = start;
    if (order->Glass) {
        tb::Node* image = order->Glass->Child(0);
        end = (image ? image : order->Glass)->WorldPosition();
    }
    end.y += kAboveGlass;
    end.z = 0;
    // The curve's middle height lies between both ends: from y = 3 to a glass at y = 1 the end is
    // 1.25, so the middle falls between 1.25 and 3. Its x is drawn around the world's centre, not
    // around the start.
    const float low = std::min(start.y, end.y), high = std::max(start.y, end.y);
    tb::Vec3 middle;
    middle.x = eng.random().Range(-kFlightSpreadX, kFlightSpreadX);
    middle.y = eng.random().Range(low, high);
    middle.z = 0;
    // The flight lasts a second and the customer may be gone by then. The raw `order` pointer may
    // be used on landing only while this token lives.
    std::weak_ptr<const void> customer = order->node().LifeToken();
    // Ends with the flight, also when the item is removed in the air.
    GoalDelivery delivery = StartGoalDelivery();
    // The completion captures a copy of `delivery`, which counts as a second one until the local
    // handle goes at the end of this method. From then on the flight alone keeps it pending.
    eng.tweens()
        .MoveSpline(*item, {start, middle, end}, kFlightTime)
        .SetEase(tb::Ease::Linear)
        .OnComplete([this, order, customer, delivery]() mutable {
            if (!customer.expired()) UpdateValueOrder(order);
            // Ended only after the order is updated, so a win from this landing is already set
            // when the delivery stops being pending.
            delivery.reset();
        });
    eng.timers().After(
        kGlassSoundAt,
        [] {
            if (SoundController::sound) SoundController::sound->Play("glass");
        },
        item);
}

void LoadModeGame::UpdateValueOrder(CharacterScript* order) {
    if (!order) return;
    order->SetValue(order->_value);
    order->UpgradeGlass();
    order->DestroyEffects();
    // The first landing that finds _value at 0 closes the order, even if other pieces for it are
    // still in the air. `finish` keeps later landings from closing it again.
    if (order->_value < 1 && !order->finish) {
        order->finish = true;
        // Refills the queue before it is examined. With D waiting and E still in listGoal, E lines
        // up behind D and D takes the freed slot; with nobody waiting, E itself is next.
        CreateItemGoal();
        order->OutPutOrder();
        if (QueuedCustomers().empty()) {
            HideGlassLater(order);
        } else {
            Replace(order, order->timeWin);
        }
        std::erase(listGoalCurrent, order);
    }
    // Replace has already moved the next customer into listGoalCurrent, so the level isn't won
    // while a successor waits to walk up.
    if (listGoal.empty() && listGoalCurrent.empty() && QueuedCustomers().empty())
        Contance::GAME_WIN = true;
}

void LoadModeGame::Replace(CharacterScript* finished, float after) {
    std::vector<CharacterScript*> queued = QueuedCustomers();
    if (queued.empty() || !finished) return;
    CharacterScript* next = queued.front();
    // The id doubles as the slot index, so the successor inherits both the place at the counter
    // and the glass. This happens at once; only the walk and the new look of the glass wait for
    // `after`.
    next->SetID(finished->_id);
    next->Glass = finished->Glass;
    if (Order_Mode) next->node().SetParent(Order_Mode, true);
    listGoalCurrent.push_back(next);

    // The served customer may be gone when the timer fires, hence its token. `next` needs none, as
    // the timer is tied to its node.
    std::weak_ptr<const void> finishedLife = finished->node().LifeToken();
    engine().timers().After(
        after,
        [this, finished, finishedLife, next] {
            tb::Node* glass = next->Glass;
            // Both customers hold the same glass during the wait; from here it belongs to the
            // successor alone.
            if (!finishedLife.expired()) finished->Glass = nullptr;
            if (glass) {
                glass->SetActive(false);
                // A glass that goes on to a piece order, or to the chestnuts, which have no look
                // of their own, starts again as the plain glass; the others get their cup.
                if (!next->_color.empty() || next->_type_object == "hatde" ||
                    next->_type_object.empty()) {
                    if (tb::Node* image = glass->Child(0); image && image->sprite)
                        image->sprite->picture = originGlass;
                    SetTranfromGlass(glass);
                } else {
                    SetGlassFirst(glass, next->_type_object);
                }
            }
            next->InputOrder(SlotPosition(next->_id));
            // Counts the unassigned orders and the waiting customers together: 2 in listGoal and 1
            // in the queue show "+3".
            ShowGoalsLeft(listGoal.size() + QueuedCustomers().size());
        },
        &next->node());
}

void LoadModeGame::HideGlassLater(CharacterScript* finished) {
    // The glass is taken now and captured by itself, so the timer does not depend on the served
    // customer still being there.
    tb::Node* glass = finished ? finished->Glass : nullptr;
    if (!glass) return;
    engine().timers().After(
        kHideGlassDelay, [glass] { glass->SetActive(false); }, glass);
}

// --- glasses -------------------------------------------------------------------------------

void LoadModeGame::SetGlassColor(CharacterScript* order, std::string_view colour) {
    if (!order) return;
    // Only the six colours have stage pictures. Any other value, such as the "any" of a candy
    // order, leaves SpriteGlass as it was.
    const std::vector<std::string>* sprites = nullptr;
    if (colour == "red") sprites = &glass_red;
    if (colour == "green") sprites = &glass_green;
    if (colour == "blue") sprites = &glass_blue;
    if (colour == "orange") sprites = &glass_orange;
    if (colour == "yellow") sprites = &glass_yellow;
    if (colour == "purple") sprites = &glass_purple;
    if (sprites) order->SpriteGlass = *sprites;
}

void LoadModeGame::SetObjectType(CharacterScript* order, std::string_view key) {
    if (!order) return;
    // A kind without pictures here, such as "hatde", keeps the SpriteGlass it already has.
    const std::vector<std::string>* sprites = nullptr;
    if (key == "muffin") sprites = &muffin_obj;
    if (key == "honey") sprites = &honey_obj;
    if (key == "cow") sprites = &cow_obj;
    if (key == "yogurt") sprites = &yogurt_obj;
    if (key == "coconut_2") sprites = &coconut_2;
    if (sprites) order->SpriteGlass = *sprites;
}

void LoadModeGame::SetGlassFirst(tb::Node* glass, std::string_view key) {
    if (!glass) return;
    tb::Node* image = glass->Child(0);
    tb::Node* extra = glass->Child(1);
    // The glass fills stage by stage as the order is served: its pictures' names get their
    // room now (the longest stage name has fewer than 40 characters).
    for (tb::Node* part : {image, extra})
        if (part && part->sprite) part->sprite->picture.reserve(40);
    // Colours, "hatde" and an empty key match neither this group nor the muffin below, so for them
    // only the room for names is set aside and the glass keeps its look.
    const std::string* look = nullptr;
    if (key == "honey") look = &honeyCup;
    if (key == "yogurt") look = &yogurtCup;
    if (key == "cow" || key == "coconut_2") look = &originGlass;
    if (look) {
        glass->localPosition.y = kCupHeight;
        if (image) {
            if (image->sprite) {
                image->sprite->picture = *look;
                image->sprite->size = {kGlassImageSize, kGlassImageSize};
            }
            image->localScale = tb::Vec3::One();
        }
        if (extra) extra->SetActive(false);
        return;
    }
    if (key == "muffin") {
        // The plate sits at -100/60, about -1.67, against -1.405 for cups. Its 1.3 by 0.8 picture
        // is scaled by 0.75 to 0.975 by 0.6.
        glass->localPosition.y = kPlateHeight;
        if (image) {
            if (image->sprite) {
                image->sprite->picture = muffinPlate;
                image->sprite->size = kPlateSize;
            }
            image->localScale = tb::Vec3::One() * kPlateImageScale;
        }
        if (extra) extra->SetActive(false);
    }
}

void LoadModeGame::SetTranfromGlass(tb::Node* glass) {
    if (!glass) return;
    // Undoes the muffin plate's height, size and scale, since a glass passes from one order to the
    // next. The picture is not touched here; Replace sets it first.
    glass->localPosition.y = kCupHeight;
    if (tb::Node* image = glass->Child(0)) {
        if (image->sprite) image->sprite->size = {kGlassImageSize, kGlassImageSize};
        image->localScale = tb::Vec3::One();
    }
    if (tb::Node* extra = glass->Child(1)) extra->SetActive(false);
}

// --- read-out ------------------------------------------------------------------------------

std::vector<LoadModeGame::OrderState> LoadModeGame::OrderStates() const {
    std::vector<OrderState> states;
    auto add = [&states](const CharacterScript& order, bool atCounter) {
        // Piece and candy orders leave _type_object empty, so the kind is worked out from Key()
        // instead. KindOf then gives the same names as for the raw goals below.
        const std::string_view objectType =
            order._type_object.empty()
                ? (order.Key() == "candy" ? std::string_view("candy") : "match_object")
                : std::string_view(order._type_object);
        states.push_back({KindOf(objectType, order._color), order._value, atCounter});
    };
    // The three holders are read in the order they are served. A customer still walking up is
    // listed first too, but with atCounter false until `actived` is set.
    for (const CharacterScript* order : listGoalCurrent)
        if (order) add(*order, order->actived);
    for (const CharacterScript* order : QueuedCustomers())
        add(*order, false);
    for (const P_Goal_Object& goal : listGoal)
        states.push_back({KindOf(goal.object_type_Goal_Object, goal.color_Goal_Object),
                          goal.value_Goal_Object, false});
    return states;
}
