// The piece factory and the pools: colour words, which template a starting piece comes from,
// pictures by type and stage, overlays, parking pieces, and the deal of a starting board.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board/board_harness.h"
#include "board/game_constants.h"
#include "board/pooling_manager.h"
#include "board/tile_spawner.h"
#include "engine/interfaces.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "platform/skeleton.h"

namespace {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

// The full set of piece colours the factory may fall back on when a level names too few or none.
// Honey is a TileColor too, but it has no piece template and so is left out.
const std::set<std::string> kSix = {"blue", "green", "orange", "purple", "red", "yellow"};

// Builds the "colors" member of a level's JSON, giving each colour the weight 1: {"red", "blue"}
// becomes "colors": {"red": 1, "blue": 1}. An empty vector gives an empty object, not a missing
// member.
std::string ColorsMember(const std::vector<std::string>& colors) {
    std::string out = "\"colors\": {";
    for (size_t i = 0; i < colors.size(); ++i)
        out += (i ? ", " : "") + ("\"" + colors[i] + "\": 1");
    return out + "}";
}

// Looks for the skeleton on the piece's own node, not on its children. A piece without one reads
// as "", so the case tables can use "" for kinds that play nothing.
std::string AnimationOf(const Tile* tile) {
    const auto* anim = tile->node().GetComponent<tb::SkeletonAnimation>();
    return anim ? anim->CurrentAnimationName() : "";
}

// The returned pointer is borrowed from the "main" child and lasts only as long as that node.
// There is no null check, so the piece must have such a child with a sprite.
tb::SpriteRenderer* MainPicture(const Tile* tile) {
    return tile->node().Find("main")->sprite.get();
}

// --- colour words ----------------------------------------------------------------------

TEST(TileFactoryColours, RandomGroupsShareAColourAndDifferentGroupsDiffer) {
    // Which group gets which colour depends on the draw, so the checks compare sets and
    // equalities, never a fixed colour, and must hold for each seed.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardHarness h(Level(3, 3, ColorsMember({"red", "blue", "green"})), 4242, seed);
        // Has to run before the first draw: it fills randomTileColorList from the level's colours
        // and empties the record of which group got which colour.
        h.building->InitTileColorList();
        TileSpawner& f = *h.tiles;
        const std::string a = f.GetRandomTileColor("random");
        // The word is trimmed before the group is looked up, so the padded form finds the colour
        // already given to "random" and doesn't use up another one.
        EXPECT_EQ(f.GetRandomTileColor(" random "), a);
        const std::string b = f.GetRandomTileColor("random2");
        const std::string c = f.GetRandomTileColor("random3");
        const std::set<std::string> level = {"red", "blue", "green"};
        // Three results forming a set equal to the three level colours proves two things at once:
        // no two groups share a colour, and none came from outside the level.
        EXPECT_EQ((std::set<std::string>{a, b, c}), level);
        // The level's colours are used up: a fourth group still gets a piece colour, one that
        // no other group has.
        const std::string d = f.GetRandomTileColor("random4");
        // With red, blue and green taken, only orange, purple and yellow can pass both this check
        // and the next.
        EXPECT_TRUE(kSix.count(d)) << d;
        EXPECT_FALSE(level.count(d)) << d;
        // The fallback colour is remembered like the others; a second draw here would split one
        // group into two colours.
        EXPECT_EQ(f.GetRandomTileColor("random4"), d);
        // A fresh deal forgets the groups.
        h.building->InitTileColorList();
        // The dictionary maps groups to colours and the list holds the colours still free. Both
        // must be reset together: a list left used up would push the next deal straight to the
        // fallback colours.
        EXPECT_TRUE(f.randomTileColorDict.empty());
        EXPECT_EQ(f.randomTileColorList.size(), 3u);
    }
}

// Only the random groups are recorded in the dictionary. Other words are trimmed and handed back
// without checking that they name a colour, so "pink" passes here and is turned down later, when
// no template is found for it.
TEST(TileFactoryColours, NamedColoursPassThroughTrimmed) {
    BoardHarness h(Level(1, 1, ColorsMember({"red"})));
    EXPECT_EQ(h.tiles->GetRandomTileColor("  orange "), "orange");
    EXPECT_EQ(h.tiles->GetRandomTileColor("pink"), "pink");
    EXPECT_TRUE(h.tiles->randomTileColorDict.empty());
}

