/*
 * Stores a game as one JSON document and plays it back to see whether it ends the same. While a
 * game runs, ReplayRecorder gathers touches through the input's push listener and other events
 * through Note, and Write saves them with the setup and a digest of the final dump. For playback,
 * ReadRecord checks the whole text before anything runs, then Play builds a session from the setup
 * and applies each event ahead of the frame it is numbered with. RunReplayCommand compares the
 * resulting digest with the stored one, while SealRecord stores a new one. Events are placed by
 * the engine's frame counter, so recording and playback must count frames alike.
 */
#include "tools/replay.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "board/game_constants.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "shell/ads.h"
#include "shell/level_map.h"
#include "shell/scenes.h"
#include "tools/game_session.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormat = "tangberry-replay";
// Far more frames than any game lasts (about 46 hours at 60 frames a second): a record asking
// for more is broken, not long.
constexpr int64_t kMostFrames = 10'000'000;
constexpr std::size_t kMostEvents = 1'000'000;

// These words go into the record and are the ones ReadEvent and Apply compare against, so changing
// one would make stored records unreadable.
const char* PhaseName(tb::TouchPhase phase) {
    switch (phase) {
        case tb::TouchPhase::Began:
            return "down";
        case tb::TouchPhase::Moved:
            return "move";
        case tb::TouchPhase::Ended:
            return "up";
        default:
            return "cancel";
    }
}

// A bad record: why, for the message.
struct Broken {
    // Printed after "cannot be replayed: " or "is broken: ", so it is worded as the end of a
    // sentence.
    std::string why;
};

// One recorded event, checked.
struct Event {
    // The number of the frame that the event comes ahead of.
    int64_t frame = 0;
    std::string kind;  // down, move, up, cancel, press, back, advance, ads
    float x = 0, y = 0;
    int finger = 0;
    std::string word;  // press: the name; ads: the mode
    double hours = 0;
};

struct Record {
    // Not a reason to refuse a record: it only decides which message a differing end gets.
    std::string version;
    ReplaySetup setup;
    std::vector<Event> events;
    int64_t frames = 0;
    std::string finalDigest;
};

// The result points into the given object, so the document must outlive it. A member that is
// present but null is returned, which is how an unset wall clock gets through.
const Json& Member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) throw Broken{"it has no \"" + std::string(key) + "\""};
    return *it;
}

int64_t Whole(const Json& value, const std::string& what, int64_t min, int64_t max) {
    if (!value.is_number_integer()) throw Broken{what + " must be a whole number"};
    // Values above the signed range are pinned to its top, because a plain conversion could wrap:
    // 18446744073709551615 would turn into -1, which "coins" accepts. Pinned, it fails the range
    // test below.
    const int64_t number = value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX
                               ? INT64_MAX
                               : value.get<int64_t>();
    if (number < min || number > max)
        throw Broken{what + " is " + std::to_string(number) + "; it must be from " +
                     std::to_string(min) + " to " + std::to_string(max)};
    return number;
}

std::string Text(const Json& value, const std::string& what) {
    if (!value.is_string()) throw Broken{what + " must be text"};
    return value.get<std::string>();
}

