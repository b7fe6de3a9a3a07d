#pragma once
// The characters and counters of the boss, popsicle and clear-juice modes in the gameplay scene.
#include "platform/node.h"

class GamePlayController;
class LoadModeGame;
class MapController;
class PopsicleController;

// Builds the three modes' panels under `root` (their templates under the inactive `templates`)
// and wires them into the game flow and the mode loader. Each panel shows in its own mode only.
void BuildModePanels(tb::Node& root, tb::Node& templates, GamePlayController& flow,
                     MapController& map, PopsicleController& popsicles, LoadModeGame& modes);