TEST(TileFactoryColours, AnyDrawsEachPieceUniformlyFromTheLevelColours) {
    // Weights do not matter for "any": 99 to 1 still gives about half and half.
    BoardHarness h(Level(1, 1, R"("colors": {"red": 0.99, "blue": 0.01})"));
    // Both spellings of a free choice, "any" and the empty word, are counted together, 1000 draws
    // of each.
    std::map<std::string, int> counts;
    for (int i = 0; i < 2000; ++i)
        ++counts[h.tiles->GetRandomTileColor(i % 2 ? "any" : "")];
    EXPECT_EQ(counts.size(), 2u);
    // For 2000 even draws the standard deviation is about 22, so 120 leaves more than five
    // deviations of room. Had the weights been used, red would come near 1980 and fail clearly.
    EXPECT_NEAR(counts["red"], 1000, 120);
    EXPECT_NEAR(counts["blue"], 1000, 120);

    // A level without colours still gives piece colours.
    BoardHarness bare(Level(1, 1));
    // The level lists are static and shared by all harnesses, so this makes sure the red and blue
    // of the first level did not linger before the empty case is tried.
    ASSERT_TRUE(Contance::LIST_COLOR.empty());
    std::set<std::string> seen;
    // Enough draws to see all six: the chance that a given colour is missed is (5/6) to the power
    // 300, which is practically nil.
    for (int i = 0; i < 300; ++i)
        seen.insert(bare.tiles->GetRandomTileColor("any"));
    EXPECT_EQ(seen, kSix);
}

// --- starting pieces -------------------------------------------------------------------

TEST(TileFactoryPieces, AStartingPieceComesFromTheTemplateOfItsKindUnderItsCell) {
    struct Case {
        std::string type, color;
        const char* templateName;  // nullptr: no piece
        std::string picture;
    };
    // Coloured pieces, special ones included, are copied from the template of their colour, and
    // the type then sets the picture: a green rainbow is a copy of piece_green showing
    // piece_rainbow. Candy has its own template and other obstacles share "tile". A colour without
    // a template, or an empty type, gives no piece.
    const std::vector<Case> cases = {
        {"match_object", "red", "piece_red", "piece_red"},
        {"row_breaker", " yellow ", "piece_yellow", "piece_yellow"},
        {"rainbow", "green", "piece_green", "piece_rainbow"},
        {"match_object", "pink", nullptr, ""},
        {"x_breaker", "honey", nullptr, ""},
        {"candy", "blue", "candy", "obstacle_candy_blue"},
        {"bee", "", "tile", "obstacle_bee"},
        {"hatde", "red", "tile", "obstacle_hatde"},
        {"", "red", nullptr, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type + "/" + k.color);
        BoardHarness h(Level(2, 2, ColorsMember({"red"})));
        h.Build();
        Grid* grid = h.At(1, 0);
        // The colour is passed as written in the level, padding included, so the " yellow " case
        // also shows that the factory trims it before choosing a template.
        const P_Object object{k.type, k.color, 0, "", 0, 1};
        Tile* tile = h.tiles->CreateNewTile(grid, object, {0.25f, 0, 0});
        if (!k.templateName) {
            EXPECT_EQ(tile, nullptr);
            continue;
        }
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->node().name(), k.templateName);
        // The piece hangs under the cell's dynamicComponents, so the position passed in is an
        // offset from that node and not a place on the board.
        EXPECT_EQ(tile->node().parent(), grid->dynamicComponents);
        EXPECT_EQ(tile->node().localPosition, tb::Vec3(0.25f, 0, 0));
        EXPECT_EQ(MainPicture(tile)->picture, k.picture);
        // The copy needs a renderer of its own. If it shared the template's, setting a picture on
        // one piece would alter the template and the pieces copied from it later.
        EXPECT_NE(MainPicture(tile), h.tiles->redTemplate->Find("main")->sprite.get());
    }
    BoardHarness h(Level(1, 1));
    EXPECT_EQ(h.tiles->CreateNewTile(nullptr, P_Object{"match_object", "red", 0, "", 0, 0}, {}),
              nullptr);
}