// Checks one entry and unpacks it by kind. For example, [120, "down", 3.5, 8, 0] gives frame 120,
// position 3.5, 8 and finger 0. Lengths are compared exactly, so surplus values are refused too.
Event ReadEvent(const Json& entry, std::size_t index, int64_t frames) {
    const std::string at = "event " + std::to_string(index);
    if (!entry.is_array() || entry.size() < 2) throw Broken{at + " must be [FRAME, KIND, ...]"};
    Event event;
    event.frame = Whole(entry[0], at + "'s frame", 0, frames);
    event.kind = Text(entry[1], at + "'s kind");
    auto number = [&](std::size_t i) {
        // The length test has to come first, since indexing a constant array past its end is
        // undefined. The size limit also keeps the later narrowing to float in range.
        if (i >= entry.size() || !entry[i].is_number() || !std::isfinite(entry[i].get<double>()) ||
            std::abs(entry[i].get<double>()) > 1e6)
            throw Broken{at + " needs a number at position " + std::to_string(i)};
        return entry[i].get<double>();
    };
    const std::string& kind = event.kind;
    if (kind == "down" || kind == "move" || kind == "up") {
        if (entry.size() != 5)
            throw Broken{at + " must be [FRAME, \"" + kind + "\", X, Y, FINGER]"};
        event.x = static_cast<float>(number(2));
        event.y = static_cast<float>(number(3));
        event.finger = static_cast<int>(Whole(entry[4], at + "'s finger", -16, 64));
    } else if (kind == "cancel" || kind == "back") {
        if (entry.size() != 2) throw Broken{at + " must be [FRAME, \"" + kind + "\"]"};
    } else if (kind == "press" || kind == "ads") {
        if (entry.size() != 3) throw Broken{at + " must be [FRAME, \"" + kind + "\", NAME]"};
        event.word = Text(entry[2], at + "'s name");
        // Only tests the word. The event keeps the text, and Apply parses it again when the
        // event's turn comes.
        AdvertMode mode;
        if (kind == "ads" && !ParseAdvertMode(event.word, mode))
            throw Broken{at + " names no advert outcome"};
    } else if (kind == "advance") {
        if (entry.size() != 3) throw Broken{at + " must be [FRAME, \"advance\", HOURS]"};
        event.hours = number(2);
        // 87600 hours are 3650 days, in either direction. The script parser in sim.cpp has the
        // same limit, so an advance it accepts can also be read back.
        if (std::abs(event.hours) > 87600) throw Broken{at + " moves the clock too far"};
    } else {
        // Skipping an unknown event would play a different game, so the whole record is refused.
        throw Broken{at + " is of the unknown kind \"" + kind + "\""};
    }
    return event;
}

// Throws Broken at the first problem and returns only a record that Play can use without further
// range checks. JSON parse errors are turned into Broken as well, so callers have one type to
// catch.
Record ReadRecord(const std::string& text) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception&) {
        throw Broken{"it is not a replay (not JSON)"};
    }
    // The format is looked at only when it is text: a record may hold anything there.
    const auto format = document.is_object() ? document.find("format") : document.end();
    // The order of these tests matters: the text is fetched only after the value is known to exist
    // and to be a string.
    if (!document.is_object() || format == document.end() || !format->is_string() ||
        format->get<std::string>() != kFormat)
        throw Broken{"it is not a replay (no \"format\": \"" + std::string(kFormat) + "\")"};
    Record record;
    record.version = Text(Member(document, "version"), "\"version\"");
    ReplaySetup& setup = record.setup;
    const Json& seed = Member(document, "seed");
    // The seed may use the full unsigned 64-bit range, which Whole would cut at the signed
    // maximum, so it has its own check.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
        throw Broken{"\"seed\" must be a whole number from 0"};
    setup.seed = seed.get<uint64_t>();
    setup.level = static_cast<int>(Whole(Member(document, "level"), "\"level\"", 1, 100000));
    setup.scene = Text(Member(document, "scene"), "\"scene\"");
    if (setup.scene != "GamePlay" && setup.scene != "Loading" && setup.scene != "Home" &&
        setup.scene != "MapLevel")
        throw Broken{"\"scene\" names no scene"};
    const Json& dt = Member(document, "dt");
    if (!dt.is_number() || !(dt.get<double>() >= 0.001 && dt.get<double>() <= 0.5))
        throw Broken{"\"dt\" must be a frame time from 0.001 to 0.5 seconds"};
    // Write stores the float widened to a double, which dumps and parses back without loss, so
    // playback gets exactly the recorded frame time.
    setup.dt = dt.get<float>();
    setup.levelDocument = Text(Member(document, "levelDocument"), "\"levelDocument\"");
    // The digest is computed again from the embedded level text; a changed character in either one
    // ends the reading here.
    if (TextDigest(setup.levelDocument) != Text(Member(document, "levelDigest"), "\"levelDigest\""))
        throw Broken{"its level does not match the level's digest: the record has been altered"};
    // Null leaves the optional empty, and Play then does not set the engine's wall clock.
    if (const Json& clock = Member(document, "wallClock"); !clock.is_null())
        setup.wallClock = Whole(clock, "\"wallClock\"", 0, 253402300799);  // up to year 9999
    setup.coins = static_cast<int>(Whole(Member(document, "coins"), "\"coins\"", -1, 1000000000));
    setup.ads = Text(Member(document, "ads"), "\"ads\"");
    AdvertMode mode;
    if (!ParseAdvertMode(setup.ads, mode)) throw Broken{"\"ads\" names no advert outcome"};
    const Json& all = Member(document, "allLevels");
    if (!all.is_boolean()) throw Broken{"\"allLevels\" must be true or false"};
    setup.allLevels = all.get<bool>();
    const Json& tutorials = Member(document, "tutorials");
    if (!tutorials.is_boolean()) throw Broken{"\"tutorials\" must be true or false"};
    setup.tutorials = tutorials.get<bool>();
    record.frames = Whole(Member(document, "frames"), "\"frames\"", 1, kMostFrames);
    const Json& events = Member(document, "events");
    if (!events.is_array() || events.size() > kMostEvents)
        throw Broken{"\"events\" must be a list of at most " + std::to_string(kMostEvents)};
    int64_t last = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        record.events.push_back(ReadEvent(events[i], i, record.frames));
        // Equal frames are fine and keep their list order. A step backwards is not: Play walks the
        // list once and waits for an exact frame match, so an event whose frame has passed would
        // hold up all those behind it.
        if (record.events.back().frame < last)
            throw Broken{"event " + std::to_string(i) + " comes before the one ahead of it"};
        last = record.events.back().frame;
    }
    record.finalDigest = Text(Member(document, "finalDigest"), "\"finalDigest\"");
    return record;
}

