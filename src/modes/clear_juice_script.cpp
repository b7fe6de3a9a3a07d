/*
 * Collects flying crackers on the character's plate and declares the win when the count runs out.
 * MoveCrackFinish clones a cracker at the cleared cell and lets it grow, CollectCracker flies it
 * to the plate, and ScaleItem counts it, refills the plate and starts the character's exit after
 * the last one. Start must run first, since it sets both the remaining count and the origin that
 * the plate's share is measured against. Each leg of the trip holds a goal delivery, so the goal
 * stays pending until the landing is counted.
 */
#include "modes/clear_juice_script.h"

#include <algorithm>
#include <memory>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/layers.h"
#include "modes/load_mode_game.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace {

constexpr float kLeaveX = -10.f;
// Sets the length of plateImg and with it the share per stage, 25 percent each.
constexpr int kPlateStages = 4;

}  // namespace

void Clear_JuiceScript::Start() {
    // The mode loader starts first and has set the level's mode.
    const bool isJuiceLevel = ManagerGame::gameMode == ManagerGame::GameMode::CLEAR_JUICE;
    if (panel) panel->SetActive(isJuiceLevel);
    leaving_ = false;
    plateStage = -1;
    // The count is static, so it outlives this object and has to be set again for each level.
    crackToCollect = Contance::CRACK;
    // Keeps the starting amount while crackToCollect falls; the difference is what the plate
    // holds.
    cookieOrigin = crackToCollect;
    if (countCrack) countCrack->text = std::to_string(crackToCollect);
    if (character) character->SetAnimation(0, std::string(Contance::NGOI), true);
}

void Clear_JuiceScript::MoveCrackFinish(Grid* grid) {
    if (!grid || !IsAwake() || ManagerGame::gameMode != ManagerGame::GameMode::CLEAR_JUICE ||
        !crackerSpaw)
        return;
    tb::Node* parent = effectParent ? effectParent : &node();
    // Ownership passes to the parent in AddChild; the raw pointer taken from there serves the
    // tweens and the timer.
    std::unique_ptr<tb::Node> made = crackerSpaw->Clone();
    made->SetActive(true);
    tb::Node* cracker = parent->AddChild(std::move(made));
    const tb::Vec3 start = grid->node().WorldPosition();
    cracker->SetWorldPosition(start);
    tb::TweenManager& tweens = engine().tweens();
    tweens.Scale(*cracker, {0.7f, 0.7f, 0.7f}, kGrowSeconds);
    // The cracker counts when it lands on the plate; the goal waits for it until then.
    engine().timers().After(
        kGrowSeconds,
        [this, cracker, start, &tweens, delivery = LoadModeGame::StartGoalDelivery()]() mutable {
            // Turns without end; it stops when ScaleItem destroys the cracker.
            tweens.RotateAround(*cracker, {0, 0, 1}, 360.f, 0.5f)
                .SetEase(tb::Ease::Linear)
                .SetLoops(-1);
            // The shrink lasts 1 s and the flight 0.9 s, so the cracker lands while still
            // shrinking.
            tweens.Scale(*cracker, {0.4f, 0.4f, 0.4f}, 1.f);
            // Read at take-off; a plate that moves during the flight is not followed.
            const tb::Vec3 end = plate ? plate->WorldPosition() : node().WorldPosition();
            CollectCracker(*cracker, start, end);
            // Released after CollectCracker has opened a delivery of its own, so there is no
            // moment between the two legs when this cracker counts as delivered.
            delivery.reset();
        },
        cracker);
}

