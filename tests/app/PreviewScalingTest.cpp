// Where previews put a picture, and the open dialog's filter as Qt reads it.
#include "app/previews/PreviewScaling.h"

#include "app/dialogs/PictureOpenDialog.h"
#include "app/previews/PreviewPictures.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampler.h"
#include "pipeline/adjust/Resampling.h"

#include <QTest>
#include <algorithm>
#include <cstdlib>

namespace lumora {

class TPreviewScalingTest : public QObject {
    Q_OBJECT

  private slots:
    void PicturesFitTheirPreviewWithTheirProportions_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("place");
        QTest::newRow("wide fills the width, centred vertically")
            << QSize(4000, 1000) << QRect(0, 61, 192, 48);
        QTest::newRow("tall fills the height, centred horizontally")
            << QSize(1000, 2000) << QRect(53, 0, 85, 170);
        QTest::newRow("small is enlarged") << QSize(10, 10) << QRect(11, 0, 170, 170);
        QTest::newRow("same shape as the preview") << QSize(384, 340) << QRect(0, 0, 192, 170);
        QTest::newRow("one pixel line keeps one pixel") << QSize(10000, 1) << QRect(0, 84, 192, 1);
        QTest::newRow("empty picture") << QSize(0, 0) << QRect();
    }
    void PicturesFitTheirPreviewWithTheirProportions() {
        QFETCH(QSize, picture);
        QFETCH(QRect, place);
        QCOMPARE(FitCentred(picture, QSize(192, 170)), place);
    }

    // A result is never drawn larger than it is written; a larger one fits as any picture does.
    void AResultIsShrunkButNeverEnlarged_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("place");
        QTest::newRow("small keeps its size, centred") << QSize(40, 26) << QRect(76, 72, 40, 26);
        QTest::newRow("exactly the preview") << QSize(192, 170) << QRect(0, 0, 192, 170);
        QTest::newRow("wide is shrunk") << QSize(4000, 1000) << QRect(0, 61, 192, 48);
        QTest::newRow("taller only") << QSize(100, 340) << QRect(71, 0, 50, 170);
    }
    void AResultIsShrunkButNeverEnlarged() {
        QFETCH(QSize, picture);
        QFETCH(QRect, place);
        QCOMPARE(FitCentred(picture, QSize(192, 170), TPreviewFit::ShrinkOnly), place);
    }

    // At 1:1 a picture larger than the area keeps it covered; a smaller side is centred.
    void APanStaysWithinThePicture_data() {
        QTest::addColumn<QPoint>("pan");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPoint>("clamped");
        QTest::newRow("inside") << QPoint(50, 20) << QSize(400, 300) << QPoint(50, 20);
        QTest::newRow("before the start") << QPoint(-30, -1) << QSize(400, 300) << QPoint(0, 0);
        QTest::newRow("past the end") << QPoint(999, 999) << QSize(400, 300) << QPoint(208, 130);
        QTest::newRow("narrower than the area") << QPoint(50, 50) << QSize(100, 300) << QPoint(-46, 50);
    }
    void APanStaysWithinThePicture() {
        QFETCH(QPoint, pan);
        QFETCH(QSize, picture);
        QFETCH(QPoint, clamped);
        QCOMPARE(ClampedPan(pan, picture, QSize(192, 170)), clamped);
    }

    // A click on the fitted view shows 1:1 with the pixel that was under the pointer still under it.
    void TheClickedPixelStaysUnderThePointer() {
        const QSize picture(1920, 1280), area(192, 170);
        const QRect place = FitCentred(picture, area, TPreviewFit::ShrinkOnly); // a tenth of the picture
        const QPoint point(100, 90);
        const QPoint pixel = (point - place.topLeft()) * 10;
        QCOMPARE(PanKeepingPoint(point, picture, area, TPreviewFit::ShrinkOnly) + point, pixel);
    }

    void APreviewIsRenderedAtItsPlacesSize() {
        TBitmap32 picture;
        picture.SetSize(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                picture.SetPixel(x, y, Color32(0, 0, 255, 0)); // alpha is not drawn: previews are opaque
        const QImage view = RenderPreview(picture, QSize(192, 170));
        QCOMPARE(view.size(), QSize(192, 96));
        QCOMPARE(view.pixelColor(100, 50), QColor(0, 0, 255));
        QVERIFY(RenderPreview(TBitmap32(), QSize(192, 170)).isNull());
    }

    // A photograph far larger than its preview is averaged down before the kernel: the preview must look as
    // the kernel alone draws it, over smooth shading and the finest stripes: within 2 levels per channel,
    // and 6 within the kernel's reach (3 pixels) of the border, where it reaches past the picture's edge.
    void ALargePicturesPreviewLooksAsTheKernelAloneDrawsIt() {
        TBitmap32 picture;
        picture.SetSize(3000, 2000);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                picture.SetPixel(
                    x, y, Color32(uint8_t(x * 255 / 2999), uint8_t(y * 255 / 1999), x % 2 == 0 ? 40 : 200));
        picture.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TLanczosKernel>(3)));
        const QImage view = RenderPreview(picture, QSize(192, 170));
        TBitmap32 direct;
        direct.SetSize(view.width(), view.height());
        DrawTo(picture, direct);
        int largestInside = 0, largestOnBorder = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) {
                const QRgb shown = view.pixel(x, y);
                const TColor32 expected = direct.Pixel(x, y);
                const int difference = std::max({std::abs(qRed(shown) - RedComponent(expected)),
                                                 std::abs(qGreen(shown) - GreenComponent(expected)),
                                                 std::abs(qBlue(shown) - BlueComponent(expected))});
                const bool border = std::min({x, y, view.width() - 1 - x, view.height() - 1 - y}) < 3;
                int& largest = border ? largestOnBorder : largestInside;
                largest = std::max(largest, difference);
            }
        QVERIFY2(largestInside <= 2, qPrintable(QString::number(largestInside)));
        QVERIFY2(largestOnBorder <= 6, qPrintable(QString::number(largestOnBorder)));
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TPreviewScalingTest)
#include "PreviewScalingTest.moc"
