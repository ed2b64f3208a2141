#pragma once

// Numora's record on disk: one SQLite database (numora.sqlite) with a versioned schema, written
// one transaction per drill, and the queries that a view of the record reads. The store never
// overwrites, truncates or deletes a file that it cannot read as its own: a file that is no
// database, is damaged or comes from a newer version of Numora is refused with an Error, and
// left as it is. The store is used from one thread at a time (the writer's, or a view's own
// connection); SQLite's locking lets several windows share the file.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/drill.h"

struct sqlite3;

namespace record {

// Why the store could not do what it was asked, in one line for a person.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The best time of each length: the fewest seconds of a done drill, by its rows (3, 5, 10).
using BestTimes = std::map<std::int32_t, std::int32_t>;

class Store {
public:
    // The version of the schema that this Numora writes (PRAGMA user_version).
    static constexpr int schema_version = 1;

    // Opens the database at `path`, creating it (and its folder) when it does not exist, and
    // brings an older schema up to date. Throws Error when it cannot.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Adds a drill in one transaction; returns its id.
    std::int64_t add(const Drill& drill);
    // Every drill, oldest first.
    std::vector<Summary> drills();
    // The answer cells of one drill, row by row, with their wrong values.
    std::vector<Answer> answers(std::int64_t drill);
    // The best time of each length that has a done drill.
    BestTimes best_times();
    // One whole drill as it was added.
    Drill drill(std::int64_t id);
    // Removes every drill, in one transaction (the file and its schema stay).
    void forget();

    sqlite3* handle() const { return m_db; }

private:
    void migrate();
    sqlite3* m_db { nullptr };
    std::string m_path;
};

// Where the record lives: $XDG_DATA_HOME/numora/numora.sqlite (by default
// ~/.local/share/numora/) on Linux, %LOCALAPPDATA%\Numora\numora.sqlite on Windows; empty when
// the environment names no such place.
std::string default_path();

} // namespace record
