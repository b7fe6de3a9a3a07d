/*
 * Turns the popup's own label back into a number when the popup is hidden.
 */
#include "shell/preplay_popup.h"

#include <charconv>

#include "board/game_constants.h"

void PreplayPopup::Awake() {
    if (Number_Level) return;
    if (tb::Node* number = node().Find("Dialog/Ribbon/Number"); number && number->text)
        Number_Level = number->text.get();
}

bool PreplayPopup::ParseLevel(std::string_view text, int& level) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or plus sign; "12a" stops early and "0" fails the range
    // test, so `level` stays untouched.
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return false;
    level = value;
    return true;
}

void PreplayPopup::OnHidden() {
    int level = 0;
    if (Number_Level && ParseLevel(Number_Level->text, level)) Contance::CURRENT_LEVEL = level;
}
