#pragma once
// The game's scenes in their build order: "Loading" (0), "Home" (1), "MapLevel" (2) and
// "GamePlay" (3). The build index matters: the start-up scene does not load the home screen
// when it is itself opened as scene 1, and the gameplay flow relies on its scene being 3.
namespace tb {
class SceneManager;
class Scene;
}  // namespace tb

void RegisterScenes(tb::SceneManager& scenes);

// The home screen and the level map: a background and their title for now.
void BuildHomeScene(tb::Scene& scene);
void BuildMapLevelScene(tb::Scene& scene);