// Searches buttons before toggles and presses the first match, as the script's press command does,
// so that a name reaches the same control in both. A name that is not found is passed over
// silently. No frame is run here, because Play runs it after the events.
void PressByName(tb::Engine& engine, const std::string& name) {
    tb::Scene* scene = engine.scenes().Active();
    if (!scene) return;
    for (tb::Button* button : tb::PressableButtons(scene->root()))
        if (button->buttonName == name) {
            button->Press();
            return;
        }
    for (tb::Toggle* toggle : tb::PressableToggles(scene->root()))
        if (toggle->toggleName == name && toggle->node().ActiveInHierarchy()) {
            toggle->Press();
            return;
        }
}

// ReadEvent has already limited the kinds, and they exclude one another, so at most one of these
// tests holds.
void Apply(const Event& event, tb::Engine& engine) {
    tb::Input& input = engine.input();
    const tb::Vec2 at{event.x, event.y};
    if (event.kind == "down") input.PushDown(at, event.finger);
    if (event.kind == "move") input.PushMove(at, event.finger);
    if (event.kind == "up") input.PushUp(at, event.finger);
    if (event.kind == "cancel") input.PushCancel();
    if (event.kind == "press") PressByName(engine, event.word);
    // A back key that nothing on the screen handles means leaving the game; Play sees the request
    // and stops.
    if (event.kind == "back" && !HandleBackKey(engine)) engine.RequestQuit();
    // The clock takes seconds: 2 hours become 7200.
    if (event.kind == "advance") engine.wallClock().Advance(event.hours * 3600.0);
    if (event.kind == "ads" && ads::instance)
        ParseAdvertMode(event.word, ads::instance->service().mode);
}

}  // namespace

