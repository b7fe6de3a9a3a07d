/*
 * Keeps the stored values in a map in memory and backs that map with a one-table SQLite file.
 * Construction opens the file through Open, TryOpen and Load: a damaged file is moved aside and
 * opening is tried once more, while other failures drop the database and leave the map to work
 * alone. Flush writes the entries marked pending in a single transaction, and destruction runs it
 * a last time. The database handle and the read-only flag together decide whether anything can be
 * saved.
 */
#include "platform/preferences.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/log.h"

namespace tb {
namespace fs = std::filesystem;

namespace {

// SQLite's own name for a private database in memory. TryOpen compares the path with it to skip
// the folder and file checks.
constexpr const char* kMemory = ":memory:";

// The value column has no declared type, so SQLite keeps each value with the type it was
// written with (a declared type would turn the text "5" into the number 5).
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Lets a unique_ptr own a statement, so the early returns in Load and Flush release it too.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The result code leaves through rc and the statement is null on failure, so callers test rc
// before they step.
Statement Prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

// Joins the general text for rc with the connection's own message when the two differ. That
// message belongs to the latest call on db, so the text has to be built before db is used again.
std::string Describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db != nullptr) {
        const char* detail = sqlite3_errmsg(db);
        if (detail != nullptr && text != detail) text += std::string(" (") + detail + ")";
    }
    return text;
}