// This overload is stricter than the one for starting pieces: a bee gets nullptr here, while a
// level object of type bee is built from the generic template. Callers asking by type must expect
// null.
TEST(TileFactoryPieces, OnlyCandyAndTheSixColoursHaveTemplatesForThePool) {
    BoardHarness h(Level(1, 1));
    EXPECT_EQ(h.tiles->CreateNewTile(TileType::bee), nullptr);
    EXPECT_EQ(h.tiles->CreateNewMatchObjectTile(TileColor::honey), nullptr);
    Tile* candy = h.tiles->CreateNewTile(TileType::candy);
    ASSERT_NE(candy, nullptr);
    EXPECT_EQ(candy->node().name(), "candy");
    Tile* orange = h.tiles->CreateNewMatchObjectTile(TileColor::orange);
    ASSERT_NE(orange, nullptr);
    EXPECT_EQ(MainPicture(orange)->picture, "piece_orange");
    // Pieces made for the pool wait off the board.
    EXPECT_EQ(orange->node().WorldPosition(), h.tiles->posInit);
    // Without a type the factory gives a generic piece, which is how the pool can still supply
    // obstacles that have no template.
    ASSERT_NE(h.tiles->CreateNewTile(), nullptr);
}

// SetTileMainRender works from tileData alone, so each case fills that in on a generic piece and
// then reads back picture, data and animation.
TEST(TileFactoryPieces, MainPictureFollowsTypeColourAndStage) {
    struct Case {
        TileType type;
        TileColor color;
        int data;
        std::string picture;  // empty: the picture stays as it was
        int dataAfter;
        std::string animation;
    };
    // For staged kinds the data number picks the picture, and 0 is shown as stage 1. A fountain
    // also writes that 1 back into its data, while a muffin keeps its 0. Rainbow, magnet and
    // bomb_rainbow ignore the colour.
    const std::vector<Case> cases = {
        {TileType::match_object, TileColor::purple, 0, "piece_purple", 0, ""},
        {TileType::fountain, TileColor::green, 0, "obstacle_fountain_green_1", 1, ""},
        {TileType::fountain, TileColor::red, 3, "obstacle_fountain_red_3", 3, ""},
        {TileType::muffin, TileColor::blue, 3, "obstacle_muffin_3", 3, ""},
        {TileType::muffin, TileColor::blue, 0, "obstacle_muffin_1", 0, ""},
        {TileType::sugar, TileColor::blue, 2, "obstacle_sugar_2", 2, ""},
        {TileType::coconut_1, TileColor::blue, 1, "obstacle_coconut_1", 1, ""},
        {TileType::coconut_2, TileColor::blue, 1, "obstacle_coconut_2", 1, ""},
        {TileType::candy, TileColor::yellow, 1, "obstacle_candy_yellow", 1, ""},
        {TileType::row_breaker, TileColor::red, 0, "piece_red_row", 0, "ngang"},
        {TileType::column_breaker, TileColor::blue, 0, "piece_blue_column", 0, "doc"},
        {TileType::bomb_breaker, TileColor::orange, 0, "piece_orange_bomb", 0, "noto"},
        {TileType::x_breaker, TileColor::green, 0, "piece_green_x", 0, "nocheo"},
        {TileType::x_rainbow, TileColor::yellow, 0, "piece_yellow_xrainbow", 0, "nonho"},
        {TileType::rainbow, TileColor::blue, 0, "piece_rainbow", 0, "rainbow"},
        {TileType::magnet, TileColor::blue, 0, "piece_magnet", 0, "magnet"},
        {TileType::bomb_rainbow, TileColor::blue, 0, "piece_bomb_rainbow", 0, ""},
        {TileType::empty, TileColor::blue, 0, "", 0, ""},
    };
    BoardHarness h(Level(1, 1));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture.empty() ? "unchanged" : k.picture);
        Tile* tile = h.tiles->CreateNewTile();
        ASSERT_NE(tile, nullptr);
        // A marker no real picture uses, so the empty type can be shown to leave the picture
        // alone. The shift and the rotation set next are there to prove that both are reset, even
        // when the picture is not changed.
        MainPicture(tile)->picture = "before";
        tile->node().Find("main")->localPosition = {0.3f, 0.2f, 0};
        tile->node().localEulerAngles = {0, 0, 45};
        tile->tileData = TileData(k.type, TileData::TileModifierType::none, k.color, k.data);
        h.tiles->SetTileMainRender(tile, "");
        EXPECT_EQ(MainPicture(tile)->picture, k.picture.empty() ? "before" : k.picture);
        EXPECT_EQ(tile->tileData.data, k.dataAfter);
        EXPECT_EQ(AnimationOf(tile), k.animation);
        EXPECT_EQ(tile->node().Find("main")->localPosition, tb::Vec3());
        EXPECT_EQ(tile->node().localEulerAngles, tb::Vec3());
    }
}

