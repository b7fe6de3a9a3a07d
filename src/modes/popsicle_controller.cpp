// Popsicles under the ice. Levels may list them, but they are not placed on the board yet: the
// builder gets no popsicle and freeing one does nothing.
#include "modes/popsicle_controller.h"

Popsicle* PopsicleController::CreateNewPopsicle(const P_Popsicle&) {
    return nullptr;
}

void PopsicleController::HandlePopsicle(Grid*) {}
