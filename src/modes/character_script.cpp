/*
 * Takes one customer through its visit as a chain of tweens and timers. InputOrder starts the walk
 * and, in parallel, the delayed glass; the end of the walk leads to ArriveAtCounter, which sets
 * actived and pops the bubble. OutPutOrder plays "win", waits timeWin, walks the customer off and
 * destroys its node. The setters draw through pointers that Awake looks up, so they belong after
 * it, and a part that was not found is skipped.
 */
#include "modes/character_script.h"

#include <string>

#include "effects/effect_controller.h"
#include "platform/engine.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

// The position here is the index into spriteColor and into the first six entries of spriteCandy,
// so the three orders must change together.
constexpr std::array<std::string_view, 6> kColourOrder = {"blue",   "green", "orange",
                                                          "purple", "red",   "yellow"};
// Same order as spriteObject, which is indexed by the position found here.
constexpr std::array<std::string_view, 6> kObjectOrder = {"honey",     "muffin", "cow",
                                                          "coconut_2", "yogurt", "hatde"};

// Returns -1 for a name outside the list; callers must test for it before the cast to size_t,
// where it would become a huge index.
template <size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

void ShowPicture(tb::SpriteRenderer* sprite, const std::string& picture) {
    if (!sprite) return;
    sprite->picture = picture;
    sprite->visible = true;
}

// The glass's wobble and pop; cancelled with the glass's other tweens.
constexpr float kGlassWobbleScale = 1.15f;
constexpr float kGlassWobbleTime = 0.12f;
constexpr float kGlassPopFrom = 0.4f;
constexpr float kGlassPopTime = 0.3f;
constexpr int kEntriesAhead = 4;     // the shown, its replacement, a queued idle, one more
constexpr size_t kFlyingAhead = 16;  // pieces on their way to one order at once

}  // namespace

void CharacterScript::Awake() {
    order = this;
    // Cleared before the lookup so that a missing part ends up null instead of keeping a pointer
    // carried over by the copy.
    skeAnimation = nullptr;
    if (tb::Node* body = node().Find("Body"))
        skeAnimation = body->GetComponent<tb::SkeletonAnimation>();
    Bg_item = node().Find("Bubble");
    _sprite = nullptr;
    if (tb::Node* icon = node().Find("Bubble/Icon"); icon && icon->sprite)
        _sprite = icon->sprite.get();
    textnumber = node().Find("Bubble/Count");
    txtvalue = textnumber && textnumber->text ? textnumber->text.get() : nullptr;
    itemFinish = node().Find("Bubble/Done");
    // OutPutOrder waits this long before the walk off; without a skeleton the field keeps its
    // value, zero by default.
    if (skeAnimation) timeWin = skeAnimation->Duration("win");
    // An order's animations change as it walks in, is served and leaves, and the pieces flying
    // to it are followed: room for both is made now, not while it is served.
    if (skeAnimation) skeAnimation->ReserveEntries(kEntriesAhead);
    listEffect.reserve(kFlyingAhead);
}

// UpgradeGlass compares this count with originValue, so both must be up to date before the glass
// is redrawn.
void CharacterScript::SetValue(int value) {
    _value = value;
    if (txtvalue) txtvalue->text = std::to_string(value);
}

void CharacterScript::SetName(std::string_view key) {
    key_ = std::string(key);
    node().SetName("Goal " + key_);
}

void CharacterScript::SetSprite(std::string_view kind, std::string_view colour) {
    if (kind == "match_object") {
        const int index = IndexOf(kColourOrder, colour);
        if (index >= 0) ShowPicture(_sprite, spriteColor[static_cast<size_t>(index)]);
    } else if (kind == "candy") {
        // "any" is not in kColourOrder; it takes the seventh picture, index 6, which spriteCandy
        // has and spriteColor does not.
        const int index = colour == "any" ? 6 : IndexOf(kColourOrder, colour);
        if (index >= 0) ShowPicture(_sprite, spriteCandy[static_cast<size_t>(index)]);
    } else {
        const int index = IndexOf(kObjectOrder, kind);
        if (index >= 0) ShowPicture(_sprite, spriteObject[static_cast<size_t>(index)]);
    }
}

void CharacterScript::SetDrawOrder(int drawOrder) {
    if (tb::Node* body = node().Find("Body")) body->sortingOrder = drawOrder;
}

void CharacterScript::AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name,
                                         bool loop) {
    // Setting the animation that already plays would start it over, so repeated calls leave a
    // running walk undisturbed.
    if (!obj || obj->CurrentAnimationName(0) == name) return;
    obj->SetAnimation(0, std::string(name), loop);
}

void CharacterScript::AnimationHit(tb::SkeletonAnimation* obj, std::string_view name, bool loop) {
    if (!obj) return;
    obj->SetAnimation(0, std::string(name), loop);
    obj->AddAnimation(0, "idle", true, 0.f);
}

void CharacterScript::InputOrder(tb::Vec3 slot) {
    if (!IsAwake()) return;
    tb::Engine& eng = engine();
    SetDrawOrder(kOrderWalking);
    AnimationWinOrLose(skeAnimation, "walk", true);
    eng.tweens()
        .MoveAtSpeed(node(), slot, kWalkInSpeed)
        .SetEase(tb::Ease::Linear)
        .OnComplete([this] { ArriveAtCounter(); });
    // Runs beside the walk, not after it: the glass appears after half a second wherever the
    // customer is, about one unit along at speed 2.
    eng.timers().After(
        kGlassShowDelay,
        [this] {
            // Tested when the timer fires, so a glass assigned during the delay is still shown.
            if (!Glass) return;
            Glass->SetActive(true);
            if (SoundController::sound) SoundController::sound->Play("order");
            GlassStartAnimation(*Glass);
        },
        &node());
}

