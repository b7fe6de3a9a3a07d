#pragma once
// Recorded games. A record holds what a game needs to be played again exactly: the version of
// the game that recorded it, the seed, the level (its document and a digest of it), the start of
// the wall clock and every touch, button press, back key and clock jump with the frame it came
// in, and a digest of the final state. `tangberry replay` plays it back headless.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}
class GameSession;

// The game version stamped into every record. Bump it whenever a change makes old games play
// differently, so that a replay that no longer matches can say why.
inline constexpr const char* kGameVersion = "0.12";

// A 64-bit digest of a text, as 16 hexadecimal digits.
std::string TextDigest(const std::string& text);

// How a recorded game was started.
struct ReplaySetup {
    uint64_t seed = 1;
    int level = 1;
    std::string scene = "GamePlay";
    float dt = 1.f / 60.f;
    std::string levelDocument;  // the level's document as it was played
    std::optional<int64_t> wallClock;
    int coins = -1;  // saved coins before the start; -1: none set
    std::string ads = "player";
    bool allLevels = false;
    bool tutorials = false;
};

class ReplayRecorder {
  public:
    ReplayRecorder(std::filesystem::path file, ReplaySetup setup);
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Follows every touch pushed into the engine's input from now on.
    void Attach(tb::Engine& engine);
    // An event that is not a touch, before the frame it comes in: "press NAME", "back",
    // "advance HOURS", "ads MODE".
    void Note(int64_t frame, const std::vector<std::string>& words);
    // Writes the record, ending at `frames` frames with the final state `dump`; false with a
    // reason when the file cannot be written.
    bool Write(int64_t frames, const std::string& dump, std::string* error) const;

  private:
    std::filesystem::path file_;
    ReplaySetup setup_;
    nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
};

// Called before each replayed frame with the engine and the frame's number, and whether it is the
// last: the front end draws the game through it for a screenshot. It is called once more with
// frame -1 after the last frame, while the engine still lives, to let go of it.
using ReplayFrameHook = std::function<void(tb::Engine& engine, int64_t frame, bool last)>;

// Runs `tangberry replay FILE [--frames N] [--screenshot FILE]` (arguments without the program
// and subcommand names) headless: prints the final dump. 0 when it matches the recorded game, 1
// when the game now ends differently (saying which version recorded it), 2 for a record that
// cannot be read or has been altered, or a command line that cannot be used. A screenshot is
// drawn by `screenshot(file)`, which returns the frame hook that draws it, and `written()` says
// whether it was saved; without them --screenshot is refused.
struct ReplayPictures {
    std::function<ReplayFrameHook(tb::Engine& engine, const std::string& file)> start;
    std::function<bool()> written;
};
int RunReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const ReplayPictures& pictures = {});

// Why a record's text cannot be played back (not a record, out of range, altered); empty when
// it can.
std::string RecordProblem(const std::string& text);

// Plays the record in `file` again headless and stores the digest of its final dump in it, for
// a game whose own state cannot be dumped (the window's). False with a reason when it cannot.
bool SealRecord(const std::filesystem::path& file, std::string* error);
