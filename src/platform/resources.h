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
    // Whether PicturePath(name) finds a picture, asked of the file system once per name: the
    // shipped art does not change while the game runs, and pieces ask again and again. The
    // answers are kept in room made with the resources, so that a name asked for the first
    // time in play allocates nothing either (while the room lasts: about 500 names).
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
    // Whether art/NAME.svg or art/NAME.png is a file, for a valid name, looked up through a
    // path built in probe_.
    bool ProbePicture(std::string_view name) const;

    // The picture names asked so far with their answers: the names end to end in one text,
    // the entries sorted by name.
    struct Asked {
        uint32_t offset = 0;
        uint32_t length = 0;
        bool found = false;
    };
    std::string_view AskedName(const Asked& asked) const {
        return std::string_view(askedText_).substr(asked.offset, asked.length);
    }
    mutable std::string askedText_;
    mutable std::vector<Asked> asked_;
    mutable std::string probe_;
};

}  // namespace tb
