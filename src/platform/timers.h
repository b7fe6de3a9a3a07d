#pragma once
// Placeholder until the real facility lands.
namespace tb {
class Timers {
public:
    void Update(float) {}
};
}  // namespace tb
