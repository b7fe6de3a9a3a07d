#include "modes/level_banner.h"

#include <string>

#include "board/game_constants.h"
#include "board/layers.h"
#include "engine/game_play_controller.h"
#include "modes/level_messages.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace {

constexpr float kBannerY = 0.4f;

tb::TextRenderer* Line(tb::Node& parent, const char* name, float x, float y, float size,
                       tb::Color color) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = {x, y, 0};
    node->sortingLayer = SortingLayer::Popup;
    node->sortingOrder = 3;
    tb::TextRenderer& text = node->AddText("");
    text.size = size;
    text.color = color;
    text.outline = tb::Color::Rgb(0x5a2a12, 0.95f);
    return &text;
}

}  // namespace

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
        if (goalIcon) goalIcon->picture = ModeIcon();
        node().localScale = {0, 0, 0};
        engine().tweens().Scale(node(), tb::Vec3::One(), kPopTime).SetEase(tb::Ease::OutBack);
        return;
    }
    if (leaving_ || !flow || !flow->InputOpen()) return;
    leaving_ = true;
    tb::Node* banner = &node();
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
    banner->sortingLayer = SortingLayer::Popup;
    banner->sortingOrder = 1;
    tb::SpriteRenderer& ribbon = banner->AddSprite("popup_panel");
    ribbon.size = {8.4f, 4.2f};

    tb::Node* icon = banner->CreateChild("GoalIcon");
    icon->localPosition = {-2.9f, -1.05f, 0};
    icon->sortingLayer = SortingLayer::Popup;
    icon->sortingOrder = 2;
    tb::SpriteRenderer& iconSprite = icon->AddSprite("map_icon_order");
    iconSprite.size = {1.2f, 1.2f};

    auto* component = banner->AddComponent<LevelBanner>();
    component->flow = &flow;
    flow.hasStartBanner = true;
    component->levelText = Line(*banner, "Level", 0, 1.15f, 0.95f, tb::Color::Rgb(0xffe066));
    component->titleText = Line(*banner, "Title", 0, 0.1f, 0.6f, tb::Color::White());
    component->goalText = Line(*banner, "Goal", 0.6f, -1.05f, 0.46f, tb::Color::Rgb(0xfff3c4));
    component->goalIcon = &iconSprite;
}
