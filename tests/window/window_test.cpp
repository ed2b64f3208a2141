// The window on a real X server at 96 dpi, driven in-process through Qt's own event delivery:
// where every control sits, the colours on the screen, the Tab order, the mouse's focus and the
// keys of the entry box. Each test function runs on a private Xvfb of its own (see
// CMakeLists.txt); the end-to-end tests with real X key events are in drill_test.py.

#include <memory>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "app/form1.h"
#include "qt/pictures.h"
#include "qt/sheetview.h"
#include "qt/window.h"
#include "runtime/commandbutton.h"

namespace {

// A launched window with a seeded generator, as the player first sees it.
struct Launched {
    Window window;
    Form1 form { window };
    Launched()
    {
        form.set_random(std::make_unique<rt::SeededRandom>(1));
        form.start();
        window.open(form);
    }
    QWidget* widget(const char* name, int index = -1) { return window.widget(*form.find(name, index)); }
    QImage screenshot() { return window.screen()->grabWindow(window.winId()).toImage(); }
};

QColor palette_colour(QPalette::ColorRole role) { return QApplication::palette().color(role); }

// One key, as a keyboard layout delivers it: the key and the text that it types.
struct KeyStroke {
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers { Qt::NoModifier };
};
using KeyStrokes = QList<KeyStroke>;

KeyStrokes typed(const QString& text)
{
    KeyStrokes strokes;
    for (QChar c : text)
        strokes.append({ static_cast<Qt::Key>(c.toUpper().unicode()), QString(c) });
    return strokes;
}

} // namespace

Q_DECLARE_METATYPE(KeyStrokes)

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_app = std::make_unique<Launched>();
        QVERIFY(QTest::qWaitForWindowActive(&m_app->window));
    }
    void cleanup() { m_app.reset(); }

    void title_and_icon();
    void geometry_at_96_dpi_data();
    void geometry_at_96_dpi();
    void grid_height_follows_the_length_data();
    void grid_height_follows_the_length();
    void controls_stay_put_when_the_window_grows();
    void launch_colours_data();
    void launch_colours();
    void seconds_show_in_red_after_a_tick();
    void warning_sign_shows_unscaled_and_cut_off();
    void tab_follows_the_cores_order();
    void mouse_focus_goes_through_the_core();
    void arrow_keys_select_within_the_frame();
    void fonts_at_their_design_sizes_data();
    void fonts_at_their_design_sizes();
    void entry_keys_data();
    void entry_keys();
    void input_method_cannot_compose_past_the_key_filter();
    // Last: it ends a program, which leaves Qt's event loops quitting.
    void runtime_error_is_shown_then_the_program_ends();

private:
    std::unique_ptr<Launched> m_app;
};

void WindowTest::title_and_icon()
{
    QCOMPARE(m_app->window.windowTitle(), QStringLiteral("Numora"));
    const QImage icon = m_app->window.windowIcon().pixmap(QSize(32, 32), 1.0).toImage();
    // Compared premultiplied, as the icon keeps its pixmaps.
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        QImage(QStringLiteral(":/pictures/flower-32.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The design's twips divided by 15 and rounded, stated by hand; option buttons are placed from
// the frame's outer corner (8, 16).
void WindowTest::geometry_at_96_dpi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Start button") << "cmdStart" << -1 << QRect(16, 144, 73, 25);
    QTest::newRow("Stop button") << "cmdStop" << -1 << QRect(16, 192, 73, 25);
    QTest::newRow("Exit button") << "cmdEnd" << -1 << QRect(16, 240, 73, 25);
    QTest::newRow("frame") << "Frame1" << -1 << QRect(8, 16, 81, 97);
    QTest::newRow("Short, inside the frame") << "Option1" << 0 << QRect(16, 40, 65, 17);
    QTest::newRow("Long, inside the frame") << "Option1" << 2 << QRect(16, 88, 65, 17);
    QTest::newRow("entry box") << "Text1" << -1 << QRect(360, 328, 33, 25);
    QTest::newRow("warning sign, hidden") << "pic1" << -1 << QRect(408, 328, 33, 29);
    QTest::newRow("seconds, hidden") << "Label3" << -1 << QRect(184, 328, 49, 33);
    QTest::newRow("version") << "Label5" << -1 << QRect(464, 0, 41, 17);
    QTest::newRow("grid, 1600 twips high at launch") << "MSFlexGrid1" << -1 << QRect(104, 24, 374, 107);
}

void WindowTest::geometry_at_96_dpi()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QRect, rect);
    QCOMPARE(m_app->window.logicalDpiX(), 96);
    QCOMPARE(m_app->window.logicalDpiY(), 96);
    QCOMPARE(m_app->window.size(), QSize(510, 373));
    QWidget* w = m_app->widget(name.toLatin1().constData(), index);
    QVERIFY(w);
    QCOMPARE(QRect(w->mapTo(&m_app->window, QPoint(0, 0)), w->size()), rect);
}

