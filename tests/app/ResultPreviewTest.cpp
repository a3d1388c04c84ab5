// The destination preview as a place to judge a photo: it shows the result as it will be written, fitted to
// the preview without being enlarged, at 1:1 on request, and beside the original at the same place.
#include "AppFixture.h"
#include "app/previews/Image32.h"
#include "options/StoredValues.h"
#include "platform/Registry.h"
#include "session/BatchRunner.h"
#include "tests/support/SamePixels.h"

#include <QFileInfo>
#include <QToolButton>
#include <limits>
#include <memory>

namespace lumora {

using test::SamePixels;
using test::TAppFixture;
using test::WaitUntilIdle;

namespace {

// Stored options, as the window restores them when it is shown.
void StoreOptions(const QList<std::pair<QString, QString>>& values) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    TRegistry registry(TRegistryRoot::HKEY_CURRENT_USER);
    QVERIFY(registry.OpenKey(StoreKey(program) + u'\\' + kStoreSection, true));
    for (const auto& [name, value] : values)
        registry.WriteString(name, value);
}

const QList<std::pair<QString, QString>> kCustomSize40 = {
    {"cbResize_Checked", "True"}, {"cmbResize_ItemIndex", "4"}, {"pnCustomSize_Visible", "True"},
    {"eWidth_Text", "40"},        {"eHeight_Text", "40"},
};

// A dark photograph-like picture with detail, so that sharpening and fitting change its pixels and a white
// watermark stands out.
QString DarkPicture(const TAppFixture& fixture, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(20 + (x * 7 + y * 3) % 40, 30 + (x / 5) % 30, 40 + (y / 3) % 20));
    const QString path = fixture.Path(QStringLiteral("dark.png"));
    picture.save(path);
    return path;
}

// The result the batch writes for path with the window's options, at its full size.
TSharedBitmap WrittenResult(const QString& path, const TfrmLumora& window) {
    const TFixedJobOptions options(window.JobOptions().Current());
    TBatchRunner runner({QFile::encodeName(path).toStdString()}, options);
    runner.ShowResultsWithin(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    TSharedBitmap result;
    TPictureListener listener;
    listener.Built = [&](size_t, const TBuiltPicture& built) { result = built.Result; };
    runner.Run(1, listener);
    return result;
}

// A 600 x 400 picture fitted within 300 x 300, shown: its result is larger than the preview, at 1:1 too.
std::unique_ptr<TfrmLumora> WindowWithResultLargerThanThePreview(const TAppFixture& fixture) {
    StoreOptions({{"cmbResize_ItemIndex", "1"}});
    auto window = std::make_unique<TfrmLumora>(QStringList{DarkPicture(fixture, {600, 400})});
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()) || !WaitUntilIdle(*window)) return nullptr;
    return window;
}

// The pixels of picture within part.
TBitmap32 Part(const TBitmap32& picture, const QRect& part) {
    TBitmap32 copy;
    copy.SetSize(part.width(), part.height());
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            copy.SetPixel(x, y, picture.Pixel(part.x() + x, part.y() + y));
    return copy;
}

