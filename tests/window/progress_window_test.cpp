// The Progress window in-process on a private X server: it opens beside the drill window with F2
// and from the background's context menu and leaves the drill as it was, it lays its chart out
// anew when resized, and it paints the core's colours in the light, dark and high-contrast sets
// (screenshots of each are saved beside the test, in progress-*.png).

#include <memory>
#include <random>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include "app/form1.h"
#include "progress/chart.h"
#include "progress/facts.h"
#include "qt/chartview.h"
#include "qt/progresswindow.h"
#include "qt/window.h"

namespace {

// Two hundred drills over the twenty days before now, of every length, with their answers.
std::vector<progress::Drill> fixture()
{
    std::mt19937 random(7);
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::vector<progress::Drill> drills;
    for (int i = 0; i < 200; ++i) {
        progress::Drill drill;
        drill.begun = now - 20 * 86400 + i * 8000;
        drill.offset = 3600;
        drill.length = progress::lengths[i % 3];
        drill.done = i % 7 != 3;
        const int rows = static_cast<int>(drill.length);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 10; ++c) {
                progress::Answer answer { static_cast<int>(random() % 9 + 1), static_cast<int>(random() % 9 + 1), std::nullopt, {} };
                answer.ms = 700 + (answer.row_digit + answer.col_digit) * 250 + static_cast<int>(random() % 800) - i * 3;
                if (random() % 12 == 0)
                    answer.wrong.push_back(std::to_string(answer.row_digit + answer.col_digit + 1));
                drill.wrong += static_cast<int>(answer.wrong.size());
                drill.answers.push_back(answer);
            }
        int ms = 0;
        for (const auto& answer : drill.answers)
            ms += static_cast<int>(*answer.ms);
        drill.seconds = ms / 1000;
        drills.push_back(std::move(drill));
    }
    return drills;
}

RecordAccess fixture_record()
{
    return { [](progress::Moment) { return progress::Reading { fixture(), progress::Trouble::None, {} }; }, {}, {} };
}

struct Launched {
    Window window;
    Form1 form { window };
    Launched()
    {
        window.set_record(fixture_record());
        form.set_random(std::make_unique<rt::SeededRandom>(1));
        form.start();
        window.open(form);
    }
};

QImage grab(QWidget* window)
{
    QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    shot.setDevicePixelRatio(1.0);
    return shot;
}

int count_colour(const QImage& image, const QRect& area, QColor colour)
{
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found += image.pixelColor(x, y) == colour;
    return found;
}

QPalette palette_of(QColor window, QColor text, QColor base)
{
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

} // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT

private slots:
    void f2_opens_it_and_the_drill_goes_on();
    void background_menu_opens_it();
    void chart_is_laid_out_anew_when_resized();
    void colours_of_each_theme_data();
    void colours_of_each_theme();
};

void ProgressWindowTest::f2_opens_it_and_the_drill_goes_on()
{
    Launched launched;
    QVERIFY(QTest::qWaitForWindowActive(&launched.window));
    QTest::keyClick(launched.window.widget_of(launched.form.cmdStart), Qt::Key_Space);
    QTRY_VERIFY(launched.form.Timer.Enabled());
    const QSize size = launched.window.size();
    const auto children = launched.window.findChildren<QWidget*>().size();
    const rt::Control* focused = launched.form.focused();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ProgressWindow* progress = launched.window.progress_window();
    QVERIFY(progress);
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    QCOMPARE(progress->windowTitle(), QStringLiteral("Progress — Numora"));
    QCOMPARE(progress->history().drills().size(), 200u);
    // The drill window is as it was: its size, its widgets, its clock running, its focus.
    QCOMPARE(launched.window.size(), size);
    QCOMPARE(launched.window.findChildren<QWidget*>().size(), children);
    QVERIFY(launched.form.Timer.Enabled());
    QCOMPARE(launched.form.focused(), focused);
    QVERIFY(progress->parentWidget() == nullptr);

    // F2 again raises the same window.
    launched.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&launched.window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QCOMPARE(launched.window.progress_window(), progress);
    QVERIFY(QTest::qWaitForWindowActive(progress));
}

