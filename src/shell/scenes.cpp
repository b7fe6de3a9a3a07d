/*
 * Ties each scene name to the function that fills the scene, and offers the back key to one
 * handler after another until one takes it. Most of the building is done elsewhere; what matters
 * here is the order of the calls.
 */
#include "shell/scenes.h"

#include <string>

#include "board/game_constants.h"
#include "modes/popup_game.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "shell/all_button.h"
#include "shell/gameplay_scene.h"
#include "shell/home.h"
#include "shell/level_map.h"
#include "shell/loading.h"
#include "shell/music_controller.h"
#include "shell/shell_panels.h"

void EnsureSoundController(tb::Scene& scene) {
    CreateAudioControllers(scene.engine());
}

bool HandleBackKey(tb::Engine& engine) {
    if (HandleGameBackKey(engine)) return true;
    // The shell's screens close what they have open and then ask whether to quit.
    if (HandleShellBackKey(engine)) return true;
    tb::Scene* scene = engine.scenes().Active();
    if (!scene) return false;
    // Reached when both handlers above declined the key, so the map sees it last.
    if (auto* map = scene->root().GetComponentInChildren<SizeScroll>()) return map->BackKey();
    return false;
}

void RegisterScenes(tb::SceneManager& scenes) {
    // The sound and music controllers are made with whichever scene opens first.
    scenes.Register(std::string(GameConstants::LOADING_SCENE_NAME), [](tb::Scene& scene) {
        EnsureSoundController(scene);
        BuildLoadingScene(scene);
    });
    scenes.Register(std::string(GameConstants::HOME_SCENE_NAME), [](tb::Scene& scene) {
        BuildHomeScene(scene);
        EnsureSoundController(scene);
        AddHomePanels(scene);
    });
    scenes.Register(std::string(GameConstants::LEVEL_SELECT_SCENE_NAME), [](tb::Scene& scene) {
        // The panels come second because they look up the map's SizeScroll and its named slots;
        // run first, they would find no map and hang from the root.
        BuildMapLevelScene(scene);
        AddMapPanels(scene);
    });
    scenes.Register(std::string(GameConstants::GAMEPLAY_SCENE_NAME), BuildGamePlayScene);
}
