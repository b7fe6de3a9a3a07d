// Boards that never settle or never offer a move: the flow gives up after its bounds and the
// level ends with a notice the player can act on, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "board/map_building.h"
#include "engine/flow_board.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/popup_game.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "support/game_fixture.h"
#include "tools/game_session.h"

using flowtest::BoardOptions;
using flowtest::FlowBoard;
using PT = GameEnum::ProcessType;

namespace {

constexpr int kMaxPasses = GamePlayController::kMaxCascadePasses;
constexpr int kMaxReshuffles = GamePlayController::kMaxReshufflesInARow;

struct LoseFlagReset {
    LoseFlagReset() { Contance::GAME_LOSE = false; }
    ~LoseFlagReset() { Contance::GAME_LOSE = false; }
};

// ---- The bounds on the flow itself -------------------------------------------------------

struct CascadeCase {
    const char* name;
    int passesFound;
    bool stuck;
};

class CascadeBound : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(CascadeBound, EndsTheLevelOnlyPastTheBound) {
    const CascadeCase& c = GetParam();
    LoseFlagReset loseFlag;
    FlowBoard b;
    b.finder->cascadesToFind = c.passesFound;
    b.flow->OnTileCleared({0, 0, 0});
    // Every pass that finds something waits 0.3 s before the next check; none runs past the
    // bound.
    b.Run(0.32f * static_cast<float>(std::min(c.passesFound, kMaxPasses + 1)) + 2.f);
    const int checks = b.finder->Count(PT::CASCADE);

