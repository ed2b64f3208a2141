// The record on disk: a drill written and read back whole, the schema made from every earlier
// version, files that are not Numora's left byte for byte as they were, two writers on one
// file, forgetting, the writer thread's trouble kept to one line and the drills kept in memory,
// and the CSV export.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <fstream>
#include <sqlite3.h>
#include <thread>

#include "record/csv.h"
#include "record/store.h"
#include "record/writer.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for each test, removed afterwards.
struct Folder {
    fs::path path;
    Folder()
    {
        path = fs::temp_directory_path() / ("numora-store-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string file(const char* name = "numora.sqlite") const { return (path / name).string(); }
};

std::string bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

void write_bytes(const std::string& file, const std::string& content)
{
    std::ofstream(file, std::ios::binary) << content;
}

// Runs SQL on a database of the test's own making.
void sql(const std::string& file, const char* text)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

record::Drill sample(std::int32_t seconds = 41)
{
    record::Drill d;
    d.begun = { 1'797'665'405'250, 60 };
    d.rows = 3;
    d.col_digits = "1234567891";
    d.row_digits = "234";
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 10; ++c)
            d.answers.push_back({ .row = r, .col = c, .ms = r == 3 && c == 10 ? std::nullopt : std::optional<std::int64_t>(1000 + c) });
    d.cell(1, 2)->wrong = { { 1500, "4" }, { 1700, "say \"5\", then 6" } };
    d.refused = { { 300, 'x' } };
    d.stopped = true;
    d.seconds = seconds;
    return d;
}

// A sheet of `rows` rows, every cell answered right, in `seconds`.
record::Drill done_sheet(std::int32_t rows, std::int32_t seconds)
{
    record::Drill d = sample(seconds);
    d.rows = rows;
    d.row_digits = std::string(static_cast<std::size_t>(rows), '5');
    d.answers.clear();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 10; ++c)
            d.answers.push_back({ .row = r, .col = c, .ms = 900 });
    return d;
}

} // namespace

TEST(store, a_drill_is_read_back_as_it_was_added)
{
    Folder f;
    record::Store store(f.file());
    const record::Drill d = sample();
    const std::int64_t id = store.add(d);
    EXPECT_EQ(store.drill(id), d);
    const auto list = store.drills();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0],
        (record::Summary { .id = id, .begun = d.begun, .rows = 3, .col_digits = "1234567891", .row_digits = "234", .seconds = 41,
            .cells_right = 29, .done = false, .stopped = true, .length_changed = false, .wrong = 2, .refused = 1 }));
    EXPECT_EQ(store.answers(id), d.answers);
}

TEST(store, the_schema_is_made_from_every_earlier_version)
{
    // Version 0 is a file without Numora's schema: none at all (its folder missing too), or an
    // empty one.
    const struct {
        const char* name;
        bool empty_file;
    } earlier[] = { { "no file, no folder", false }, { "an empty file", true } };
    for (const auto& e : earlier) {
        Folder f;
        const std::string file = (f.path / "deeper" / "numora.sqlite").string();
        if (e.empty_file) {
            fs::create_directories(f.path / "deeper");
            write_bytes(file, "");
        }
        {
            record::Store store(file);
            store.add(sample());
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT user_version FROM pragma_user_version), (SELECT journal_mode FROM pragma_journal_mode),"
                               " (SELECT count(*) FROM drill)", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW) << e.name;
        EXPECT_EQ(sqlite3_column_int(s, 0), record::Store::schema_version) << e.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "delete") << e.name;
        EXPECT_EQ(sqlite3_column_int(s, 2), 1) << e.name;
        sqlite3_finalize(s);
        sqlite3_close(db);
        // Opened again, it is kept as it is.
        record::Store again(file);
        EXPECT_EQ(again.drills().size(), 1u) << e.name;
    }
}

TEST(store, a_file_that_is_not_numoras_record_is_refused_and_left_as_it_was)
{
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    } files[] = {
        { "garbage", [](const std::string& p) { write_bytes(p, std::string(5000, 'x') + "\n not a database\n"); }, "not a database" },
        { "a newer version", [](const std::string& p) { sql(p, "CREATE TABLE drill (id INTEGER); PRAGMA user_version = 7"); },
            "newer version of Numora" },
        { "another program's database", [](const std::string& p) { sql(p, "CREATE TABLE notes (t TEXT)"); }, "not Numora's" },
        { "damaged", [](const std::string& p) {
             sql(p, "CREATE TABLE drill (id INTEGER); PRAGMA user_version = 1");
             std::string b = bytes(p);
             for (std::size_t i = 100; i < b.size(); ++i)
                 b[i] = static_cast<char>(0xA5);
             write_bytes(p, b);
         },
            "malformed" },
    };
    for (const auto& file : files) {
        Folder f;
        file.make(f.file());
        const std::string before = bytes(f.file());
        try {
            record::Store store(f.file());
            store.add(sample());
            ADD_FAILURE() << file.name << ": taken as a record";
        } catch (const record::Error& e) {
            EXPECT_NE(std::string(e.what()).find(file.says), std::string::npos) << file.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(f.file()), std::string::npos) << file.name;
        }
        EXPECT_EQ(bytes(f.file()), before) << file.name;
    }
}

