// The score meter, the win popup's stars and saved results, the pause dialog's switches and
// back key, and the timed breaker strikes, on a small board.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/tile_data.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/no_more_move_bottle.h"
#include "modes/combo_controller.h"
#include "modes/count_star_level.h"
#include "modes/popup_game.h"
#include "pieces/tile.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "support/game_fixture.h"

namespace {

using Thresholds = std::array<int32_t, 3>;

// A board with one move (the green in the second row down onto the red below it).
LevelSpec SmallBoard() {
    LevelSpec spec;
    spec.rows = {"BGOP", "GOPB", "RRGY", "OPRB"};
    spec.limit = 10;
    return spec;
}

PopupGame* PopupOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    return scene ? scene->root().GetComponentInChildren<PopupGame>() : nullptr;
}

bool Shown(const tb::Node* node) {
    return node && node->activeSelf();
}

TEST(ScoreMeter, BandsFillAndStarsAtTheThresholds) {
    const Thresholds t{1000, 2000, 3000};
    struct Case {
        int score;
        int band;
        int stars;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},    {999, 0, 0},  {1000, 1, 1}, {1999, 1, 1}, {2000, 1, 2},
        {2001, 2, 2}, {2999, 2, 2}, {3000, 2, 3}, {3001, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountStarLevel::Band(c.score, t), c.band) << c.score;
        EXPECT_EQ(CountStarLevel::StarsFor(c.score, t), c.stars) << c.score;
    }
}

TEST(ScoreMeter, FillAdvancesByTheBandItLandsIn) {
    struct Case {
        Thresholds t;
        float fill;
        int points;
        int score;
        float expected;
    };
    const std::vector<Case> cases = {
        {{1000, 2000, 3000}, 0.f, 500, 500, 0.175f},     // first band: 500/1000 of 0.35
        {{1000, 2000, 3000}, 0.35f, 500, 1500, 0.525f},  // second band: 500/1000 of 0.35
        {{1000, 2000, 3000}, 0.7f, 500, 2500, 0.85f},    // third band: 500/1000 of 0.3
        {{1000, 2000, 3000}, 0.f, 2500, 2500, 0.75f},    // a jump is measured in its landing band
        {{1000, 2000, 3000}, 0.5f, 10, 3001, 1.f},       // past the last threshold: full
        {{1000, 2000, 3000}, 0.f, 5000, 1500, 1.f},      // never beyond full
        {{1000, 1000, 3000}, 0.2f, 800, 1000, 0.7f},     // a band of no length is complete
        {{0, 0, 0}, 0.f, 0, 0, 0.7f},                    // missing thresholds compare with 0
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CountStarLevel::FillAfter(c.fill, c.points, c.score, c.t), c.expected, 1e-5)
            << c.t[0] << "/" << c.t[1] << "/" << c.t[2] << " score " << c.score;
}

// A star is lit on the meter exactly when the win popup would count it: at every band edge, and
// for every band a single score skips over.
TEST(ScoreMeter, StarsLitAreTheStarsTheScoreEarns) {
    struct Case {
        std::vector<int> points;  // added one after another from 0
        int lit;
    };
    const std::vector<Case> cases = {
        {{500}, 0},     {{999}, 0},     {{1000}, 1},      {{1001}, 1}, {{1999}, 1}, {{2000}, 2},
        {{2001}, 2},    {{2500}, 2},    {{2999}, 2},      {{3000}, 3}, {{3500}, 3}, {{999, 1}, 1},
        {{1999, 1}, 2}, {{2999, 1}, 3}, {{500, 2600}, 3},  // the second skips the second band
    };
    for (const Case& c : cases) {
        GameFixture game(SmallBoard());
        ASSERT_TRUE(game.opened()) << game.error;
        CountStarLevel* meter = game->map()->countStar;
        ASSERT_NE(meter, nullptr);
        Contance::SCORES = {1000, 2000, 3000};
        Contance::SCORE = 0;
        int total = 0;
        for (int points : c.points) {
            meter->CountStar(points);
            total += points;
        }
        const std::string name = std::to_string(total);
        ASSERT_EQ(Contance::SCORE, total);
        ASSERT_EQ(CountStarLevel::StarsFor(total, Contance::SCORES), c.lit) << name;
        EXPECT_EQ(Shown(meter->star1), c.lit >= 1) << name;
        EXPECT_EQ(Shown(meter->star2), c.lit >= 2) << name;
        EXPECT_EQ(Shown(meter->star3), c.lit >= 3) << name;
        EXPECT_EQ(meter->scoreText->text, name);
    }
}

