// Cell layers worn down by clears on their cell: honey in one clear, ice and crackers one count
// per clear with their pictures redrawn, the ice cracker's overlay, and cells with nothing on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/piece_board.h"

using piecetest::Piece;
using piecetest::PieceBoard;
using Layer = GridData::GridDynamicType;

namespace {

// A one-cell board whose cell carries a layer, with the layer pictures named after their index.
struct LayerBoard {
    // Starts with a red piece on the cell, so the first clear needs no Place. Pictures, layer and
    // strength are all set before SetGridDynamicRender, which draws from them.
    explicit LayerBoard(Layer layer, int strength) : b({"R"}) {
        // The order matters to the renderer: crackers sit at 0 to 2, honey at 3 and ice at 4 to 6.
        // A cracker with count 2 left shows index 1, and ice with count 1 left shows index 4.
        b.gridSpawner->dynamicSpriteGrid = {"cracker_1", "cracker_2", "cracker_3", "honey",
                                            "ice_1",     "ice_2",     "ice_3"};
        cell()->gridData.gridDynamicType = layer;
        cell()->gridData.gridDynamicData = strength;
        b.gridSpawner->SetGridDynamicRender(cell());
    }
    Grid* cell() { return b.At(0, 0); }
    const std::string& picture() { return cell()->dynamicRender->picture; }
    bool shown() { return cell()->dynamicRender->visible; }
    // A piece on the cell is cleared by a hit; the next piece arrives for the next clear.
    void ClearOnce() {
        if (!cell()->tile) b.Place(0, 0, TileData::TileColor::red);
        cell()->Damage(false);
        b.Run(0.31f);
    }
    PieceBoard b;
};

}  // namespace

TEST(CellLayers, HoneyGoesInOneClearWhateverItsStrength) {
    LayerBoard l(Layer::HONEY_GRID, 3);
    ASSERT_EQ(l.picture(), "honey");
    l.cell()->Damage(false);
    // The change is flagged at once, while the layer itself holds on: it is still honey after 0.08
    // s and gone by 0.11 s.
    EXPECT_TRUE(l.cell()->isChangedLastTurn);
    l.b.Run(0.08f);
    EXPECT_EQ(l.cell()->gridData.gridDynamicType, Layer::HONEY_GRID);
    l.b.Run(0.03f);
    EXPECT_EQ(l.cell()->gridData.gridDynamicType, Layer::NORMAL_GRID);
    EXPECT_FALSE(l.shown());
}

struct CountedLayerCase {
    const char* name;
    Layer layer;
    int strength;
    std::vector<std::string> pictures;  // after each clear; "" when the layer is gone
};

class CountedLayer : public ::testing::TestWithParam<CountedLayerCase> {};

TEST_P(CountedLayer, LosesOneCountPerClear) {
    const CountedLayerCase& c = GetParam();
    LayerBoard l(c.layer, c.strength);
    for (size_t i = 0; i < c.pictures.size(); ++i) {
        l.ClearOnce();
        const bool gone = c.pictures[i].empty();
        // Starting at 3, the count reads 2, 1 and 0 for i = 0, 1 and 2. The index is cast so that
        // the subtraction stays signed.
        EXPECT_EQ(l.cell()->gridData.gridDynamicData, c.strength - 1 - static_cast<int>(i)) << i;
        EXPECT_EQ(l.cell()->gridData.gridDynamicType, gone ? Layer::NORMAL_GRID : c.layer) << i;
        EXPECT_EQ(l.shown(), !gone) << i;
        if (!gone) {
            EXPECT_EQ(l.picture(), c.pictures[i]) << i;
        }
    }
    // A layer that is gone stays gone.
    l.ClearOnce();
    EXPECT_EQ(l.cell()->gridData.gridDynamicType, Layer::NORMAL_GRID);
    EXPECT_EQ(l.cell()->gridData.gridDynamicData, 0);
}

// Each list has as many entries as the strength, ending in an empty string for the clear that uses
// up the layer.
INSTANTIATE_TEST_SUITE_P(
    Layers, CountedLayer,
    ::testing::Values(CountedLayerCase{"Cracker2", Layer::CRACKER_GRID, 2, {"cracker_1", ""}},
                      CountedLayerCase{
                          "Cracker3", Layer::CRACKER_GRID, 3, {"cracker_2", "cracker_1", ""}},
                      CountedLayerCase{"Ice2", Layer::ICE_GRID, 2, {"ice_1", ""}},
                      CountedLayerCase{"Ice1", Layer::ICE_GRID, 1, {""}}),
    [](const ::testing::TestParamInfo<CountedLayerCase>& info) {
        return std::string(info.param.name);
    });

