// The yardsticks for start-up time and memory: an empty Qt window of the
// calculator's size and, built with KESTRAND_ONE_LABEL, the same window with
// one line of text (the cost of loading fonts at all).

#include <QApplication>
#include <QWidget>
#ifdef KESTRAND_ONE_LABEL
#include <QLabel>
#include <QVBoxLayout>
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(420, 800);
#ifdef KESTRAND_ONE_LABEL
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Account Balance ($)"), &window));
#endif
    window.show();
    return app.exec();
}
