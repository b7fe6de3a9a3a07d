// The order mode's scene objects: the three counter slots above the board and the entry point
// the customers come from, the glasses, the queue, the count of orders still to come, and the
// customer and flying-item templates.
#include <string>

#include "board/game_constants.h"
#include "board/layers.h"
#include "modes/character_script.h"
#include "modes/load_mode_game.h"
#include "platform/skeleton.h"

namespace {

// Where the customers stand: a row above the board, below the HUD.
constexpr float kCounterY = 4.6f;
constexpr float kSlotSpacing = 3.0f;
constexpr float kEntryX = 6.0f;  // just off the right edge of the screen
// A customer's glass hangs from a holder beside its hands; the dressing moves the glass within.
constexpr tb::Vec3 kGlassHolderOffset{0.45f, 0.95f, 0};
constexpr tb::Vec2 kCustomerSize{1.5f, 1.8f};
constexpr tb::Vec3 kBubbleOffset{0.95f, 0.55f, 0};
// The bubble's art is 8:5: a round slot on the left for the wanted piece, the count on the right.
constexpr tb::Vec2 kBubbleSize{1.6f, 1.0f};
constexpr tb::Vec3 kBubbleSlot{-0.36f, 0.09f, 0};
constexpr tb::Vec3 kBubbleCount{0.38f, 0.09f, 0};
constexpr float kIconSize = 0.46f;
constexpr float kFlyingItemSize = 0.6f;
constexpr int kCustomerTemplates = 4;

// Customers and their glasses stand just under the HUD; their bubbles are drawn over it.
constexpr int kCharacterLayer = SortingLayer::UI - 1;

const char* const kColours[] = {"blue", "green", "orange", "purple", "red", "yellow"};

std::vector<std::string> Stages(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int stage = 1; stage <= count; ++stage)
        names.push_back(prefix + std::to_string(stage));
    return names;
}

tb::Node* AddSprite(tb::Node& parent, const std::string& name, const std::string& picture,
                    tb::Vec2 size, int layer, int order) {
    tb::Node* node = parent.CreateChild(name);
    node->sortingLayer = layer;
    node->sortingOrder = order;
    node->AddSprite(picture).size = size;
    return node;
}

std::unique_ptr<tb::Node> MakeCustomerTemplate(int number) {
    auto customer = std::make_unique<tb::Node>("Customer" + std::to_string(number));
    auto* script = customer->AddComponent<CharacterScript>();
    for (size_t i = 0; i < 6; ++i) {
        script->spriteColor[i] = std::string("piece_") + kColours[i];
        // Bubble icons drawn bold for the small slot, in the look of the board's candy.
        script->spriteCandy[i] = std::string("order_icon_candy_") + kColours[i];
    }
    script->spriteCandy[6] = "order_icon_candy_any";
    script->spriteObject = {"order_icon_honey",   "obstacle_muffin_1", "obstacle_cow_base",
                            "obstacle_coconut_2", "obstacle_yogurt",   "obstacle_hatde"};

    tb::Node* body = customer->CreateChild("Body");
    body->sortingLayer = kCharacterLayer;
    auto* skeleton = body->AddComponent<tb::SkeletonAnimation>();
    skeleton->skeletonName = "customer";
    skeleton->SetPicturePrefix("char_customer_" + std::to_string(number));
    skeleton->SetSize(kCustomerSize);

    tb::Node* bubble =
        AddSprite(*customer, "Bubble", "order_bubble", kBubbleSize, SortingLayer::UI, 6);
    bubble->localPosition = kBubbleOffset;
    bubble->SetActive(false);
    AddSprite(*bubble, "Icon", "", {kIconSize, kIconSize}, SortingLayer::UI, 7)->localPosition =
        kBubbleSlot;
    tb::Node* count = bubble->CreateChild("Count");
    // The text's line box is centred on its position; a little lower looks centred in the box.
    count->localPosition = kBubbleCount + tb::Vec3{0, -0.02f, 0};
    count->sortingLayer = SortingLayer::UI;
    count->sortingOrder = 8;
    tb::TextRenderer& text = count->AddText("0");
    text.size = 0.42f;
    text.color = tb::Color::Rgb(0x5a2a12);
    tb::Node* done = AddSprite(*bubble, "Done", "order_done", {0.5f, 0.5f}, SortingLayer::UI, 8);
    done->localPosition = kBubbleCount;
    done->SetActive(false);
    return customer;
}

std::unique_ptr<tb::Node> MakeFlyingItem(const std::string& name, const std::string& picture) {
    auto item = std::make_unique<tb::Node>("Fly_" + name);
    item->sortingLayer = SortingLayer::Effect;
    item->sortingOrder = 5;
    item->AddSprite(picture).size = {kFlyingItemSize, kFlyingItemSize};
    return item;
}

}  // namespace

