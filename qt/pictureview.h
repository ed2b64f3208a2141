#pragma once

// A picture box: draws its picture as the presentation layer says (present::picture_drawing:
// at the picture's own size, from the top left corner, cut off by the box), over the box's
// background colour. It never takes the focus. The picture is read when the box is first
// drawn: a box that starts hidden costs nothing at start-up.

#include <string>

#include <QIcon>
#include <QWidget>

#include "present/geometry.h"

class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    // The picture by its name among the program's pictures, and where it is drawn.
    void set_picture(std::string name, present::PictureDrawing drawing);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QIcon& picture() const;

    std::string m_name;
    present::PictureDrawing m_drawing;
    mutable QIcon m_picture;
};