TEST(store, two_writers_on_one_file_lose_nothing)
{
    Folder f;
    record::Store{ f.file() }; // the schema, made once
    auto write = [&](std::int32_t tag) {
        record::Store store(f.file());
        for (int i = 0; i < 40; ++i)
            store.add(sample(tag * 1000 + i));
    };
    std::thread a(write, 1), b(write, 2);
    a.join();
    b.join();
    record::Store store(f.file());
    const auto list = store.drills();
    ASSERT_EQ(list.size(), 80u);
    std::set<std::int32_t> seconds;
    for (const auto& d : list)
        seconds.insert(d.seconds);
    EXPECT_EQ(seconds.size(), 80u);
}

TEST(store, forget_removes_every_drill_and_keeps_the_record)
{
    Folder f;
    record::Store store(f.file());
    const std::int64_t id = store.add(sample());
    store.add(sample());
    store.forget();
    EXPECT_TRUE(store.drills().empty());
    EXPECT_TRUE(store.answers(id).empty());
    store.add(sample());
    EXPECT_EQ(store.drills().size(), 1u);
}

TEST(writer, writes_on_its_thread_and_keeps_what_it_cannot_write)
{
    Folder f;
    {
        record::Writer writer(f.file());
        writer.start();
        writer.submit(sample());
        writer.flush();
        EXPECT_TRUE(writer.kept().empty());
        EXPECT_EQ(writer.trouble(), "");
        writer.submit(sample(7)); // written before the destructor returns
    }
    EXPECT_EQ(record::Store(f.file()).drills().size(), 2u);

    // A folder that cannot be made (a file stands in its place): one line, the drills kept.
    write_bytes(f.file("plain"), "x");
    testing::internal::CaptureStderr();
    std::string trouble;
    {
        record::Writer writer(f.file("plain") + "/numora/numora.sqlite");
        writer.start();
        writer.submit(sample(1));
        writer.submit(sample(2));
        writer.flush();
        ASSERT_EQ(writer.kept().size(), 2u);
        EXPECT_EQ(writer.kept()[1].seconds, 2);
        trouble = writer.trouble();
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, trouble + "\n"); // once, however many drills
    EXPECT_TRUE(trouble.starts_with("numora: the record of drills cannot be kept (")) << trouble;
    EXPECT_EQ(bytes(f.file("plain")), "x");
}

// The best time of each length, for the narration of the end of a sheet: read from the record as
// it was before this session's first drill is written, handed out once, and never from a record
// that cannot be read.
TEST(writer, reads_the_best_times_before_this_sessions_drills)
{
    Folder f;
    {
        record::Store store(f.file());
        for (const record::Drill& d : { done_sheet(3, 50), done_sheet(3, 41), sample(20), done_sheet(10, 200) })
            store.add(d);
    }
    {
        record::Writer writer(f.file());
        EXPECT_FALSE(writer.take_best_times()); // nothing read before start()
        writer.submit(done_sheet(3, 5));
        writer.start();
        writer.flush();
        EXPECT_EQ(writer.take_best_times(), (record::BestTimes { { 3, 41 }, { 10, 200 } })); // the unfinished 20 s sheet is none
        EXPECT_FALSE(writer.take_best_times());
    }
    EXPECT_EQ(record::Store(f.file()).best_times(), (record::BestTimes { { 3, 5 }, { 10, 200 } }));

    write_bytes(f.file("garbage"), std::string(5000, 'x'));
    testing::internal::CaptureStderr();
    {
        record::Writer writer(f.file("garbage"));
        writer.submit(done_sheet(3, 5));
        writer.start();
        writer.flush();
        EXPECT_FALSE(writer.take_best_times());
    }
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST(csv, drills_and_answers_as_rfc4180_with_iso8601_times)
{
    Folder f;
    record::Store store(f.file());
    store.add(sample());
    const auto list = store.drills();
    EXPECT_EQ(record::drills_csv(list),
        "drill,begun,rows,column digits,row digits,seconds,cells right,done,stopped,length changed,wrong answers,refused keys\r\n"
        "1,2026-12-19T08:30:05.250+01:00,3,1234567891,234,41,29,0,1,0,2,1\r\n");
    const std::string answers = record::answers_csv(list, [&](const record::Summary& d) { return store.answers(d.id); });
    EXPECT_TRUE(answers.starts_with("drill,begun,row,column,right,ms,at ms,value\r\n"
                                    "1,2026-12-19T08:30:05.250+01:00,1,1,1,1001,,\r\n"
                                    "1,2026-12-19T08:30:05.250+01:00,1,2,0,,1500,4\r\n"
                                    "1,2026-12-19T08:30:05.250+01:00,1,2,0,,1700,\"say \"\"5\"\", then 6\"\r\n"
                                    "1,2026-12-19T08:30:05.250+01:00,1,2,1,1002,,\r\n"))
        << answers;
    // One line per right answer and per wrong value, and the header.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 1 + 29 + 2);
}