void Clear_JuiceScript::CollectCracker(tb::Node& obj, tb::Vec3 start, tb::Vec3 end) {
    tb::Random& random = engine().random();
    // A random point to pass through gives crackers from the same cell different paths. Its height
    // lies between start and end, sorted here because the cell may be above or below the plate.
    const tb::Vec3 middle{random.Range(-2.4f, 2.4f),
                          random.Range(std::min(start.y, end.y), std::max(start.y, end.y)), 0};
    tb::Node* cracker = &obj;
    engine()
        .tweens()
        .MovePath(obj, start, middle, end, kFlightSeconds)
        .SetEase(tb::Ease::Linear)
        .OnComplete([this, cracker, delivery = LoadModeGame::StartGoalDelivery()]() mutable {
            // The count falls before the delivery is released; in the other order the goal could
            // be judged with this cracker neither in flight nor counted.
            ScaleItem(*cracker);
            delivery.reset();
        });
}

void Clear_JuiceScript::ScaleItem(tb::Node& obj) {
    AnimationStatePopsicle(character, Contance::AN_BANH, false);
    --crackToCollect;
    // More crackers than needed may land; the count then goes below zero while the text stays at
    // 0.
    if (countCrack) countCrack->text = std::to_string(std::max(crackToCollect, 0));
    obj.Destroy();
    // With an origin of 10 and 7 left, 3 are collected.
    UpgradePlate(cookieOrigin - crackToCollect);
    // leaving_ lets the exit start once, however many crackers land after the last one needed.
    if (crackToCollect >= 1 || leaving_) return;
    leaving_ = true;
    if (Bg_item) Bg_item->SetActive(false);
    Contance::GAME_WIN = true;
    AnimationWinOrLose(character, Contance::THANG, true);
    tb::Node* walker = character ? &character->node() : nullptr;
    // The win animation gets one second before the plate is hidden and the character walks left,
    // at one unit per second and unchanged height.
    engine().timers().After(
        1.f,
        [this, walker] {
            if (plate) plate->SetActive(false);
            if (!walker) return;
            character->SetAnimation(0, std::string(Contance::DI), true);
            const tb::Vec3 at = walker->WorldPosition();
            engine()
                .tweens()
                .MoveAtSpeed(*walker, {kLeaveX, at.y, 0}, 1.f)
                .SetEase(tb::Ease::Linear);
        },
        &node());
}

// Same rule as CharacterScript::FillStage, but given the collected amount. With an origin of 20
// and 4 stages, 5 collected is 25 percent, stage 0, and 6 is 30 percent, stage 1. A share that
// rounds down to 0, such as 1 of 200, gives -1.
int Clear_JuiceScript::PlateStage(int collected, int origin, int stages) {
    if (origin <= 0 || stages <= 0) return -1;
    const int p = collected * 100 / origin;
    for (int i = 0; i < stages; ++i)
        if (100 * i / stages < p && p <= 100 * (i + 1) / stages) return i;
    return -1;
}

void Clear_JuiceScript::UpgradePlate(int collected) {
    const int n = static_cast<int>(plateImg.size());
    const int stage = PlateStage(collected, cookieOrigin, n);
    // Without a stage the plate keeps its present look and does not pop.
    if (stage < 0) return;
    plateStage = stage;
    if (plate) {
        tb::Node* fill = plate->Find("Fill");
        // A plate without a "Fill" child is filled itself.
        if (!fill) fill = plate;
        if (fill->image) {
            fill->image->picture = plateImg[static_cast<size_t>(stage)];
            // Stage numbers start at 0, so stage 1 of 4 reveals 2/4, half of the picture, and the
            // last stage all of it.
            fill->image->fillAmount = static_cast<float>(stage + 1) / static_cast<float>(n);
            fill->image->visible = true;
        }
    }
    // The plate's holder pops each time the plate takes a new stage.
    if (tb::Node* holder = plate ? plate->parent() : nullptr) {
        tb::TweenManager& tweens = engine().tweens();
        // Crackers can land within one pop. Cancelling and resetting the scale makes each pop
        // start and end at size one instead of adding to the last.
        tweens.CancelTarget(*holder);
        holder->localScale = tb::Vec3::One();
        tweens.Scale(*holder, {1.15f, 1.15f, 1}, 0.12f).SetLoops(2, tb::LoopType::PingPong);
    }
}

