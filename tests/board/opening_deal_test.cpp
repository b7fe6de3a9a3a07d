// The opening deal worked out on paper must leave exactly what the piece-by-piece deal leaves:
// the same pieces, in the same state, on the same cells and in the same pools in the same
// order, with the same hint, and no piece in two places.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_harness.h"
#include "board/game_constants.h"
#include "board/pooling_manager.h"
#include "engine/interfaces.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "platform/random.h"
#include "platform/skeleton.h"

namespace {

using TileColor = TileData::TileColor;

// Everything about a piece that its next use could see, and where it is.
std::string Describe(const BoardHarness& h, const Tile* tile) {
    if (!tile) return "none";
    std::ostringstream out;
    const tb::Node& node = tile->node();
    out << TileTypeName(tile->Type()) << '/' << TileColorName(tile->Color()) << '/'
        << TileModifierTypeName(tile->Modifier()) << '/' << tile->tileData.data << " flags "
        << tile->isColored << tile->isDroppable << tile->isSwappable << tile->isHit
        << tile->isDestroyable << tile->isSensitive << tile->isSpecialActivable << tile->isRocket
        << " gen " << tile->poolGeneration << " cell "
        << (tile->grid
                ? std::to_string(tile->grid->Column()) + "_" + std::to_string(tile->grid->Row())
                : "-")
        << " under " << (node.parent() ? node.parent()->name() : "-") << " at "
        << node.localPosition.x << ',' << node.localPosition.y << " scale " << node.localScale.x
        << " turn " << node.localEulerAngles.z << " clip " << node.clip.has_value()
        << (node.IsDestroyed() ? " destroyed" : "");
    if (const tb::Node* main = node.Find("main"))
        out << " main " << main->sprite->picture << main->sprite->visible << ' '
            << main->localPosition.x << ',' << main->localScale.x;
    if (const tb::Node* enhance = node.Find("enhance")) {
        out << " enhance " << enhance->sprite->picture << enhance->sprite->visible << " [";
        for (const auto& child : enhance->children())
            if (!child->IsDestroyed()) out << child->name() << ' ';
        out << ']';
    }
    if (const auto* anim = node.GetComponent<tb::SkeletonAnimation>())
        out << " anim " << anim->CurrentAnimationName() << ' ' << anim->CurrentTime();
    (void)h;
    return out.str();
}

// The whole board and its pools as text, after checking that no piece is in two places.
std::string Snapshot(const BoardHarness& h) {
    std::ostringstream out;
    std::set<const Tile*> seen;
    for (Grid* grid : h.map->gridList) {
        out << "cell " << grid->Column() << '_' << grid->Row() << ": " << Describe(h, grid->tile)
            << '\n';
        if (!grid->tile) continue;
        EXPECT_TRUE(seen.insert(grid->tile).second) << "a piece on two cells";
        EXPECT_EQ(grid->tile->grid, grid);
        EXPECT_EQ(grid->tile->node().parent(), grid->dynamicComponents);
        EXPECT_FALSE(grid->tile->node().IsDestroyed());
        // A cell shows only its own piece: what the deal took off it is gone or parked.
        int live = 0;
        for (const auto& child : grid->dynamicComponents->children())
            live += !child->IsDestroyed() && child->GetComponent<Tile>() != nullptr;
        EXPECT_EQ(live, 1);
    }
    const std::vector<std::pair<const char*, const std::vector<Tile*>*>> lists = {
        {"generic", &h.pool->tileList},     {"yellow", &h.pool->tileYellowList},
        {"blue", &h.pool->tileBlueList},    {"red", &h.pool->tileRedList},
        {"green", &h.pool->tileGreenList},  {"orange", &h.pool->tileBrownList},
        {"purple", &h.pool->tilePurpleList}};
    std::set<const Tile*> pooled;
    for (const auto& [name, list] : lists) {
        out << name << " pool:\n";
        for (const Tile* parked : *list) {
            out << "  " << Describe(h, parked) << '\n';
            EXPECT_TRUE(seen.insert(parked).second)
                << "a parked piece also on a cell or pooled twice";
            EXPECT_EQ(parked->node().parent(), h.poolNode);
            EXPECT_FALSE(parked->node().IsDestroyed());
            pooled.insert(parked);
        }
    }
    // The pool's node holds exactly the parked pieces; their order there is part of the state.
    out << "pool node:";
    for (const auto& child : h.poolNode->children()) {
        if (child->IsDestroyed()) continue;
        const Tile* parked = child->GetComponent<Tile>();
        EXPECT_TRUE(pooled.count(parked)) << "a piece under the pool's node but in no list";
        out << ' ' << TileColorName(parked->Color()) << parked->poolGeneration;
    }
    out << "\nhint " << Describe(h, h.map->helpTile1) << " | " << Describe(h, h.map->helpTile2)
        << '\n';
    return out.str();
}

// Says a ready-made match is on the board a given number of times, then accepts it.
class RedealTimes : public IMapConditionChecker {
  public:
    RedealTimes(Grid* watched, int times) : watched_(watched), times_(times) {}
    bool CheckAvailableMove() override { return true; }
    bool CheckHitInGrid(Grid* grid) override { return grid == watched_ && times_-- > 0; }
    bool CheckSwappable(Grid*, Grid*) override { return false; }
    bool CheckSwapExecutable(Grid*, Grid*) override { return false; }
    bool CheckMatchSwap(Tile*, Grid*, Grid::Direction) override { return false; }

