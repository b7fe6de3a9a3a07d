#pragma once
// The game's scenes in their build order: "Loading" (0), "Home" (1), "MapLevel" (2) and
// "GamePlay" (3). The build index matters: the start-up scene does not load the home screen
// when it is itself opened as scene 1, and the gameplay flow relies on its scene being 3.
namespace tb {
class Engine;
class SceneManager;
class Scene;
}  // namespace tb

void RegisterScenes(tb::SceneManager& scenes);

// The level map (see shell/level_map.h). Nodes other parts hang from: "SideButtonSlot" (the
// side panel's opening button, top left) and "Panels" (side panels and popups).
void BuildMapLevelScene(tb::Scene& scene);

// The sound and music controllers live for the whole run; the first scene creates them.
void EnsureSoundController(tb::Scene& scene);

// The device's back key (Escape): a level in play takes it first (pause and continue); the home
// screen and the map close what they have open and show the quit popup. False when nothing took
// it: the game then quits.
bool HandleBackKey(tb::Engine& engine);
