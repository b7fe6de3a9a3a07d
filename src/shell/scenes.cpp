#include "shell/scenes.h"

#include <string>

#include "board/game_constants.h"
#include "modes/popup_game.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "shell/gameplay_scene.h"
#include "shell/home.h"
#include "shell/level_map.h"
#include "shell/loading.h"
#include "shell/sound_controller.h"

void EnsureSoundController(tb::Scene& scene) {
    if (SoundController::sound) return;
    tb::Node* persistent = scene.engine().scenes().Persistent().root().CreateChild("Sound");
    persistent->AddComponent<SoundController>();
}

bool HandleBackKey(tb::Engine& engine) {
    if (HandleGameBackKey(engine)) return true;
    tb::Scene* scene = engine.scenes().Active();
    if (!scene) return false;
    if (auto* map = scene->root().GetComponentInChildren<SizeScroll>()) return map->BackKey();
    return false;
}

void RegisterScenes(tb::SceneManager& scenes) {
    scenes.Register(std::string(GameConstants::LOADING_SCENE_NAME), BuildLoadingScene);
    scenes.Register(std::string(GameConstants::HOME_SCENE_NAME), [](tb::Scene& scene) {
        BuildHomeScene(scene);
        EnsureSoundController(scene);
    });
    scenes.Register(std::string(GameConstants::LEVEL_SELECT_SCENE_NAME), BuildMapLevelScene);
    scenes.Register(std::string(GameConstants::GAMEPLAY_SCENE_NAME), BuildGamePlayScene);
}
