#include "progress/reading.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unordered_map>

#include <sqlite3.h>

#include "progress/facts.h"
#include "progress/from_record.h"
#include "record/csv.h"
#include "record/store.h"

// The window reads the record's tables with queries of its own, for speed: only the columns it
// shows, and the answers of the last 30 days in one query rather than one for each drill (on a
// record of 100,000 drills, 40 ms against 230 ms). They follow the schema of this version.
static_assert(record::Store::schema_version == 1, "the Progress window's queries follow the record's schema");

namespace progress {

namespace {

bool exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

std::optional<std::string> write_file(const std::string& to, const std::string& text)
{
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        return to + ": cannot be written";
    return std::nullopt;
}

// One prepared statement of the window's own, finalized however the scope is left.
class Query {
public:
    Query(sqlite3* db, const char* sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw record::Error(sqlite3_errmsg(db));
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw record::Error(sqlite3_errmsg(m_db));
        return false;
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool null(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    std::string text(int column) const
    {
        const auto* bytes = sqlite3_column_text(m_statement, column);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))) : std::string();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement { nullptr };
};

int digit_of(const std::string& digits, std::int64_t index)
{
    return index >= 1 && static_cast<std::size_t>(index) <= digits.size() ? digits[static_cast<std::size_t>(index - 1)] - '0' : 0;
}

// Every drill of the file, and the answer cells of those begun since `since_ms`; `held` learns
// the digits and moment of those begun since `held_since_ms` (which may be this session's).
void read_file(record::Store& store, std::int64_t since_ms, std::int64_t held_since_ms, std::vector<Drill>& drills,
    std::unordered_multimap<std::string, std::int64_t>& held)
{
    sqlite3* db = store.handle();
    // Read through a mapping of the file rather than copies of its pages.
    sqlite3_exec(db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    std::vector<std::int64_t> ids; // ascending, beside `drills`
    {
        Query last(db, "SELECT max(id) FROM drill");
        if (last.step() && last.integer(0) > 0 && last.integer(0) < 100'000'000) {
            ids.reserve(static_cast<std::size_t>(last.integer(0)));
            drills.reserve(drills.size() + static_cast<std::size_t>(last.integer(0)));
        }
    }
    std::int64_t first_recent = std::numeric_limits<std::int64_t>::max(); // the lowest id begun since `since_ms`
    {
        Query q(db,
            "SELECT id, begun_unix_ms, utc_offset_min, rows, seconds, done, wrong,"
            " CASE WHEN begun_unix_ms >= ? THEN col_digits || row_digits END FROM drill ORDER BY id");
        q.bind(1, held_since_ms);
        while (q.step()) {
            const auto length = length_of_rows(static_cast<int>(q.integer(3)));
            if (!length)
                continue;
            Drill drill;
            const std::int64_t ms = q.integer(1);
            drill.begun = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
            drill.offset = static_cast<std::int32_t>(q.integer(2) * 60);
            drill.length = *length;
            drill.seconds = static_cast<int>(q.integer(4));
            drill.done = q.integer(5) != 0;
            drill.wrong = static_cast<int>(q.integer(6));
            if (ms >= held_since_ms)
                held.emplace(q.text(7), ms);
            if (ms >= since_ms)
                first_recent = std::min(first_recent, q.integer(0));
            ids.push_back(q.integer(0));
            drills.push_back(std::move(drill));
        }
    }
    // The answers are asked for from the first recent drill's id on, which their keys find at
    // once; a drill among them that began earlier (ids follow the order of writing, not of
    // beginning) is passed over.
    const auto index_of = [&](std::int64_t id) -> Drill* {
        const auto found = std::lower_bound(ids.begin(), ids.end(), id);
        Drill* drill = found != ids.end() && *found == id ? &drills[static_cast<std::size_t>(found - ids.begin())] : nullptr;
        return drill && drill->begun * 1000 >= since_ms - 999 ? drill : nullptr;
    };
    {
        Query q(db,
            "SELECT a.drill, a.row, a.col, a.ms, d.row_digits, d.col_digits FROM answer a JOIN drill d ON d.id = a.drill"
            " WHERE a.drill >= ? ORDER BY a.drill, a.row, a.col");
        q.bind(1, first_recent);
        while (q.step())
            if (Drill* drill = index_of(q.integer(0))) {
                Answer answer { digit_of(q.text(4), q.integer(1)), digit_of(q.text(5), q.integer(2)), std::nullopt, {} };
                if (!q.null(3))
                    answer.ms = q.integer(3);
                drill->answers.push_back(std::move(answer));
            }
    }
    {
        Query q(db,
            "SELECT w.drill, w.row, w.col, w.value, d.row_digits, d.col_digits FROM wrong w JOIN drill d ON d.id = w.drill"
            " WHERE w.drill >= ? ORDER BY w.drill, w.rowid");
        q.bind(1, first_recent);
        while (q.step())
            if (Drill* drill = index_of(q.integer(0))) {
                const int r = digit_of(q.text(4), q.integer(1)), c = digit_of(q.text(5), q.integer(2));
                // A cell of the drill with the same digits: the table of facts counts a sum's wrong
                // values whichever of its cells they were typed in.
                auto cell = std::find_if(drill->answers.begin(), drill->answers.end(),
                    [&](const Answer& a) { return a.row_digit == r && a.col_digit == c; });
                if (cell == drill->answers.end())
                    cell = drill->answers.insert(drill->answers.end(), Answer { r, c, std::nullopt, {} });
                cell->wrong.push_back(q.text(3));
            }
    }
}

} // namespace

std::optional<Drill> from_session(const record::Drill& drill)
{
    record::Summary summary;
    summary.begun = drill.begun;
    summary.rows = drill.rows;
    summary.col_digits = drill.col_digits;
    summary.row_digits = drill.row_digits;
    summary.seconds = drill.seconds;
    summary.done = drill.done();
    for (const record::Answer& answer : drill.answers)
        summary.wrong += static_cast<std::int32_t>(answer.wrong.size());
    return from_record(summary, drill.answers);
}

Reading read_record(const std::string& path, Moment now, const std::vector<record::Drill>& session, const std::string& write_trouble)
{
    Reading reading;
    // The drills that the file holds, by their digits: a drill of this session is the same as
    // one of the file's with its digits begun within a few seconds of it (the writer took the
    // wall clock's time for it separately).
    std::unordered_multimap<std::string, std::int64_t> held;
    const auto is_held = [&](const record::Drill& drill) {
        const auto [first, last] = held.equal_range(drill.col_digits + drill.row_digits);
        for (auto it = first; it != last; ++it)
            if (it->second > drill.begun.unix_ms - 5000 && it->second < drill.begun.unix_ms + 5000)
                return true;
        return false;
    };
    if (exists(path)) {
        try {
            record::Store store(path);
            std::int64_t session_since = std::numeric_limits<std::int64_t>::max();
            for (const record::Drill& drill : session)
                session_since = std::min(session_since, drill.begun.unix_ms - 5000);
            read_file(store, (now.utc - fact_days * 86400) * 1000, session_since, reading.drills, held);
        } catch (const record::Error& error) {
            reading.trouble = Trouble::CannotRead;
            reading.detail = error.what();
        }
    }
    for (const record::Drill& drill : session)
        if (!is_held(drill))
            if (auto plain = from_session(drill))
                reading.drills.push_back(std::move(*plain));
    if (reading.trouble == Trouble::None && !write_trouble.empty()) {
        reading.trouble = Trouble::CannotWrite;
        reading.detail = write_trouble;
    }
    return reading;
}

std::string answers_path(const std::string& to)
{
    const std::filesystem::path path(to);
    return (path.parent_path() / (path.stem().string() + "-answers" + (path.has_extension() ? path.extension().string() : ".csv"))).string();
}

std::optional<std::string> export_record(const std::string& path, const std::string& to, const std::string& answers_to)
{
    try {
        if (!exists(path))
            return "no drill has been written to " + path + " yet";
        record::Store store(path);
        const std::vector<record::Summary> summaries = store.drills();
        if (auto error = write_file(to, record::drills_csv(summaries)))
            return error;
        return write_file(answers_to, record::answers_csv(summaries, [&](const record::Summary& d) { return store.answers(d.id); }));
    } catch (const record::Error& error) {
        return std::string(error.what());
    }
}

std::optional<std::string> forget_record(const std::string& path)
{
    if (!exists(path))
        return std::nullopt;
    try {
        record::Store store(path);
        store.forget();
        return std::nullopt;
    } catch (const record::Error& error) {
        return std::string(error.what());
    }
}

} // namespace progress
