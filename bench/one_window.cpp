// The baseline of the start-up comparison: a Qt program that shows one main
// window of the main window's size and nothing else.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Waga"));
    window.setCentralWidget(new QLabel(QStringLiteral("Waga")));
    window.resize(1024, 686);
    window.show();
    return QApplication::exec();
}
