// The window on a real X server at 96 dpi, driven in-process through Qt's own event delivery:
// where every control sits, the colours on the screen (the desktop's and a dark palette), the Tab
// order, the mouse's focus and the keys of the entry box. Each test function runs on a private
// Xvfb of its own (see CMakeLists.txt); the end-to-end tests with real X key events are in
// drill_test.py.
//
// Places and sizes are stated in the design's logical pixels. Whatever is read off the screen is
// in device pixels, the logical ones times the scale that the test runs at (QT_SCALE_FACTOR, which
// xvfb_run.py --scale sets): CMakeLists.txt runs some functions at scale 1 and again at scale 2.

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QMenu>
#include <QTest>

#include "app/form1.h"
#include "qt/entrybox.h"
#include "qt/sheetview.h"
#include "qt/window.h"
#include "runtime/commandbutton.h"

// What a check waits for may take long on a busy machine of two cores: every QTRY_ check waits
// up to 30 s (Qt's own default is 5 s), which only a failing check ever uses up.
constexpr int patience_ms = 30000;
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), patience_ms)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), patience_ms)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), patience_ms)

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
    QWidget* widget(const char* name, int index = -1) { return window.widget_of(*form.find(name, index)); }
    // The window's pixels on the X server, one for each device pixel; the image says it is at
    // ratio 1, so that it compares with the drawings themselves.
    QImage screenshot()
    {
        QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        shot.setDevicePixelRatio(1.0);
        return shot;
    }
};

QColor palette_colour(QPalette::ColorRole role) { return QApplication::palette().color(role); }

// Device pixels per logical pixel for this run.
qreal scale()
{
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

QPoint device(QPoint logical) { return logical * scale(); }
QSize device(QSize logical) { return logical * scale(); }
QRect device(QRect logical) { return QRect(device(logical.topLeft()), device(logical.size())); }

// A widget's place in the window and size, in device pixels.
QRect device_rect(const QWidget* widget, const QWidget* window)
{
    const qreal ratio = widget->devicePixelRatioF();
    return QRectF(QPointF(widget->mapTo(window, QPoint(0, 0))) * ratio, QSizeF(widget->size()) * ratio).toRect();
}

// The dark colours of the Fusion style, as a desktop with a dark theme hands them over.
QPalette dark_palette()
{
    const QColor window(0x35, 0x35, 0x35);
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    return palette;
}

// What is wrong with a region of a screenshot that should show `ground` with, where `text` is
// valid, text in that colour: a ground that is not the region's main colour, text without the
// few pixels of its full colour that the stems of a digit have (the rest of them are smoothed
// into the ground), or, without text, any pixel of another colour. Empty if nothing is.
QString region_fault(const QImage& shot, QRect region, QColor ground, QColor text)
{
    int grounds = 0;
    int texts = 0;
    QColor other;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (pixel == ground)
                ++grounds;
            else if (text.isValid() && pixel == text)
                ++texts;
            else if (!other.isValid())
                other = pixel;
        }
    const int pixels = region.width() * region.height();
    const QString counts = QStringLiteral("%1 of %2 pixels are the ground %3, %4 the text %5, another is %6")
                               .arg(grounds).arg(pixels).arg(ground.name(), QString::number(texts),
                                   text.name(), other.isValid() ? other.name() : QStringLiteral("none"));
    if (text.isValid() ? grounds * 2 < pixels || texts < 3 : grounds != pixels)
        return counts;
    return {};
}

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
    void initTestCase() { m_desktop_palette = QApplication::palette(); }
    void init()
    {
        m_app = std::make_unique<Launched>();
        QVERIFY(QTest::qWaitForWindowActive(&m_app->window, patience_ms));
        // The scale asked for is the one that the window is drawn at.
        QCOMPARE(m_app->window.devicePixelRatioF(), scale());
    }
    void cleanup()
    {
        m_app.reset();
        QApplication::setPalette(m_desktop_palette);
    }

    void title_and_icon();
    void geometry_at_96_dpi_data();
    void geometry_at_96_dpi();
    void grid_height_follows_the_length_data();
    void grid_height_follows_the_length();
    void controls_stay_put_when_the_window_grows();
    void launch_colours_data();
    void launch_colours();
    void seconds_show_in_red_after_a_tick_data();
    void seconds_show_in_red_after_a_tick();
    void dark_palette_at_launch_data();
    void dark_palette_at_launch();
    void dark_palette_while_running_data();
    void dark_palette_while_running();
    void warning_sign_shows_unscaled_and_cut_off();
    void tab_follows_the_cores_order();
    void mouse_focus_goes_through_the_core();
    void arrow_keys_select_within_the_frame();
    void fonts_at_their_design_sizes_data();
    void fonts_at_their_design_sizes();
    void entry_keys_data();
    void entry_keys();
    void entry_box_takes_a_long_text_and_the_mouse();
    void input_method_cannot_compose_past_the_key_filter();
    // Last: it ends a program, which leaves Qt's event loops quitting.
    void runtime_error_is_shown_then_the_program_ends();

