#pragma once
// One input of each fuzz target, exactly as the fuzzer feeds it: the fuzz targets in fuzz/ call
// these, and the suite calls them again on every input the fuzzer once failed on (kept in
// tests/data/fuzz/TARGET/). Each returns normally for any bytes at all; a fault shows as a
// crash, an exception that escapes, or a sanitizer report.
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// A level document through the reader (both checks) and, when it reads, the board built.
void LevelDocument(std::string_view data);
// The level map's file through its reader.
void MapFile(std::string_view data);
// Every line of a driver script through the script reader.
void ScriptLines(std::string_view data);
// A replay record through its reader; a record whose level digest is wrong gets the right one,
// so that the reader is explored past that check.
void ReplayRecord(std::string_view data);
// The social stand-in's replies: the first byte chooses whether the rest is the profile the
// stand-in answers from (login, the player's name, the friends) or the friend list reply itself;
// the friend panel then lists what came back.
void SocialReply(std::string_view data);

// The targets by name, for the suite and the fuzz script.
struct Target {
    const char* name;
    void (*run)(std::string_view data);
};
const std::vector<Target>& Targets();

}  // namespace fuzzing