TEST(TileFactoryPieces, SugarNeverMatchesAndAWatermelonCoversItsBlock) {
    BoardHarness h(Level(1, 1));
    Tile* origin = h.tiles->CreateNewTile();
    // Set on purpose, so that the false seen below must come from the render call and not from a
    // default.
    origin->isHit = true;
    origin->tileData =
        TileData(TileType::sugar, TileData::TileModifierType::watermelon_O, TileColor::blue, 2);
    h.tiles->SetTileMainRender(origin, "");
    EXPECT_FALSE(origin->isHit);
    // The modifier wins over the type: the same sugar with data 2 and no modifier would show
    // obstacle_sugar_2.
    EXPECT_EQ(MainPicture(origin)->picture, "obstacle_watermelon_2");
    // Half a unit along both axes moves the picture off the centre of the origin cell, so one
    // piece can be drawn over the whole block while its node stays in its own cell.
    EXPECT_EQ(origin->node().Find("main")->localPosition, tb::Vec3(0.5f, 0.5f, 0));
    EXPECT_EQ(origin->node().Find("main")->localScale, tb::Vec3(0.79f, 0.79f, 1));
}

TEST(TileFactoryPieces, OverlaysForCowsCagesAndIceBlocks) {
    BoardHarness h(Level(1, 1));
    Tile* cow = h.tiles->CreateNewTile();
    cow->tileData = TileData(TileType::cow, TileColor::blue);
    h.tiles->SetTileEnhanceRender(cow);
    h.tiles->SetTileEnhanceRender(cow);  // one character only
    tb::Node* overlay = cow->node().Find("enhance");
    // The count must be asserted before Child(0) is used, and it also shows that the second call
    // above added nothing.
    ASSERT_EQ(overlay->ChildCount(), 1u);
    tb::Node* character = overlay->Child(0);
    EXPECT_EQ(character->localPosition, tb::Vec3());
    EXPECT_EQ(character->localScale, tb::Vec3::One());
    // The cow's animation is two levels below the overlay.
    ASSERT_GE(character->ChildCount(), 1u);
    EXPECT_NE(character->Child(0)->GetComponent<tb::SkeletonAnimation>(), nullptr);

    Tile* caged = h.tiles->CreateNewTile();
    caged->tileData =
        TileData(TileType::match_object, TileData::TileModifierType::ice_cage, TileColor::red, 0);
    h.tiles->SetTileEnhanceRender(caged);
    // A cage is drawn with the overlay's own sprite, which is made visible, and adds no child. An
    // ice block works the other way, as a node placed under the overlay, so clearing a cover has
    // to deal with both forms.
    EXPECT_TRUE(caged->node().Find("enhance")->sprite->visible);
    EXPECT_EQ(caged->node().Find("enhance")->sprite->picture, "obstacle_ice_cage");

    Tile* frozen = h.tiles->CreateNewTile();
    frozen->tileData =
        TileData(TileType::match_object, TileData::TileModifierType::ice_block, TileColor::red, 0);
    h.tiles->SetTileEnhanceRender(frozen);
    tb::Node* frozenOverlay = frozen->node().Find("enhance");
    ASSERT_EQ(frozenOverlay->ChildCount(), 1u);
    EXPECT_EQ(frozenOverlay->Child(0)->name(), "ice_block");

    Tile* plain = h.tiles->CreateNewTile();
    plain->tileData = TileData(TileType::match_object, TileColor::red);
    h.tiles->SetTileEnhanceRender(plain);
    // A piece without a cover must have neither form: no child under the overlay and its sprite
    // hidden.
    EXPECT_EQ(plain->node().Find("enhance")->ChildCount(), 0u);
    EXPECT_FALSE(plain->node().Find("enhance")->sprite->visible);
}

// --- the pool --------------------------------------------------------------------------

Tile* Piece(BoardHarness& h, TileType type, TileColor color) {
    // Honey has no coloured template, so asking for one would return null and the next line would
    // write through it. A generic piece stands in.
    Tile* tile = color == TileColor::honey ? h.tiles->CreateNewTile()
                                           : h.tiles->CreateNewMatchObjectTile(color);
    // The pool sorts by tileData, not by the template a piece was copied from, so a bee or candy
    // made here from a coloured template is still filed by its type.
    tile->tileData = TileData(type, color);
    return tile;
}

