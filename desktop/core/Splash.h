#pragma once
// The splash window: three pictures stepped on a 1500 ms timer, then it
// closes itself (hidden, not freed). The about window: one picture.

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QWidget>

// A picture stretched over its whole area.
class TStretchImage : public QWidget {
public:
    explicit TStretchImage(const QImage& image, QWidget* parent = nullptr);
    const QImage& image() const { return Image; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage Image;
};

// The splash's running flag (True at start-up) and step counter (1 at start-up).
extern bool TitleFormRunning;
extern int TitleFormStep;

class TTitleForm : public QWidget {
public:
    explicit TTitleForm(QWidget* parent = nullptr);
    TStretchImage* KaldorinImage;
    TStretchImage* LuxorelImage;
    TStretchImage* QuorvantisImage;
    QTimer* Timer1;
    void OnTimer();
};

class TAboutKaldorinForm : public QDialog {
public:
    explicit TAboutKaldorinForm(QWidget* parent = nullptr);
    TStretchImage* AboutKaldorinImage;
};

extern TTitleForm* TitleForm;
extern TAboutKaldorinForm* AboutKaldorinForm;

// The pictures, decoded from the program's resources with libjpeg.
QImage SplashPicture(const QString& name);
