/*
 * Plays a game headless from a script and prints its state as lines of JSON. RunSimCommand reads
 * the options, prepares a GameSession with its clock, preferences and optional recorder, and gives
 * each script line to a ScriptRunner, which acts only on what ParseScriptLine has accepted. Dump
 * collects the printed state from the session, the saved preferences and the game's static values,
 * using one small function for each part. DumpText hands the same text to the recorder and to
 * playback. Seed, frame time and starting clock are settled before the scene opens, so that a
 * script can be repeated.
 */
#include "tools/sim.h"

#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "board/game_constants.h"
#include "board/grid.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "modes/booster.h"
#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/count_star_level.h"
#include "modes/load_mode_game.h"
#include "modes/popsicle_controller.h"
#include "modes/popup_game.h"
#include "pieces/conveyor.h"
#include "pieces/sugar.h"
#include "pieces/tile.h"
#include "pieces/tile_hooks.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/social_client.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "shell/ads.h"
#include "shell/all_button.h"
#include "shell/all_panel.h"
#include "shell/daily_reward.h"
#include "shell/introduction.h"
#include "shell/level_map.h"
#include "shell/loading.h"
#include "shell/popup_start.h"
#include "shell/saved_progress.h"
#include "shell/scenes.h"
#include "shell/social.h"
#include "shell/spins.h"
#include "shell/tips.h"
#include "tools/game_session.h"
#include "tools/replay.h"

namespace {

using Json = nlohmann::ordered_json;

std::string_view GameStateName(ManagerGame::GameState state) {
    switch (state) {
        case ManagerGame::GameState::NOT_RUNNING:
            return "NOT_RUNNING";
        case ManagerGame::GameState::LOADING:
            return "LOADING";
        case ManagerGame::GameState::STARTUP:
            return "STARTUP";
        case ManagerGame::GameState::PLAYING:
            return "PLAYING";
        case ManagerGame::GameState::PAUSED:
            return "PAUSED";
        case ManagerGame::GameState::WIN:
            return "WIN";
        case ManagerGame::GameState::LOSE:
            return "LOSE";
    }
    // Reached only by a value that is not listed above. Without a default label, a compiler can
    // warn when a new state has no name here.
    return "UNKNOWN";
}

// Game time printed to the microsecond, so that float noise never shows in the output.
double Rounded(double seconds) {
    // For example, 1.23333334 becomes 1.233333.
    return std::round(seconds * 1e6) / 1e6;
}

// --- belts, portals and the sugar family ---------------------------------------------------------

Json ConveyorOf(const Grid& grid) {
    // Returning nullptr makes a JSON null, so the cell keeps its key and a reader sees that there
    // is no belt. Several functions below answer "nothing here" in this way.
    if (!grid.hasConveyor || !grid.conveyor) return nullptr;
    return {{"direction", Conveyor::DirectionName(grid.conveyor->conveyorDirection)},
            {"shape", Conveyor::TypeName(grid.conveyor->conveyorType)}};
}

Json PortalOf(const Grid& grid) {
    if (!grid.portal) return nullptr;
    const Portal& portal = *grid.portal;
    // Stays null for a portal without a match, or whose match stands on no cell; otherwise it is
    // the partner's column and row.
    Json partner = nullptr;
    if (portal.portalMatched && portal.portalMatched->grid)
        partner =
            Json::array({portal.portalMatched->grid->Column(), portal.portalMatched->grid->Row()});
    return {{"type", portal.portalType == Portal::INTLET ? "inlet" : "outlet"},
            {"partner", partner}};
}

// What a player sees of a sugar piece: its layers, or the colours its segments show.
void AddSugarKeys(Json& piece, const Tile& tile) {
    // Other pieces get no sugar keys. For sugar, the modifier decides which keys appear, so a
    // reader can tell the variants apart by the key names alone.
    if (tile.Type() != TileData::TileType::sugar) return;
    switch (tile.Modifier()) {
        case TileData::TileModifierType::watermelon_O:
        case TileData::TileModifierType::watermelon_I:
            piece["watermelonLayers"] = tile.tileData.data;
            break;
        case TileData::TileModifierType::color:
            // Without its sugar component the piece still gets both keys, as 0 and an empty list,
            // so their types do not change.
            piece["colorSugarSegments"] = tile.sugar_scr ? tile.sugar_scr->SegmentCount() : 0;
            piece["colorSugarLit"] =
                tile.sugar_scr ? Json(tile.sugar_scr->LitColors()) : Json::array();
            break;
        default:
            piece["sugarLayers"] = tile.tileData.data;
            break;
    }
}

// What an obstacle shows the player beyond its type and count: the stage of its picture, or
// the cow's mood. Only the pieces that have one get these keys.
void AddObstacleLooks(const Tile& tile, Json& piece) {
    const int data = tile.tileData.data;
    switch (tile.Type()) {
        case TileData::TileType::muffin:
            // The picture of a muffin with n layers left is its n-th (the last layer's is 1).
            piece["muffinStage"] = data > 0 ? data : 1;
            break;
        case TileData::TileType::coconut_1:
            piece["coconutStage"] = 1;
            break;
        case TileData::TileType::coconut_2:
            piece["coconutStage"] = 2;
            break;
        case TileData::TileType::fountain:
            // Keeps the stage among the existing pictures: a count of 0 shows stage 1, and one
            // above STATE_NUMBER shows the last.
            piece["fountainStage"] = std::clamp(data, 1, Fountain::STATE_NUMBER);
            break;
        case TileData::TileType::cow: {
            // An empty animation name means there is no mood to show and is printed as null.
            const std::string mood = Cow::CurrentAnimation(&tile);
            piece["cowMood"] = mood.empty() ? Json(nullptr) : Json(mood);
            break;
        }
        default:
            break;
    }
}

Json CellOf(const Grid* grid) {
    // A missing grid is returned as null and still takes its place in the list, so positions in
    // "cells" match those in gridList.
    Json cell;
    if (!grid) return cell;
    const GridData& data = grid->gridData;
    cell["col"] = grid->Column();
    cell["row"] = grid->Row();
    cell["grid"] = GridTypeName(data.gridType);
    cell["static"] = GridStaticTypeName(data.gridStaticType);
    cell["layer"] = GridDynamicTypeName(data.gridDynamicType);
    cell["paint"] = GridColorTypeName(data.gridColorType);
    cell["layerData"] = data.gridDynamicData;
    cell["conveyor"] = ConveyorOf(*grid);
    cell["portal"] = PortalOf(*grid);
    // An empty cell says "tile": null explicitly, which differs from a cell that is itself null.
    if (const Tile* tile = grid->tile) {
        Json piece;
        piece["type"] = TileTypeName(tile->Type());
        piece["color"] = TileColorName(tile->Color());
        piece["modifier"] = TileModifierTypeName(tile->Modifier());
        piece["data"] = tile->tileData.data;
        piece["moving"] = tile->isMoving;
        piece["clearing"] = tile->isOnClearingProcess;
        AddSugarKeys(piece, *tile);
        AddObstacleLooks(*tile, piece);
        cell["tile"] = piece;
    } else {
        cell["tile"] = nullptr;
    }
    return cell;
}

// Gives the two hinted cells as [[column, row], [column, row]]. Both tiles must exist and stand on
// a cell; half a hint is reported as none.
Json HintOf(const MapController* map) {
    if (!map || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
        !map->helpTile2->grid)
        return nullptr;
    const Grid* a = map->helpTile1->grid;
    const Grid* b = map->helpTile2->grid;
    return Json::array(
        {Json::array({a->Column(), a->Row()}), Json::array({b->Column(), b->Row()})});
}

Json PopupName(GameSession& session) {
    const std::string shown = session.ShownPopup();
    if (shown.empty()) return nullptr;
    return shown;
}

// The stars the score has earned so far.
int StarsNow() {
    return CountStarLevel::StarsFor(Contance::SCORE, Contance::SCORES);
}

// What can be pressed now: the buttons, then the switches, each in tree order.
std::vector<std::string> PressableNames(GameSession& session) {
    // Uses the same lists, order and toggle filter as the press command, so a name printed here is
    // one that press can find. When a name occurs twice, press takes the first.
    std::vector<std::string> names;
    tb::Scene* scene = session.engine().scenes().Active();
    if (!scene) return names;
    for (const tb::Button* button : tb::PressableButtons(scene->root()))
        names.push_back(button->buttonName);
    for (const tb::Toggle* toggle : tb::PressableToggles(scene->root()))
        if (toggle->node().ActiveInHierarchy()) names.push_back(toggle->toggleName);
    return names;
}

// The "kind" key tells a reader which other keys to expect. The result is null while there is no
// map or no mode object.
Json GoalsOf(const MapController* map) {
    const LoadModeGame* modes = map ? map->loadModeGame : nullptr;
    if (!modes) return nullptr;
    Json goals;
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::ORDER_FULFILLMENT: {
            goals["kind"] = "order";
            Json orders = Json::array();
            for (const LoadModeGame::OrderState& order : modes->OrderStates())
                orders.push_back({{"kind", order.kind},
                                  {"wanted", order.wanted},
                                  {"atCounter", order.atCounter}});
            goals["orders"] = orders;
            return goals;
        }
        case ManagerGame::GameMode::BOSS_BATTLE:
            goals["kind"] = "boss";
            // A missing mode script reads as zero, so the keys are there even before it exists.
            goals["health"] = modes->bossScript ? modes->bossScript->CurrentHealth() : 0.f;
            goals["maxHealth"] = modes->bossScript ? modes->bossScript->MaxHealth() : 0.f;
            return goals;
        case ManagerGame::GameMode::POPSICLE:
            goals["kind"] = "popsicle";
            goals["popsicles"] =
                modes->popsicleController ? modes->popsicleController->PopsiclesLeft() : 0;
            return goals;
        case ManagerGame::GameMode::CLEAR_JUICE:
            goals["kind"] = "clear_juice";
            goals["crackers"] =
                modes->clearJuiceScript ? modes->clearJuiceScript->CrackersLeft() : 0;
            return goals;
    }
    return nullptr;
}

