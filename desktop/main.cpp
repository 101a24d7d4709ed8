// KALDORIN's entry routine.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pelk DozaRor");
    QMessageBox::information(nullptr, "Pelk DozaRor", "KALDORIN is being built: its main window is not there yet.");
    return 0;
}