// The ribbon is labelled and counts only what the win's bonus adds, so it never reads as a
// second score that disagrees with the HUD's.
TEST(ScoreMeter, TheRibbonCountsTheBonusFromTheScoreAtTheWin) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    CountStarLevel* meter = game->map()->countStar;
    Contance::SCORE = 2000;
    Contance::GAME_WIN = true;
    meter->CountStar(500);
    EXPECT_EQ(meter->ribbonText->text, "Bonus +0");
    meter->CountStar(500);
    game->Wait(2.5f);
    EXPECT_EQ(meter->scoreText->text, "3000");
    EXPECT_EQ(meter->ribbonText->text, "Bonus +1000");
    Contance::GAME_WIN = false;
}

TEST(ScoreMeter, TheRibbonCountsUpToTheScoreAfterTheWin) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    CountStarLevel* meter = game->map()->countStar;
    Contance::SCORE = 0;
    Contance::GAME_WIN = true;
    meter->CountStar(1234);
    ASSERT_TRUE(Shown(meter->scoreRibbon));
    // The ribbon slides in for a second, then counts in steps of 99 and, for the last 500, 9.
    game->Wait(0.95f);
    EXPECT_EQ(meter->countScore, 0);
    game->Wait(0.1f);
    EXPECT_EQ(meter->scoreRibbon->localPosition.x, 0.f);
    std::vector<int> seen;
    for (int frame = 0; frame < 120 && meter->countScore < 1234; ++frame) {
        seen.push_back(meter->countScore);
        game->Frame();
    }
    ASSERT_EQ(meter->countScore, 1234);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i] - seen[i - 1], seen[i - 1] < 1234 - 500 ? 99 : 9) << seen[i - 1];
    EXPECT_EQ(meter->ribbonText->text, "Bonus +1234");
    // A score after the win raises the highest level won.
    EXPECT_EQ(game->engine().prefs().GetInt("hlevel", 0), Contance::NUMBER_LEVEL);
}

// --- the win popup ----------------------------------------------------------------------

TEST(WinPopup, StarsShownAndSavedAtTheThresholds) {
    struct Case {
        int score;
        int stored;  // "NumberStar" before the win (-1: never written)
        int shown;
        int saved;
    };
    const std::vector<Case> cases = {
        {999, -1, 0, 0}, {1000, -1, 1, 1}, {1999, 0, 1, 1}, {2000, -1, 2, 2},
        {2999, 1, 2, 2}, {3000, -1, 3, 3}, {3000, 3, 3, 3}, {1000, 2, 1, 2},  // never lowered
        {2000, 3, 2, 3},
    };
    for (const Case& c : cases) {
        GameFixture game(SmallBoard(), 7);
        ASSERT_TRUE(game.opened()) << game.error;
        tb::Preferences& prefs = game->engine().prefs();
        if (c.stored >= 0) prefs.SetInt("NumberStar7", c.stored);
        PopupGame* popup = PopupOf(game.session());
        ASSERT_NE(popup, nullptr);
        Contance::SCORES = {1000, 2000, 3000};
        Contance::SCORE = c.score;
        popup->Win();
        EXPECT_EQ(popup->ShownPopup(), "win");
        // The stars appear after 1, 1.5 and 2 s.
        game->Wait(0.95f);
        EXPECT_FALSE(Shown(popup->star1)) << c.score;
        game->Wait(1.1f);
        const tb::Node* stars[3] = {popup->star1, popup->star2, popup->star3};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Shown(stars[i]), i < c.shown) << c.score << " star " << i + 1;
        EXPECT_EQ(prefs.GetInt("NumberStar7", 0), c.saved) << c.score;
    }
}

TEST(WinPopup, BestScoreIsKeptUnlessBeaten) {
    struct Case {
        int stored;
        int score;
        int best;
    };
    for (const Case& c : std::vector<Case>{
             {0, 1500, 1500}, {5000, 3000, 5000}, {3000, 3000, 3000}, {3000, 3001, 3001}}) {
        GameFixture game(SmallBoard(), 7);
        ASSERT_TRUE(game.opened()) << game.error;
        tb::Preferences& prefs = game->engine().prefs();
        prefs.SetInt("BestScore7", c.stored);
        PopupGame* popup = PopupOf(game.session());
        Contance::CURRENT_LEVEL = 7;
        Contance::SCORE = c.score;
        popup->Win();
        EXPECT_EQ(prefs.GetInt("BestScore7", 0), c.best);
        EXPECT_EQ(popup->title->text, "7");
        EXPECT_EQ(popup->score->text, "Your score: " + std::to_string(c.score));
        EXPECT_EQ(popup->bestScore->text, "Best score: " + std::to_string(c.best));
    }
}

