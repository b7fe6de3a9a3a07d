#pragma once
// A folder of a test's own under the system's temporary folder, removed with everything in it
// when the test is done. Its name is made unique by mkdtemp, so tests running side by side in
// parallel processes never share one.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tbtest {

class TempDir {
  public:
    // `prefix` starts the folder's name, so that a leftover folder shows which tests made it.
    explicit TempDir(const std::string& prefix = "tangberry") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error(
                "cannot make a temporary folder", pattern,
                std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A name inside the folder; nothing is made there.
    std::filesystem::path Path(const std::string& name) const { return path_ / name; }
    // Writes a file inside the folder, byte for byte; its path.
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace tbtest
