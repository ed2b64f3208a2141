// numora_record_bench: the cost of the record of the drills.
//
//   numora_record_bench sheet      with XDG_DATA_HOME set: a short sheet in Numora's own window
//                            (in-process, on a real X display, through Qt's own event delivery),
//                            the last answer timed:
//       enter_ms    Enter on the last cell, to the end of the event (the record handed over)
//       repaint_ms  Enter, to the end of the repaint that shows the sheet done
//       written_ms  Enter, to the drill in the database as another connection reads it
//   numora_record_bench sum FILE N  fills FILE with N drills of 30 answers (when it holds fewer),
//                            then, in a fresh connection:
//       open_sum_ms opening the record, listing every drill and summing their seconds and
//                   cells answered right
//
// Each figure is printed as one line "name value"; bench/run.sh --only record runs it.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <QApplication>
#include <QTest>
#include <sqlite3.h>

#include "app/form1.h"
#include "paintwatch.h"
#include "qt/application.h"
#include "qt/window.h"
#include "record/store.h"

namespace {

// How many drills another connection sees in the file (0 while it cannot read it).
long long drills_in(const std::string& path)
{
    sqlite3* db = nullptr;
    long long n = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM drill", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

int sheet(int argc, char* argv[])
{
    const std::string path = record::default_path();
    int qt_argc = 1;
    before_application();
    QApplication app(qt_argc, argv);
    configure_application();
    (void)argc;
    Window window;
    Form1 form(window);
    form.start();
    window.open(form);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QCoreApplication::processEvents(); // the record opens after the first paint
    const long long before = drills_in(path);
    form.click(form.cmdStart);
    QCoreApplication::processEvents();
    QWidget* entry = window.widget_of(form.Text1);
    PaintWatch watch;
    window.widget_of(form.MSFlexGrid1)->installEventFilter(&watch);
    auto sum = [&](int r, int c) { return std::to_string((form.rowDigits(r - 1) + form.colDigits(c - 1)).value()); };
    for (int i = 0; i < 30; ++i) {
        const int r = i / 10 + 1, c = i % 10 + 1;
        QTest::keyClicks(entry, QString::fromStdString(sum(r, c)));
        if (i < 29)
            QTest::keyClick(entry, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    double t = now_ms();
    QTest::keyClick(entry, Qt::Key_Return);
    const double enter_ms = now_ms() - t;
    repaint_now(watch);
    const double repaint_ms = now_ms() - t;
    while (drills_in(path) == before) {
        if (now_ms() - t > 60'000)
            return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double written_ms = now_ms() - t;
    std::printf("enter_ms %.2f\nrepaint_ms %.2f\nwritten_ms %.2f\n", enter_ms, repaint_ms, written_ms);
    return form.MSFlexGrid1.Row() == 1 && form.MSFlexGrid1.Col() == 1 ? 0 : 1;
}

int sum(const std::string& path, long long n)
{
    {
        record::Store store(path); // the schema
        const long long have = static_cast<long long>(store.drills().size());
        if (have < n) {
            // Filled in one transaction, as no player could: N drills, 30 answers each.
            const std::string sql = "BEGIN;"
                                    "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < "
                + std::to_string(n - have)
                + ") INSERT INTO drill (begun, begun_unix_ms, utc_offset_min, rows, col_digits, row_digits, seconds, cells_right,"
                  " done, stopped, length_changed, wrong, refused) SELECT '2026-12-19T08:00:00.000+01:00', 1797663600000 + i, 60, 3,"
                  " '1234567891', '234', 20 + i % 40, 30, 1, 0, 0, i % 3, 0 FROM k;"
                  "INSERT INTO answer (drill, row, col, ms) SELECT d.id, r.r, c.c, 500 + (d.id * r.r * c.c) % 1500 FROM drill d,"
                  " (SELECT 1 AS r UNION ALL SELECT 2 UNION ALL SELECT 3) r,"
                  " (WITH RECURSIVE c(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM c WHERE c < 10) SELECT c FROM c) c"
                  " WHERE d.id > "
                + std::to_string(have) + ";COMMIT;";
            char* error = nullptr;
            if (sqlite3_exec(store.handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
                std::fprintf(stderr, "numora_record_bench: %s\n", error ? error : "cannot fill the record");
                return 1;
            }
        }
    }
    const double t = now_ms();
    long long seconds = 0, right = 0;
    std::size_t count = 0;
    {
        record::Store store(path);
        const auto drills = store.drills();
        for (const record::Summary& d : drills) {
            seconds += d.seconds;
            right += d.cells_right;
        }
        count = drills.size();
    }
    const double open_sum_ms = now_ms() - t;
    std::printf("drills %zu\nseconds_total %lld\ncells_right_total %lld\nopen_sum_ms %.2f\n", count, seconds, right, open_sum_ms);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    long long n = 0;
    if (argc == 2 && std::strcmp(argv[1], "sheet") == 0)
        return sheet(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "sum") == 0
        && std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), n).ec == std::errc {} && n > 0)
        return sum(argv[2], n);
    std::fprintf(stderr, "usage: numora_record_bench sheet | numora_record_bench sum FILE N\n");
    return 2;
}