// --- the win sequence on a settled board ----------------------------------------------

int Specials(GameSession& session) {
    int n = 0;
    for (Grid* grid : session.map()->gridList)
        if (grid && grid->tile && grid->tile->isSpecialActivable &&
            !grid->tile->isOnClearingProcess)
            ++n;
    return n;
}

void MakeSpecial(Grid* grid) {
    grid->tile->SetTileData(TileData(TileData::TileType::column_breaker, grid->tile->Color()));
}

TEST(WinSequence, APassWithNothingToFireOpensThePopupOneAndAHalfSecondsLater) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    PopupGame* popup = PopupOf(game.session());
    Contance::GAME_WIN = true;
    ManagerGame::MOVE = 0;
    game->flow()->AutoEatSpecial();
    game->Wait(1.45f);
    EXPECT_EQ(popup->ShownPopup(), "");
    game->Wait(0.1f);
    EXPECT_EQ(popup->ShownPopup(), "win");
}

TEST(WinSequence, APassFiresEachSpecialHalfASecondApartAndLeavesThePopupToTheNextPass) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    PopupGame* popup = PopupOf(game.session());
    MakeSpecial(game->GridAt(0, 0));
    MakeSpecial(game->GridAt(3, 3));
    ASSERT_EQ(Specials(game.session()), 2);
    Contance::GAME_WIN = true;
    ManagerGame::MOVE = 0;
    game->flow()->AutoEatSpecial();
    game->Wait(0.45f);
    EXPECT_EQ(Specials(game.session()), 2);
    game->Wait(0.1f);
    EXPECT_EQ(Specials(game.session()), 1);
    // The turn the blasts make ends in a check that starts the next pass, which finds nothing
    // left and opens the popup.
    for (int i = 0; i < 900 && popup->ShownPopup().empty(); ++i)
        game->Frame();
    EXPECT_EQ(popup->ShownPopup(), "win");
    EXPECT_EQ(Specials(game.session()), 0);
}

TEST(WinSequence, MovesLeftStillScoreAndTheFiringStillRunsWithNoPlainPieceLeft) {
    LevelSpec spec = SmallBoard();
    GameFixture game(spec);
    ASSERT_TRUE(game.opened()) << game.error;
    for (Grid* grid : game->map()->gridList)
        if (grid && grid->tile) MakeSpecial(grid);
    const int specials = Specials(game.session());
    Contance::GAME_WIN = true;
    ManagerGame::MOVE = 3;
    Contance::SCORE = 0;
    game->flow()->SetTileType();
    game->Wait(4.95f);
    EXPECT_EQ(ManagerGame::MOVE, 3);
    game->Wait(0.1f);
    EXPECT_EQ(ManagerGame::MOVE, 2);
    EXPECT_EQ(Contance::SCORE, 500);
    game->Wait(0.6f);
    EXPECT_EQ(ManagerGame::MOVE, 0);
    EXPECT_EQ(Contance::SCORE, 1500);
    EXPECT_EQ(Specials(game.session()), specials);
    // Firing starts 0.35 s after the last step's 0.3 s, with the first special half a second on.
    game->Wait(0.3f + 0.35f + 0.5f - 0.1f);
    EXPECT_EQ(Specials(game.session()), specials);
    game->Wait(0.15f);
    EXPECT_LT(Specials(game.session()), specials);
}

TEST(WinSequence, TheBonusRunsOnceHoweverManyChecksSeeTheWin) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    Contance::GAME_WIN = true;
    ManagerGame::MOVE = 2;
    Contance::SCORE = 0;
    game->flow()->CheckStateGame();
    game->flow()->CheckStateGame();
    game->Wait(0.55f + 5.f + 0.65f);
    EXPECT_EQ(ManagerGame::MOVE, 0);
    EXPECT_EQ(Contance::SCORE, 1000);
    EXPECT_EQ(game->engine().prefs().GetString("Level1"), "Finish");
}