// Mixes each byte in with an exclusive or and then multiplies, letting the 64-bit product wrap, so
// the order of bytes counts. The loop variable is unsigned so that bytes above 127 are not
// sign-extended. Changing either constant would invalidate the digests in stored records.
std::string TextDigest(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the terminator. Leading zeros are kept, so digests compare as plain
    // strings of equal length.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

ReplayRecorder::ReplayRecorder(std::filesystem::path file, ReplaySetup setup)
    : file_(std::move(file)), setup_(std::move(setup)) {}

void ReplayRecorder::Attach(tb::Engine& engine) {
    // The listener keeps the recorder's address and a reference to the engine, so both must be
    // alive whenever a touch is pushed.
    engine.input().SetPushListener([this, &engine](tb::TouchPhase phase, tb::Vec2 at, int finger) {
        Json event = Json::array({engine.clock().frame(), PhaseName(phase)});
        // A cancel has no position, and ReadEvent accepts it only as a two-element entry.
        if (phase != tb::TouchPhase::Canceled) {
            event.push_back(at.x);
            event.push_back(at.y);
            event.push_back(finger);
        }
        events_.push_back(std::move(event));
    });
}

// Takes the words of a script line, the first being the kind. At frame 90, "advance 2" becomes
// [90, "advance", 2.0], with a number because ReadEvent requires one there, while "press Play"
// keeps its second word as text.
void ReplayRecorder::Note(int64_t frame, const std::vector<std::string>& words) {
    if (words.empty()) return;
    Json event = Json::array({frame, words[0]});
    if (words[0] == "advance" && words.size() == 2) {
        try {
            event.push_back(std::stod(words[1]));
        } catch (...) {
            return;  // refused by the driver too; nothing happened
        }
    } else if (words.size() == 2) {
        event.push_back(words[1]);
    }
    events_.push_back(std::move(event));
}

// Can be called without an error string. An existing file at the path is replaced.
bool ReplayRecorder::Write(int64_t frames, const std::string& dump, std::string* error) const {
    Json document;
    document["format"] = kFormat;
    document["version"] = kGameVersion;
    document["seed"] = setup_.seed;
    document["level"] = setup_.level;
    document["scene"] = setup_.scene;
    document["dt"] = setup_.dt;
    document["wallClock"] = setup_.wallClock ? Json(*setup_.wallClock) : Json(nullptr);
    document["coins"] = setup_.coins;
    document["ads"] = setup_.ads;
    document["allLevels"] = setup_.allLevels;
    document["tutorials"] = setup_.tutorials;
    document["levelDigest"] = TextDigest(setup_.levelDocument);
    document["levelDocument"] = setup_.levelDocument;
    document["frames"] = frames;
    document["finalDigest"] = TextDigest(dump);
    document["events"] = events_;
    std::ofstream file(file_, std::ios::binary | std::ios::trunc);
    file << document.dump() << "\n";
    // Closing before the test brings out failures that appear only when buffered text is flushed,
    // such as a full disk.
    file.close();
    if (!file) {
        if (error) *error = "cannot write the replay to " + file_.string();
        return false;
    }
    return true;
}

namespace {

// Plays the record again as it was played; the final dump. frames limits the frames run.
std::string Play(const Record& record, const std::string& assets, int64_t frames,
                 const ReplayFrameHook& hook) {
    // The steps below follow the order of the recording run: options, the map switch, the session,
    // its clock and coins, and the scene last.
    const ReplaySetup& setup = record.setup;
    SessionOptions options;
    options.level = setup.level;
    options.levelDocument = setup.levelDocument;
    options.seed = setup.seed;
    options.dt = setup.dt;
    options.scene = setup.scene;
    options.tutorials = setup.tutorials;
    if (!assets.empty()) options.assetsDir = assets;
    // A static switch that outlives the session, so it is assigned for each playback, false
    // included.
    SizeScroll::openAllLevels = setup.allLevels;
    GameSession session(options);
    tb::Engine& engine = session.engine();
    if (setup.wallClock) engine.wallClock().Set(*setup.wallClock);
    // Zero is a real balance and is written; -1 leaves the preferences alone.
    if (setup.coins >= 0) {
        // As the driver sets a balance: one saved by an earlier start.
        engine.prefs().SetInt("coins", setup.coins);
        engine.prefs().SetInt("firstCoins", 1);
        engine.prefs().Flush();
    }
    // The game starts as a recorded one did: the level's document in place of the asset, the
    // scene loaded, and then frame after frame with each event before the frame it came in.
    Contance::NUMBER_LEVEL = setup.level;
    engine.resources().OverrideText("MapTangberry" + std::to_string(setup.level),
                                    setup.levelDocument);
    engine.scenes().LoadScene(setup.scene);
    // The advert service may not exist in the first frames, so the starting mode is tried until it
    // does and then set once. Setting it again would undo later "ads" events. It also comes before
    // the frame's events, so an "ads" event in the same frame wins.
    bool adsSet = false;
    std::size_t next = 0;
    while (engine.clock().frame() < frames) {
        const int64_t frame = engine.clock().frame();
        if (!adsSet && ads::instance) {
            AdvertMode mode = AdvertMode::Player;
            ParseAdvertMode(setup.ads, mode);
            ads::instance->service().mode = mode;
            adsSet = true;
        }
        // Several events can share a frame; they are applied in list order before it runs.
        while (next < record.events.size() && record.events[next].frame == frame)
            Apply(record.events[next++], engine);
        if (engine.QuitRequested()) break;
        // The last argument marks the final frame: with 100 frames to run, it is true at frame 99.
        if (hook) hook(engine, frame, frame + 1 == frames);
        session.Frame();
    }
    if (hook) hook(engine, -1, true);
    return DumpText(session);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file passes this test and gives empty text, since inserting nothing marks only the
    // text stream as failed.
    if (!file) return std::nullopt;
    return text.str();
}

}  // namespace

std::string RecordProblem(const std::string& text) {
    try {
        // The record itself is dropped; only whether reading it throws matters here.
        ReadRecord(text);
    } catch (const Broken& broken) {
        return broken.why;
    }
    return {};
}

bool SealRecord(const std::filesystem::path& file, std::string* error) {
    const std::optional<std::string> text = ReadFile(file);
    if (!text) {
        if (error) *error = "cannot read the replay " + file.string();
        return false;
    }
    // Parsing without exceptions gives a discarded value for bad JSON. ReadRecord then refuses the
    // same text, so that value is not used further.
    Json document = Json::parse(*text, nullptr, false);
    Record record;
    try {
        record = ReadRecord(*text);
    } catch (const Broken& broken) {
        if (error) *error = "the replay " + file.string() + " is broken: " + broken.why;
        return false;
    }
    // Replaces this one member and keeps the rest of the document as it was read. The file is
    // opened for writing only after the playback has finished, so a refused record stays untouched
    // on disk.
    document["finalDigest"] = TextDigest(Play(record, "", record.frames, {}));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << document.dump() << "\n";
    out.close();
    if (!out) {
        if (error) *error = "cannot write the replay to " + file.string();
        return false;
    }
    return true;
}

int RunReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const ReplayPictures& pictures) {
    std::string path, screenshot, assets;
    std::optional<int64_t> frames;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last fails this test and ends up reported as
        // unknown.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--screenshot" && hasValue) {
            screenshot = args[++i];
        } else if (arg == "--assets" && hasValue) {
            assets = args[++i];
        } else if (arg == "--frames" && hasValue) {
            try {
                std::size_t used = 0;
                const long long n = std::stoll(args[i + 1], &used);
                // Comparing the used length refuses trailing characters: "12x" parses as 12 but
                // uses two of three. The throw joins this case with the conversion errors in one
                // handler.
                if (used != args[i + 1].size() || n < 1 || n > kMostFrames) throw 0;
                frames = n;
            } catch (...) {
                err << "replay: --frames needs a number of frames from 1 to " << kMostFrames
                    << "\n";
                return 2;
            }
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            err << "replay: unknown option " << arg << "\n";
            return 2;
        } else if (path.empty()) {
            path = arg;
        } else {
            err << "replay: one replay at a time\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << "replay: name the replay file\n";
        return 2;
    }
    // Checked before the record is read, so that an impossible request does not first play the
    // whole game.
    if (!screenshot.empty() && !pictures.start) {
        err << "replay: --screenshot needs the game binary's picture maker\n";
        return 2;
    }
    const std::optional<std::string> text = ReadFile(path);
    if (!text) {
        err << "replay: cannot read " << path << "\n";
        return 2;
    }
    Record record;
    try {
        record = ReadRecord(*text);
    } catch (const Broken& broken) {
        err << "replay: " << path << " cannot be replayed: " << broken.why << "\n";
        return 2;
    }
    // Asking for more frames than were recorded plays the whole record: 1000 asked of 600 gives
    // 600.
    const int64_t last = frames ? std::min(*frames, record.frames) : record.frames;
    // The picture maker is set up on the session's engine before its first frame.
    ReplayFrameHook hook;
    if (!screenshot.empty()) {
        ReplayFrameHook drawer;
        // The engine exists only inside Play, so the drawer is made on the first call and kept in
        // the closure for later ones, which is why the lambda is mutable.
        hook = [&, drawer](tb::Engine& engine, int64_t frame, bool isLast) mutable {
            if (!drawer) drawer = pictures.start(engine, screenshot);
            if (drawer) drawer(engine, frame, isLast);
        };
    }
    const std::string dump = Play(record, assets, last, hook);
    out << dump << "\n";
    // The dump is already printed by now. A failed screenshot returns 2 before the digests are
    // compared.
    if (!screenshot.empty() && !(pictures.written && pictures.written())) {
        err << "replay: the screenshot " << screenshot << " could not be written\n";
        return 2;
    }
    if (last < record.frames) return 0;  // stopped early: nothing to compare
    // Only the digest decides the result: a record from another version that ends the same still
    // returns 0.
    if (TextDigest(dump) != record.finalDigest) {
        if (record.version != kGameVersion)
            err << "replay: this game was recorded by version " << record.version
                << " and ends differently in this version (" << kGameVersion << ")\n";
        else
            err << "replay: the game ends differently from the recorded one, although the same "
                   "version ("
                << kGameVersion << ") recorded it: the record has been altered\n";
        return 1;
    }
    return 0;
}
