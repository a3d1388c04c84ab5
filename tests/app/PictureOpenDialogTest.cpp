// The open-picture dialog: its stored filter as Qt reads it, several files at once, and its preview pane.
#include "app/PictureOpenDialog.h"

#include "AppFixture.h"

#include <QLabel>

namespace lumora {

class TPictureOpenDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void TheStoredFilterBecomesFourteenNameFilters() {
        const QStringList filters = NameFiltersOf(QString::fromUtf8(kPictureFilter));
        QCOMPARE(filters.size(), 14); // "all" and one per format
        QCOMPARE(filters[0],
                 QStringLiteral("全部 (*.png *.gif *.jpg *.jpeg *.jpe *.jfif *.bmp *.ico *.emf *.wmf *.tiff *.tif "
                                "*.heic *.heif *.hif *.avif *.webp)"));
        QCOMPARE(filters[1], QStringLiteral("Portable Network Graphics (*.png)"));
        QCOMPARE(filters[10], QStringLiteral("TIFF (*.tiff)"));
        QCOMPARE(filters[11], QStringLiteral("HEIF Image (*.heic *.heif *.hif)"));
        // A description without its own patterns gets them added.
        QCOMPARE(NameFiltersOf(QStringLiteral("Pictures|*.a;*.b")),
                 QStringList{QStringLiteral("Pictures (*.a *.b)")});
    }

    void SelectsSeveralPicturesAndPreviewsTheCurrentOne() {
        test::TAppFixture fixture;
        TPictureOpenDialog odLumora(nullptr);
        QCOMPARE(odLumora.fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(odLumora.selectedNameFilter(), odLumora.nameFilters().constFirst());

        auto* preview = odLumora.findChild<QLabel*>(QStringLiteral("pPreview"));
        QVERIFY(preview);
        emit odLumora.currentChanged(fixture.Red);
        QVERIFY(!preview->pixmap().isNull());
        QCOMPARE(preview->pixmap().toImage().pixelColor(preview->pixmap().width() / 2,
                                                        preview->pixmap().height() / 2),
                 QColor(Qt::red));
        emit odLumora.currentChanged(fixture.NotAPicture);
        QVERIFY(preview->pixmap().isNull());
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TPictureOpenDialogTest)
#include "PictureOpenDialogTest.moc"
