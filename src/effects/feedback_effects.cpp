// The words and numbers the board shows as the player scores: points rising from a clear and
// praise for long cascades and combinations. Both are pooled under the effects root and run
// on the virtual clock through tweens.
#include <algorithm>
#include <string>

#include "board/layers.h"
#include "effects/effect_controller.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace {

constexpr float kFloatRise = 0.9f;
constexpr float kFloatSize = 0.55f;
constexpr float kPraiseSize = 1.1f;
constexpr float kPraiseGrow = 0.25f;
constexpr float kPraiseFade = 0.35f;
constexpr tb::Vec3 kPraiseAt{0, 0.2f, 0};

}  // namespace

// A pass count without a word gives an empty view, and Praise ignores an empty word, so callers
// can hand the result straight on. The views point at literals and stay valid after the call.
std::string_view EffectController::PraiseForCascade(int passes) {
    switch (passes) {
        case 2:
            return "Sweet!";
        case 3:
            return "Tasty!";
        case 4:
            return "Delicious!";
        case 6:
            return "Divine!";
        default:
            return "";
    }
}

// Handed to TakeReady as a plain function pointer, so it can use no controller state. The node
// stays active here; FloatPoints fills in the text, colour and place on each use.
std::unique_ptr<tb::Node> EffectController::MakeFloaterNode() {
    auto made = std::make_unique<tb::Node>("Points");
    made->sortingLayer = SortingLayer::Effect;
    made->sortingOrder = 50;
    tb::TextRenderer& text = made->AddText("");
    text.size = kFloatSize;
    text.outline = tb::Color::Rgb(0x5a2a12, 0.95f);
    return made;
}

// Tries three sources in turn: a hidden floater, a new one while under the cap, and last the one
// with the lowest serial, even if it is still showing. The pointer leads into floaters_, so use it
// at once and don't hold it across a call that may grow the list.
EffectController::Floater* EffectController::TakeFloater() {
    tb::Node* root = FindEffectsRoot();
    if (!root) return nullptr;
    for (Floater& floater : floaters_)
        if (!floater.node->activeSelf()) return &floater;
    if (floaters_.size() < kMaxFloatingPoints) {
        Floater floater;
        // The root owns the node; the floater only points at it.
        floater.node = root->AddChild(TakeReady(readyFloaters_, &MakeFloaterNode));
        floaters_.push_back(floater);
        return &floaters_.back();
    }
    // All in the air: the oldest makes way.
    return &*std::min_element(
        floaters_.begin(), floaters_.end(),
        [](const Floater& a, const Floater& b) { return a.serial < b.serial; });
}

void EffectController::FloatPoints(tb::Vec3 worldPosition, int points) {
    if (points <= 0 || !IsAwake()) return;
    Floater* floater = TakeFloater();
    if (!floater) return;
    // Stamped on each use, not just at creation, so the lowest serial is the number shown longest
    // ago.
    floater->serial = ++serial_;
    tb::Node* node = floater->node;
    tb::TweenManager& tweens = engine().tweens();
    // A floater taken while still in the air has its old move and fade pending. Left running, that
    // fade would hide the node partway through the new number.
    tweens.CancelTarget(*node);
    node->SetActive(true);
    node->SetWorldPosition(worldPosition);
    node->localScale = tb::Vec3::One();
    node->text->text = "+" + std::to_string(points);
    // Set again on each use because the last fade took the alpha down to zero.
    node->text->color = tb::Color::Rgb(0xfff6c8);
    tweens.Move(*node, worldPosition + tb::Vec3{0, kFloatRise, 0}, kFloatSeconds)
        .SetEase(tb::Ease::OutQuad);
    // Solid for the first half and fading through the second, so the fade ends together with the
    // rise. Hiding the node is also what marks it free for TakeFloater.
    tweens.Fade(*node, 0.f, kFloatSeconds * 0.5f).SetDelay(kFloatSeconds * 0.5f).OnComplete([node] {
        node->SetActive(false);
    });
}

// The floaters hold plain pointers to nodes the root owns, so the pool is checked before they are
// followed.
int EffectController::FloatingPointsShown() const {
    if (!PoolAlive()) return 0;
    return static_cast<int>(std::count_if(floaters_.begin(), floaters_.end(),
                                          [](const Floater& f) { return f.node->activeSelf(); }));
}

// Made hidden, so PraiseShown reports nothing until the first word is shown.
std::unique_ptr<tb::Node> EffectController::MakePraiseNode() {
    auto made = std::make_unique<tb::Node>("Praise");
    made->sortingLayer = SortingLayer::Effect;
    made->sortingOrder = 60;
    tb::TextRenderer& text = made->AddText("");
    text.size = kPraiseSize;
    text.outline = tb::Color::Rgb(0x8a2b0e, 1.f);
    text.text.reserve(kPraiseRoom);
    made->SetActive(false);
    return made;
}

tb::Node* EffectController::PraiseNode() {
    tb::Node* root = FindEffectsRoot();
    if (!root) return nullptr;
    // One node serves every word, so a new word replaces the one on screen instead of stacking
    // over it.
    if (!praise_) praise_ = root->AddChild(TakeReady(readyPraise_, &MakePraiseNode));
    return praise_;
}

void EffectController::Praise(std::string_view word) {
    if (word.empty() || !IsAwake()) return;
    tb::Node* node = PraiseNode();
    if (!node) return;
    tb::TweenManager& tweens = engine().tweens();
    // Stops the previous word's fade from hiding this one.
    tweens.CancelTarget(*node);
    node->SetActive(true);
    node->SetWorldPosition(kPraiseAt);
    node->localScale = {0.3f, 0.3f, 1};
    // Assigning into the existing string uses the room reserved in MakePraiseNode.
    node->text->text.assign(word);
    node->text->color = tb::Color::Rgb(0xffe066);
    tweens.Scale(*node, tb::Vec3::One(), kPraiseGrow).SetEase(tb::Ease::OutBack);
    // Held long enough to read, then a quick fade.
    tweens.Fade(*node, 0.f, kPraiseFade).SetDelay(kPraiseSeconds - kPraiseFade).OnComplete([node] {
        node->SetActive(false);
    });
}

// The pool check comes first because praise_ is a plain pointer to a node the root owns.
std::string EffectController::PraiseShown() const {
    if (!PoolAlive() || !praise_ || !praise_->activeSelf() || !praise_->text) return "";
    return praise_->text->text;
}
