#pragma once
// Builds the "GamePlay" scene: the board's templates and controllers, wired together, the board
// node, the piece pool, the reshuffle bottle and the HUD. The level played is
// Contance::NUMBER_LEVEL; its document is the text resource "MapTangberry" + that number.
namespace tb {
class Scene;
}

void BuildGamePlayScene(tb::Scene& scene);