private:
    void shows_dark_colours();

    std::unique_ptr<Launched> m_app;
    QPalette m_desktop_palette;
};

// The icon at 32 logical pixels is the drawing of that many device pixels: flower-64.png at scale
// 2, not the 32 px one enlarged.
void WindowTest::title_and_icon()
{
    QCOMPARE(m_app->window.windowTitle(), QStringLiteral("Numora"));
    // The icon is set once the window has first been drawn.
    QTRY_VERIFY(!m_app->window.windowIcon().isNull());
    QImage icon = m_app->window.windowIcon().pixmap(QSize(32, 32), scale()).toImage();
    icon.setDevicePixelRatio(1.0);
    // Compared premultiplied, as the icon keeps its pixmaps.
    const QString drawing = QStringLiteral(":/pictures/flower-%1.png").arg(device(QSize(32, 32)).width());
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        QImage(drawing).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The design's twips divided by 15 and rounded, stated by hand; option buttons are placed from
// the frame's outer corner (8, 16). On the screen each is that times the scale, as is the window.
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
    QTest::newRow("Middle, inside the frame") << "Option1" << 1 << QRect(16, 64, 65, 17);
    QTest::newRow("Long, inside the frame") << "Option1" << 2 << QRect(16, 88, 65, 17);
    QTest::newRow("entry box") << "Text1" << -1 << QRect(360, 328, 33, 25);
    QTest::newRow("warning sign, hidden") << "pic1" << -1 << QRect(408, 328, 33, 29);
    QTest::newRow("seconds, hidden") << "Label3" << -1 << QRect(184, 328, 49, 33);
    QTest::newRow("version") << "Label5" << -1 << QRect(464, 0, 41, 17);
    QTest::newRow("Pass") << "Label1" << -1 << QRect(104, 328, 57, 25);
    QTest::newRow("Ans.") << "Label2" << -1 << QRect(304, 328, 41, 25);
    QTest::newRow("sec") << "Label4" << -1 << QRect(232, 336, 41, 17);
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
    QCOMPARE(m_app->screenshot().size(), device(QSize(510, 373)));
    QWidget* w = m_app->widget(name.toLatin1().constData(), index);
    QVERIFY(w);
    QCOMPARE(device_rect(w, &m_app->window), device(rect));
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
        if (QWidget* w = m_app->window.widget_of(*control))
            before.emplace_back(w, w->geometry());
    m_app->window.resize(800, 600);
    QTRY_COMPARE(m_app->window.size(), QSize(800, 600));
    for (const auto& [w, rect] : before)
        QCOMPARE(w->geometry(), rect);
    // The new room shows the window's background once it is painted.
    QTRY_COMPARE(m_app->screenshot().pixelColor(device(QPoint(700, 500))), palette_colour(QPalette::Window));
}

// Points of the launch screen, with the grid's corner at (104, 24), columns 500 twips wide
// (edges at 33, 67, ... 367 px) and rows 400 twips high (edges at 27, 53, 80, 107 px).
void WindowTest::launch_colours_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("window background") << QPoint(300, 200) << palette_colour(QPalette::Window);
    // The frame's inside and its option buttons are the same face colour.
    QTest::newRow("inside the frame, beside the options") << QPoint(86, 60) << palette_colour(QPalette::Window);
    QTest::newRow("an option button's face") << QPoint(76, 48) << palette_colour(QPalette::Window);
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
    QCOMPARE(m_app->screenshot().pixelColor(device(point)), colour);
}

// The red is the design's own RGB value, whatever the desktop's colours.
void WindowTest::seconds_show_in_red_after_a_tick_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("the desktop's colours") << QApplication::palette();
    QTest::newRow("a dark palette") << dark_palette();
}