QImage Drawn(TImage32* preview) {
    return preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of picture, as drawn from its top-left corner at place in image.
bool DrawnAt(const QImage& image, QPoint place, const TBitmap32& picture) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if ((image.pixel(place.x() + x, place.y() + y) & 0xFFFFFF) != (picture.Pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// How many nearly white pixels a part of the view holds.
int WhitePixels(const QImage& image, const QRect& part) {
    int count = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            count += qGray(image.pixel(x, y)) > 200;
    return count;
}

} // namespace

class TResultPreviewTest : public QObject {
    Q_OBJECT

  private slots:
    // A 40 x 40 custom size shows as the small picture it is: the preview's pixels are the written result's,
    // unscaled and centred.
    void ASmallResultIsShownAsWrittenNotEnlarged() {
        TAppFixture fixture;
        StoreOptions(kCustomSize40);
        const QString path = DarkPicture(fixture, {300, 200});
        TfrmLumora window({path});
        window.show();
        QVERIFY(WaitUntilIdle(window));

        const TSharedBitmap written = WrittenResult(path, window);
        QVERIFY(written);
        QCOMPARE(QSize(written->Width(), written->Height()), QSize(40, 26));
        QVERIFY(window.iDst->Shown());
        QVERIFY(SamePixels(*window.iDst->Shown(), *written));
        // What Go saves is still the destination picture at full size.
        QCOMPARE(window.iDst->Bitmap().Width(), 300);

        const QRect place = FitCentred({40, 26}, window.iDst->size(), TPreviewFit::ShrinkOnly);
        QCOMPARE(place.size(), QSize(40, 26));
        QVERIFY(DrawnAt(Drawn(window.iDst), place.topLeft(), *written));
    }

    // A larger result is drawn fitted to the preview the way previews scale, with the watermark in the
    // corner chosen.
    void TheWatermarkShowsInTheChosenCorner_data() {
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("left");
        QTest::newRow("top-left") << 0 << true << true;
        QTest::newRow("bottom-right") << 5 << false << false;
    }
    void TheWatermarkShowsInTheChosenCorner() {
        QFETCH(int, location);
        QFETCH(bool, top);
        QFETCH(bool, left);
        TAppFixture fixture;
        StoreOptions({{"cbWatermark_Checked", "True"},
                      {"cmbWatermark_ItemIndex", "5"},
                      {"pnCustomText_Visible", "True"},
                      {"eCustomWatermark_Text", "WATERMARK"},
                      {"cmbLocation_ItemIndex", QString::number(location)},
                      {"cbEnhanceColors_Checked", "False"}});
        const QString path = DarkPicture(fixture, {400, 300});
        TfrmLumora window({path});
        window.show();
        QVERIFY(WaitUntilIdle(window));

        const TSharedBitmap written = WrittenResult(path, window);
        QVERIFY(written && window.iDst->Shown());
        QVERIFY(SamePixels(*window.iDst->Shown(), *written));
        const QRect place = FitCentred({400, 300}, window.iDst->size(), TPreviewFit::ShrinkOnly);
        const QImage view = RenderPreview(*written, window.iDst->size(), TPreviewFit::ShrinkOnly);
        QCOMPARE(view.size(), place.size());
        const QImage drawn = Drawn(window.iDst);
        // Below the Before button, which lies over the top-right corner.
        const int below =
            window.iDst->findChild<QToolButton*>(QStringLiteral("bBefore"))->geometry().bottom() + 1;
        const QRect uncovered = place.adjusted(0, std::max(0, below - place.top()), 0, 0);
        QCOMPARE(drawn.copy(uncovered), view.copy(uncovered.translated(-place.topLeft())));

        const QRect chosen(place.x() + (left ? 0 : place.width() / 2),
                           place.y() + (top ? 0 : place.height() / 2), place.width() / 2, place.height() / 2);
        const QRect opposite(place.x() + (left ? place.width() / 2 : 0),
                             place.y() + (top ? place.height() / 2 : 0), place.width() / 2,
                             place.height() / 2);
        QVERIFY(WhitePixels(drawn, chosen) > 10);
        QCOMPARE(WhitePixels(drawn, opposite), 0);
    }

    // A click or Z shows the result at 1:1, a second click or Esc fits it again; B or the Before button shows
    // the original at the same place and scale, and Esc leaves that too before it closes anything.
    void OneToOneAndBeforeSwitchWhatIsDrawn() {
        TAppFixture fixture;
        const auto window = WindowWithResultLargerThanThePreview(fixture);
        QVERIFY(window);
        TImage32* preview = window->iDst;
        const TSharedBitmap result = preview->Shown();
        QVERIFY(result && preview->Before());
        QCOMPARE(QSize(result->Width(), result->Height()), QSize(300, 200));
        QCOMPARE(QSize(preview->Before()->Width(), preview->Before()->Height()), QSize(300, 200));
        QVERIFY(!SamePixels(*result, *preview->Before()));

        const QRect fitted = FitCentred({300, 200}, preview->size(), TPreviewFit::ShrinkOnly);
        const QImage fittedAfter = Drawn(preview).copy(fitted);
        // A click at the centre keeps the centre's pixel there: the part around it at 1:1.
        QTest::mouseClick(preview, Qt::LeftButton, {}, preview->rect().center());
        QVERIFY(preview->ActualSize());
        const QPoint pan =
            PanKeepingPoint(preview->rect().center(), {300, 200}, preview->size(), TPreviewFit::ShrinkOnly);
        const QImage actual = Drawn(preview);
        const QRect shownPart(pan + QPoint(60, 100),
                              QSize(40, 30)); // away from the badge in the top-left corner
        QVERIFY(DrawnAt(actual, {60, 100}, Part(*result, shownPart)));

        // Before: the original at the same pixels.
        QTest::keyClick(window.get(), Qt::Key_B);
        QVERIFY(preview->ShowsBefore());
        QVERIFY(DrawnAt(Drawn(preview), {60, 100}, Part(*preview->Before(), shownPart)));

        // Esc goes back to the fitted result and leaves the window open.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!preview->ActualSize() && !preview->ShowsBefore());
        QVERIFY(window->isVisible());
        QCOMPARE(Drawn(preview).copy(fitted), fittedAfter);

        // Z and the Before button toggle on their own; a second click leaves 1:1.
        QTest::keyClick(window.get(), Qt::Key_Z);
        QVERIFY(preview->ActualSize());
        QTest::mouseClick(preview, Qt::LeftButton, {}, preview->rect().center());
        QVERIFY(!preview->ActualSize());
        auto* before = preview->findChild<QToolButton*>(QStringLiteral("bBefore"));
        QVERIFY(before && before->isVisible());
        before->click();
        QVERIFY(preview->ShowsBefore());
        QCOMPARE(Drawn(preview).copy(fitted),
                 RenderPreview(*preview->Before(), preview->size(), TPreviewFit::ShrinkOnly));
        before->click();
        QCOMPARE(Drawn(preview).copy(fitted), fittedAfter);
    }

    // At 1:1 a drag moves the picture under the pointer, and stops at its edges.
    void ADragPansTheOneToOneView() {
        TAppFixture fixture;
        const auto window = WindowWithResultLargerThanThePreview(fixture);
        QVERIFY(window);
        TImage32* preview = window->iDst;
        QTest::keyClick(window.get(), Qt::Key_Z);
        QVERIFY(preview->ActualSize());
        const QPoint start = preview->rect().center();
        const auto drag = [&](QPoint by) {
            QTest::mousePress(preview, Qt::LeftButton, {}, start);
            QTest::mouseMove(preview, start + by / 2);
            QTest::mouseMove(preview, start + by);
            QTest::mouseRelease(preview, Qt::LeftButton, {}, start + by);
        };
        const QImage centred = Drawn(preview);
        drag({1000, 1000});             // as far as the top-left corner goes
        QVERIFY(preview->ActualSize()); // a drag is no click
        const TSharedBitmap result = preview->Shown();
        QVERIFY(DrawnAt(Drawn(preview), {60, 60}, Part(*result, {60, 60, 20, 20})));
        QVERIFY(Drawn(preview) != centred);
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TResultPreviewTest)
#include "ResultPreviewTest.moc"