void CharacterScript::ArriveAtCounter() {
    AnimationHit(skeAnimation, "idle", false);
    actived = true;
    SetDrawOrder(kOrderActive);
    if (!Bg_item) return;
    Bg_item->SetActive(true);
    // The bubble pops: up, a short hold, back to its size.
    tb::TweenManager& tweens = engine().tweens();
    // The scale before the pop is the one to return to. The lambda keeps the bubble and this size
    // rather than the customer, and reaches the engine through the bubble's scene. Up 0.1 s, hold
    // 0.1 s and back 0.1 s make 0.3 s.
    const tb::Vec3 size = Bg_item->localScale;
    tb::Node* bubble = Bg_item;
    tweens.Scale(*bubble, size * kBubblePopScale, kBubblePopTime).OnComplete([bubble, size] {
        if (tb::Scene* scene = bubble->scene())
            scene->engine().tweens().Scale(*bubble, size, kBubblePopTime).SetDelay(kBubblePopTime);
    });
}

void CharacterScript::OutPutOrder() {
    if (!IsAwake()) return;
    SetDrawOrder(kOrderWalking);
    // An unfinished order leaves with its count still showing, though "win" plays in both cases.
    if (finish) {
        if (itemFinish) itemFinish->SetActive(true);
        if (textnumber) textnumber->SetActive(false);
    }
    if (skeAnimation) skeAnimation->SetAnimation(0, "win", false);
    engine().timers().After(
        timeWin,
        [this] {
            if (Bg_item) Bg_item->SetActive(false);
            AnimationWinOrLose(skeAnimation, "walk", true);
            // Read after the celebration, so the walk starts from where the customer stands then.
            // Five units at speed 5 take one second, after which the node is destroyed.
            tb::Vec3 away = node().WorldPosition();
            away.x -= kWalkOutDistance;
            engine()
                .tweens()
                .MoveAtSpeed(node(), away, kWalkOutSpeed)
                .SetEase(tb::Ease::Linear)
                .OnComplete([this] { node().Destroy(); });
        },
        &node());
}

int CharacterScript::FillStage(int originValue, int value, int spriteCount) {
    if (originValue <= 0 || spriteCount <= 0) return -1;
    // Whole percent, rounded down. With 10 wanted, 7 left and 4 sprites, 30 is served; stage 0
    // ends at 25 and stage 1 covers 26 to 50, so the result is 1.
    const int served = (originValue - value) * 100 / originValue;
    for (int k = 0; k < spriteCount; ++k) {
        // The upper bound belongs to the stage and the lower does not, so neighbouring stages
        // neither overlap nor leave a gap. Nothing served, or more than 100 percent, matches no
        // stage and gives -1.
        if (100 * k / spriteCount < served && served <= 100 * (k + 1) / spriteCount) return k;
    }
    return -1;
}

void CharacterScript::UpgradeGlass() {
    if (!Glass) return;
    const int stage = FillStage(originValue, _value, static_cast<int>(SpriteGlass.size()));
    // Without a stage the picture stays as it was, but the glass still wobbles below.
    if (stage >= 0) {
        const std::string& picture = SpriteGlass[static_cast<size_t>(stage)];
        // A muffin glass keeps its base picture and shows the stage on its second child, which is
        // switched on here; other glasses swap the picture of the first child.
        if (IsMuffinOrder()) {
            if (tb::Node* extra = Glass->Child(1)) {
                extra->SetActive(true);
                if (extra->sprite) ShowPicture(extra->sprite.get(), picture);
            }
        } else if (tb::Node* image = Glass->Child(0); image && image->sprite) {
            image->sprite->picture = picture;
        }
    }
    GlassAnimation(*Glass);
}

void CharacterScript::DestroyEffects() {
    EffectController* effects = EffectController::effectController;
    for (FlyingItem& item : listEffect) {
        // The life token is tested first because the raw pointer may dangle once it has expired.
        if (item.life.expired() || !item.node || item.node->IsDestroyed()) continue;
        if (effects) {
            // Its chime would not sound for a destroyed item; a spare must not keep it either.
            if (IsAwake()) engine().timers().CancelOwner(*item.node);
            effects->GiveBackNode(*item.node);
        } else {
            item.node->Destroy();
        }
    }
    // The nodes go at the end of the frame; keeping them listed would leave dangling entries.
    listEffect.clear();
}

void CharacterScript::GlassStartAnimation(tb::Node& glass) {
    tb::Scene* scene = glass.scene();
    if (!scene) return;
    tb::TweenManager& tweens = scene->engine().tweens();
    // A scale tween still running on the glass would compete with the pop for localScale.
    tweens.CancelTarget(glass);
    glass.localScale = tb::Vec3::One() * kGlassPopFrom;
    tweens.Scale(glass, tb::Vec3::One(), kGlassPopTime).SetEase(tb::Ease::OutBack);
}

void CharacterScript::GlassAnimation(tb::Node& glass) {
    tb::Scene* scene = glass.scene();
    if (!scene) return;
    tb::TweenManager& tweens = scene->engine().tweens();
    tweens.CancelTarget(glass);
    // A cancelled tween can leave the glass partly scaled, and the ping-pong would then return to
    // that size. Two loops of 0.12 s go up to 1.15 and back to 1.
    glass.localScale = tb::Vec3::One();
    tweens.Scale(glass, tb::Vec3::One() * kGlassWobbleScale, kGlassWobbleTime)
        .SetLoops(2, tb::LoopType::PingPong);
}
