// The board's template nodes. Pictures are named here; art that is not drawn yet shows as a
// placeholder.
#include "board/templates.h"

#include "board/tile_spawner.h"

#include <string>

#include "board/border_painter.h"
#include "board/grid.h"
#include "board/layers.h"
#include "pieces/conveyor.h"
#include "pieces/sugar.h"
#include "pieces/tile.h"
#include "platform/skeleton.h"

namespace {

// The parent owns the new child, and the returned pointer is only borrowed so that callers can
// adjust it further, as the sugar ring and the portal do. The visible argument sets the flag of
// the sprite alone; the node itself is not switched off.
tb::Node* AddPicture(tb::Node& parent, std::string name, std::string picture, int layer,
                     bool visible) {
    tb::Node* child = parent.CreateChild(std::move(name));
    child->sortingLayer = layer;
    child->AddSprite(std::move(picture)).visible = visible;
    return child;
}

// A piece: its picture ("main"), its overlay ("enhance") and the animation bookkeeping of
// special pieces. The animation's own picture is kept hidden: what a piece looks like is chosen
// by the factory from its type and colour.
std::unique_ptr<tb::Node> MakePiece(std::string name, std::string picture) {
    auto piece = std::make_unique<tb::Node>(std::move(name));
    piece->sortingLayer = SortingLayer::Tile;
    piece->AddComponent<Tile>();
    AddPicture(*piece, "main", std::move(picture), SortingLayer::Tile, true);
    // The overlay has a sprite from the start, but with no picture name and not visible, so a
    // fresh piece shows its main picture alone.
    AddPicture(*piece, "enhance", "", SortingLayer::TileOverlay, false);
    auto* anim = piece->AddComponent<tb::SkeletonAnimation>();
    anim->skeletonName = "piece";
    anim->SetSize({0, 0});
    // Only the animation's visual node is switched off. The component stays on the piece itself.
    anim->Visual().SetActive(false);
    return piece;
}

// The colour sugar's indicator: a ring of wedges, one per colour, each named after its colour and
// hidden until the sugar has seen that colour.
std::unique_ptr<tb::Node> MakeSugarColorIndicator(const std::vector<std::string>& colors) {
    auto indicator = std::make_unique<tb::Node>("sugar_color_" + std::to_string(colors.size()));
    indicator->sortingLayer = SortingLayer::Tile;
    // The wedges share the full circle evenly: five colours give 72 degrees each, six give 60.
    const float turn = 360.f / static_cast<float>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        // The node's name is the bare colour, while the picture's name also holds the number of
        // colours, such as "obstacle_sugar_segment5_red", because a wedge of a five-part ring has
        // another width than one of a six-part ring.
        tb::Node* segment =
            AddPicture(*indicator, colors[i],
                       "obstacle_sugar_segment" + std::to_string(colors.size()) + "_" + colors[i],
                       SortingLayer::Tile, false);
        segment->sortingOrder = 1;
        // The order of the list is the order round the ring. In the ring of five, green has index
        // 3 and is turned by -216 degrees.
        segment->localEulerAngles = {0, 0, -turn * static_cast<float>(i)};
    }
    // This has to follow the loop, since the wedges must exist as children before they can be
    // looked up.
    indicator->AddComponent<SugarColor>()->FindSegments();
    return indicator;
}

// Unlike AddPicture, this puts the sprite on the node itself, and the colour is set on that
// sprite, so the tint belongs to the template and not to the picture's name.
std::unique_ptr<tb::Node> MakeEffectPicture(std::string name, std::string picture,
                                            tb::Color color) {
    auto made = std::make_unique<tb::Node>(std::move(name));
    made->sortingLayer = SortingLayer::Effect;
    made->AddSprite(std::move(picture)).color = color;
    return made;
}

}  // namespace

std::unique_ptr<tb::Node> BoardTemplates::MakeGridTemplate() {
    auto cell = std::make_unique<tb::Node>("grid");
    auto* grid = cell->AddComponent<Grid>();
    // Touches find the cell through its own box.
    cell->AddCollider({1, 1}, TouchLayer::Grid);
    AddPicture(*cell, "main", "cell_0", SortingLayer::Grid, true);
    // The paint and layer pictures come first inside the nodes that carry a cell's contents, so
    // that the contents (with their pictures) can be handed to another cell as a whole.
    tb::Node* statics = cell->CreateChild("staticComponents");
    // Both layer pictures start unnamed and hidden, so a new cell shows only its "main" picture.
    AddPicture(*statics, "static", "", SortingLayer::GridStatic, false);
    tb::Node* dynamics = cell->CreateChild("dynamicComponents");
    AddPicture(*dynamics, "dynamic", "", SortingLayer::GridDynamic, false);
    cell->CreateChild("borders");
    cell->CreateChild("mask");
    // The lookup comes last because it needs the finished set of children. A child that Grid has
    // to find must be created above this line.
    grid->FindParts();
    return cell;
}

// The main picture is visible but has no name yet, unlike in the colour templates, which are built
// with their picture.
std::unique_ptr<tb::Node> BoardTemplates::MakeTileTemplate() {
    return MakePiece("tile", "");
}

// One string serves as both node name and picture name, "piece_blue" for blue. It is built from
// TileColorName, so renaming a colour there also changes which picture is asked for here.
std::unique_ptr<tb::Node> BoardTemplates::MakeMatchObjectTemplate(TileData::TileColor color) {
    std::string picture = "piece_" + std::string(TileColorName(color));
    return MakePiece(picture, picture);
}

