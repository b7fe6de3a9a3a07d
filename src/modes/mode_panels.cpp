/*
 * Builds the boss, popsicle and clear-juice panels through each mode's own builder, then hands the
 * nodes and scripts they leave behind to the mode loader as plain pointers.
 */
#include "modes/mode_panels.h"

#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/load_mode_game.h"
#include "modes/popsicle_controller.h"

void BuildModePanels(tb::Node& root, tb::Node& templates, GamePlayController& flow,
                     MapController& map, PopsicleController& popsicles, LoadModeGame& modes) {
    BossScript* boss = BuildBossPanel(root, templates, flow);
    BuildPopsiclePanel(root, templates, popsicles, map);
    Clear_JuiceScript* juice = BuildClearJuicePanel(root, templates);

    modes.bossScript = boss;
    modes.popsicleController = &popsicles;
    modes.clearJuiceScript = juice;
    modes.Boss = boss->node().Find("Panel");
    modes.HealthBar_Boss = boss->healthBar;
    modes.Goal_Boss = boss->Goal_Boss;
    // BuildPopsiclePanel fills in panel and item; both start as nullptr, so these two copies must
    // come after that call.
    modes.popsicle = popsicles.panel;
    modes.popsiclecollec = popsicles.item;
    modes.clearJuice = juice->panel;
    modes.Score_Clear_Juice = juice->Bg_item;
}