void BuildOrderPanel(tb::Node& root, tb::Node& templates, LoadModeGame& mode) {
    // The backdrop: the scene's background picture, with nothing drawn over it yet.
    if (tb::Node* background = root.Find("Background"); background && background->sprite)
        mode.iBG = background->sprite.get();
    mode.bg = {"gameplay_bg"};
    mode.scene = {""};
    // Each mode has its own backdrop, so a boss fight never looks like an order level.
    mode.modeBackdrops = {{std::string(GameConstants::GAMEMODE_OREDER), "gameplay_bg"},
                          {std::string(GameConstants::GAMEMODE_BOSS), "gameplay_bg_boss"},
                          {std::string(GameConstants::GAMEMODE_POSICLE), "gameplay_bg_popsicle"},
                          {std::string(GameConstants::GAMEMODE_CLEAR_JUICE), "gameplay_bg_juice"}};

    tb::Node* modeGame = root.CreateChild("ModeGame");
    mode.modeGame = modeGame;
    tb::Node* panel = modeGame->CreateChild("Order_Mode");
    panel->SetActive(false);
    mode.Order_Mode = panel;

    tb::Node* pos = panel->CreateChild("Pos");
    mode.pos = pos;
    for (int i = 0; i < LoadModeGame::kSlotCount; ++i) {
        tb::Node* slot = pos->CreateChild("Slot" + std::to_string(i));
        slot->localPosition = {(static_cast<float>(i) - 1.f) * kSlotSpacing, kCounterY, 0};

        tb::Node* holder = panel->CreateChild("GlassHolder" + std::to_string(i));
        holder->localPosition = slot->localPosition + kGlassHolderOffset;
        tb::Node* glass = holder->CreateChild("Glass" + std::to_string(i));
        glass->localPosition = {0, LoadModeGame::kCupHeight, 0};
        glass->SetActive(false);  // shown when its customer walks in
        const float size = LoadModeGame::kGlassImageSize;
        AddSprite(*glass, "Image", "order_glass", {size, size}, kCharacterLayer, 3);
        tb::Node* extra = AddSprite(*glass, "Extra", "", {size, size}, kCharacterLayer, 4);
        extra->SetActive(false);
        mode.Glasses[static_cast<size_t>(i)] = glass;
    }
    pos->CreateChild("Entry")->localPosition = {kEntryX, kCounterY, 0};
    mode.tempGoal = panel->CreateChild("Queue");

    tb::Node* goalsLeft = panel->CreateChild("GoalsLeft");
    goalsLeft->localPosition = {4.45f, kCounterY - 0.8f, 0};
    goalsLeft->sortingLayer = SortingLayer::UI;
    goalsLeft->sortingOrder = 6;
    tb::TextRenderer& left = goalsLeft->AddText("0");
    left.size = 0.42f;
    left.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
    mode.txtgoal = &left;
    // Says what the count is: that many more customers are waiting for their turn.
    tb::Node* waiting = goalsLeft->CreateChild("Waiting");
    waiting->localPosition = {-0.15f, -0.38f, 0};
    waiting->sortingLayer = SortingLayer::UI;
    waiting->sortingOrder = 6;
    tb::TextRenderer& waitingText = waiting->AddText("waiting");
    waitingText.size = 0.24f;
    waitingText.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
    waiting->SetActive(false);
    mode.txtgoalLabel = waiting;

    mode.originGlass = "order_glass";
    mode.honeyCup = "order_honey_cup";
    mode.yogurtCup = "order_yogurt_cup";
    mode.muffinPlate = "order_muffin_plate";
    mode.glass_blue = Stages("order_glass_blue_", 4);
    mode.glass_green = Stages("order_glass_green_", 4);
    mode.glass_orange = Stages("order_glass_orange_", 4);
    mode.glass_purple = Stages("order_glass_purple_", 4);
    mode.glass_red = Stages("order_glass_red_", 4);
    mode.glass_yellow = Stages("order_glass_yellow_", 4);
    mode.honey_obj = Stages("order_honey_cup_", 3);
    mode.yogurt_obj = Stages("order_yogurt_cup_", 3);
    mode.cow_obj = Stages("order_glass_milk_", 3);
    mode.coconut_2 = Stages("order_glass_coconut_", 3);
    mode.muffin_obj = Stages("order_muffin_", 3);

    mode.itemGoal.clear();
    for (int number = 1; number <= kCustomerTemplates; ++number)
        mode.itemGoal.push_back(templates.AddChild(MakeCustomerTemplate(number)));

    const char* const items[10][2] = {
        {"blue", "piece_blue"},
        {"green", "piece_green"},
        {"orange", "piece_orange"},
        {"purple", "piece_purple"},
        {"red", "piece_red"},
        {"yellow", "piece_yellow"},
        {"muffin", "obstacle_muffin_1"},
        {"honey", "order_icon_honey"},
        {"cow", "order_item_milk"},
        {"coconut", "obstacle_coconut_2"},
    };
    for (size_t i = 0; i < mode.effect_Move_Color.size(); ++i)
        mode.effect_Move_Color[i] = templates.AddChild(MakeFlyingItem(items[i][0], items[i][1]));
}
