/*
 * Creates the opening banner and runs it through growing, holding and shrinking. BuildLevelBanner
 * makes the nodes once and hands their pointers to the component, leaving the text lines empty.
 * The first Update fills them from the level's data and starts the growth; later frames poll the
 * flow until input opens, then shrink the banner and switch its node off. Two flags, one for
 * filling and one for leaving, let each step happen once.
 */
#include "modes/level_banner.h"

#include <string>
#include <vector>

#include "board/game_constants.h"
#include "board/layers.h"
#include "engine/game_play_controller.h"
#include "modes/level_messages.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace {

constexpr float kBannerY = 0.4f;
// Over the HUD but under every dialog: a pause pressed while the banner is up covers it.
constexpr int kBannerLayer = SortingLayer::UI;
// Base of a small stack: the panel sits at 51, pictures at 52 and text at 53, so the words stay
// over what they label.
constexpr int kBannerOrder = 50;

// The returned pointer refers to the text held by the new child, so it is good only while that
// child lives.
tb::TextRenderer* Line(tb::Node& parent, const char* name, float x, float y, float size,
                       tb::Color color) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = {x, y, 0};
    node->sortingLayer = kBannerLayer;
    node->sortingOrder = kBannerOrder + 3;
    tb::TextRenderer& text = node->AddText("");
    text.size = size;
    text.color = color;
    text.outline = tb::Color::Rgb(0x5a2a12, 0.95f);
    return &text;
}

}  // namespace

// Adds children to the row and removes none, so a second call would double the icons; filled_ in
// Update keeps it to one.
void LevelBanner::FillGoalRow() {
    if (!goalRow) return;
    // The order and boss modes name pieces; the others have their count in the words.
    std::vector<const P_Goal_Object*> goals;
    for (const P_Goal_Object& goal : Contance::LIST_GOAL_OBJECT)
        if (goal.value_Goal_Object > 0) goals.push_back(&goal);
    // Four pairs still fit the 8.4 wide panel: the leftmost icon's edge is at -2.85 - 0.3 - 0.425
    // = -3.575, inside -4.2.
    if (goals.size() > kMostGoalIcons) goals.resize(kMostGoalIcons);
    // Without pieces to name, the mode's own picture.
    if (goalIcon) {
        goalIcon->picture = ModeIcon();
        // The picture and the row are both built at y -1.4, so the picture shows only when the row
        // stays empty.
        goalIcon->visible = goals.empty() && !goalIcon->picture.empty();
    }
    const float step = 1.9f;
    // Centres the row on x 0: three goals start at -1.9 and land on -1.9, 0 and 1.9. The cast
    // comes before the subtraction, so an empty list cannot wrap around.
    float x = -step * (static_cast<float>(goals.size()) - 1.f) / 2.f;
    for (const P_Goal_Object* goal : goals) {
        tb::Node* icon = goalRow->CreateChild("Goal");
        icon->localPosition = {x - 0.3f, 0, 0};
        icon->sortingLayer = kBannerLayer;
        icon->sortingOrder = kBannerOrder + 2;
        icon->AddSprite(GoalPicture(goal->object_type_Goal_Object, goal->color_Goal_Object))
            .size = {0.85f, 0.85f};
        tb::Node* count = goalRow->CreateChild("Count");
        count->localPosition = {x + 0.45f, -0.05f, 0};
        count->sortingLayer = kBannerLayer;
        count->sortingOrder = kBannerOrder + 3;
        // A boss goal's value is what each such piece takes from the boss; an order's is how
        // many pieces are wanted.
        const bool boss = ManagerGame::gameMode == ManagerGame::GameMode::BOSS_BATTLE;
        tb::TextRenderer& text =
            count->AddText((boss ? "-" : "x") + std::to_string(goal->value_Goal_Object));
        text.size = 0.42f;
        text.color = tb::Color::White();
        text.outline = tb::Color::Rgb(0x5a2a12, 0.95f);
        x += step;
    }
}

// Stays true through the shrink, because the node is switched off only when that tween completes.
bool LevelBanner::Showing() const {
    return node().activeSelf();
}

void LevelBanner::Update(float /*dt*/) {
    if (!filled_) {
        // The level and its mode are known by the first frame.
        filled_ = true;
        if (levelText) levelText->text = "LEVEL " + std::to_string(Contance::CURRENT_LEVEL);
        if (titleText) titleText->text = Contance::TITLE;
        if (goalText) goalText->text = GoalWords();
        if (hudLevel) hudLevel->text = "LEVEL " + std::to_string(Contance::CURRENT_LEVEL);
        FillGoalRow();
        node().localScale = {0, 0, 0};
        engine().tweens().Scale(node(), tb::Vec3::One(), kPopTime).SetEase(tb::Ease::OutBack);
        // The input check waits for the next frame, even when input is already open.
        return;
    }
    // Without a flow the banner stays up. Once leaving_ is set, input closing and opening again
    // does not restart the shrink.
    if (leaving_ || !flow || !flow->InputOpen()) return;
    leaving_ = true;
    tb::Node* banner = &node();
    // Input may open while the banner is still growing; the old scale tween must go first or both
    // would drive the same scale.
    engine().tweens().CancelTarget(*banner);
    engine()
        .tweens()
        .Scale(*banner, {0, 0, 0}, kPopTime)
        .SetEase(tb::Ease::InBack)
        .OnComplete([banner] { banner->SetActive(false); });
}

void BuildLevelBanner(tb::Node& root, GamePlayController& flow) {
    tb::Node* banner = root.CreateChild("StartBanner");
    banner->localPosition = {0, kBannerY, 0};
    banner->sortingLayer = kBannerLayer;
    banner->sortingOrder = kBannerOrder + 1;
    tb::SpriteRenderer& ribbon = banner->AddSprite("popup_panel");
    ribbon.size = {8.4f, 4.8f};

    tb::Node* icon = banner->CreateChild("GoalIcon");
    icon->localPosition = {0, -1.4f, 0};
    icon->sortingLayer = kBannerLayer;
    icon->sortingOrder = kBannerOrder + 2;
    // A starting picture only: FillGoalRow replaces it with the mode's own on the first Update.
    tb::SpriteRenderer& iconSprite = icon->AddSprite("map_icon_order");
    iconSprite.size = {1.1f, 1.1f};

    auto* component = banner->AddComponent<LevelBanner>();
    component->flow = &flow;
    flow.hasStartBanner = true;
    component->levelText = Line(*banner, "Level", 0, 1.45f, 0.95f, tb::Color::Rgb(0xffe066));
    component->titleText = Line(*banner, "Title", 0, 0.5f, 0.6f, tb::Color::White());
    component->goalText = Line(*banner, "Goal", 0, -0.45f, 0.46f, tb::Color::Rgb(0xfff3c4));
    component->goalIcon = &iconSprite;
    tb::Node* row = banner->CreateChild("GoalRow");
    row->localPosition = {0, -1.4f, 0};
    component->goalRow = row;
    // The HUD has to be under root before this runs, else hudLevel stays null and Update leaves
    // the HUD's number alone.
    if (tb::Node* hud = root.Find("HUD"))
        if (tb::Node* level = hud->Find("LevelNumber")) component->hudLevel = level->text.get();
}
