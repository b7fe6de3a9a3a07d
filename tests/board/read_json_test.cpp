/*
 * Checks the level reader by handing JSON text to ReadJson::ReadDataJson and comparing what it
 * leaves behind with expected records. The call itself returns just a success flag and an error
 * text; the level's contents land in Contance, which outlives a single test, so a test that
 * inspects them reads a level first. Small documents are written inline, larger ones come from the
 * test data directory. The later tests compare the two cell key parsers and run a table of damaged
 * documents, each loaded straight after a good level so that leftovers would show.
 */
#include "board/read_json.h"
#include "board/game_constants.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

std::string LevelFile(const std::string& name) {
    std::ifstream in(std::string(TANGBERRY_TEST_DATA) + "/levels/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A document holding one level object with the given members.
std::string Level(const std::string& members) {
    // The members are pasted in unchanged, without parsing or escaping, which is what lets a test
    // supply wrong types. An empty argument gives {"data": {"level": [{}]}}, a single level with
    // no keys.
    return R"({"data": {"level": [{)" + members + "}]}}";
}

// Reads a document that is expected to succeed and leaves the level in Contance for the caller to
// inspect. ASSERT_TRUE returns from this helper alone: after a failed read the calling test
// carries on, and its own comparisons will probably fail too, so look at the first failure. The
// check defaults to Playable; tests with deliberately sparse levels pass Readable.
void ReadOk(const std::string& json, int numberlevel = 0, LevelCheck check = LevelCheck::Playable) {
    const LevelReadResult result =
        ReadJson::ReadDataJson(json, numberlevel, "MapTangberryTest", check);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.error, "");
}

// Compares with the defaults the fields named here, and no others, so a field added to the loaded
// level has to be added here before a leftover value in it can be noticed. It returns one bool, so
// a failure doesn't say which field differed.
bool LoadedLevelIsEmpty() {
    return Contance::width == 0 && Contance::height == 0 && Contance::TITLE.empty() &&
           Contance::MODE.empty() && Contance::SCORES == std::array<int32_t, 3>{} &&
           Contance::LIMIT == 0 && Contance::CRACK == 0 && Contance::popsiclesToCollect == 0 &&
           Contance::bossScripts == P_BossScripts{} && Contance::LIST_SPAWNTABLE.empty() &&
           Contance::LIST_FORCEDSPAWNQUEUE.empty() && Contance::LIST_OBJECT.empty() &&
           Contance::LIST_GOAL_OBJECT.empty() && Contance::LIST_CONVEYOR_BELT.empty() &&
           Contance::LIST_OBJECT_CONVEYOR.empty() && Contance::LIST_OBJECT_GRID_COLOR.empty() &&
           Contance::LIST_POPSICLE.empty() && Contance::LIST_OBJECT_ICE.empty() &&
           Contance::LIST_OBJECT_CRACKER.empty() && Contance::LIST_OBJECT_HONEY.empty() &&
           Contance::LIST_INDEX_BLOCKER.empty() && Contance::LIST_COLOR.empty() &&
           Contance::LIST_OBJECT_18.empty() && Contance::LIST_PORTAL_INFO_18.empty() &&
           Contance::LIST_HATDE_INFO_18.empty();
}

TEST(ReadJson, ReadsAnOrderLevelInDocumentOrder) {
    ReadOk(LevelFile("MapTangberry1.json"));

    EXPECT_EQ(Contance::width, 7);
    EXPECT_EQ(Contance::height, 8);
    EXPECT_EQ(Contance::TITLE, "Orchard gate");
    EXPECT_EQ(Contance::MODE, "order_fulfillment");
    EXPECT_EQ(Contance::EPISODE, 1);
    EXPECT_EQ(Contance::LIMIT, 25);
    EXPECT_EQ(Contance::SCORES, (std::array<int32_t, 3>{1000, 2500, 4000}));

    // A spawn entry without "data" has data 0; "data": 3 gives 3.
    ASSERT_EQ(Contance::LIST_SPAWNTABLE.size(), 3u);
    // The size is asserted rather than expected because indexing a shorter vector is undefined
    // behaviour; the fatal check ends the test first. Weights are floats, so fractions and values
    // below 1 must survive the read.
    EXPECT_EQ(Contance::LIST_SPAWNTABLE[0], (P_SpawnTable{"match_object", 90.f, 0}));
    EXPECT_EQ(Contance::LIST_SPAWNTABLE[1], (P_SpawnTable{"row_breaker", 7.5f, 0}));
    EXPECT_EQ(Contance::LIST_SPAWNTABLE[2], (P_SpawnTable{"muffins", 0.25f, 3}));
    EXPECT_EQ(Contance::LIST_FORCEDSPAWNQUEUE,
              (std::vector<P_ForcedSpawnQueue>{{"match_object", "red"}, {"bee", "any"}}));

    // Objects keep the document's key order; "3_5" is column 3, row 5.
    ASSERT_EQ(Contance::LIST_OBJECT.size(), 3u);
    // The last two numbers of a P_Object are row, then column, the reverse of the key: "3_5" ends
    // in 5, 3.
    EXPECT_EQ(Contance::LIST_OBJECT[0], (P_Object{"match_object", "random", 0, "ice_cage", 5, 3}));
    EXPECT_EQ(Contance::LIST_OBJECT[1], (P_Object{"empty", "any", 0, "", 0, 0}));
    EXPECT_EQ(Contance::LIST_OBJECT[2], (P_Object{"coconut_1", "yellow", 2, "", 7, 6}));

    EXPECT_EQ(
        Contance::LIST_COLOR,
        (std::vector<P_Color>{{"red", 20}, {"blue", 20}, {"green", 33.3f}, {"yellow", 26.7f}}));
    // Unknown goal keys are ignored, missing ones stay empty.
    EXPECT_EQ(Contance::LIST_GOAL_OBJECT,
              (std::vector<P_Goal_Object>{{20, "collect", "match_object", "red"},
                                          {4, "collect", "coconut_2", ""}}));
    EXPECT_EQ(Contance::LIST_CONVEYOR_BELT,
              (std::vector<P_Conveyor_Belt>{{"conveyor_belt", 1, 0, 2, 2}}));

    EXPECT_EQ(
        Contance::LIST_OBJECT_CONVEYOR,
        (std::vector<P_Conveyor>{{2, 0, "right", "conveyor_belt"}, {2, 1, "up", "conveyor_belt"}}));
    EXPECT_EQ(Contance::LIST_OBJECT_GRID_COLOR, (std::vector<P_Color_Grid>{{3, 2, "purple"}}));
    EXPECT_EQ(Contance::LIST_OBJECT_ICE, (std::vector<P_Object>{{"ice", "white", 2, "", 4, 4}}));
    EXPECT_EQ(Contance::LIST_OBJECT_HONEY,
              (std::vector<P_Object>{{"honey", "white", 1, "", 1, 5}}));
    EXPECT_TRUE(Contance::LIST_POPSICLE.empty());
    EXPECT_EQ(Contance::popsiclesToCollect, 0);
    EXPECT_EQ(Contance::CRACK, 0);

    // Layer 18: an "empty" spawner has no rules of its own; a named one reads its own, and a list
    // it gives with no elements stays absent.
    ASSERT_EQ(Contance::LIST_OBJECT_18.size(), 2u);
    const P_Object_18& plain = Contance::LIST_OBJECT_18[0];
    EXPECT_EQ(plain.row, 7);
    EXPECT_EQ(plain.column, 0);
    EXPECT_EQ(plain.type, "spawner");
    // The three lists can be absent, which differs from being present and empty. Absent is what is
    // required here.
    EXPECT_FALSE(plain.listSpawnTable || plain.listForcedSpawn || plain.listColor);
    const P_Object_18& own = Contance::LIST_OBJECT_18[1];
    EXPECT_EQ(own.column, 1);
    // Fatal because the next line dereferences the list, which must not happen when it is absent.
    ASSERT_TRUE(own.listSpawnTable);
    EXPECT_EQ(*own.listSpawnTable, (std::vector<P_SpawnTable>{{"coconut_1", 0.5f, 0}}));
    ASSERT_TRUE(own.listColor);
    // Weights don't have to add up to 100: these come to 50 + 50 + 25 = 125 and are kept as they
    // are.
    EXPECT_EQ(*own.listColor, (std::vector<P_Color>{{"orange", 50}, {"red", 50}, {"green", 25}}));
    EXPECT_FALSE(own.listForcedSpawn);

    EXPECT_EQ(Contance::LIST_PORTAL_INFO_18,
              (std::vector<P_Portal>{{3, 3, 1, "portal_inlet"}, {0, 3, 1, "portal_outlet"}}));
    EXPECT_EQ(Contance::LIST_HATDE_INFO_18, (std::vector<P_HatDeGrid>{{5, 5, "hatde_grid"}}));
}

TEST(ReadJson, BossLevelKeepsTheLastScriptAndBlockerCells) {
    ReadOk(LevelFile("MapTangberry2.json"));
    // bossScripts is a single record, not a list, so at most one script can remain after a read.
    EXPECT_EQ(Contance::bossScripts, (P_BossScripts{3, 2, "ice_cage", 2, "drop", 3, "blue"}));
    EXPECT_FLOAT_EQ(Contance::bossMaxHealth, 250.0f);
    EXPECT_EQ(Contance::MODE, "boss_battle");
    // Only the keys of layer 16 count, whatever their values are.
    EXPECT_EQ(Contance::LIST_INDEX_BLOCKER, (std::vector<Index>{{6, 2}, {6, 4}, {6, 6}}));
}

TEST(ReadJson, CountsPopsiclesAndCrackerStrength) {
    ReadOk(LevelFile("MapTangberry3.json"));
    EXPECT_EQ(Contance::popsiclesToCollect, 2);
    EXPECT_EQ(Contance::LIST_POPSICLE[0], (P_Popsicle{1, 1, "ice_2x2", "popsicle"}));
    // Plain (white) and ice crackers alike.
    EXPECT_EQ(Contance::CRACK, 5);
    EXPECT_EQ(Contance::LIST_OBJECT_CRACKER.size(), 2u);
    // Fewer than three thresholds leave the rest at 0; text is kept as written.
    EXPECT_EQ(Contance::SCORES, (std::array<int32_t, 3>{800, 1600, 0}));
    EXPECT_EQ(Contance::MODE, "  popsicle ");
    EXPECT_TRUE(Contance::LIST_GOAL_OBJECT.empty());
}

TEST(ReadJson, NothingCarriesOverFromThePreviousLevel) {
    ReadOk(LevelFile("MapTangberry1.json"));
    // Makes sure there is something to carry over; without goals from the first level the checks
    // below would prove less.
    ASSERT_FALSE(Contance::LIST_GOAL_OBJECT.empty());
    ReadOk(Level(R"("width": 3, "height": 3)"), 0, LevelCheck::Readable);
    EXPECT_EQ(Contance::width, 3);
    EXPECT_EQ(Contance::SCORES, (std::array<int32_t, 3>{}));
    // The second document sets the size to 3 by 3, so it is cleared by hand here. After that the
    // helper can demand defaults for the remaining fields it looks at.
    Contance::width = Contance::height = 0;
    EXPECT_TRUE(LoadedLevelIsEmpty());
}

TEST(ReadJson, MissingKeysLeaveDefaults) {
    ReadOk(Level(""), 0, LevelCheck::Readable);
    EXPECT_TRUE(LoadedLevelIsEmpty());
    // An empty limit list is accepted and leaves the value at 0; the reader must not reach for a
    // first entry that isn't there.
    ReadOk(Level(R"("limit": [])"), 0, LevelCheck::Readable);
    EXPECT_EQ(Contance::LIMIT, 0);
}

TEST(ReadJson, ReadsTheLevelAtTheGivenIndex) {
    // The index counts from 0, so 1 picks the second object. Both objects have a width, and they
    // differ, so reading the wrong one gives 4 instead of 6.
    ReadOk(R"({"data": {"level": [{"width": 4}, {"width": 6, "title": "second"}]}})", 1,
           LevelCheck::Readable);
    EXPECT_EQ(Contance::width, 6);
    EXPECT_EQ(Contance::TITLE, "second");
}

TEST(ReadJson, SpawnerWithoutANameReadsItsOwnRules) {
    // Three ways to leave a spawner without a real name: "data" without "name" still has its rules
    // read, no "data" at all gives no rules, and the name "empty" switches off rules that are
    // present. They are indexed below in document order.
    ReadOk(Level(R"("width": 3, "height": 3, "layers": {"18": {
        "0_2": {"type": "spawner", "data": {"forced_spawn_queue": [{"type": "bee", "color": "red"}]}},
        "1_2": {"type": "spawner"},
        "2_2": {"type": "spawner", "data": {"name": "empty", "spawn_table": [{"type": "bee"}]}}}})"),
           0, LevelCheck::Readable);
    ASSERT_EQ(Contance::LIST_OBJECT_18.size(), 3u);
    ASSERT_TRUE(Contance::LIST_OBJECT_18[0].listForcedSpawn);
    EXPECT_EQ(*Contance::LIST_OBJECT_18[0].listForcedSpawn,
              (std::vector<P_ForcedSpawnQueue>{{"bee", "red"}}));
    EXPECT_FALSE(Contance::LIST_OBJECT_18[1].listSpawnTable);
    EXPECT_FALSE(Contance::LIST_OBJECT_18[2].listSpawnTable);  // "empty" ignores its rules
}

