/*
 * Runs the lucky wheel from its map icon to the saved prize. Opening the dialog resets the disc
 * and decides whether the next spin costs stars or coins; that choice sits in the static
 * stateSpins, which the icon's SetStarsCount reads when it takes the payment. A paid spin draws
 * the slot first and then computes the turn that brings this slot under the pointer, so the
 * animation never decides the prize. When the turn ends, the payment choice is renewed, the prize
 * is stored and the result is shown. The last function builds the dialog and the icon and links
 * the two.
 */
#include "shell/spins.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/ads.h"
#include "shell/all_panel.h"
#include "shell/coins.h"
#include "shell/panel_widgets.h"
#include "shell/saved_progress.h"
#include "shell/sound_controller.h"

// 0 until the wheel is first opened, 1 when stars pay, 2 when coins pay. It is static, so all
// wheels share it.
int Spins::stateSpins = 0;

namespace Wheel {

// The widths of the ranges are the odds in percent: 20, 10, 5, 10, 20, 20, 5 and 10 for slots 0 to
// 7. A draw of 33 falls in 30..34 and gives slot 2, the 50 coins. The order must match kPrizes and
// the icons array.
int SlotFor(int r) {
    if (r < 20) return 0;
    if (r < 30) return 1;
    if (r < 35) return 2;
    if (r < 45) return 3;
    if (r < 65) return 4;
    if (r < 85) return 5;
    if (r < 90) return 6;
    return 7;
}

std::string ResultText(int slot) {
    std::string amount, name, unit;
    // The slot is not checked here, so it must be 0 to 7, as SlotFor returns.
    const Prize& prize = kPrizes[static_cast<size_t>(slot)];
    if (prize.coins > 0) {
        amount = std::to_string(prize.coins);
        name = "Coins";
    } else if (prize.booster == 4) {
        amount = "3";
        unit = "items";
    } else {
        amount = "1";
        name = prize.booster == 3   ? "Breaker"
               : prize.booster == 1 ? "Row Breaker"
                                    : "Column Breaker";
        unit = "item";
    }
    return "Check it out! You've received +" + amount + " " + name + " " + unit;
}

}  // namespace Wheel

namespace {

void Click() {
    if (SoundController::sound) SoundController::sound->Click();
}

void SetEnabled(tb::Button* button, bool on) {
    if (button) button->interactable = on;
}

}  // namespace

// --- the wheel -----------------------------------------------------------------------------

bool Spins::IsOpen() const {
    return open_;
}

float Spins::SectorAngle(int slot) {
    // Each sector spans 45 degrees, and the half sector moves from its edge to its middle: slot 0
    // is centred at 22.5 and slot 7 at 337.5.
    return 45.f * static_cast<float>(slot) + 22.5f;
}

// Adds the disc's rotation to each sector's centre and picks the one nearest the top, where the
// pointer stands. On a wheel at rest slots 0 and 7 are both 22.5 degrees away, and the strict
// comparison keeps slot 0.
int Spins::SlotAtPointer() const {
    const float turned = obj ? obj->localEulerAngles.z : 0.f;
    int best = 0;
    float bestOff = 1e9f;
    for (int k = 0; k < Wheel::kSlots; ++k) {
        float off = std::fmod(SectorAngle(k) + turned, 360.f);
        if (off < 0) off += 360.f;
        // Folds the angle into the shorter way round, so 350 degrees counts as 10 from the top.
        off = std::min(off, 360.f - off);
        if (off < bestOff) {
            bestOff = off;
            best = k;
        }
    }
    return best;
}

bool Spins::ResultShown() const {
    return EffectPanel && EffectPanel->activeSelf();
}

std::string Spins::ResultMessage() const {
    return quantity ? quantity->text : std::string();
}

void Spins::ShowSpins() {
    if (!IsAwake() || !spinsobj) return;
    // The member called panel does not hide the namespace here, because a name before :: is looked
    // up only among namespaces, types and templates.
    if (panel) panel::SetDimmer(panel, true);
    spinsobj->SetActive(true);
    engine().tweens().CancelTarget(*spinsobj);
    engine().tweens().MoveLocal(*spinsobj, panel::kCentre, 0.25f).SetEase(tb::Ease::OutBack);
    // Both slots go back to 0 together with the disc's rotation in ResetSpins, and isfirst is
    // cleared for the same reason: spin() works out its turn from the last slot, which must agree
    // with where the disc really stands.
    numberItem = 0;
    oldnumberitem = 0;
    ResetSpins();
    isfirst = false;
    open_ = true;
    CheckStars();
}