// Finding this component is how Dump recognises the map screen. It searches the scene tree, which
// is acceptable once per dump; the check made in every frame of a rest uses a kept lookup instead.
SizeScroll* LevelMapOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    return scene ? scene->root().GetComponentInChildren<SizeScroll>() : nullptr;
}

// Every level button of the map, bottom to top.
Json LevelsOf(GameSession& session, const SizeScroll& levelMap) {
    tb::Preferences& prefs = session.engine().prefs();
    Json levels = Json::array();
    for (const MapLevelEntry& entry : levelMap.Map().levels) {
        const int L = entry.numericId;
        // Stars come from the saved preferences, while "open" and "next" come from the map on
        // screen.
        const int stars = SavedProgress::Stars(prefs, L);
        levels.push_back({{"number", L},
                          {"mode", entry.mode},
                          {"stars", stars},
                          {"medal", stars == 3 && SavedProgress::IsFinished(prefs, L)},
                          {"open", levelMap.IsOpen(L)},
                          {"next", L == levelMap.level}});
    }
    return levels;
}

// The level popup while it is up: its level, the stars it shows, the mode and the goal line.
Json LevelPopupOf(const SizeScroll& levelMap) {
    std::optional<int> shown = levelMap.PopupShowing();
    if (!shown) return nullptr;
    int stars = 0;
    // Counts the star pictures that are switched on, so this reports what the popup displays and
    // not what is saved.
    for (const tb::Node* star : {levelMap.P_star1, levelMap.P_star2, levelMap.P_star3})
        if (star && star->activeSelf()) ++stars;
    std::string goal;
    // A missing panel, line or text leaves the goal as an empty string.
    if (levelMap.forground)
        if (const tb::Node* line = levelMap.forground->Find("Goal"); line && line->text)
            goal = line->text->text;
    return {{"level", *shown}, {"stars", stars}, {"mode", Contance::MODE}, {"goal", goal}};
}