void WindowTest::grid_height_follows_the_length_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("height");
    QTest::newRow("Short: 4 rows of 400 twips") << 0 << 107;
    QTest::newRow("Middle: 6 rows") << 1 << 160;
    QTest::newRow("Long: 11 rows, 4400 twips") << 2 << 293;
}

void WindowTest::grid_height_follows_the_length()
{
    QFETCH(int, option);
    QFETCH(int, height);
    QTest::mouseClick(m_app->widget("Option1", option), Qt::LeftButton);
    auto* grid = static_cast<SheetView*>(m_app->widget("MSFlexGrid1"));
    QCOMPARE(grid->geometry(), QRect(104, 24, 374, height));
    QVERIFY(static_cast<QRadioButton*>(m_app->widget("Option1", option))->isChecked());
    // The rows fill the grid exactly: the last one ends at its bottom edge.
    const int last_row = m_app->form.MSFlexGrid1.Rows() - 1;
    QCOMPARE(grid->cellRect(last_row, 0).bottom(), height - 1);
}

void WindowTest::controls_stay_put_when_the_window_grows()
{
    std::vector<std::pair<QWidget*, QRect>> before;
    for (const rt::Control* control : m_app->form.controls())
        if (QWidget* w = m_app->window.widget(*control))
            before.emplace_back(w, w->geometry());
    m_app->window.resize(800, 600);
    QTRY_COMPARE(m_app->window.size(), QSize(800, 600));
    for (const auto& [w, rect] : before)
        QCOMPARE(w->geometry(), rect);
    // The new room shows the window's background once it is painted.
    QTRY_COMPARE(m_app->screenshot().pixelColor(700, 500), palette_colour(QPalette::Window));
}

// Points of the launch screen, with the grid's corner at (104, 24), columns 500 twips wide
// (edges at 33, 67, ... 367 px) and rows 400 twips high (edges at 27, 53, 80, 107 px).
void WindowTest::launch_colours_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("window background") << QPoint(300, 200) << palette_colour(QPalette::Window);
    QTest::newRow("header cell (0, 1)") << QPoint(139, 26) << palette_colour(QPalette::Window);
    QTest::newRow("answer cell (2, 3)") << QPoint(206, 80) << palette_colour(QPalette::Base);
    QTest::newRow("current cell (1, 1)") << QPoint(139, 53) << palette_colour(QPalette::Highlight);
    QTest::newRow("black line between header cells") << QPoint(170, 34) << QColor(0, 0, 0);
    QTest::newRow("grey line between answer cells") << QPoint(170, 90) << QColor(192, 192, 192);
    QTest::newRow("grey line under an answer row") << QPoint(206, 103) << QColor(192, 192, 192);
    QTest::newRow("dark grey beyond the last column") << QPoint(474, 74) << QColor(128, 128, 128);
}

void WindowTest::launch_colours()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    QCOMPARE(m_app->screenshot().pixelColor(point), colour);
}

void WindowTest::seconds_show_in_red_after_a_tick()
{
    QTest::mouseClick(m_app->widget("cmdStart"), Qt::LeftButton);
    auto* seconds = static_cast<QLabel*>(m_app->widget("Label3"));
    QVERIFY(seconds->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(seconds->text(), QStringLiteral("1"), 3000);
    const QImage shot = m_app->screenshot().copy(184, 328, 49, 33);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += shot.pixelColor(x, y) == QColor(255, 0, 0);
    QVERIFY2(red >= 20, qPrintable(QStringLiteral("%1 red pixels").arg(red)));
}

// The sign is drawn at its own 32 x 32 pixels over the menu colour; the box is 29 pixels high,
// so its three bottom rows are cut off rather than the sign shrunk.
void WindowTest::warning_sign_shows_unscaled_and_cut_off()
{
    QTest::mouseClick(m_app->widget("cmdStart"), Qt::LeftButton);
    QWidget* entry = m_app->widget("Text1");
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClick(entry, Qt::Key_A);
    QTRY_VERIFY(m_app->widget("pic1")->isVisible());

    QImage expected(33, 29, QImage::Format_RGB32);
    expected.fill(QApplication::palette("QMenu").color(QPalette::Window));
    {
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, load_picture("warning").pixmap(QSize(32, 32), 1.0));
    }
    QTRY_COMPARE(m_app->screenshot().copy(408, 328, 33, 29).convertToFormat(QImage::Format_RGB32), expected);
}

