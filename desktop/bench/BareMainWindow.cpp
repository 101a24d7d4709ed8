// The peer of the start-up benchmark: a bare Qt Widgets main window, shown
// maximised as KALDORIN's is.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Bare main window");
    window.showMaximized();
    window.activateWindow();
    return app.exec();
}
