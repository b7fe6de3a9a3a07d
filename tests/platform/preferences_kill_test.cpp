// The saved store against the worst a player can do to it: the game killed outright while it
// writes, and a file that is damaged, cut short, unreadable or not a file at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using tbtest::TempDir;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The value the writer gives key k in round r: every round rewrites every key, so a round that
// was only half saved shows as a mixture of two rounds.
std::string ValueOf(int key, int round) {
    return "round " + std::to_string(round) + " key " + std::to_string(key);
}
constexpr int kKeys = 6;

// The child: opens the store, then forever writes a round of values and flushes it, telling the
// parent the number of each round that Flush reported saved. It never returns.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int report) {
    tb::log::setConsoleLevel("off");
    tb::Preferences prefs(file.string());
    // The first report says the store is open, before any round is saved.
    int round = -1;
    if (write(report, &round, sizeof round) != sizeof round) _exit(3);
    round = prefs.GetInt("round", 0);
    for (;;) {
        ++round;
        for (int key = 0; key < kKeys; ++key)
            prefs.SetString("key" + std::to_string(key), ValueOf(key, round));
        prefs.SetInt("round", round);
        if (!prefs.Flush()) _exit(4);
        if (write(report, &round, sizeof round) != sizeof round) _exit(3);
    }
}