// The side panel, its purchase dialog and the quit popup, on the screens that have them.
Json PanelsOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    if (!scene) return nullptr;
    const AllPanel* side = scene->root().GetComponentInChildren<AllPanel>();
    const AllButton* quit = scene->root().GetComponentInChildren<AllButton>();
    const Bg2Controller* dialog = scene->root().GetComponentInChildren<Bg2Controller>();
    // Either of these two marks a screen that has panels; a purchase dialog alone does not.
    if (!side && !quit) return nullptr;
    Json panels;
    panels["open"] = side && side->isShow;
    // Tab and title are null while the panel is closed, even if a tab is still remembered from
    // before.
    panels["tab"] = side && side->isShow ? Json(side->savedName) : Json(nullptr);
    panels["title"] = side && side->isShow ? Json(side->Title()) : Json(nullptr);
    panels["dialog"] = dialog && dialog->Shown() ? Json(dialog->Message()) : Json(nullptr);
    panels["quit"] = quit && quit->QuitShown();
    return panels;
}

// The boosters owned: row breakers, column breakers, breakers.
Json BoostersOf(GameSession& session) {
    tb::Preferences& prefs = session.engine().prefs();
    return Json::array({prefs.GetInt("numberitem1", 0), prefs.GetInt("numberitem2", 0),
                        prefs.GetInt("numberitem3", 0)});
}

// The daily reward: the day to claim next (1 to 5) and whether it can be claimed now.
Json DailyRewardOf(GameSession& session) {
    tb::Engine& engine = session.engine();
    // The saved count is held to 0 to 4 before 1 is added, so the day stays within 1 to 5: a saved
    // 7 reads as day 5.
    const int dateCount = std::clamp(engine.prefs().GetInt("datecount", 0), 0, 4);
    tb::Scene* scene = engine.scenes().Active();
    // Three answers are possible: null when the screen has no badge, otherwise true or false for
    // whether it shows.
    const NotifyRwd* badge = scene ? scene->root().GetComponentInChildren<NotifyRwd>() : nullptr;
    return {{"day", dateCount + 1},
            {"due", DailyReward::ClaimDue(engine.prefs(), engine.wallClock().Now())},
            {"badge", badge ? Json(badge->Shown()) : Json(nullptr)}};
}

// The lucky wheel on the map: open, turning, how a spin is paid, the last slot and the result.
Json WheelOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    const Spins* wheel = scene ? scene->root().GetComponentInChildren<Spins>() : nullptr;
    if (!wheel) return nullptr;
    return {{"open", wheel->IsOpen()},
            {"turning", wheel->Turning()},
            {"pay", Spins::stateSpins == 1   ? Json("stars")
                    : Spins::stateSpins == 2 ? Json("coins")
                                             : Json(nullptr)},
            {"slot", wheel->numberItem},
            {"pointer", wheel->SlotAtPointer()},
            {"result", wheel->ResultShown() ? Json(wheel->ResultMessage()) : Json(nullptr)}};
}

// The advert card while one is up.
Json AdvertOf() {
    if (!ads::instance) return nullptr;
    const AdvertCard* card = ads::instance->service().Card();
    if (!card) return nullptr;
    // The time left is cut off at zero, so a card just past its end does not print a negative
    // number.
    return {{"rewarded", card->rewarded}, {"remaining", Rounded(std::max(0.f, card->Remaining()))}};
}

// The saved switches, and what the sound output is doing.
Json AudioOf(GameSession& session) {
    tb::Engine& engine = session.engine();
    Json audio;
    // A switch that was never saved counts as "ON".
    audio["music"] = engine.prefs().GetString("MUSIC", "ON");
    audio["sound"] = engine.prefs().GetString("SOUND", "ON");
    // Only the silent output can be asked what it is playing. With a different one the track is
    // null and both muted flags are false.
    const auto* output = dynamic_cast<const tb::NullAudio*>(&engine.audio());
    audio["track"] = output && output->MusicPlaying() ? Json(output->MusicClip()) : Json(nullptr);
    audio["musicMuted"] = output && output->MusicMuted();
    audio["effectsMuted"] = output && output->EffectsMuted();
    return audio;
}

// The guided introduction while it runs: its step, its text, the cells that take touches and
// the cell under the highlight.
Json IntroductionOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    Lv1Introduce* intro = scene ? scene->root().GetComponentInChildren<Lv1Introduce>() : nullptr;
    // The component may exist without the introduction running; a visible overlay is what counts
    // as running.
    if (!intro || !intro->overlay || !intro->overlay->activeSelf()) return nullptr;
    Json state;
    // The boss introduction counts its steps in a variable of its own, so the level number decides
    // which counter is read.
    state["step"] = Contance::NUMBER_LEVEL == GamePlayController::kBossIntroductionLevel
                        ? intro->number_3
                        : intro->number;
    state["text"] = intro->content ? intro->content->text : "";
    Json touchable = Json::array();
    MapController* map = session.map();
    // Each layer is one bit of the mask: a cell whose collider is on layer 8 takes touches when
    // bit 256 is set. Without a touch handler the mask is 0 and no cell qualifies.
    const uint32_t mask =
        map && map->touchInputHandler ? map->touchInputHandler->touchInputMask : 0;
    if (map)
        for (const Grid* grid : map->gridList)
            if (grid && grid->node().collider && (mask & (1u << grid->node().collider->layer)))
                touchable.push_back({grid->Column(), grid->Row()});
    state["touchable"] = touchable;
    // The highlight has no link to a cell, so the cell is found by position, within 0.01 units. It
    // stays null when the square is hidden or lies over no cell.
    Json square = nullptr;
    if (intro->square && intro->square->activeSelf() && map)
        for (const Grid* grid : map->gridList)
            if (grid &&
                Distance(grid->node().WorldPosition(), intro->square->WorldPosition()) < 0.01f)
                square = Json::array({grid->Column(), grid->Row()});
    state["highlight"] = square;
    return state;
}