// Level 5 with seed 11, won by the last of these swaps with moves left: the firing pass waits
// half a second before each special while the blasts before it take pieces, park them and let
// the pool drop some. Under the sanitizer build a piece held across that wait is a use after
// free; the level must still reach its win popup.
TEST(WinSequence, TheFiringPassOutlivesThePiecesItsBlastsTake) {
    SessionOptions options;
    options.level = 5;
    options.seed = 11;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    struct Move {
        int column, row;
        Grid::Direction direction;
    };
    const Move moves[] = {
        {0, 1, Grid::RIGHT}, {2, 2, Grid::TOP}, {1, 2, Grid::TOP}, {0, 0, Grid::TOP}};
    for (const Move& move : moves) {
        if (session.LevelOver()) break;
        session.Swap(move.column, move.row, move.direction);
        ASSERT_TRUE(session.RunUntilRest(120));
    }
    PopupGame* popup = PopupOf(session);
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 60 * 60 && popup->ShownPopup().empty(); ++i)
        session.Frame();
    EXPECT_TRUE(Contance::GAME_WIN);
    EXPECT_EQ(popup->ShownPopup(), "win");
}

// Once the level is decided, a turn that ends on a board with no move left neither reshuffles
// (the bottle would play under the popup) nor holds the busy counter.
TEST(LevelDecided, ABoardWithNoMoveIsNotReshuffled) {
    struct Case {
        const char* name;
        bool win, lose, reshuffles;
    };
    const std::vector<Case> cases = {
        {"in play", false, false, true},
        {"won", true, false, false},
        {"lost", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game(SmallBoard());
        ASSERT_TRUE(game.opened()) << game.error;
        MapController* map = game->map();
        ASSERT_NE(map->noMoreMoveBottle, nullptr);
        // Four colours in a pattern no single swap can line up.
        const TileData::TileColor colors[] = {TileData::TileColor::blue, TileData::TileColor::green,
                                              TileData::TileColor::orange,
                                              TileData::TileColor::purple};
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                game->GridAt(col, r)->tile->SetTileData(
                    TileData(TileData::TileType::match_object, colors[(col + 2 * r) % 4]));
        ASSERT_FALSE(map->mapConditionChecker->CheckAvailableMove());
        Contance::GAME_WIN = c.win;
        Contance::GAME_LOSE = c.lose;
        // A turn ends.
        map->canRunFinishTurn = false;
        map->FinishProcessingPhase(true);
        EXPECT_EQ(map->noMoreMoveBottle->animating, c.reshuffles);
        EXPECT_EQ(game->flow()->gameInterceptorCount, c.reshuffles ? 1 : 0);
        EXPECT_FALSE(game->flow()->Stuck());
        Contance::GAME_WIN = false;
        Contance::GAME_LOSE = false;
    }
}

// The win's bursts are sparks over the board: every one small, see-through and short-lived,
// never a disc that hides the pieces.
TEST(WinSequence, TheWinBurstsNeverHideTheBoard) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    tb::Scene* scene = game->engine().scenes().Active();
    ASSERT_NE(scene, nullptr);
    Contance::GAME_WIN = true;
    game->flow()->WinEffect();
    int bursts = 0;
    // Shown bursts only: the boss's templates wait, hidden, under a hidden parent.
    std::function<void(const tb::Node&)> look = [&](const tb::Node& node) {
        if (!node.activeSelf()) return;
        if (node.particles && (node.name() == "WinBurst" || node.name() == "BossHit")) {
            const tb::ParticleEmitter& sparks = *node.particles;
            ++bursts;
            EXPECT_LE(sparks.sizeStart, 0.6f) << node.name();
            EXPECT_LT(sparks.startColor.a, 1.f) << node.name();
            EXPECT_LE(sparks.lifeMax, 0.6f) << node.name();
        }
        for (const auto& child : node.children())
            look(*child);
    };
    for (int frame = 0; frame < 180; ++frame) {
        game->Frame();
        look(scene->root());
    }
    EXPECT_GT(bursts, 0) << "no burst was seen";
    Contance::GAME_WIN = false;
}

// --- pause, switches and the back key ---------------------------------------------------

