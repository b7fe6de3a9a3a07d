#pragma once
// Building blocks of the tiny-board harnesses: the scene a board lives in, its cells made from
// the cell template, and the colour letters of board pictures.
//
// Picture letters name the six plain colours: B blue, G green, O orange, P purple, R red,
// Y yellow.
#include <memory>
#include <string>

#include "board/grid.h"
#include "board/tile_data.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace tbtest {

// The colour of a picture letter; anything that is not a colour letter reads as blue.
inline TileData::TileColor ColorOfLetter(char letter) {
    switch (letter) {
        case 'G':
            return TileData::TileColor::green;
        case 'O':
            return TileData::TileColor::orange;
        case 'P':
            return TileData::TileColor::purple;
        case 'R':
            return TileData::TileColor::red;
        case 'Y':
            return TileData::TileColor::yellow;
        default:
            return TileData::TileColor::blue;
    }
}

// The colour name a level document uses for a picture letter, or nullptr for other letters.
inline const char* ColorWordOfLetter(char letter) {
    switch (letter) {
        case 'B':
            return "blue";
        case 'G':
            return "green";
        case 'O':
            return "orange";
        case 'P':
            return "purple";
        case 'R':
            return "red";
        case 'Y':
            return "yellow";
        default:
            return nullptr;
    }
}

// Registers an empty scene under `name`, opens it and returns it.
inline tb::Scene* OpenEmptyScene(tb::Engine& engine, const std::string& name = "Board") {
    engine.scenes().Register(name, [](tb::Scene&) {});
    engine.scenes().LoadScene(name);
    return engine.scenes().Active();
}

// Where a cell sits when the board is centred on its parent.
inline tb::Vec3 CentredCellPosition(int column, int row, int width, int height) {
    return {column - (width - 1) / 2.f, row - (height - 1) / 2.f, 0};
}

// A cell cloned from the cell template under `board`, at `position`, knowing its column and row.
inline Grid* AddCell(tb::Node& board, const tb::Node& cellTemplate, int column, int row,
                     tb::Vec3 position) {
    tb::Node* cellNode = board.AddChild(cellTemplate.Clone());
    cellNode->localPosition = position;
    Grid* grid = cellNode->GetComponent<Grid>();
    grid->SetGridPosition(GridPosition(row, column));
    return grid;
}

}  // namespace tbtest
