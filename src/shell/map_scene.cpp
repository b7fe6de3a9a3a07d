// Builds the "MapLevel" scene: the background templates with their nine level buttons each, the
// scroll view, the level popup, the loading overlay, and the places other parts hang from.
#include <cmath>
#include <numbers>
#include <string>

#include "board/layers.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/level_map.h"
#include "shell/loading.h"
#include "shell/preplay_popup.h"
#include "shell/scenes.h"
#include "shell/shell_ui.h"

namespace {

constexpr float kOrthographicSize = 8.f;
constexpr int kButtonsPerBackground = 9;
constexpr float kButtonSize = 1.55f;
// Sorting orders on the map's layer, back to front.
constexpr int kOrderBackground = 0;
constexpr int kOrderPath = 2;
constexpr int kOrderGlow = 4;
constexpr int kOrderIcon = 5;
constexpr int kOrderPlayed = 6;
constexpr int kOrderNumber = 7;
constexpr int kOrderStars = 8;
constexpr int kOrderMarker = 9;

// The nine button places of a background, bottom to top: a path that winds from side to side
// and meets the next background's path where they join.
tb::Vec3 ButtonSpot(int j) {
    const float phase = 2.f * std::numbers::pi_v<float> * (static_cast<float>(j) + 0.5f) /
                        static_cast<float>(kButtonsPerBackground);
    return {2.45f * std::sin(phase), -7.1f + 1.775f * static_cast<float>(j), 0};
}

// One level button: its stars (child 0), the mode icon (child 1), the played picture with the
// number (child 2), and the next-level marker.
void AddLevelButton(tb::Node& background, int j) {
    tb::Node* button = background.CreateChild("Button" + std::to_string(j + 1));
    button->localPosition = ButtonSpot(j);
    button->sortingLayer = SortingLayer::UI;
    button->AddCollider({kButtonSize, kButtonSize}, TouchLayer::UI);
    button->AddComponent<PulseAnimation>()->amplitude = 0.07f;

    tb::Node* stars = button->CreateChild("Stars");
    // The stars sit in a smile under the button.
    const tb::Vec3 starAt[3] = {{-0.55f, -0.72f, 0}, {0, -0.88f, 0}, {0.55f, -0.72f, 0}};
    for (int i = 0; i < 3; ++i)
        ShellUi::Sprite(*stars, "Star" + std::to_string(i + 1), "ui_star", starAt[i],
                        {0.58f, 0.58f}, SortingLayer::UI, kOrderStars);
    ShellUi::Sprite(*button, "Icon", "map_icon_order", {0, 0, 0}, {kButtonSize, kButtonSize},
                    SortingLayer::UI, kOrderIcon);
    tb::Node* played = ShellUi::Sprite(*button, "Played", "map_played_order", {0, 0, 0},
                                       {kButtonSize, kButtonSize}, SortingLayer::UI, kOrderPlayed);
    tb::Node* number = ShellUi::Text(*played, "Number", "", {0, -0.05f, 0}, 0.62f, SortingLayer::UI,
                                     kOrderNumber, tb::Color::White(), tb::Color::Rgb(0x5a1a3a));
    (void)number;

    tb::Node* marker = button->CreateChild("Badge");
    marker->SetActive(false);
    marker->AddComponent<PulseAnimation>()->amplitude = 0.12f;
    ShellUi::Sprite(*marker, "Glow", "map_next_glow", {0, 0, 0}, {2.7f, 2.7f}, SortingLayer::UI,
                    kOrderGlow);
    ShellUi::Sprite(*marker, "Pin", "map_next_marker", {0, 1.55f, 0}, {0.9f, 1.0f},
                    SortingLayer::UI, kOrderMarker);
}

// A background template: its picture, stepping stones along the path, and nine buttons.
tb::Node* MakeBackgroundTemplate(tb::Node& templates, const std::string& name,
                                 const std::string& picture) {
    tb::Node* background = templates.CreateChild(name);
    ShellUi::Sprite(*background, "Picture", picture, {0, 0, 0},
                    {9.6f, SizeScroll::kBackgroundHeight + 0.05f}, SortingLayer::Background,
                    kOrderBackground);
    tb::Node* path = background->CreateChild("Path");
    for (int j = 0; j < kButtonsPerBackground; ++j) {
        const tb::Vec3 from = ButtonSpot(j);
        tb::Vec3 to = ButtonSpot((j + 1) % kButtonsPerBackground);
        if (j + 1 == kButtonsPerBackground) to.y += SizeScroll::kBackgroundHeight;
        for (int d = 1; d <= 3; ++d) {
            const float t = static_cast<float>(d) / 4.f;
            ShellUi::Sprite(*path, "Stone", "map_path_dot", from + (to - from) * t, {0.34f, 0.3f},
                            SortingLayer::Background, kOrderPath);
        }
    }
    for (int j = 0; j < kButtonsPerBackground; ++j)
        AddLevelButton(*background, j);
    return background;
}

void BuildMapTemplates(tb::Node& root, SizeScroll& map) {
    tb::Node* templates = root.CreateChild("Templates");
    templates->SetActive(false);
    map.itemBG1 = MakeBackgroundTemplate(*templates, "BackgroundBottom", "map_bg_bottom");
    map.itemBG.clear();
    for (int i = 1; i <= 7; ++i)
        map.itemBG.push_back(MakeBackgroundTemplate(*templates, "Background" + std::to_string(i),
                                                    "map_bg_" + std::to_string(i)));
}

// The scroll view and its content, and the end-of-map sign.
void BuildMapContent(tb::Node& root, SizeScroll& map) {
    tb::Node* view = root.CreateChild("ScrollView");
    auto* scroll = view->AddComponent<MapScroll>();
    tb::Node* content = view->CreateChild("Content");
    scroll->content = content;
    map.scrollRect = scroll;
    map.rt = content;

    tb::Node* goal = root.CreateChild("Goal");
    goal->SetActive(false);
    ShellUi::Sprite(*goal, "Sign", "map_goal", {0, 6.7f, 0}, {3.6f, 2.4f}, SortingLayer::UI,
                    kOrderStars);
    ShellUi::Text(*goal, "Caption", "More levels\ncoming soon!", {0, 6.62f, 0}, 0.36f,
                  SortingLayer::UI, kOrderMarker, tb::Color::Rgb(0x7a3a12), tb::Color{0, 0, 0, 0});
    map.goal = goal;
}

// The level popup: a full-screen panel behind it ("Canvas/Panel") and the dialog with the level
// number, the stars, the mode icon, the goal line, Play and close.
void BuildLevelPopup(tb::Node& root, SizeScroll& map, float halfW) {
    tb::Node* canvas = root.CreateChild("Canvas");
    tb::Node* panel = ShellUi::Sprite(*canvas, "Panel", "", {0, 0, 0},
                                      ShellUi::FullScreen(halfW, kOrthographicSize, 0.4f),
                                      SortingLayer::Popup, 0);
    panel->sprite->color = tb::Color{0.1f, 0.02f, 0.1f, 0.6f};
    panel->AddCollider(panel->sprite->size, TouchLayer::UI);
    panel->SetActive(false);
    map.panel1 = panel;

    tb::Node* popup = canvas->CreateChild("PopupLevel");
    map.PopupLevel = popup;
    popup->AddComponent<PreplayPopup>();
    tb::Node* dialog = popup->CreateChild("Dialog");
    dialog->localPosition = {0, SizeScroll::kDialogOffY, 0};
    map.forground = dialog;
    ShellUi::Sprite(*dialog, "Panel", "popup_panel", {0, 0, 0}, {7.8f, 8.2f}, SortingLayer::Popup,
                    1);
    tb::Node* ribbon = ShellUi::Sprite(*dialog, "Ribbon", "popup_ribbon", {0, 3.75f, 0},
                                       {7.2f, 1.65f}, SortingLayer::Popup, 2);
    // "LEVEL" and the number one space apart whatever its digits: the word ends and the number
    // starts either side of a point right of the ribbon's middle.
    tb::Node* label =
        ShellUi::Text(*ribbon, "Label", "LEVEL", {0.45f, 0.05f, 0}, 0.62f, SortingLayer::Popup, 3);
    if (label->text) label->text->align = tb::TextAlign::Right;
    tb::Node* number =
        ShellUi::Text(*ribbon, "Number", "", {0.65f, 0.05f, 0}, 0.62f, SortingLayer::Popup, 3);
    if (number->text) number->text->align = tb::TextAlign::Left;

    const tb::Vec3 starAt[3] = {{-2.0f, 1.75f, 0}, {0, 2.1f, 0}, {2.0f, 1.75f, 0}};
    tb::Node** stars[3] = {&map.P_star1, &map.P_star2, &map.P_star3};
    for (int i = 0; i < 3; ++i) {
        ShellUi::Sprite(*dialog, "StarSlot" + std::to_string(i + 1), "ui_star_empty", starAt[i],
                        {1.6f, 1.6f}, SortingLayer::Popup, 2);
        tb::Node* star = ShellUi::Sprite(*dialog, "Star" + std::to_string(i + 1), "ui_star",
                                         starAt[i], {1.6f, 1.6f}, SortingLayer::Popup, 3);
        star->SetActive(false);
        *stars[i] = star;
    }
    ShellUi::Sprite(*dialog, "ModeIcon", "map_mode_order", {0, 0.05f, 0}, {1.9f, 1.9f},
                    SortingLayer::Popup, 3);
    ShellUi::Text(*dialog, "Goal", "", {0, -1.35f, 0}, 0.5f, SortingLayer::Popup, 3,
                  tb::Color::Rgb(0x7a1f3d), tb::Color{0, 0, 0, 0});
    tb::Button* play =
        ShellUi::MakeButton(*dialog, "play", "button_play", {0, -2.85f, 0}, {4.2f, 1.6f},
                            SortingLayer::Popup, 3, [&map] { map.Btn_Play(); });
    ShellUi::Text(play->node(), "Label", "PLAY", {0.3f, 0.02f, 0}, 0.75f, SortingLayer::Popup, 4,
                  tb::Color::White(), tb::Color::Rgb(0x145a14));
    ShellUi::MakeButton(*dialog, "close", "button_close", {3.45f, 3.75f, 0}, {1.2f, 1.2f},
                        SortingLayer::Popup, 4, [&map] { map.Btn_Exit(); });
}

// Across the top: where the side panel's button goes, and the panels themselves.
void BuildMapTopBar(tb::Node& root, SizeScroll& map, float halfW) {
    ShellUi::Slot(root, "SideButtonSlot", {-halfW + 0.9f, kOrthographicSize - 0.9f, 0},
                  SortingLayer::UI);
    ShellUi::Slot(root, "Panels", {0, 0, 0}, SortingLayer::Popup);
    tb::Node* notice = ShellUi::Text(root, "Notice", "", {0, 0, 0}, 0.42f, SortingLayer::Popup, 30,
                                     tb::Color::White(), tb::Color::Rgb(0x5a0a1a));
    notice->text->visible = false;
    map.notice = notice->text.get();
}

}  // namespace

void BuildMapLevelScene(tb::Scene& scene) {
    scene.camera.orthographicSize = kOrthographicSize;
    scene.camera.background = tb::Color::Rgb(0x9ad96b);
    const float halfW = scene.camera.HalfWidth();

    auto root = std::make_unique<tb::Node>("MapRoot");
    auto* map = root->AddComponent<SizeScroll>();
    BuildMapTemplates(*root, *map);
    BuildMapContent(*root, *map);
    BuildLevelPopup(*root, *map, halfW);
    BuildMapTopBar(*root, *map, halfW);
    scene.root().AddChild(std::move(root));

    LoadingHandler* handler = BuildLoadingOverlay(scene.root(), halfW, kOrthographicSize);
    map->loading = handler->Overlay();
    map->loadingEffect = handler->Overlay()->GetComponentInChildren<LoadingEffect>();
    EnsureSoundController(scene);
}