TEST(PoolingManagerTest, AFullListDestroysThePieceInsteadOfParkingIt) {
    BoardHarness h(Level(1, 1));
    std::vector<Tile*> reds;
    // One more than a colour list holds. All are made before any is parked, so that they are 31
    // different pieces.
    for (int i = 0; i < 31; ++i)
        reds.push_back(Piece(h, TileType::match_object, TileColor::red));
    for (Tile* red : reds) {
        // Tilted so that the check for a zero rotation below shows that parking straightens the
        // piece.
        red->node().localEulerAngles = {0, 0, 30};
        h.pool->AddTileMatchObjectToPool(red);
    }
    ASSERT_EQ(h.pool->tileRedList.size(), 30u);
    // The 31st piece finds the list full. Its pointer must not be used in play after this; only
    // the destroyed mark is read.
    EXPECT_TRUE(reds[30]->node().IsDestroyed());
    for (int i = 0; i < 30; ++i) {
        Tile* parked = h.pool->tileRedList[static_cast<size_t>(i)];
        EXPECT_EQ(parked, reds[static_cast<size_t>(i)]);
        EXPECT_FALSE(parked->node().IsDestroyed());
        EXPECT_EQ(parked->node().parent(), h.poolNode);
        EXPECT_EQ(parked->node().localPosition, tb::Vec3());
        EXPECT_EQ(parked->node().localEulerAngles, tb::Vec3());
        // Parking also switches the skeleton to this animation, so a piece does not come back
        // still playing that of a special one.
        EXPECT_EQ(AnimationOf(parked), "binhthuong");
    }
    // The generic list holds twice as many.
    std::vector<Tile*> bees;
    for (int i = 0; i < 61; ++i)
        bees.push_back(Piece(h, TileType::bee, TileColor::honey));
    for (Tile* bee : bees)
        h.pool->AddTileToPool(bee);
    EXPECT_EQ(h.pool->tileList.size(), 60u);
    EXPECT_TRUE(bees[60]->node().IsDestroyed());
    EXPECT_FALSE(bees[59]->node().IsDestroyed());
}

TEST(PoolingManagerTest, PiecesAreParkedByKindAndColour) {
    struct Case {
        TileType type;
        TileColor color;
        // A pointer to member names the list a case expects, so one loop can check them all.
        std::vector<Tile*> PoolingManager::*list;
    };
    // Two entries are easy to get wrong: orange goes to tileBrownList, and a red bomb_rainbow goes
    // to the generic list although row_breaker and x_rainbow are filed by colour. Candy has a list
    // of its own whatever its colour.
    const std::vector<Case> cases = {
        {TileType::match_object, TileColor::blue, &PoolingManager::tileBlueList},
        {TileType::match_object, TileColor::orange, &PoolingManager::tileBrownList},
        {TileType::row_breaker, TileColor::green, &PoolingManager::tileGreenList},
        {TileType::x_rainbow, TileColor::purple, &PoolingManager::tilePurpleList},
        {TileType::match_object, TileColor::yellow, &PoolingManager::tileYellowList},
        {TileType::candy, TileColor::red, &PoolingManager::tileCandyList},
        {TileType::bee, TileColor::red, &PoolingManager::tileList},
        {TileType::bomb_rainbow, TileColor::red, &PoolingManager::tileList},
        {TileType::match_object, TileColor::honey, &PoolingManager::tileList},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(TileTypeName(k.type)) + "/" + std::string(TileColorName(k.color)));
        // A new harness for each case means empty lists, so comparing with a list of exactly one
        // piece also rules out leftovers and double parking.
        BoardHarness h(Level(1, 1));
        Tile* tile = Piece(h, k.type, k.color);
        h.pool->AddTileToPool(tile);
        EXPECT_EQ(h.pool->*(k.list), std::vector<Tile*>{tile});
        EXPECT_EQ(tile->node().parent(), h.poolNode);
    }
}

