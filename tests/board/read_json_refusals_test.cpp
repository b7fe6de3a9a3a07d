// Levels the reader refuses because they could not be read safely, played or won, each with a
// message that names the level and the field; and the odd levels it keeps because they can be.
#include "board/read_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board_harness.h"
#include "board/game_constants.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "support/shipped_levels.h"

namespace {

// The members of a small level that can be played and won; a case replaces or removes some.
using Members = std::vector<std::pair<std::string, std::string>>;

// Values are raw JSON text pasted into the document as they stand, so a text value carries its own
// quotes. Most cases change one or two members and rely on the rest being acceptable: were this
// base refused for some reason of its own, every refusal case would stop at its first check.
const Members kPlayable = {
    {"width", "5"},
    {"height", "5"},
    {"mode", R"("order_fulfillment")"},
    {"limit", R"([{"value": 20}])"},
    {"colors", R"({"red": 1, "blue": 1, "green": 1, "yellow": 1})"},
    {"goals", R"([{"type": "order", "object_type": "match_object", "color": "red", "value": 5}])"},
};

// kPlayable with each given member replaced (or added); an empty value removes the member.
std::string Level(const Members& changes) {
    // Works on a copy, because kPlayable is shared by all the tests and must stay as it is.
    Members members = kPlayable;
    for (const auto& change : changes) {
        // A replaced member keeps its place in the text. If the same name is given twice, the
        // second search finds the first change and the later value wins.
        auto it = std::find_if(members.begin(), members.end(),
                               [&](const auto& member) { return member.first == change.first; });
        // Names kPlayable lacks, such as "scores" or "layers", go to the end in the order they
        // were given.
        if (it == members.end())
            members.push_back(change);
        else
            it->second = change.second;
    }
    // Opens the root object, "data", the "level" array and its one level object; the closing text
    // at the end must match these four.
    std::string out = R"({"data": {"level": [{)";
    // Tracks whether a member has been written yet, not whether the loop is on its first turn.
    // Removing "width" therefore starts the object with "height" and leaves no stray comma.
    bool first = true;
    for (const auto& [key, value] : members) {
        // The skip comes before the comma is added, so a removed member leaves no trace in the
        // text.
        if (value.empty()) continue;
        if (!first) out += ", ";
        first = false;
        // Nothing is escaped or checked here. That lets a case pass on a number such as 1e400
        // exactly as written, but a typing slip in a value would give a document that is not JSON.
        out += "\"" + key + "\": " + value;
    }
    return out + "}]}}";
}

// An "objects" member making holes of the given cells ("C_R").
std::string Holes(const std::vector<std::string>& cells) {
    // The text for {"0_4"} is {"0_4": {"type": "empty"}}, and an empty list gives {}. The result
    // is a whole "objects" value, so it cannot be combined with other pieces in the same member.
    std::string out = "{";
    for (size_t i = 0; i < cells.size(); ++i)
        out += (i ? ", \"" : "\"") + cells[i] + R"(": {"type": "empty"})";
    return out + "}";
}

// Leaves the last argument of ReadDataJson at its default, the check under which the unplayable
// levels below are refused. The level name given here is the one ExpectRefused puts in front of
// its expected messages, so the two must change together.
LevelReadResult Read(const std::string& json) {
    return ReadJson::ReadDataJson(json, 0, "MapTangberryTest");
}

// The error is compared as a prefix, so a case may stop before a long list of accepted values. It
// should still run far enough to name the field, or a refusal for another reason could pass.
struct RefusedCase {
    const char* name;
    std::string json;
    std::string error;  // the refusal after "level MapTangberryTest: ", or its start
};

// Reads kPlayable, then the case's document, and checks both the message and the shared level data
// afterwards. A failed ASSERT returns from this helper alone, so the caller's loop goes on to its
// next case.
void ExpectRefused(const RefusedCase& c) {
    SCOPED_TRACE(c.name);
    // A good level first, so that a refusal can be seen to leave nothing behind.
    ASSERT_TRUE(Read(Level({})).ok);
    // The level read just before has four colours, one order and a limit of 20. The two reads must
    // stay in this order, or the checks for empty lists and a limit of 0 would say nothing about
    // what a refusal clears.
    const LevelReadResult result = Read(c.json);
    EXPECT_FALSE(result.ok);
    const std::string expected = "level MapTangberryTest: " + c.error;
    // substr shortens its count to the text it has, so an error that is shorter than expected, or
    // empty, shows up as a mismatch and does not throw. The whole error is printed because the
    // comparison shows only its start.
    EXPECT_EQ(result.error.substr(0, expected.size()), expected) << result.error;
    EXPECT_TRUE(Contance::LIST_COLOR.empty());
    EXPECT_TRUE(Contance::LIST_GOAL_OBJECT.empty());
    EXPECT_EQ(Contance::LIMIT, 0);
}

