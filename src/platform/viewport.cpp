/*
 * Fits a camera's picture centred in an output, and adapts a camera's height to the output's
 * shape.
 */
#include "platform/viewport.h"

#include <algorithm>
#include <cmath>

namespace tb {

Viewport FitViewport(int cameraW, int cameraH, int outputW, int outputH) {
    Viewport v;
    if (cameraW <= 0 || cameraH <= 0 || outputW <= 0 || outputH <= 0) return v;
    // The smaller ratio keeps the whole picture visible: 100x200 in 300x400 gives scale 2, size
    // 200x400 and x 50.
    v.scale =
        std::min(static_cast<float>(outputW) / cameraW, static_cast<float>(outputH) / cameraH);
    v.w = cameraW * v.scale;
    v.h = cameraH * v.scale;
    v.x = (outputW - v.w) / 2.f;
    v.y = (outputH - v.h) / 2.f;
    return v;
}

void ExtendCameraToOutput(Camera& camera, int outputW, int outputH) {
    if (outputW <= 0 || outputH <= 0 || camera.pixelWidth <= 0 || camera.pixelHeight <= 0) return;
    const float tall = std::min(static_cast<float>(outputH) / outputW, kTallestScreen);
    const int wanted =
        std::max(kCameraHeight, static_cast<int>(std::lround(camera.pixelWidth * tall)));
    if (wanted == camera.pixelHeight) return;
    // Grows by the same ratio as the height; must run before pixelHeight changes, as it divides by
    // the old one.
    camera.orthographicSize *= static_cast<float>(wanted) / camera.pixelHeight;
    camera.pixelHeight = wanted;
}

}  // namespace tb
