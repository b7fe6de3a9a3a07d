#pragma once
// Placeholder until the real facility lands.
namespace tb {
class AnimationLibrary {
public:
    template <class R> void LoadTable(R&) {}
};
}  // namespace tb