// A document whose level holds an array nested `depth` deep under "x", with keys after it.
std::string Nested(int depth) {
    // Nested(2) gives "x": [[]]. The innermost array is empty, so the depth is exactly the number
    // of brackets, and the keys that follow make the reader come back up to the level object.
    return R"({"data": {"level": [{"x": )" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + R"(, "a": 1, "b": 2}]}})";
}

// Tests both sides of the limit: 4 + 28 = 32 levels are kept and 4 + 29 = 33 are refused. These
// documents have no colours, mode or move limit, so the ones meant to be kept are read with
// LevelCheck::Readable.
TEST(ReadJsonRefusals, DeepDocumentsAreRefusedBeforeTheyAreParsed) {
    // The level object is 4 deep, so "x" may nest 28 more.
    const LevelReadResult deepest =
        ReadJson::ReadDataJson(Nested(28), 0, "Deep", LevelCheck::Readable);
    EXPECT_TRUE(deepest.ok) << deepest.error;
    // The column is that of the first bracket too deep. The text before the nested array is 26
    // characters long, so its first bracket is at column 27 and its 29th at 27 + 28 = 55. Changing
    // the text in Nested moves this number.
    EXPECT_EQ(ReadJson::ReadDataJson(Nested(29), 0, "Deep", LevelCheck::Readable).error,
              "level Deep: the document nests arrays and objects more than 32 deep (at line 1, "
              "column 55); no level needs that");
    // Far deeper than the parser could take on the stack: refused all the same.
    const LevelReadResult huge = ReadJson::ReadDataJson(Nested(70000), 0, "Deep");
    // This read uses the default check, and the level also lacks everything needed to play it.
    // Getting the depth message shows that depth is judged before those rules.
    EXPECT_FALSE(huge.ok);
    EXPECT_NE(huge.error.find("more than 32 deep"), std::string::npos) << huge.error;
    // Brackets inside text, escaped quotes included, are not nesting.
    const std::string brackets(100, '[');
    // In the JSON the title opens with an escaped quote. A scan that took that quote for the end
    // of the text would count the 100 brackets after it as nesting, reach 104 and refuse the
    // document.
    const LevelReadResult text =
        ReadJson::ReadDataJson(R"({"data": {"level": [{"title": "\")" + brackets + R"(\"{{"}]}})",
                               0, "Deep", LevelCheck::Readable);
    EXPECT_TRUE(text.ok) << text.error;
    // The title comes back with its escapes undone: a quote, the 100 brackets, another quote and
    // two braces.
    EXPECT_EQ(Contance::TITLE, "\"" + brackets + "\"{{");
}