void Spins::ResetSpins() {
    if (obj) {
        engine().tweens().CancelTarget(*obj);
        obj->localEulerAngles = {0, 0, 0};
    }
}

void Spins::CheckStars() {
    if (!IsAwake()) return;
    const tb::Preferences& prefs = engine().prefs();
    const int stars = prefs.GetInt(SavedKeys::kTotalStars, 0);
    // Stars are preferred: with 15 or more the spin costs stars, with 14 or fewer it costs coins.
    // Whether enough coins are owned is not asked until the payment.
    const size_t label = stars < Wheel::kSpinPrice ? 1 : 0;
    stateSpins = stars < Wheel::kSpinPrice ? 2 : 1;
    if (spinsText) spinsText->text = texts[label];
    if (spinsIcon && spinsIcon->sprite) spinsIcon->sprite->picture = textIcons[label];
    SetTexts();
}

void Spins::SetTexts() {
    const tb::Preferences& prefs = engine().prefs();
    if (starsText) starsText->text = std::to_string(prefs.GetInt(SavedKeys::kTotalStars, 0));
    if (CoinsText) CoinsText->text = std::to_string(prefs.GetInt(SavedKeys::kCoins, 0));
}

void Spins::spin() {
    if (!IsAwake() || turning_) return;
    Click();
    // Payment comes before the draw and before anything is locked, so a refused spin changes
    // nothing, closes the wheel and offers coins instead. A wheel without its icon cannot be paid
    // for and takes the same way.
    if (!spinsBT || !spinsBT->SetStarsCount()) {
        HideSpins();
        if (buyCoins) buyCoins->Show_BuyCoinsPanel();
        return;
    }
    SetTexts();
    oldnumberitem = numberItem;
    numberItem = Wheel::SlotFor(engine().random().Range(0, 100));
    for (tb::Node* effect : spins_effect)
        if (effect) effect->SetActive(true);
    SetEnabled(spinsbtn, false);
    SetEnabled(closebtn, false);
    turning_ = true;
    // Despite its name, isfirst is false before the first spin after opening and true afterwards.
    // That first spin adds 23 degrees to get from the sector line to a sector's middle; later
    // spins already start from a middle.
    const float o = isfirst ? 0.f : 23.f;
    isfirst = true;
    // Ten full turns, plus the way to the new slot, plus the rest of a turn that undoes the old
    // one. A first spin to slot 2 turns 23 + 3600 + 90 + 360 = 4073 degrees, which leaves the disc
    // at -113, half a degree past the centre at 112.5. Going on to slot 5 adds 3600 + 225 + 270 =
    // 4095, so the disc rests at -248, again half a degree past 247.5.
    const float degrees = -(o + static_cast<float>(count) * angle + 45.f * numberItem +
                            45.f * static_cast<float>(8 - oldnumberitem));
    if (obj) {
        engine()
            .tweens()
            .RotateAround(*obj, {0, 0, 1}, degrees, static_cast<float>(count))
            .SetEase(tb::Ease::OutCubic)
            .OnComplete([this] { TurnEnded(); });
    } else {
        TurnEnded();
    }
}

// Runs once per paid spin, from the tween's completion or directly when there is no disc.
// numberItem still holds the drawn slot and must not change before the prize, icon and message
// have been taken from it.
void Spins::TurnEnded() {
    turning_ = false;
    for (tb::Node* effect : spins_effect)
        if (effect) effect->SetActive(false);
    // This also rewrites the coin label with the balance before the prize; AddRewards sets it
    // again after a coin prize.
    CheckStars();
    AddRewards();
    SetEnabled(closebtn, true);
    SetEnabled(spinsbtn, true);
    if (iconsRewarded && iconsRewarded->sprite)
        iconsRewarded->sprite->picture = icons[static_cast<size_t>(numberItem)];
    const Wheel::Prize& prize = Wheel::kPrizes[static_cast<size_t>(numberItem)];
    _quantity = prize.coins > 0 ? prize.coins : prize.booster == 4 ? 3 : 1;
    if (quantity) quantity->text = Wheel::ResultText(numberItem);
    if (EffectPanel) EffectPanel->SetActive(true);
    if (dimmer) panel::SetDimmer(dimmer, true);
}

