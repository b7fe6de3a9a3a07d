#pragma once
// The reshuffle's bottle: the plain pieces fly into it, it shakes, and they fly back to their
// newly dealt cells.
#include <string>
#include <vector>

#include "pieces/piece_ref.h"
#include "platform/math.h"
#include "platform/node.h"

class Tile;

class NoMoreMoveBottle : public tb::Component {
  public:
    std::vector<Tile*> tileList;
    tb::Node* bottleBase = nullptr;
    tb::Node* midleBottle = nullptr;
    tb::Node* bottleCap = nullptr;
    tb::Node* bottleRest = nullptr;
    tb::Node* bottomPoint = nullptr;
    tb::Node* topPoint = nullptr;
    tb::Node* originPoint = nullptr;
    tb::Node* showupPoint = nullptr;
    bool animating = false;
    int tileLayerName = 0;    // sorting layer of the middle part while pieces are inside
    int effectLayerName = 0;  // and while it is empty
    float changeLayerToTileTime = 0.1f;
    float changeLayerToEffectTime = 0.9f;

    float ShowBottle(float delayTime);
    float OpenCap(float delayTime);
    float PutTileInBottle(Tile* tile, float delayTime);
    float CloseCap(float delayTime);
    float ActiveSwapping(float delayTime);
    float ReturnAllTilesToGrids(float delayTime);
    float HideBottle(float delayTime);

  private:
    // The pieces of tileList, held across the flights: a piece the win's firing can take while
    // the bottle shakes is not put back.
    std::vector<PieceRef> held_;
};
