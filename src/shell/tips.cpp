/*
 * Drives a pager of tips whose demonstrations are small scripts of data rather than separate
 * functions. Show fills in the texts and starts OpenSequence, which slides the card in and then
 * starts Demo, a routine that lays out the pieces with Place and plays the tip's steps in an
 * endless loop. Next and Hide must therefore stop the routines with StopAll and cancel the tweens
 * with Reset, since neither ends by itself. All tips share one pool of piece nodes, so Place sets
 * them up again at the start of every round. BuildTips creates the nodes and connects the buttons
 * and the board's touch handler.
 */
#include "shell/tips.h"

#include <algorithm>
#include <memory>

#include "board/layers.h"
#include "engine/game_play_controller.h"
#include "engine/touch_input.h"
#include "platform/engine.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/shell_ui.h"
#include "shell/sound_controller.h"
#include "shell/wrapped_text.h"

// Entry n - 1 belongs to case number n, and kCases, Demos() and kTitles follow the same order, so
// a tip has to be added or moved in all four tables together with kTips. An array with too few
// entries still compiles: the missing ones are filled with null pointers or empty lists.
const std::array<const char*, TipController::kTips> TipController::kTexts = {
    "A square match makes a Rocket. It turns a piece of the same color into a Blaster!",
    "Match over the crackers to feed the Dog!",
    "Combine power-ups for a more powerful explosion!",
    "Clear ice to find popsicles for the penguins!",
    "Match fruit next to muffins to serve them!",
    "Match fruit next to a cow to serve milk!",
    "Match 3 times next to a bush to grow more fruit!",
    "Match 3 bees to create honey. Match over honey to serve it.",
    "Make a match to unlock fruits!",
    "Match coconuts to create a drink. Match drinks to serve!",
    "ice Cubes turn into whatever pieces you match next to them!",
    "Jam spreads across the board and covers pieces! Match next to jam to clear it!",
    "Match adjacent to the Fruit Pie with all available colors!",
    "Every turn, the Color Changer transform any fruit over it!",
};

