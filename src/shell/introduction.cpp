/*
 * Runs two scripted tutorials over the board, one for the order level and one for the boss level,
 * and builds the nodes they use. OnCreated() picks the opening by level number; from there Click()
 * steps the order script through number, and Click_3() the boss script through number_3. Both
 * reach a step where six cells change layer and a square blinks between two of them.
 * OnFirstMatch() then ends the order script, while for the boss it brings up a last card that
 * Click_3() closes. BuildIntroduction() must have linked the flow, map and mode objects before any
 * of this runs.
 */
#include "shell/introduction.h"

#include <string>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/layers.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "modes/load_mode_game.h"
#include "platform/engine.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/shell_ui.h"
#include "shell/sound_controller.h"
#include "shell/wrapped_text.h"

namespace {

void ClickSound() {
    if (SoundController::sound) SoundController::sound->Click();
}

void Show(tb::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

}  // namespace

// Cells are numbered row by row from row 0: on a board 7 wide, column 3 of row 1 is 1 * 7 + 3 =
// 10. A place off the board gives -1, which CellNode() turns into null, so callers need no range
// check of their own.
int Lv1Introduce::Index(int column, int row) const {
    const int width = Contance::width;
    if (column < 0 || row < 0 || column >= width || row >= Contance::height) return -1;
    return row * width + column;
}

// The order level's script leaves the middle three cells of the two bottom rows touchable and
// shows the swap of the middle column's two; the boss level's does the same on the two top rows.
// The first index of each pair below the cell lists is where the highlight starts.
std::vector<int> Lv1Introduce::OrderCells() const {
    return {Index(2, 0), Index(3, 0), Index(4, 0), Index(2, 1), Index(3, 1), Index(4, 1)};
}

std::vector<int> Lv1Introduce::BossCells() const {
    // On a board 9 high, top is 8 and the cells come from rows 7 and 8. The lower row is listed
    // first, as in OrderCells(), so entries 1 and 4 are again the middle column.
    const int top = Contance::height - 1;
    return {Index(2, top - 1), Index(3, top - 1), Index(4, top - 1),
            Index(2, top),     Index(3, top),     Index(4, top)};
}

tb::Node* Lv1Introduce::CellNode(int index) const {
    if (!_mapControl || index < 0 || index >= static_cast<int>(_mapControl->gridList.size()))
        return nullptr;
    Grid* cell = _mapControl->gridList[static_cast<size_t>(index)];
    return cell ? &cell->node() : nullptr;
}

void Lv1Introduce::SetCellsLayer(const std::vector<int>& cells, int layer) {
    // Cells that are missing or have no collider are skipped, so a small or partly empty board
    // changes only the cells it has.
    for (int index : cells)
        if (tb::Node* cell = CellNode(index); cell && cell->collider) cell->collider->layer = layer;
}

// Starts an endless swell and hands back the tween's id, with 0 meaning that nothing was started.
// The resting scale goes into keep, which must be held until StopPulse() needs it; when node is
// null, keep is left untouched.
uint64_t Lv1Introduce::Pulse(tb::Node* node, float factor, tb::Vec3& keep) {
    if (!node) return 0;
    keep = node->localScale;
    return engine()
        .tweens()
        .Scale(*node, keep * factor, kPulseTime)
        .SetLoops(-1, tb::LoopType::PingPong)
        .id();
}

void Lv1Introduce::StopPulse(uint64_t& tween, tb::Node* node, tb::Vec3 scale) {
    // An id of 0 also means that scale may never have been filled in, so the node must not be
    // given it.
    if (tween == 0) return;
    engine().tweens().Cancel(tween);
    tween = 0;
    // The cancel can come in mid-swing, so the resting scale is put back by hand; otherwise the
    // node would stay partly enlarged.
    if (node) node->localScale = scale;
}

void Lv1Introduce::Start() {
    if (!_mapControl && flow) _mapControl = flow->mapController;
    // Taken before any script step moves the card, because OnFirstMatch() returns it to this place
    // after Click_3() has lowered it.
    if (card) cardHome_ = card->localPosition;
    // Covers an overlay that was switched on before this component started.
    if (overlay && overlay->activeSelf()) OnCreated();
}

void Lv1Introduce::OnDestroy() {
    // Clears the link only while it still points here, so an introduction that has since taken its
    // place is kept.
    if (flow && flow->introduction == this) flow->introduction = nullptr;
}

void Lv1Introduce::OnCreated() {
    // Lets OnFirstMatch() act; without it a match changes nothing in the script.
    running_ = true;
    for (tb::Node* page : panel)
        Show(page, true);
    const int level = Contance::NUMBER_LEVEL;
    if (level == GamePlayController::kOrderIntroductionLevel) {
        if (content) content->text = "Thirsty customers want drinks! Make matches to fill orders!";
        Show(panel1, true);
        Show(panel3, false);
        Show(_play[0], true);
        Show(_play[1], false);
    } else if (level == GamePlayController::kBossIntroductionLevel) {
        if (content)
            content->text =
                "Solomon is up to no good! Match  the Goal Board pieces and drive him off!";
        Show(panel1, false);
        Show(panel3, true);
        if (panel.size() > 2) Show(panel[2], false);
        Show(_play[0], false);
        Show(_play[1], true);
        tb::Node* goal = loadMode ? loadMode->Goal_Boss : nullptr;
        // goalScale_ receives the goal's scale before the pulse and is read back at the first
        // Click_3().
        goalPulse_ = Pulse(goal, kGoalPulse, goalScale_);
    }
    Show(square, false);
}

void Lv1Introduce::Click() {
    ClickSound();
    tb::Node* bubble = loadMode ? loadMode->Glasses[0] : nullptr;
    // Each tap moves number one step: 1 starts the glass pulsing, 2 stops it and points at the
    // match. At 3 neither branch applies, and the script waits for OnFirstMatch().
    if (number == 1) {
        bubblePulse_ = Pulse(bubble, kBubblePulse, bubbleScale_);
        if (!panel.empty()) Show(panel[0], false);
        if (content)
            content->text =
                "Customer orders appear here! Banana needs 3 bananas to fill his juice order.";
        number = 2;
    } else if (number == 2) {
        StopPulse(bubblePulse_, bubble, bubbleScale_);
        if (!panel.empty()) Show(panel[0], true);
        if (panel.size() > 1) Show(panel[1], false);
        if (content) content->text = "Make this match to fill Banana's order.";
        Show(_play[0], false);
        touchable_ = OrderCells();
        SetCellsLayer(touchable_, TouchLayer::IgnoreRaycast);
        // Entries 4 and 1 are column 3 of rows 1 and 0, so the square starts on row 1 and shows
        // the swap with the cell in row 0.
        showSquare(touchable_[4], touchable_[1]);
        if (tapOrder) tapOrder->interactable = false;  // the board takes the next touch
        number = 3;
    }
}

void Lv1Introduce::Click_3() {
    ClickSound();
    if (number_3 == 1) {
        StopPulse(goalPulse_, loadMode ? loadMode->Goal_Boss : nullptr, goalScale_);
        if (panel.size() > 2) Show(panel[2], true);
        if (panel.size() > 3) Show(panel[3], false);
        Show(_play[1], false);
        if (content) content->text = "Make this match to start splatting that cat!";
        // Only y changes here; cardHome_ keeps the whole position for the way back.
        if (card) card->localPosition.y = kCardLoweredY;
        touchable_ = BossCells();
        SetCellsLayer(touchable_, TouchLayer::IgnoreRaycast);
        showSquare(touchable_[1], touchable_[4]);
        number_3 = 2;
    } else if (number_3 == 2) {
        if (_mapControl && _mapControl->touchInputHandler)
            _mapControl->touchInputHandler->touchInputMask = TouchLayer::Mask(TouchLayer::Grid);
        // The cells go back to Grid together with the mask. Left on IgnoreRaycast, they would not
        // be picked by a mask made for Grid.
        SetCellsLayer(touchable_, TouchLayer::Grid);
        Show(overlay, false);
        // The blink timer's id is reset after the cancel, since 0 is how the rest of the code
        // knows that no timer runs.
        if (squareTimer_) engine().timers().Cancel(squareTimer_);
        squareTimer_ = 0;
        if (flow) flow->isTurnHelp = true;
        running_ = false;
        number_3 = 3;
    }
}

void Lv1Introduce::showSquare(int a, int b) {
    tb::Node* first = CellNode(a);
    tb::Node* second = CellNode(b);
    // With either cell missing nothing changes, not even a blink that is already running.
    if (!square || !first || !second) return;
    square->SetWorldPosition(first->WorldPosition());
    Show(square, true);
    // Two timers would both move the one square, so the old one goes first.
    if (squareTimer_) engine().timers().Cancel(squareTimer_);
    // The flag is shared with the callback because it must outlive this call. It starts true for
    // cell a, so the first tick flips it and moves the square to b, the second brings it back to
    // a. Cells are looked up again at each tick, and one that is gone leaves the square where it
    // was.
    auto onFirst = std::make_shared<bool>(true);
    squareTimer_ = engine().timers().Every(
        kSquareBlink,
        [this, a, b, onFirst] {
            *onFirst = !*onFirst;
            if (tb::Node* cell = CellNode(*onFirst ? a : b))
                square->SetWorldPosition(cell->WorldPosition());
        },
        -1, &node());
}

void Lv1Introduce::OnFirstMatch() {
    // Matches made before the script starts or after it has ended are ignored.
    if (!running_) return;
    const int level = Contance::NUMBER_LEVEL;
    if (level == GamePlayController::kOrderIntroductionLevel) {
        if (_mapControl && _mapControl->touchInputHandler)
            _mapControl->touchInputHandler->touchInputMask = TouchLayer::Mask(TouchLayer::Grid);
        // Rebuilds the same list that Click() put on IgnoreRaycast, so those six cells are the
        // ones restored.
        SetCellsLayer(OrderCells(), TouchLayer::Grid);
        if (squareTimer_) engine().timers().Cancel(squareTimer_);
        squareTimer_ = 0;
        StopPulse(bubblePulse_, loadMode ? loadMode->Glasses[0] : nullptr, bubbleScale_);
        Show(overlay, false);
        if (flow) flow->isTurnHelp = true;
        running_ = false;
    } else if (level == GamePlayController::kBossIntroductionLevel) {
        // The board stays locked until the player taps the last card away.
        Show(_play[1], true);
        if (panel.size() > 3) Show(panel[3], true);
        if (squareTimer_) engine().timers().Cancel(squareTimer_);
        squareTimer_ = 0;
        Show(square, false);
        // running_ stays true in this branch; the closing tap in Click_3() clears it and unlocks
        // the board.
        if (card) card->localPosition = cardHome_;
        if (content)
            content->text = "Keep it up! Drop his meter to zero before you're out of moves!";
    }
}

namespace {

// The dimmed pages cover the top of the screen (the goals) and the board, so that what the
// script points at stands out.
constexpr float kHalfWidth = 4.9f;
constexpr float kSplitY = 2.9f;  // between the board and the goals above it
constexpr float kTopY = 8.8f;
constexpr float kBottomY = -8.8f;
constexpr float kCardY = -6.6f;

// Places the page by its centre: from 2.9 to 8.8 it sits at y 5.85 and is 5.9 high. The upper and
// lower pages share kSplitY as an edge, so they meet without a gap or an overlap.
tb::Node* Dim(tb::Node& parent, const std::string& name, float bottom, float top) {
    tb::Node* page = ShellUi::Sprite(parent, name, "", {0, (bottom + top) / 2.f, 0},
                                     {2 * kHalfWidth, top - bottom}, SortingLayer::Popup, 0);
    page->sprite->color = tb::Color{0.12f, 0.03f, 0.1f, 0.55f};
    return page;
}

}  // namespace

void BuildIntroduction(tb::Node& root, GamePlayController& flow, MapController& map,
                       LoadModeGame& loadMode) {
    tb::Node* holder = root.CreateChild("Introduction");
    // The component sits on the holder, not on the overlay, so hiding the overlay doesn't
    // deactivate the node that runs the script. The three pointers are borrowed, and their objects
    // must outlive it.
    auto* intro = holder->AddComponent<Lv1Introduce>();
    intro->flow = &flow;
    intro->_mapControl = &map;
    intro->loadMode = &loadMode;

    tb::Node* overlay = holder->CreateChild("Introduce");
    overlay->SetActive(false);
    intro->overlay = overlay;
    flow.introduce = overlay;
    flow.introduction = intro;

    // Pages 0 and 2 cover the goals, 1 and 3 the board; the order script uses the first two,
    // the boss script the last two.
    intro->panel = {
        Dim(*overlay, "Page0", kSplitY, kTopY), Dim(*overlay, "Page1", kBottomY, kSplitY),
        Dim(*overlay, "Page2", kSplitY, kTopY), Dim(*overlay, "Page3", kBottomY, kSplitY)};

    tb::Node* card = ShellUi::Sprite(*overlay, "Card", "popup_panel", {0, kCardY, 0}, {8.8f, 3.0f},
                                     SortingLayer::Popup, 10);
    intro->card = card;
    tb::Node* text = ShellUi::Text(*card, "Content", "", {0, 0.25f, 0}, 0.4f, SortingLayer::Popup,
                                   12, tb::Color::Rgb(0x6b3418), tb::Color{0, 0, 0, 0});
    // A borrowed pointer: the text node owns the text, and each script step rewrites it through
    // this field.
    intro->content = text->text.get();
    WrappedText::Attach(*text, *text->text, 34, 3, 0.5f);
    ShellUi::Text(*card, "TapHint", "Tap to continue", {0, -1.05f, 0}, 0.3f, SortingLayer::Popup,
                  12, tb::Color::Rgb(0xa0522d), tb::Color{0, 0, 0, 0});

    tb::Node* orderPart = overlay->CreateChild("Panel1");
    tb::Node* bossPart = overlay->CreateChild("Panel3");
    intro->panel1 = orderPart;
    intro->panel3 = bossPart;
    // The pointers show where the goals are: the customer's glass, the boss's goal board.
    intro->_play[0] = ShellUi::Sprite(*orderPart, "Pointer", "intro_pointer", {-2.2f, 4.6f, 0},
                                      {1.2f, 1.2f}, SortingLayer::Popup, 20);
    intro->_play[1] = ShellUi::Sprite(*bossPart, "Pointer", "intro_pointer", {2.2f, 4.6f, 0},
                                      {1.2f, 1.2f}, SortingLayer::Popup, 20);
    // Each tap area has the card's starting place and size but sorts one below it, at 9 against
    // 10. The two hang from separate parts, so showing Panel1 or Panel3 also decides which script
    // receives the taps.
    intro->tapOrder = ShellUi::MakeButton(*orderPart, "introduce", "", {0, kCardY, 0}, {8.8f, 3.0f},
                                          SortingLayer::Popup, 9, [intro] { intro->Click(); });
    intro->tapBoss =
        ShellUi::MakeButton(*bossPart, "introduce_boss", "", {0, kCardY, 0}, {8.8f, 3.0f},
                            SortingLayer::Popup, 9, [intro] { intro->Click_3(); });
    // Hides just the buttons' own pictures, as the card already gives the player something to tap.
    for (tb::Button* button : {intro->tapOrder, intro->tapBoss})
        button->node().sprite->visible = false;

    intro->square = ShellUi::Sprite(*overlay, "Square", "fx_select", {0, 0, 0}, {1.15f, 1.15f},
                                    SortingLayer::Popup, 30);
    // Stays hidden until showSquare() has a cell to put it on.
    intro->square->SetActive(false);
}