// The social side: whether logged in, the friend rows shown (name and tick) and the outbox's
// lines this run.
Json SocialOf(GameSession& session) {
    tb::SocialClient& client = session.engine().social();
    Json state;
    state["loggedIn"] = session.engine().prefs().GetInt("loginfb", 0) == 1;
    tb::Scene* scene = session.engine().scenes().Active();
    FriendPanel* friends = scene ? scene->root().GetComponentInChildren<FriendPanel>() : nullptr;
    if (friends) {
        Json rows = Json::array();
        for (size_t i = 0; i < friends->friendList.size(); ++i) {
            tb::Node* row = friends->friendList[i];
            // A row's name is the text of its fourth child. The child count is tested first, so a
            // shorter row gives an empty name.
            const std::string name =
                row->ChildCount() > 3 && row->Child(3)->text ? row->Child(3)->text->text : "";
            // Rows and ticks are kept in parallel lists; a row beyond the end of the tick list
            // counts as not ticked.
            const bool ticked = i < friends->friendToggle.size() && friends->friendToggle[i]->isOn;
            rows.push_back({{"name", name}, {"ticked", ticked}});
        }
        state["friends"] = rows;
        state["invitePanel"] = friends->invitePanel && friends->invitePanel->ActiveInHierarchy();
    }
    // Only the local client keeps an outbox, so other clients leave the key out. Its lines are
    // parsed with exceptions off, so that an unreadable line does not end the dump.
    if (auto* local = dynamic_cast<tb::LocalSocialClient*>(&client)) {
        Json outbox = Json::array();
        for (const std::string& line : local->Outbox())
            outbox.push_back(Json::parse(line, nullptr, false));
        state["outbox"] = outbox;
    }
    return state;
}

// The tips browser while it is open: the tip shown and its text.
Json TipsOf(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    TipController* tips = scene ? scene->root().GetComponentInChildren<TipController>() : nullptr;
    // A closed browser is reported as null, and Dump then leaves the "tips" key out.
    if (!tips || !tips->IsOpen()) return nullptr;
    return {{"tip", TipController::CaseNumber},
            {"title", tips->title ? tips->title->text : ""},
            {"text", tips->texts ? tips->texts->text : ""},
            {"demos", tips->RunningDemos()}};
}

// Replay records hold a digest of exactly this text, so adding, renaming or moving a key makes
// older records appear to end differently. Such a change therefore needs a new kGameVersion.
Json Dump(GameSession& session) {
    MapController* map = session.map();
    GamePlayController* flow = session.flow();
    Json state;
    state["time"] = Rounded(session.Time());
    state["frame"] = session.FrameCount();
    state["scene"] = session.SceneName();
    state["level"] = Contance::NUMBER_LEVEL;
    state["state"] = GameStateName(ManagerGame::gameState);
    state["mode"] = Contance::MODE;
    state["moves"] = ManagerGame::MOVE;
    state["score"] = Contance::SCORE;
    state["win"] = Contance::GAME_WIN;
    state["lose"] = Contance::GAME_LOSE;
    // Screens without a board have no map or flow object; the defaults keep these keys present
    // with their usual types.
    state["processing"] = map ? map->isProcessing : false;
    state["busy"] = flow ? flow->gameInterceptorCount : 0;
    state["width"] = Contance::width;
    state["height"] = Contance::height;
    state["hint"] = HintOf(map);
    // The score is static and not tied to a scene, so stars are worked out from it only in the
    // gameplay scene; elsewhere this is 0.
    state["stars"] = session.SceneName() == GameConstants::GAMEPLAY_SCENE_NAME ? StarsNow() : 0;
    SizeScroll* levelMap = LevelMapOf(session);
    // The key has two shapes: on the map, an object describing the level popup; on other screens,
    // the popup's name. Both are null when nothing is up.
    state["popup"] = levelMap ? LevelPopupOf(*levelMap) : PopupName(session);
    state["coins"] = session.engine().prefs().GetInt("coins", 0);
    state["buttons"] = PressableNames(session);
    state["goals"] = GoalsOf(map);
    if (levelMap) state["levels"] = LevelsOf(session, *levelMap);
    // Panel, introduction and tips are left out entirely when absent, unlike the wheel or the
    // advert, which print null.
    if (Json panels = PanelsOf(session); !panels.is_null()) state["panel"] = panels;
    state["boosters"] = BoostersOf(session);
    state["totalStars"] = session.engine().prefs().GetInt("totalStars", 0);
    state["now"] = tb::FormatIso8601(session.engine().wallClock().Now());
    state["dailyReward"] = DailyRewardOf(session);
    state["wheel"] = WheelOf(session);
    state["advert"] = AdvertOf();
    state["audio"] = AudioOf(session);
    if (Json intro = IntroductionOf(session); !intro.is_null()) state["introduction"] = intro;
    if (Json tips = TipsOf(session); !tips.is_null()) state["tips"] = tips;
    state["social"] = SocialOf(session);
    Json cells = Json::array();
    if (map)
        for (const Grid* grid : map->gridList)
            cells.push_back(CellOf(grid));
    state["cells"] = cells;
    return state;
}

// The reverse of DirectionWord; the two must agree on the four words.
std::optional<Grid::Direction> ParseDirection(std::string_view word) {
    if (word == "up") return Grid::TOP;
    if (word == "down") return Grid::BOTTOM;
    if (word == "left") return Grid::LEFT;
    if (word == "right") return Grid::RIGHT;
    return std::nullopt;
}

// True only when the whole word is a number: "3x" converts to 3 but uses one character of two. A
// number too large for an int throws and also gives false. The value may have been overwritten
// even when the answer is false.
bool ParseInt(const std::string& text, int& value) {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// The largest arguments a script may give: a day of game time, and a day's frames at 60 a
// second. Beyond them a run would take hours of wall time, and seconds that overflow a float
// would never end at all.
constexpr double kMaxScriptSeconds = 86400;
constexpr int kMaxScriptFrames = 86400 * 60;

bool ParseSeconds(const std::string& text, double& value) {
    try {
        size_t used = 0;
        value = std::stod(text, &used);
        // The conversion accepts "inf" and "nan" as numbers, so the finite test is needed besides
        // the range.
        return used == text.size() && std::isfinite(value) && value >= 0 &&
               value <= kMaxScriptSeconds;
    } catch (...) {
        return false;
    }
}

// Stream formatting drops needless zeros, so messages say 120 and not 120.000000.
std::string SecondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// Why `path` cannot be read as a text file; empty when it can be opened.
std::string Unreadable(const std::string& path) {
    std::error_code ec;
    // Folders are tested first because opening one for reading can succeed on some systems and
    // fail only later.
    if (std::filesystem::is_directory(path, ec)) return "it is a folder";
    if (!std::ifstream(path, std::ios::binary)) return std::strerror(errno);
    return {};
}

// Reads the whole of `path` into `text`; why it could not, or empty.
std::string ReadText(const std::string& path, std::string& text) {
    // Appends to what the string already holds, so callers pass an empty one.
    if (std::string problem = Unreadable(path); !problem.empty()) return problem;
    std::ifstream file(path, std::ios::binary);
    char buffer[1 << 16];
    // The final read usually comes up short and counts as failed, yet still delivers bytes, which
    // the second test picks up. A file of 100000 bytes arrives as 65536 and then 34464; the next
    // read brings nothing and ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        text.append(buffer, static_cast<size_t>(file.gcount()));
    return file.bad() ? "read error" : "";
}

bool ParseHours(const std::string& text, double& hours) {
    try {
        size_t used = 0;
        hours = std::stod(text, &used);
        // Negative hours are allowed and turn the clock back. The limit equals the one ReadEvent
        // applies to a recorded advance.
        return used == text.size() && std::isfinite(hours) && std::abs(hours) <= 87600;
    } catch (...) {
        return false;
    }
}

}  // namespace

