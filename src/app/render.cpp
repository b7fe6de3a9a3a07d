/*
 * Turns one command line into one PNG: the arguments are parsed, the level is opened in a game
 * session, play runs for a few seconds, and a single frame is drawn offscreen. The picture is
 * attached to the engine only after that wait, just before the frame it saves. A step that fails
 * writes its reason to `err` and returns 2 at once, so 0 is reached only when the capture reports
 * success.
 */
#include "app/render.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/offscreen_picture.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "tools/game_session.h"

namespace tb::app {

namespace {

// Game seconds from the start of play until the goal panel is in place (customers have walked
// in and shown their orders), well before the first hint appears.
constexpr float kPanelSettles = 3.f;

bool AllDigits(const std::string& text) {
    // At most six digits keep the value within the range of std::stoi, and the empty test keeps it
    // from throwing.
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "WxH" with both sides from 16 to 8192 pixels.
std::optional<std::pair<int, int>> Size(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    // Splits at the first x. A second one, as in 16x16x16, ends up in the height and fails the
    // digit test.
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (!AllDigits(w) || !AllDigits(h)) return std::nullopt;
    const int width = std::stoi(w), height = std::stoi(h);
    if (width < 16 || height < 16 || width > 8192 || height > 8192) return std::nullopt;
    return std::make_pair(width, height);
}

// The level number a file plays as: the digits that end its name, or 1.
int NumberOfFile(const std::filesystem::path& path) {
    // level12.json gives 12. A name without digits at its end, or with more than six, gives 1, and
    // so does level0 through the lower limit.
    const std::string stem = path.stem().string();
    std::size_t start = stem.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(stem[start - 1])))
        --start;
    const std::string digits = stem.substr(start);
    if (!AllDigits(digits)) return 1;
    return std::max(1, std::stoi(digits));
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& args, std::ostream& err) {
    std::string level, out, assets, size = "540x960";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that ends the line has no value and falls through to the unknown option
        // message.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--out" && hasValue) {
            out = args[++i];
        } else if (arg == "--size" && hasValue) {
            size = args[++i];
        } else if (arg == "--assets" && hasValue) {
            assets = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            err << "render: unknown option " << arg << "\n";
            return 2;
        } else if (level.empty()) {
            level = arg;
        } else {
            err << "render: one level at a time\n";
            return 2;
        }
    }
    if (level.empty() || out.empty()) {
        err << "render: usage: tangberry render LEVEL --out FILE.png [--size WxH]\n";
        return 2;
    }
    const auto pixels = Size(size);
    if (!pixels) {
        err << "render: --size needs WxH, each from 16 to 8192, not '" << size << "'\n";
        return 2;
    }

    SessionOptions options;
    options.prefsPath = ":memory:";
    if (!assets.empty()) options.assetsDir = assets;
    // A file whose name is all digits wins over the level of that number.
    if (AllDigits(level) && !std::filesystem::exists(level)) {
        options.level = std::max(1, std::stoi(level));
    } else {
        std::error_code ec;
        std::ifstream file(level, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // Opening a directory can succeed, so it is tested for separately.
        if (!file || std::filesystem::is_directory(level, ec)) {
            err << "render: cannot read " << level << "\n";
            return 2;
        }
        options.level = NumberOfFile(level);
        options.levelDocument = text.str();
    }

    GameSession session(options);
    std::string why;
    if (!session.Open(&why)) {
        err << "render: " << level << ": " << why << "\n";
        return 2;
    }
    // The goal panel's characters walk in as play starts; the picture waits until they stand.
    session.Wait(kPanelSettles);
    // Declared after the session and so destroyed before it: its destructor still needs the
    // engine.
    OffscreenPicture picture(session.engine(), pixels->first, pixels->second);
    if (!picture.ok()) {
        err << "render: " << picture.error() << "\n";
        return 2;
    }
    picture.CaptureNextFrame(out);
    session.Frame();
    if (!picture.Written()) {
        err << "render: the picture could not be written to " << out << "\n";
        return 2;
    }
    return 0;
}

}  // namespace tb::app