TEST(PoolingManagerTest, ASpecialPieceComesBackFromItsColourPoolAsAPlainPiece) {
    BoardHarness h(Level(1, 1));
    Tile* breaker = Piece(h, TileType::row_breaker, TileColor::green);
    // Drawn as a breaker first; otherwise the plain picture at the end would prove nothing.
    h.tiles->SetTileMainRender(breaker, "");
    ASSERT_EQ(MainPicture(breaker)->picture, "piece_green_row");
    h.pool->AddTileToPool(breaker);
    // The same object is reused, so taking it out must redraw it. Without that a plain green piece
    // would appear on the board with the row picture.
    EXPECT_EQ(h.pool->GetTileMatchObjectFromPool(TileColor::green), breaker);
    EXPECT_EQ(MainPicture(breaker)->picture, "piece_green");
}

TEST(PoolingManagerTest, TakingGivesParkedPiecesFirstThenNewOnes) {
    BoardHarness h(Level(1, 1));
    Tile* first = Piece(h, TileType::match_object, TileColor::red);
    Tile* second = Piece(h, TileType::match_object, TileColor::red);
    h.pool->AddTileToPool(first);
    h.pool->AddTileToPool(second);
    // The list works as a queue: the piece parked first leaves first.
    EXPECT_EQ(h.pool->GetTileMatchObjectFromPool(TileColor::red), first);
    EXPECT_EQ(h.pool->GetTileMatchObjectFromPool(TileColor::red), second);
    // Both parked pieces are out, so the pool turns to the factory for a new one.
    Tile* made = h.pool->GetTileMatchObjectFromPool(TileColor::red);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, first);
    EXPECT_NE(made, second);
    EXPECT_EQ(MainPicture(made)->picture, "piece_red");
    // An empty list is no guarantee of a new piece: where the factory has no template, as for
    // honey or a bee, the pool passes its null on.
    EXPECT_EQ(h.pool->GetTileMatchObjectFromPool(TileColor::honey), nullptr);
    EXPECT_EQ(h.pool->GetTileFromPool(TileType::bee), nullptr);
    Tile* candy = h.pool->GetTileFromPool(TileType::candy);
    ASSERT_NE(candy, nullptr);
    EXPECT_EQ(candy->node().name(), "candy");
    EXPECT_NE(h.pool->GetTileFromPool(), nullptr);
    // The static pointer must lead to the pool of the harness now in use, not to one left from an
    // earlier test.
    EXPECT_EQ(PoolingManager::poolingManager, h.pool);
}

// --- the starting deal -----------------------------------------------------------------

// A checker that reports a ready-made match on its first `hits` questions about cell 0.
class ScriptedChecker : public IMapConditionChecker {
  public:
    // The cell is only borrowed and compared by address, so it must be a cell of the board under
    // test.
    ScriptedChecker(Grid* watched, int hits, bool moves)
        : watched_(watched), hits_(hits), moves_(moves) {}
    bool CheckAvailableMove() override { return moves_; }
    bool CheckHitInGrid(Grid* grid) override {
        if (grid != watched_) return false;
        ++questions;
        // The decrement comes after the comparison: with hits 3, questions one to three answer
        // true and the fourth false. Once below zero it stays false. Questions about other cells
        // neither count nor use up a hit.
        return hits_-- > 0;
    }
    bool CheckSwappable(Grid*, Grid*) override { return false; }
    bool CheckSwapExecutable(Grid*, Grid*) override { return false; }
    bool CheckMatchSwap(Tile*, Grid*, Grid::Direction) override { return false; }
    int questions = 0;

  private:
    Grid* watched_;
    int hits_;
    bool moves_;
};

// Two checkers, one for lines and one for 2x2 squares, judge the deal together. A match found by
// either forces a re-deal, while a move found by either is enough to accept.
TEST(TileFactoryDeal, ABoardIsAcceptedWithNoMatchAndAtLeastOneMove) {
    struct Case {
        int lineHits, squareHits;
        bool lineMoves, squareMoves;
        bool redeal;
    };
    // The first two cases have a move from one checker only, the third has none, and the last two
    // have moves in plenty but one ready-made match each.
    const std::vector<Case> cases = {
        {0, 0, true, false, false}, {0, 0, false, true, false}, {0, 0, false, false, true},
        {1, 0, true, true, true},   {0, 1, true, true, true},
    };
    for (const Case& k : cases) {
        BoardHarness h(Level(2, 2));
        h.Build();
        Grid* cell = h.map->gridList[0];
        // Put in after Build, so that only the call under test meets the scripted answers and the
        // full number of hits is left for it.
        h.map->mapConditionChecker =
            std::make_unique<ScriptedChecker>(cell, k.lineHits, k.lineMoves);
        h.map->mapConditionCheckerMatch2x2 =
            std::make_unique<ScriptedChecker>(cell, k.squareHits, k.squareMoves);
        EXPECT_EQ(h.tiles->CheckInitialMatch(), k.redeal);
    }
}