  private:
    Grid* watched_;
    int times_;
};

// A board of random colours with caged, frozen and special cells among them, and one fixed
// piece that no deal touches.
std::string MixedBoard(const std::string& colors) {
    std::string objects;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            std::string entry = R"({"type": "match_object", "color": "any"})";
            if (c == 1 && r == 1)
                entry = R"({"type": "match_object", "color": "any", "modifierType": "ice_cage"})";
            if (c == 3 && r == 2)
                entry =
                    R"({"type": "match_object", "color": "random", "modifierType": "ice_block"})";
            if (c == 4 && r == 0) entry = R"({"type": "row_breaker", "color": "random2"})";
            if (c == 0 && r == 3) entry = R"({"type": "match_object", "color": "red"})";
            objects += (objects.empty() ? "" : ", ") +
                       ("\"" + std::to_string(c) + "_" + std::to_string(r) + "\": ") + entry;
        }
    }
    return Level(5, 4, "\"objects\": {" + objects + "}, \"colors\": {" + colors + "}");
}

struct Deal {
    std::string level;
    uint64_t seed;
    int extraRounds;  // forced re-deals after the board is built, with its pools no longer empty
};

std::string DealAndDescribe(const Deal& deal, bool onPaper) {
    BoardHarness h(deal.level, 4242, deal.seed);
    h.building->dealOnPaper = onPaper;
    h.Build();
    if (deal.extraRounds > 0) {
        h.map->mapConditionChecker =
            std::make_unique<RedealTimes>(h.map->gridList[0], deal.extraRounds);
        h.map->mapConditionCheckerMatch2x2 = std::make_unique<RedealTimes>(nullptr, 0);
        h.building->CheckValidFillTiles();
    }
    // The draws that follow the deal must be the same ones too.
    return Snapshot(h) + "next draw " + std::to_string(h.engine().random().Range(1000000));
}

TEST(OpeningDeal, OnPaperLeavesExactlyWhatThePieceByPieceDealLeaves) {
    const std::string two = R"("red": 1, "blue": 1)";
    const std::string four = R"("red": 1, "blue": 1, "green": 1, "yellow": 1)";
    const std::vector<Deal> deals = {
        // Two colours: many rounds, pools that fill up and turn pieces away.
        {MixedBoard(two), 1, 0},
        {MixedBoard(two), 7, 0},
        {MixedBoard(two), 3, 40},
        // Four colours: few rounds, then forced ones drawing on the parked pieces.
        {MixedBoard(four), 2, 0},
        {MixedBoard(four), 5, 3},
        {MixedBoard(four), 9, 25},
    };
    for (const Deal& deal : deals) {
        SCOPED_TRACE("seed " + std::to_string(deal.seed) + ", extra rounds " +
                     std::to_string(deal.extraRounds));
        const std::string pieceByPiece = DealAndDescribe(deal, false);
        const std::string onPaper = DealAndDescribe(deal, true);
        EXPECT_EQ(onPaper, pieceByPiece);
    }
}