void WindowTest::seconds_show_in_red_after_a_tick()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    QTest::mouseClick(m_app->widget("cmdStart"), Qt::LeftButton);
    auto* seconds = static_cast<QLabel*>(m_app->widget("Label3"));
    QVERIFY(seconds->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(seconds->text(), QStringLiteral("1"), 3000);
    const QImage shot = m_app->screenshot().copy(device(QRect(184, 328, 49, 33)));
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += shot.pixelColor(x, y) == QColor(255, 0, 0);
    QVERIFY2(red >= 20, qPrintable(QStringLiteral("%1 red pixels").arg(red)));
}

// The sign is drawn at its own 32 x 32 pixels over the menu colour; the box is 29 pixels high,
// so its three bottom rows are cut off rather than the sign shrunk. At scale 2 the pixels are
// those of warning-64.png, the drawing made for that size.
void WindowTest::warning_sign_shows_unscaled_and_cut_off()
{
    QTest::mouseClick(m_app->widget("cmdStart"), Qt::LeftButton);
    QWidget* entry = m_app->widget("Text1");
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClick(entry, Qt::Key_A);
    QTRY_VERIFY(m_app->widget("pic1")->isVisible());

    const QRect box = device(QRect(408, 328, 33, 29));
    QImage expected(box.size(), QImage::Format_RGB32);
    expected.fill(QApplication::palette("QMenu").color(QPalette::Window));
    {
        const QString drawing = QStringLiteral(":/pictures/warning-%1.png").arg(device(QSize(32, 32)).width());
        const QImage sign(drawing);
        QVERIFY2(!sign.isNull(), qPrintable(drawing));
        QPainter painter(&expected);
        painter.drawImage(0, 0, sign);
    }
    QTRY_COMPARE(m_app->screenshot().copy(box).convertToFormat(QImage::Format_RGB32), expected);
}

// Regions of the window once the player has typed 7 into cell (1, 1), pressed cell (2, 3) and
// typed 8 there: the grid's corner is at (104, 24), its columns 500 twips wide (edges at 33, 67,
// 100 ... 367 px) and its rows 400 twips high (edges at 27, 53, 80, 107 px); each cell holds its
// lines along its right and bottom edges. The system colours follow the palette, the design's
// RGB lines and ground stay.
void WindowTest::dark_palette_at_launch_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("text"); // invalid: none
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor none;
    QTest::newRow("window background") << QRect(250, 150, 100, 100) << window << none;
    QTest::newRow("Pass: button text on the button face") << QRect(104, 328, 57, 25) << window << QColor(Qt::white);
    QTest::newRow("header cell (0, 1): its digit in button text")
        << QRect(137, 24, 33, 26) << window << QColor(Qt::white);
    QTest::newRow("header cell (1, 0): its digit in button text")
        << QRect(104, 51, 32, 25) << window << QColor(Qt::white);
    QTest::newRow("answer cell (1, 1): 7 in text on base") << QRect(137, 51, 33, 25) << base << QColor(Qt::white);
    QTest::newRow("empty answer cell (3, 5)") << QRect(271, 104, 32, 26) << base << none;
    QTest::newRow("current cell (2, 3): 8 highlighted")
        << QRect(204, 77, 32, 26) << QColor(0x2a, 0x82, 0xda) << QColor(Qt::black);
    QTest::newRow("entry box: 8 in text on base") << QRect(363, 331, 27, 19) << base << QColor(Qt::white);
    QTest::newRow("black line between header cells") << QRect(170, 24, 1, 26) << QColor(0, 0, 0) << none;
    QTest::newRow("grey line between answer cells") << QRect(170, 51, 1, 25) << QColor(192, 192, 192) << none;
    QTest::newRow("grey line under an answer row") << QRect(204, 103, 32, 1) << QColor(192, 192, 192) << none;
    QTest::newRow("dark grey beyond the last column") << QRect(471, 24, 7, 107) << QColor(128, 128, 128) << none;
}

// A dark desktop before the program starts.
void WindowTest::dark_palette_at_launch()
{
    m_app.reset();
    QApplication::setPalette(dark_palette());
    m_app = std::make_unique<Launched>();
    QVERIFY(QTest::qWaitForWindowActive(&m_app->window, patience_ms));
    shows_dark_colours();
}

void WindowTest::dark_palette_while_running_data() { dark_palette_at_launch_data(); }

