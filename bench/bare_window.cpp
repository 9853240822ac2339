// For scale beside the floor: an empty Qt window of the calculator's size,
// which loads no font at all.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(420, 800);
    window.show();
    return app.exec();
}
