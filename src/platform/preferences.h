#pragma once
// The player's saved state: a persistent key-value store of integers, floats and texts.
// Reads are served from memory; writes reach memory at once and the file on Flush() and when the
// store is destroyed. A damaged file, an empty folder or a symbolic link to nothing where the
// file should be is moved aside (never overwritten, never followed) and play goes on with
// defaults; a location that cannot be written leaves the store working in memory only, and
// NotSavedReason() says why so that the player can be told.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace tb {

class Preferences {
  public:
    // path is a file (its folders are created) or ":memory:" for a store that never touches disk.
    explicit Preferences(std::string path);
    ~Preferences();  // flushes
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // A key stored with another type reads as the default.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;

    // A write replaces the key's value and type.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;

    // Makes room for key ahead, so that its first write later allocates nothing (a level's
    // end writes its results in the middle of play). The key stays unset: it reads as the
    // default, HasKey says false and nothing is saved for it until it is written.
    void Reserve(std::string_view key);

    // Writes every change since the last flush in one transaction. False when they could not be
    // saved (they are kept and tried again on the next flush).
    bool Flush();

    // False when changes cannot reach the file (the store works in memory only).
    bool IsPersistent() const;

    // Why progress cannot be saved this run, in a few words for the player; empty when it can be
    // (and for ":memory:", which saves nothing by choice).
    const std::string& NotSavedReason() const { return notSaved_; }

    // Where a damaged file found at open was moved to; empty when none was.
    const std::filesystem::path& DamagedCopy() const { return damagedCopy_; }

    // $XDG_DATA_HOME/tangberry/prefs.sqlite, else ~/.local/share/tangberry/prefs.sqlite.
    static std::filesystem::path DefaultPath();

    const std::string& Path() const { return path_; }

  private:
    // Held room for a key not written yet (see Reserve) is the empty alternative.
    using Value = std::variant<std::monostate, int, float, std::string>;
    struct Entry {
        Value value;
        bool pending = false;  // changed since the last flush
    };
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    enum class OpenResult { Ok, Damaged, Unavailable };

    void Open();
    OpenResult TryOpen(std::string& reason);
    OpenResult Load(std::string& reason);
    bool MoveAside(std::string& reason);
    void GoMemoryOnly(const std::string& message, const std::string& reason);
    void Set(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;
    // After a flush wrote every pending change.
    void MarkFlushed();

    std::string path_;
    Db db_;
    bool readOnly_ = false;            // the file could be read but not written
    bool flushFailureLogged_ = false;  // one log line per run of failed flushes
    std::filesystem::path damagedCopy_;
    std::string notSaved_;
    // Changes waiting for a flush are marked in place, so that writing a key known already
    // allocates nothing.
    std::map<std::string, Entry, std::less<>> values_;
    int pending_ = 0;  // entries marked pending
};

}  // namespace tb
