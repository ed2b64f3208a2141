/*
 * Converts the core's colours, fonts, rectangles and alignments into Qt's types, with functions
 * that keep no state between calls.
 */
#include "look.h"

#include <QApplication>
#include <QPalette>

QColor to_qcolor(rt::Colour colour)
{
    if (colour.source == rt::Colour::Source::Rgb)
        return QColor(colour.r, colour.g, colour.b);

    namespace sys = rt::syscolour;
    const QPalette palette = QApplication::palette();
    switch (colour.index) {
    // Qt can hold a separate palette for a widget class, so the menu colour is asked for under
    // QMenu's name; the others come from the general palette.
    case sys::MenuBackground.index:
        return QApplication::palette("QMenu").color(QPalette::Window);
    case sys::WindowBackground.index:
        return palette.color(QPalette::Base);
    case sys::WindowText.index:
        return palette.color(QPalette::Text);
    case sys::Highlight.index:
        return palette.color(QPalette::Highlight);
    case sys::HighlightText.index:
        return palette.color(QPalette::HighlightedText);
    case sys::ButtonFace.index:
        return palette.color(QPalette::Window);
    case sys::ButtonText.index:
        return palette.color(QPalette::ButtonText);
    default:
        // No control of the design uses another system colour; the face of the window is the
        // least surprising stand-in.
        return palette.color(QPalette::Window);
    }
}

QFont to_qfont(const rt::Font& font)
{
    QFont qfont(QString::fromStdString(font.face));
    qfont.setPointSizeF(font.points());
    // The number is cast as it stands, so font.weight() has to be on Qt's scale, where Normal is
    // 400 and Bold is 700.
    qfont.setWeight(static_cast<QFont::Weight>(font.weight()));
    qfont.setItalic(false);
    return qfont;
}

QRect to_qrect(const present::Rect& rect) { return QRect(rect.left, rect.top, rect.width, rect.height); }

Qt::Alignment to_qt(present::TextAlign align)
{
    // Starts with no flags; the first switch sets the horizontal one and the second joins the
    // vertical one to it, so Right with Top returns AlignRight | AlignTop.
    Qt::Alignment qt;
    switch (align.h) {
    case present::HAlign::Left:
        qt = Qt::AlignLeft;
        break;
    case present::HAlign::Centre:
        qt = Qt::AlignHCenter;
        break;
    case present::HAlign::Right:
        qt = Qt::AlignRight;
        break;
    }
    switch (align.v) {
    case present::VAlign::Top:
        return qt | Qt::AlignTop;
    case present::VAlign::Centre:
        return qt | Qt::AlignVCenter;
    case present::VAlign::Bottom:
        return qt | Qt::AlignBottom;
    }
    return qt;
}
