/*
 * Checks a level in two passes and gathers the findings as LevelProblem values. CheckLevelDocument
 * sets the order: the reader leaves the parsed level in the static fields of Contance, CheckRecord
 * reads them there, and CheckBoard then opens a headless GameSession on the same text and looks at
 * the board at rest. A document the reader refuses gets neither of the later checks.
 * RunCheckCommand turns each argument into a path and a level number, runs those checks on it and
 * folds the errors into the exit status. The record is global, so levels have to be checked one
 * after another.
 */
#include "tools/check.h"

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/read_json.h"
#include "board/tile_data.h"
#include "engine/map_controller.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "tools/game_session.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>

namespace {

// A reader's line names the level as "level N: "; the checker prints that prefix itself.
std::string WithoutLevelPrefix(const std::string& line, int number) {
    // The prefix counts only at the very start and with its colon, so for number 1 the line "level
    // 12: x" stays whole, while for 12 it becomes "x".
    const std::string prefix = "level " + std::to_string(number) + ": ";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
}

// Column first, then row: column 3, row 5 is "3_5".
std::string CellName(int column, int row) {
    return std::to_string(column) + "_" + std::to_string(row);
}

// Being listed is not enough, because an entry of weight 0 is passed over. When a colour is listed
// several times, one entry above 0 will do.
bool Spawnable(const std::vector<P_Color>& colors, std::string_view color) {
    return std::any_of(colors.begin(), colors.end(),
                       [&](const P_Color& c) { return c.color == color && c.value > 0; });
}

// Checks of the loaded record that the reader accepts because the game can run them, but that
// leave a level unwinnable or odd.
void CheckRecord(std::vector<LevelProblem>& problems) {
    // The first field is LevelProblem::error. It decides the exit status of the command; a warning
    // is printed but leaves the status alone.
    auto error = [&](std::string m) { problems.push_back({true, std::move(m)}); };
    auto warning = [&](std::string m) { problems.push_back({false, std::move(m)}); };

    const std::string mode = Contance::MODE;

    // Names the game does not know are built as something else (a plain piece, a random
    // colour), which is never what the designer meant.
    for (const P_Object& object : Contance::LIST_OBJECT) {
        const std::string at =
            "the object on cell " + CellName(object.col_Object, object.row_Object);
        // An object without a type passes; only a word that parses to no type is reported. The
        // modifier below has no such exemption, so an empty one is up to ParseTileModifierType.
        if (!object.type_Object.empty() && !ParseTileType(object.type_Object))
            error(at + " is a \"" + object.type_Object +
                  "\", which names no piece; it is built as a plain piece");
        if (!ParseTileModifierType(object.modifierType_Object))
            error(at + " has the modifier \"" + object.modifierType_Object +
                  "\", which the game does not know");
        const std::string& color = object.color_Object;
        // Only a plain piece and a candy are drawn in their colour; other pieces (a fountain of
        // honey, say) use the word for themselves.
        const bool coloured = object.type_Object == "match_object" || object.type_Object == "candy";
        // Empty, "any" and "random" are accepted without being parsed as colours. Another unknown
        // word is only a warning, since the piece is still built.
        if (coloured && !color.empty() && color != "any" && color != "random" &&
            !ParseTileColor(color))
            warning(at + " has the colour \"" + color +
                    "\", which names no colour; it is drawn at random");
    }
    for (const P_Conveyor& belt : Contance::LIST_OBJECT_CONVEYOR) {
        // The comparison is exact, so "Up" or an empty direction is reported too.
        const std::string& d = belt.data_Conveyor;
        if (d != "up" && d != "down" && d != "left" && d != "right")
            error("the conveyor on cell " + CellName(belt.column_Conveyor, belt.row_Conveyor) +
                  " points \"" + d + "\"; it must be up, down, left or right");
    }
    if (Contance::LIMIT <= 0) error("the move limit is 0; the level is over before it starts");

    // Star thresholds: each must be above the one before it, or two stars come at once.
    for (std::size_t i = 1; i < Contance::SCORES.size(); ++i) {
        // Equal thresholds are reported as well: with 1000, 1000, 3000 the loop stops at i = 1 and
        // names threshold 2, as messages count from 1. A threshold of 0 is not itself held against
        // the one before it.
        if (Contance::SCORES[i] != 0 && Contance::SCORES[i] <= Contance::SCORES[i - 1]) {
            error("score threshold " + std::to_string(i + 1) + " (" +
                  std::to_string(Contance::SCORES[i]) + ") does not rise above threshold " +
                  std::to_string(i) + " (" + std::to_string(Contance::SCORES[i - 1]) + ")");
        }
    }

    // Portals come in pairs: an inlet and an outlet with the same number.
    std::map<int, std::pair<int, int>> ends;  // number -> (inlets, outlets)
    // Indexing creates a pair of zeros for a number seen for the first time, so a number is in the
    // map only when at least one end was counted for it.
    for (const P_Portal& portal : Contance::LIST_PORTAL_INFO_18) {
        if (portal.type == "portal_inlet") ++ends[portal.data].first;
        if (portal.type == "portal_outlet") ++ends[portal.data].second;
    }
    for (const auto& [number, count] : ends) {
        // Both counts cannot be 0 here, so an absent inlet implies an outlet. Counts (1, 0) are an
        // error because nothing completes the portal; (2, 1) is only a warning.
        if (count.first == 0 || count.second == 0) {
            error("portal " + std::to_string(number) + " has " +
                  (count.first == 0 ? "an outlet but no inlet" : "an inlet but no outlet"));
        } else if (count.first != count.second) {
            warning("portal " + std::to_string(number) + " has " + std::to_string(count.first) +
                    " inlets and " + std::to_string(count.second) + " outlets");
        }
    }

    // A colour a goal asks for must be able to come onto the board.
    std::vector<P_Color> colors = Contance::LIST_COLOR;
    // The spawners' own colour lists are added to a copy of the level's list, so a colour with
    // weight in either place satisfies a goal and the record itself stays unchanged.
    for (const P_Object_18& spawner : Contance::LIST_OBJECT_18) {
        if (spawner.listColor)
            colors.insert(colors.end(), spawner.listColor->begin(), spawner.listColor->end());
    }
    for (const P_Goal_Object& goal : Contance::LIST_GOAL_OBJECT) {
        // Only goals for plain pieces depend on the colour lists; goals for other objects, or with
        // a count of 0 or less, are skipped.
        if (goal.object_type_Goal_Object != "match_object" || goal.value_Goal_Object <= 0) continue;
        if (!Spawnable(colors, goal.color_Goal_Object)) {
            error("a goal asks for " + std::to_string(goal.value_Goal_Object) + " " +
                  goal.color_Goal_Object + " pieces, but " + goal.color_Goal_Object +
                  " never spawns (it has no weight above 0 in any colour list)");
        }
    }

    // What must exist depends on the mode: goals for an order or a boss, popsicles or crackers for
    // the other two. These values come from the record as read, before a board is built.
    if (mode == GameConstants::GAMEMODE_OREDER && Contance::LIST_GOAL_OBJECT.empty())
        error("the level has no order, so it cannot be won");
    if (mode == GameConstants::GAMEMODE_BOSS && Contance::LIST_GOAL_OBJECT.empty())
        error("the boss has no goals, so nothing on the board can hurt it");
    if (mode == GameConstants::GAMEMODE_POSICLE && Contance::popsiclesToCollect <= 0)
        error("a popsicle level with no popsicle on the board (layer \"4\") cannot be won");
    if (mode == GameConstants::GAMEMODE_CLEAR_JUICE && Contance::CRACK <= 0)
        error("a juice level with no cracker on the board (layer \"10\") cannot be won");
    if (mode != GameConstants::GAMEMODE_POSICLE && !Contance::LIST_POPSICLE.empty())
        warning("popsicles are placed, but only a popsicle level collects them");
}

// Checks of the board the game builds: what the builder logged as a fault, cells that are never
// filled, and a board that cannot be played from its first turn.
void CheckBoard(const std::string& text, int number, const std::string& assetsDir,
                std::vector<LevelProblem>& problems) {
    // The text is handed over as the document of this level number, so the session plays it in
    // place of the asset with that number.
    SessionOptions options;
    options.level = number;
    options.levelDocument = text;
    if (!assetsDir.empty()) options.assetsDir = assetsDir;
    // Capturing starts before the session exists, so that what is logged while the board is built
    // is caught. Locals are destroyed in reverse order, so it also outlasts the session.
    tb::log::Capture capture;
    GameSession session(options);
    std::string why;
    // The limit is 60 seconds of game time, not of real time.
    const bool opened = session.Open(&why, 60.f);
    for (const std::string& line : capture.lines()) {
        // The builder announces each fault by a header line and then its message.
        if (line.find("Got Errors") != std::string::npos) continue;
        if (line.find("ZORB Debug") != std::string::npos) continue;
        // Of the logged lines only these two faults are kept. They are collected before the test
        // of `opened`, so a board that fails to open still shows them, ahead of the general
        // message.
        if (line.find("not part of a closed belt") != std::string::npos ||
            line.find("No move can be made") != std::string::npos)
            problems.push_back({true, WithoutLevelPrefix(line, number)});
    }
    if (!opened) {
        problems.push_back({true, "the board cannot be played: " + why});
        return;
    }
    MapController* map = session.map();
    if (!map) {
        problems.push_back({true, "the board was not built"});
        return;
    }
    int playable = 0;
    std::vector<std::string> empty;
    for (const Grid* grid : map->GetGridList()) {
        if (!grid || grid->IsNull()) continue;
        ++playable;
        // Open has already run the board until it rested or the level ended, so a piece cell
        // without a tile is not merely waiting for a refill still falling.
        if (grid->isGemContainer && !grid->tile)
            empty.push_back(CellName(grid->Column(), grid->Row()));
    }
    if (playable == 0) {
        problems.push_back({true, "the board has no playable cell"});
        return;
    }
    if (!empty.empty()) {
        std::string cells;
        for (const std::string& cell : empty)
            cells += (cells.empty() ? "" : ", ") + cell;
        const bool one = empty.size() == 1;
        problems.push_back({true, std::string(one ? "cell " : "cells ") + cells +
                                      (one ? " stays" : " stay") +
                                      " empty at start: no spawner feeds its gravity path"});
    }
    // Open also succeeds when the level ends while the board settles, so success alone does not
    // mean that a move can be made.
    if (session.LevelOver()) problems.push_back({true, "the level is over before the first move"});
}

bool IsNumber(const std::string& text) {
    // At most six digits are accepted, so std::stoi on the text cannot overflow an int. The lambda
    // takes unsigned char because std::isdigit is undefined for negative values.
    return !text.empty() && text.size() < 7 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The level number a file plays as: the digits that end its name (MapTangberry12.json is 12),
// or 1.
int NumberOfFile(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    std::size_t start = stem.size();
    // Walks back from the end, so digits earlier in the name do not count: "a12b3.json" plays as
    // 3.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(stem[start - 1])))
        --start;
    const std::string digits = stem.substr(start);
    // std::stoi throws on an empty string and on a value too large for int, so no digits or more
    // than six fall back to 1. A result of 0 does the same below, while "007" gives 7.
    if (digits.empty() || digits.size() > 6) return 1;
    const int number = std::stoi(digits);
    return number > 0 ? number : 1;
}

}  // namespace

std::vector<LevelProblem> CheckLevelDocument(const std::string& text, int number,
                                             const std::string& assetsDir) {
    std::vector<LevelProblem> problems;
    {
        // The inner block ends this capture before CheckBoard starts its own.
        tb::log::Capture capture;
        const LevelReadResult read =
            ReadJson::ReadDataJson(text, 0, std::to_string(number), LevelCheck::Playable);
        // Lines the reader logs under this level's prefix become warnings; other captured lines
        // are dropped. They are added before the read error, so they come first in the report.
        for (const std::string& line : capture.lines()) {
            if (line.rfind("level " + std::to_string(number) + ": ", 0) == 0)
                problems.push_back({false, WithoutLevelPrefix(line, number)});
        }
        if (!read.ok) {
            problems.push_back({true, WithoutLevelPrefix(read.error, number)});
            return problems;
        }
        // Has to run before CheckBoard, whose session writes to the same static fields.
        CheckRecord(problems);
    }
    CheckBoard(text, number, assetsDir, problems);
    // The session was local to CheckBoard and is gone by now, so no running game loses its record
    // here.
    Contance::ResetData();
    return problems;
}

int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string assets;
    std::vector<std::string> levels;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Takes the next argument as the directory, even one that starts with a dash. As the last
        // argument, "--assets" has no value and falls through to the unknown option message with
        // status 2.
        if (args[i] == "--assets" && i + 1 < args.size()) {
            assets = args[++i];
        } else if (args[i] == "--help" || args[i] == "-h") {
            out << "Usage: tangberry check [--assets DIR] LEVEL...\n"
                   "Checks each level (a level file or a level number) and prints every problem.\n";
            return 0;
        } else if (!args[i].empty() && args[i][0] == '-') {
            err << "check: unknown option " << args[i] << "\n";
            return 2;
        } else {
            levels.push_back(args[i]);
        }
    }
    if (levels.empty()) {
        err << "check: name at least one level (a level file or a level number)\n";
        return 2;
    }
    // Every problem is reported in the list; the log's own copy on stderr would only repeat it.
    tb::log::setConsoleLevel("off");
    bool anyError = false;
    for (const std::string& level : levels) {
        std::filesystem::path path = level;
        int number = 0;
        // An existing file or directory named "12" takes precedence over level number 12.
        if (IsNumber(level) && !std::filesystem::exists(path)) {
            number = std::stoi(level);
            const tb::Resources resources(tb::Resources::FindAssetsDir(assets, nullptr));
            // The name uses the argument as typed, not the parsed number: "007" plays as level 7
            // but looks for MapTangberry007.json.
            path = resources.AssetsDir() / "levels" / ("MapTangberry" + level + ".json");
        } else {
            number = NumberOfFile(path);
        }
        const std::string name = path.string();
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // On some platforms a directory can be opened like a file, so it is tested for separately.
        // An empty file gets past this test and is left to the reader to judge.
        if (!file || std::filesystem::is_directory(path)) {
            out << name << ": level " << number << ": cannot read the file\n";
            // An unreadable level counts as an error, yet the remaining levels are still checked.
            anyError = true;
            continue;
        }
        for (const LevelProblem& problem : CheckLevelDocument(text.str(), number, assets)) {
            out << name << ": level " << number << ": " << (problem.error ? "" : "warning: ")
                << problem.message << "\n";
            anyError = anyError || problem.error;
        }
    }
    // The early returns come before the console was switched off, so they need no such step.
    tb::log::setConsoleLevel("warn");
    return anyError ? 1 : 0;
}