// Every case changes a single member of the playable level, so the number in it is what causes the
// refusal. The expected messages spell out the path to the field, with array positions counted
// from 0, followed by the value and its accepted range.
TEST(ReadJsonRefusals, NumbersOutsideTheirRangeNameTheField) {
    // The boss fields are tested in an order level, so their ranges hold whatever the mode. In the
    // first "scores" case two values are out of range and the earlier one is reported; their
    // difference, 4294967295, would not fit in 32 bits. Falling thresholds are refused though each
    // is in range. The message for 1e400 is the exception that names no field.
    const RefusedCase cases[] = {
        // A weight this large overflows the integer total of a weighted draw.
        {"huge colour weight", Level({{"colors", R"({"red": 1e8, "blue": 1, "green": 1})"}}),
         R"("colors"["red"] is 100000000; it must be from 0 to 1000)"},
        {"negative colour weight", Level({{"colors", R"({"red": -1, "blue": 1, "green": 1})"}}),
         R"("colors"["red"] is -1; it must be from 0 to 1000)"},
        // The band widths of the star meter overflow with these.
        {"star thresholds at the ends of 32 bits",
         Level({{"scores", "[3, -2147483648, 2147483647]"}}),
         R"("scores"[1] is -2147483648; it must be from 0 to 100000000)"},
        {"star threshold too high", Level({{"scores", "[100, 200, 2147483647]"}}),
         R"("scores"[2] is 2147483647; it must be from 0 to 100000000)"},
        {"star thresholds that fall", Level({{"scores", "[3000, 2000, 5000]"}}),
         R"("scores"[1] is 2000, below the threshold before it)"},
        {"move limit of years", Level({{"limit", R"([{"value": 2147483647}])"}}),
         R"("limit"[0]["value"] is 2147483647; it must be from 1 to 999)"},
        {"negative move limit", Level({{"limit", R"([{"value": -5}])"}}),
         R"("limit"[0]["value"] is -5; it must be from 1 to 999)"},
        {"no moves at all", Level({{"limit", R"([{"value": 0}])"}}),
         R"("limit"[0]["value"] is 0; it must be from 1 to 999)"},
        {"blockers by the billion",
         Level({{"bossScripts", R"([{"quantity": 2147483647, "object_type": "sugar"}])"}}),
         R"("bossScripts"[0]["quantity"] is 2147483647; it must be from 0 to 81)"},
        {"only the last boss entry counts, but every one is read",
         Level({{"bossScripts", R"([{"spawn_time": -1}, {"quantity": 1}])"}}),
         R"("bossScripts"[0]["spawn_time"] is -1; it must be from 0 to 999)"},
        {"blocker data", Level({{"bossScripts", R"([{"data": 10}])"}}),
         R"("bossScripts"[0]["data"] is 10; it must be from 0 to 9)"},
        {"boss health", Level({{"bossMaxHealth", "2000000"}}),
         R"("bossMaxHealth" is 2000000; it must be from 0 to 1000000)"},
        {"negative order", Level({{"goals", R"([{"object_type": "cow", "value": -1}])"}}),
         R"("goals"[0]["value"] is -1; it must be from 0 to 999)"},
        {"piece data", Level({{"objects", R"({"0_0": {"type": "muffin", "data": 2147483647}})"}}),
         R"("objects"["0_0"]["data"] is 2147483647; it must be from 0 to 9)"},
        {"piece data off the board still counts",
         Level({{"objects", R"({"7_7": {"type": "muffin", "data": -3}})"}}),
         R"("objects"["7_7"]["data"] is -3; it must be from 0 to 9)"},
        {"negative spawn chance", Level({{"spawn_table", R"([{"type": "bee", "percent": -0.5}])"}}),
         R"("spawn_table"[0]["percent"] is -0.5; it must be from 0 to 100)"},
        {"spawn chance beyond a float",
         Level({{"spawn_table", R"([{"type": "bee", "percent": 1e300}])"}}),
         R"("spawn_table"[0]["percent"] is 1e+300; it must be from 0 to 100)"},
        {"spawned piece data", Level({{"spawn_table", R"([{"type": "bee", "data": 50}])"}}),
         R"("spawn_table"[0]["data"] is 50; it must be from 0 to 9)"},
        {"ice strength", Level({{"layers", R"({"8": {"1_1": {"type": "ice", "data": 7}}})"}}),
         R"("layers"["8"]["1_1"]["data"] is 7; it must be from 0 to 3)"},
        {"cracker strength",
         Level({{"layers", R"({"10": {"1_1": {"type": "cracker", "data": -1}}})"}}),
         R"("layers"["10"]["1_1"]["data"] is -1; it must be from 0 to 3)"},
        {"a spawner's own weights",
         Level({{"layers",
                 R"({"18": {"0_4": {"type": "spawner", "data": {"colors": {"red": 1e9}}}}})"}}),
         R"("layers"["18"]["0_4"]["data"]["colors"]["red"] is 1000000000; it must be from 0 to 1000)"},
        {"a number no double holds", Level({{"bossMaxHealth", "1e400"}}),
         "the document holds a number too large to read"},
    };
    for (const RefusedCase& c : cases)
        ExpectRefused(c);
}