const char* DirectionWord(Grid::Direction direction) {
    switch (direction) {
        case Grid::TOP:
            return "up";
        case Grid::BOTTOM:
            return "down";
        case Grid::LEFT:
            return "left";
        default:
            return "right";
    }
}

// Checks a line without touching the game. A blank line or a pure comment is a success with an
// empty name, which the runner takes as nothing to do. After a failure the command may be partly
// filled, so callers should use it only when the result is true.
bool ParseScriptLine(const std::string& line, ScriptCommand& command, std::string& error) {
    command = ScriptCommand{};
    // Everything from the first # is dropped: "tap 2 3 # open" leaves "tap 2 3". When there is no
    // #, find returns the largest position and the whole line is kept.
    std::istringstream text(line.substr(0, line.find('#')));
    std::vector<std::string> parts;
    for (std::string word; text >> word;)
        parts.push_back(word);
    if (parts.empty()) return true;
    const std::string name = parts[0];
    std::vector<std::string> words(parts.begin() + 1, parts.end());
    // Stores the message and returns false, so that a check can report and leave in one statement.
    auto fail = [&](std::string message) {
        error = std::move(message);
        return false;
    };
    auto expect = [&](size_t least, size_t most, const char* usage) {
        if (words.size() < least || words.size() > most)
            return fail(std::string("usage: ") + usage);
        return true;
    };
    // Indexes two words without testing that they exist. Callers must run expect first, which the
    // order of their conditions ensures.
    auto cell = [&](size_t first) {
        if (!ParseInt(words[first], command.column) || !ParseInt(words[first + 1], command.row))
            return fail("a cell is two whole numbers, column then row");
        return true;
    };
    if (name == "frames") {
        if (!expect(1, 1, "frames N")) return false;
        if (!ParseInt(words[0], command.count) || command.count < 0 ||
            command.count > kMaxScriptFrames)
            return fail("frames needs a count from 0 to " + std::to_string(kMaxScriptFrames) +
                        ", not '" + words[0] + "'");
    } else if (name == "wait") {
        if (!expect(1, 1, "wait SECONDS")) return false;
        if (!ParseSeconds(words[0], command.number))
            return fail("wait needs seconds from 0 to " + SecondsText(kMaxScriptSeconds) +
                        ", not '" + words[0] + "'");
    } else if (name == "rest") {
        if (!expect(0, 1, "rest [SECONDS]")) return false;
        // This is a limit and not a duration: rest stops as soon as the game has settled, and 120
        // seconds is the most it waits when no number is given.
        command.number = 120;
        if (words.size() == 1 && !ParseSeconds(words[0], command.number))
            return fail("rest needs seconds from 0 to " + SecondsText(kMaxScriptSeconds) +
                        ", not '" + words[0] + "'");
    } else if (name == "swap") {
        // The short circuit keeps cell from reading words that are not there.
        if (!expect(3, 3, "swap COLUMN ROW up|down|left|right") || !cell(0)) return false;
        auto direction = ParseDirection(words[2]);
        if (!direction) return fail("unknown direction '" + words[2] + "'");
        command.direction = *direction;
    } else if (name == "tap") {
        if (!expect(2, 2, "tap COLUMN ROW") || !cell(0)) return false;
    } else if (name == "dump") {
        if (!expect(0, 0, "dump")) return false;
    } else if (name == "press") {
        if (!expect(1, 1, "press NAME")) return false;
    } else if (name == "back") {
        if (!expect(0, 0, "back")) return false;
    } else if (name == "advance") {
        if (!expect(1, 1, "advance HOURS")) return false;
        if (!ParseHours(words[0], command.number))
            return fail("advance needs hours from -87600 to 87600, not '" + words[0] + "'");
    } else if (name == "drag-booster") {
        if (!expect(3, 3, "drag-booster hammer|column|row COLUMN ROW")) return false;
        // The target may lie outside the board, so the cell is only bounded here and not looked
        // up. Whether the named booster exists is found out later, in DragBooster.
        if (!ParseInt(words[1], command.column) || !ParseInt(words[2], command.row) ||
            std::abs(command.column) > 20 || std::abs(command.row) > 20)
            return fail("a cell is two whole numbers from -20 to 20, column then row");
    } else if (name == "ads") {
        if (!expect(1, 1, "ads player|finished|skipped|failed|notready")) return false;
        if (!ParseAdvertMode(words[0], command.advert))
            return fail("unknown advert outcome '" + words[0] + "'");
    } else {
        return fail("unknown command '" + name + "'");
    }
    // The name is filled in last, once the arguments have passed, so a refused line does not leave
    // a usable command behind.
    command.name = name;
    command.words = std::move(words);
    return true;
}

namespace {

// Carries out script lines on a session it does not own; the session and both streams must outlive
// it. Press and back each run one frame and drag-booster runs three, while dump, advance and ads
// run none. A false result means that the error has been reported and the script should end.
class ScriptRunner {
  public:
    ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err)
        : session_(session), out_(out), err_(err) {}