TEST(ReadJson, CellKeys) {
    // One key with the answers of both parsers. ParseCellKey reports a malformed key as nullopt,
    // while ReadString always yields an Index for these inputs, putting 0 where a part can't be
    // read.
    struct KeyCase {
        const char* key;
        // An Index holds the row first, although the key has the column first: "3_5" becomes {5,
        // 3}.
        std::optional<Index> strict;  // as a level file's cell key
        Index lenient;                // as ReadString reads it
    };
    // The lenient reading takes the part before the first underscore as column and the next as
    // row, each 0 if it isn't a valid 32-bit integer. So "7" is column 7, row 0; "3-4" has no
    // underscore and is no integer, giving 0, 0; "3_4_5" drops its third part; " 3_4" loses the
    // column to the leading space. The strict parser accepts "-1_2", so a negative cell is well
    // formed and is turned down later by the board check.
    const KeyCase cases[] = {
        {"3_5", Index{5, 3}, {5, 3}},
        {"0_0", Index{0, 0}, {0, 0}},
        {"12_07", Index{7, 12}, {7, 12}},
        {"-1_2", Index{2, -1}, {2, -1}},
        {"", std::nullopt, {0, 0}},
        {"7", std::nullopt, {0, 7}},
        {"3_", std::nullopt, {0, 3}},
        {"_4", std::nullopt, {4, 0}},
        {"3-4", std::nullopt, {0, 0}},
        {"a_b", std::nullopt, {0, 0}},
        {"3_4_5", std::nullopt, {4, 3}},
        {" 3_4", std::nullopt, {4, 0}},
        {"99999999999_1", std::nullopt, {1, 0}},
    };
    for (const KeyCase& c : cases) {
        // The key is printed in quotes so that the empty key and the one with a leading space can
        // be recognised in a failure.
        EXPECT_EQ(ReadJson::ParseCellKey(c.key), c.strict) << '"' << c.key << '"';
        EXPECT_EQ(ReadJson::ReadString(c.key), c.lenient) << '"' << c.key << '"';
    }
}

