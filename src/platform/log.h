#pragma once
// The game's log: one place that every layer writes to, on spdlog.
// Tests can capture what was written with tb::log::Capture.
#include <string>
#include <string_view>
#include <vector>

namespace tb::log {

void info(std::string_view text);
void warn(std::string_view text);
void error(std::string_view text);
void debug(std::string_view text);

// Lowers or raises how much reaches stderr ("off", "error", "warn", "info", "debug").
void setConsoleLevel(std::string_view level);

// While alive, every line written to the log is also recorded here (message text only).
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

    void add(std::string_view line) { lines_.emplace_back(line); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace tb::log

// The board code's log helper: informational lines carry the "ZORB Debug: " prefix (info level);
// a failure is announced by "Got Errors..." and then its message, both at error level.
struct ZorbDebug {
    static void LogDebug(std::string_view text);
    static void LogError(std::string_view text);
};
