/*
 * Assembles the scene in which a level is played: camera, backdrop, board, pools, controllers, HUD
 * and popups. BuildGamePlayScene creates the nodes under one detached root, gives the controllers
 * plain pointers to each other, lets the smaller builders add their panels, and attaches the root
 * as its last step but one. Two small components work on after that: one fits the backdrop to the
 * view, the other shows a notice when the level could not be loaded. The order matters, because
 * some builders use what earlier ones have put into the controllers or the tree.
 */
#include "shell/gameplay_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/border_painter.h"
#include "board/game_constants.h"
#include "board/grid_spawner.h"
#include "board/layers.h"
#include "board/map_building.h"
#include "board/pooling_manager.h"
#include "board/templates.h"
#include "board/tile_spawner.h"
#include "effects/effect_controller.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/no_more_move_bottle.h"
#include "engine/touch_input.h"
#include "modes/booster.h"
#include "modes/count_star_level.h"
#include "modes/level_banner.h"
#include "modes/load_mode_game.h"
#include "modes/mode_panels.h"
#include "modes/popsicle_controller.h"
#include "modes/popup_game.h"
#include "pieces/conveyor.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/coins.h"
#include "shell/introduction.h"
#include "shell/music_controller.h"
#include "shell/sound_controller.h"
#include "shell/tips.h"

namespace {

// The visible world: 9 cells and the frame fit across a 9:16 screen, with room above the board
// for the HUD.
constexpr float kOrthographicSize = 8.6f;
// The bottle's resting place is measured from this height too, half a unit lower.
constexpr float kBoardY = -1.0f;
// Half the visible height on the tallest screen the camera extends to (21:9): what is meant to
// be off screen waits beyond it.
constexpr float kTallestHalfHeight = kOrthographicSize * (21.f / 9.f) / (16.f / 9.f);
// The backdrop's own size, a 9:16 picture a little larger than the screen.
constexpr tb::Vec2 kBackdropSize{2 * kOrthographicSize * 0.5625f + 0.2f,
                                 2 * kOrthographicSize + 0.2f};
// Where the board waits before it slides in when play starts.
constexpr float kBoardStartX = 12.0f;

// Keeps the backdrop covering the camera's view on any screen shape, scaled evenly so that its
// picture is never stretched (a tall screen crops its sides a little).
class CoverTheView : public tb::Component {
  public:
    // The 0.2 taken off is the backdrop's margin, so the scale compares the view with a plain 9:16
    // area of 9.675 by 17.2. On a 21:9 screen the view is 22.575 high, the scale is 22.575 / 17.2
    // = 1.3125, and the picture grows to about 12.96 by 22.84. Taking the larger of the two ratios
    // covers both directions, and the picture never gets smaller than its own size.
    void Update(float /*dt*/) override {
        tb::Scene* scene = node().scene();
        if (!scene || !node().sprite) return;
        const tb::Camera& camera = scene->camera;
        const float scale = std::max(2 * camera.HalfWidth() / (kBackdropSize.x - 0.2f),
                                     2 * camera.orthographicSize / (kBackdropSize.y - 0.2f));
        node().sprite->size = kBackdropSize * std::max(1.f, scale);
    }
};

// Ownership goes to the templates node; the pointer returned is for reference and stays good as
// long as that node keeps the child. A maker that returned nothing gives null.
tb::Node* AddTemplate(tb::Node& templates, std::unique_ptr<tb::Node> made) {
    return made ? templates.AddChild(std::move(made)) : nullptr;
}

// Creates a text on the UI layer at order 5 with a brown outline. Callers that place it in a popup
// have to move it to the popup's layer themselves.
tb::Node* MakeText(tb::Node& parent, const std::string& name, tb::Vec3 position, float size,
                   tb::Color color) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = position;
    node->sortingLayer = SortingLayer::UI;
    node->sortingOrder = 5;
    tb::TextRenderer& text = node->AddText("");
    text.size = size;
    text.color = color;
    text.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
    return node;
}