void Clear_JuiceScript::AnimationStatePopsicle(tb::SkeletonAnimation* obj, std::string_view name,
                                               bool loop) {
    // While the same reaction plays, further landings neither restart it nor queue another return
    // to the NGOI animation.
    if (!obj || obj->CurrentAnimationName() == name) return;
    obj->SetAnimation(0, std::string(name), loop);
    obj->AddAnimation(0, std::string(Contance::NGOI), true, 0);
}

void Clear_JuiceScript::AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name,
                                           bool loop) {
    if (!obj || obj->CurrentAnimationName() == name) return;
    obj->SetAnimation(0, std::string(name), loop);
}

void Clear_JuiceScript::Clear_Juice_Lose() {
    AnimationWinOrLose(character, Contance::THUA, true);
}

// --- scene -----------------------------------------------------------------------------------

Clear_JuiceScript* BuildClearJuicePanel(tb::Node& root, tb::Node& templates) {
    // The script sits on this node, above the panel, because it is what switches the panel on and
    // off.
    tb::Node* mode = root.CreateChild("ClearJuiceMode");
    auto* script = mode->AddComponent<Clear_JuiceScript>();
    tb::Node* panel = mode->CreateChild("Panel");
    panel->SetActive(false);  // shown when a clear-juice level starts

    tb::Node* walker = panel->CreateChild("JuiceCharacter");
    walker->localPosition = {2.7f, 4.55f, 0};
    walker->sortingLayer = SortingLayer::UI;
    walker->sortingOrder = 1;
    auto* anim = walker->AddComponent<tb::SkeletonAnimation>();
    anim->skeletonName = "juice_character";
    anim->SetPicturePrefix("char_juice");
    anim->SetSize({2.0f, 2.0f});

    // The plate stands beside the character; its holder plays the plate's pop.
    tb::Node* holder = panel->CreateChild("PlateHolder");
    // Scaling the holder pops plate and fill together, as both hang below it.
    holder->localPosition = {0.7f, 4.2f, 0};
    tb::Node* plate = holder->CreateChild("Plate");
    plate->sortingLayer = SortingLayer::UI;
    plate->sortingOrder = 2;
    plate->AddSprite("juice_plate").size = {1.6f, 1.2f};
    // UpgradePlate finds this node by its name, so the two must agree.
    tb::Node* fill = plate->CreateChild("Fill");
    fill->sortingLayer = SortingLayer::UI;
    fill->sortingOrder = 3;
    tb::ImageRenderer& image = fill->AddImage("juice_fill");
    image.size = {1.6f, 1.2f};  // the juice shares the plate's canvas
    image.fill = tb::FillMethod::Vertical;
    image.visible = false;  // empty until the first cracker lands

    tb::Node* counter = panel->CreateChild("CrackerCounter");
    counter->localPosition = {-1.9f, 4.5f, 0};
    counter->sortingLayer = SortingLayer::UI;
    counter->AddSprite("layer_cracker_1").size = {0.9f, 0.9f};
    tb::Node* count = counter->CreateChild("Count");
    count->localPosition = {1.0f, 0, 0};
    count->sortingLayer = SortingLayer::UI;
    count->sortingOrder = 3;
    tb::TextRenderer& text = count->AddText("0");
    text.size = 0.7f;
    text.outline = tb::Color::Rgb(0x5a2a12, 0.9f);

    tb::Node* cracker = templates.CreateChild("FlyingCracker");
    cracker->sortingLayer = SortingLayer::Effect;
    cracker->sortingOrder = 5;
    cracker->AddSprite("layer_cracker_1").size = {0.9f, 0.9f};

    script->countCrack = &text;
    script->Bg_item = counter;
    script->item = counter;
    script->plate = plate;
    script->crackerSpaw = cracker;
    // The stages share one picture; what tells them apart is the fill amount.
    script->plateImg.assign(kPlateStages, "juice_fill");
    script->character = anim;
    script->effectParent = root.CreateChild("JuiceEffects");
    script->panel = panel;
    return script;
}
