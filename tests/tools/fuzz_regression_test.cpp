// Every input a fuzz target once failed on, kept in tests/data/fuzz/TARGET/, goes through the
// same journey again in the normal suite (the sanitizer build shows any fault it still makes),
// and so do the seeds the fuzzing starts from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "board/game_constants.h"
#include "support/fuzz_inputs.h"

namespace {
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs every file under `folder`/TARGET through its target; how many ran.
int RunFolder(const fs::path& folder) {
    int ran = 0;
    for (const fuzzing::Target& target : fuzzing::Targets()) {
        const fs::path dir = folder / target.name;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            EXPECT_NO_THROW(target.run(ReadBytes(entry.path())));
            ++ran;
        }
    }
    return ran;
}

class FuzzRegression : public ::testing::Test {
  protected:
    // The targets change the loaded level's records; the next test finds them as they were.
    void TearDown() override {
        Contance::ResetData();
        ManagerGame::gameState = ManagerGame::GameState::NOT_RUNNING;
    }
};

TEST_F(FuzzRegression, InputsThatOnceFailedRunClean) {
    RunFolder(fs::path(TANGBERRY_TEST_DATA) / "fuzz");
}

TEST_F(FuzzRegression, SeedsAndShippedFilesRunClean) {
    EXPECT_GT(RunFolder(fs::path(TANGBERRY_TEST_DATA) / ".." / ".." / "fuzz" / "seeds"), 0);
    const fs::path assets(TANGBERRY_SOURCE_ASSETS);
    for (const fs::directory_entry& entry : fs::directory_iterator(assets / "levels"))
        EXPECT_NO_THROW(fuzzing::LevelDocument(ReadBytes(entry.path()))) << entry.path();
    EXPECT_NO_THROW(fuzzing::MapFile(ReadBytes(assets / "map.json")));
    EXPECT_NO_THROW(fuzzing::SocialReply("\x01" + ReadBytes(assets / "social" / "profile.json")));
}

}  // namespace
