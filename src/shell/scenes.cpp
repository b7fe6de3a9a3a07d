#include "shell/scenes.h"

#include <string>

#include "board/game_constants.h"
#include "board/layers.h"
#include "platform/scene.h"
#include "shell/gameplay_scene.h"
#include "shell/loading.h"
#include "shell/music_controller.h"
#include "shell/shell_panels.h"

namespace {

// A plain scene: a coloured background and its name across the top.
void BuildTitledScene(tb::Scene& scene, const std::string& title, tb::Color background) {
    scene.camera.orthographicSize = 8.f;
    scene.camera.background = background;
    tb::Node* heading = scene.root().CreateChild("Title");
    heading->localPosition = {0, 5.5f, 0};
    heading->sortingLayer = SortingLayer::UI;
    tb::TextRenderer& text = heading->AddText(title);
    text.size = 1.2f;
    text.color = tb::Color::Rgb(0xfff7e0);
    text.outline = tb::Color::Rgb(0x7a1f3d);
}

}  // namespace

void BuildHomeScene(tb::Scene& scene) {
    BuildTitledScene(scene, "Tangberry", tb::Color::Rgb(0xf0628a));
    AddHomePanels(scene);
}

void BuildMapLevelScene(tb::Scene& scene) {
    BuildTitledScene(scene, "Levels", tb::Color::Rgb(0x5cb85c));
    AddMapPanels(scene);
}

void RegisterScenes(tb::SceneManager& scenes) {
    // The sound and music controllers are made with whichever scene opens first.
    scenes.Register(std::string(GameConstants::LOADING_SCENE_NAME), [](tb::Scene& scene) {
        CreateAudioControllers(scene.engine());
        BuildLoadingScene(scene);
    });
    scenes.Register(std::string(GameConstants::HOME_SCENE_NAME), BuildHomeScene);
    scenes.Register(std::string(GameConstants::LEVEL_SELECT_SCENE_NAME), BuildMapLevelScene);
    scenes.Register(std::string(GameConstants::GAMEPLAY_SCENE_NAME), BuildGamePlayScene);
}
