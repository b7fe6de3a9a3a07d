// The wall clock: its ISO 8601 text reads back to the same second, bad text is refused, and a
// set clock moves only with frames and explicit advances.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/wall_clock.h"

namespace {

// Every row is checked in both directions. The -1 row pins times before the epoch: one second
// before zero is 23:59:59 of the previous day.
TEST(WallClockText, FormatsAndReadsBackExactly) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {1798106400, "2026-12-24T10:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},  // a leap day of a century leap year
        {4107542399, "2100-02-28T23:59:59Z"}, {-1, "1969-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tb::FormatIso8601(c.seconds), c.text);
        EXPECT_EQ(tb::ParseIso8601(c.text), c.seconds) << c.text;
    }
}

TEST(WallClockText, ReadsOffsetsAsTheSameInstant) {
    // A positive offset is subtracted to reach UTC, so 12:00 at +02:00 is 10:00Z; a negative one
    // is added, so 05:30 at -04:30 is 10:00Z too.
    EXPECT_EQ(tb::ParseIso8601("2026-12-24T12:00:00+02:00"),
              tb::ParseIso8601("2026-12-24T10:00:00Z"));
    EXPECT_EQ(tb::ParseIso8601("2026-12-24T05:30:00-04:30"),
              tb::ParseIso8601("2026-12-24T10:00:00Z"));
    // A space may replace the T, and a text without a zone is read as UTC, not as local time.
    EXPECT_EQ(tb::ParseIso8601("2026-12-24 10:00:00"), tb::ParseIso8601("2026-12-24T10:00:00Z"));
}

TEST(WallClockText, RefusesWhatIsNotATime) {
    // Near misses matter most here: 2026 has no 29 February, hour 24 and minute 60 are out of
    // range, and text after a complete time is refused rather than ignored.
    for (const char* bad :
         {"", "yesterday", "2026-12-24", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z",
          "2026-12-24T24:00:00Z", "2026-12-24T10:60:00Z", "2026-12-24T10:00:00Zjunk",
          "12/24/2026 10:00:00 AM", "2026-12-24T10:00:00+25:00", "+2026-12-24T10:00:00Z"})
        EXPECT_FALSE(tb::ParseIso8601(bad).has_value()) << bad;
}

TEST(WallClock, ASetClockMovesWithFramesAndAdvances) {
    tb::Engine engine;
    tb::WallClock& clock = engine.wallClock();
    EXPECT_FALSE(clock.IsSet());
    clock.Set(1798106400);
    for (int i = 0; i < 90; ++i)
        engine.Frame(1.f / 60.f);
    // Now() gives whole seconds, so 1.5 s of frames adds one.
    EXPECT_EQ(clock.Now(), 1798106401) << "a second and a half of frames";
    clock.Advance(24 * 3600.0);
    EXPECT_EQ(tb::FormatIso8601(clock.Now()), "2026-12-25T10:00:01Z");
    clock.Advance(-3600.0);
    EXPECT_EQ(tb::FormatIso8601(clock.Now()), "2026-12-25T09:00:01Z");
}

}  // namespace
