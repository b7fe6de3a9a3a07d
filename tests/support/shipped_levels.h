#pragma once
// The shipped level documents, read from the assets folder: for tests that hold every one of
// them to a reader.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"

struct ShippedLevelText {
    std::string name;  // the file's name without its extension, e.g. "MapTangberry1"
    std::string text;
};

inline std::vector<ShippedLevelText> ShippedLevelTexts() {
    std::vector<ShippedLevelText> found;
    const std::filesystem::path levels = tb::Resources::FindAssetsDir("", nullptr) / "levels";
    for (const auto& file : std::filesystem::directory_iterator(levels)) {
        if (file.path().extension() != ".json") continue;
        std::ifstream in(file.path());
        std::ostringstream text;
        text << in.rdbuf();
        found.push_back({file.path().stem().string(), text.str()});
    }
    return found;
}
