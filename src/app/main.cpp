#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget root;
    root.resize(420, 800);
    root.show();
    return app.exec();
}
