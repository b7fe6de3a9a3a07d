// The saved preferences of the web build: the same store as on the desktop (reads from memory,
// writes kept until a flush, a damaged copy moved aside, a store that cannot be written leaving
// the game running in memory), kept in the page's local storage under the store's path as its
// key. The browser build links this file in place of the desktop's database-backed one.
#include <emscripten.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/log.h"
#include "platform/preferences.h"
#include "web/prefs_text.h"

// clang-format off
// 1 when the page may keep data, else 0 (storage switched off, a private window that refuses it).
EM_JS(int, tb_store_available, (), { return TB.storeAvailable() ? 1 : 0; });
// The entry's text (malloc'd, the caller frees it), or 0 when there is none.
EM_JS(char*, tb_store_read, (const char* key), {
    const text = TB.storeRead(UTF8ToString(key));
    if (text === null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});
// 1 when written, 0 when the browser refused (full, switched off).
EM_JS(int, tb_store_write, (const char* key, const char* text), {
    return TB.storeWrite(UTF8ToString(key), UTF8ToString(text)) ? 1 : 0;
});
// clang-format on

namespace tb {
namespace {

constexpr const char* kMemory = ":memory:";

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

struct Freer {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

void Preferences::DbCloser::operator()(sqlite3*) const {}

Preferences::Preferences(std::string path) : path_(std::move(path)) {
    Open();
}

Preferences::~Preferences() {
    Flush();
}

std::filesystem::path Preferences::DefaultPath() {
    return "tangberry.prefs";
}

void Preferences::Open() {
    // Nothing is written for ":memory:", by choice; it is no failure.
    readOnly_ = true;
    if (path_ == kMemory) return;
    if (!tb_store_available()) {
        GoMemoryOnly(
            "The browser does not let this page keep data; changes are kept for this "
            "visit only",
            "the browser does not let this page keep data");
        return;
    }
    std::unique_ptr<char, Freer> stored(tb_store_read(path_.c_str()));
    readOnly_ = false;
    if (!stored) return;  // a first visit
    web::ParsedPrefs parsed = web::ParsePrefsText(stored.get());
    if (parsed.ok) {
        values_.clear();
        for (auto& entry : parsed.values)
            std::visit(
                [&](auto& v) { values_.insert_or_assign(entry.first, Entry{Value(std::move(v))}); },
                entry.second);
        if (parsed.skipped > 0)
            log::warn("Saved preferences at " + path_ + ": " + std::to_string(parsed.skipped) +
                      " entries of an unknown kind were left out");
        return;
    }
    // Damaged: kept under another key for whoever wants to look at it, and play starts afresh.
    const std::string aside = path_ + ".damaged-" + Timestamp();
    if (!tb_store_write(aside.c_str(), stored.get())) {
        GoMemoryOnly("Saved preferences at " + path_ + " cannot be used (" + parsed.error +
                         ") and could not be moved aside; it is left untouched and changes are "
                         "kept for this visit only",
                     parsed.error + ", and it could not be moved aside");
        return;
    }
    damagedCopy_ = aside;
    log::error("Saved preferences at " + path_ + " could not be read (" + parsed.error +
               "); it was moved to " + aside + " and the game starts with defaults");
    // The damaged text stays where it was until the first flush replaces it; marking every
    // (default) key pending is not needed, an empty store is written at once instead.
    if (!tb_store_write(path_.c_str(), "{}"))
        log::warn("Saved preferences at " + path_ + " could not be reset yet");
}

void Preferences::GoMemoryOnly(const std::string& message, const std::string& reason) {
    readOnly_ = true;
    values_.clear();
    pending_ = 0;
    notSaved_ = reason;
    log::error(message);
}

bool Preferences::IsPersistent() const {
    return !readOnly_;
}

bool Preferences::Flush() {
    if (!IsPersistent()) return false;
    if (pending_ == 0) return true;
    // The entry is one document: every key is written, so a flush is whole or not at all.
    web::PrefMap all;
    // Keys only held in reserve have nothing to write.
    for (const auto& [key, entry] : values_) {
        if (const int* number = std::get_if<int>(&entry.value))
            all.insert_or_assign(key, web::PrefValue(*number));
        else if (const float* real = std::get_if<float>(&entry.value))
            all.insert_or_assign(key, web::PrefValue(*real));
        else if (const std::string* text = std::get_if<std::string>(&entry.value))
            all.insert_or_assign(key, web::PrefValue(*text));
    }
    if (!tb_store_write(path_.c_str(), web::PrefsText(all).c_str())) {
        if (!flushFailureLogged_) {
            log::error("Saved preferences at " + path_ +
                       " could not be written: the browser refused to store them");
            flushFailureLogged_ = true;
        }
        return false;
    }
    MarkFlushed();
    flushFailureLogged_ = false;
    return true;
}

}  // namespace tb
