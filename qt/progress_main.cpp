// numora-progress: the Progress window by itself, for the desktop entry's "Progress" action,
// which opens it without a drill. The drill program takes nothing from its command line, so the
// action is a program of its own rather than an option of it; both read the same record, and
// this one shows it anew whenever a drill window writes to it.

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "application.h"
#include "progresswindow.h"
#include "record/store.h"

int main(int argc, char* argv[])
{
    // Like the drill program, it hands Qt its name alone.
    static char fallback_name[] = "numora-progress";
    char* qt_argv[] = { argc > 0 && argv[0] ? argv[0] : fallback_name, nullptr };
    int qt_argc = 1;
    before_application();
    Application app(qt_argc, qt_argv);
    configure_application();

    const std::string path = record::default_path();
    ProgressWindow window({
        [path](progress::Moment now) { return progress::read_record(path, now, {}, {}); },
        [path](const std::string& to, const std::string& answers_to) { return progress::export_record(path, to, answers_to); },
        [path] { return progress::forget_record(path); },
    });

    // A drill window that writes the record (its file, its write-ahead log, or the folder where
    // the file is made) has the window read it again, once the writing has settled.
    QFileSystemWatcher watcher;
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(300);
    const QString file = QString::fromStdString(path);
    const auto watch = [&] {
        for (const QString& watched : { file, file + QStringLiteral("-wal"), QFileInfo(file).absolutePath() })
            if (QFileInfo::exists(watched) && !watcher.files().contains(watched) && !watcher.directories().contains(watched))
                watcher.addPath(watched);
    };
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &settle, qOverload<>(&QTimer::start));
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &settle, qOverload<>(&QTimer::start));
    QObject::connect(&settle, &QTimer::timeout, &window, [&] {
        watch();
        window.record_changed();
    });
    if (!path.empty())
        watch();

    window.open_on(progress::Length::Short);
    return app.exec();
}