TEST(TileFactoryDeal, ReDealingStopsOnceTheBoardIsAcceptedAndGivesUpAfter201Tries) {
    // No hit, a few, and more than the limit: accepted at once, accepted after some re-deals, and
    // never accepted.
    for (int hits : {0, 3, 1000}) {
        SCOPED_TRACE("hits " + std::to_string(hits));
        BoardHarness h(
            Level(2, 1, R"("objects": {"0_0": {"type": "match_object", "color": "red"}})"));
        h.Build();
        auto checker = std::make_unique<ScriptedChecker>(h.map->gridList[0], hits, true);
        // The map takes ownership in the next line, so the raw pointer is kept to read the count
        // afterwards. It is valid only while the map holds this checker.
        ScriptedChecker* lines = checker.get();
        h.map->mapConditionChecker = std::move(checker);
        // The square checker never reports a match and always has a move, so the line checker's
        // script alone decides how many tries are made.
        h.map->mapConditionCheckerMatch2x2 =
            std::make_unique<ScriptedChecker>(h.map->gridList[0], 0, true);
        h.building->CheckValidFillTiles();
        // Each hit costs one question, and acceptance costs one more: 0 hits give 1 question and 3
        // give 4. With 1000 the tries end at MAX_RESET + 1, that is 201, and no accepting question
        // follows.
        EXPECT_EQ(lines->questions, std::min(hits, GameConstants::MAX_RESET + 1) +
                                        (hits > GameConstants::MAX_RESET ? 0 : 1));
    }
}

}  // namespace

namespace {

TEST(TileFactoryDeal, AReDealtPieceKeepsItsCoverAndThePooledOneLeavesItBehind) {
    struct Case {
        std::string modifier;
        bool block;  // the cover is a copied block rather than the overlay picture
    };
    for (const Case& k : {Case{"ice_cage", false}, Case{"ice_block", true}}) {
        SCOPED_TRACE(k.modifier);
        // A single cell with a random colour and two colours to choose from, so a re-deal can swap
        // the piece for one from another colour's pool.
        BoardHarness h(Level(1, 1,
                             R"("objects": {"0_0": {"type": "match_object", "color": "random",
                                                          "modifierType": ")" +
                                 k.modifier + R"("}}, "colors": {"red": 1, "blue": 1})"));
        h.Build();
        Grid* cell = h.map->gridList[0];
        Tile* before = cell->tile;
        ASSERT_NE(before, nullptr);
        // One forced re-deal.
        h.map->mapConditionChecker = std::make_unique<ScriptedChecker>(cell, 1, true);
        h.map->mapConditionCheckerMatch2x2 = std::make_unique<ScriptedChecker>(cell, 0, true);
        h.building->CheckValidFillTiles();
        Tile* after = cell->tile;
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Modifier(), before->Modifier());
        tb::Node* overlay = after->node().Find("enhance");
        // Destroyed children may still be listed under the overlay, so only living blocks are
        // counted. None would mean the cover was lost in the swap, and two that it was added
        // twice.
        if (k.block) {
            int blocks = 0;
            for (const auto& child : overlay->children())
                blocks += !child->IsDestroyed() && child->name() == "ice_block";
            EXPECT_EQ(blocks, 1);
        } else {
            EXPECT_TRUE(overlay->sprite->visible);
            EXPECT_EQ(overlay->sprite->picture, "obstacle_ice_cage");
        }
        // The re-deal may draw the same colour and leave the same piece in the cell; then nothing
        // is parked and these checks do not apply.
        if (after != before) {
            // A parked piece must drop both forms of cover, or it would show a cage or an ice
            // block when it is next taken from the pool as a plain piece.
            tb::Node* parked = before->node().Find("enhance");
            EXPECT_FALSE(parked->sprite->visible);
            for (const auto& child : parked->children())
                EXPECT_TRUE(child->IsDestroyed());
            // The link back to the cell is cleared too, since the cell now belongs to the new
            // piece.
            EXPECT_EQ(before->grid, nullptr);
        }
    }
}

}  // namespace