    EXPECT_EQ(b.flow->Stuck(), c.stuck);
    EXPECT_EQ(Contance::GAME_LOSE, c.stuck);
    if (c.stuck) {
        EXPECT_EQ(checks, kMaxPasses + 1);
        EXPECT_FALSE(b.flow->isReceivingInput);
        // The flow has stopped for good: no further check however long one waits.
        b.Run(30.f);
        EXPECT_EQ(b.finder->Count(PT::CASCADE), checks);
    } else {
        // The last check finds nothing and the turn ends as usual; the count starts afresh.
        EXPECT_EQ(checks, c.passesFound + 1);
        EXPECT_FALSE(b.map->isProcessing);
        EXPECT_EQ(b.flow->cascadePasses, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, CascadeBound,
                         ::testing::Values(CascadeCase{"Ordinary", 12, false},
                                           CascadeCase{"AtTheBound", kMaxPasses, false},
                                           CascadeCase{"PastTheBound", kMaxPasses + 1, true},
                                           CascadeCase{"Endless", 1000000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CascadeBound, CountsPassesPerTurnNotPerLevel) {
    LoseFlagReset loseFlag;
    FlowBoard b;
    // Several turns, each just under the bound, add up to far more than it.
    for (int turn = 0; turn < 3; ++turn) {
        b.finder->cascadesToFind = kMaxPasses;
        b.flow->OnTileCleared({0, 0, 0});
        b.Run(0.32f * kMaxPasses + 2.f);
        ASSERT_FALSE(b.map->isProcessing) << "turn " << turn;
    }
    EXPECT_FALSE(b.flow->Stuck());
    EXPECT_FALSE(Contance::GAME_LOSE);
}

// Turn ends without a move ('-') or with one ('m'); each one without a move asks for a
// reshuffle, which this board has no bottle to run.
void EndTurns(FlowBoard& b, const std::string& ends) {
    for (char end : ends) {
        b.checker->availableMove = end == 'm';
        b.checker2x2->availableMove = false;
        b.flow->OnTileCleared({0, 0, 0});
        b.Run(0.5f);
        ASSERT_FALSE(b.map->isProcessing);
    }
}

TEST(ReshuffleBound, GivesUpAfterTheReshufflesInARow) {
    LoseFlagReset loseFlag;
    FlowBoard b;
    EndTurns(b, std::string(kMaxReshuffles, '-'));
    EXPECT_EQ(b.flow->reshufflesInARow, kMaxReshuffles);
    EXPECT_FALSE(b.flow->Stuck());

    tb::log::Capture log;
    EndTurns(b, "-");
    EXPECT_TRUE(b.flow->Stuck());
    EXPECT_TRUE(Contance::GAME_LOSE);
    EXPECT_TRUE(log.contains("No move can be made on this board."));
}

TEST(ReshuffleBound, AMoveBetweenStartsTheCountAgain) {
    LoseFlagReset loseFlag;
    FlowBoard b;
    EndTurns(b, std::string(kMaxReshuffles, '-') + "m" + std::string(kMaxReshuffles, '-'));
    EXPECT_FALSE(b.flow->Stuck());
    EXPECT_FALSE(Contance::GAME_LOSE);
}

TEST(ReshuffleBound, ABoardWithNothingToDealEndsAtOnce) {
    LoseFlagReset loseFlag;
    FlowBoard b(BoardOptions{.rows = {"...", "...", "..."}});
    EndTurns(b, "-");
    EXPECT_TRUE(b.flow->Stuck());
    EXPECT_EQ(b.flow->reshufflesInARow, 0);
}

// ---- Whole games on tiny boards ------------------------------------------------------------

// A game on a level read from an ordinary, playable 3x3 document and then reshaped in the loaded
// record before the board is built: the shapes below are ones only play may reveal, so they are
// made here without asking the reader to accept them.
class ReshapedGame {
  public:
    ReshapedGame(const std::function<void()>& reshape, uint64_t seed) : session_(Options(seed)) {
        Contance::NUMBER_LEVEL = 1;
        session_.engine().resources().OverrideText("MapTangberry1", Document());
        // The level is read as the scene opens; the board is built in its first frame.
        session_.engine().scenes().LoadScene(GameConstants::GAMEPLAY_SCENE_NAME);
        tb::Scene* scene = session_.engine().scenes().Active();
        MapBuilding* building =
            scene ? scene->root().GetComponentInChildren<MapBuilding>() : nullptr;
        loaded_ = building && building->levelLoaded;
        if (loaded_) reshape();
    }

    bool loaded() const { return loaded_; }
    GameSession& session() { return session_; }

    PopupGame* Popup() {
        tb::Scene* scene = session_.engine().scenes().Active();
        return scene ? scene->root().GetComponentInChildren<PopupGame>() : nullptr;
    }

    // Runs until a popup waits for the player; the game time that took, or a negative number
    // when none came within `maxSeconds`.
    double RunToPopup(double maxSeconds) {
        const double start = session_.Time();
        while (session_.Time() - start < maxSeconds) {
            if (PopupGame* popup = Popup(); popup && !popup->ShownPopup().empty())
                return session_.Time() - start;
            session_.Frame();
        }
        return -1;
    }

    std::string LoseMessage() {
        PopupGame* popup = Popup();
        tb::Node* line = popup && popup->dialogLose ? popup->dialogLose->Find("Message") : nullptr;
        return line && line->text ? line->text->text : std::string();
    }

  private:
    static SessionOptions Options(uint64_t seed) {
        SessionOptions options;
        options.seed = seed;
        return options;
    }
    static std::string Document() {
        LevelSpec spec;
        spec.rows = {"...", "...", "..."};
        spec.colors = {"blue", "green", "red"};
        return MakeLevel(spec);
    }

    GameSession session_;
    bool loaded_ = false;
};

void Holes(const std::vector<std::pair<int, int>>& cells) {
    for (auto [column, row] : cells) {
        P_Object hole;
        hole.type_Object = "empty";
        hole.col_Object = column;
        hole.row_Object = row;
        Contance::LIST_OBJECT.push_back(hole);
    }
}

struct TinyCase {
    const char* name;
    std::function<void()> reshape;
    const char* message;
};

class TinyBoard : public ::testing::TestWithParam<TinyCase> {};

// A stuck board reshuffles or cascades for a while, then ends in the lose popup with its
// notice, and the player can leave or replay it.
TEST_P(TinyBoard, EndsInTheLosePopupWithinBoundedGameTime) {
    const TinyCase& c = GetParam();
    for (uint64_t seed : {1u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ReshapedGame game(c.reshape, seed);
        ASSERT_TRUE(game.loaded());
        const double took = game.RunToPopup(300);
        ASSERT_GE(took, 0) << "no popup within 300 s of game time";
        PopupGame* popup = game.Popup();
        EXPECT_EQ(popup->ShownPopup(), "lose");
        EXPECT_EQ(game.LoseMessage(), c.message);
        EXPECT_TRUE(Contance::GAME_LOSE);
        EXPECT_GT(ManagerGame::MOVE, 0) << "no move was ever made";
        // Nothing moves behind the popup any more, and it takes its buttons.
        const int score = Contance::SCORE;
        game.session().Wait(20);
        EXPECT_EQ(Contance::SCORE, score);
        EXPECT_EQ(popup->ShownPopup(), "lose");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TinyBoard,
                         ::testing::Values(TinyCase{"TwoByTwo",
                                                    [] {
                                                        Contance::width = 2;
                                                        Contance::height = 2;
                                                    },
                                                    "No move can be made on this board."},
                                           TinyCase{"OneByThree",
                                                    [] {
                                                        Contance::width = 3;
                                                        Contance::height = 1;
                                                    },
                                                    "No move can be made on this board."},
                                           TinyCase{"CheckerboardOfHoles",
                                                    [] {
                                                        Holes({{1, 0}, {0, 1}, {2, 1}, {1, 2}});
                                                    },
                                                    "No move can be made on this board."},
                                           TinyCase{"SpawnAlwaysMatches",
                                                    [] {
                                                        Contance::LIST_COLOR = {P_Color{"red", 1}};
                                                    },
                                                    "The board never settles."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
