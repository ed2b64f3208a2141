#pragma once

// A picture box: shows its picture at the picture's own size at the top left corner, over the
// box's background colour, cut off where the box is smaller. It never takes the focus.

#include <QIcon>
#include <QWidget>

class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    void set_picture(QIcon picture);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_picture;
    QSize m_size;
};
