#pragma once

// A picture box: shows its picture at the picture's own size at the top left corner, over the
// box's background colour, cut off where the box is smaller. It never takes the focus. The
// picture is read when the box is first drawn: a box that starts hidden costs nothing at
// start-up.

#include <string>

#include <QIcon>
#include <QWidget>

class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    // The picture by its name among the program's pictures.
    void set_picture(std::string name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QIcon& picture() const;

    std::string m_name;
    mutable QIcon m_picture;
};