TEST(OpeningDeal, TheSameSeedDealsTheSameBoardWhenTheLevelIsBuiltAgain) {
    const Deal deal{MixedBoard(R"("red": 1, "blue": 1, "green": 1)"), 11, 5};
    EXPECT_EQ(DealAndDescribe(deal, true), DealAndDescribe(deal, true));
}

}  // namespace

namespace {

// A piece a dry list hands out, taken from a board built with or without copies made ahead.
struct Handed {
    std::string description;
    bool awake = false;
    size_t sparesLeft = 0;
};

template <class Take>
std::vector<Handed> HandOut(bool spares, Take take) {
    BoardHarness h(Level(1, 1));
    h.Build();
    if (spares) h.tiles->MakeSpareCopies(2);
    std::vector<Handed> handed;
    // Three takes: two copies made ahead, then one made on the spot.
    for (int i = 0; i < 3; ++i) {
        Tile* piece = take(*h.pool);
        if (!piece) return handed;
        Handed one;
        one.description =
            Describe(h, piece) + " active " + std::to_string(piece->node().ActiveInHierarchy());
        one.awake = piece->IsAwake();
        one.sparesLeft = h.tiles->SpareCopies();
        handed.push_back(one);
    }
    return handed;
}

TEST(PoolingManagerTest, ADryListHandsOutACopyMadeAheadJustAsAFreshOne) {
    using Take = Tile* (*)(PoolingManager&);
    const std::vector<std::pair<const char*, Take>> takes = {
        {"red", [](PoolingManager& p) { return p.GetTileMatchObjectFromPool(TileColor::red); }},
        {"yellow",
         [](PoolingManager& p) { return p.GetTileMatchObjectFromPool(TileColor::yellow); }},
        {"generic", [](PoolingManager& p) { return p.GetTileFromPool(); }},
        {"candy", [](PoolingManager& p) { return p.GetTileFromPool(TileData::TileType::candy); }},
    };
    for (const auto& [name, take] : takes) {
        SCOPED_TRACE(name);
        const std::vector<Handed> fresh = HandOut(false, take);
        const std::vector<Handed> ahead = HandOut(true, take);
        ASSERT_EQ(fresh.size(), 3u);
        ASSERT_EQ(ahead.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ahead[i].description, fresh[i].description);
            EXPECT_TRUE(ahead[i].awake);
        }
        // Eight templates with two copies each; this kind's two are used up, then none left.
        EXPECT_EQ(ahead[0].sparesLeft, 15u);
        EXPECT_EQ(ahead[1].sparesLeft, 14u);
        EXPECT_EQ(ahead[2].sparesLeft, 14u);
    }
}

TEST(PoolingManagerTest, CopiesAreMadeAheadOnlyForTheLevelsColours) {
    BoardHarness h(Level(1, 1, R"("colors": {"red": 1, "blue": 1})"));
    h.Build();
    h.tiles->MakeSpareCopies(2);
    // Red and blue, the generic piece and the candy; making them again adds none.
    EXPECT_EQ(h.tiles->SpareCopies(), 8u);
    h.tiles->MakeSpareCopies(2);
    EXPECT_EQ(h.tiles->SpareCopies(), 8u);
    // A colour the level does not deal is still copied when asked for.
    EXPECT_NE(h.pool->GetTileMatchObjectFromPool(TileColor::yellow), nullptr);
    EXPECT_EQ(h.tiles->SpareCopies(), 8u);
    EXPECT_NE(h.pool->GetTileMatchObjectFromPool(TileColor::red), nullptr);
    EXPECT_EQ(h.tiles->SpareCopies(), 7u);
}

}  // namespace