// These levels hold values that can be read, but a rule about playing or winning turns them down.
// Each has to get past the other rules to reach its own message, so a change to kPlayable or to
// the order of the checks can alter which message appears.
TEST(ReadJsonRefusals, LevelsThatCouldNeverBePlayed) {
    // The 12 cells listed are those whose column and row add up to an odd number. The 13 left
    // touch one another only at corners, so no piece has a neighbour to swap with.
    const std::string checkerboard =
        Holes({"1_0", "3_0", "0_1", "2_1", "4_1", "1_2", "3_2", "0_3", "2_3", "4_3", "1_4", "3_4"});
    // An unfinished "layers" value that leaves four objects open. A case adds the members of the
    // spawner's "data" and then four closing braces, besides those its own members need.
    const std::string spawner = R"({"18": {"0_4": {"type": "spawner", "data": {)";
    // Colours count only if they can be drawn, so weights of 0 or 0.001 leave too few. A spawn
    // "percent" is a chance that is certain from 1 upwards, although its range goes to 100. An
    // order for 0 pieces passes the range check of 0 to 999 and is refused here. The boss cases
    // that leave out "goals" keep the red order of kPlayable, which counts as damage, so they fail
    // on their own fault.
    const RefusedCase cases[] = {
        {"no colours", Level({{"colors", ""}}),
         R"(the level has no "colors"; it needs the weights of at least 3 colours)"},
        {"two colours", Level({{"colors", R"({"red": 1, "blue": 1})"}}),
         R"("colors" lets only 2 colours be drawn; at least 3 need a weight above 0)"},
        {"weights of 0", Level({{"colors", R"({"red": 0, "blue": 0, "green": 0})"}}),
         R"("colors" lets only 0 colours be drawn)"},
        // 0.001 adds up to less than one draw in the weighted pick: that colour never comes.
        {"a weight too small to be drawn",
         Level({{"colors", R"({"red": 1, "blue": 1, "green": 0.001})"}}),
         R"("colors" lets only 2 colours be drawn)"},
        {"an unknown colour", Level({{"colors", R"({"red": 1, "blue": 1, "pink": 1})"}}),
         R"("colors" names the colour "pink", which is not a colour)"},
        {"a colour twice", Level({{"colors", R"({"red": 1, " red ": 1, "blue": 1, "green": 1})"}}),
         R"("colors" names the colour "red" twice)"},
        // Every spawned piece would be the same blue plain piece: the board matches for ever.
        {"a spawn table that always wins",
         Level(
             {{"spawn_table",
               R"([{"type": "bomb_rainbow", "percent": 1, "data": 1}, {"type": "fountain", "percent": 1, "data": 5}])"}}),
         R"(every entry of "spawn_table" always wins (its "percent" is 1 or more))"},
        {"a spawner's own table that always wins",
         Level({{"layers", spawner + R"("spawn_table": [{"type": "candy", "percent": 5}]}}}})"}}),
         R"(every entry of "layers"["18"]["0_4"]["data"]["spawn_table"] always wins)"},
        {"a spawner's own two colours",
         Level({{"layers", spawner + R"("colors": {"red": 1, "blue": 1}}}}})"}}),
         R"("layers"["18"]["0_4"]["data"]["colors"] lets only 2 colours be drawn)"},
        {"spawners only on holes",
         Level({{"objects", Holes({"0_4"})},
                {"layers", R"({"18": {"0_4": {"type": "spawner", "data": {"name": "empty"}}}})"}}),
         R"(every spawner of layer "18" is on a hole, so the board is never refilled)"},
        {"a 2x2 board", Level({{"width", "2"}, {"height", "2"}}),
         "no move can ever be made on this 2x2 board"},
        {"a 1x3 board", Level({{"width", "1"}, {"height", "3"}}),
         "no move can ever be made on this 1x3 board"},
        {"a 3x1 board", Level({{"width", "3"}, {"height", "1"}}),
         "no move can ever be made on this 3x1 board"},
        {"a checkerboard of holes", Level({{"objects", checkerboard}}),
         "no move can ever be made on this 5x5 board"},
        // Cows never move or match: a line of them cuts the board into lines nothing can reach.
        {"a row of cows",
         Level({{"width", "3"},
                {"height", "3"},
                {"objects",
                 R"({"0_1": {"type": "cow"}, "1_1": {"type": " cow"}, "2_1": {"type": "cow"}})"}}),
         "no move can ever be made on this 3x3 board"},
        {"no mode", Level({{"mode", ""}}), R"(the level has no "mode"; it must be one of)"},
        {"an unknown mode", Level({{"mode", R"("speed_run")"}}),
         R"("mode" is "speed_run", which is not a mode; it must be one of "order_fulfillment", )"
         R"("boss_battle", "popsicle" or "clear_juice")"},
        {"a mode in capitals", Level({{"mode", R"("Popsicle")"}}),
         R"("mode" is "Popsicle", which is not a mode)"},
        {"no move limit", Level({{"limit", ""}}), "the level has no move limit"},
        {"a limit without a value", Level({{"limit", R"([{"type": "moves"}])"}}),
         "the level has no move limit"},
        {"an order for a kind no customer takes",
         Level({{"goals", R"([{"object_type": "sugar", "value": 3}])"}}),
         R"("goals"[0]["object_type"] is "sugar", which no customer can be served)"},
        {"an order of an unknown colour",
         Level(
             {{"goals",
               R"([{"object_type": "cow", "value": 1}, {"object_type": "match_object", "color": "pink", "value": 3}])"}}),
         R"("goals"[1]["color"] is "pink"; an order of "match_object" needs one of)"},
        {"a candy order without a colour",
         Level({{"goals", R"([{"object_type": "candy", "value": 3}])"}}),
         R"("goals"[0]["color"] is ""; an order of "candy" needs "any" or one of)"},
        {"an order for nothing",
         Level({{"goals", R"([{"object_type": "match_object", "color": "red", "value": 0}])"}}),
         R"("goals"[0]["value"] is 0; an order must ask for at least 1 piece)"},
        {"a boss without health", Level({{"mode", R"("boss_battle")"}}),
         R"("bossMaxHealth" is missing or 0; a boss needs at least 1 health)"},
        {"a boss nothing hurts",
         Level({{"mode", R"("boss_battle")"},
                {"bossMaxHealth", "100"},
                {"goals", R"([{"object_type": "match_object", "color": "red", "value": 0}])"}}),
         R"(no entry of "goals" does the boss any damage)"},
        {"a boss hit by candy",
         Level({{"mode", R"("boss_battle")"},
                {"bossMaxHealth", "100"},
                {"goals", R"([{"object_type": "candy", "value": 5}])"}}),
         R"("goals"[0]["object_type"] is "candy", which nothing on the board can hit the boss as)"},
        {"a boss throwing what is no blocker",
         Level(
             {{"mode", R"("boss_battle")"},
              {"bossMaxHealth", "100"},
              {"bossScripts", R"([{"quantity": 1, "object_type": "ice_cube", "spawn_time": 3}])"}}),
         R"("bossScripts"[0]["object_type"] is "ice_cube", which is no blocker)"},
        {"a boss throwing after every phase",
         Level({{"mode", R"("boss_battle")"},
                {"bossMaxHealth", "100"},
                {"bossScripts", R"([{"quantity": 2, "object_type": "sugar", "spawn_time": 0}])"}}),
         R"("bossScripts"[0]["spawn_time"] is 0; a boss that drops blockers needs at least 1)"},
        {"a popsicle that is not one",
         Level({{"layers", R"({"4": {"1_1": {"type": "ice", "data": "ice_1x1"}}})"}}),
         R"("layers"["4"]["1_1"]["type"] is "ice"; an entry of layer "4" must be a "popsicle")"},
        {"a popsicle without a shape",
         Level({{"layers", R"({"4": {"1_1": {"type": "popsicle"}}})"}}),
         R"("layers"["4"]["1_1"]["data"] is "", which names no popsicle shape)"},
        {"a popsicle of an unknown shape",
         Level({{"layers", R"({"4": {"1_1": {"type": "popsicle", "data": "ice_3x2"}}})"}}),
         R"("layers"["4"]["1_1"]["data"] is "ice_3x2", which names no popsicle shape)"},
        {"a popsicle reaching off the board",
         Level({{"layers", R"({"4": {"3_3": {"type": "popsicle", "data": "ice_4x4"}}})"}}),
         R"("layers"["4"]["3_3"] is a 4x4 popsicle and reaches outside the 5x5 board)"},
        {"popsicles under no ice",
         Level({{"mode", R"("popsicle")"},
                {"layers", R"({"4": {"1_1": {"type": "popsicle", "data": "ice_1x1"}}})"}}),
         "its popsicles can never be freed"},
    };
    for (const RefusedCase& c : cases)
        ExpectRefused(c);
}

