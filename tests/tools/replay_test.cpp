/*
 * Records games and plays them back, expecting the same ending from an untouched record and a
 * clear refusal or mismatch from a changed one. Most tests run the simulator and the replay
 * command in-process through Sim and Replay, which gather the status and both streams in an
 * Output. The fixture records one game before each of its tests; these replay that file, or edit
 * its JSON and replay the edited copy. The last test runs the game binary through the shell and
 * compares pictures. Status 1 stands for a game that ends differently, 2 for a record that is not
 * accepted.
 */
#include "tools/replay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::ordered_json;

struct Output {
    int status = 0;
    std::string out;
    std::string err;
};

// Takes the arguments by value because it puts the assets folder in front of them; the tests pass
// only the options they care about. The script is fed in as the simulator's input stream.
Output Sim(std::vector<std::string> args, const std::string& script) {
    args.insert(args.begin(), {"--assets", TANGBERRY_SOURCE_ASSETS});
    std::istringstream in(script);
    std::ostringstream out, err;
    Output run;
    run.status = RunSimCommand(args, in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Hands the arguments over unchanged, without the assets folder that Sim adds.
Output Replay(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Output run;
    run.status = RunReplayCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A missing or malformed file makes parse throw, which GoogleTest reports as a failure of the
// running test.
Json ReadJson(const std::filesystem::path& path) {
    std::ifstream file(path);
    return Json::parse(file);
}

// The unnamed stream is closed when the statement ends, so the file is complete before a replay
// opens it.
void WriteJson(const std::filesystem::path& path, const Json& json) {
    std::ofstream(path) << json.dump();
}

// Swaps, the back key (pause and resume), an advert outcome and a clock jump: each kind of event
// the driver records.
constexpr const char* kGame =
    "rest\nswap 2 2 up\nrest\nback\nwait 1\nback\nrest\nads finished\nadvance 2\n"
    "swap 3 3 left\nrest\nwait 0.5\ndump\n";

class ReplayTest : public ::testing::Test {
  protected:
    // Records level 3 with seed 7 anew for each test. A failed ASSERT here keeps the test body
    // from running, so the tests can rely on a good record and a dump that is not empty.
    void SetUp() override {
        recorded_ = Sim({"--number", "3", "--seed", "7", "--record", file().string()}, kGame);
        ASSERT_EQ(recorded_.status, 0) << recorded_.err;
        ASSERT_FALSE(recorded_.out.empty());
    }
    std::filesystem::path file() const { return dir_.Path("game.replay"); }

    tbtest::TempDir dir_{"replay"};
    Output recorded_;
};

TEST_F(ReplayTest, PrintsTheRecordedGamesFinalDumpByteForByte) {
    const Json record = ReadJson(file());
    EXPECT_EQ(record["seed"], 7);
    EXPECT_EQ(record["level"], 3);
    std::vector<std::string> kinds;
    // Each event is an array with its frame first and its kind second. Both swaps give down, move
    // and up, which with two backs, one ads and one advance makes ten events; rest, wait and dump
    // leave none.
    for (const Json& event : record["events"])
        kinds.push_back(event[1]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"down", "move", "up", "back", "back", "ads",
                                               "advance", "down", "move", "up"}));

    const Output replay = Replay({file().string()});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, recorded_.out);
    EXPECT_EQ(replay.err, "");
}

// The dump holds the frame number, which shows where the replay stopped. Stopping on request
// counts as success, though the recorded ending was not reached.
TEST_F(ReplayTest, StopsEarlyWithFrames) {
    const Output replay = Replay({file().string(), "--frames", "120"});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(Json::parse(replay.out)["frame"], 120);
}

// A record whose game no longer ends as it did says so; one whose level was edited is refused.
TEST_F(ReplayTest, DetectsATamperedRecord) {
    // The lambdas capture nothing, so they convert to this plain function pointer; one that
    // captures would not compile here.
    struct Case {
        const char* name;
        void (*tamper)(Json&);
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"another seed", [](Json& r) { r["seed"] = 8; }, 1, "the record has been altered"},
        {"a touch moved",
         [](Json& r) {
             // The same 60 is added to down, move and up of the first swap, so 300 would become
             // 360 in all three. The gesture keeps its shape and only its place changes.
             r["events"][0][3] = r["events"][0][3].get<double>() + 60;
             r["events"][1][3] = r["events"][1][3].get<double>() + 60;
             r["events"][2][3] = r["events"][2][3].get<double>() + 60;
         },
         1, "ends differently"},
        {"an older version",
         [](Json& r) {
             // The changed seed makes the game end differently; the changed version makes the
             // message name the version instead of calling the record altered.
             r["version"] = "0.1";
             r["seed"] = 9;
         },
         1, "recorded by version 0.1 and ends differently in this version"},
        {"the level edited",
         [](Json& r) {
             std::string level = r["levelDocument"];
             // The 11 characters replaced are exactly "value": 24 with its quotes, colon and
             // space. Level 3 must contain that text: otherwise find returns npos and replace
             // throws. The digest in the record is left as it was, so it no longer fits the
             // document.
             level.replace(level.find("\"value\": 24"), 11, "\"value\": 25");
             r["levelDocument"] = level;
         },
         2, "does not match the level's digest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, so that one case's changes do not carry over into the next.
        Json record = ReadJson(file());
        c.tamper(record);
        const auto tampered = dir_.Path("tampered.replay");
        WriteJson(tampered, record);
        const Output replay = Replay({tampered.string()});
        EXPECT_EQ(replay.status, c.status);
        EXPECT_NE(replay.err.find(c.message), std::string::npos) << replay.err;
    }
}

