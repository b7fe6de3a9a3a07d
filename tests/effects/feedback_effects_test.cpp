// Points rising from a clear and praise for cascades and combinations, on a small board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game_constants.h"
#include "effects/effect_controller.h"
#include "platform/scene.h"
#include "support/game_fixture.h"

namespace {

// The bottom row matches three reds when its green swaps with the red on its right.
LevelSpec RedLine() {
    LevelSpec spec;
    // Rows are written from the top down, while Swap counts row 0 from the bottom. The last string
    // is therefore row 0, with its green at column 2; swapping it to the right turns RRGR into
    // RRRG.
    spec.rows = {"BGYP", "YPBG", "GBPY", "RRGR"};
    return spec;
}

void CollectPoints(const tb::Node& node, std::vector<std::string>& shown) {
    // Finished texts stay in the tree as inactive nodes for reuse, so the name alone is not
    // enough. Only the node's own active flag is looked at, and the children are searched either
    // way.
    if (node.name() == "Points" && node.activeSelf() && node.text) shown.push_back(node.text->text);
    for (const auto& child : node.children())
        CollectPoints(*child, shown);
}

// The floating "+N" texts on screen.
std::vector<std::string> PointsShown(GameSession& session) {
    std::vector<std::string> shown;
    // With no active scene the list stays empty.
    if (tb::Scene* scene = session.engine().scenes().Active()) CollectPoints(scene->root(), shown);
    return shown;
}

}  // namespace

TEST(Praise, ComesAtAFewRisingCascadeSteps) {
    // The gaps are part of the rule: 5 and 7 have no word although 4 and 6 do, and 40 checks that
    // a very long cascade stays silent too.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, ""}, {1, ""},        {2, "Sweet!"}, {3, "Tasty!"}, {4, "Delicious!"},
        {5, ""}, {6, "Divine!"}, {7, ""},       {40, ""},
    };
    for (const auto& [passes, word] : cases)
        EXPECT_EQ(EffectController::PraiseForCascade(passes), word) << passes;
}

TEST(Praise, ShowsGrowsAndGoesOnTheClockAndANewWordReplacesTheLast) {
    GameFixture game(RedLine());
    ASSERT_TRUE(game.opened()) << game.error;
    EffectController* effects = EffectController::effectController;
    ASSERT_NE(effects, nullptr);
    effects->Praise("");
    EXPECT_EQ(effects->PraiseShown(), "") << "an empty word shows nothing";
    effects->Praise("Sweet!");
    EXPECT_EQ(effects->PraiseShown(), "Sweet!");
    game->Wait(0.5f);
    effects->Praise("Tasty!");
    EXPECT_EQ(effects->PraiseShown(), "Tasty!");
    // The second word must start the clock afresh. At this point the first word's time has been
    // over for 0.4 s, and "Tasty!" still has 0.1 s left; the next wait ends 0.05 s past its end.
    game->Wait(EffectController::kPraiseSeconds - 0.1f);
    EXPECT_EQ(effects->PraiseShown(), "Tasty!");
    game->Wait(0.15f);
    EXPECT_EQ(effects->PraiseShown(), "");
}

TEST(FloatingPoints, AMatchShowsWhatItScoredWhereItWas) {
    GameFixture game(RedLine());
    ASSERT_TRUE(game.opened()) << game.error;
    // Read before the swap, so that the difference below is just what this match scored.
    const int before = Contance::SCORE;
    game->Swap(2, 0, Grid::RIGHT);
    // The swap takes its time; the match scores when it lands.
    std::vector<std::string> shown;
    // Stops at the first frame that shows points, since they vanish again by themselves. The limit
    // of 60 frames keeps a match that never scores from looping forever.
    for (int i = 0; i < 60 && shown.empty(); ++i) {
        game->Frame();
        shown = PointsShown(game.session());
    }
    // Fatal on purpose, as shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "+" + std::to_string(Contance::SCORE - before));
    // They rise and are gone within their time.
    game->Wait(EffectController::kFloatSeconds + 0.05f);
    EXPECT_EQ(EffectController::effectController->FloatingPointsShown(), 0);
}

TEST(FloatingPoints, ThePoolNeverGrowsPastItsBound) {
    GameFixture game(RedLine());
    ASSERT_TRUE(game.opened()) << game.error;
    EffectController* effects = EffectController::effectController;
    // Five more than the bound and no frame in between, so the last five calls find every text
    // still in use.
    const size_t many = EffectController::kMaxFloatingPoints + 5;
    for (size_t i = 0; i < many; ++i)
        effects->FloatPoints({0, 0, 0}, 10 + static_cast<int>(i));
    // One count is of nodes made, the other of texts showing. Both stay at the bound, so the extra
    // calls took over texts that were still rising.
    EXPECT_EQ(effects->FloatingPointNodes(),
              static_cast<int>(EffectController::kMaxFloatingPoints));
    EXPECT_EQ(effects->FloatingPointsShown(),
              static_cast<int>(EffectController::kMaxFloatingPoints));
    effects->FloatPoints({0, 0, 0}, 0);  // nothing scored, nothing shown
    game->Wait(EffectController::kFloatSeconds + 0.05f);
    EXPECT_EQ(effects->FloatingPointsShown(), 0);
    // Used again, not made again.
    effects->FloatPoints({0, 0, 0}, 5);
    // All texts have ended by now, so the new one must use an existing node and leave the count as
    // it was.
    EXPECT_EQ(effects->FloatingPointNodes(),
              static_cast<int>(EffectController::kMaxFloatingPoints));
}