// Errors that mean the file's content cannot be used as it is.
bool IsDamage(int rc) {
    // Extended codes carry the primary code in their low 8 bits: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Does not follow links, so a link to nothing still counts as a name in use. A status that cannot
// be read counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Local time as eight digits, a dash and six digits. Two calls within one second give the same
// text, which is why MoveAside also counts.
std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

void Preferences::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

Preferences::Preferences(std::string path) : path_(std::move(path)) {
    Open();
}

// The result is dropped because nobody is left to try again. The handle is still open here, since
// members are destroyed after this body.
Preferences::~Preferences() {
    Flush();
}

// Only builds the path; TryOpen creates the folders. With XDG_DATA_HOME set to /data the result is
// /data/tangberry/prefs.sqlite.
fs::path Preferences::DefaultPath() {
    fs::path base;
    // Relative values are ignored, as the XDG rules ask.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // An empty HOME is treated like a missing one: the user's password entry is asked next,
        // and the current folder is the last resort.
        if (home == nullptr || *home == '\0') {
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        base = fs::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return base / "tangberry" / "prefs.sqlite";
}

void Preferences::Open() {
    std::string reason;
    OpenResult result = TryOpen(reason);
    if (result == OpenResult::Damaged) {
        // The handle is closed before the file is renamed, and rows that Load read before it met
        // the damage are dropped.
        db_.reset();
        values_.clear();
        pending_ = 0;
        std::string moveProblem;
        if (!MoveAside(moveProblem)) {
            GoMemoryOnly("Saved preferences at " + path_ + " cannot be used (" + reason +
                             ") and could not be moved aside (" + moveProblem +
                             "); it is left untouched and changes are kept for this run only",
                         reason + ", and it could not be moved aside");
            return;
        }
        log::error("Saved preferences at " + path_ + " could not be read (" + reason +
                   "); it was moved to " + damagedCopy_.string() +
                   " and the game starts with defaults");
        result = TryOpen(reason);
        // A second verdict of damage cannot be cured by another move, so it joins the memory-only
        // path and Open never loops.
        if (result == OpenResult::Damaged) result = OpenResult::Unavailable;
    }
    if (result == OpenResult::Unavailable) {
        GoMemoryOnly("Saved preferences at " + path_ + " cannot be used (" + reason +
                         "); changes are kept for this run only",
                     reason);
        return;
    }
    // Unlike GoMemoryOnly, this keeps the loaded values: the player sees the saved state, and only
    // new changes stay in memory.
    if (readOnly_) {
        notSaved_ = "the file can be read but not written";
        log::error("Saved preferences at " + path_ +
                   " can be read but not written; changes are kept for this run only");
    }
}

// Starts by clearing all that an earlier try left, because Open may call it twice. Every result
// other than Ok comes with reason filled in. Damaged asks Open to move the entry aside;
// Unavailable leaves it where it is.
Preferences::OpenResult Preferences::TryOpen(std::string& reason) {
    db_.reset();
    values_.clear();
    pending_ = 0;
    readOnly_ = false;
    const bool inMemory = path_ == kMemory;
    if (!inMemory) {
        const fs::path parent = fs::path(path_).parent_path();
        std::error_code dirError;
        // A bare file name has an empty parent, meaning the current folder, and needs nothing
        // created.
        if (!parent.empty() && !fs::is_directory(parent, dirError)) {
            fs::create_directories(parent, dirError);
            if (dirError) {
                reason = "cannot create folder " + parent.string() + ": " + dirError.message();
                return OpenResult::Unavailable;
            }
        }
    }
    // SQLite follows a symbolic link and creates what it names, and cannot open a folder: what
    // stands at the path is looked at first.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Decides how a failed open is judged below: with a file already there it counts as damage,
    // without one the location is unavailable.
    bool existingFile = false;
    if (!inMemory) {
        std::error_code ec;
        const fs::file_status entry = fs::symlink_status(path_, ec);
        switch (entry.type()) {
            case fs::file_type::not_found:
            case fs::file_type::none:  // not known: SQLite's own open says what is wrong
                break;
            case fs::file_type::regular:
                existingFile = true;
                break;
            case fs::file_type::symlink: {
                // Follows the link, unlike the look above, to learn what stands at its end.
                const fs::file_status target = fs::status(path_, ec);
                if (target.type() != fs::file_type::regular) {
                    reason = target.type() == fs::file_type::not_found
                                 ? "it is a symbolic link to nothing"
                                 : "it is a symbolic link to something that is not a file";
                    return OpenResult::Damaged;
                }
                // A link to the player's own file is used as the file; it is never created
                // through the link.
                existingFile = true;
                // Without the create flag, a target that vanishes after the check makes the open
                // fail instead of being made anew.
                flags = SQLITE_OPEN_READWRITE;
                break;
            }
            case fs::file_type::directory:
                // An empty folder holds nothing to lose and is moved aside; one with files in
                // it is someone's data and is left where it is.
                if (fs::is_empty(path_, ec) && !ec) {
                    reason = "it is an empty folder";
                    return OpenResult::Damaged;
                }
                // Also reached when the folder cannot be listed, so a folder of unknown content is
                // never moved.
                reason = "a folder with files in it stands where the file should be";
                return OpenResult::Unavailable;
            default:
                // Devices, pipes and sockets are not the player's file and are never moved.
                reason = "it is not a regular file";
                return OpenResult::Unavailable;
        }
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path_.c_str(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails. Taking it before rc is tested
    // gets it closed and lets Describe read its message.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        reason = Describe(db_.get(), rc);
        // A file that exists but cannot be opened is as lost to the game as a damaged one.
        return IsDamage(rc) || existingFile ? OpenResult::Damaged : OpenResult::Unavailable;
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    // Another copy of the game writing at the same moment is waited for, not taken as damage.
    sqlite3_busy_timeout(db_.get(), 2000);
    const OpenResult loaded = Load(reason);
    // Rows read so far may remain in the map here; Open clears them, either by trying again or by
    // going memory-only.
    if (loaded != OpenResult::Ok) return loaded;
    // SQLite falls back to read-only access when the system refuses writing, so a successful open
    // does not prove that the file can be written.
    readOnly_ = sqlite3_db_readonly(db_.get(), "main") == 1;
    return OpenResult::Ok;
}

// Checks the file in steps before any row is taken: its schema, the table's layout, then its
// integrity. A file without tables gets the empty table and is done. A failure while reading rows
// can leave part of them in the map.
Preferences::OpenResult Preferences::Load(std::string& reason) {
    sqlite3* db = db_.get();
    // Sorts errors by what should happen to the file: damage gets it moved aside, while a lock
    // held too long or a missing permission leaves it in place.
    auto failure = [&](int rc) {
        reason = Describe(db, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    };

    int rc = SQLITE_OK;
    // Reading the schema is the first access to the file's content: a file that is not a
    // database fails here.
    bool hasTables = false;
    bool hasPrefs = false;
    {
        Statement tables = Prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table'", rc);
        if (rc != SQLITE_OK) return failure(rc);
        while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
            hasTables = true;
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
            if (name != nullptr && std::string_view(name) == "prefs") hasPrefs = true;
        }
        // The loop ends on an error as well as on the last row, and only SQLITE_DONE means the
        // list was complete.
        if (rc != SQLITE_DONE) return failure(rc);
    }
    if (!hasTables) {
        // A new (or empty) file: make it ours.
        char* message = nullptr;
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK) return failure(rc);
        return OpenResult::Ok;
    }
    if (!hasPrefs) {
        reason = "it holds a database of another kind";
        return OpenResult::Damaged;
    }
    {
        // The table must have a unique text key and a value column.
        bool keyIsPrimary = false;
        bool hasValue = false;
        Statement columns = Prepare(db, "PRAGMA table_info(prefs)", rc);
        if (rc != SQLITE_OK) return failure(rc);
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
            const std::string_view column = name != nullptr ? name : "";
            // Column 5 of table_info is the column's place in the primary key, counted from 1,
            // with 0 for columns outside it.
            if (column == "key" && sqlite3_column_int(columns.get(), 5) == 1) keyIsPrimary = true;
            if (column == "value") hasValue = true;
        }
        if (rc != SQLITE_DONE) return failure(rc);
        if (!keyIsPrimary || !hasValue) {
            reason = "its preferences table has an unexpected layout";
            return OpenResult::Damaged;
        }
    }
    {
        // Damage inside the file may not show while reading one table.
        Statement check = Prepare(db, "PRAGMA quick_check", rc);
        if (rc != SQLITE_OK) return failure(rc);
        // One step is enough: the first row is "ok" when nothing was found, otherwise it describes
        // a problem.
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return failure(rc);
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (verdict == nullptr || std::string_view(verdict) != "ok") {
            reason = std::string("integrity check failed: ") + (verdict ? verdict : "no answer");
            return OpenResult::Damaged;
        }
    }
    Statement rows = Prepare(db, "SELECT key, value FROM prefs", rc);
    if (rc != SQLITE_OK) return failure(rc);
    int skipped = 0;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
            ++skipped;
            continue;
        }
        // The byte count keeps zero bytes inside a key. The text is copied because SQLite's
        // pointer lasts only until the next step.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)),
                        static_cast<size_t>(sqlite3_column_bytes(rows.get(), 0)));
        switch (sqlite3_column_type(rows.get(), 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 number = sqlite3_column_int64(rows.get(), 1);
                // SQLite integers have 64 bits. With a 32-bit int, 2147483648 is skipped instead
                // of wrapping to a negative number.
                if (number < std::numeric_limits<int>::min() ||
                    number > std::numeric_limits<int>::max()) {
                    ++skipped;
                    break;
                }
                // Loaded entries start without the pending mark, so a flush does not write them
                // back unchanged.
                values_.insert_or_assign(std::move(key), Entry{Value(static_cast<int>(number))});
                break;
            }
            case SQLITE_FLOAT:
                values_.insert_or_assign(
                    std::move(key),
                    Entry{Value(static_cast<float>(sqlite3_column_double(rows.get(), 1)))});
                break;
            case SQLITE_TEXT: {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
                values_.insert_or_assign(
                    std::move(key),
                    Entry{Value(std::string(
                        text, static_cast<size_t>(sqlite3_column_bytes(rows.get(), 1))))});
                break;
            }
            default:
                // NULLs and blobs end here. The key reads as its default, and the row stays in the
                // file until that key is written.
                ++skipped;
                break;
        }
    }
    if (rc != SQLITE_DONE) return failure(rc);
    if (skipped > 0) {
        log::warn("Saved preferences at " + path_ + ": ignored " + std::to_string(skipped) +
                  " entries that are not a number or a text");
    }
    return OpenResult::Ok;
}

