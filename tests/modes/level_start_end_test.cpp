// What the player is told at the start and the end of a level: the start banner and when the
// board opens, the tap that hurries the win's bonus, the win headline and the loss's summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/boss_script.h"
#include "modes/level_banner.h"
#include "modes/level_messages.h"
#include "modes/order_support.h"
#include "modes/popup_game.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/scene.h"

using namespace ordertest;

namespace {

// Looks the component up afresh from the root of the scene active at the time of the call, so the
// result belongs to that scene. Null when no scene is active.
PopupGame* PopupOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    return scene ? scene->root().GetComponentInChildren<PopupGame>() : nullptr;
}

LevelBanner* BannerOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    return scene ? scene->root().GetComponentInChildren<LevelBanner>() : nullptr;
}

std::string Line(tb::Node* dialog, const char* name) {
    tb::Node* line = dialog ? dialog->Find(name) : nullptr;
    return line && line->text ? line->text->text : std::string("<none>");
}

// A session on a shipped level, not yet opened.
SessionOptions Shipped(int level, uint64_t seed) {
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    return options;
}

// One swap: the cell to drag from and the way to drag it, handed in this order to
// GameSession::Swap.
struct Move {
    int column, row;
    Grid::Direction direction;
};

// Level 5 with seed 11 is won by these swaps with 18 moves left and specials on the board.
const std::vector<Move> kWinningMoves = {
    {0, 1, Grid::RIGHT}, {2, 2, Grid::TOP}, {1, 2, Grid::TOP}, {0, 0, Grid::TOP}};

// Plays the winning swaps, then runs until the win popup, tapping once `tapAfter` seconds
// after the win when it is not negative. Returns the final score.
// `framesShown` counts the frames drawn from the win to the popup.
int PlayToTheWinPopup(float tapAfter, int* framesShown = nullptr) {
    // Each call opens its own session on the same level and seed, so two runs differ in the tap
    // alone and their scores can be compared.
    GameSession session(Shipped(5, 11));
    std::string error;
    EXPECT_TRUE(session.Open(&error)) << error;
    // The order matters: each swap names cells of the board the one before left behind, so the
    // board must come to rest before the next is made.
    for (const Move& move : kWinningMoves) {
        session.Swap(move.column, move.row, move.direction);
        EXPECT_TRUE(session.RunUntilRest(120));
    }
    EXPECT_TRUE(Contance::GAME_WIN);
    PopupGame* popup = PopupOf(session);
    if (!popup) return -1;
    // The clock starts once the last swap has come to rest, so tapAfter counts from here and not
    // from the moment the win flag was set.
    const double wonAt = session.Time();
    // A negative tapAfter marks the tap as already done, so the loop never presses.
    bool tapped = tapAfter < 0;
    int frames = 0;
    // The cap of 7200 frames makes a popup that never comes fail the check below instead of
    // hanging the test.
    for (; frames < 60 * 120 && popup->ShownPopup().empty(); ++frames) {
        if (!tapped && session.Time() - wonAt >= tapAfter) {
            tapped = true;
            // The press and the release are put on either side of a frame, so the game runs one
            // frame with the pointer down.
            session.engine().input().PushDown({200, 300});
            session.Frame();
            session.engine().input().PushUp({200, 300});
        }
        session.Frame();
    }
    EXPECT_EQ(popup->ShownPopup(), "win");
    EXPECT_EQ(session.engine().StepsPerFrame(), 1) << "the fast forward ends with the popup";
    if (framesShown) *framesShown = frames;
    return Contance::SCORE;
}

}  // namespace

TEST(StartBanner, ShowsTheLevelItsTitleAndGoalAndHoldsTheBoardUntilItGoes) {
    GameSession session(Shipped(5, 1));
    std::string error;
    // Opened without waiting for the board: the banner is up and the board takes no swap.
    session.Open(&error, 0.f);
    session.Frame();
    LevelBanner* banner = BannerOf(session);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->Showing());
    EXPECT_EQ(banner->levelText->text, "LEVEL 5");
    EXPECT_EQ(banner->titleText->text, "Strawberry stain");
    EXPECT_EQ(banner->goalText->text, GoalWords());
    // Without this, the comparison above would also pass if the banner and GoalWords() were both
    // empty.
    EXPECT_FALSE(banner->goalText->text.empty());

    GamePlayController* flow = session.flow();
    ASSERT_NE(flow, nullptr);
    // The banner has to be up on every frame in which the board is still closed. The loop also
    // ends after 20 seconds, and the assertion after it tells the two endings apart.
    while (!flow->InputOpen() && session.Time() < 20) {
        ASSERT_TRUE(banner->Showing());
        session.Frame();
    }
    ASSERT_TRUE(flow->InputOpen());
    EXPECT_GE(flow->SinceStart(), GamePlayController::kStartBannerTime);
    // Once the board is open the banner shrinks away.
    session.Wait(LevelBanner::kPopTime + 0.05f);
    EXPECT_FALSE(banner->Showing());
}