    // Runs one script line; false (after reporting) on an error.
    bool Run(int lineNumber, const std::string& rawLine) {
        ScriptCommand command;
        std::string error;
        // Set before parsing, so that a parse error already names the right line.
        line_ = lineNumber;
        if (!ParseScriptLine(rawLine, command, error)) return Fail(error);
        const std::string& name = command.name;
        if (name.empty()) return true;
        if (name == "frames") {
            session_.Frames(command.count);
            return true;
        }
        if (name == "wait") {
            session_.Wait(static_cast<float>(command.number));
            return true;
        }
        if (name == "rest") return Rest(command.number);
        if (name == "swap") return Swap(command);
        if (name == "tap") return Tap(command);
        if (name == "dump") return DumpState();
        if (name == "press") return Press(command.words[0]);
        if (name == "back") return Back();
        if (name == "advance") {
            // The wall clock moves on; game time stands still.
            session_.engine().wallClock().Advance(command.number * 3600.0);
            return true;
        }
        if (name == "drag-booster") return DragBooster(command);
        // The parser lets only known names through, so what remains here is "ads". A command added
        // to the parser needs its own branch above, or it would be taken for this one.
        return Ads(command.advert);
    }

    // The game asked to quit (the back key with nothing left to close): the script ends.
    bool QuitRequested() { return session_.engine().QuitRequested(); }

    // A map whose file could not be read stops the script with the map's message.
    bool CheckMap() {
        SizeScroll* levelMap = levelMap_.Get(session_.engine().scenes());
        if (levelMap && !levelMap->LoadError().empty()) {
            // The message is printed once, but the answer stays false on later calls.
            if (!mapErrorReported_) {
                mapErrorReported_ = true;
                return Fail("the level map could not be read: " + levelMap->LoadError());
            }
            return false;
        }
        return true;
    }

  private:
    bool Fail(const std::string& message) {
        if (line_ > 0)
            err_ << "sim: line " << line_ << ": " << message << "\n";
        else
            err_ << "sim: " << message << "\n";
        return false;
    }

    bool Rest(double seconds) {
        if (!RunUntilSettled(static_cast<float>(seconds)))
            return Fail(session_.SceneName() == GameConstants::GAMEPLAY_SCENE_NAME
                            ? "the board did not come to rest within " + SecondsText(seconds) + " s"
                            : "the screen did not settle within " + SecondsText(seconds) + " s");
        return true;
    }

    // Settled: no scene is loading, and in a level a popup waits for the player or the board
    // is at rest with no level end under way (a won level runs on to its popup); on another
    // screen, nothing is sliding in or out. Asked every frame of a `rest`, so it walks no tree.
    bool Settled() {
        if (LoadingHandler::loading && LoadingHandler::loading->IsLoading()) return false;
        // A scene that has just opened starts its components in the next frame.
        if (tb::Scene* open = session_.engine().scenes().Active()) {
            // A scene seen for the first time is remembered and reported as unsettled once, which
            // makes the caller run one frame. The address alone is not enough, because a new scene
            // may be placed where the old one was; the expired token reveals that.
            if (open != settledScene_ || settledSceneLife_.expired()) {
                settledScene_ = open;
                settledSceneLife_ = open->root().LifeToken();
                return false;
            }
        }
        if (!session_.InScene(GameConstants::GAMEPLAY_SCENE_NAME)) {
            SizeScroll* levelMap = levelMap_.Get(session_.engine().scenes());
            // Other screens without a level map have nothing more to wait for here.
            if (!levelMap) return true;
            if (levelMap->PopupClosing() || levelMap->Leaving()) return false;
            // The popup has arrived when its panel stands at height 0; at another height it is
            // still sliding.
            if (levelMap->PopupShowing() && levelMap->forground)
                return levelMap->forground->localPosition.y == 0.f;
            return true;
        }
        return session_.LevelSettled();
    }

    // Tests before running, so a game already at rest runs no frame at all.
    bool RunUntilSettled(float maxSeconds) {
        // The margin lets a clock that stands exactly on the limit run one more frame. Even "rest
        // 0" can therefore run a single frame, which a scene that has just opened needs in order
        // to settle.
        const double until = session_.engine().clock().time() + maxSeconds + 1e-6;
        while (!Settled()) {
            if (session_.engine().clock().time() >= until) return false;
            session_.Frame();
        }
        return true;
    }

    // Buttons are searched before toggles and the first match is pressed, the same rule as in the
    // replay's PressByName. The frame after the press lets its effects show in the next dump. A
    // name that cannot be pressed ends the script.
    bool Press(const std::string& name) {
        tb::Scene* scene = session_.engine().scenes().Active();
        if (scene) {
            for (tb::Button* button : tb::PressableButtons(scene->root()))
                if (button->buttonName == name) {
                    button->Press();
                    session_.Frame();
                    return true;
                }
            for (tb::Toggle* toggle : tb::PressableToggles(scene->root()))
                if (toggle->toggleName == name && toggle->node().ActiveInHierarchy()) {
                    toggle->Press();
                    session_.Frame();
                    return true;
                }
        }
        return Fail("no button '" + name + "' can be pressed now");
    }

    bool OnBoard(const ScriptCommand& command) {
        // The message repeats the first two words as they were typed, so this suits commands that
        // start with a column and a row, as swap and tap do.
        if (!session_.GridAt(command.column, command.row))
            return Fail("cell " + command.words[0] + " " + command.words[1] +
                        " is not on the board");
        return true;
    }

    bool Swap(const ScriptCommand& command) {
        if (!OnBoard(command)) return false;
        session_.Swap(command.column, command.row, command.direction);
        return true;
    }

    bool Tap(const ScriptCommand& command) {
        if (!OnBoard(command)) return false;
        session_.Tap(command.column, command.row);
        return true;
    }

    bool Back() {
        // Asks the game first; only a key that nothing handled becomes a request to quit, which
        // ends the script after this line.
        if (!HandleBackKey(session_.engine())) session_.engine().RequestQuit();
        session_.Frame();
        return true;
    }