bool Preferences::MoveAside(std::string& reason) {
    const std::string base = path_ + ".damaged-" + Timestamp();
    std::string target = base;
    // Renaming replaces an existing file, so the name must be free for the journals too. The tries
    // run base, base-2, base-3 and so on.
    for (int counter = 2; Exists(target) || Exists(target + "-journal") || Exists(target + "-wal");
         ++counter) {
        target = base + "-" + std::to_string(counter);
    }
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // Set as soon as the main file has moved, so it is known where the data went even if a journal
    // then fails to follow.
    damagedCopy_ = target;
    // The journal files belong to the damaged file: left behind, SQLite would replay them into
    // the fresh store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string companion = path_ + suffix;
        if (!Exists(companion)) continue;
        fs::rename(companion, target + suffix, ec);
        if (ec) {
            reason = "cannot move " + companion + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Takes two texts: message goes to the log, and the shorter reason is what NotSavedReason returns.
// Reads and writes go on against the emptied map.
void Preferences::GoMemoryOnly(const std::string& message, const std::string& reason) {
    db_.reset();
    values_.clear();
    pending_ = 0;
    notSaved_ = reason;
    log::error(message);
}

bool Preferences::IsPersistent() const {
    return db_ != nullptr && !readOnly_;
}

// All or nothing: the pending marks are cleared only after the commit, so a failure at any step
// leaves every change queued for the next call.
bool Preferences::Flush() {
    // Without a writable file nothing is saved; that was logged when the store was opened.
    if (!IsPersistent()) return false;
    if (pending_ == 0) return true;

    sqlite3* db = db_.get();
    auto fail = [&](const std::string& what) {
        // The result is ignored because no transaction is open when BEGIN itself failed. The
        // caller's text is already built, so the rollback cannot replace the error it describes.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!flushFailureLogged_) {
            log::error("Saved preferences at " + path_ + " could not be written: " + what);
            flushFailureLogged_ = true;
        }
        return false;
    };

    // Takes the write lock at the start, so another writer is waited for here, up to the 2000 ms
    // set in TryOpen, before any row is written.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(Describe(db, rc));
    {
        Statement insert =
            Prepare(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", rc);
        if (rc != SQLITE_OK) return fail(Describe(db, rc));
        for (const auto& [key, entry] : values_) {
            // With forty entries and two changed, two rows are written. Reserved keys are passed
            // over too, since only Set marks an entry.
            if (!entry.pending) continue;
            const Value& value = entry.value;
            // SQLITE_STATIC makes SQLite use the bytes without copying. They belong to the map,
            // which does not change before the step is done.
            sqlite3_bind_text(insert.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            if (const int* number = std::get_if<int>(&value)) {
                sqlite3_bind_int(insert.get(), 2, *number);
            } else if (const float* real = std::get_if<float>(&value)) {
                sqlite3_bind_double(insert.get(), 2, static_cast<double>(*real));
            } else {
                // The empty alternative cannot arrive here, because a pending entry has been given
                // a number or a text by Set.
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_text(insert.get(), 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
            rc = sqlite3_step(insert.get());
            if (rc != SQLITE_DONE) return fail(Describe(db, rc));
            // Readies the one prepared statement for the next entry and drops its pointers into
            // this one.
            sqlite3_reset(insert.get());
            sqlite3_clear_bindings(insert.get());
        }
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(Describe(db, rc));
    MarkFlushed();
    flushFailureLogged_ = false;
    return true;
}

}  // namespace tb
