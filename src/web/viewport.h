#pragma once
// How the camera's picture sits on the page's canvas: the same fit as the window's (the picture
// keeps its aspect, centred, bars around it), and the same stretch of the camera on tall phone
// screens, so that the layout of every scene is the window's.
#include "platform/renderer.h"

namespace tb::web {

// The rectangle of the canvas (in its own pixels) that shows the camera's picture, and the
// scale from camera pixels to canvas pixels.
struct Viewport {
    float x = 0, y = 0, w = 0, h = 0;
    float scale = 1;
};

Viewport FitViewport(int cameraW, int cameraH, int outputW, int outputH);

// Tall screens show more of the world above and below (up to 21:9), keeping the camera's width
// and its pixels per unit.
inline constexpr float kTallestScreen = 21.f / 9.f;
inline constexpr int kCameraHeight = 960;
void ExtendCameraToOutput(Camera& camera, int outputW, int outputH);

}  // namespace tb::web