TEST(PauseDialog, BackKeyPausesAndContinuesButNotOnceTheLevelIsDecided) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    PopupGame* popup = PopupOf(game.session());
    tb::Engine& engine = game->engine();

    ASSERT_TRUE(HandleGameBackKey(engine));
    EXPECT_TRUE(Contance::GAME_PAUSE);
    EXPECT_EQ(popup->ShownPopup(), "pause");
    game->Wait(0.3f);
    EXPECT_EQ(popup->dialogPause->localPosition.y, 0.f);

    ASSERT_TRUE(HandleGameBackKey(engine));
    EXPECT_FALSE(Contance::GAME_PAUSE);
    EXPECT_EQ(popup->ShownPopup(), "");
    game->Wait(0.3f);
    EXPECT_FALSE(Shown(popup->dialogPause));
    EXPECT_FALSE(Shown(popup->panelPopup));

    for (bool* flag : {&Contance::GAME_WIN, &Contance::GAME_LOSE}) {
        *flag = true;
        ASSERT_TRUE(HandleGameBackKey(engine));
        EXPECT_FALSE(Contance::GAME_PAUSE);
        EXPECT_EQ(popup->ShownPopup(), "");
        *flag = false;
    }
}

// What covers the level closes first, the coin panel before the second background, and then
// the pause opens; the coin panel slides up over 0.25 s before it is put away.
TEST(PauseDialog, BackKeyClosesTheCoinPanelAndTheSecondBackgroundBeforeItPauses) {
    struct Case {
        bool coin;
        bool bg2;
        std::vector<std::string> closed;
    };
    const Case cases[] = {{false, false, {}},
                          {true, false, {"coin"}},
                          {false, true, {"bg2"}},
                          {true, true, {"coin", "bg2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coin) + std::to_string(c.bg2));
        GameFixture game(SmallBoard());
        ASSERT_TRUE(game.opened()) << game.error;
        PopupGame* popup = PopupOf(game.session());
        tb::Engine& engine = game->engine();
        ASSERT_NE(popup->coinPanle, nullptr);
        std::vector<std::string> closed;
        auto moveUp = popup->closeCoinPanel;
        ASSERT_TRUE(moveUp);
        popup->closeCoinPanel = [&] {
            EXPECT_FALSE(Contance::GAME_PAUSE);
            closed.push_back("coin");
            moveUp();
        };
        tb::Node* bg2 = popup->node().CreateChild("Bg2");
        bg2->SetActive(c.bg2);
        popup->bg_2 = bg2;
        popup->closeBg2 = [&] {
            EXPECT_FALSE(Contance::GAME_PAUSE);
            closed.push_back("bg2");
        };
        if (c.coin) {
            popup->coinPanle->SetActive(true);
            game->Wait(0.3f);
            ASSERT_EQ(popup->coinPanle->localPosition.y, 0.f);
        }

        ASSERT_TRUE(HandleGameBackKey(engine));
        EXPECT_EQ(closed, c.closed);
        EXPECT_TRUE(Contance::GAME_PAUSE);
        EXPECT_EQ(popup->ShownPopup(), "pause");
        if (c.coin) {
            game->Wait(0.2f);
            EXPECT_TRUE(popup->coinPanle->activeSelf());
            game->Wait(0.1f);
            EXPECT_FALSE(popup->coinPanle->activeSelf());
            EXPECT_EQ(popup->coinPanle->localPosition.y, 11.f);
        }
        // Paused: the back key continues and closes nothing more.
        closed.clear();
        ASSERT_TRUE(HandleGameBackKey(engine));
        EXPECT_FALSE(Contance::GAME_PAUSE);
        EXPECT_TRUE(closed.empty());
        Contance::GAME_PAUSE = false;
    }
}

TEST(PauseDialog, SwitchesSaveAndMuteTheSoundAfterItsClick) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    PopupGame* popup = PopupOf(game.session());
    tb::Engine& engine = game->engine();
    auto* audio = dynamic_cast<tb::NullAudio*>(&engine.audio());
    ASSERT_NE(audio, nullptr);
    // A new player has both on.
    EXPECT_EQ(engine.prefs().GetString("MUSIC"), "ON");
    EXPECT_EQ(engine.prefs().GetString("SOUND"), "ON");

    popup->ButtonPause();
    ASSERT_TRUE(popup->tgMusic->Press());
    EXPECT_EQ(engine.prefs().GetString("MUSIC"), "OFF");
    EXPECT_TRUE(audio->MusicMuted());

    ASSERT_TRUE(popup->tgSound->Press());
    game->Wait(0.18f);
    EXPECT_EQ(engine.prefs().GetString("SOUND"), "ON");
    EXPECT_FALSE(audio->EffectsMuted());
    game->Wait(0.05f);
    EXPECT_EQ(engine.prefs().GetString("SOUND"), "OFF");
    EXPECT_TRUE(audio->EffectsMuted());

    ASSERT_TRUE(popup->tgSound->Press());
    EXPECT_EQ(engine.prefs().GetString("SOUND"), "ON");
    EXPECT_FALSE(audio->EffectsMuted());
}

TEST(PauseDialog, SwitchesFollowTheSavedPreferencesWhenTheLevelOpens) {
    SessionOptions options;
    options.levelDocument = MakeLevel(SmallBoard());
    GameSession session(options);
    session.engine().prefs().SetString("MUSIC", "OFF");
    session.engine().prefs().SetString("SOUND", "ON");
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    PopupGame* popup = PopupOf(session);
    EXPECT_FALSE(popup->tgMusic->isOn);
    EXPECT_TRUE(popup->tgSound->isOn);
    EXPECT_TRUE(dynamic_cast<tb::NullAudio&>(session.engine().audio()).MusicMuted());
}

// --- touching the interface --------------------------------------------------------------

tb::Vec2 ScreenOf(GameSession& session, const tb::Node& node) {
    return session.engine().camera().WorldToScreen(node.WorldPosition().xy());
}

TEST(InterfaceTouch, AButtonIsPressedWhenTheTouchEndsOnIt) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    PopupGame* popup = PopupOf(game.session());
    ASSERT_NE(popup->pauseButton, nullptr);
    tb::Input& input = game->engine().input();
    const tb::Vec2 pause = ScreenOf(game.session(), popup->pauseButton->node());
    const tb::Vec2 board =
        game->engine().camera().WorldToScreen(game->GridAt(1, 1)->node().WorldPosition().xy());

    // Slid off before the release: nothing.
    input.PushDown(pause);
    game->Frame();
    input.PushMove(board);
    game->Frame();
    input.PushUp(board);
    game->Frame();
    EXPECT_EQ(popup->ShownPopup(), "");

    input.PushDown(pause);
    game->Frame();
    EXPECT_EQ(popup->ShownPopup(), "") << "pressed before the release";
    input.PushUp(pause);
    game->Frame();
    EXPECT_EQ(popup->ShownPopup(), "pause");
    EXPECT_FALSE(popup->pauseButton->CanPress());

    // The backdrop keeps the board from taking a swap under the dialog.
    const std::vector<std::string> before = BoardPicture(game.session());
    game->Swap(2, 1, Grid::BOTTOM);
    game->Wait(1.f);
    EXPECT_EQ(BoardPicture(game.session()), before);
    EXPECT_EQ(ManagerGame::MOVE, 10);

    game->Wait(0.3f);  // the dialog has landed
    tb::Node* resume = nullptr;
    for (tb::Button* button : tb::PressableButtons(*popup->dialogPause))
        if (button->buttonName == "resume") resume = &button->node();
    ASSERT_NE(resume, nullptr);
    input.PushDown(ScreenOf(game.session(), *resume));
    game->Frame();
    input.PushUp(ScreenOf(game.session(), *resume));
    game->Frame();
    EXPECT_FALSE(Contance::GAME_PAUSE);
    game->Wait(0.3f);
    EXPECT_TRUE(popup->pauseButton->CanPress());
    game->Swap(2, 1, Grid::BOTTOM);
    ASSERT_TRUE(game->RunUntilRest(10.f));
    EXPECT_EQ(ManagerGame::MOVE, 9);
}

