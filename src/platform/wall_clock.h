#pragma once
// The wall clock: the date and time of day, for what happens on calendar time rather than game
// time (a gift a day, a reminder). It follows the system's clock until it is set; once set (by
// a test, a tool or a replay) it stands at that time and moves only with the frames the engine
// runs and with explicit advances, so that a script replays the same dates.
//
// Times are whole seconds since 1970-01-01T00:00:00 UTC. Text is ISO 8601 in UTC,
// "YYYY-MM-DDTHH:MM:SSZ", which reads back to exactly the same second.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

class WallClock {
  public:
    // Seconds since the epoch now: the system's time, or the set time moved on.
    int64_t Now() const;
    // Stands the clock at `secondsSinceEpoch`; from then on it moves only through Tick and
    // Advance.
    void Set(int64_t secondsSinceEpoch);
    bool IsSet() const { return set_; }
    // Moves a set clock on (a negative value moves it back); a free clock ignores it.
    void Advance(double seconds);
    // The engine's frame time; a set clock moves with the game.
    void Tick(float dt);

  private:
    bool set_ = false;
    double now_ = 0;  // seconds since the epoch, fractions kept so that frames add up
};

// "2026-12-24T10:00:00Z".
std::string FormatIso8601(int64_t secondsSinceEpoch);
// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z", "+HH:MM" or "-HH:MM" (or nothing, taken as UTC);
// a space may stand for the "T". Nothing when the text is not such a time or names a date that
// does not exist.
std::optional<int64_t> ParseIso8601(std::string_view text);

}  // namespace tb
