/*
 * Draws one named picture from a cached icon: set_picture() records the name and drops the old
 * icon, and the next paint loads the new one through picture().
 */
#include "pictureview.h"

#include <QPainter>

#include "look.h"
#include "pictures.h"

PictureView::PictureView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void PictureView::set_picture(std::string name, present::PictureDrawing drawing)
{
    m_name = std::move(name);
    m_drawing = drawing;
    m_picture = QIcon();
    updateGeometry();
    update();
}

const QIcon& PictureView::picture() const
{
    if (m_picture.isNull() && !m_name.empty())
        m_picture = load_picture(m_name);
    return m_picture;
}

QSize PictureView::sizeHint() const { return to_qrect(m_drawing.image).size(); }

QSize PictureView::minimumSizeHint() const { return { 0, 0 }; }

void PictureView::paintEvent(QPaintEvent*)
{
    const QIcon& shown = picture();
    if (shown.isNull())
        return;
    const QRect image = to_qrect(m_drawing.image);
    QPainter painter(this);
    painter.setClipRect(to_qrect(m_drawing.clip));
    // Passing the screen's pixel ratio keeps the picture sharp: a 32 by 32 image at ratio 2 may
    // use 64 by 64 pixels, still drawn over 32 by 32 units.
    painter.drawPixmap(image.topLeft(), shown.pixmap(image.size(), devicePixelRatioF()));
}