// --- breaker strikes ----------------------------------------------------------------------

TEST(BreakerStrike, RefusesCellsItCannotStrike) {
    GameFixture game([] {
        LevelSpec spec = SmallBoard();
        spec.rows = {"BGO#", "GOPB", "RRGY", "OPRB"};
        return spec;
    }());
    ASSERT_TRUE(game.opened()) << game.error;
    Grid* hole = game->GridAt(3, 3);
    Grid* moving = game->GridAt(0, 0);
    Grid* clearing = game->GridAt(1, 0);
    moving->tile->isMoving = true;
    clearing->tile->isOnClearingProcess = true;
    for (Grid* grid : {static_cast<Grid*>(nullptr), hole, moving, clearing}) {
        float time = -1;
        EXPECT_FALSE(ComboController::ActiveCombo(ComboController::BoosterType::BREAKER, grid,
                                                  nullptr, time));
        EXPECT_EQ(time, -1.f);
    }
    moving->tile->isMoving = false;
    clearing->tile->isOnClearingProcess = false;
}

TEST(BreakerStrike, HitsHalfwayThroughItsAnimationAndReportsItsLength) {
    struct Case {
        ComboController::BoosterType type;
        float animation;
    };
    for (const Case& c : std::vector<Case>{{ComboController::BoosterType::BREAKER, 0.5f},
                                           {ComboController::BoosterType::COLUMN_BREAKER, 0.7f},
                                           {ComboController::BoosterType::ROW_BREAKER, 1.0f}}) {
        GameFixture game(SmallBoard());
        ASSERT_TRUE(game.opened()) << game.error;
        tb::Scene* scene = game->engine().scenes().Active();
        tb::Node* holder = scene->root().CreateChild("BoosterHolder");
        tb::Node* body = holder->CreateChild("Booster");
        auto* skeleton = body->AddComponent<tb::SkeletonAnimation>();
        game->Frame();
        Grid* grid = game->GridAt(1, 1);
        Tile* piece = grid->tile;
        float time = 0;
        ASSERT_TRUE(ComboController::ActiveCombo(c.type, grid, skeleton, time));
        EXPECT_NEAR(time, c.animation + 0.3f, 1e-5);
        EXPECT_EQ(skeleton->CurrentAnimationName(0), "animation");

        game->Wait(c.animation * 0.5f - 0.03f);
        EXPECT_FALSE(piece->isOnClearingProcess);
        game->Wait(0.05f);
        EXPECT_TRUE(piece->isOnClearingProcess || grid->tile != piece);
        // The animation is let go a strike's length after the hit.
        game->Wait(c.animation + 0.25f);
        EXPECT_EQ(skeleton->CurrentAnimationName(0), "animation");
        // The row strike's animation has travelled across the board meanwhile.
        if (c.type == ComboController::BoosterType::ROW_BREAKER) {
            EXPECT_NEAR(holder->WorldPosition().x, 2.55f, 1e-4);
        }
        game->Wait(0.1f);
        EXPECT_EQ(skeleton->CurrentAnimationName(0), "");
    }
}

