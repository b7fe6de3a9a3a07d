#pragma once
// The player's saved state: every key of the saved preferences with its type and the value it
// reads as before it is first written, and the few progress questions the shell asks of it.
// Keys are stored exactly as named here; N is a level number in decimal, no leading zeros.
#include <array>
#include <string>
#include <string_view>

namespace tb {
class Preferences;
}

namespace SavedKeys {

enum class Type { Int, Text };

struct Key {
    std::string_view name;  // the key, or its prefix for the per-level and per-day keys
    Type type;
    int intDefault;
    std::string_view textDefault;
    bool perNumber;  // the name is followed by a level or day number
};

inline constexpr std::string_view kCoins = "coins";
inline constexpr std::string_view kFirstCoins = "firstCoins";
inline constexpr std::string_view kLoginFb = "loginfb";
inline constexpr std::string_view kUserId = "userID";
inline constexpr std::string_view kUserName = "userName";
inline constexpr std::string_view kRate = "rate";
inline constexpr std::string_view kNumberItem1 = "numberitem1";
inline constexpr std::string_view kNumberItem2 = "numberitem2";
inline constexpr std::string_view kNumberItem3 = "numberitem3";
inline constexpr std::string_view kTotalStars = "totalStars";
inline constexpr std::string_view kPlayDate = "PlayDate";
inline constexpr std::string_view kDateCount = "datecount";
inline constexpr std::string_view kDay = "day";  // "day"+i, i from 0 to 4
inline constexpr std::string_view kSetReward = "setreward";
inline constexpr std::string_view kSetRd = "setrd";
inline constexpr std::string_view kIsFtSetReward = "isFTSetReward";
inline constexpr std::string_view kHighestLevel = "hlevel";
inline constexpr std::string_view kLevel = "Level";            // "Level"+N
inline constexpr std::string_view kNumberStar = "NumberStar";  // "NumberStar"+N
inline constexpr std::string_view kBestScore = "BestScore";    // "BestScore"+N
inline constexpr std::string_view kModeLevel = "ModeLevel";    // "ModeLevel"+(N+1)
inline constexpr std::string_view kMusic = "MUSIC";
inline constexpr std::string_view kSound = "SOUND";

// The level marker's value once a level is won, and the audio switches' two values.
inline constexpr std::string_view kFinish = "Finish";
inline constexpr std::string_view kOn = "ON";
inline constexpr std::string_view kOff = "OFF";

inline constexpr std::array<Key, 23> kAll = {{
    {kCoins, Type::Int, 0, "", false},        {kFirstCoins, Type::Int, 0, "", false},
    {kLoginFb, Type::Int, 0, "", false},      {kUserId, Type::Text, 0, "", false},
    {kUserName, Type::Text, 0, "", false},    {kRate, Type::Int, 0, "", false},
    {kNumberItem1, Type::Int, 0, "", false},  {kNumberItem2, Type::Int, 0, "", false},
    {kNumberItem3, Type::Int, 0, "", false},  {kTotalStars, Type::Int, 0, "", false},
    {kPlayDate, Type::Text, 0, "", false},    {kDateCount, Type::Int, 0, "", false},
    {kDay, Type::Int, 0, "", true},           {kSetReward, Type::Int, 0, "", false},
    {kSetRd, Type::Text, 0, "false", false},  {kIsFtSetReward, Type::Text, 0, "first", false},
    {kHighestLevel, Type::Int, 0, "", false}, {kLevel, Type::Text, 0, "", true},
    {kNumberStar, Type::Int, 0, "", true},    {kBestScore, Type::Int, 0, "", true},
    {kModeLevel, Type::Text, 0, "", true},    {kMusic, Type::Text, 0, "", false},
    {kSound, Type::Text, 0, "", false},
}};

// The entry of the table a stored key belongs to ("NumberStar12" belongs to "NumberStar"), or
// nullptr for a key the game does not use.
const Key* Find(std::string_view storedKey);

std::string Level(int level);
std::string NumberStar(int level);
std::string BestScore(int level);
// The mode of `level` is kept under the next number: "ModeLevel"+(level+1).
std::string ModeLevel(int level);

// A key read with the table's default: 0 or the text default when it was never written.
int ReadInt(const tb::Preferences& prefs, std::string_view storedKey);
std::string ReadText(const tb::Preferences& prefs, std::string_view storedKey);

}  // namespace SavedKeys

// Progress questions of the level map.
namespace SavedProgress {

// "Level"+level holds "Finish".
bool IsFinished(const tb::Preferences& prefs, int level);
// The highest level number won (0 before the first win).
int HighestLevelWon(const tb::Preferences& prefs);
// The most stars earned on the level, 0 to 3.
int Stars(const tb::Preferences& prefs, int level);
// Level `level` can be opened from the map: the one before it has been won ("Level0" stands
// for the start, so level 1 opens once the map has been opened).
bool CanOpen(const tb::Preferences& prefs, int level);

}  // namespace SavedProgress
