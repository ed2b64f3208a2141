/*
 * Turns a display list into QPainter calls and keeps that list current for the widget's size.
 * Being given a layout function, resized or shown leads to relayout(), which stores a fresh list
 * and schedules a repaint; paintEvent() then only replays the stored list. Painting therefore
 * never computes a layout.
 */
#include "chartview.h"

#include <QPainter>

namespace {

QColor qcolor(progress::Rgb c) { return QColor(c.r, c.g, c.b); }

void paint(QPainter& painter, const progress::Line& line)
{
    QPen pen(qcolor(line.colour), line.width, Qt::SolidLine, Qt::SquareCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
}

void paint(QPainter& painter, const progress::Box& box)
{
    // Pen and brush are both set for each box, since the painter still holds those of the item
    // before.
    if (box.stroke)
        painter.setPen(QPen(qcolor(*box.stroke), box.stroke_width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(box.fill ? QBrush(qcolor(*box.fill)) : QBrush(Qt::NoBrush));
    painter.drawRect(QRectF(box.x, box.y, box.w, box.h));
}

void paint(QPainter& painter, const progress::Text& text)
{
    QFont font = painter.font();
    // Rounds to the nearest pixel, so 11.6 gives 12; the floor of 1 is there because Qt rejects a
    // pixel size of zero.
    font.setPixelSize(std::max(1, static_cast<int>(text.size + 0.5)));
    painter.setFont(font);
    painter.setPen(qcolor(text.colour));
    // A box wide enough for any label, placed by the anchor, the text centred in it vertically.
    constexpr double room = 4000;
    // For Middle at x = 100 the box runs from -1900 to 2100, so its centre is the anchor.
    const double left = text.anchor == progress::Anchor::Start ? text.x
        : text.anchor == progress::Anchor::Middle              ? text.x - room / 2
                                                               : text.x - room;
    const Qt::Alignment h = text.anchor == progress::Anchor::Start ? Qt::AlignLeft
        : text.anchor == progress::Anchor::Middle                  ? Qt::AlignHCenter
                                                                   : Qt::AlignRight;
    painter.drawText(QRectF(left, text.y - text.size, room, 2 * text.size), h | Qt::AlignVCenter | Qt::TextSingleLine,
        QString::fromStdString(text.text));
}

} // namespace

void paint_display_list(QPainter& painter, const progress::DisplayList& list)
{
    painter.fillRect(QRectF(0, 0, list.width, list.height), qcolor(list.background));
    // Later items paint over earlier ones, and each alternative of the variant needs a paint()
    // overload to compile.
    for (const progress::Item& item : list.items)
        std::visit([&](const auto& it) { paint(painter, it); }, item);
}

ChartView::ChartView(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer clears the widget before a paint, so the list's background fill has to cover
    // the old pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::set_layout(std::function<progress::DisplayList(double, double)> lay_out)
{
    m_lay_out = std::move(lay_out);
    relayout();
}

void ChartView::relayout()
{
    // A hidden chart is laid out when it is shown, at the size it is shown at.
    if (m_lay_out && isVisible())
        m_list = m_lay_out(width(), height());
    update();
}

QSize ChartView::sizeHint() const { return { 640, 260 }; }
QSize ChartView::minimumSizeHint() const { return { 240, 140 }; }

void ChartView::resizeEvent(QResizeEvent*) { relayout(); }
void ChartView::showEvent(QShowEvent*) { relayout(); }

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint_display_list(painter, m_list);
}