TEST(BreakerStrike, WithoutAnimationHitsAtOnce) {
    GameFixture game(SmallBoard());
    ASSERT_TRUE(game.opened()) << game.error;
    Grid* grid = game->GridAt(2, 2);
    Tile* piece = grid->tile;
    float time = 0;
    ASSERT_TRUE(
        ComboController::ActiveCombo(ComboController::BoosterType::BREAKER, grid, nullptr, time));
    EXPECT_NEAR(time, 0.3f, 1e-6);
    game->Frame();
    EXPECT_TRUE(piece->isOnClearingProcess || grid->tile != piece);
}

}  // namespace

// The last move's own sweep completes the order: the level is won, never lost or offered moves,
// however long the sweep and the flying pieces take.
TEST(LastMove, AGoalMetByTheLastMovesSweepIsWonNeverLost) {
    for (const char* partner : {"left", "down"}) {
        LevelSpec spec;
        spec.rows = {"BGOPY", "GOPYB", "OPYBG", "RRGYO", "PYRBG"};
        spec.limit = 1;
        // The board's three reds, all taken by the sweep.
        spec.extraMembers = {R"("goals": [{"type": "order", "object_type": "match_object", )"
                             R"("color": "red", "value": 3}])"};
        GameFixture game(spec);
        ASSERT_TRUE(game.opened()) << game.error;
        Grid* grid = game->GridAt(2, 1);
        ASSERT_NE(grid, nullptr);
        grid->tile->SetTileData(TileData(TileData::TileType::rainbow, grid->tile->Color()));
        game->Wait(0.2f);
        game->Swap(2, 1, std::string(partner) == "left" ? Grid::LEFT : Grid::BOTTOM);
        bool lost = false;
        for (int i = 0; i < 60 * 30 && !Contance::GAME_WIN; ++i) {
            game->Frame();
            lost = lost || Contance::GAME_LOSE;
        }
        EXPECT_EQ(ManagerGame::MOVE, 0) << partner;
        EXPECT_TRUE(Contance::GAME_WIN) << partner;
        EXPECT_FALSE(lost) << partner;
        EXPECT_NE(PopupOf(game.session())->ShownPopup(), "buymove") << partner;
    }
}