// Reads every whole report the child sent; the last is the newest round known to be saved (0
// when none was). False when the child never said the store was open.
bool LastReported(int fd, int& last, bool& opened) {
    int value = 0;
    for (;;) {
        const ssize_t got = read(fd, &value, sizeof value);
        if (got == sizeof value) {
            if (value < 0) {
                opened = true;
            } else {
                last = value;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got == 0;
    }
}

// A folder for the store in memory where the system has one: a kill loses nothing that the
// system already holds, so the disk's own speed need not slow the test down.
class StoreFolder {
  public:
    StoreFolder() {
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec)) {
            std::string pattern = "/dev/shm/tangberry-kill-XXXXXX";
            if (mkdtemp(pattern.data())) path_ = pattern;
        }
        if (path_.empty()) {
            fallback_ = std::make_unique<TempDir>("tangberry-kill");
            path_ = fallback_->path();
        }
    }
    ~StoreFolder() {
        std::error_code ec;
        if (!fallback_) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
    std::unique_ptr<TempDir> fallback_;
};

// Kills a child writer at a seeded moment, over and over on the same store, and checks after each
// kill that the store opens undamaged with every round the child reported saved: the newest
// reported round or a newer one, whole (a round is one flush, so never a mixture of two). Each
// kill comes after a seeded number of flushes (none to three) and a seeded part of the time a
// flush takes, so that kills fall before the first write and all through later ones.
TEST(PreferencesKill, EveryFlushedValueSurvivesAKillAtAnyMoment) {
    using Clock = std::chrono::steady_clock;
    StoreFolder dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    tb::Random random(20261224);
    int newestSaved = 0;
    int killsAfterAFlush = 0;
    double flushMicros = 200;  // how long a round takes, as last seen
    for (int kill = 0; kill < 120; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0) << std::strerror(errno);
        const pid_t child = fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            close(pipeEnds[0]);
            WriteUntilKilled(file, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        int report = 0;
        ASSERT_EQ(read(pipeEnds[0], &report, sizeof report), static_cast<ssize_t>(sizeof report))
            << "the writer died before it opened the store";
        int reported = 0;
        Clock::time_point last = Clock::now();
        for (int flushes = random.Range(0, 4); flushes > 0; --flushes) {
            ASSERT_EQ(read(pipeEnds[0], &report, sizeof report),
                      static_cast<ssize_t>(sizeof report))
                << "the writer stopped writing";
            reported = report;
            const Clock::time_point now = Clock::now();
            flushMicros = std::chrono::duration<double, std::micro>(now - last).count();
            last = now;
        }
        const double part = random.Range(0, 1000) / 1000.0;
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<int>(part * flushMicros)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;
        bool opened = true;
        LastReported(pipeEnds[0], reported, opened);
        close(pipeEnds[0]);
        if (reported > 0) ++killsAfterAFlush;

        tb::log::Capture quiet;
        tb::Preferences prefs(file.string());
        ASSERT_TRUE(prefs.DamagedCopy().empty()) << "kill " << kill << " damaged the store";
        ASSERT_TRUE(prefs.IsPersistent()) << prefs.NotSavedReason();
        const int round = prefs.GetInt("round", 0);
        // The rounds of earlier children were reported too: the store never goes back.
        ASSERT_GE(round, std::max(newestSaved, reported))
            << "kill " << kill << " lost a flushed round";
        for (int key = 0; key < kKeys && round > 0; ++key)
            ASSERT_EQ(prefs.GetString("key" + std::to_string(key)), ValueOf(key, round))
                << "kill " << kill << ": round " << round << " was saved only in part";
        newestSaved = round;
    }
    EXPECT_GT(killsAfterAFlush, 60);
    EXPECT_GE(newestSaved, killsAfterAFlush);
}

// A store that was readable and is now cut short, as by a full disk or a copy that stopped: the
// game starts, the damaged file is kept beside it byte for byte, and a fresh store saves.
TEST(PreferencesKill, TruncatedStoreIsMovedAsideAndPlayGoesOn) {
    TempDir dir("tangberry-kill");
    const fs::path file = dir.path() / "prefs.sqlite";
    {
        tb::Preferences prefs(file.string());
        for (int level = 0; level < 300; ++level)
            prefs.SetString("Level" + std::to_string(level), "Finish");
    }
    const std::string whole = ReadBytes(file);
    ASSERT_GT(whole.size(), 3 * 4096u);
    for (size_t keep : {whole.size() / 2, size_t{100}, size_t{0}}) {
        SCOPED_TRACE("kept " + std::to_string(keep) + " bytes");
        const std::string cut = whole.substr(0, keep);
        WriteBytes(file, cut);
        tb::log::Capture quiet;
        {
            tb::Preferences prefs(file.string());
            EXPECT_TRUE(prefs.IsPersistent());
            prefs.SetInt("coins", 7);
            EXPECT_TRUE(prefs.Flush());
            if (keep > 0) {
                ASSERT_FALSE(prefs.DamagedCopy().empty());
                EXPECT_EQ(ReadBytes(prefs.DamagedCopy()), cut);
            }
        }
        tb::Preferences reopened(file.string());
        EXPECT_EQ(reopened.GetInt("coins"), 7);
        EXPECT_TRUE(reopened.DamagedCopy().empty());
        fs::remove(file);
    }
}

// A store that cannot be read at the moment: the game goes on in memory and says so, and the
// file, which holds the player's progress, is neither overwritten nor lost.
TEST(PreferencesKill, UnreadableStoreNeverStopsTheGameNorLosesTheFile) {
    TempDir dir("tangberry-kill");
    const fs::path file = dir.path() / "prefs.sqlite";
    {
        tb::Preferences prefs(file.string());
        prefs.SetInt("coins", 250);
        prefs.SetString("Level1", "Finish");
    }
    const std::string saved = ReadBytes(file);

    struct Case {
        const char* name;
        bool (*block)(const fs::path& file, sqlite3*& holder);  // false: cannot be made here
    };
    const Case cases[] = {
        // Another copy of the game holds the store for writing and does not let go.
        {"held by another writer",
         [](const fs::path& file, sqlite3*& holder) {
             if (sqlite3_open(file.c_str(), &holder) != SQLITE_OK) return false;
             return sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
         }},
        // No permission to read it (an administrator reads everything, so not tried as one).
        {"without permission to read",
         [](const fs::path& file, sqlite3*&) {
             if (geteuid() == 0) return false;
             return chmod(file.c_str(), 0) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* holder = nullptr;
        if (!c.block(file, holder)) {
            if (holder) sqlite3_close(holder);
            continue;
        }
        tb::log::Capture quiet;
        fs::path copy;
        {
            tb::Preferences prefs(file.string());
            EXPECT_FALSE(prefs.NotSavedReason().empty()) << "the player is told";
            prefs.SetInt("coins", 1);
            EXPECT_EQ(prefs.GetInt("coins"), 1);
            prefs.Flush();
            copy = prefs.DamagedCopy();
        }
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        chmod(file.c_str(), 0600);
        if (!copy.empty()) chmod(copy.c_str(), 0600);
        // The progress is where it was, or kept whole beside it.
        const fs::path where = copy.empty() ? file : copy;
        tb::Preferences check(where.string());
        EXPECT_EQ(check.GetInt("coins"), 250) << where;
        EXPECT_EQ(check.GetString("Level1"), "Finish");
        if (!copy.empty()) {
            EXPECT_EQ(ReadBytes(copy), saved);
            fs::remove(file);
            fs::rename(copy, file);
        }
    }
}

}  // namespace
