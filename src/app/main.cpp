#include "app/kestrand_app.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrand"));

    QWidget root;
    new kestrand::KestrandApp(&root, nullptr, false);
    root.show();
    return app.exec();
}