TEST(StartBanner, ASwapBeforeTheBoardOpensIsNotPlayed) {
    GameSession session(Shipped(5, 1));
    std::string error;
    session.Open(&error, 0.f);
    GamePlayController* flow = nullptr;
    // Runs to the point where the game is in play and the map is idle, for at most 600 frames.
    // From there the closed input is what is left to hold a swap back, which is the case under
    // test.
    for (int i = 0; i < 600; ++i) {
        session.Frame();
        flow = session.flow();
        if (flow && ManagerGame::gameState == ManagerGame::GameState::PLAYING &&
            !session.map()->isProcessing)
            break;
    }
    ASSERT_NE(flow, nullptr);
    ASSERT_FALSE(flow->InputOpen()) << "the board settled before the banner went";
    const int moves = ManagerGame::MOVE;
    session.Swap(0, 1, Grid::RIGHT);
    session.Wait(0.5f);
    EXPECT_EQ(ManagerGame::MOVE, moves);
    // Once open, the same swap is played.
    ASSERT_TRUE(session.RunUntilRest(20));
    // The swap to play is read from the map's two hint tiles, so the test need not know which
    // pieces the seed dealt.
    MapController* map = session.map();
    ASSERT_TRUE(map->helpTile1 && map->helpTile2);
    const Grid* a = map->helpTile1->grid;
    const Grid* b = map->helpTile2->grid;
    // Columns are compared first, then rows, and a higher row means TOP. With a at column 2, row 3
    // and b at column 2, row 4, the columns tie and the result is TOP.
    const Grid::Direction toward = b->Column() > a->Column()   ? Grid::RIGHT
                                   : b->Column() < a->Column() ? Grid::LEFT
                                   : b->Row() > a->Row()       ? Grid::TOP
                                                               : Grid::BOTTOM;
    session.Swap(a->Column(), a->Row(), toward);
    ASSERT_TRUE(session.RunUntilRest(20));
    EXPECT_EQ(ManagerGame::MOVE, moves - 1);
}

TEST(StartBanner, TheOrderModeOpensTheBoardWhenTheFirstCustomerCanTakePieces) {
    LevelSpec spec = QuietLevel({{"match_object", "red", 3}, {"match_object", "blue", 3}});
    GameSession session([&] {
        SessionOptions options;
        options.levelDocument = MakeLevel(spec);
        return options;
    }());
    std::string error;
    session.Open(&error, 0.f);
    bool sawCustomerFirst = false;
    for (int i = 0; i < 60 * 20; ++i) {
        session.Frame();
        GamePlayController* flow = session.flow();
        // The flow, the map and the mode loader appear some frames after opening, so frames before
        // that are skipped rather than read through null.
        if (!flow || !session.map() || !session.map()->loadModeGame) continue;
        const std::vector<CharacterScript*>& current = Modes(session).listGoalCurrent;
        // One active customer is enough; the others may still be on their way.
        const bool atCounter = std::any_of(current.begin(), current.end(),
                                           [](const CharacterScript* c) { return c->actived; });
        if (flow->InputOpen()) {
            EXPECT_TRUE(atCounter) << "the board opened before any customer could take pieces ";
            // The customers walk in well after the banner's own time.
            EXPECT_GT(flow->SinceStart(), GamePlayController::kStartBannerTime + 1.f);
            sawCustomerFirst = atCounter;
            break;
        }
        ASSERT_TRUE(BannerOf(session)->Showing()) << "the banner covers the wait";
    }
    // Fails as well when the loop runs out with the board still closed, since the checks inside
    // the InputOpen branch would then never have run.
    EXPECT_TRUE(sawCustomerFirst);
}

