// The level document's parsed form holds what the reader library gives for the same text: the
// same kinds, numbers, texts and member order, whether it read the text itself or left it to the
// library, and the library's own error for text that is not JSON.
#include "board/level_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/resources.h"
#include "support/shipped_levels.h"

namespace {

using Library = nlohmann::ordered_json;
using Kind = LevelJson::Kind;

// Compares a parsed value with the library's, all the way down; the first difference fails.
void ExpectSame(const LevelJson::Value& ours, const Library& theirs, const std::string& at) {
    SCOPED_TRACE(at);
    switch (theirs.type()) {
        case Library::value_t::object: {
            ASSERT_EQ(ours.kind(), Kind::Object);
            ASSERT_EQ(ours.size(), theirs.size());
            auto it = theirs.begin();
            for (const auto& [key, value] : ours.items()) {
                ASSERT_EQ(key, it.key());
                // The library keeps one member per key, which finding it must give.
                EXPECT_EQ(ours.Find(key), &value);
                ExpectSame(value, it.value(), at + "." + it.key());
                ++it;
            }
            break;
        }
        case Library::value_t::array:
            ASSERT_EQ(ours.kind(), Kind::Array);
            ASSERT_EQ(ours.size(), theirs.size());
            for (size_t i = 0; i < theirs.size(); ++i)
                ExpectSame(ours[i], theirs[i], at + "[" + std::to_string(i) + "]");
            break;
        case Library::value_t::string:
            ASSERT_EQ(ours.kind(), Kind::Text);
            EXPECT_EQ(ours.Text(), theirs.get<std::string>());
            break;
        case Library::value_t::boolean:
            ASSERT_EQ(ours.kind(), Kind::Boolean);
            EXPECT_EQ(ours.Boolean(), theirs.get<bool>());
            break;
        case Library::value_t::number_integer:
            ASSERT_EQ(ours.kind(), Kind::Integer);
            EXPECT_EQ(ours.Integer(), theirs.get<int64_t>());
            break;
        case Library::value_t::number_unsigned:
            ASSERT_EQ(ours.kind(), Kind::Unsigned);
            EXPECT_EQ(ours.Unsigned(), theirs.get<uint64_t>());
            break;
        case Library::value_t::number_float: {
            ASSERT_EQ(ours.kind(), Kind::Float);
            const double a = ours.Number(), b = theirs.get<double>();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " vs " << b;
            break;
        }
        default:
            EXPECT_EQ(ours.kind(), Kind::Null);
            break;
    }
}

void ExpectSameAsLibrary(const std::string& text) {
    const LevelJson ours = LevelJson::Parse(text);
    ExpectSame(ours.root(), Library::parse(text), "document");
}

TEST(LevelJson, EveryShippedLevelParsesAsTheLibraryParsesIt) {
    const std::vector<ShippedLevelText> levels = ShippedLevelTexts();
    for (const ShippedLevelText& level : levels) {
        SCOPED_TRACE(level.name);
        ExpectSameAsLibrary(level.text);
    }
    EXPECT_GT(levels.size(), 0u);
}

TEST(LevelJson, OddDocumentsParseAsTheLibraryParsesThem) {
    const char* cases[] = {
        // read directly
        R"({"a": 1, "b": -2, "c": 0, "d": -0, "e": 0.08, "f": 1e3, "g": -2.5E-3, "h": 1.0})",
        R"({"t": true, "f": false, "n": null, "s": "", "o": {}, "l": [], "nested": [[{}], {"x": [1]}]})",
        R"(  [1, "two", {"three": 3}]  )",
        "\t\r\n{\"k\"\t:\r\n\"v\"}\n",
        R"(123456789012345678)",
        R"(-123456789012345678)",
        R"("a bare text")",
        // left to the library: escapes, characters beyond ASCII, long integers, repeated keys,
        // numbers a double cannot hold exactly as written, a byte-order mark
        R"({"escaped": "a\"b\\c\n\u00e9"})",
        "{\"caf\xc3\xa9\": \"cr\xc3\xa8me\"}",
        R"({"big": 18446744073709551615, "bigger": 98765432109876543210, "neg": -9223372036854775808})",
        R"({"twice": 1, "other": 2, "twice": 3})",
        R"({"tiny": 1e-400, "many": 0.1000000000000000055511151231257827})",
        "\xef\xbb\xbf{\"bom\": 1}",
    };
    for (const char* text : cases)
        ExpectSameAsLibrary(text);
}

TEST(LevelJson, TextThatIsNotJsonGetsTheLibrarysError) {
    const char* cases[] = {
        "",
        "{",
        R"({"a": })",
        R"({"a": 1,})",
        "[1 2]",
        R"({"a": 01})",
        R"({"a": 1.})",
        R"({"a": .5})",
        R"({"a": tru})",
        R"({"a": "open)",
        "{} extra",
        "{\"tab\": \"a\tb\"}",
        R"({"a": 1e999})",
        R"({a: 1})",
        "[-]",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string expected;
        try {
            const Library taken = Library::parse(text);
            ADD_FAILURE() << "the library took it: " << taken.dump();
        } catch (const Library::exception& e) {
            expected = e.what();
        }
        try {
            (void)LevelJson::Parse(text);
            ADD_FAILURE() << "taken";
        } catch (const Library::exception& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST(LevelJson, FindGivesTheMemberAndNothingForOthers) {
    const LevelJson document = LevelJson::Parse(R"({"a": {"b": [10, 20]}, "c": "x"})");
    const LevelJson::Value& root = document.root();
    const LevelJson::Value* a = root.Find("a");
    ASSERT_NE(a, nullptr);
    const LevelJson::Value* b = a->Find("b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->size(), 2u);
    EXPECT_EQ((*b)[1].Unsigned(), 20u);
    EXPECT_EQ(root.Find("missing"), nullptr);
    EXPECT_EQ(b->Find("b"), nullptr);  // an array has no members
    EXPECT_EQ(root.Find("c")->Find("c"), nullptr);
}

}  // namespace
