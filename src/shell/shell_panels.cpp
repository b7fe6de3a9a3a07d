#include "shell/shell_panels.h"

#include "modes/popup_game.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "shell/all_button.h"
#include "shell/all_panel.h"
#include "shell/audio_setting.h"
#include "shell/music_controller.h"
#include "shell/panel_widgets.h"

namespace {

// One touch dispatcher a scene: a second would press every button twice.
void EnsureUiTouch(tb::Scene& scene) {
    if (!scene.root().GetComponentInChildren<UiTouch>())
        scene.root().CreateChild("UiTouch")->AddComponent<UiTouch>();
}

void AddMusic(tb::Scene& scene, SceneMusic::Track track) {
    CreateAudioControllers(scene.engine());
    scene.root().CreateChild("SceneMusic")->AddComponent<SceneMusic>()->track = track;
}

}  // namespace

void AddHomePanels(tb::Scene& scene) {
    AddMusic(scene, SceneMusic::Track::Home);
    EnsureUiTouch(scene);
    tb::Node* holder = scene.root().CreateChild("HomePanels");
    const float halfHeight = scene.camera.orthographicSize;
    // The switches in a corner of the home screen, and the quit popup for the back key.
    BuildAudioSwitches(*holder, {0, -halfHeight + 1.9f, 0}, 20);
    tb::Node* dimmer = panel::Dimmer(*holder, "FirstPanel", 100);
    BuildQuitPopup(*holder, dimmer);
}

void AddMapPanels(tb::Scene& scene) {
    AddMusic(scene, SceneMusic::Track::Map);
    EnsureUiTouch(scene);
    BuildSidePanel(scene.root(), scene.camera.HalfWidth());
}