// The desktop turns dark while the program runs.
void WindowTest::dark_palette_while_running()
{
    QApplication::setPalette(dark_palette());
    shows_dark_colours();
}

void WindowTest::shows_dark_colours()
{
    QFETCH(QRect, region);
    QFETCH(QColor, ground);
    QFETCH(QColor, text);
    QWidget* entry = m_app->widget("Text1");
    QTest::mouseClick(entry, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    QTest::keyClicks(entry, "7");
    auto* grid = static_cast<SheetView*>(m_app->widget("MSFlexGrid1"));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 3).center());
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    QTest::keyClicks(entry, "8");
    QCOMPARE(m_app->form.MSFlexGrid1.text_at(1, 1), "7");
    QCOMPARE(m_app->form.MSFlexGrid1.text_at(2, 3), "8");

    QString fault;
    QTRY_VERIFY2((fault = region_fault(m_app->screenshot(), device(region), ground, text)).isEmpty(),
        qPrintable(fault));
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
        QCOMPARE(m_app->window.widget_of(*m_app->form.focused()), step.then);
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
    QCOMPARE(static_cast<EntryBox*>(entry)->text(), QString());

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 1).center());
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    QCOMPARE(static_cast<EntryBox*>(entry)->text(), QStringLiteral("7"));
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
    // The box's own caret, selection and clipboard.
    const KeyStrokes left { { Qt::Key_Left, QString() } };
    const KeyStrokes right { { Qt::Key_Right, QString() } };
    const KeyStrokes end { { Qt::Key_End, QString() } };
    const KeyStrokes shift_left { { Qt::Key_Left, QString(), Qt::ShiftModifier } };
    const KeyStrokes shift_home { { Qt::Key_Home, QString(), Qt::ShiftModifier } };
    const KeyStrokes cut { { Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier } };
    const KeyStrokes copy { { Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier } };
    const KeyStrokes paste { { Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier } };
    QTest::newRow("Left, then a digit goes before the last") << typed("12") + left + typed("3") << "132" << false;
    QTest::newRow("Home, Right, then a digit goes after the first")
        << typed("123") + home + right + typed("9") << "1923" << false;
    QTest::newRow("Left with a selection goes to its start") << typed("123") + shift_left + shift_left + left + typed("9")
        << "1923" << false;
    QTest::newRow("Shift+Left selects, Backspace deletes the selection")
        << typed("123") + shift_left + shift_left + backspace << "1" << false;
    QTest::newRow("Shift+Home selects, a digit replaces the selection") << typed("12") + shift_home + typed("5") << "5" << false;
    QTest::newRow("Delete at the end deletes nothing") << typed("12") + del << "12" << false;
    QTest::newRow("Ctrl+X cuts, Ctrl+V pastes where the caret is")
        << typed("12") + shift_left + cut + typed("3") + home + paste << "213" << false;
    QTest::newRow("Ctrl+C copies, the selection stays") << typed("12") + select_all + copy + end + paste << "1212" << false;
    // One step of Undo, as a Windows edit control keeps it: typing on is one step, Undo again
    // does it again.
    const KeyStrokes undo { { Qt::Key_Z, QStringLiteral("\x1a"), Qt::ControlModifier } };
    QTest::newRow("Ctrl+Z takes back the digits typed") << typed("12") + undo << "" << false;
    QTest::newRow("Ctrl+Z takes back a deletion") << typed("123") + backspace + undo << "123" << false;
    QTest::newRow("Ctrl+Z twice does it again") << typed("12") + undo + undo << "12" << false;
    QTest::newRow("Ctrl+Z after a paste takes back the paste only")
        << typed("12") + select_all + copy + end + paste + undo << "12" << false;
}

// Each text also reaches the current cell: the core mirrors the entry there.
void WindowTest::entry_keys()
{
    QFETCH(KeyStrokes, keys);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    QTest::mouseClick(m_app->widget("cmdStart"), Qt::LeftButton);
    auto* entry = static_cast<EntryBox*>(m_app->widget("Text1"));
    QTRY_VERIFY(entry->hasFocus());
    for (const KeyStroke& key : keys)
        QTest::sendKeyEvent(QTest::Click, entry, key.key, key.text, key.modifiers);
    // A paste comes through the event loop; the keys after it wait behind it.
    QTRY_COMPARE(entry->text(), text);
    QCOMPARE(QString::fromStdString(m_app->form.Text1.Text()), text);
    QCOMPARE(QString::fromStdString(m_app->form.MSFlexGrid1.text_at(1, 1)), text);
    QCOMPARE(m_app->widget("pic1")->isVisible(), warned);
}

