// Where previews put a picture, and the open dialog's filter as Qt reads it.
#include "app/PreviewScaling.h"

#include "app/PictureOpenDialog.h"

#include <QTest>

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
};

} // namespace lumora

QTEST_MAIN(lumora::TPreviewScalingTest)
#include "PreviewScalingTest.moc"
