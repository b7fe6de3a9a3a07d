/*
 * Sends each message first to every living Capture, then to one spdlog logger that writes to
 * stderr. The console level filters only the second step, so captures also receive lines that
 * stderr hides. Both the capture list and the logger are created on first use.
 */
#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace tb::log {
namespace {

std::vector<Capture*>& captures() {
    static std::vector<Capture*> list;
    return list;
}

spdlog::logger& logger() {
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto made = std::make_shared<spdlog::logger>("tangberry", sink);
        made->set_pattern("[%l] %v");
        made->set_level(spdlog::level::warn);
        return made;
    }();
    return *instance;
}

void write(spdlog::level::level_enum level, std::string_view text) {
    for (Capture* capture : captures())
        capture->add(text);
    // The text is passed as an argument, not as the format, so braces in a message are printed as
    // they stand.
    logger().log(level, "{}", text);
}

}  // namespace

void info(std::string_view text) {
    write(spdlog::level::info, text);
}
void warn(std::string_view text) {
    write(spdlog::level::warn, text);
}
void error(std::string_view text) {
    write(spdlog::level::err, text);
}
void debug(std::string_view text) {
    write(spdlog::level::debug, text);
}

void setConsoleLevel(std::string_view level) {
    // spdlog turns a name it does not know into "off", which silences stderr.
    logger().set_level(spdlog::level::from_str(std::string(level)));
}

Capture::Capture() {
    // The list holds a bare pointer, valid until the destructor removes it; captures may end in
    // any order.
    captures().push_back(this);
}

Capture::~Capture() {
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Capture::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    });
}

}  // namespace tb::log

void ZorbDebug::LogDebug(std::string_view text) {
    std::string line = "ZORB Debug: ";
    line += text;
    // Logged at info, below the default warn level, so stderr shows it only after setConsoleLevel
    // lowers the threshold.
    tb::log::info(line);
}

void ZorbDebug::LogError(std::string_view text) {
    tb::log::error("Got Errors...");
    tb::log::error(text);
}