TEST(ReadJson, WithoutANameTheErrorNamesTheChosenLevel) {
    // With no name passed, the error text builds one from this number: 12 gives "MapTangberry12".
    Contance::NUMBER_LEVEL = 12;
    const LevelReadResult result = ReadJson::ReadDataJson(Level(R"("width": "9")"), 0);
    // Compares the whole message, not a fragment. It is a non-fatal check, so the line that sets
    // the number again still runs if it fails.
    EXPECT_EQ(result.error, R"(level MapTangberry12: "width" must be an integer)");
    // NUMBER_LEVEL is shared state that would otherwise stay 12 for tests that run later in the
    // same process.
    Contance::NUMBER_LEVEL = 57;
}

// Broken documents: each is refused with an error naming the level and the problem, or read
// with the offending entry skipped and a warning naming the level and the entry.
struct BrokenCase {
    const char* name;
    std::string json;
    // Also selects the branch in the loop: a non-null value means the read must fail, nullptr
    // means it must succeed with a warning.
    const char* error;    // fragment of the refusal; nullptr when the level is read
    // Has to be set when error is nullptr, since the loop then searches the log for it.
    const char* warning;  // fragment of the warning for a skipped entry
    // Further checks on the loaded level, run just for documents that are read. The default does
    // nothing, because calling an empty std::function would throw.
    std::function<void()> check = [] {};
};

