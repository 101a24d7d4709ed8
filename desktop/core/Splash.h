#pragma once
// The splash window: three pictures stepped on a 1500 ms timer, then it
// closes itself (hidden, not freed). The about window: one picture.

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QWidget>

// A picture of the program's resources stretched over its whole area,
// decoded when it is first drawn (or asked for).
class TStretchImage : public QWidget {
public:
    explicit TStretchImage(const QString& pictureName, QWidget* parent = nullptr);
    const QImage& image() const;
    bool IsDecoded() const { return Decoded; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString PictureName;
    mutable QImage Image;
    mutable bool Decoded = false;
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

// Made on first use and kept until the program ends.
extern TTitleForm* TitleForm;
extern TAboutKaldorinForm* AboutKaldorinForm;

// Whether the main window makes the splash after its first paint (the
// program's start-up sets it; a main window made alone shows none).
extern bool TitleFormWanted;
// Makes the splash window when there is none yet, shows it and brings it to the front.
void ShowTitleForm();
// Makes the about window when there is none yet (owned by `owner`).
TAboutKaldorinForm* AboutKaldorinFormInstance(QWidget* owner);

// The pictures, decoded from the program's resources with libjpeg, each once
// in the process (later calls share the first decoding).
QImage SplashPicture(const QString& name);
// How many pictures were decoded so far.
int SplashPicturesDecoded();
