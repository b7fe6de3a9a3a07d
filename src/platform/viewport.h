#pragma once
// How the camera's picture sits on a front end's output (a window or a page's canvas): it
// keeps its aspect, centred, with bars around it; and on tall phone screens the camera itself
// grows taller so that the picture fills the screen while every scene keeps its layout.
#include "platform/renderer.h"

namespace tb {

// The rectangle of the output (in its own pixels) that shows the camera's picture, and the
// scale from camera pixels to output pixels.
struct Viewport {
    float x = 0, y = 0, w = 0, h = 0;
    float scale = 1;
};

// Fits a camera picture of cameraW x cameraH into an output of outputW x outputH, centred.
Viewport FitViewport(int cameraW, int cameraH, int outputW, int outputH);

// Tall phone screens: the camera shows more of the world above and below, keeping its width
// and its pixels per unit, so that the picture fills an output up to kTallestScreen (height
// over width) without bars and the screen's layout stays where it is. Outputs no taller than
// the camera's own shape, and a camera already fitted, are left alone.
inline constexpr float kTallestScreen = 21.f / 9.f;
inline constexpr int kCameraHeight = 960;  // the camera's own height in pixels (9:16)
void ExtendCameraToOutput(Camera& camera, int outputW, int outputH);

}  // namespace tb
