#pragma once
// What the player is told about a level in words: its goal when it opens, what was left of it
// when the moves ran out, and the win popup's headline.
#include <string>
#include <string_view>

class LoadModeGame;

// The level's goal as the start banner states it, e.g. "Serve 3 orders".
std::string GoalWords();

// What was still to do when the level was lost, e.g. "2 orders left: 7 pieces"; empty when
// nothing is known about it.
std::string GoalLeftWords(const LoadModeGame* modes);

// The win popup's headline for the stars earned. Every win reads as one, 0 stars too.
std::string_view WinHeadline(int stars);

// The picture that stands for the level's mode (its goal icon on the banner).
std::string ModeIcon();

// The picture of a goal's piece kind ("match_object" with its colour, "candy", "honey", ...).
std::string GoalPicture(const std::string& objectType, const std::string& color);
