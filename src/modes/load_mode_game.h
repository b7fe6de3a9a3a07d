#pragma once
// The mode loader of a level: picks the backdrop, switches on the panel of the level's mode and
// runs the order mode, where customers at a counter ask for counts of given pieces. Cleared
// pieces of a wanted kind fly into the glass of the first customer at the counter that wants
// them; a served customer celebrates, walks off and the next in line takes its place. The level
// is won when every order has been served.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/level_records.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/routine.h"

class Tile;
class BossScript;
class PopsicleController;
class Clear_JuiceScript;
class CharacterScript;

class LoadModeGame : public tb::Component {
  public:
    // Scene units of the glass dressing, in world units.
    static constexpr float kGlassUnit = 1.f / 60.f;
    static constexpr float kCupHeight = -84.3f * kGlassUnit;    // glass and cups
    static constexpr float kPlateHeight = -100.f * kGlassUnit;  // the muffin plate sits lower
    static constexpr float kGlassImageSize = 45.f * kGlassUnit;
    static constexpr float kPlateImageScale = 0.75f;
    static constexpr tb::Vec2 kPlateSize{1.3f, 0.8f};  // the plate picture's own size
    // A customer arrives every second at the start; a served glass hides a second after the
    // last customer of the level has left it.
    static constexpr float kArrivalInterval = 1.f;
    static constexpr float kHideGlassDelay = 1.f;
    // A collected piece's flight into a glass.
    static constexpr float kFlightTime = 1.f;
    static constexpr float kGlassSoundAt = 0.9f;
    static constexpr float kFlightSpreadX = 2.4f;
    static constexpr float kAboveGlass = 0.25f;
    static constexpr int kSlotCount = 3;

    tb::Node* HealthBar_Boss = nullptr;
    tb::Node* Goal_Boss = nullptr;
    tb::Node* Order_Mode = nullptr;
    tb::Node* Score_Clear_Juice = nullptr;
    std::vector<tb::Node*> itemGoal;  // customer templates
    tb::Node* pos = nullptr;          // children: slots 0, 1, 2, then the entry point
    std::array<tb::Node*, kSlotCount> Glasses{};
    std::vector<CharacterScript*> listGoalCurrent;
    tb::Node* tempGoal = nullptr;  // holds the waiting customers
    tb::TextRenderer* txtgoal = nullptr;
    tb::Node* txtgoalLabel = nullptr;  // "waiting" under the count, shown with it
    tb::Node* modeGame = nullptr;
    std::array<std::string, 6> color = {"red", "yellow", "green", "blue", "purple", "orange"};
    tb::Node* Boss = nullptr;
    tb::Node* popsicle = nullptr;
    tb::Node* popsiclecollec = nullptr;
    tb::Node* clearJuice = nullptr;
    // Flying items: blue, green, orange, purple, red, yellow, muffin, honey, cow, coconut.
    std::array<tb::Node*, 10> effect_Move_Color{};
    std::vector<P_Goal_Object> listGoal;
    tb::Node* Bomb = nullptr;
    std::vector<std::string> scene;  // paired by index with bg
    std::vector<std::string> bg;
    // The backdrop of each mode by its name; a mode named here uses its own in place of `bg`.
    std::vector<std::pair<std::string, std::string>> modeBackdrops;
    tb::SpriteRenderer* iScene = nullptr;
    tb::SpriteRenderer* iBG = nullptr;
    std::string originGlass;
    std::string muffinPlate;
    std::string yogurtCup;
    std::string honeyCup;
    std::vector<std::string> glass_red, glass_green, glass_blue, glass_orange, glass_yellow,
        glass_purple;
    std::vector<std::string> muffin_obj, yogurt_obj, cow_obj, honey_obj, coconut_2;
    bool isFirstCharacter = true;
    int count = -3;  // kept from the scene set-up; nothing reads it

    // The other modes' controllers; the scene sets them (any may be missing).
    BossScript* bossScript = nullptr;
    PopsicleController* popsicleController = nullptr;
    Clear_JuiceScript* clearJuiceScript = nullptr;

    // One order as the player sees it: the piece kind wanted (a colour name, "candy" for candy of
    // any colour, "candy_<colour>", "muffin", "honey", "cow", "yogurt", "coconut", "hatde"), how
    // many are still wanted, and whether its customer stands at the counter taking pieces.
    struct OrderState {
        std::string kind;
        int wanted = 0;
        bool atCounter = false;
    };
    // Customers at or walking to the counter first, then the waiting ones, then the orders not
    // yet given to a customer, in the level's order.
    std::vector<OrderState> OrderStates() const;

