#include "modes/popsicle_controller.h"

Popsicle* PopsicleController::CreateNewPopsicle(const P_Popsicle&) {
    return nullptr;
}
void PopsicleController::HandlePopsicle(Grid*) {}