std::unique_ptr<tb::Node> BoardTemplates::MakeCandyTemplate() {
    return MakePiece("candy", "");
}

std::unique_ptr<tb::Node> BoardTemplates::MakeBorderTemplate() {
    auto border = std::make_unique<tb::Node>("border");
    border->sortingLayer = SortingLayer::Border;
    border->AddSprite("");
    auto* component = border->AddComponent<Border>();
    // The component borrows the sprite that the node owns, so AddSprite has to run before this
    // line.
    component->render = border->sprite.get();
    return border;
}

std::unique_ptr<tb::Node> BoardTemplates::MakeIceBlockTemplate() {
    auto block = std::make_unique<tb::Node>("ice_block");
    block->sortingLayer = SortingLayer::TileOverlay;
    // The block shares its sorting layer with a piece's "enhance" picture, which keeps the default
    // order; the order of 1 ranks the two.
    block->sortingOrder = 1;
    block->AddSprite("obstacle_ice_block");
    return block;
}

std::unique_ptr<tb::Node> BoardTemplates::MakeIceCrackerTemplate() {
    auto cracker = std::make_unique<tb::Node>("ice_cracker");
    cracker->sortingLayer = SortingLayer::GridDynamic;
    // As with the ice block, the order of 1 ranks the cracker against the cell's own "dynamic"
    // picture on the same layer.
    cracker->sortingOrder = 1;
    cracker->AddSprite("layer_ice_cracker");
    return cracker;
}

std::unique_ptr<tb::Node> BoardTemplates::MakeCowTemplate() {
    // The cow's animation sits one level inside the character, which itself goes under the
    // piece's overlay.
    auto cow = std::make_unique<tb::Node>("cow");
    cow->sortingLayer = SortingLayer::TileOverlay;
    tb::Node* body = cow->CreateChild("body");
    body->sortingLayer = SortingLayer::TileOverlay;
    auto* anim = body->AddComponent<tb::SkeletonAnimation>();
    anim->skeletonName = "cow";
    anim->SetPicturePrefix("obstacle_cow");
    anim->SetAnimation(0, "idle", true);
    return cow;
}

std::unique_ptr<tb::Node> BoardTemplates::MakeConveyorTemplate() {
    auto conveyor = std::make_unique<tb::Node>("conveyor");
    conveyor->sortingLayer = SortingLayer::GridStatic;
    // Three kinds of picture meet on the GridStatic layer of a cell: its "static" picture at the
    // default order, the conveyor at 1 and the portal at 2. Changing one of these numbers changes
    // how they stack.
    conveyor->sortingOrder = 1;
    conveyor->AddSprite("conveyor_line");
    conveyor->AddComponent<Conveyor>();
    return conveyor;
}

std::unique_ptr<tb::Node> BoardTemplates::MakePortalTemplate() {
    auto portal = std::make_unique<tb::Node>("portal");
    portal->AddComponent<Portal>();
    // The portal's own node carries only the component; the picture is on a child, and starts out
    // as the inlet.
    tb::Node* render =
        AddPicture(*portal, "render", "portal_inlet", SortingLayer::GridStatic, true);
    render->sortingOrder = 2;
    return portal;
}

std::unique_ptr<tb::Node> BoardTemplates::MakeHatdeGridTemplate() {
    auto cell = std::make_unique<tb::Node>("hatde_grid");
    cell->sortingLayer = SortingLayer::GridStatic;
    cell->AddSprite("cell_hatde");
    return cell;
}

// The `templates` node takes ownership of what is made here, and the spawner receives what
// AddChild returns, so `templates` must live as long as the spawner uses them. Nothing here makes
// the nodes inactive; that is left to the caller. The cell, border, ice cracker, conveyor, portal
// and hatde templates are not part of this set.
void BoardTemplates::InstallTileTemplates(tb::Node& templates, TileSpawner& tileSpawner) {
    using Color = TileData::TileColor;
    auto add = [&templates](std::unique_ptr<tb::Node> made) {
        return templates.AddChild(std::move(made));
    };
    tileSpawner.tileTemplate = add(MakeTileTemplate());
    tileSpawner.blueTemplate = add(MakeMatchObjectTemplate(Color::blue));
    tileSpawner.greenTemplate = add(MakeMatchObjectTemplate(Color::green));
    tileSpawner.orangeTemplate = add(MakeMatchObjectTemplate(Color::orange));
    tileSpawner.purpleTemplate = add(MakeMatchObjectTemplate(Color::purple));
    tileSpawner.redTemplate = add(MakeMatchObjectTemplate(Color::red));
    tileSpawner.yellowTemplate = add(MakeMatchObjectTemplate(Color::yellow));
    tileSpawner.candyTemplate = add(MakeCandyTemplate());
    tileSpawner.iceBlockTemplate = add(MakeIceBlockTemplate());
    tileSpawner.cowTemplate = add(MakeCowTemplate());
    // The ring of five leaves out purple. The ring of six adds it at the end, so the other colours
    // keep their order but not their angles.
    tileSpawner.sugar_C5 =
        add(MakeSugarColorIndicator({"red", "orange", "yellow", "green", "blue"}));
    tileSpawner.sugar_C6 =
        add(MakeSugarColorIndicator({"red", "orange", "yellow", "green", "blue", "purple"}));
    tileSpawner.redeffect =
        add(MakeEffectPicture("redeffect", "fx_burst", tb::Color::Rgb(0xff4a5a)));
    tileSpawner.colorCircle =
        add(MakeEffectPicture("colorCircle", "fx_color_ring", tb::Color::White()));
}
