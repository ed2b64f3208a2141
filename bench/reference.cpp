// The baseline that Numora's window is measured against: a bare Qt Widgets program with one
// window of Numora's client size (510 x 373 px) holding one label in Arial, shown and then left
// idle. It is built by the same build with the same flags as build/numora.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Numora reference"));
    window.setFixedSize(510, 373);

    // The label sits where Numora's grid sits (104, 24), one header row high, in the 10.8 pt
    // Arial of Numora's window.
    QLabel label(QStringLiteral("1 2 3 4 5 6 7 8 9 10 Numora reference"), &window);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.8);
    label.setFont(font);
    label.setGeometry(104, 24, 374, 27);

    window.show();
    return QApplication::exec();
}
