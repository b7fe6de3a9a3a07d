#pragma once
// Puts the shell's panels, switches, music and back-key handling into the home screen and the
// level map. Called at the end of each scene's builder.
namespace tb {
class Scene;
}

void AddHomePanels(tb::Scene& scene);
void AddMapPanels(tb::Scene& scene);
