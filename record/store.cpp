/*
 * Keeps the drills in a SQLite file. Opening a Store creates the folder and the file where needed,
 * checks that it can be written and brings its schema up to date, so the other methods can rely on
 * the tables. Writes go through a Transaction, which rolls back unless it is committed, and
 * prepared queries through a Statement, which finalizes itself. A failed step, prepare or exec
 * throws an Error that begins with the path, and these two guards then clean up while the
 * exception passes.
 */
#include "store.h"

#include <cstdlib> // std::getenv
#include <cstring> // std::strerror
#include <filesystem>
#include <sqlite3.h>

namespace record {

namespace {

// The schema, one step per version: step i brings a database of version i to version i + 1.
// A step is never changed once released; a new version adds a step.
const char* const migrations[] = {
    // 0 -> 1: the first schema.
    R"sql(
CREATE TABLE drill (
    id              INTEGER PRIMARY KEY,
    begun           TEXT    NOT NULL, -- local time in ISO 8601 with its offset
    begun_unix_ms   INTEGER NOT NULL, -- the same moment, milliseconds since 1970-01-01 UTC
    utc_offset_min  INTEGER NOT NULL, -- the local offset from UTC then, minutes east
    rows            INTEGER NOT NULL, -- 3, 5 or 10
    col_digits      TEXT    NOT NULL, -- the ten column digits
    row_digits      TEXT    NOT NULL, -- one digit per row
    seconds         INTEGER NOT NULL, -- what the clock showed at the end
    cells_right     INTEGER NOT NULL, -- cells answered right
    done            INTEGER NOT NULL, -- 1 when every cell was answered right
    stopped         INTEGER NOT NULL, -- 1 when Stop was pressed
    length_changed  INTEGER NOT NULL, -- 1 when the drill ended by a change of length
    wrong           INTEGER NOT NULL, -- wrong values typed, in all its cells
    refused         INTEGER NOT NULL  -- keys refused
);
CREATE TABLE answer (
    drill INTEGER NOT NULL REFERENCES drill (id) ON DELETE CASCADE,
    row   INTEGER NOT NULL,
    col   INTEGER NOT NULL,
    ms    INTEGER,                    -- from the previous right answer (or Start); NULL: never right
    PRIMARY KEY (drill, row, col)
) WITHOUT ROWID;
CREATE TABLE wrong (
    drill INTEGER NOT NULL REFERENCES drill (id) ON DELETE CASCADE,
    row   INTEGER NOT NULL,
    col   INTEGER NOT NULL,
    at_ms INTEGER NOT NULL,           -- since Start
    value TEXT    NOT NULL            -- the text judged
);
CREATE INDEX wrong_by_drill ON wrong (drill);
CREATE TABLE refused (
    drill INTEGER NOT NULL REFERENCES drill (id) ON DELETE CASCADE,
    at_ms INTEGER NOT NULL,           -- since Start
    key   INTEGER NOT NULL            -- the key's character code
);
CREATE INDEX refused_by_drill ON refused (drill);
)sql",
};
// Ties the number of steps to the version in the header: adding a step without raising
// schema_version does not compile.
static_assert(std::size(migrations) == Store::schema_version);

// SQLite's words for the last error, with the system's where a system call failed.
std::string why(sqlite3* db)
{
    // Reads the connection's last error, so it has to run before another call on the same
    // connection replaces it.
    std::string text = sqlite3_errmsg(db);
    // The system's error number is added for these three codes alone, since for others it may be
    // left from an earlier failure.
    if (const int e = sqlite3_system_errno(db); e != 0 && (sqlite3_errcode(db) == SQLITE_IOERR || sqlite3_errcode(db) == SQLITE_FULL
                                                     || sqlite3_errcode(db) == SQLITE_CANTOPEN))
        text += std::string(": ") + std::strerror(e);
    return text;
}

// One prepared statement, finalized however the scope is left.
class Statement {
public:
    // The path is kept by reference and must outlive the statement. When preparing fails, the
    // constructor throws and the destructor does not run, but SQLite has then left m_stmt null, so
    // nothing leaks.
    Statement(sqlite3* db, const char* sql, const std::string& path)
        : m_db(db)
        , m_path(path)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns read by integer(), null() and text() count from
    // 0. Returning the statement lets the calls be chained.
    Statement& bind(int i, std::int64_t v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, which lets a caller bind a
        // temporary such as the result of iso8601().
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind_null(int i)
    {
        sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    // Steps once: true while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    // For statements without rows to read. The reset makes the statement ready for the next round
    // of a loop, and clearing the bindings keeps a value of one round from reaching the next.
    void run()
    {
        step();
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    bool null(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    std::string text(int col) const
    {
        // The text is fetched before its length, because fetching it may convert the value and so
        // change the byte count. NULL comes back as an empty string; null() tells the two apart.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
    }

private:
    [[noreturn]] void fail() { throw Error(m_path + ": " + why(m_db)); }
    sqlite3* m_db;
    const std::string& m_path;
    sqlite3_stmt* m_stmt { nullptr };
};

// Runs several statements separated by semicolons and stops at the first that fails. SQLite's own
// message is freed unread, as why() takes the same words from the connection.
void exec(sqlite3* db, const char* sql, const std::string& path)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        sqlite3_free(message);
        throw Error(path + ": " + why(db));
    }
}

// A write transaction, rolled back unless committed.
class Transaction {
public:
    Transaction(sqlite3* db, const std::string& path)
        : m_db(db)
        , m_path(path)
    {
        // IMMEDIATE takes the write lock now, so that waiting for another writer happens here and
        // not halfway through the changes. If it fails, the constructor throws and no rollback is
        // tried.
        exec(db, "BEGIN IMMEDIATE", path);
    }
    ~Transaction()
    {
        // Calls SQLite directly and ignores the result, because exec() could throw and a
        // destructor must not.
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        exec(m_db, "COMMIT", m_path);
        // Set only after COMMIT succeeded; a failed commit throws before this and is rolled back.
        m_done = true;
    }

private:
    sqlite3* m_db;
    const std::string& m_path;
    bool m_done { false };
};

// SQLite keeps this number in the file's header and gives 0 for a new database, which makes 0 the
// version before the first step.
int user_version(sqlite3* db, const std::string& path)
{
    Statement s(db, "PRAGMA user_version", path);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

} // namespace

Store::Store(const std::string& path)
    : m_path(path)
{
    // The path is UTF-8 on every system (SQLite takes it so on Windows too).
    std::error_code ec;
    // Going through char8_t makes the path class read the bytes as UTF-8; a plain string would be
    // taken in the local code page on Windows. A bare file name has no parent folder, and then
    // nothing is created.
    const std::filesystem::path folder = std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (ec) {
        const std::u8string name = folder.u8string();
        throw Error(std::string(name.begin(), name.end()) + ": " + ec.message());
    }
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one Store at
    // the same time.
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails; it holds the message and
        // still has to be closed. Without one, only the code can be put into words.
        const std::string text = m_db ? why(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error(path + ": " + text);
    }
    try {
        // SQLite opens a write-protected file for reading only and reports success, so this has to
        // be asked separately.
        if (sqlite3_db_readonly(m_db, "main") == 1)
            throw Error(path + ": the file cannot be written");
        // Another window may be writing: wait for it rather than fail.
        sqlite3_busy_timeout(m_db, 5000);
        // Comes after the timeout is set, so that the migration's own lock waits for another
        // window too.
        migrate();
        // SQLite's rollback journal, not its write-ahead log: the log needs memory shared
        // through a mapped file, which a network or FUSE file system (a school's home folders)
        // may not give; the journal needs only file locks. Each drill's transaction is synced
        // to the disk before it counts as written.
        exec(m_db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL", path);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the connection is
        // closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Store::~Store() { sqlite3_close(m_db); }

void Store::migrate()
{
    // Reading the version first reads the header: a file that is no database, or a damaged
    // one, fails here, before anything is written to it.
    int version = user_version(m_db, m_path);
    // A higher number means tables this code does not know, so the file is left as it is.
    if (version > schema_version)
        throw Error(m_path + ": written by a newer version of Numora (schema " + std::to_string(version) + ", this one knows "
            + std::to_string(schema_version) + ")");
    if (version == schema_version)
        return;
    if (version == 0) {
        {
            // Version 0 with tables in it belongs to some other program, while a new file has
            // none. The inner block finalizes this query before the transaction begins.
            Statement tables(m_db, "SELECT count(*) FROM sqlite_master", m_path);
            if (tables.step() && tables.integer(0) > 0)
                throw Error(m_path + ": a database that is not Numora's record");
        }
    }
    Transaction t(m_db, m_path);
    // Only this second reading counts, as the lock is now held. If the other window finished the
    // work, the loop below runs no step.
    version = user_version(m_db, m_path); // another window may have migrated meanwhile
    if (version > schema_version)
        throw Error(m_path + ": written by a newer version of Numora");
    for (; version < schema_version; ++version)
        exec(m_db, migrations[version], m_path);
    exec(m_db, ("PRAGMA user_version = " + std::to_string(schema_version)).c_str(), m_path);
    t.commit();
}

// Writes the drill and its rows in the other tables in one transaction, so a failure partway
// leaves nothing of it behind. Returns the new id.
std::int64_t Store::add(const Drill& d)
{
    Transaction t(m_db, m_path);
    // The count is stored with the drill, so that drills() can list it without reading the wrong
    // values.
    std::int64_t wrong = 0;
    for (const Answer& a : d.answers)
        wrong += static_cast<std::int64_t>(a.wrong.size());
    Statement drill(m_db,
        "INSERT INTO drill (begun, begun_unix_ms, utc_offset_min, rows, col_digits, row_digits, seconds, cells_right, done,"
        " stopped, length_changed, wrong, refused) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        m_path);
    drill.bind(1, iso8601(d.begun))
        .bind(2, d.begun.unix_ms)
        .bind(3, d.begun.offset_minutes)
        .bind(4, d.rows)
        .bind(5, d.col_digits)
        .bind(6, d.row_digits)
        .bind(7, d.seconds)
        .bind(8, d.cells_right())
        .bind(9, d.done())
        .bind(10, d.stopped)
        .bind(11, d.length_changed)
        .bind(12, wrong)
        .bind(13, static_cast<std::int64_t>(d.refused.size()))
        .run();
    // Read before the other inserts, because the rows of `wrong` and `refused` have rowids of
    // their own and would replace it.
    const std::int64_t id = sqlite3_last_insert_rowid(m_db);
    Statement answer(m_db, "INSERT INTO answer (drill, row, col, ms) VALUES (?, ?, ?, ?)", m_path);
    Statement wrong_value(m_db, "INSERT INTO wrong (drill, row, col, at_ms, value) VALUES (?, ?, ?, ?, ?)", m_path);
    for (const Answer& a : d.answers) {
        // A cell never answered right is written as well, with NULL for its time, so a drill of 3
        // rows gives 30 rows here and comes back with its full grid.
        answer.bind(1, id).bind(2, a.row).bind(3, a.col);
        if (a.ms)
            answer.bind(4, *a.ms);
        else
            answer.bind_null(4);
        answer.run();
        for (const Wrong& w : a.wrong)
            wrong_value.bind(1, id).bind(2, a.row).bind(3, a.col).bind(4, w.at_ms).bind(5, w.value).run();
    }
    Statement refused(m_db, "INSERT INTO refused (drill, at_ms, key) VALUES (?, ?, ?)", m_path);
    for (const Refusal& r : d.refused)
        refused.bind(1, id).bind(2, r.at_ms).bind(3, r.key).run();
    t.commit();
    return id;
}

// Lists the drills by ascending id. The numbers passed to the readers follow the order of the
// SELECT, so a column added in the middle shifts those after it.
std::vector<Summary> Store::drills()
{
    Statement s(m_db,
        "SELECT id, begun_unix_ms, utc_offset_min, rows, col_digits, row_digits, seconds, cells_right, done, stopped,"
        " length_changed, wrong, refused FROM drill ORDER BY id",
        m_path);
    std::vector<Summary> out;
    while (s.step()) {
        Summary d;
        d.id = s.integer(0);
        d.begun = { s.integer(1), static_cast<std::int32_t>(s.integer(2)) };
        d.rows = static_cast<std::int32_t>(s.integer(3));
        d.col_digits = s.text(4);
        d.row_digits = s.text(5);
        d.seconds = static_cast<std::int32_t>(s.integer(6));
        d.cells_right = static_cast<std::int32_t>(s.integer(7));
        d.done = s.integer(8) != 0;
        d.stopped = s.integer(9) != 0;
        d.length_changed = s.integer(10) != 0;
        d.wrong = static_cast<std::int32_t>(s.integer(11));
        d.refused = static_cast<std::int32_t>(s.integer(12));
        out.push_back(std::move(d));
    }
    return out;
}

// Rebuilds the cells in two passes, first the grid with its times, then the wrong values put into
// their cells. An unknown id gives an empty list and no error.
std::vector<Answer> Store::answers(std::int64_t drill)
{
    std::vector<Answer> out;
    Statement cells(m_db, "SELECT row, col, ms FROM answer WHERE drill = ? ORDER BY row, col", m_path);
    cells.bind(1, drill);
    while (cells.step()) {
        Answer a { .row = static_cast<std::int32_t>(cells.integer(0)), .col = static_cast<std::int32_t>(cells.integer(1)) };
        if (!cells.null(2))
            a.ms = cells.integer(2);
        out.push_back(std::move(a));
    }
    // Ordering by rowid gives the values back as add() inserted them, which keeps the typing order
    // within a cell.
    Statement wrong(m_db, "SELECT row, col, at_ms, value FROM wrong WHERE drill = ? ORDER BY rowid", m_path);
    wrong.bind(1, drill);
    while (wrong.step()) {
        for (Answer& a : out)
            if (a.row == wrong.integer(0) && a.col == wrong.integer(1))
                a.wrong.push_back({ wrong.integer(2), wrong.text(3) });
    }
    return out;
}

BestTimes Store::best_times()
{
    // Only finished drills compete, one result per sheet length: finished 3-row drills of 95 and
    // 80 seconds give 80 under key 3. A length never finished has no entry.
    Statement s(m_db, "SELECT rows, min(seconds) FROM drill WHERE done GROUP BY rows", m_path);
    BestTimes best;
    while (s.step())
        best[static_cast<std::int32_t>(s.integer(0))] = static_cast<std::int32_t>(s.integer(1));
    return best;
}

// Reads one drill back in full. The stored counts and `done` are not fetched, because Drill works
// them out from its cells. Unlike answers(), it throws for an unknown id.
Drill Store::drill(std::int64_t id)
{
    Drill d;
    Statement s(m_db,
        "SELECT begun_unix_ms, utc_offset_min, rows, col_digits, row_digits, seconds, stopped, length_changed FROM drill"
        " WHERE id = ?",
        m_path);
    s.bind(1, id);
    if (!s.step())
        throw Error(m_path + ": no drill " + std::to_string(id));
    d.begun = { s.integer(0), static_cast<std::int32_t>(s.integer(1)) };
    d.rows = static_cast<std::int32_t>(s.integer(2));
    d.col_digits = s.text(3);
    d.row_digits = s.text(4);
    d.seconds = static_cast<std::int32_t>(s.integer(5));
    d.stopped = s.integer(6) != 0;
    d.length_changed = s.integer(7) != 0;
    d.answers = answers(id);
    Statement refused(m_db, "SELECT at_ms, key FROM refused WHERE drill = ? ORDER BY rowid", m_path);
    refused.bind(1, id);
    while (refused.step())
        d.refused.push_back({ refused.integer(0), static_cast<std::int16_t>(refused.integer(1)) });
    return d;
}

// Empties the tables but keeps them and the schema version, so the file stays usable. The rows
// that refer to a drill go before the drill itself. Ids start from 1 again afterwards, so an id
// held from before may come to mean another drill.
void Store::forget()
{
    Transaction t(m_db, m_path);
    exec(m_db, "DELETE FROM wrong; DELETE FROM refused; DELETE FROM answer; DELETE FROM drill", m_path);
    t.commit();
}

// Takes the folder from the environment and only builds the name; nothing is created here. The
// result is empty when no usable variable is set, which a caller has to expect.
std::string default_path()
{
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || !*local)
        return {};
    // Converted to UTF-8 whatever the local code page, which is the form that Store expects.
    const std::u8string path = (std::filesystem::path(local) / L"Numora" / L"numora.sqlite").u8string();
    return { path.begin(), path.end() };
#else
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') // a relative value is to be ignored
        return std::string(data) + "/numora/numora.sqlite";
    // Reached when XDG_DATA_HOME is unset, empty or relative. A HOME of /home/me gives
    // /home/me/.local/share/numora/numora.sqlite.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return std::string(home) + "/.local/share/numora/numora.sqlite";
#endif
}

} // namespace record