    // Cleared pieces still on their way to the level's goals: an order's item in the air, a hit
    // flying to the boss, ice about to be looked at for a freed popsicle, a popsicle on its way to
    // the eater, a cracker flying to the plate. While one may still arrive the level is not lost.
    int pendingGoalDeliveries = 0;
    void BeginGoalDelivery() { ++pendingGoalDeliveries; }
    void EndGoalDelivery() {
        if (pendingGoalDeliveries > 0) --pendingGoalDeliveries;
    }
    // One delivery of the scene's mode loader, ended when the handle goes. Kept in whatever
    // carries the piece (a tween's completion, a delayed call, a routine), it ends once whichever
    // way the carrier ends: the landing, a cancellation, its node going. Each copy counts as a
    // delivery of its own until it goes, so a delivery is pending while any copy is held. Empty
    // when the scene has no mode loader. Holds no shared count, so starting one allocates nothing.
    class GoalDelivery {
      public:
        GoalDelivery() = default;
        GoalDelivery(std::nullptr_t) {}
        GoalDelivery(const GoalDelivery& other) : loader_(other.loader_), life_(other.life_) {
            if (Live()) loader_->BeginGoalDelivery();
        }
        GoalDelivery(GoalDelivery&& other) noexcept
            : loader_(std::exchange(other.loader_, nullptr)), life_(std::move(other.life_)) {}
        GoalDelivery& operator=(GoalDelivery other) noexcept {
            reset();
            loader_ = std::exchange(other.loader_, nullptr);
            life_ = std::move(other.life_);
            return *this;
        }
        ~GoalDelivery() { reset(); }
        void reset() {
            // A handle that outlives its scene must not reach into the next one's loader.
            if (Live()) loader_->EndGoalDelivery();
            loader_ = nullptr;
            life_.reset();
        }
        explicit operator bool() const { return loader_ != nullptr; }

      private:
        friend class LoadModeGame;
        GoalDelivery(LoadModeGame* loader, std::weak_ptr<const void> life)
            : loader_(loader), life_(std::move(life)) {}
        bool Live() const { return loader_ && !life_.expired(); }
        LoadModeGame* loader_ = nullptr;
        std::weak_ptr<const void> life_;
    };
    static GoalDelivery StartGoalDelivery();
    // True while the scene's mode loader has a delivery under way.
    static bool GoalDeliveriesPending();

    // The level document is read when the scene wakes, so the mode starts here.
    void Start() override;

    // Sets the game mode and switches on the mode's panel; the order mode also starts the
    // customers' arrival.
    void LoadeMode(std::string_view mode);
    // A cleared piece of the named kind reaches the orders (from where the piece is, or from
    // `from` when there is no piece).
    void CheckHaveOrder(std::string_view type, Tile* postile);
    void CheckHaveOrder(std::string_view type, Tile* postile, tb::Vec3 from);
    // The candy rule for the customer at index i of listGoalCurrent.
    void CheckHaveOrderCandy(Tile* postile, size_t i, tb::Vec3 from);
    // Sends a flying item into the customer's glass; `end` is not used.
    void CollectFood(tb::Node* item, tb::Vec3 start, tb::Node* end, CharacterScript* order);
    // A flying item has reached the customer's glass.
    void UpdateValueOrder(CharacterScript* order);
    // Puts the next order of the level into the queue as a waiting customer.
    void CreateItemGoal();
    void SetGlassColor(CharacterScript* order, std::string_view colour);
    void SetObjectType(CharacterScript* order, std::string_view key);
    void SetGlassFirst(tb::Node* glass, std::string_view key);
    void SetTranfromGlass(tb::Node* glass);
    void SetRandomBGAndScene();

    // Waiting customers, in the order they joined the queue.
    std::vector<CharacterScript*> QueuedCustomers() const;
    // How many wait, and the first of them (nullptr when none): in play, without a list made.
    size_t QueuedCount() const;
    CharacterScript* FirstQueued() const;
    // The known piece kinds an order can be offered.
    static bool IsKnownKind(std::string_view type);

  private:
    tb::Routine ArriveCustomers();
    CharacterScript* MakeCustomer(tb::Node* from);
    tb::Node* ChooseTemplate();
    void Configure(CharacterScript* order, const P_Goal_Object& goal);
    tb::Node* MakeFlyingItem(size_t index, tb::Vec3 at);
    void Dispatch(CharacterScript* order, size_t itemIndex, tb::Vec3 from);
    void Replace(CharacterScript* finished, float after);
    void HideGlassLater(CharacterScript* finished);
    void ShowGoalsLeft(size_t left);
    tb::Vec3 SlotPosition(int index) const;
};

// Builds the order panel (counter slots, glasses, the queue, the goal count and the customer and
// flying-item templates) and the backdrop of the gameplay scene, and wires them into `mode`.
void BuildOrderPanel(tb::Node& root, tb::Node& templates, LoadModeGame& mode);