TEST(CellLayers, SpentLayersIgnoreClearsSilently) {
    {
        LayerBoard l(Layer::ICE_GRID, 2);
        // Drops sounds from the set-up, so the count below belongs to UpdateGraphic alone.
        l.b.audio().ClearOneShots();
        Ice::UpdateGraphic(l.cell());
        EXPECT_EQ(l.b.audio().OneShots().size(), 1u) << "a live ice layer cracks audibly";
    }
    for (Layer layer : {Layer::ICE_GRID, Layer::CRACKER_GRID}) {
        // A layer that starts at 0 keeps its type through a clear, unlike one that a clear brings
        // down to 0, which turns into NORMAL_GRID.
        LayerBoard l(layer, 0);
        l.b.audio().ClearOneShots();
        Ice::UpdateGraphic(l.cell());
        EXPECT_EQ(l.cell()->gridData.gridDynamicType, layer);
        EXPECT_EQ(l.cell()->gridData.gridDynamicData, 0);
        EXPECT_TRUE(l.b.audio().OneShots().empty());
        l.ClearOnce();
        EXPECT_EQ(l.cell()->gridData.gridDynamicType, layer);
        EXPECT_EQ(l.cell()->gridData.gridDynamicData, 0);
    }
}

TEST(CellLayers, IceCrackerLosesItsOverlayAndKeepsItsType) {
    LayerBoard l(Layer::ICE_CRACKER_GRID, 2);
    tb::Node* layerNode = l.cell()->node().Find("dynamicComponents/dynamic");
    ASSERT_NE(layerNode, nullptr);
    // Two children act as the overlay's pictures. One clear removes the first and leaves the
    // second; unlike plain ice, the layer keeps both its count and its type.
    layerNode->CreateChild("crack_a");
    layerNode->CreateChild("crack_b");
    l.ClearOnce();
    ASSERT_EQ(layerNode->ChildCount(), 1u);
    EXPECT_EQ(layerNode->Child(0)->name(), "crack_b");
    EXPECT_EQ(l.cell()->gridData.gridDynamicType, Layer::ICE_CRACKER_GRID);
    EXPECT_EQ(l.cell()->gridData.gridDynamicData, 2);
}

TEST(CellLayers, IceCubeReactionWearsDownWhateverLayerItsCellHas) {
    PieceBoard b({"R."});
    Tile* cube = b.Place(1, 0, Piece("ice_cube", "blue", 2));
    Grid* cubeCell = b.At(1, 0);
    cubeCell->gridData.gridDynamicType = Layer::CRACKER_GRID;
    cubeCell->gridData.gridDynamicData = 2;
    // Only the red piece's cell is hit. The cube beside it reacts, and that reaction takes its own
    // cell's cracker from 2 to 1 while the cube stays in place.
    b.At(0, 0)->Damage(true);
    EXPECT_EQ(cubeCell->gridData.gridDynamicData, 1);
    EXPECT_EQ(cubeCell->gridData.gridDynamicType, Layer::CRACKER_GRID);
    EXPECT_EQ(b.PieceAt(1, 0), cube);
}

TEST(CellLayers, NothingHappensOnAnEmptyCellOrToHoleNeighbours) {
    PieceBoard b({".R.", ".R."});
    Grid* empty = b.At(0, 0);
    EXPECT_FALSE(empty->Damage(true));
    EXPECT_FALSE(empty->isChangedLastTurn);
    // Sensitive pieces beside the cleared one: the one on a hole hears nothing.
    Tile* onHole = b.Place(0, 1, Piece("muffin", "red", 2));
    Tile* onCell = b.Place(2, 1, Piece("muffin", "red", 2));
    // The cell becomes a hole only after its muffin is placed, so a sensitive piece is there to be
    // passed over: it keeps 2 while the one on the other side drops to 1.
    b.At(0, 1)->gridData.gridType = GridData::GridType::NULL_GRID;
    b.At(1, 1)->Damage(true);
    EXPECT_TRUE(b.At(1, 1)->isChangedLastTurn);
    EXPECT_EQ(onHole->tileData.data, 2);
    EXPECT_EQ(onCell->tileData.data, 1);
    // The plain red piece in the same column is next to the cleared one too, yet it must not start
    // clearing.
    EXPECT_FALSE(b.At(1, 0)->tile->isOnClearingProcess);
}
