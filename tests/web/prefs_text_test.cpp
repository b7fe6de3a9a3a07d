// The browser's copy of the saved preferences: keys keep their types from one visit to the next,
// and a damaged copy is told apart from a store.
#include "web/prefs_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace tb::web {
namespace {

TEST(WebPrefsText, KeepsEveryKeyWithItsType) {
    PrefMap values{{"coins", 120},
                   {"level", 0},
                   {"negative", -7},
                   {"volume", 0.5f},
                   {"wholeFloat", 1.0f},
                   {"tiny", 1e-7f},
                   {"name", std::string("Berry \"B\" \xc3\xa9")},
                   {"empty", std::string()},
                   {"digits", std::string("5")}};
    const ParsedPrefs parsed = ParsePrefsText(PrefsText(values));
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.skipped, 0);
    EXPECT_EQ(parsed.values, values);
    // A float that happens to be whole stays a float, and text made of digits stays text.
    EXPECT_TRUE(std::holds_alternative<float>(parsed.values.at("wholeFloat")));
    EXPECT_TRUE(std::holds_alternative<std::string>(parsed.values.at("digits")));
}

TEST(WebPrefsText, AnEmptyStoreIsAStore) {
    const ParsedPrefs parsed = ParsePrefsText(PrefsText({}));
    EXPECT_TRUE(parsed.ok);
    EXPECT_TRUE(parsed.values.empty());
}

TEST(WebPrefsText, DamagedCopiesAreRefused) {
    for (const char* text : {"", "{", "{\"coins\": 12", "[1, 2]", "42", "\"coins\"", "null",
                             "{\"a\":1}trailing", "\xff\xfe"}) {
        const ParsedPrefs parsed = ParsePrefsText(text);
        EXPECT_FALSE(parsed.ok) << text;
        EXPECT_FALSE(parsed.error.empty()) << text;
        EXPECT_TRUE(parsed.values.empty()) << text;
    }
}

TEST(WebPrefsText, EntriesTheGameNeverWritesAreLeftOut) {
    const ParsedPrefs parsed = ParsePrefsText(
        R"({"coins": 5, "flag": true, "list": [1], "nothing": null, "object": {"a": 1},
            "huge": 4294967296, "low": -2147483649, "max": 2147483647, "big": 1e300})");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.skipped, 7);
    EXPECT_EQ(parsed.values, (PrefMap{{"coins", 5}, {"max", std::numeric_limits<int>::max()}}));
}

TEST(WebPrefsText, TextThatIsNotUtf8IsStillSaved) {
    const std::string text = PrefsText({{"name", std::string("a\xff"
                                                             "b")},
                                        {"coins", 3}});
    const ParsedPrefs parsed = ParsePrefsText(text);
    ASSERT_TRUE(parsed.ok) << text;
    EXPECT_EQ(std::get<int>(parsed.values.at("coins")), 3);
    EXPECT_TRUE(std::holds_alternative<std::string>(parsed.values.at("name")));
}

}  // namespace
}  // namespace tb::web