void Spins::AddRewards() {
    tb::Preferences& prefs = engine().prefs();
    const Wheel::Prize& prize = Wheel::kPrizes[static_cast<size_t>(numberItem)];
    if (prize.coins > 0) {
        rewardCoins = prize.coins;
        // With an ads instance the coins go through its addCoin; the direct write to the
        // preferences is for running without one.
        if (ads::instance) {
            ads::instance->addCoin(prize.coins);
        } else {
            prefs.SetInt(SavedKeys::kCoins, prefs.GetInt(SavedKeys::kCoins, 0) + prize.coins);
            prefs.Flush();
        }
        if (CoinsText) CoinsText->text = std::to_string(prefs.GetInt(SavedKeys::kCoins, 0));
        return;
    }
    for (int booster = 1; booster <= 3; ++booster) {
        // Booster 4 passes for all three kinds, so slot 6 adds one each to numberitem1,
        // numberitem2 and numberitem3, while slot 5 adds one to numberitem3 alone.
        if (prize.booster != 4 && prize.booster != booster) continue;
        const std::string key = "numberitem" + std::to_string(booster);
        prefs.SetInt(key, prefs.GetInt(key, 0) + 1);
    }
    prefs.Flush();
}

// Only puts the result away. The prize was already stored when the wheel stopped, so nothing is
// granted here, and the wheel stays open for another spin.
void Spins::Claim() {
    Click();
    if (EffectPanel) EffectPanel->SetActive(false);
    if (dimmer) dimmer->SetActive(false);
}

void Spins::HideSpins() {
    if (!IsAwake() || !spinsobj) return;
    if (turning_) return;  // the close button is off while the wheel turns
    if (obj) engine().tweens().CancelTarget(*obj);
    tb::Node* dialog = spinsobj;
    engine().tweens().CancelTarget(*dialog);
    engine().tweens().MoveLocal(*dialog, panel::kUp, 0.25f).SetEase(tb::Ease::OutBack);
    // The delay equals the length of the slide, so the dialog stays visible while it moves out.
    // The callback holds the dialog itself and does not touch this component.
    engine().timers().After(
        0.25f, [dialog] { dialog->SetActive(false); }, dialog);
    if (panel) panel->SetActive(false);
    // The wheel counts as closed at once, while the dialog is still sliding away.
    open_ = false;
}

// --- the map icon --------------------------------------------------------------------------

void SpinsBT::Start() {
    stars = engine().prefs().GetInt(SavedKeys::kTotalStars, 0);
    if (starsCount) starsCount->text = std::to_string(stars);
    if (!spins) return;
    tb::Node* icon = spins;
    tb::Engine& eng = engine();
    // Every seven seconds the disc makes three full turns (1080 degrees) in three seconds, leaving
    // about four at rest. The angle is set to zero first so that each round starts from the same
    // position.
    eng.timers().Every(
        7.f,
        [icon, &eng] {
            eng.tweens().CancelTarget(*icon);
            icon->localEulerAngles = {0, 0, 0};
            eng.tweens().Rotate(*icon, {0, 0, -1080}, 3.f).SetEase(tb::Ease::OutCubic);
        },
        -1, icon);
}

void SpinsBT::ShowSpins() {
    Click();
    if (wheel) wheel->ShowSpins();
}

// Takes the price by the state CheckStars chose when the wheel opened or last stopped. Balances
// are read afresh from the preferences, and the new one is saved before true is returned, so the
// caller may start the spin at once.
bool SpinsBT::SetStarsCount() {
    if (!IsAwake()) return false;
    tb::Preferences& prefs = engine().prefs();
    if (Spins::stateSpins == 2) {
        const int coins = prefs.GetInt(SavedKeys::kCoins, 0);
        // At least one coin must remain: 16 coins pay and leave 1, while 15 are refused.
        if (coins < Wheel::kSpinPrice + 1) return false;
        prefs.SetInt(SavedKeys::kCoins, coins - Wheel::kSpinPrice);
        prefs.Flush();
        if (wheel && wheel->CoinsText) wheel->CoinsText->text = std::to_string(coins - 15);
        return true;
    }
    if (Spins::stateSpins == 1) {
        stars = prefs.GetInt(SavedKeys::kTotalStars, 0);
        // The wheel said stars; should they have gone meanwhile, nothing is taken.
        if (stars < Wheel::kSpinPrice) return false;
        stars -= Wheel::kSpinPrice;
        if (starsCount) starsCount->text = std::to_string(stars);
        prefs.SetInt(SavedKeys::kTotalStars, stars);
        prefs.Flush();
        if (wheel && wheel->starsText) wheel->starsText->text = std::to_string(stars);
        return true;
    }
    // Reached while stateSpins is still 0, that is, before any wheel has been opened.
    return false;
}

