#include "board/templates.h"

std::unique_ptr<tb::Node> BoardTemplates::MakeGridTemplate() {
    return std::make_unique<tb::Node>("grid");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeTileTemplate() {
    return std::make_unique<tb::Node>("tile");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeMatchObjectTemplate(TileData::TileColor) {
    return std::make_unique<tb::Node>("tile");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeCandyTemplate() {
    return std::make_unique<tb::Node>("candy");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeBorderTemplate() {
    return std::make_unique<tb::Node>("border");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeIceBlockTemplate() {
    return std::make_unique<tb::Node>("ice_block");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeIceCrackerTemplate() {
    return std::make_unique<tb::Node>("ice_cracker");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeCowTemplate() {
    return std::make_unique<tb::Node>("cow");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeConveyorTemplate() {
    return std::make_unique<tb::Node>("conveyor");
}
std::unique_ptr<tb::Node> BoardTemplates::MakePortalTemplate() {
    return std::make_unique<tb::Node>("portal");
}
std::unique_ptr<tb::Node> BoardTemplates::MakeHatdeGridTemplate() {
    return std::make_unique<tb::Node>("hatde_grid");
}
