#pragma once
// Placeholder until the real facility lands.
namespace tb {
class Routines {
public:
    void Update(float) {}
};
}  // namespace tb