    // Presses on a booster's slot, slides onto the cell in column C, row R (or where it would be,
    // off the board), and lets go: three frames.
    bool DragBooster(const ScriptCommand& command) {
        tb::Scene* scene = session_.engine().scenes().Active();
        // The script's word completes the node name: "hammer" looks for "Booster_hammer". A screen
        // without the booster row or an unknown word leaves this null, which is reported below.
        Booster* booster = nullptr;
        if (tb::Node* row = scene ? scene->root().Find("GamePlayRoot/Boosters") : nullptr)
            if (tb::Node* slot = row->Find("Booster_" + command.words[0]))
                booster = slot->GetComponent<Booster>();
        if (!booster) return Fail("no booster '" + command.words[0] + "' on this screen");
        // Cell 0 0 serves as the origin for working out the target, so it must exist even when the
        // drag ends elsewhere.
        Grid* origin = session_.GridAt(0, 0);
        if (!origin) return Fail("there is no board to drag onto");
        const tb::Camera& camera = session_.engine().camera();
        const tb::Vec3 corner = origin->node().WorldPosition();
        const tb::Vec2 from = camera.WorldToScreen(booster->node().WorldPosition().xy());
        // Cells lie one world unit apart, so column 3, row 2 is the corner plus (3, 2). Computing
        // the point instead of looking up a cell is what allows targets off the board.
        const tb::Vec2 to = camera.WorldToScreen({corner.x + static_cast<float>(command.column),
                                                  corner.y + static_cast<float>(command.row)});
        tb::Input& input = session_.engine().input();
        // Press, slide and release each get a frame of their own, so the game meets them one after
        // another. They go through the input, where an attached recorder picks them up; the
        // command itself is therefore not noted.
        input.PushDown(from);
        session_.Frame();
        input.PushMove(to);
        session_.Frame();
        input.PushUp(to);
        session_.Frame();
        return true;
    }

    bool Ads(AdvertMode mode) {
        // Here a missing service ends the script, so that a later advert does not quietly end in
        // another way than the script asked for.
        if (!ads::instance) return Fail("no advert service is running");
        ads::instance->service().mode = mode;
        return true;
    }

    bool DumpState() {
        // Flushed at once, so that a program driving the game through a pipe sees each state as
        // soon as it is asked for.
        out_ << Dump(session_).dump() << "\n" << std::flush;
        return true;
    }

    GameSession& session_;
    std::ostream& out_;
    std::ostream& err_;
    int line_ = 0;
    bool mapErrorReported_ = false;
    // The open scene, once it has had a frame (its root's life tells a new scene at the same
    // address from the old one).
    tb::Scene* settledScene_ = nullptr;
    // A weak pointer, so that watching the scene does not prolong the life of what the token
    // refers to.
    std::weak_ptr<const void> settledSceneLife_;
    SceneComponent<SizeScroll> levelMap_;
};

}  // namespace

// Has no line break at the end, and the digests are taken over exactly this text. The dump command
// adds its own newline when printing.
std::string DumpText(GameSession& session) {
    return Dump(session).dump();
}