// The core's order: Start 0, Exit 1, Stop 5, the grid 6 (which hands the focus to the entry
// box), the entry box 7, the selected option 10. Qt's own chain would go by creation order.
void WindowTest::tab_follows_the_cores_order()
{
    QCOMPARE(QApplication::focusWidget(), m_app->widget("cmdStart"));
    const struct {
        bool forward;
        QWidget* then;
    } steps[] = {
        { true, m_app->widget("cmdEnd") },
        { true, m_app->widget("cmdStop") },
        { true, m_app->widget("Text1") },
        { true, m_app->widget("Option1", 0) },
        { true, m_app->widget("cmdStart") },
        { false, m_app->widget("Option1", 0) },
        { false, m_app->widget("Text1") },
    };
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.forward ? Qt::Key_Tab : Qt::Key_Backtab,
            step.forward ? Qt::NoModifier : Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), step.then);
        QCOMPARE(m_app->window.widget(*m_app->form.focused()), step.then);
    }
    // The focus came by the keyboard, so the focused control shows its focus frame.
    QVERIFY(m_app->window.testAttribute(Qt::WA_KeyboardFocusChange));
}

// A mouse press moves Qt's focus before the core hears of the click; the core still decides:
// a press into the entry box gives it the focus, and a press on an answer cell selects the cell
// and hands the focus on to the entry box with the cell's text.
void WindowTest::mouse_focus_goes_through_the_core()
{
    QWidget* entry = m_app->widget("Text1");
    QTest::mouseClick(entry, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    QCOMPARE(m_app->form.focused(), &m_app->form.Text1);

    QTest::keyClicks(entry, "7");
    QCOMPARE(m_app->form.MSFlexGrid1.text_at(1, 1), "7");
    auto* grid = static_cast<SheetView*>(m_app->widget("MSFlexGrid1"));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 3).center());
    QCOMPARE(m_app->form.MSFlexGrid1.Row(), 2);
    QCOMPARE(m_app->form.MSFlexGrid1.Col(), 3);
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    QCOMPARE(static_cast<QLineEdit*>(entry)->text(), QString());

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 1).center());
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    QCOMPARE(static_cast<QLineEdit*>(entry)->text(), QStringLiteral("7"));
}

// Down and Right step to the next option of the frame in tab order, Up and Left to the previous,
// round the end; each step selects the option (the sheet takes its length) and focuses it.
void WindowTest::arrow_keys_select_within_the_frame()
{
    QTest::mouseClick(m_app->widget("Option1", 0), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), m_app->widget("Option1", 0));
    const struct {
        Qt::Key key;
        int option;
        int rows;
    } steps[] = {
        { Qt::Key_Down, 1, 6 },
        { Qt::Key_Right, 2, 11 },
        { Qt::Key_Down, 0, 4 },
        { Qt::Key_Up, 2, 11 },
        { Qt::Key_Left, 1, 6 },
    };
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QTRY_COMPARE(QApplication::focusWidget(), m_app->widget("Option1", step.option));
        for (int option = 0; option < 3; ++option)
            QCOMPARE(static_cast<QRadioButton*>(m_app->widget("Option1", option))->isChecked(), option == step.option);
        QCOMPARE(m_app->form.MSFlexGrid1.Rows(), step.rows);
    }
}

// The design's point sizes, which Qt, as Windows does, draws at whole pixel heights: 10.8 pt is
// 14.4 px at 96 dpi, drawn 14 px high.
void WindowTest::fonts_at_their_design_sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Start, the window's font") << "cmdStart" << 10.8 << 14 << false;
    QTest::newRow("version") << "Label5" << 9.0 << 12 << false;
    QTest::newRow("Ans.") << "Label2" << 13.8 << 18 << true;
    QTest::newRow("sec") << "Label4" << 13.8 << 18 << false;
    QTest::newRow("Pass") << "Label1" << 18.0 << 24 << true;
    QTest::newRow("seconds") << "Label3" << 19.8 << 26 << true;
}

void WindowTest::fonts_at_their_design_sizes()
{
    QFETCH(QString, name);
    QFETCH(double, points);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    const QFont font = m_app->widget(name.toLatin1().constData())->font();
    QCOMPARE(font.pointSizeF(), points);
    const QFontInfo resolved(font);
    // Arial where it is installed, else its metric twin.
    QVERIFY2(resolved.family() == "Arial" || resolved.family() == "Liberation Sans", qPrintable(resolved.family()));
    QCOMPARE(resolved.pixelSize(), pixels);
    QCOMPARE(resolved.bold(), bold);
}

