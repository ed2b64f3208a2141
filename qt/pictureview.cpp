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

void PictureView::set_picture(std::string name)
{
    m_name = std::move(name);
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

QSize PictureView::sizeHint() const { return picture_size(picture()); }

QSize PictureView::minimumSizeHint() const { return { 0, 0 }; }

void PictureView::paintEvent(QPaintEvent*)
{
    const QIcon& shown = picture();
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), shown.pixmap(picture_size(shown), devicePixelRatioF()));
}
