#include "pictureview.h"

#include <QPainter>

#include "accessible.h"
#include "pictures.h"

PictureView::PictureView(QWidget* parent)
    : QWidget(parent)
{
    install_accessibility();
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void PictureView::set_picture(QIcon picture)
{
    m_picture = std::move(picture);
    m_size = picture_size(m_picture);
    updateGeometry();
    update();
}

QSize PictureView::sizeHint() const { return m_size; }

QSize PictureView::minimumSizeHint() const { return { 0, 0 }; }

void PictureView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), m_picture.pixmap(m_size, devicePixelRatioF()));
}