// Besides drawing the top panel, this hands over the parts that change in play: the moves text to
// the flow, the score text to the star counter and the pause button to the map controller. The
// centre lies at 8.6 - 1.6 = 7.0, so the panel, 2.9 high, reaches from 5.55 to 8.45 and stays
// inside the 9:16 view.
void BuildHud(tb::Node& root, GamePlayController& flow, CountStarLevel& countStar,
              MapController& map) {
    tb::Node* hud = root.CreateChild("HUD");
    hud->localPosition = {0, kOrthographicSize - 1.6f, 0};

    tb::Node* panel = hud->CreateChild("Panel");
    panel->sortingLayer = SortingLayer::UI;
    tb::SpriteRenderer& panelSprite = panel->AddSprite("ui_panel");
    panelSprite.size = {9.4f, 2.9f};

    tb::Node* movesBadge = hud->CreateChild("MovesBadge");
    movesBadge->localPosition = {-3.0f, 0.05f, 0};
    movesBadge->sortingLayer = SortingLayer::UI;
    movesBadge->sortingOrder = 2;
    movesBadge->AddSprite("ui_badge").size = {2.1f, 2.1f};
    MakeText(*movesBadge, "MovesLabel", {0, 0.55f, 0}, 0.36f, tb::Color::White())->text->text =
        "MOVES";
    flow.movesText =
        MakeText(*movesBadge, "Moves", {0, -0.15f, 0}, 0.85f, tb::Color::White())->text.get();

    // The level's number, so the player always knows which one this is.
    MakeText(*hud, "LevelNumber", {-3.0f, -1.25f, 0}, 0.34f, tb::Color::Rgb(0xfff3c4))->text->text =
        "LEVEL " + std::to_string(Contance::CURRENT_LEVEL);
    MakeText(*hud, "ScoreLabel", {1.4f, 0.55f, 0}, 0.36f, tb::Color::Rgb(0xfff3c4))->text->text =
        "SCORE";
    countStar.scoreText =
        MakeText(*hud, "Score", {1.4f, -0.15f, 0}, 0.75f, tb::Color::White())->text.get();
    countStar.scoreText->text = "0";

    tb::Node* pause = hud->CreateChild("Pause");
    pause->localPosition = {3.75f, 0.45f, 0};
    pause->sortingLayer = SortingLayer::UI;
    pause->sortingOrder = 3;
    pause->AddSprite("ui_pause").size = {0.9f, 0.9f};
    // The collider has to be on the UI layer, one of the two that the touch handler's mask lets
    // through.
    pause->AddCollider({0.9f, 0.9f}, TouchLayer::UI);
    auto* button = pause->AddComponent<tb::Button>();
    button->buttonName = "pause";
    button->interactable = false;  // play enables it
    map.pauseBT = button;
}

void BuildBottle(tb::Node& root, NoMoreMoveBottle& bottle) {
    // The bottle rises from below the screen into the middle of the board, and goes back.
    tb::Node* points = root.CreateChild("BottlePoints");
    tb::Node* origin = points->CreateChild("Origin");
    // This is at about -14.29. The bottle is 4.8 high, so its upper edge waits at about -11.89,
    // still below the lower edge of the tallest view at about -11.29.
    origin->localPosition = {0, -kTallestHalfHeight - 3.0f, 0};
    tb::Node* showup = points->CreateChild("Showup");
    showup->localPosition = {0, kBoardY - 0.5f, 0};

    tb::Node* base = root.CreateChild("Bottle");
    base->localPosition = origin->localPosition;
    base->sortingLayer = SortingLayer::Effect;
    tb::Node* rest = base->CreateChild("Rest");
    rest->sortingLayer = SortingLayer::Effect;
    rest->sortingOrder = 1;
    // The back of the bottle has order 1 and the front order 3, so something drawn on this layer
    // at order 2 appears inside it.
    rest->AddSprite("bottle_reshuffle").size = {2.4f, 4.8f};
    tb::Node* middle = base->CreateChild("Middle");
    middle->sortingLayer = SortingLayer::Effect;
    middle->sortingOrder = 3;
    middle->AddSprite("bottle_reshuffle_front").size = {2.4f, 4.8f};
    // The cap and the mouth share a holder at the bottle's neck: the cap opens from there and
    // pieces are poured in through the mouth just above it.
    tb::Node* neck = base->CreateChild("Neck");
    neck->localPosition = {0, 2.0f, 0};
    tb::Node* cap = neck->CreateChild("Cap");
    cap->sortingLayer = SortingLayer::Effect;
    cap->sortingOrder = 4;
    cap->AddSprite("bottle_cap").size = {1.0f, 0.6f};
    tb::Node* top = neck->CreateChild("Top");
    top->localPosition = {0, 0.45f, 0};
    tb::Node* bottom = base->CreateChild("Bottom");
    bottom->localPosition = {0, -1.2f, 0};

    // The bottle gets plain pointers to these nodes. They hang under the same root as the bottle
    // itself, so they live as long as it does.
    bottle.bottleBase = base;
    bottle.midleBottle = middle;
    bottle.bottleCap = cap;
    bottle.bottleRest = rest;
    bottle.topPoint = top;
    bottle.bottomPoint = bottom;
    bottle.originPoint = origin;
    bottle.showupPoint = showup;
    bottle.tileLayerName = SortingLayer::Tile - 1;
    bottle.effectLayerName = SortingLayer::Effect;
}