// --- building ------------------------------------------------------------------------------

Spins* BuildWheel(tb::Node& panels, tb::Node& buttons, tb::Vec3 at, tb::Node* dimmer,
                  BuyCoinsController* buyCoins) {
    // Base of the drawing order. The wheel's own parts use up to +5, the result's shade +8 and its
    // contents +10 to +13, so the result covers the wheel; the map icon stays below at 97 to 99.
    constexpr int kOrder = 130;
    tb::Node* holder = panels.CreateChild("Wheel");
    tb::Node* dialog = holder->CreateChild("SpinsDialog");
    dialog->localPosition = panel::kUp;
    dialog->SetActive(false);
    // The component sits on the holder, not on the dialog, which is switched off while the wheel
    // is closed.
    auto* wheel = holder->AddComponent<Spins>();
    wheel->spinsobj = dialog;
    // Mind the names: the dimmer parameter, the shade behind the whole wheel, becomes the member
    // panel, while the member dimmer is the result's own shade made further down.
    wheel->panel = dimmer;
    wheel->buyCoins = buyCoins;

    panel::Picture(*dialog, "Board", "popup_panel", {0, -0.2f, 0}, {8.6f, 12.4f}, kOrder);
    panel::Picture(*dialog, "Ribbon", "popup_ribbon", {0, 5.7f, 0}, {6.6f, 1.6f}, kOrder + 1);
    panel::Label(*dialog, "Title", "Lucky Wheel", {0, 5.75f, 0}, 0.62f, kOrder + 2);
    // The banked stars and the coins.
    panel::Picture(*dialog, "StarIcon", "ui_star", {-2.6f, 4.4f, 0}, {0.8f, 0.8f}, kOrder + 1);
    wheel->starsText = panel::Label(*dialog, "Stars", "0", {-1.7f, 4.4f, 0}, 0.5f, kOrder + 2);
    panel::Picture(*dialog, "CoinIcon", "ui_coin", {1.2f, 4.4f, 0}, {0.8f, 0.8f}, kOrder + 1);
    wheel->CoinsText = panel::Label(*dialog, "Coins", "0", {2.1f, 4.4f, 0}, 0.5f, kOrder + 2);

    tb::Node* disc =
        panel::Picture(*dialog, "WheelDisc", "wheel_disc", {0, 0.6f, 0}, {6.8f, 6.8f}, kOrder + 2);
    wheel->obj = disc;
    // The prize pictures ride on the wheel, one a sector, counter-clockwise from the top; at
    // rest the pointer stands on the line between the first and the last, and a spin's first
    // turn carries the extra half sector that brings the prize's middle under it.
    for (int k = 0; k < Wheel::kSlots; ++k) {
        const float degrees = Spins::SectorAngle(k);
        const float a = degrees * 3.14159265f / 180.f;
        // Angles run counter-clockwise from the top, hence the minus on the sine. Slot 0 at 22.5
        // degrees lands at about (-0.86, 2.08), just left of the top.
        const tb::Vec3 spot{-2.25f * std::sin(a), 2.25f * std::cos(a), 0};
        tb::Node* icon =
            panel::Picture(*disc, "Prize" + std::to_string(k), wheel->icons[static_cast<size_t>(k)],
                           spot, {1.0f, 1.0f}, kOrder + 3);
        // The tilt equals the sector's angle, so a picture stands upright when the disc has
        // brought it to the top: slot 2 is tilted by 112.5 and the disc then turned by about
        // -112.5.
        icon->localEulerAngles = {0, 0, degrees};
        const Wheel::Prize& prize = Wheel::kPrizes[static_cast<size_t>(k)];
        if (prize.coins > 0)
            panel::Label(*icon, "Amount", std::to_string(prize.coins), {0, -0.55f, 0}, 0.36f,
                         kOrder + 4);
    }
    panel::Picture(*dialog, "Hub", "ui_badge", {0, 0.6f, 0}, {1.3f, 1.3f}, kOrder + 4);
    wheel->btn_control_spn =
        panel::Picture(*dialog, "Pointer", "wheel_pointer", {0, 4.0f, 0}, {0.9f, 1.2f}, kOrder + 5);
    for (int i = 0; i < 2; ++i) {
        tb::Node* glow = panel::Picture(*dialog, "Sparkle" + std::to_string(i), "fx_spark",
                                        {i ? 3.2f : -3.2f, 3.6f, 0}, {1.2f, 1.2f}, kOrder + 5);
        glow->SetActive(false);
        wheel->spins_effect.push_back(glow);
    }

    tb::Button* spinButton =
        panel::MakeButton(*dialog, "spin", "button_gold", {0, -4.0f, 0}, {3.8f, 1.5f}, kOrder + 2,
                          [wheel] { wheel->spin(); });
    wheel->spinsbtn = spinButton;
    // Label and payment picture are placeholders until CheckStars fills them at each opening.
    wheel->spinsText =
        panel::Label(spinButton->node(), "Label", "", {-0.35f, 0.05f, 0}, 0.48f, kOrder + 3);
    wheel->spinsIcon = panel::Picture(spinButton->node(), "Pay", "ui_star", {1.25f, 0.05f, 0},
                                      {0.6f, 0.6f}, kOrder + 3);
    wheel->closebtn = panel::MakeButton(*dialog, "spins_close", "button_close", {3.75f, 5.7f, 0},
                                        {1.2f, 1.2f}, kOrder + 3, [wheel] {
                                            // The click is played here and not in HideSpins,
                                            // because spin() also calls HideSpins after a refused
                                            // payment and has clicked already.
                                            Click();
                                            wheel->HideSpins();
                                        });

    // The result dialog above the wheel.
    tb::Node* shade = panel::Dimmer(*dialog, "ResultShade", kOrder + 8);
    wheel->dimmer = shade;
    tb::Node* result = dialog->CreateChild("EffectPanel");
    result->SetActive(false);
    wheel->EffectPanel = result;
    panel::Picture(*result, "Board", "ui_panel", {0, 0.3f, 0}, {7.4f, 5.2f}, kOrder + 10);
    panel::Picture(*result, "Burst", "fx_burst", {0, 1.3f, 0}, {3.0f, 3.0f}, kOrder + 11);
    wheel->iconsRewarded =
        panel::Picture(*result, "Prize", "ui_coin", {0, 1.3f, 0}, {1.7f, 1.7f}, kOrder + 12);
    wheel->quantity = panel::Label(*result, "Message", "", {0, -0.5f, 0}, 0.34f, kOrder + 12);
    tb::Button* claim = panel::MakeButton(*result, "spins_claim", "button_gold", {0, -1.6f, 0},
                                          {3.0f, 1.3f}, kOrder + 12, [wheel] { wheel->Claim(); });
    panel::Label(claim->node(), "Label", "Claim", {0, 0.05f, 0}, 0.48f, kOrder + 13);

    // The icon on the map.
    tb::Button* open = panel::MakeButton(buttons, "spins", "", at, {1.3f, 1.3f}, 97, [] {});
    // Zero alpha hides the button's own sprite, and the disc added as its child is what the player
    // sees.
    open->node().sprite->color = tb::Color{1, 1, 1, 0};
    auto* icon = open->node().AddComponent<SpinsBT>();
    // The disc turns now and then to catch the eye; the button and its count stay put.
    icon->spins = panel::Picture(open->node(), "Disc", "wheel_disc", {0, 0, 0}, {1.3f, 1.3f}, 98);
    icon->wheel = wheel;
    icon->starsCount = panel::Label(open->node(), "Stars", "0", {0, -0.75f, 0}, 0.34f, 99);
    open->onClick = [icon] { icon->ShowSpins(); };
    // The link back is needed for paying: without it spin() treats each spin as unpaid.
    wheel->spinsBT = icon;
    return wheel;
}