// The counterpart of the refusals above: many of these levels sit just on the accepted side of a
// rule, so a check made too strict fails here. Only acceptance is tested, not what the reader
// makes of the level.
TEST(ReadJsonRefusals, OddLevelsThatCanBePlayedAreKept) {
    // Several entries pair with a refusal. A 1x4 board is kept where 1x3 is not; a yellow weight
    // of 0 still leaves the three colours needed; one entry at 0.05 is enough to keep a spawn
    // table. A boss may have a "spawn_time" of 0 when its "quantity" is 0 too, and a 2x2 popsicle
    // is kept with ice listed on just one cell.
    const struct {
        const char* name;
        std::string json;
    } cases[] = {
        {"the small level itself", Level({})},
        // Three in a line with a fourth cell to swap in from.
        {"a 1x4 board", Level({{"width", "1"}, {"height", "4"}})},
        {"one colour of four never spawns",
         Level({{"colors", R"({"red": 1, "blue": 1, "green": 1, "yellow": 0})"}})},
        {"weights written as percents",
         Level({{"colors", R"({"red": 30, "blue": 25, "green": 45})"}})},
        {"colour names padded with blanks",
         Level({{"colors", R"({" red": 1, "blue ": 1, " green ": 1})"}})},
        // Without orders the level cannot be won; it is played until its moves run out.
        {"an order level without orders", Level({{"goals", ""}})},
        {"a spawn table that wins only sometimes",
         Level({{"spawn_table",
                 R"([{"type": "candy", "percent": 1}, {"type": "bee", "percent": 0.05}])"}})},
        // Every spawner has its own weights, so the level's table is never asked.
        {"a level table no spawner uses",
         Level(
             {{"spawn_table", R"([{"type": "candy", "percent": 1}])"},
              {"layers",
               R"({"18": {"0_4": {"type": "spawner", "data": {"colors": {"red": 1, "blue": 1, "green": 1}}}}})"}})},
        {"a hole among cows still leaves moves",
         Level({{"objects", R"({"2_2": {"type": "cow"}, "1_1": {"type": "empty"}})"}})},
        {"a board 0 wide is built 9 wide", Level({{"width", "0"}})},
        {"a mode padded with blanks, popsicles under ice",
         Level(
             {{"mode", R"("  popsicle ")"},
              {"layers",
               R"({"4": {"1_1": {"type": " popsicle", "data": "ice_2x2"}}, "8": {"1_1": {"type": "ice", "data": 1}}})"}})},
        {"a boss that drops nothing",
         Level({{"mode", R"("boss_battle")"},
                {"bossMaxHealth", "100"},
                {"goals", R"([{"object_type": "honey", "value": 5}])"},
                {"bossScripts", R"([{"quantity": 0, "spawn_time": 0}])"}})},
        {"a clear-juice level", Level({{"mode", R"("clear_juice")"}, {"goals", ""}})},
    };
    for (const auto& c : cases) {
        // The check below does not stop the loop, so the trace is what tells which level was
        // refused.
        SCOPED_TRACE(c.name);
        const LevelReadResult result = Read(c.json);
        EXPECT_TRUE(result.ok) << result.error;
    }
}