TEST(BonusSkip, ATapHurriesTheBonusToTheSameScore) {
    int waited = 0;
    int hurried = 0;
    const int plain = PlayToTheWinPopup(-1, &waited);
    // A tap as the celebration starts, and one in the middle of the firing.
    const int early = PlayToTheWinPopup(1.f, &hurried);
    const int late = PlayToTheWinPopup(8.f);
    // PlayToTheWinPopup returns -1 when there is no popup, and three runs of -1 would pass the
    // equality checks below.
    EXPECT_GT(plain, 0);
    EXPECT_EQ(early, plain);
    EXPECT_EQ(late, plain);
    EXPECT_LT(hurried, waited / 2) << "the tap shortens the wait";
}

TEST(WinPopup, TheHeadlineCelebratesEveryWinZeroStarsToo) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Level complete!"}, {1, "Tasty!"}, {2, "Delicious!"}, {3, "Sweet perfection!"}};
    for (const auto& [stars, words] : cases)
        EXPECT_EQ(WinHeadline(stars), words) << stars;

    GameFixture game(QuietLevel({{"match_object", "red", 3}}));
    ASSERT_TRUE(game.opened()) << game.error;
    PopupGame* popup = PopupOf(game.session());
    // The star thresholds and the score are set by hand after the level has opened, then Win() is
    // called directly, so no moves need to be played to reach a win with zero stars.
    Contance::SCORES = {1000, 2000, 3000};
    Contance::SCORE = 10;  // under the first star
    popup->Win();
    EXPECT_EQ(Line(popup->dialogWin, "Headline"), "Level complete!");
}

TEST(LosePopup, SaysWhatWasLeftOfTheGoal) {
    GameFixture game(QuietLevel({{"match_object", "red", 3}, {"match_object", "blue", 4}}));
    ASSERT_TRUE(game.opened()) << game.error;
    GameSession& session = game.session();
    LoadModeGame& modes = Modes(session);
    // Both customers must be at the counter first, so that the red piece has someone to go to.
    ASSERT_TRUE(WaitForCounter(session, 2));
    // One red piece reaches its customer before the moves run out.
    modes.CheckHaveOrder("red", nullptr, {0, -1, 0});
    session.Wait(LoadModeGame::kFlightTime + 0.1f);
    PopupGame* popup = PopupOf(session);
    popup->Lose();
    // The goal was 3 red and 4 blue, 7 pieces. One red was delivered, which leaves 2 red and 4
    // blue: 6 pieces, with neither order finished.
    EXPECT_EQ(Line(popup->dialogLose, "GoalLeft"), "2 orders left: 6 pieces");
    EXPECT_EQ(Line(popup->dialogLose, "Message"), "Out of moves!");
}

TEST(LosePopup, NamesWhatEachModeHadLeft) {
    // No mode loader: nothing to say, rather than a made-up count.
    EXPECT_EQ(GoalLeftWords(nullptr), "");
    // Here the loader exists but its level has no orders, the second way to end up with empty
    // words.
    GameFixture game(QuietLevel({}));
    ASSERT_TRUE(game.opened()) << game.error;
    LoadModeGame& modes = Modes(game.session());
    EXPECT_EQ(GoalLeftWords(&modes), "") << "no order left";
}

TEST(Hud, BossGoalsSayWhatEachPieceTakesAndHowManyHitsAreLeft) {
    GameSession session(Shipped(15, 1));
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    BossScript* boss = session.flow()->bossScript;
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(boss->hitsLeft, nullptr);
    tb::Node* firstGoal = boss->Goal_Boss->Child(0);
    ASSERT_NE(firstGoal->Find("Hit"), nullptr);
    EXPECT_EQ(firstGoal->Find("Hit")->text->text, "-5");
    // The level's health, 5 a hit: down to its last point, then past it.
    const int health = static_cast<int>(Contance::bossMaxHealth);
    // The expected texts divide by 5 exactly and use the plural in the second row. A health of 10
    // would leave one hit there, and the row would expect "1 hits".
    ASSERT_GT(health, 10);
    ASSERT_EQ(health % 5, 0);
    // The damage adds up from row to row. With a health of 100: 0 shows "20 hits", 5 leaves 95 and
    // "19 hits", 94 leaves 1 point, which still counts as "1 hit", 1 more leaves nothing and an
    // empty text, and 50 goes past zero.
    const struct {
        float damage;
        std::string shown;
    } cases[] = {{0, std::to_string(health / 5) + " hits"},
                 {5, std::to_string(health / 5 - 1) + " hits"},
                 {static_cast<float>(health - 6), "1 hit"},
                 {1, ""},
                 {50, ""}};
    for (const auto& c : cases) {
        // The first row deals no damage, so it checks the text as the level opened with it.
        if (c.damage > 0) boss->HandleHealth(c.damage);
        EXPECT_EQ(boss->hitsLeft->text->text, c.shown) << c.damage;
    }
    // Damage beyond the last point must not turn the count negative.
    EXPECT_EQ(boss->HitsLeft(), 0);
}

