#pragma once
// The virtual clock. Game time only moves when the engine runs a frame: the window advances it
// by the measured frame time, headless runs by a fixed step. Nothing in the game reads the
// wall clock for timing.
#include <cstdint>

namespace tb {

class Clock {
  public:
    void Advance(float dt) {
        deltaTime_ = dt;
        time_ += dt;
        ++frame_;
    }
    void Reset() { *this = Clock{}; }
    double time() const { return time_; }  // seconds since the clock started
    float deltaTime() const { return deltaTime_; }
    int64_t frame() const { return frame_; }  // frames run so far

  private:
    double time_ = 0;
    float deltaTime_ = 0;
    int64_t frame_ = 0;
};

}  // namespace tb