TEST(Replay, ABrokenRecordIsRefusedWithExitTwo) {
    tbtest::TempDir dir("replay");
    // The texts range from broken syntax, through JSON that is no replay, to a replay with a
    // missing or unusable field, and each must get its own reason.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not JSON"},
        {R"({"format": "tangberry-replay"})", "it has no \"version\""},
        {R"([1, 2])", "it is not a replay"},
        {R"({"format": 369})", "it is not a replay"},
        {R"({"format": "tangberry-replay", "version": "0.12", "seed": -1})", "\"seed\""},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const auto file = dir.Write("broken.replay", text);
        const Output replay = Replay({file.string()});
        EXPECT_EQ(replay.status, 2);
        EXPECT_EQ(replay.out, "");
        EXPECT_NE(replay.err.find(message), std::string::npos) << replay.err;
    }
    // A path with no file and a call with no arguments end with the same status as a broken
    // record.
    EXPECT_EQ(Replay({dir.Path("missing.replay").string()}).status, 2);
    EXPECT_EQ(Replay({}).status, 2);
}

// Events out of order or past the end, and unknown kinds, are refused before anything is played.
TEST(Replay, ABrokenEventIsRefused) {
    tbtest::TempDir dir("replay");
    const auto recorded = dir.Path("game.replay");
    // A real short game supplies a valid record. The cases replace only its events, so nothing
    // else in it can be the cause of a refusal.
    ASSERT_EQ(Sim({"--number", "1", "--record", recorded.string()}, "rest\nswap 0 0 up\n").status,
              0);
    const Json good = ReadJson(recorded);
    // In order: frame 4 after frame 5, a frame far beyond the end of the game, a kind that does
    // not exist, and text where a number belongs.
    const std::pair<Json, const char*> cases[] = {
        {Json::array({Json::array({5, "down", 1, 2, 0}), Json::array({4, "up", 1, 2, 0})}),
         "comes before"},
        {Json::array({Json::array({100000000, "down", 1, 2, 0})}), "frame"},
        {Json::array({Json::array({5, "pinch"})}), "unknown kind"},
        {Json::array({Json::array({5, "down", "x", 2, 0})}), "needs a number"},
    };
    for (const auto& [events, message] : cases) {
        SCOPED_TRACE(message);
        Json record = good;
        record["events"] = events;
        WriteJson(dir.Path("broken.replay"), record);
        const Output replay = Replay({dir.Path("broken.replay").string()});
        EXPECT_EQ(replay.status, 2);
        EXPECT_NE(replay.err.find(message), std::string::npos) << replay.err;
    }
}

}  // namespace

namespace {

// The output is thrown away, so the exit status is all a caller learns; -1 means the command did
// not exit normally.
int RunBinary(const std::string& arguments) {
    // The display and audio drivers SDL loads keep a few allocations until the process ends;
    // the game's own memory is checked in-process by the other tests.
    const std::string command = std::string(
                                    "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen "
                                    "SDL_AUDIODRIVER=dummy '") +
                                TANGBERRY_BINARY + "' " + arguments + " > /dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A game recorded in the window (here its fixed-step screenshot run, touched by a scripted
// swap) replays to the same picture, and its record matches its replay.
TEST(Replay, AWindowGameReplaysToTheSamePicture) {
    tbtest::TempDir dir("replay");
    const auto record = dir.Path("window.replay");
    const auto played = dir.Path("played.png");
    const auto replayed = dir.Path("replayed.png");
    // The swap comes at frame 200 of 240, so the picture is taken after the touch has had 40
    // frames to act on the board.
    ASSERT_EQ(RunBinary("--level 2 --seed 5 --frames 240 --swap 1 1 up --swap-frame 200 "
                        "--screenshot '" +
                        played.string() + "' --record '" + record.string() + "'"),
              0);
    const Json events = ReadJson(record)["events"];
    // The one swap is the whole input, so the record holds just its down, move and up, the first
    // of them at the frame asked for.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0][0], 200);
    EXPECT_EQ(
        RunBinary("replay '" + record.string() + "' --screenshot '" + replayed.string() + "'"), 0);
    const std::string picture = Bytes(played);
    // Two unreadable pictures would both be empty and compare equal, so this has to hold before
    // the comparison means anything.
    ASSERT_FALSE(picture.empty());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole PNG files.
    EXPECT_TRUE(picture == Bytes(replayed));
}

}  // namespace
