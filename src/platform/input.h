#pragma once
// Placeholder until the real facility lands.
namespace tb {
class Input {
public:
    void BeginFrame() {}
};
}  // namespace tb