// Holds the reader's rules against real levels: tightening a range or a playability rule so far
// that a shipped level breaks it fails here, with that level's name and the reason.
TEST(ReadJsonRefusals, EveryShippedLevelIsKept) {
    const std::vector<ShippedLevelText> levels = ShippedLevelTexts();
    for (const ShippedLevelText& level : levels) {
        // Uses the default check, the same one Read applies to the refused cases.
        const LevelReadResult result = ReadJson::ReadDataJson(level.text, 0, level.name);
        EXPECT_TRUE(result.ok) << level.name << ": " << result.error;
    }
    // With an empty list the loop would check nothing and the test would pass, so finding no
    // levels has to be a failure.
    EXPECT_GT(levels.size(), 0u) << "no shipped levels found";
}

// An entry is outside the board only when it is outside the board that is built.
TEST(ReadJsonRefusals, ReaderAndBuilderAgreeOnTheBoardSize) {
    // Has to exist before the harness, so that messages logged while it is constructed are caught
    // as well as those from Build.
    tb::log::Capture capture;
    // Read would refuse this level, which has no mode, colours or move limit; the harness is
    // expected to build it all the same. A width of 0 stands for 9, so column 4 is on the board
    // and column 9 is the first one off it.
    BoardHarness h(
        R"({"data": {"level": [{"width": 0, "height": 3, "objects": {"4_1": {"type": "empty"}, "9_1": {"type": "empty"}}}]}})");
    h.Build();
    // A reader that compared columns with the written width of 0 would report this entry too.
    EXPECT_FALSE(capture.contains(R"("objects"["4_1"])"));
    EXPECT_TRUE(capture.contains(R"("objects"["9_1"] is outside the 9x3 board)"));
    // 9 columns by 3 rows. The assertion ends the test on any other size, before a cell is looked
    // up on a board of the wrong shape.
    ASSERT_EQ(h.map->gridList.size(), 27u);
    // The entry was not merely left unreported: it made its hole in the built board.
    EXPECT_TRUE(h.At(4, 1)->IsNull());
}

}  // namespace