namespace {

using V = tb::Vec2;

// What a demonstration does, step by step. Pieces are named by their index in the tip's cell
// list; a demonstration loops from the placement when its last step is done.
enum class Op {
    Swap,    // a and b change places in t
    Move,    // a slides to cell `at` in t
    Burst,   // every piece of `list` bursts and hides
    Sprite,  // a takes the picture `picture`
    Show,    // a appears with a pop
    Wait,    // t seconds
    Spin,    // a turns once in t
    Rocket,  // the rocket appears at cell `at`, pulses and flies to a in t
    Beams,   // a row and a column beam sweep out from a's cell in t
    Rise,    // a floats up a cell and fades in t
    Pulse,   // a swells and settles
};

// The field order matters, because the helpers below and the Rocket and Beams steps fill it by
// position. In `a`, -1 means no piece and -2 means the popsicle, which is not in the piece pool.
// `picture` is a bare pointer, so it must point to text that lives as long as the script, such as
// a literal.
struct Step {
    Op op;
    int a = -1;
    int b = -1;
    float t = 0;
    std::vector<int> list{};
    V at{};
    const char* picture = "";
};

// The numbers in `hidden` and in the steps are positions in `pictures`, which runs parallel to the
// tip's entry in kCases. Adding a piece in the middle shifts every later index in all of them.
struct DemoScript {
    std::vector<const char*> pictures;  // one per cell of the tip
    std::vector<int> hidden;            // pieces that wait hidden until a Show
    std::vector<Step> steps;
};

Step Swap(int a, int b, float t = 0.35f) {
    return {Op::Swap, a, b, t};
}
Step Move(int a, V at, float t = 0.35f) {
    return {Op::Move, a, -1, t, {}, at};
}
// No duration is passed, since Demo pauses for a fixed time after a burst, whatever the length of
// the list.
Step Burst(std::vector<int> list) {
    return {Op::Burst, -1, -1, 0.f, std::move(list)};
}
Step Sprite(int a, const char* picture) {
    return {Op::Sprite, a, -1, 0.f, {}, {}, picture};
}
// The time is the length of the pop, not of the step: Demo goes on sooner, so a run of Shows
// overlaps.
Step Show(int a) {
    return {Op::Show, a, -1, 0.25f};
}
Step Wait(float t) {
    return {Op::Wait, -1, -1, t};
}
Step Spin(int a, float t = 0.45f) {
    return {Op::Spin, a, -1, t};
}
Step Rise(int a, float t = 0.55f) {
    return {Op::Rise, a, -1, t};
}
// The time covers one direction only. Swelling and settling take 0.2 seconds each, so the step
// lasts 0.4.
Step Pulse(int a) {
    return {Op::Pulse, a, -1, 0.2f};
}

// Built on the first call and kept for the rest of the program, so a running Demo may hold a
// reference across its waits. A piece keeps its index when it changes cells, and bursts name
// pieces, not cells. In tip 5 reds 1 and 2 stand at (1,1) and (2,1), blue 3 at (3,1) and red 4 at
// (3,2); Swap(3, 4) brings red 4 to (3,1), so Burst({1, 2, 4}) clears the completed row and leaves
// blue 3 standing.
const std::array<DemoScript, TipController::kTips>& Demos() {
    static const std::array<DemoScript, TipController::kTips> demos = {{
        // 1: a square makes a rocket, which turns a far piece into a row breaker.
        {{"piece_red", "piece_red", "piece_red", "piece_red", "piece_blue"},
         {},
         {Wait(0.8f),
          Move(2, {1, 2}),
          Wait(0.15f),
          Burst({0, 1, 2, 3}),
          {Op::Rocket, 4, -1, 0.55f, {}, {1.5f, 1.5f}},
          Sprite(4, "piece_blue_row"),
          Spin(4),
          Wait(1.2f)}},
        // 2: a match over crackers.
        {{"layer_cracker_1", "layer_cracker_1", "layer_cracker_1", "layer_cracker_1",
          "layer_cracker_1", "piece_orange", "piece_green", "piece_yellow", "piece_green",
          "piece_orange", "piece_green", "piece_blue", "piece_red", "piece_blue", "piece_red"},
         {},
         {Wait(0.8f), Swap(7, 10), Wait(0.15f), Burst({6, 10, 8, 1, 2, 3}), Wait(1.2f)}},
        // 3: a row breaker swapped onto a column breaker.
        {{"piece_red_row", "piece_blue_column"},
         {},
         {Wait(0.8f), Move(0, {3, 1}), Burst({0, 1}), {Op::Beams, 1, -1, 0.55f}, Wait(1.0f)}},
        // 4: two matches clear the ice over a popsicle.
        {{"layer_ice_1", "layer_ice_1", "layer_ice_1", "layer_ice_1", "layer_ice_1", "layer_ice_1",
          "piece_yellow", "piece_yellow", "piece_purple", "piece_yellow", "piece_green",
          "piece_green", "piece_purple", "piece_green", "piece_blue"},
         {},
         {Wait(0.8f), Swap(8, 9), Wait(0.15f), Burst({6, 7, 9, 0, 1, 2}), Wait(0.5f), Swap(12, 13),
          Wait(0.15f), Burst({10, 11, 13, 3, 4, 5}), Wait(0.3f), Pulse(-2), Wait(1.2f)}},
        // 5: a match next to a muffin serves it.
        {{"obstacle_muffin_1", "piece_red", "piece_red", "piece_blue", "piece_red", "piece_green"},
         {},
         {Wait(0.8f), Swap(3, 4), Wait(0.15f), Burst({1, 2, 4}), Sprite(0, "order_muffin_1"),
          Rise(0), Wait(1.2f)}},
        // 6: a match next to a cow serves milk and makes it smile.
        {{"obstacle_cow", "piece_yellow", "piece_yellow", "piece_green", "piece_yellow",
          "piece_blue"},
         {},
         {Wait(0.8f), Swap(3, 4), Wait(0.15f), Burst({1, 2}), Sprite(4, "order_item_milk"),
          Sprite(0, "obstacle_cow_smile"), Rise(4), Wait(1.2f)}},
        // 7: three matches next to a bush, which then grows two fruits.
        {{"obstacle_fountain_red_1", "piece_red", "piece_red", "piece_blue", "piece_red",
          "piece_red", "piece_red", "piece_red", "piece_blue", "piece_red", "piece_red",
          "piece_red", "piece_red", "piece_blue", "piece_red", "piece_red", "piece_red",
          "piece_red"},
         {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {Wait(0.8f),
          Swap(3, 4),
          Wait(0.15f),
          Burst({1, 2, 4, 5}),
          Sprite(0, "obstacle_fountain_red_2"),
          Show(6),
          Show(7),
          Show(8),
          Show(9),
          Show(10),
          Wait(0.4f),
          Swap(8, 9),
          Wait(0.15f),
          Burst({6, 7, 9, 10}),
          Sprite(0, "obstacle_fountain_red_3"),
          Show(11),
          Show(12),
          Show(13),
          Show(14),
          Show(15),
          Wait(0.4f),
          Swap(13, 14),
          Wait(0.15f),
          Burst({11, 12, 14, 15}),
          Sprite(0, "obstacle_fountain_red_4"),
          Pulse(0),
          Show(16),
          Show(17),
          Wait(1.5f)}},
        // 8: three bees matched into honey, then a match over the honey.
        {{"obstacle_bee", "obstacle_bee", "obstacle_bee", "piece_blue", "layer_honey",
          "piece_green", "piece_green", "piece_red", "piece_green", "piece_yellow"},
         {4, 5, 6, 7, 8, 9},
         {Wait(0.8f), Swap(2, 3), Wait(0.15f), Burst({0, 1, 2, 3}), Show(4), Show(5), Show(6),
          Show(7), Show(8), Show(9), Wait(0.4f), Swap(7, 8), Wait(0.15f), Burst({5, 6, 8, 4}),
          Wait(1.2f)}},
        // 9: a match frees the locked fruit.
        {{"piece_purple", "piece_purple", "piece_purple", "piece_orange", "obstacle_ice_cage"},
         {},
         {Wait(0.8f), Swap(2, 3), Wait(0.15f), Burst({0, 1, 2, 4}), Wait(1.2f)}},
        // 10: coconuts matched into a drink, then the drink served.
        {{"obstacle_coconut_1", "obstacle_coconut_1", "obstacle_coconut_1", "piece_blue",
          "piece_red", "piece_yellow"},
         {},
         {Wait(0.8f), Swap(2, 3), Wait(0.15f), Burst({0, 2}), Sprite(1, "obstacle_coconut_2"),
          Pulse(1), Wait(0.6f), Rise(1), Wait(1.2f)}},
        // 11: an ice cube takes the kind of the pieces matched beside it.
        {{"obstacle_ice_cube", "piece_orange", "piece_orange", "piece_green", "piece_orange",
          "piece_blue", "piece_red"},
         {},
         {Wait(0.8f), Swap(3, 4), Wait(0.15f), Burst({1, 2, 4}), Sprite(0, "piece_orange"),
          Pulse(0), Wait(1.2f)}},
        // 12: jam spreads over a piece, and a match beside it clears it.
        {{"obstacle_yogurt", "piece_red", "piece_green", "piece_green", "piece_blue",
          "piece_green"},
         {},
         {Wait(0.8f), Sprite(1, "obstacle_yogurt"), Pulse(1), Wait(0.6f), Swap(4, 5), Wait(0.15f),
          Burst({2, 3, 5, 1}), Wait(1.2f)}},
        // 13: a match of each colour next to the pie.
        {{"obstacle_sugar_1", "piece_red",    "piece_red",    "piece_blue",   "piece_red",
          "piece_blue",       "piece_blue",   "piece_green",  "piece_blue",   "piece_green",
          "piece_green",      "piece_yellow", "piece_green",  "piece_yellow", "piece_yellow",
          "piece_orange",     "piece_yellow", "piece_orange", "piece_orange", "piece_purple",
          "piece_orange",     "piece_purple", "piece_purple", "piece_purple"},
         {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
         {Wait(0.8f),
          Swap(3, 4),
          Wait(0.15f),
          Burst({1, 2, 4}),
          Sprite(0, "obstacle_sugar_2"),
          Show(5),
          Show(6),
          Show(7),
          Show(8),
          Wait(0.3f),
          Swap(7, 8),
          Wait(0.15f),
          Burst({5, 6, 8}),
          Sprite(0, "obstacle_sugar_3"),
          Show(9),
          Show(10),
          Show(11),
          Show(12),
          Wait(0.3f),
          Swap(11, 12),
          Wait(0.15f),
          Burst({9, 10, 12}),
          Sprite(0, "obstacle_sugar_4"),
          Show(13),
          Show(14),
          Show(15),
          Show(16),
          Wait(0.3f),
          Swap(15, 16),
          Wait(0.15f),
          Burst({13, 14, 16}),
          Sprite(0, "obstacle_sugar_5"),
          Show(17),
          Show(18),
          Show(19),
          Show(20),
          Wait(0.3f),
          Swap(19, 20),
          Wait(0.15f),
          Burst({17, 18, 20}),
          Sprite(0, "obstacle_sugar_6"),
          Show(21),
          Show(22),
          Show(23),
          Wait(0.3f),
          Burst({0, 21, 22, 23}),
          Wait(1.2f)}},
        // 14: the colour changer recolours the piece standing on it.
        {{"obstacle_sugar_color", "piece_green"},
         {},
         {Wait(1.0f), Pulse(0), Sprite(1, "piece_purple"), Pulse(1), Wait(1.2f),
          Sprite(1, "piece_green"), Wait(0.3f)}},
    }};
    return demos;
}

}  // namespace

// Tip 1 and tip 3 place their pieces where the demonstration needs them; the others lay out the
// pieces of their matches in the middle of the demo board.
const std::array<std::vector<tb::Vec2>, TipController::kTips> TipController::kCases = {{
    {{1, 1}, {2, 1}, {1, 3}, {2, 2}, {5, 3}},
    {{1, 1},
     {2, 1},
     {3, 1},
     {4, 1},
     {5, 1},
     {1, 1},
     {2, 1},
     {3, 1},
     {4, 1},
     {5, 1},
     {3, 2},
     {1, 2},
     {2, 2},
     {4, 2},
     {5, 2}},
    {{2, 1}, {3, 1}},
    {{1, 1},
     {2, 1},
     {3, 1},
     {1, 2},
     {2, 2},
     {3, 2},
     {1, 1},
     {2, 1},
     {3, 1},
     {4, 1},
     {1, 2},
     {2, 2},
     {3, 2},
     {4, 2},
     {0, 1}},
    {{2, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 1}},
    {{2, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 1}},
    {{3, 0},
     {2, 1},
     {3, 1},
     {4, 1},
     {4, 2},
     {1, 1},
     {2, 1},
     {3, 1},
     {4, 1},
     {4, 2},
     {1, 1},
     {2, 1},
     {3, 1},
     {4, 1},
     {4, 2},
     {1, 1},
     {2, 0},
     {4, 0}},
    {{1, 1}, {2, 1}, {3, 2}, {3, 1}, {2, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 1}},
    {{1, 1}, {2, 1}, {3, 2}, {3, 1}, {2, 1}},
    {{1, 1}, {2, 1}, {3, 2}, {3, 1}, {2, 2}, {4, 2}},
    {{2, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {0, 1}},
    {{4, 1}, {3, 2}, {1, 1}, {2, 1}, {3, 1}, {3, 0}},
    {{3, 0}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {2, 1}, {3, 1}, {4, 1},
     {4, 2}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {2, 1}, {3, 1}, {4, 1},
     {4, 2}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {2, 1}, {3, 1}, {4, 1}},
    {{3, 1}, {3, 1}},
}};

namespace {

// Does nothing while no sound controller exists, so the browser also works without sound.
void ClickSound() {
    if (SoundController::sound) SoundController::sound->Click();
}

void HideNode(tb::Node* node) {
    if (node) node->SetActive(false);
}

}  // namespace

// Decides only whether the button is visible; whether it can be pressed is worked out again in
// each Update.
void TipController::Start() {
    if (openButton) openButton->node().SetActive(GamePlayController::tutorialsEnabled);
}

void TipController::Update(float /*dt*/) {
    // Tips are for a board in play: not over a popup, a paused game, a level's end or a guided
    // introduction (whose locked board the browser would hand back on closing).
    const GamePlayController* flow = GamePlayController::gamePlayController;
    const bool introduction = flow && flow->introduce && flow->introduce->activeSelf();
    // IsOpen stays true until the card has finished sliding out, so the button cannot reopen the
    // browser in the middle of closing. Without a pause button the last condition counts as met.
    if (openButton)
        openButton->interactable =
            !IsOpen() && !introduction &&
            (!pauseButton || (pauseButton->CanPress() && pauseButton->node().ActiveInHierarchy()));
}

tb::Vec3 TipController::CellPosition(tb::Vec2 cell) const {
    return OriginPos + tb::Vec3{cell.x * distance, cell.y * distance, 0};
}

void TipController::TitleAndText(int caseNumber) {
    // Case numbers start at 1. One outside the range leaves the previous title and text in place.
    if (caseNumber < 1 || caseNumber > kTips) return;
    if (title) title->text = titles[static_cast<size_t>(caseNumber - 1)];
    if (texts) texts->text = kTexts[static_cast<size_t>(caseNumber - 1)];
}

// The list may still hold ids of routines that have ended, so each one is looked up instead of
// returning the list's size.
int TipController::RunningDemos() const {
    int running = 0;
    for (uint64_t id : demos_)
        if (engine().routines().IsRunning(id)) ++running;
    return running;
}

// Also stops an opening sequence that is still waiting; otherwise it would start a demonstration
// after the browser was closed or had turned the page. Tweens that the routines have started are
// not ended here, which is why Next and Hide call Reset as well.
void TipController::StopAll() {
    for (uint64_t id : routines_)
        engine().routines().Stop(id);
    for (uint64_t id : demos_)
        engine().routines().Stop(id);
    routines_.clear();
    demos_.clear();
}

// Leaves every piece and extra node hidden, so callers switch on just what they need. Place relies
// on this for the pool nodes that a tip does not use.
void TipController::Reset() {
    // Every tween of the demo (pieces, rocket, beams) and of the card ends here.
    auto cancel = [this](tb::Node* node) {
        if (node) engine().tweens().CancelTarget(*node);
    };
    // Rotation and scale go back to rest because a step may have been cut off halfway, for example
    // a Show that began at scale 0.2. Entries are used without a null check, so the pool must not
    // contain null.
    for (tb::Node* item : items) {
        cancel(item);
        item->SetActive(false);
        item->localEulerAngles = {0, 0, 0};
        item->localScale = {1, 1, 1};
    }
    for (tb::Node* node :
         {ice_cream, sugar, rocket_red, row, column, sugarColorEff, transformColor}) {
        cancel(node);
        HideNode(node);
    }
    for (tb::Node* node : cow) {
        cancel(node);
        HideNode(node);
    }
}

// Expects the card to be waiting above the screen already: BuildTips, Next and the end of Hide put
// it there. The tip shown is whatever CaseNumber holds at this moment.
void TipController::Show() {
    TitleAndText(CaseNumber);
    if (browser) browser->SetActive(true);
    if (contents) contents->SetActive(true);
    routines_.push_back(engine().routines().Start(OpenSequence(), &node()));
}

tb::Routine TipController::OpenSequence() {
    Reset();
    if (panel) panel->SetActive(true);
    // From here on the handler's mask admits only the UI layer, which keeps the game board still
    // until Hide sets the Grid layer again.
    if (touch) touch->touchInputMask = TouchLayer::Mask(TouchLayer::UI);
    if (contents)
        engine().tweens().MoveLocal(*contents, {0, 0, 0}, kSlideTime).SetEase(tb::Ease::OutBack);
    // The slide takes 0.55 seconds and this wait 0.65, so the pieces appear a tenth of a second
    // after the card has come to rest.
    co_await tb::WaitSeconds{kDemoStartWait};
    ShowAnm();
}

void TipController::ShowAnm() {
    // This check protects Place and Demo, which index their tables with the case number minus one
    // and do not test it themselves.
    if (CaseNumber < 1 || CaseNumber > kTips) return;
    demos_.push_back(engine().routines().Start(Demo(CaseNumber), &node()));
}

void TipController::Next() {
    ++CaseNumber;
    // Pressing next on tip 14 makes the number 15, which closes the browser. Hide plays the click
    // itself and sets the number back to 1, so returning here avoids a second click and 15 never
    // reaches the tables.
    if (CaseNumber > kTips) {
        Hide();
        return;
    }
    ClickSound();
    // Hiding the browser stops the demonstration under way before the next one starts.
    StopAll();
    Reset();
    if (browser) browser->SetActive(false);
    // Back above the screen, so that each new page slides in just like the first one.
    if (contents) contents->localPosition = {0, kOffScreenY, 0};
    Show();
}

// The backdrop disappears and the board takes touches again at once, while the card is still on
// its way out. Only the browser node waits for the end of the slide.
void TipController::Hide() {
    ClickSound();
    StopAll();
    Reset();
    if (panel) panel->SetActive(false);
    if (contents) {
        // Ends a slide-in that may still be running, which would otherwise pull the card back
        // towards the centre.
        engine().tweens().CancelTarget(*contents);
        engine()
            .tweens()
            .MoveLocal(*contents, {0, -kOffScreenY, 0}, kSlideTime)
            .SetEase(tb::Ease::InBack)
            .OnComplete([this] {
                // Switching the browser off any earlier would hide the card before it could be
                // seen leaving. The card then moves from below the screen to above it, ready for
                // the next Show.
                if (browser) browser->SetActive(false);
                if (contents) contents->localPosition = {0, kOffScreenY, 0};
            });
    } else if (browser) {
        browser->SetActive(false);
    }
    // The number is static and outlives any one controller, so it must be set back here for the
    // browser to open at the first tip again.
    CaseNumber = 1;
    if (touch) touch->touchInputMask = TouchLayer::Mask(TouchLayer::Grid);
}

// Runs at the start of each round, so it also undoes what the last round changed, such as pictures
// replaced by Sprite steps. The case number must be from 1 to kTips.
void TipController::Place(int caseNumber) {
    const std::vector<tb::Vec2>& cells = kCases[static_cast<size_t>(caseNumber - 1)];
    const DemoScript& demo = Demos()[static_cast<size_t>(caseNumber - 1)];
    Reset();
    for (size_t i = 0; i < items.size(); ++i) {
        tb::Node* item = items[i];
        // Reset has already hidden this node, so pool entries beyond the tip's cells simply stay
        // out of sight.
        if (i >= cells.size()) continue;
        item->localPosition = CellPosition(cells[i]);
        item->sprite->picture = i < demo.pictures.size() ? demo.pictures[i] : "piece_red";
        // Layers under the pieces (crackers, ice, honey) are drawn behind them.
        const std::string& picture = item->sprite->picture;
        // Set anew each time, because the same node can be a layer in one tip and a fruit in the
        // next. The rfind call with position 0 tests for a prefix.
        item->sortingOrder = picture.rfind("layer_", 0) == 0 ? 55 : 56;
        const bool waits = std::find(demo.hidden.begin(), demo.hidden.end(), static_cast<int>(i)) !=
                           demo.hidden.end();
        item->SetActive(!waits);
    }
    if (caseNumber == 4 && ice_cream) {
        // The ice covers columns 1 to 3 and rows 1 to 2, so (2, 1.5) is its exact centre.
        ice_cream->localPosition = CellPosition({2, 1.5f});
        ice_cream->SetActive(true);
    }
}

void TipController::Burst(tb::Node* piece) {
    // A piece that is already hidden gives no second burst.
    if (!piece || !piece->activeSelf()) return;
    if (itemeffs && demoBoard) {
        std::unique_ptr<tb::Node> made = itemeffs->Clone();
        made->SetActive(true);
        // The copy becomes a child of the demo board, the parent of the pieces too, so the local
        // position can be taken over unchanged.
        made->localPosition = piece->localPosition;
        tb::Node* burst = demoBoard->AddChild(std::move(made));
        engine().tweens().Scale(*burst, {1.6f, 1.6f, 1}, kBurstLife);
        // The copy is not in the piece pool and Reset does not reach it. It removes itself when
        // its growth ends, so that looping demonstrations do not pile up nodes.
        engine().timers().After(
            kBurstLife, [burst] { burst->Destroy(); }, burst);
    }
    piece->SetActive(false);
}

// Each step starts its tweens and then waits as long as they need, because a tween does not hold
// up the routine. A step whose node is missing is skipped together with its wait.
tb::Routine TipController::Demo(int caseNumber) {
    const DemoScript& demo = Demos()[static_cast<size_t>(caseNumber - 1)];
    auto item = [this](int i) -> tb::Node* {
        if (i == -2) return ice_cream;
        return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)]
                                                            : nullptr;
    };
    tb::TweenManager& tweens = engine().tweens();
    // Ends only when the routine is stopped. Every script needs at least one step that waits, or
    // this loop would never hand control back and the game would freeze.
    for (;;) {
        Place(caseNumber);
        for (const Step& step : demo.steps) {
            tb::Node* a = item(step.a);
            switch (step.op) {
                case Op::Swap: {
                    tb::Node* b = item(step.b);
                    if (!a || !b) break;
                    // Both positions are copied before either piece moves, so each one heads for
                    // the place the other started from.
                    const tb::Vec3 pa = a->localPosition, pb = b->localPosition;
                    tweens.MoveLocal(*a, pb, step.t);
                    tweens.MoveLocal(*b, pa, step.t);
                    co_await tb::WaitSeconds{step.t};
                    break;
                }
                case Op::Move:
                    if (!a) break;
                    tweens.MoveLocal(*a, CellPosition(step.at), step.t);
                    co_await tb::WaitSeconds{step.t};
                    break;
                case Op::Burst:
                    for (int i : step.list)
                        Burst(item(i));
                    // Shorter than the 0.25 seconds a burst lasts, so the next step begins while
                    // the burst is still fading from view.
                    co_await tb::WaitSeconds{0.15f};
                    break;
                case Op::Sprite:
                    if (a && a->sprite) a->sprite->picture = step.picture;
                    break;
                case Op::Show:
                    if (!a) break;
                    a->SetActive(true);
                    a->localScale = {0.2f, 0.2f, 1};
                    tweens.Scale(*a, {1, 1, 1}, step.t).SetEase(tb::Ease::OutBack);
                    // Less than the pop's 0.25 seconds, which staggers neighbouring pieces. Five
                    // Shows in a row start at 0, 0.1, 0.2, 0.3 and 0.4 and the last ends at 0.65,
                    // while the script goes on at 0.5. A script should therefore wait a little
                    // before it moves the last piece shown.
                    co_await tb::WaitSeconds{0.1f};
                    break;
                case Op::Wait:
                    co_await tb::WaitSeconds{step.t};
                    break;
                case Op::Spin:
                    if (!a) break;
                    tweens.Rotate(*a, {0, 0, 360}, step.t);
                    co_await tb::WaitSeconds{step.t};
                    // A full turn looks the same as none, so going back to zero is invisible and
                    // lets a later Spin start from rest.
                    a->localEulerAngles = {0, 0, 0};
                    break;
                case Op::Rocket: {
                    if (!rocket_red || !a) break;
                    rocket_red->localPosition = CellPosition(step.at);
                    // Reset hides the rocket but leaves its scale alone, so a pulse that was cut
                    // short has to be undone here.
                    rocket_red->localScale = {1, 1, 1};
                    rocket_red->SetActive(true);
                    tweens.Scale(*rocket_red, {1.3f, 1.3f, 1}, 0.2f)
                        .SetLoops(2, tb::LoopType::PingPong);
                    // Matches the two pulses of 0.2 seconds each, so the rocket is back at its
                    // normal size when it takes off.
                    co_await tb::WaitSeconds{0.4f};
                    tweens.MoveLocal(*rocket_red, a->localPosition, step.t)
                        .SetEase(tb::Ease::InQuad);
                    co_await tb::WaitSeconds{step.t};
                    rocket_red->SetActive(false);
                    break;
                }
                case Op::Beams: {
                    if (!a || !row || !column) break;
                    for (tb::Node* beam : {row, column}) {
                        // In tip 3 the piece has burst just before this, but hiding a node does
                        // not change its position, so it still marks the crossing point.
                        beam->localPosition = a->localPosition;
                        beam->localScale = {0.1f, 1, 1};
                        beam->SetActive(true);
                    }
                    // Replaces the scale set in the loop: the row starts narrow and grows
                    // sideways, the column starts flat and grows upwards and downwards.
                    column->localScale = {1, 0.1f, 1};
                    tweens.Scale(*row, {1, 1, 1}, step.t);
                    tweens.Scale(*column, {1, 1, 1}, step.t);
                    co_await tb::WaitSeconds{step.t};
                    row->SetActive(false);
                    column->SetActive(false);
                    break;
                }
                case Op::Rise:
                    if (!a) break;
                    // With a spacing of 0.48 the piece climbs 0.96 units, two cell spacings, while
                    // it fades.
                    tweens.MoveLocal(*a, a->localPosition + tb::Vec3{0, distance * 2, 0}, step.t);
                    tweens.Fade(*a, 0.f, step.t);
                    co_await tb::WaitSeconds{step.t};
                    a->SetActive(false);
                    // The node is used again in the next round, and neither Reset nor Place
                    // touches its colour, so it has to be made opaque here once it is hidden.
                    if (a->sprite) a->sprite->color.a = 1.f;
                    break;
                case Op::Pulse:
                    if (!a) break;
                    tweens.Scale(*a, {1.25f, 1.25f, 1}, step.t).SetLoops(2, tb::LoopType::PingPong);
                    co_await tb::WaitSeconds{step.t * 2};
                    break;
            }
        }
    }
}

namespace {

// BuildTips copies these into the controller's `titles`, from which TitleAndText reads them.
constexpr std::array<const char*, TipController::kTips> kTitles = {
    "Rocket", "Crackers",     "Combos",   "Popsicles", "Muffins", "Milk",      "Bushes",
    "Honey",  "Locked fruit", "Coconuts", "Ice cubes", "Jam",     "Fruit pie", "Color changer",
};

// The most pieces a demonstration places at once.
constexpr int kDemoPieces = 24;
constexpr float kCardHeight = 11.4f;

}  // namespace

// The controller keeps a bare pointer to the touch handler, which must outlive it; the pause
// button may be null. The button callbacks hold the controller itself, and their buttons sit under
// the same "Tips" node.
TipController* BuildTips(tb::Node& root, TouchInputHandler& touch, tb::Button* pauseButton) {
    constexpr int L = SortingLayer::Popup;
    tb::Node* holder = root.CreateChild("Tips");
    auto* tips = holder->AddComponent<TipController>();
    tips->touch = &touch;
    for (size_t i = 0; i < kTitles.size(); ++i)
        tips->titles[i] = kTitles[i];

    // The button on the gameplay screen that opens the browser.
    tb::Button* open =
        ShellUi::MakeButton(*holder, "tips", "ui_badge", {-3.9f, -7.75f, 0}, {1.1f, 1.1f},
                            SortingLayer::UI, 4, [tips] { tips->Show(); });
    // This button hangs under the holder and not under the browser, so it does not vanish with it
    // while the browser is closed.
    tips->openButton = open;
    tips->pauseButton = pauseButton;
    ShellUi::Text(open->node(), "Mark", "?", {0, -0.02f, 0}, 0.7f, SortingLayer::UI, 5);

    tb::Node* browser = holder->CreateChild("Browser");
    // IsOpen reads this node's active state, so the tips count as closed from the start.
    browser->SetActive(false);
    tips->browser = browser;
    // The backdrop keeps taps off everything behind the browser.
    tb::Node* panel = ShellUi::Sprite(*browser, "Panel", "", {0, 0, 0},
                                      ShellUi::FullScreen(5.2f, 8.8f, 0), L, 50);
    panel->sprite->color = tb::Color{0.12f, 0.03f, 0.1f, 0.6f};
    // The collider is on the UI layer because that is the one layer the touch mask admits while
    // the browser is open.
    panel->AddCollider(panel->sprite->size, TouchLayer::UI);
    tips->panel = panel;

    // Sorting orders inside the popup layer stack everything up: backdrop 50, card 51, ribbon 52,
    // texts 53, board cells and popsicle 54, ice and other layers 55, pieces 56, effects 58 and
    // bursts 59. Place sets 55 or 56, so a change here must agree with it.
    tb::Node* contents =
        ShellUi::Sprite(*browser, "Contents", "popup_panel", {0, TipController::kOffScreenY, 0},
                        {8.8f, kCardHeight}, L, 51);
    tips->contents = contents;
    ShellUi::Sprite(*contents, "Ribbon", "popup_ribbon", {0, 5.0f, 0}, {7.4f, 1.9f}, L, 52);
    tips->title = ShellUi::Text(*contents, "Title", "", {0, 5.15f, 0}, 0.62f, L, 53)->text.get();
    tb::Node* text = ShellUi::Text(*contents, "Text", "", {0, 3.35f, 0}, 0.42f, L, 53,
                                   tb::Color::Rgb(0x6b3418), tb::Color{0, 0, 0, 0});
    tips->texts = text->text.get();
    WrappedText::Attach(*text, *text->text, 30, 3, 0.52f);

    // The demo board: its cells are `distance` apart from `OriginPos`, drawn twice as large.
    tb::Node* demo = contents->CreateChild("DemoBoard");
    // The offset centres the board on the card. Seven columns run from -1.2 to 1.68 with their
    // middle at 0.24; scaled by two that is 0.48, which the -0.48 cancels.
    demo->localPosition = {-0.48f, -2.05f, 0};
    demo->localScale = {2.f, 2.f, 1.f};
    demo->sortingLayer = L;
    tips->demoBoard = demo;
    // The board has columns 0 to 6 and rows 0 to 4, and the cells in kCases have to stay inside
    // them.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ShellUi::Sprite(*demo, "Cell", (x + y) % 2 ? "cell_1" : "cell_0",
                            tips->CellPosition({static_cast<float>(x), static_cast<float>(y)}),
                            {tips->distance, tips->distance}, L, 54);
    // The pool must be at least as long as the longest list in kCases, which is the 24 pieces of
    // tip 13. Place would silently drop any cells beyond it, and steps that name those pieces
    // would be skipped.
    for (int i = 0; i < kDemoPieces; ++i) {
        tb::Node* piece = ShellUi::Sprite(*demo, "Item" + std::to_string(i + 1), "piece_red",
                                          {0, 0, 0}, {0.44f, 0.44f}, L, 56);
        piece->SetActive(false);
        tips->items.push_back(piece);
    }
    // These nodes start hidden; a demonstration step or Place switches on the ones it uses.
    auto extra = [&](const std::string& name, const std::string& picture, tb::Vec2 size) {
        tb::Node* node = ShellUi::Sprite(*demo, name, picture, {0, 0, 0}, size, L, 58);
        node->SetActive(false);
        return node;
    };
    tips->rocket_red = extra("Rocket", "rocket_red", {0.5f, 0.5f});
    tips->ice_cream = extra("IceCream", "popsicle_2x1", {0.9f, 0.45f});
    tips->ice_cream->sortingOrder = 54;  // under the ice
    tips->row = extra("Row", "fx_spark", {3.4f, 0.3f});
    tips->column = extra("Column", "fx_spark", {0.3f, 3.4f});
    tips->cow = {extra("Cow", "obstacle_cow", {0.44f, 0.44f})};
    tips->sugar = extra("Sugar", "obstacle_sugar_color", {0.44f, 0.44f});
    tips->sugarColorEff = extra("SugarColorEff", "fx_color_ring", {0.8f, 0.8f});
    tips->transformColor = extra("TransformColor", "fx_color_ring", {0.6f, 0.6f});
    tips->itemeffs =
        ShellUi::Sprite(*demo, "ItemEffect", "fx_burst", {0, 0, 0}, {0.5f, 0.5f}, L, 59);
    // Stays hidden as a template, which is why Burst has to activate each copy it makes.
    tips->itemeffs->SetActive(false);

    ShellUi::MakeButton(*contents, "tip_next", "button_next", {0, -4.75f, 0}, {3.2f, 1.2f}, L, 55,
                        [tips] { tips->Next(); });
    ShellUi::MakeButton(*contents, "tip_close", "button_close", {3.85f, 5.3f, 0}, {1.0f, 1.0f}, L,
                        55, [tips] { tips->Hide(); });
    return tips;
}