// The lines of a message, broken between words so that each fits the notice.
std::vector<std::string> WrapWords(const std::string& message, size_t width, size_t maxLines) {
    // Adds words to a line while they fit, counting the space between them: at width 6, "aaa bb
    // cc" gives "aaa bb", which is exactly 6, and then "cc". A word longer than the width is not
    // split and gets a line to itself. maxLines has to be at least 1 when there is text, since the
    // cut below writes to the last line kept.
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find(' ', start);
        if (end == std::string::npos) end = message.size();
        const std::string word = message.substr(start, end - start);
        start = end + 1;
        // Two spaces in a row give an empty word, which is dropped so that no double gap reaches
        // the notice.
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        // The dots are added without measuring, so this line can be up to four characters wider
        // than the limit.
        lines.back() += " ...";
    }
    return lines;
}

// Shown in place of the board when the level cannot be played: the player reads why and goes
// back to the map.
class LevelRefusedNotice : public tb::Component {
  public:
    // The width is counted in characters and not measured on the font, so it has to suit the text
    // size and panel width chosen in BuildLevelRefusedNotice.
    static constexpr size_t kLineWidth = 30;
    static constexpr size_t kLines = 7;

    const MapBuilding* building = nullptr;
    tb::Node* panel = nullptr;
    std::vector<tb::TextRenderer*> lines;

    // Reads levelLoaded and loadError, so the builder must have tried to load the level before
    // this runs. After a good load the panel simply stays hidden. Lines the message does not need
    // are emptied.
    void Start() override {
        if (!building || building->levelLoaded || !panel) return;
        const std::vector<std::string> wrapped =
            WrapWords(building->loadError, kLineWidth, lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i]->text = i < wrapped.size() ? wrapped[i] : "";
        panel->SetActive(true);
    }
};

// The component sits on the holder, which stays active, while the panel below it starts hidden; on
// the panel itself it would be switched off along with it.
void BuildLevelRefusedNotice(tb::Node& root, const MapBuilding& building) {
    tb::Node* holder = root.CreateChild("LevelRefused");
    auto* notice = holder->AddComponent<LevelRefusedNotice>();
    notice->building = &building;
    tb::Node* panel = holder->CreateChild("Panel");
    panel->SetActive(false);
    panel->sortingLayer = SortingLayer::Popup;
    panel->AddSprite("popup_panel").size = {8.2f, 8.6f};
    notice->panel = panel;
    tb::Node* heading = MakeText(*panel, "Heading", {0, 3.3f, 0}, 0.55f, tb::Color::White());
    heading->sortingLayer = SortingLayer::Popup;
    heading->text->text = "This level cannot be played";
    // The lines go down from 2.3 in steps of 0.62, so the seventh is at -1.42 and leaves room
    // above the button at -3.0. One more in kLines would put a line at -2.04.
    for (size_t i = 0; i < LevelRefusedNotice::kLines; ++i) {
        tb::Node* line =
            MakeText(*panel, "Line" + std::to_string(i + 1),
                     {0, 2.3f - 0.62f * static_cast<float>(i), 0}, 0.4f, tb::Color::Rgb(0x6b3418));
        line->sortingLayer = SortingLayer::Popup;
        // Replaces the outline MakeText gives with a fully transparent one, as this text is
        // already dark.
        line->text->outline = tb::Color{0, 0, 0, 0};
        notice->lines.push_back(line->text.get());
    }
    tb::Node* home = panel->CreateChild("Button_home");
    home->localPosition = {0, -3.0f, 0};
    home->sortingLayer = SortingLayer::Popup;
    home->sortingOrder = 5;
    // The button's art is 8:3.
    home->AddSprite("button_home").size = {2.2f, 0.825f};
    home->AddCollider({2.2f, 0.825f}, TouchLayer::UI);
    auto* button = home->AddComponent<tb::Button>();
    button->buttonName = "home";
    // The scene change goes through the notice's engine, which is why IsAwake is tested first.
    button->onClick = [notice] {
        if (SoundController::sound) SoundController::sound->Click();
        if (notice->IsAwake())
            notice->engine().scenes().LoadScene(
                std::string(GameConstants::LEVEL_SELECT_SCENE_NAME));
    };
}

}  // namespace

