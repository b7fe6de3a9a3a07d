#pragma once
// Touch picking and the touch-to-swap controller: a tap or a drag selects two neighbouring cells,
// which are swapped when the swap would do something, or swung back otherwise.
#include <cstdint>
#include <vector>

#include "board/grid.h"
#include "engine/interfaces.h"
#include "platform/math.h"
#include "platform/node.h"

class MapController;

class TouchInputHandler : public tb::Component {
  public:
    uint32_t touchInputMask = 0;
    IGameInputControl* inputReceiver = nullptr;
    static tb::Vec2 LastestTouchPosition;
    std::vector<tb::Node*> touchList;
    std::vector<tb::Node*> touchesOld;
    tb::Node* hit = nullptr;

    void UpdateUserInput();
    static tb::Vec2 GetLatestTouchPosition() { return LastestTouchPosition; }
};

class InputControlMatch3 : public IGameInputControl {
  public:
    explicit InputControlMatch3(MapController* controller);

    MapController* mapController = nullptr;
    IGameInputProcessor* inputProcessor = nullptr;
    Grid* selectedGrid = nullptr;

    void UpdateInput(tb::Vec2 pos, tb::Node* obj, GameEnum::InputState inState) override;
    void DisposeInput() override { selectedGrid = nullptr; }
    void TrySelectGrid(Grid* grid);
    void SwapTiles(Grid* grid1, Grid* grid2);
    void FakeSwapTiles(Grid* grid1, Grid* grid2);
    // Swaps the selected cell (first) with a swappable partner when the swap would do
    // something, or plays the invalid swap; either way the selection is cleared.
    void AttemptSwap(Grid* first, Grid* second);
    // Whether a swap (or the swing back of an invalid one) is still running; new swaps wait.
    bool SwapUnderWay() const;

    // Swaps whose completion is still scheduled (the board is not at rest meanwhile): a real
    // swap until its move is counted and its matches are looked for, an invalid one until it
    // has swung back.
    int pendingSwaps = 0;

  private:
    // The two cells of a swap handed to the input processor, kept for its storage: a turn
    // allocates nothing for it. In use while the processor runs, so a swap processed from
    // inside another (never done today) gets a list of its own.
    std::vector<Grid*> swapCells_;
    bool swapCellsInUse_ = false;
};