void WindowTest::entry_keys_data()
{
    QTest::addColumn<KeyStrokes>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");
    const KeyStrokes backspace { { Qt::Key_Backspace, QStringLiteral("\b") } };
    const KeyStrokes home { { Qt::Key_Home, QString() } };
    // X11 gives Delete the text DEL; the key deletes all the same and raises no KeyPress.
    const KeyStrokes del { { Qt::Key_Delete, QStringLiteral("\x7f") } };
    const KeyStrokes escape { { Qt::Key_Escape, QStringLiteral("\x1b") } };
    // Where a platform gives Ctrl+A no text, the code 1 is derived from the key.
    const KeyStrokes select_all { { Qt::Key_A, QString(), Qt::ControlModifier } };
    QTest::newRow("digits are typed") << typed("12") << "12" << false;
    QTest::newRow("a letter is refused") << typed("1a") << "1" << true;
    QTest::newRow("a space is refused") << typed("1 ") << "1" << true;
    QTest::newRow("keypad digits are digits")
        << KeyStrokes { { Qt::Key_7, QStringLiteral("7"), Qt::KeypadModifier } } << "7" << false;
    QTest::newRow("the text decides, not the key: AZERTY's unshifted 1 types &")
        << KeyStrokes { { Qt::Key_1, QStringLiteral("&") } } << "" << true;
    QTest::newRow("the text decides, not the key: AZERTY's shifted & types 1")
        << KeyStrokes { { Qt::Key_1, QStringLiteral("1"), Qt::ShiftModifier } } << "1" << false;
    QTest::newRow("a digit of another script is refused")
        << KeyStrokes { { Qt::Key_unknown, QString(QChar(0x0663)) } } << "" << true;
    QTest::newRow("Backspace deletes") << typed("12") + backspace << "1" << false;
    QTest::newRow("Delete deletes and types nothing") << typed("12") + home + del << "2" << false;
    QTest::newRow("Escape passes and changes nothing") << typed("12") + escape << "12" << false;
    QTest::newRow("Ctrl+A passes and selects all") << typed("12") + select_all + typed("5") << "5" << false;
}

// Each text also reaches the current cell: the core mirrors the entry there.
void WindowTest::entry_keys()
{
    QFETCH(KeyStrokes, keys);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    QTest::mouseClick(m_app->widget("cmdStart"), Qt::LeftButton);
    auto* entry = static_cast<QLineEdit*>(m_app->widget("Text1"));
    QTRY_VERIFY(entry->hasFocus());
    for (const KeyStroke& key : keys)
        QTest::sendKeyEvent(QTest::Click, entry, key.key, key.text, key.modifiers);
    QCOMPARE(entry->text(), text);
    QCOMPARE(QString::fromStdString(m_app->form.Text1.Text()), text);
    QCOMPARE(QString::fromStdString(m_app->form.MSFlexGrid1.text_at(1, 1)), text);
    QCOMPARE(m_app->widget("pic1")->isVisible(), warned);
}

void WindowTest::input_method_cannot_compose_past_the_key_filter()
{
    QWidget* entry = m_app->widget("Text1");
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(entry, &query);
    QCOMPARE(query.value(Qt::ImEnabled).toBool(), false);

    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(entry, &composed);
    QCOMPARE(static_cast<QLineEdit*>(entry)->text(), QString());
    QCOMPARE(m_app->form.Text1.Text(), "");
}

namespace {

// A window of one button whose Click raises a run-time error.
class FaultyForm : public rt::Form {
public:
    explicit FaultyForm(rt::Host& host)
        : rt::Form(host)
    {
        Caption = "Numora";
        client_width = 3000;
        client_height = 1500;
        button.Caption = "Overflow";
        button.tab_index = 0;
        button.geometry = { 300, 300, 1500, 400 };
        button.on_click = [] { rt::CInt(rt::Long(40000)); };
    }
    rt::CommandButton& button { create<rt::CommandButton>("button") };
};

} // namespace

void WindowTest::runtime_error_is_shown_then_the_program_ends()
{
    Window window;
    FaultyForm form(window);
    form.start();
    window.open(form);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QString title;
    QString text;
    // The box is modal: read and close it from inside its own event loop.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = static_cast<QMessageBox*>(QApplication::activeModalWidget());
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QTest::mouseClick(window.widget(form.button), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Numora"));
    QCOMPARE(text, QStringLiteral("Run-time error '6': Overflow"));
    QVERIFY(form.ended());
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
