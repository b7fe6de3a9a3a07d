#pragma once
// The template nodes of the board (cell, pieces, border piece, overlays). The gameplay scene makes
// one of each, keeps them inactive, and the factories copy them.
#include <memory>

#include "board/tile_data.h"
#include "platform/node.h"

class TileSpawner;

struct BoardTemplates {
    static std::unique_ptr<tb::Node> MakeGridTemplate();
    static std::unique_ptr<tb::Node> MakeTileTemplate();  // the generic piece
    static std::unique_ptr<tb::Node> MakeMatchObjectTemplate(TileData::TileColor color);
    static std::unique_ptr<tb::Node> MakeCandyTemplate();
    static std::unique_ptr<tb::Node> MakeBorderTemplate();
    static std::unique_ptr<tb::Node> MakeIceBlockTemplate();
    static std::unique_ptr<tb::Node> MakeIceCrackerTemplate();
    static std::unique_ptr<tb::Node> MakeCowTemplate();
    static std::unique_ptr<tb::Node> MakeConveyorTemplate();
    static std::unique_ptr<tb::Node> MakePortalTemplate();
    static std::unique_ptr<tb::Node> MakeHatdeGridTemplate();

    // Makes the piece templates (generic, one per colour, candy, ice block, cow) under
    // `templates` and hands them to the piece factory.
    static void InstallTileTemplates(tb::Node& templates, TileSpawner& tileSpawner);
};
