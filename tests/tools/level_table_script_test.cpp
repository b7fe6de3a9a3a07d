// The level table generator (scripts/level-table) run against a stand-in for the game binary
// that answers `bot --json` with fixed results: it writes a row per level from what the bot
// reports, and stops with a clear message, leaving the table alone, when the game is not built,
// a level has no line in the intros file or the bot fails.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = fs::path(TANGBERRY_SOURCE_ASSETS).parent_path();

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Greedy wins 1 game in 4, look-ahead 3 in 4 with 3, 2, 2 and 0 stars; level 2 makes the bot
// fail when `failOnTwo`.
std::string StandInBot(bool failOnTwo) {
    std::string script = "#!/bin/sh\n";
    if (failOnTwo) script += "if [ \"$2\" = 2 ]; then echo 'level 2: refused' >&2; exit 2; fi\n";
    script +=
        "case \"$4\" in\n"
        "greedy) echo '{\"level\":\"'$2'\",\"winRate\":0.25,\"played\":[{\"stars\":1},"
        "{\"stars\":0},{\"stars\":0},{\"stars\":0}]}' ;;\n"
        "*) echo '{\"level\":\"'$2'\",\"winRate\":0.75,\"played\":[{\"stars\":3},"
        "{\"stars\":2},{\"stars\":2},{\"stars\":0}]}' ;;\n"
        "esac\n";
    return script;
}

struct ScriptRun {
    int status;
    std::string err;
};

ScriptRun RunScript(const tbtest::TempDir& dir, const std::string& args) {
    const fs::path err = dir.Path("stderr.txt");
    const std::string command = "python3 '" + (kSourceDir / "scripts" / "level-table").string() +
                                "' " + args + " 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(err)};
}

class LevelTable : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::path bot = dir_.Write("tangberry", StandInBot(false));
        fs::permissions(bot, fs::perms::owner_all);
        fs::path failing = dir_.Write("failing", StandInBot(true));
        fs::permissions(failing, fs::perms::owner_all);
        dir_.Write("intros.txt", "1\tan open board\n2\tholes | gaps\n");
    }

    std::string Args(const std::string& binary, const std::string& intros = "intros.txt") const {
        return "--levels 1,2 --runs 4 --binary '" + dir_.Path(binary).string() + "' --intros '" +
               dir_.Path(intros).string() + "' --out '" + Out().string() + "'";
    }
    fs::path Out() const { return dir_.Path("levels.md"); }

    tbtest::TempDir dir_{"level-table"};
};

TEST_F(LevelTable, WritesARowPerLevelFromTheBotsResults) {
    const ScriptRun run = RunScript(dir_, Args("tangberry"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string table = ReadFile(Out());
    // Titles and modes come from the shipped level files, the text from the intros file (a bar
    // escaped for the table), the rates and the look-ahead median stars from the bot.
    EXPECT_NE(table.find("| 1 | First squeeze | order | an open board | 25% | 75% | 2 |"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("| 2 | Orchard gaps | order | holes \\| gaps | 25% | 75% | 2 |"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("--levels 1,2 --runs 4"), std::string::npos) << "the command is recorded";
    EXPECT_NE(table.find("level-format.md"), std::string::npos) << "the format guide is linked";
}

TEST_F(LevelTable, StopsWithAMessageAndLeavesTheTableAlone) {
    struct Case {
        const char* name;
        std::string args;
        const char* message;
    };
    dir_.Write("short.txt", "1\tan open board\n");
    const Case cases[] = {
        {"game not built", Args("missing-binary"), "the game is not built"},
        {"level without an intro", Args("tangberry", "short.txt"), "no line for level 2"},
        {"bot fails", Args("failing"), "level 2: refused"},
        {"bad level list", Args("tangberry") + " --levels 3-1", "--levels"},
        {"level not on the map", Args("tangberry") + " --levels 999",
         "level 999 is not on the map"},
    };
    for (const Case& c : cases) {
        dir_.Write("levels.md", "the table before\n");
        const ScriptRun run = RunScript(dir_, c.args);
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(ReadFile(Out()), "the table before\n") << c.name;
    }
}

}  // namespace