// Input files and the starting time are checked before the session is made, so a mistyped argument
// fails before a game exists. The result is 0 when the script ran through or help was asked for,
// and 2 for an error.
int RunSimCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    CLI::App app{"Plays a level headless from a script", "tangberry sim"};
    std::string levelFile, assets, prefs = ":memory:", scriptFile;
    int number = 1;
    // Lies outside the range the option accepts, so it can only mean that no balance was given.
    int coins = -1;
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    app.add_option("--level", levelFile, "Level document to play (as level --number)");
    app.add_option("--number", number, "Level number (default 1)")->check(CLI::Range(1, 100000));
    app.add_option("--seed", seed, "Random seed (default 1)");
    app.add_option("--dt", dt, "Frame time in seconds (default 1/60)")
        ->check(CLI::Range(0.001, 0.5));
    app.add_option("--assets", assets, "Assets folder");
    app.add_option("--prefs", prefs, "Saved preferences file (default: none kept)");
    app.add_option("--coins", coins, "Saved coin balance before the level opens")
        ->check(CLI::Range(0, 1000000000));
    std::string scene = std::string(GameConstants::GAMEPLAY_SCENE_NAME);
    app.add_option("--scene", scene, "Scene to start in (default GamePlay)")
        ->check(CLI::IsMember({"Loading", "Home", "MapLevel", "GamePlay"}));
    bool allLevels = false;
    app.add_flag("--all-levels", allLevels,
                 "Every level on the map can be opened; nothing is saved for it");
    std::string login = "succeed", friendsReplyFile;
    app.add_option("--login", login, "How a login ends: succeed (default) or cancel")
        ->check(CLI::IsMember({"succeed", "cancel"}));
    app.add_option("--friends-reply", friendsReplyFile,
                   "File whose text is the reply to the friend list request (default: the "
                   "friends of the profile)");
    std::string now, advertMode = "player";
    // A fixed start by default, so that the same script prints the same bytes on any day.
    app.add_option("--now", now,
                   "Wall clock at the start, ISO 8601 (default 2026-01-01T00:00:00Z)");
    app.add_option("--ads", advertMode,
                   "How adverts end: player (default), finished, skipped, failed, notready")
        ->check(CLI::IsMember({"player", "finished", "skipped", "failed", "notready"}));
    std::string recordFile;
    app.add_option("--record", recordFile, "Record the game to this file for `tangberry replay`");
    bool tutorials = false;
    app.add_flag("--tutorials", tutorials,
                 "Teaching material on: the tips button, and the guided introductions of the "
                 "first order and boss levels");
    app.add_option("script", scriptFile, "Script file (default: standard input)");
    // This overload of the CLI11 parser takes its arguments from the back of the vector, so they
    // are passed in reverse.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as an exception, with exit code 0, and is answered on
        // the normal output.
        if (e.get_exit_code() == 0) {
            out << app.help();
            return 0;
        }
        err << "sim: " << e.what() << "\n";
        return 2;
    }

    SessionOptions options;
    options.level = number;
    options.seed = seed;
    options.dt = static_cast<float>(dt);
    options.prefsPath = prefs;
    options.scene = scene;
    options.tutorials = tutorials;
    // A static switch read by the map, so it is set before the session exists, and set to false as
    // well when the flag is absent.
    SizeScroll::openAllLevels = allLevels;
    if (!assets.empty()) options.assetsDir = assets;
    if (!levelFile.empty()) {
        std::string text;
        const std::string problem = ReadText(levelFile, text);
        if (!problem.empty()) {
            err << "sim: cannot read level file " << levelFile << ": " << problem << "\n";
            return 2;
        }
        // Filled only when a file was named. An empty optional means the level comes from the
        // assets, while an empty file still counts as a document.
        options.levelDocument = std::move(text);
    }

    std::ifstream scriptStream;
    std::istream* script = &in;
    if (!scriptFile.empty()) {
        // Tested before opening so that the message can give the reason.
        const std::string problem = Unreadable(scriptFile);
        if (!problem.empty()) {
            err << "sim: cannot read script " << scriptFile << ": " << problem << "\n";
            return 2;
        }
        scriptStream.open(scriptFile);
        // The loop below reads through this pointer, so a file and standard input are handled by
        // the same code.
        script = &scriptStream;
    } else if (in.rdbuf() == std::cin.rdbuf()) {
        // A folder on standard input reads as an empty script: refused like a folder named.
        struct stat input {};
        // The descriptor is examined only when the caller passed the real standard input; another
        // stream has no connection to it.
        if (fstat(STDIN_FILENO, &input) == 0 && S_ISDIR(input.st_mode)) {
            err << "sim: cannot read the script from standard input: it is a folder\n";
            return 2;
        }
    }

    std::optional<std::string> friendsReply;
    if (!friendsReplyFile.empty()) {
        std::string text;
        const std::string problem = ReadText(friendsReplyFile, text);
        if (!problem.empty()) {
            err << "sim: cannot read the friends reply " << friendsReplyFile << ": " << problem
                << "\n";
            return 2;
        }
        friendsReply = std::move(text);
    }

    std::optional<int64_t> startAt;
    if (now.empty()) now = "2026-01-01T00:00:00Z";
    {
        startAt = tb::ParseIso8601(now);
        if (!startAt) {
            err << "sim: --now needs a date and time such as 2026-12-24T10:00:00Z, not '" << now
                << "'\n";
            return 2;
        }
    }
    GameSession session(options);
    // The clock is set before the scene opens, so that anything dated at the start already sees
    // the chosen time.
    if (startAt) session.engine().wallClock().Set(*startAt);
    // Scripted answers exist only on the local client. Without a reply file the optional stays
    // empty, and the friends of the profile are used.
    if (auto* social = dynamic_cast<tb::LocalSocialClient*>(&session.engine().social())) {
        social->loginAnswer = login == "cancel" ? tb::LocalSocialClient::LoginAnswer::Cancel
                                                : tb::LocalSocialClient::LoginAnswer::Succeed;
        social->friendsReply = friendsReply;
    }
    tb::Preferences& saved = session.engine().prefs();
    // Only a warning: the game can still be played, but its progress will not be kept.
    if (!saved.NotSavedReason().empty())
        err << "sim: progress cannot be saved to " << saved.Path() << ": " << saved.NotSavedReason()
            << "\n";
    // Written before the scene opens, so that the opening screen already finds this balance.
    if (coins >= 0) {
        saved.SetInt("coins", coins);
        saved.Flush();
    }
    std::optional<ReplayRecorder> recorder;
    if (!recordFile.empty()) {
        ReplaySetup setup;
        setup.seed = seed;
        setup.level = number;
        setup.scene = scene;
        // Takes the narrowed float that the session runs with and not the double from the command
        // line, so that playback steps by the same amount.
        setup.dt = options.dt;
        // The level text itself goes into the record, whether it came from a file or from the
        // assets, so a later change to the asset does not alter the replay. A level that cannot be
        // loaded is recorded as empty text.
        setup.levelDocument = options.levelDocument
                                  ? *options.levelDocument
                                  : session.engine()
                                        .resources()
                                        .LoadText("MapTangberry" + std::to_string(number))
                                        .value_or("");
        // A recorded game keeps its wall clock on game time from the moment it starts, so that
        // its replay sees the same dates.
        if (!startAt) {
            startAt = session.engine().wallClock().Now();
            session.engine().wallClock().Set(*startAt);
        }
        setup.wallClock = startAt;
        setup.coins = coins;
        setup.ads = advertMode;
        setup.allLevels = allLevels;
        setup.tutorials = tutorials;
        recorder.emplace(recordFile, std::move(setup));
        // Attached before the session opens, so that no touch can come in unrecorded.
        recorder->Attach(session.engine());
    }
    std::string error;
    // Everything the opening scene may look at, such as the clock, coins and switches, has been
    // set by this point.
    if (!session.Open(&error)) {
        err << "sim: " << error << "\n";
        return 2;
    }
    AdvertMode mode = AdvertMode::Player;
    // The option check has already limited the word to the known modes.
    ParseAdvertMode(advertMode, mode);
    if (ads::instance) ads::instance->service().mode = mode;
    ScriptRunner runner(session, out, err);
    // Catches a map that failed to load while opening, before a script line runs against it.
    if (!runner.CheckMap()) return 2;
    std::string line;
    int lineNumber = 1;
    // Blank lines and comments are counted too, so the numbers in messages match the script file.
    for (; std::getline(*script, line); ++lineNumber) {
        // Noted before the command runs, because press and back run a frame themselves: a press
        // made when the counter stands at 30 is stored with 30, and playback applies it ahead of
        // frame 30. A command that then fails is in the list as well, but the run ends without
        // writing the record.
        if (recorder) {
            // Events that are not touches are noted as they are made; touches record themselves.
            std::istringstream words(line.substr(0, line.find('#')));
            std::vector<std::string> parts;
            for (std::string word; words >> word;)
                parts.push_back(word);
            if (!parts.empty() && (parts[0] == "press" || parts[0] == "back" ||
                                   parts[0] == "advance" || parts[0] == "ads"))
                recorder->Note(session.engine().clock().frame(), parts);
        }
        if (!runner.Run(lineNumber, line) || !runner.CheckMap()) return 2;
        // Quitting is a normal end: the script stops early, and the record is still written below.
        if (runner.QuitRequested()) break;
    }
    // The loop ends in the same way at the end of the script and on a read error; only the latter
    // sets the bad flag.
    if (script->bad()) {
        err << "sim: line " << lineNumber << ": the script could not be read further\n";
        return 2;
    }
    // The frame count and the final state are taken together after the last command, so the digest
    // belongs to exactly that many frames. Earlier error returns skip this, so a failed script
    // writes no record.
    if (recorder && !recorder->Write(session.engine().clock().frame(), DumpText(session), &error)) {
        err << "sim: " << error << "\n";
        return 2;
    }
    return 0;
}
