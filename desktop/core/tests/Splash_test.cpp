/*
 * Checks the splash window TTitleForm, the about window and the JPEG decoder. The splash is
 * visible as soon as it is built, frameless and kept on top. A 1500 ms timer drives OnTimer. Each
 * tick advances through three pictures using the globals TitleFormRunning and TitleFormStep; the
 * fourth tick closes the window. Pictures are decoded only when first drawn and then kept for the
 * whole process, and SplashPicturesDecoded counts the decodes. The decoder returns a null image
 * for bytes it cannot read.
 */
#include "JpegImage.h"
#include "Splash.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <vector>

namespace {

TEST(Splash, StepsThroughThreePicturesThenCloses)
{
    // The form reads these globals and changes them (the third tick clears TitleFormRunning), so
    // they are set again before every form.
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
    // The first tick leaves the first picture showing; each later tick shows the next one alone.
    const Visible expected[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (int tick = 0; tick < 3; ++tick) {
        form.OnTimer();
        v = state();
        EXPECT_EQ(v.kaldorin, expected[tick].kaldorin) << "tick " << tick + 1;
        EXPECT_EQ(v.luxorel, expected[tick].luxorel) << "tick " << tick + 1;
        EXPECT_EQ(v.quorvantis, expected[tick].quorvantis) << "tick " << tick + 1;
        EXPECT_TRUE(form.isVisible());
    }
    // After three ticks the running flag is already cleared, while the window stays open until the
    // next tick.
    EXPECT_FALSE(TitleFormRunning);
    form.OnTimer();
    EXPECT_FALSE(form.isVisible()) << "the fourth tick closes the splash";
    EXPECT_FALSE(form.Timer1->isActive());
}

// Each picture is decoded when its step first shows it, and once in the
// process: a second splash draws the pictures the first one decoded.
TEST(Splash, PicturesDecodedWhenShownAndOnlyOnce)
{
    TitleFormRunning = true;
    TitleFormStep = 1;
    // The count is kept for the whole process and an earlier test may already have decoded
    // pictures, so this test compares counts before and after.
    const int before = SplashPicturesDecoded();
    auto decoded = [](const TTitleForm& f) {
        return std::vector<bool>{f.KaldorinImage->IsDecoded(), f.LuxorelImage->IsDecoded(),
                                 f.QuorvantisImage->IsDecoded()};
    };
    {
        TTitleForm form;
        EXPECT_EQ(decoded(form), (std::vector<bool>{false, false, false})) << "nothing decoded before it is drawn";
        // Decoding happens when a picture is drawn, so the test waits for the window to be exposed
        // before checking.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.KaldorinImage->IsDecoded(); }));
        EXPECT_EQ(decoded(form), (std::vector<bool>{true, false, false})) << "only the first picture is shown";
        const std::vector<std::vector<bool>> afterTick = {{true, false, false}, {true, true, false}, {true, true, true}};
        for (int tick = 0; tick < 3; ++tick) {
            form.OnTimer();
            EXPECT_TRUE(QTest::qWaitFor([&] { return decoded(form) == afterTick[tick]; })) << "tick " << tick + 1;
        }
        // What the window shows is the picture itself, unchanged.
        QImage shown = form.QuorvantisImage->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grabbed widget equals the decoded file at its own 635×475 size, so the picture is
        // drawn without scaling.
        EXPECT_EQ(shown, LoadJpegFile(":/kaldorin/QuorvantisSplash.jpg").convertToFormat(QImage::Format_RGB32));
    }
    // At most 3 new decodes, not exactly 3, because the first test may already have decoded some
    // pictures.
    EXPECT_LE(SplashPicturesDecoded() - before, 3);
    const int afterFirst = SplashPicturesDecoded();
    TitleFormRunning = true;
    TitleFormStep = 1;
    TTitleForm again;
    for (TStretchImage* img : {again.KaldorinImage, again.LuxorelImage, again.QuorvantisImage})
        EXPECT_FALSE(img->image().isNull());
    // The second splash has all three images but the count does not change, so the decoded
    // pictures are reused.
    EXPECT_EQ(SplashPicturesDecoded(), afterFirst) << "a picture is decoded once";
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
    // Both outcomes are accepted; the only requirement is that decoding a third of the file
    // returns.
    EXPECT_TRUE(DecodeJpeg(bytes.left(bytes.size() / 3)).isNull() || !DecodeJpeg(bytes.left(bytes.size() / 3)).isNull())
        << "a truncated file must not crash";
    EXPECT_TRUE(DecodeJpeg(QByteArray()).isNull());
    EXPECT_TRUE(LoadJpegFile("/no/such/file.jpg").isNull());
}

} // namespace
