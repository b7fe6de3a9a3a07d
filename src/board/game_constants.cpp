/*
 * Turns a level's mode name into the current game mode and empties the static state of the level
 * being played. ResetData handles the scalar fields and ClearLists the lists; neither calls the
 * other, so a full wipe needs both.
 */
#include "board/game_constants.h"

void ManagerGame::SetGameMode(std::string_view mode) {
    if (mode.empty()) return;
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const auto first = mode.find_first_not_of(kBlanks);
    // For " popsicle " the first kept index is 1 and the last is 8, giving length 8. A text of
    // blanks alone trims to nothing and ends as order fulfilment, unlike an empty text, which
    // returned above.
    const std::string_view trimmed =
        first == std::string_view::npos
            ? std::string_view()
            : mode.substr(first, mode.find_last_not_of(kBlanks) - first + 1);

    if (trimmed == GameConstants::GAMEMODE_OREDER) {
        gameMode = GameMode::ORDER_FULFILLMENT;
    } else if (trimmed == GameConstants::GAMEMODE_BOSS) {
        gameMode = GameMode::BOSS_BATTLE;
    } else if (trimmed == GameConstants::GAMEMODE_POSICLE) {
        gameMode = GameMode::POPSICLE;
    } else if (trimmed == GameConstants::GAMEMODE_CLEAR_JUICE) {
        gameMode = GameMode::CLEAR_JUICE;
    } else {
        gameMode = GameMode::ORDER_FULFILLMENT;
    }
}

void Contance::ResetData() {
    width = 0;
    height = 0;
    SCORES = {0, 0, 0};
    SCORE = 0;
    TITLE.clear();
    MODE.clear();
    bossScripts = P_BossScripts{};
    bossMaxHealth = 0;
    popsiclesToCollect = 0;
    LIMIT = 0;
    EPISODE = 0;
    CRACK = 0;
}

void Contance::ClearLists() {
    LIST_SPAWNTABLE.clear();
    LIST_FORCEDSPAWNQUEUE.clear();
    LIST_OBJECT.clear();
    LIST_GOAL_OBJECT.clear();
    LIST_CONVEYOR_BELT.clear();
    LIST_OBJECT_CONVEYOR.clear();
    LIST_OBJECT_GRID_COLOR.clear();
    LIST_POPSICLE.clear();
    LIST_OBJECT_ICE.clear();
    LIST_OBJECT_CRACKER.clear();
    LIST_OBJECT_HONEY.clear();
    LIST_INDEX_BLOCKER.clear();
    LIST_COLOR.clear();
    LIST_COLOR_INFO_18.clear();
    LIST_OBJECT_18.clear();
    LIST_PORTAL_INFO_18.clear();
    LIST_HATDE_INFO_18.clear();
}
