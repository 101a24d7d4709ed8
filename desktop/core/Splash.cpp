/*
 * Shows the start-up title window, which steps through three full-size pictures on a 1.5-second
 * timer, and builds the About dialog on demand. Pictures are decoded once by name into a shared
 * cache. Each TStretchImage fetches its picture on first paint and stretches it only when the
 * sizes differ. TitleFormRunning and TitleFormStep drive the sequence; the tick after the third
 * picture closes the window.
 */
#include "Splash.h"

#include "JpegImage.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

bool TitleFormRunning = true;
int TitleFormStep = 1;
TTitleForm* TitleForm = nullptr;
TAboutKaldorinForm* AboutKaldorinForm = nullptr;
bool TitleFormWanted = false;

namespace {

void centreOnScreen(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect area = s->availableGeometry();
        // Moves the top-left corner so the two centres meet: for 635x475 on a 1920x1040 area at
        // the origin, (959,519) minus (317,237) gives (642,282).
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

namespace {
QHash<QString, QImage>& decodedPictures()
{
    static QHash<QString, QImage> pictures;
    return pictures;
}
} // namespace

QImage SplashPicture(const QString& name)
{
    auto& pictures = decodedPictures();
    auto it = pictures.constFind(name);
    if (it != pictures.constEnd())
        return *it;
    // A null image is cached too, so a picture that fails is warned about once and never decoded
    // again.
    QImage img = LoadJpegFile(":/kaldorin/" + name);
    if (img.isNull())
        qWarning("KALDORIN: picture %s could not be decoded", qPrintable(name));
    else
        img = img.convertToFormat(QImage::Format_RGB32); // the screen's own format: drawn without conversion
    pictures.insert(name, img);
    return img;
}

int SplashPicturesDecoded()
{
    return int(decodedPictures().size()); // every decoding is kept, a failed one too
}

TStretchImage::TStretchImage(const QString& pictureName, QWidget* parent)
    : QWidget(parent), PictureName(pictureName)
{
    // Every pixel is painted, either the picture or black, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& TStretchImage::image() const
{
    // Decoded, not Image.isNull(), marks the fetch, so a failed picture stays null and paints
    // black without asking the cache again.
    if (!Decoded) {
        Image = SplashPicture(PictureName);
        Decoded = true;
    }
    return Image;
}

void TStretchImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // image() must run before Image is read below, because it fills Image on first use.
    if (image().isNull())
        p.fillRect(rect(), Qt::black);
    else if (Image.size() == size())
        p.drawImage(0, 0, Image);
    else
        p.drawImage(rect(), Image);
}

TTitleForm::TTitleForm(QWidget* parent)
    // No frame: a window manager would add its minimise, maximise and close
    // buttons to any title bar.
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
    setObjectName("TitleForm");
    setWindowTitle("Pelk DozaRor V1.1");
    setFixedSize(635, 475);
    KaldorinImage = new TStretchImage("KaldorinSplash.jpg", this);
    LuxorelImage = new TStretchImage("LuxorelSplash.jpg", this);
    QuorvantisImage = new TStretchImage("QuorvantisSplash.jpg", this);
    for (TStretchImage* img : {KaldorinImage, LuxorelImage, QuorvantisImage})
        img->setGeometry(rect());
    KaldorinImage->setObjectName("KaldorinImage");
    LuxorelImage->setObjectName("LuxorelImage");
    QuorvantisImage->setObjectName("QuorvantisImage");
    LuxorelImage->hide();
    QuorvantisImage->hide();
    centreOnScreen(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1500);
    connect(Timer1, &QTimer::timeout, this, [this] { OnTimer(); });
    Timer1->start();
    show();
}

void TTitleForm::OnTimer()
{
    // Step 3 cleared TitleFormRunning, so the next tick stops the timer and closes the window, and
    // the third picture stays up for one interval.
    if (!TitleFormRunning) {
        Timer1->stop();
        close();
        return;
    }
    raise();
    activateWindow();
    Timer1->setInterval(1500);
    switch (TitleFormStep) {
    case 1:
        KaldorinImage->show();
        QuorvantisImage->hide();
        break;
    case 2:
        KaldorinImage->hide();
        LuxorelImage->show();
        QuorvantisImage->hide();
        break;
    case 3:
        KaldorinImage->hide();
        LuxorelImage->hide();
        QuorvantisImage->show();
        TitleFormRunning = false;
        break;
    default:
        break;
    }
    ++TitleFormStep;
}

TAboutKaldorinForm::TAboutKaldorinForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName("AboutKaldorinForm");
    setWindowTitle("About KALDORIN V2.1");
    setFixedSize(623, 454);
    AboutKaldorinImage = new TStretchImage("AboutKaldorin.jpg", this);
    AboutKaldorinImage->setObjectName("AboutKaldorinImage");
    AboutKaldorinImage->setGeometry(rect());
    centreOnScreen(this);
}

void ShowTitleForm()
{
    // Built only once; later calls show and raise the same window again.
    if (!TitleForm)
        TitleForm = new TTitleForm; // visible at once, steps on its own timer
    TitleForm->show();
    TitleForm->raise();
    TitleForm->activateWindow();
}

TAboutKaldorinForm* AboutKaldorinFormInstance(QWidget* owner)
{
    if (!AboutKaldorinForm) {
        AboutKaldorinForm = new TAboutKaldorinForm(owner);
        // Clearing the pointer when the dialog is destroyed makes the next call build a new one
        // instead of returning a deleted object.
        QObject::connect(AboutKaldorinForm, &QObject::destroyed, [] { AboutKaldorinForm = nullptr; });
    }
    return AboutKaldorinForm;
}