// Expects the current level's number to be set already, since the HUD writes it as the scene is
// built.
void BuildGamePlayScene(tb::Scene& scene) {
    scene.camera.orthographicSize = kOrthographicSize;
    scene.camera.center = {0, 0};
    scene.camera.background = tb::Color::Rgb(0x3b1f4a);

    // Everything is assembled detached and attached at the end, so that every component wakes
    // up with its references already set.
    auto root = std::make_unique<tb::Node>("GamePlayRoot");

    tb::Node* background = root->CreateChild("Background");
    background->sortingLayer = SortingLayer::Background;
    background->AddSprite("gameplay_bg").size = kBackdropSize;
    background->AddComponent<CoverTheView>();

    tb::Node* templates = root->CreateChild("Templates");
    // The templates are models to copy from, so they are kept inactive and do not take part in the
    // scene themselves.
    templates->SetActive(false);

    tb::Node* board = root->CreateChild("Board");
    // Twelve units to the right is well outside the 9:16 view, which reaches about 4.84 to each
    // side.
    board->localPosition = {kBoardStartX, kBoardY, 0};
    tb::Node* gridContainer = board->CreateChild("GridContainer");

    tb::Node* pool = root->CreateChild("TilePool");
    pool->SetActive(false);
    tb::Node* effectPool = root->CreateChild("EffectPool");
    tb::Node* effects = root->CreateChild("Effects");
    (void)effects;

    // The controllers share one node, and the order in which they are added is the order the note
    // at the end of this list relies on. A new controller that must start before the board is
    // built belongs above the builder.
    tb::Node* controllers = root->CreateChild("Controllers");
    auto* pooling = controllers->AddComponent<PoolingManager>();
    auto* effectController = controllers->AddComponent<EffectController>();
    auto* flow = controllers->AddComponent<GamePlayController>();
    auto* map = controllers->AddComponent<MapController>();
    auto* tileSpawner = controllers->AddComponent<TileSpawner>();
    auto* gridSpawner = controllers->AddComponent<GridSpawner>();
    auto* borderPainter = controllers->AddComponent<BorderPainter>();
    auto* touch = controllers->AddComponent<TouchInputHandler>();
    auto* countStar = controllers->AddComponent<CountStarLevel>();
    auto* loadMode = controllers->AddComponent<LoadModeGame>();
    auto* belts = controllers->AddComponent<ConveyorBeltController>();
    auto* portals = controllers->AddComponent<PortalController>();
    auto* popsicles = controllers->AddComponent<PopsicleController>();
    // The builder comes last: it builds the board when the scene starts, after the others have
    // started.
    auto* building = controllers->AddComponent<MapBuilding>();
    (void)effectController;

    tb::Node* bottleNode = root->CreateChild("NoMoreMoveBottle");
    auto* bottle = bottleNode->AddComponent<NoMoreMoveBottle>();
    BuildBottle(*bottleNode, *bottle);

    // Templates.
    BoardTemplates::InstallTileTemplates(*templates, *tileSpawner);
    // The spawner gets pointers to models owned by the templates node, so that node has to stay in
    // the scene for as long as the spawner works.
    gridSpawner->gridTemplate = AddTemplate(*templates, BoardTemplates::MakeGridTemplate());
    gridSpawner->conveyorTemplate = AddTemplate(*templates, BoardTemplates::MakeConveyorTemplate());
    gridSpawner->portalTemplate = AddTemplate(*templates, BoardTemplates::MakePortalTemplate());
    gridSpawner->hatdeGridTemplate =
        AddTemplate(*templates, BoardTemplates::MakeHatdeGridTemplate());
    borderPainter->borderTemplate = AddTemplate(*templates, BoardTemplates::MakeBorderTemplate());
    building->ice_cracker = AddTemplate(*templates, BoardTemplates::MakeIceCrackerTemplate());

    // Wiring.
    pooling->tilePooling = pool;
    pooling->effectPooling = effectPool;
    pooling->tileSpawner = tileSpawner;

    // Flow and map point at each other, and the map also reaches the spawners, belts, touch and
    // bottle. None of these pointers owns anything: the nodes under the root own the components,
    // and they go away together.
    flow->mapController = map;
    map->gamePlayController = flow;
    map->gridSpawner = gridSpawner;
    map->tileSpawner = tileSpawner;
    map->conveyorBeltController = belts;
    map->touchInputHandler = touch;
    map->noMoreMoveBottle = bottle;
    map->countStar = countStar;
    map->loadModeGame = loadMode;
    map->mapBuilding = building;
    tileSpawner->mapController = map;

    // The builder gets its own set of pointers instead of going through the map controller,
    // because it fills the board itself.
    building->mapController = map;
    building->gridSpawner = gridSpawner;
    building->tileSpawner = tileSpawner;
    building->conveyorBeltController = belts;
    building->popsicleController = popsicles;
    building->portalController = portals;
    building->borderPainter = borderPainter;
    building->gridContainer = gridContainer;

    // Touches are looked for on these two layers alone, so a new button needs a collider on the UI
    // layer to be pressed.
    touch->touchInputMask = TouchLayer::Mask(TouchLayer::Grid) | TouchLayer::Mask(TouchLayer::UI);

    // The HUD comes first because it sets map->pauseBT, which BuildTips further down receives as a
    // plain value; called earlier, BuildTips would be given null.
    BuildHud(*root, *flow, *countStar, *map);
    BuildOrderPanel(*root, *templates, *loadMode);
    BuildModePanels(*root, *templates, *flow, *map, *popsicles, *loadMode);
    BuildLevelEnd(*root, *flow, *countStar, *map);
    BuildLevelBanner(*root, *flow);
    BuildLevelRefusedNotice(*root, *building);
    // Placed 1.35 above the lower edge of the 9:16 view, at -7.25.
    BuildBoosterSlots(*root, {0, -kOrthographicSize + 1.35f, 0});
    // The coins panel the offer of moves opens when the coins fall short.
    if (PopupGame* popup = root->GetComponentInChildren<PopupGame>()) {
        // The popup is searched for in the tree, so this has to come after the builder that adds
        // it. If there is none, no coins panel is made.
        tb::Node* panels = root->CreateChild("CoinPanels");
        panels->sortingLayer = SortingLayer::Popup;
        CoinController* coins = BuildLevelCoinPanel(*panels, popup, 60);
        popup->coinPanle = &coins->node();
        // The popup is given a function for closing the panel, so it does not have to know the
        // controller's type. The pointer captured belongs to the same tree as the popup.
        popup->closeCoinPanel = [coins] { coins->MoveUp(); };
    }
    BuildTips(*root, *touch, map->pauseBT);
    BuildIntroduction(*root, *flow, *map, *loadMode);

    // Moving the root hands over ownership without moving the nodes, so the pointers wired above
    // stay valid, while root itself is empty from here on. Whatever a component needs when it
    // wakes has to be set before this line.
    scene.root().AddChild(std::move(root));

    // The sound and music controllers live for the whole run, created with the first scene.
    CreateAudioControllers(scene.engine());
}