// A long pasted text arrives whole with the caret at its end, Home still reaches its start; the
// mouse places the caret and selects, the selection becomes X11's primary selection, and a middle
// click pastes that selection where it clicks.
void WindowTest::entry_box_takes_a_long_text_and_the_mouse()
{
    QTest::mouseClick(m_app->widget("cmdStart"), Qt::LeftButton);
    auto* entry = static_cast<EntryBox*>(m_app->widget("Text1"));
    QTRY_VERIFY(entry->hasFocus());
    const QString zeros(100000, QLatin1Char('0'));
    QGuiApplication::clipboard()->setText(zeros);
    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    QTRY_COMPARE(m_app->form.Text1.Text().size(), std::size_t { 100000 });
    QCOMPARE(entry->cursorPosition(), 100000);
    QTest::keyClick(entry, Qt::Key_Home);
    QTest::keyClicks(entry, "5");
    QCOMPARE(m_app->form.Text1.Text().substr(0, 2), "50");
    QCOMPARE(m_app->form.Text1.Text().size(), std::size_t { 100001 });
    QCOMPARE(entry->cursorPosition(), 1);

    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier);
    QCOMPARE(m_app->form.Text1.Text(), "");
    QTest::keyClicks(entry, "12"); // as much as the box shows whole
    const int y = entry->height() / 2;
    const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), entry->mapToGlobal(QPointF(x, y)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(entry, &event);
    };
    mouse(QEvent::MouseButtonPress, 1, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(entry->cursorPosition(), 0);
    mouse(QEvent::MouseMove, entry->width() - 1, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, entry->width() - 1, Qt::LeftButton, Qt::NoButton);
    int start = -1, end = -1;
    entry->selection_units(&start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, 2));
    if (QGuiApplication::clipboard()->supportsSelection()) {
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("12"));
        QGuiApplication::clipboard()->setText(QStringLiteral("56"), QClipboard::Selection);
        mouse(QEvent::MouseButtonPress, entry->width() - 1, Qt::MiddleButton, Qt::MiddleButton);
        mouse(QEvent::MouseButtonRelease, entry->width() - 1, Qt::MiddleButton, Qt::NoButton);
        QTRY_COMPARE(m_app->form.Text1.Text(), "1256");
        QCOMPARE(m_app->form.MSFlexGrid1.text_at(1, 1), "1256");
    }

    // The edit menu of the right button: Select All, then Cut, leaves the box empty and the
    // text on the clipboard.
    const auto menu_action = [&](const QString& text) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, y), entry->mapToGlobal(QPoint(1, y)));
        QApplication::sendEvent(entry, &event);
        const QList<QMenu*> menus = entry->findChildren<QMenu*>(); // the newest one last
        QVERIFY(!menus.isEmpty());
        QMenu* menu = menus.last();
        for (QAction* action : menu->actions())
            if (action->text() == text && action->isEnabled())
                action->trigger();
        menu->close();
    };
    const std::string before = m_app->form.Text1.Text();
    menu_action(QStringLiteral("Select All"));
    menu_action(QStringLiteral("Cu&t"));
    QVERIFY(m_app->form.Text1.Text().empty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(before));
    menu_action(QStringLiteral("&Paste"));
    QTRY_COMPARE(QString::fromStdString(m_app->form.Text1.Text()), QString::fromStdString(before));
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
    QCOMPARE(static_cast<EntryBox*>(entry)->text(), QString());
    QCOMPARE(m_app->form.Text1.Text(), "");
}

namespace {

// A window of one button whose Click raises a run-time error.
class FaultyForm : public rt::Form {
public:
    explicit FaultyForm(rt::Host& host)
        : rt::Form(host)
    {
        set_Caption("Numora");
        client_width = 3000;
        client_height = 1500;
        button.set_Caption("Overflow");
        button.TabIndex = 0;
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
    QVERIFY(QTest::qWaitForWindowActive(&window, patience_ms));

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
    QTest::mouseClick(window.widget_of(form.button), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Numora"));
    QCOMPARE(text, QStringLiteral("Run-time error '6': Overflow"));
    QVERIFY(form.ended());
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
