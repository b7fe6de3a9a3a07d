// The window's two figures: how long a frame takes to update and draw with the software renderer
// at a big phone's size (a level in play, idle and during cascades), and the peak memory of the
// game drawn at the default window size through a whole level, its end and popup included.
//
//     window_bench [--level N] [--seed S] [--size WxH] [--idle-frames N] [--swaps N]
//                  [--memory-level N] [--memory-size WxH]
//
// Defaults: level 9 (an order level, its customers moving) at 1080x1920, 600 idle frames and
// the frames of 10 hinted swaps; the memory through level 13 (special pieces and their
// combinations from the start) at 540x960.
//
// The frame times are measured in this process; the memory in a fresh copy of it (started with
// --memory-run), so that nothing the timing part drew counts towards the peak.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "app/offscreen_picture.h"
#include "app/sdl_audio.h"
#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "tools/game_session.h"

namespace {

struct Options {
    int level = 9;
    int memoryLevel = 13;  // starts with special pieces: the heaviest effects early on
    uint64_t seed = 1;
    int width = 1080, height = 1920;
    int memoryWidth = 540, memoryHeight = 960;
    int idleFrames = 600;
    int swaps = 10;
};

bool ParseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// Swaps the hinted pair; false when there is no hint to play or the game did not take it.
bool PlayHint(GameSession& session) {
    const auto hint = session.Hint();
    if (!hint) return false;
    const int movesBefore = ManagerGame::MOVE;
    session.Swap(hint->column, hint->row, hint->direction);
    return ManagerGame::MOVE != movesBefore || !session.AtRest();
}

GameSession OpenLevel(const Options& options) {
    SessionOptions session;
    session.level = options.level;
    session.seed = options.seed;
    session.assetsDir = TANGBERRY_SOURCE_ASSETS;
    return GameSession(session);
}

struct Summary {
    double median = 0, mean = 0, p95 = 0, worst = 0;
    size_t frames = 0, late = 0;  // late: over a 60th of a second
};

Summary Summarise(std::vector<double> ms) {
    Summary s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    s.frames = ms.size();
    s.median = ms[ms.size() / 2];
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    s.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    s.worst = ms.back();
    s.late = static_cast<size_t>(ms.end() - std::upper_bound(ms.begin(), ms.end(), 1000.0 / 60.0));
    return s;
}

void Print(const char* what, const Summary& s) {
    std::printf(
        "%-9s %5zu frames  median %5.2f ms  mean %5.2f ms  p95 %5.2f ms  worst %5.2f ms"
        "  over 16.7 ms: %zu  (%.0f frames/s)\n",
        what, s.frames, s.median, s.mean, s.p95, s.worst, s.late,
        s.mean > 0 ? 1000.0 / s.mean : 0.0);
}

double TimedFrame(GameSession& session) {
    const auto start = std::chrono::steady_clock::now();
    session.Frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

int RunFrameTimes(const Options& options) {
    GameSession session = OpenLevel(options);
    std::string error;
    if (!session.Open(&error)) {
        std::fprintf(stderr, "window_bench: level %d: %s\n", options.level, error.c_str());
        return 2;
    }
    tb::app::OffscreenPicture picture(session.engine(), options.width, options.height);
    if (!picture.ok()) {
        std::fprintf(stderr, "window_bench: %s\n", picture.error().c_str());
        return 2;
    }
    // The goal panel walks in and every picture on screen is rasterised once.
    session.Wait(3.f);

    std::vector<double> idle;
    for (int i = 0; i < options.idleFrames; ++i)
        idle.push_back(TimedFrame(session));

    // A hinted swap and its cascades, until the board rests again, frame by frame.
    std::vector<double> cascades;
    for (int swap = 0; swap < options.swaps && !session.LevelOver(); ++swap) {
        if (!PlayHint(session)) break;
        for (int guard = 0; guard < 60 * 120 && !session.LevelSettled(); ++guard)
            cascades.push_back(TimedFrame(session));
    }
    std::printf("level %d at %dx%d, software renderer, one frame = update + draw:\n", options.level,
                options.width, options.height);
    Print("idle", Summarise(idle));
    Print("cascades", Summarise(cascades));
    return 0;
}

// Plays the whole level by hints at the memory size, with the sound device open as in the
// window, until its end popup has been up for a few seconds.
int RunMemory(const Options& options) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    GameSession session = OpenLevel(options);
    std::string error;
    tb::app::OffscreenPicture picture(session.engine(), options.memoryWidth, options.memoryHeight);
    if (!picture.ok()) {
        std::fprintf(stderr, "window_bench: %s\n", picture.error().c_str());
        return 2;
    }
    session.engine().SetAudio(tb::app::OpenAudio(session.engine().resources()));
    if (!session.Open(&error)) {
        std::fprintf(stderr, "window_bench: level %d: %s\n", options.level, error.c_str());
        return 2;
    }
    int turns = 0;
    while (!session.LevelOver() && turns < 400) {
        if (!PlayHint(session)) break;
        ++turns;
        session.RunUntilRest(120.f);
    }
    for (int guard = 0; guard < 60 * 120 && session.ShownPopup().empty(); ++guard)
        session.Frame();
    session.Wait(3.f);
    std::printf("%d turns, popup %s\n", turns,
                session.ShownPopup().empty() ? "none" : session.ShownPopup().c_str());
    return 0;
}

long PeakMemoryKb(const Options& options, const char* self, std::string* out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const std::string level = std::to_string(options.memoryLevel);
        const std::string seed = std::to_string(options.seed);
        const std::string size =
            std::to_string(options.memoryWidth) + "x" + std::to_string(options.memoryHeight);
        execl(self, self, "--memory-run", "--level", level.c_str(), "--seed", seed.c_str(),
              "--memory-size", size.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[512];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out->append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool memoryRun = false;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--memory-run")) {
            memoryRun = true;
        } else if (!std::strcmp(argv[i], "--level") && value) {
            options.level = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--memory-level") && value) {
            options.memoryLevel = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seed") && value) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--size") && value) {
            if (!ParseSize(argv[++i], options.width, options.height)) return 2;
        } else if (!std::strcmp(argv[i], "--memory-size") && value) {
            if (!ParseSize(argv[++i], options.memoryWidth, options.memoryHeight)) return 2;
        } else if (!std::strcmp(argv[i], "--idle-frames") && value) {
            options.idleFrames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--swaps") && value) {
            options.swaps = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: window_bench [--level N] [--seed S] [--size WxH] "
                         "[--idle-frames N] [--swaps N] [--memory-level N] "
                         "[--memory-size WxH]\n");
            return 2;
        }
    }
    tb::log::setConsoleLevel("error");
    if (memoryRun) return RunMemory(options);

    std::string played;
    const long peakKb = PeakMemoryKb(options, "/proc/self/exe", &played);
    if (peakKb < 0) {
        std::fprintf(stderr, "window_bench: the memory run failed\n%s", played.c_str());
        return 1;
    }
    const int status = RunFrameTimes(options);
    std::printf("peak memory at %dx%d through level %d (%s): %.1f MB\n", options.memoryWidth,
                options.memoryHeight, options.memoryLevel,
                played.empty() ? "?" : played.substr(0, played.find('\n')).c_str(),
                peakKb / 1024.0);
    return status;
}