TEST(ReadJson, BrokenDocuments) {
    // On the third line the x follows four spaces, "level", a colon, a space and a bracket, which
    // puts it at column 15, counting from 1.
    const std::string syntax = "{\n  \"data\": {\n    \"level\": [x]\n  }\n}";
    // Texts in the error column are fragments, so some start in the middle of a path. A document
    // that ends too early is reported one past its last character: the nine characters of the
    // first case give column 10.
    const BrokenCase cases[] = {
        {"not JSON", R"({"data": )", "JSON syntax error at line 1, column 10: ", nullptr},
        {"syntax error position", syntax, "JSON syntax error at line 3, column 15: ", nullptr},
        {"empty text", "", "JSON syntax error at line 1, column 1: ", nullptr},
        {"document is an array", "[1]", "the document must be an object", nullptr},
        {"no data", R"({"level": []})", R"(the document has no "data")", nullptr},
        {"data is a list", R"({"data": []})", R"("data" must be an object)", nullptr},
        {"no level", R"({"data": {}})", R"("data" has no "level")", nullptr},
        {"level is an object", R"({"data": {"level": {}}})", R"("level"] must be an array)",
         nullptr},
        {"no level in the list", R"({"data": {"level": []}})", R"("level"] is empty)", nullptr},
        {"level is a number", R"({"data": {"level": [3]}})", R"(["level"][0] must be an object)",
         nullptr},
        {"width as text", Level(R"("width": "9")"),
         R"(level MapTangberryTest: "width" must be an integer)", nullptr},
        {"height as a fraction", Level(R"("height": 7.5)"), R"("height" must be an integer)",
         nullptr},
        {"width beyond 32 bits", Level(R"("width": 3000000000)"), R"("width" is too large)",
         nullptr},
        {"title as a number", Level(R"("title": 4)"), R"("title" must be text)", nullptr},
        {"objects as a list", Level(R"("objects": [])"), R"("objects" must be an object)", nullptr},
        {"layers as a list", Level(R"("layers": [])"), R"("layers" must be an object)", nullptr},
        {"a layer as a list", Level(R"("layers": {"8": []})"), R"("layers"["8"] must be an object)",
         nullptr},
        {"four scores", Level(R"("scores": [1, 2, 3, 4])"),
         R"("scores" has 4 thresholds; at most 3 are allowed)", nullptr},
        {"score as text", Level(R"("scores": [1, "2"])"), R"("scores"[1] must be an integer)",
         nullptr},
        {"spawn entry as text", Level(R"("spawn_table": ["bee"])"),
         R"("spawn_table"[0] must be an object)", nullptr},
        {"spawn weight as text", Level(R"("spawn_table": [{"type": "bee", "percent": "5"}])"),
         R"("spawn_table"[0]["percent"] must be a number)", nullptr},
        {"limit entry as a number", Level(R"("limit": [25])"), R"("limit"[0] must be an object)",
         nullptr},
        {"goal count as text", Level(R"("goals": [{"value": "4"}])"),
         R"("goals"[0]["value"] must be an integer)", nullptr},
        {"colour weight as text", Level(R"("colors": {"red": "x"})"),
         R"("colors"["red"] must be a number)", nullptr},
        {"cell key with a dash", Level(R"("width": 5, "height": 5, "objects": {"3-4": {}})"),
         R"("objects" has the cell key "3-4", which is not two integers joined by "_")", nullptr},
        {"cell key with three parts", Level(R"("layers": {"10": {"1_2_3": {}}})"),
         R"("layers"["10"] has the cell key "1_2_3")", nullptr},
        {"object entry as text", Level(R"("objects": {"0_0": "candy"})"),
         R"("objects"["0_0"] must be an object)", nullptr},
        {"spawner rules as a number",
         Level(R"("layers": {"18": {"0_0": {"type": "spawner", "data": 1}}})"),
         R"("layers"["18"]["0_0"]["data"] must be an object)", nullptr},
        {"spawner name as a number",
         Level(R"("layers": {"18": {"0_0": {"type": "spawner", "data": {"name": 0}}}})"),
         R"("layers"["18"]["0_0"]["data"]["name"] must be text)", nullptr},
        {"portal pair as text",
         Level(R"("layers": {"18": {"0_0": {"type": "portal_inlet", "data": "1"}}})"),
         R"("layers"["18"]["0_0"]["data"] must be an integer)", nullptr},
        {"bad entry outside the board is still bad",
         Level(R"("width": 3, "height": 3, "objects": {"5_5": {"data": "2"}})"),
         R"("objects"["5_5"]["data"] must be an integer)", nullptr},

        {"object right of the board",
         Level(
             R"("width": 7, "height": 8, "objects": {"7_0": {"type": "bee"}, "6_7": {"type": "cow"}})"),
         nullptr,
         R"(level MapTangberryTest: "objects"["7_0"] is outside the 7x8 board; entry skipped)",
         [] {
             // Cells count from 0, so a board 7 wide and 8 high ends at "6_7", which stays, while
             // column 7 is already outside. The fatal check leaves just this lambda, before the
             // index below it.
             ASSERT_EQ(Contance::LIST_OBJECT.size(), 1u);
             EXPECT_EQ(Contance::LIST_OBJECT[0].type_Object, "cow");
         }},
        {"negative cell",
         Level(R"("width": 3, "height": 3, "layers": {"19": {"-1_2": {"color": "red"}}})"), nullptr,
         R"("layers"["19"]["-1_2"] is outside the 3x3 board)",
         [] { EXPECT_TRUE(Contance::LIST_OBJECT_GRID_COLOR.empty()); }},
        {"sizes outside 1..9 are built 9 wide and high",
         Level(R"("width": 12, "height": 0, "objects": {"8_0": {}, "9_0": {}, "0_8": {}})"),
         nullptr, R"("objects"["9_0"] is outside the 9x9 board)",
         [] {
             // The builder replaces the size; the record keeps what was written.
             EXPECT_EQ(Contance::width, 12);
             // With both sizes taken as 9, rows and columns 0 to 8 fit. "8_0" and "0_8" are
             // therefore kept and "9_0" is dropped.
             ASSERT_EQ(Contance::LIST_OBJECT.size(), 2u);
             EXPECT_EQ(Contance::LIST_OBJECT[0].col_Object, 8);
             EXPECT_EQ(Contance::LIST_OBJECT[1].row_Object, 8);
         }},
        {"belt leaving the board",
         Level(
             R"("width": 3, "height": 3, "data": [{"from_column": 2, "from_row": 0, "to_column": 3, "to_row": 0}])"),
         nullptr, R"("data"[0] links cell 2_0 to cell 3_0, outside the 3x3 board; entry skipped)",
         [] { EXPECT_TRUE(Contance::LIST_CONVEYOR_BELT.empty()); }},
        {"skipped crackers and popsicles are not goals",
         Level(R"("width": 2, "height": 2, "layers": {
             "4": {"0_0": {"type": "popsicle", "data": "ice_1x1"}, "2_0": {"type": "popsicle"}},
             "10": {"1_1": {"data": 2}, "0_2": {"data": 3}}})"),
         nullptr, R"("layers"["10"]["0_2"] is outside the 2x2 board)",
         [] {
             // Totals cover kept entries alone. Column 2 doesn't exist on a board 2 wide, so one
             // popsicle of two counts, and the cracker in row 2 is left out, making the strength 2
             // and not 5.
             EXPECT_EQ(Contance::popsiclesToCollect, 1);
             EXPECT_EQ(Contance::CRACK, 2);
         }},
        {"blocker cell outside the board",
         Level(R"("width": 4, "height": 4, "layers": {"16": {"1_1": {}, "1_4": {}}})"), nullptr,
         R"("layers"["16"]["1_4"] is outside)",
         [] {
             // Row 4 is just past the last row of a board 4 high, so "1_4" goes and "1_1" remains.
             EXPECT_EQ(Contance::LIST_INDEX_BLOCKER, (std::vector<Index>{{1, 1}}));
         }},
        {"spawner outside the board",
         Level(R"("width": 4, "height": 4, "layers": {"18": {"0_9": {"type": "spawner"}}})"),
         nullptr, R"("layers"["18"]["0_9"] is outside)",
         [] { EXPECT_TRUE(Contance::LIST_OBJECT_18.empty()); }},
    };

    const std::string good = LevelFile("MapTangberry1.json");
    for (const BrokenCase& c : cases) {
        // Adds the case name to failures until the end of this pass, including those raised inside
        // check().
        SCOPED_TRACE(c.name);
        // Fills Contance with a full level before each case. Without it, the emptiness check after
        // a refusal could pass merely because nothing had been loaded.
        ASSERT_TRUE(ReadJson::ReadDataJson(good, 0, "MapTangberry1").ok);
        // Created after the good level is read, so that the warnings examined below belong to the
        // case's own document.
        tb::log::Capture capture;
        // These documents are judged as documents; whether they could be played is tested below.
        const LevelReadResult result =
            ReadJson::ReadDataJson(c.json, 0, "MapTangberryTest", LevelCheck::Readable);
        if (c.error) {
            EXPECT_FALSE(result.ok);
            // Searching backwards from position 0 can match at the very start alone, so this tests
            // that the message begins with the level name.
            EXPECT_EQ(result.error.rfind("level MapTangberryTest: ", 0), 0u) << result.error;
            EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
            // A refusal must also clear the good level loaded above; a half-read or previous level
            // may not remain.
            EXPECT_TRUE(LoadedLevelIsEmpty());
        } else {
            EXPECT_TRUE(result.ok) << result.error;
            // On failure the first captured line is shown, with a fixed text when there is none,
            // since front() on an empty list is undefined.
            EXPECT_TRUE(capture.contains(c.warning))
                << (capture.lines().empty() ? "no warning" : capture.lines().front());
            // Must run before the next pass, which loads the good level over the contents it
            // inspects.
            c.check();
        }
    }
}

}  // namespace
