// numora_paste: the cost of a long paste into Numora's entry box, in-process on a real X display.
//
//   numora_paste BYTES
//
// Opens Numora's window as the program does (the same Window and Form1), starts a drill and
// puts into the clipboard the right answer of the first cell with zeros before it, BYTES
// characters in all. Then, through Qt's own event delivery (QTest):
//
//   paste_ms   Ctrl+V in the entry box, to the end of the repaint that shows the pasted text in
//              the current cell (the window's image handed to the X server), the text read
//              from the clipboard through the event loop as the program reads it;
//   key_ms     a digit typed (a zero before the text, so that the answer stays right) with the
//              whole text in the box, to the end of the repaint that shows it: the median and
//              the largest of 9 keys (key_max_ms);
//   enter_ms   Enter, to the end of the event: the check of the answer and what it changes
//              (here: a right answer, so the cursor moves on and the sign stays hidden);
//   repaint_ms the repaint after Enter;
//   hwm_growth_kib  the growth of the process's peak memory (VmHWM) from just before the text
//              was made to the end, and text_kib the text's own size (one byte a character);
//   paste_growth_kib  the same from once the clipboard holds the text (as UTF-16, here in this
//              process, in a real paste in the copying program's), the peak reset there;
//   paste_only_growth_kib  the same, read as soon as the pasted text is shown: the paste alone,
//              without the keys after it (each of which copies the text once while the cell
//              still holds the old one).
//
// Each figure is printed as one line "name value". bench/run.sh --only paste runs it once per
// size, each in a fresh process.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "app/form1.h"
#include "paintwatch.h"
#include "qt/application.h"
#include "qt/window.h"

namespace {

long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + name.size());
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    std::size_t bytes = 0;
    if (argc != 2 || std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), bytes).ec != std::errc {} || bytes < 2) {
        std::fprintf(stderr, "usage: numora_paste BYTES (2 or more)\n");
        return 2;
    }
    int qt_argc = 1;
    before_application();
    QApplication app(qt_argc, argv);
    configure_application();
    Window window;
    Form1 form(window);
    form.start();
    window.open(form);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    form.click(form.cmdStart);
    QCoreApplication::processEvents();
    QWidget* entry = window.widget_of(form.Text1);
    QWidget* sheet = window.widget_of(form.MSFlexGrid1);
    PaintWatch watch;
    sheet->installEventFilter(&watch);

    const long hwm_before = status_kib("VmHWM");
    const int sum = std::atoi(form.MSFlexGrid1.text_at(1, 0).c_str()) + std::atoi(form.MSFlexGrid1.text_at(0, 1).c_str());
    const std::string answer = std::to_string(sum);
    QString text(static_cast<qsizetype>(bytes - answer.size()), QLatin1Char('0'));
    text += QString::fromStdString(answer);
    QGuiApplication::clipboard()->setText(text);
    text.clear();
    text.squeeze();
    // The clipboard's own copy of the text is this process's here (in a real paste it is the
    // copying program's): the peak is also counted anew from this point, the paste's own growth.
    const bool hwm_reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
    const long rss_pasting = status_kib("VmRSS");

    double t = now_ms();
    // As X delivers it: Ctrl+V types the control code 22, which the key filter lets pass.
    watch.painted = false;
    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    const auto pasted = [&] { return form.Text1.Text().size() == bytes && form.MSFlexGrid1.text_at(1, 1).size() == bytes; };
    // The text comes through the event loop; the sheet's repaint that shows it may come in the
    // same turn of the loop.
    while (!(pasted() && watch.painted) && now_ms() - t < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents(); // the flush that follows the paint
    const double paste_ms = now_ms() - t;
    const bool arrived = pasted();
    const long hwm_pasted = status_kib("VmHWM");

    // Home repaints the entry box alone; each digit the box and the cell.
    PaintWatch entry_watch;
    entry->installEventFilter(&entry_watch);
    std::vector<double> keys;
    QTest::keyClick(entry, Qt::Key_Home);
    repaint_now(entry_watch);
    for (int i = 0; i < 9; ++i) {
        t = now_ms();
        QTest::keyClick(entry, Qt::Key_0);
        repaint_now(entry_watch);
        QCoreApplication::processEvents(); // the cell's repaint too, when it is due
        keys.push_back(now_ms() - t);
    }
    std::sort(keys.begin(), keys.end());
    const bool typed = form.Text1.Text().size() == bytes + keys.size();

    t = now_ms();
    entry->removeEventFilter(&entry_watch);
    QTest::keyClick(entry, Qt::Key_Return);
    const double enter_ms = now_ms() - t;
    t = now_ms();
    repaint_now(watch);
    const double repaint_ms = now_ms() - t;
    const bool right = form.MSFlexGrid1.Col() == 2;

    std::printf("text_kib %.1f\n", static_cast<double>(bytes) / 1024);
    std::printf("paste_ms %.2f\nkey_ms %.2f\nkey_max_ms %.2f\nenter_ms %.2f\nrepaint_ms %.2f\n", paste_ms,
        keys[keys.size() / 2], keys.back(), enter_ms, repaint_ms);
    std::printf("hwm_growth_kib %ld\n", status_kib("VmHWM") - hwm_before);
    if (hwm_reset) {
        std::printf("paste_growth_kib %ld\n", status_kib("VmHWM") - rss_pasting);
        std::printf("paste_only_growth_kib %ld\n", hwm_pasted - rss_pasting);
    }
    std::printf("arrived %d\ntyped %d\nright %d\n", arrived ? 1 : 0, typed ? 1 : 0, right ? 1 : 0);
    return arrived && typed && right ? 0 : 1;
}
