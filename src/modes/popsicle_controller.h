#pragma once
// Popsicles hidden under ice: created by the builder, freed when the ice above them is gone.
#include <vector>

#include "board/level_records.h"
#include "platform/node.h"

class Grid;

class Popsicle : public tb::Component {
  public:
    std::vector<Grid*> grids;
};

class PopsicleController : public tb::Component {
  public:
    std::vector<Popsicle*> popsicleList;

    Popsicle* CreateNewPopsicle(const P_Popsicle& entry);
    void HandlePopsicle(Grid* grid);
};