void ProgressWindowTest::background_menu_opens_it()
{
    Launched launched;
    QVERIFY(QTest::qWaitForWindowActive(&launched.window));
    // A point of the window's background, where no control lies.
    QPoint background;
    for (int y = 0; y < launched.window.height() && background.isNull(); y += 4)
        for (int x = 0; x < launched.window.width(); x += 4)
            if (!launched.window.childAt(x, y)) {
                background = { x, y };
                break;
            }
    QVERIFY(!background.isNull());
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = static_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("&Progress…"));
        menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, background, launched.window.mapToGlobal(background));
    QApplication::sendEvent(&launched.window, &event);
    QTRY_VERIFY(launched.window.progress_window());
    QVERIFY(QTest::qWaitForWindowExposed(launched.window.progress_window()));
}

void ProgressWindowTest::chart_is_laid_out_anew_when_resized()
{
    ProgressWindow progress(fixture_record());
    progress.open_on(progress::Length::Middle);
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    auto* chart = progress.findChild<ChartView*>();
    QCOMPARE(chart->display_list().width, chart->width());
    const double before = chart->display_list().width;
    progress.resize(progress.width() + 200, progress.height() + 100);
    QTRY_COMPARE(chart->display_list().width, before + 200);
    QCOMPARE(chart->display_list().height, chart->height());
}

void ProgressWindowTest::colours_of_each_theme_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << palette_of(QColor(0xef, 0xef, 0xef), Qt::black, Qt::white) << int(progress::Theme::Light);
    QTest::newRow("dark") << palette_of(QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x2a, 0x2a, 0x2a)) << int(progress::Theme::Dark);
    QTest::newRow("high-contrast") << palette_of(Qt::black, Qt::white, Qt::black) << int(progress::Theme::HighContrast);
}

void ProgressWindowTest::colours_of_each_theme()
{
    QFETCH(QPalette, desktop);
    QFETCH(int, theme);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(desktop);
    const progress::Palette& colours = progress::palette(static_cast<progress::Theme>(theme));
    {
        ProgressWindow progress(fixture_record());
        progress.open_on(progress::Length::Short);
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        QTest::qWait(50);
        const QImage shot = grab(&progress);
        shot.save(QStringLiteral("progress-%1-at-scale-%2.png").arg(QTest::currentDataTag()).arg(progress.devicePixelRatio()));

        // The chart's background and marks, and every fact cell's band, are the core's colours.
        auto* chart = progress.findChild<ChartView*>();
        const qreal ratio = chart->devicePixelRatioF();
        const QRect area(chart->mapTo(&progress, QPoint(0, 0)) * ratio, chart->size() * ratio);
        const auto qc = [](progress::Rgb c) { return QColor(c.r, c.g, c.b); };
        QVERIFY(count_colour(shot, area, qc(colours.back)) > area.width() * area.height() / 2);
        QVERIFY(count_colour(shot, area, qc(colours.point)) > 50);
        QVERIFY(count_colour(shot, area, qc(colours.trend)) > 50);
        auto* facts = progress.findChild<QTableWidget*>(QStringLiteral("facts"));
        const progress::FactTable table = progress::fact_table(progress.history(),
            { QDateTime::currentSecsSinceEpoch(), QDateTime::currentDateTime().offsetFromUtc() }, colours);
        // The cells on the screen: at scale 2 the window is larger than Xvfb's screen, and scrolls.
        int seen = 0;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                const QRect cell = facts->visualItemRect(facts->item(r - 1, c - 1));
                const QPoint corner = facts->viewport()->mapTo(&progress, cell.topLeft() + QPoint(2, 2)) * ratio;
                if (!shot.rect().contains(corner) || !progress.rect().contains(corner / ratio)
                    || progress.childAt(corner / ratio) != facts->viewport())
                    continue;
                ++seen;
                if (shot.pixelColor(corner) != qc(table.cell(r, c).look.back))
                    QFAIL(qPrintable(QStringLiteral("cell %1 + %2 at %3,%4 is %5").arg(r).arg(c).arg(corner.x()).arg(corner.y()).arg(shot.pixelColor(corner).name())));
            }
        QVERIFY(seen >= 9);
    }
    QApplication::setPalette(before);
}

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
