#pragma once
// The game's shipped files: the assets folder and the text, picture, sound and font resources in
// it, reached by name. Names never leave the assets folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class Resources {
  public:
    // Where the assets are: flagValue (from the command line) when given; else the environment
    // variable TANGBERRY_ASSETS; else an "assets" folder beside the binary or up to three levels
    // above it; else the source tree's folder known at build time. Empty when none exists.
    static std::filesystem::path FindAssetsDir(const std::string& flagValue, const char* argv0);

    // True when name is a plain resource name: letters, digits, '_', '-' and '.', with no "..".
    static bool IsValidName(std::string_view name);

    explicit Resources(std::filesystem::path assetsDir);

    // The text resource called name: NAME.json, levels/NAME.json, then NAME itself, all inside
    // the assets folder. Nothing when it is missing, unreadable or the name is not allowed.
    std::optional<std::string> LoadText(std::string_view name) const;

    // From now on LoadText(name) returns content, whatever is on disk.
    void OverrideText(std::string name, std::string content);

    // art/NAME.svg, else art/NAME.png.
    std::optional<std::filesystem::path> PicturePath(std::string_view name) const;
    // Whether PicturePath(name) finds a picture. The art folder is read once, on the first
    // question (the shipped art does not change while the game runs): pieces ask again and
    // again, for names never asked before as well, and an answer then costs no file system
    // call and no allocation.
    bool HasPicture(std::string_view name) const;
    // sounds/NAME.wav, else sounds/NAME.ogg.
    std::optional<std::filesystem::path> SoundPath(std::string_view name) const;
    // fonts/NAME.ttf, else the system's copy of that font.
    std::optional<std::filesystem::path> FontPath(std::string_view name) const;

    const std::filesystem::path& AssetsDir() const { return assetsDir_; }

  private:
    // Logs and returns false for a name that may not be used.
    static bool CheckName(std::string_view name, std::string_view what);
    std::optional<std::filesystem::path> FirstExisting(
        std::initializer_list<std::filesystem::path> candidates) const;

    std::filesystem::path assetsDir_;
    std::map<std::string, std::string, std::less<>> overrides_;
    // Reads the art folder's picture names into pictureNames_; false when it cannot be read.
    bool ListPictures() const;

    // Asked of the file system name by name when the art folder could not be read.
    mutable std::map<std::string, bool, std::less<>> hasPicture_;
    mutable std::vector<std::string> pictureNames_;  // sorted; those with an .svg or a .png
    enum class Listing : uint8_t { NotYet, Listed, Failed };
    mutable Listing listing_ = Listing::NotYet;
};

}  // namespace tb
