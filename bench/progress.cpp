// numora_progress_open: opening the Progress window on a record, in-process on a real X display.
//
//   numora_progress_open DATABASE
//
// Opens the Progress window as F2 does, on the record at DATABASE, and prints, each as one line
// "name value":
//
//   read_ms         reading the record (every drill, the answers of the last 30 days);
//   first_paint_ms  from the call that opens the window to the end of its first paint (the
//                   chart painted and the window's image handed to the X server);
//   drills          how many drills the window shows.
//
// bench/run.sh --only progress runs it in fresh processes on a record of 100,000 drills.

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include "progress/reading.h"
#include "qt/application.h"
#include "qt/chartview.h"
#include "qt/progresswindow.h"

namespace {

double now_ms() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Ends the event loop once the chart has been painted and the paint has been flushed.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            QTimer::singleShot(0, qApp, [this] {
                at_ms = now_ms();
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }
    bool painted { false };
    double at_ms { 0 };
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: numora_progress_open DATABASE\n");
        return 2;
    }
    const std::string path = argv[1];
    int qt_argc = 1;
    before_application();
    QApplication app(qt_argc, argv);
    configure_application();

    double read_ms = 0;
    RecordAccess record {
        [&](progress::Moment now) {
            const double start = now_ms();
            progress::Reading reading = progress::read_record(path, now, {}, {});
            read_ms = now_ms() - start;
            return reading;
        },
        {}, {},
    };
    ProgressWindow window(record);
    FirstPaint first;
    window.findChild<ChartView*>()->installEventFilter(&first);
    const double start = now_ms();
    window.open_on(progress::Length::Short);
    app.exec();
    std::printf("read_ms %.2f\nfirst_paint_ms %.2f\ndrills %zu\n", read_ms, first.at_ms - start, window.history().drills().size());
    return first.painted ? 0 : 1;
}
