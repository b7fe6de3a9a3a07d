#pragma once
// Placeholder until the real facility lands.
namespace tb {
class TweenManager {
public:
    void Update(float) {}
};
}  // namespace tb