TEST(Hud, TheCountOfWaitingOrdersIsLabelled) {
    GameFixture game(QuietLevel({{"match_object", "red", 1},
                                 {"match_object", "blue", 1},
                                 {"match_object", "yellow", 1},
                                 {"match_object", "red", 1},
                                 {"match_object", "blue", 1}}));
    ASSERT_TRUE(game.opened()) << game.error;
    LoadModeGame& modes = Modes(game.session());
    ASSERT_TRUE(WaitForCounter(game.session(), 3));
    EXPECT_EQ(modes.txtgoal->text, "+1");
    ASSERT_NE(modes.txtgoalLabel, nullptr);
    // The label's text is checked together with its active state, because a hidden node can still
    // hold the right words.
    EXPECT_TRUE(modes.txtgoalLabel->activeSelf());
    EXPECT_EQ(modes.txtgoalLabel->text->text, "waiting");
}

TEST(Backdrop, EachModeHasItsOwn) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"order_fulfillment", "gameplay_bg"},
        {"boss_battle", "gameplay_bg_boss"},
        {"popsicle", "gameplay_bg_popsicle"},
        {"clear_juice", "gameplay_bg_juice"},
    };
    for (const auto& [mode, picture] : cases) {
        LevelSpec spec = QuietLevel({}, mode);
        // Goes in as raw JSON member text for all four modes, so the loop needs no separate case
        // for the boss level.
        spec.extraMembers.push_back("\"bossMaxHealth\": 100");
        GameFixture game(spec);
        ASSERT_TRUE(game.opened()) << mode << ": " << game.error;
        const LoadModeGame& modes = Modes(game.session());
        ASSERT_NE(modes.iBG, nullptr);
        EXPECT_EQ(modes.iBG->picture, picture) << mode;
        // The right name is not enough: the resources must also find a picture under it.
        EXPECT_TRUE(game->engine().resources().PicturePath(picture).has_value()) << picture;
    }
}

namespace {

// Walks up the parents, and a node counts as within itself. A null node or a null ancestor gives
// false, as the loop stops before null is ever compared.
bool Within(const tb::Node* node, const tb::Node* ancestor) {
    for (; node; node = node->parent())
        if (node == ancestor) return true;
    return false;
}

}  // namespace

// Pause pressed while the start banner is still up: the dialog is drawn over all of it.
TEST(StartBanner, ThePauseDialogIsDrawnOverIt) {
    GameSession session(Shipped(2, 1));
    std::string error;
    session.Open(&error, 0.f);
    session.Frame();
    LevelBanner* banner = BannerOf(session);
    PopupGame* popup = PopupOf(session);
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(popup, nullptr);
    popup->ButtonPause();
    session.Wait(1.f);
    ASSERT_EQ(popup->ShownPopup(), "pause");
    ASSERT_TRUE(banner->Showing());

    std::vector<tb::DrawCommand> drawn;
    session.engine().scenes().Active()->CollectDrawCommands(drawn);
    // Commands later in the list are painted over earlier ones, so the banner's last command is
    // compared with the dialog's first. The list's size stands for "no dialog command found".
    size_t lastBanner = 0, firstDialog = drawn.size();
    bool anyBanner = false;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (Within(drawn[i].node, &banner->node())) {
            lastBanner = i;
            anyBanner = true;
        }
        if (Within(drawn[i].node, popup->dialogPause)) firstDialog = std::min(firstDialog, i);
    }
    ASSERT_LT(firstDialog, drawn.size()) << "the pause dialog is drawn";
    // lastBanner is 0 both when the banner's last command is at index 0 and when it drew nothing,
    // so the flag decides whether there is anything to compare.
    if (anyBanner) {
        // Banner commands at 4 to 9 and a dialog starting at 10 pass; a single banner command at
        // 12 would fail, as it would paint over part of the dialog.
        EXPECT_LT(lastBanner, firstDialog);
    }
}
