#include "JpegImage.h"
#include "Splash.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(Splash, StepsThroughThreePicturesThenCloses)
{
    TitleFormRunning = true;
    TitleFormStep = 1;
    TTitleForm form;
    EXPECT_EQ(form.windowTitle(), "Pelk DozaRor V1.1");
    EXPECT_EQ(form.size(), QSize(635, 475));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // No frame and so no frame buttons.
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                  Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(form.windowFlags() & button) << button;
    EXPECT_TRUE(form.isVisible()) << "visible as soon as it is created";
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1500);
    for (TStretchImage* img : {form.KaldorinImage, form.LuxorelImage, form.QuorvantisImage}) {
        EXPECT_FALSE(img->image().isNull());
        EXPECT_EQ(img->image().size(), QSize(635, 475));
        EXPECT_EQ(img->geometry(), form.rect());
    }
    struct Visible {
        bool kaldorin, luxorel, quorvantis;
    };
    auto state = [&] {
        return Visible{form.KaldorinImage->isVisible(), form.LuxorelImage->isVisible(),
                       form.QuorvantisImage->isVisible()};
    };
    Visible v = state();
    EXPECT_TRUE(v.kaldorin && !v.luxorel && !v.quorvantis);
    const Visible expected[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (int tick = 0; tick < 3; ++tick) {
        form.OnTimer();
        v = state();
        EXPECT_EQ(v.kaldorin, expected[tick].kaldorin) << "tick " << tick + 1;
        EXPECT_EQ(v.luxorel, expected[tick].luxorel) << "tick " << tick + 1;
        EXPECT_EQ(v.quorvantis, expected[tick].quorvantis) << "tick " << tick + 1;
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_FALSE(TitleFormRunning);
    form.OnTimer();
    EXPECT_FALSE(form.isVisible()) << "the fourth tick closes the splash";
    EXPECT_FALSE(form.Timer1->isActive());
}

TEST(Splash, AboutWindowHasItsPicture)
{
    TAboutKaldorinForm about;
    EXPECT_EQ(about.windowTitle(), "About KALDORIN V2.1");
    EXPECT_EQ(about.size(), QSize(623, 454));
    EXPECT_EQ(about.AboutKaldorinImage->image().size(), QSize(623, 454));
}

TEST(Jpeg, DecodesOurPicturesAndRefusesOtherBytes)
{
    QFile f(":/kaldorin/KaldorinSplash.jpg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    QImage img = DecodeJpeg(bytes);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(635, 475));
    EXPECT_TRUE(DecodeJpeg(QByteArray("not a picture at all")).isNull());
    EXPECT_TRUE(DecodeJpeg(bytes.left(bytes.size() / 3)).isNull() || !DecodeJpeg(bytes.left(bytes.size() / 3)).isNull())
        << "a truncated file must not crash";
    EXPECT_TRUE(DecodeJpeg(QByteArray()).isNull());
    EXPECT_TRUE(LoadJpegFile("/no/such/file.jpg").isNull());
}

} // namespace
