// The open-picture dialog: its stored filter as Qt reads it, several files at once, and its preview pane.
#include "app/dialogs/PictureOpenDialog.h"

#include "AppFixture.h"

#include <QLabel>
#include <QProcess>
#include <QThreadPool>

namespace lumora {

namespace {

// A 4 x 2 colour-mapped, run-length coded Targa (Qt's reader refuses both): left half one colour, right
// half the other, each row a run of two pixels per colour.
QByteArray TargaOfTwoColours(QColor left, QColor right) {
    QByteArray bytes("\0\1\x09\0\0\2\0\x18\0\0\0\0\4\0\2\0\x08\x20", 18);
    for (const QColor& colour : {left, right})
        for (const int level : {colour.blue(), colour.green(), colour.red()})
            bytes.append(char(level));
    for (int row = 0; row < 2; ++row)
        bytes.append("\x81\0\x81\1", 4);
    return bytes;
}

QString WriteFile(const test::TAppFixture& fixture, const QString& name, const QByteArray& bytes) {
    const QString path = fixture.Path(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The preview once every picture asked for has been read (a finished reading may start the next one); null
// if that takes too long.
QImage SettledPreview(const QLabel& preview) {
    const auto idle = [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; };
    do {
        if (!QTest::qWaitFor(idle, 20000)) return {};
        QCoreApplication::processEvents();
    } while (!idle());
    return preview.pixmap().toImage();
}

bool Near(QColor seen, QColor expected) {
    return std::abs(seen.red() - expected.red()) <= 8 && std::abs(seen.green() - expected.green()) <= 8 &&
           std::abs(seen.blue() - expected.blue()) <= 8;
}

} // namespace

class TPictureOpenDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void TheStoredFilterBecomesFourteenNameFilters() {
        const QStringList filters = NameFiltersOf(QString::fromUtf8(kPictureFilter));
        QCOMPARE(filters.size(), 14); // "all" and one per format
        QCOMPARE(
            filters[0],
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

    // Pictures only the program's own loader reads are previewed too; the latest one chosen is shown, and a
    // bad file shows nothing.
    void PreviewsPicturesQtCannotRead() {
        test::TAppFixture fixture;
        const QString redBlue =
            WriteFile(fixture, QStringLiteral("red-blue.tga"), TargaOfTwoColours(Qt::red, Qt::blue));
        const QString green =
            WriteFile(fixture, QStringLiteral("green.tga"), TargaOfTwoColours(Qt::green, Qt::green));
        const QString broken =
            WriteFile(fixture, QStringLiteral("broken.tga"), TargaOfTwoColours(Qt::red, Qt::blue).left(25));
        TPictureOpenDialog odLumora(nullptr);
        auto* preview = odLumora.findChild<QLabel*>(QStringLiteral("pPreview"));

        emit odLumora.currentChanged(redBlue);
        QImage shown = SettledPreview(*preview);
        QCOMPARE(shown.size(), QSize(160, 80));
        QVERIFY(Near(shown.pixelColor(30, 40), Qt::red));
        QVERIFY(Near(shown.pixelColor(130, 40), Qt::blue));

        emit odLumora.currentChanged(broken);
        QVERIFY(SettledPreview(*preview).isNull());

        emit odLumora.currentChanged(redBlue);
        emit odLumora.currentChanged(green);
        shown = SettledPreview(*preview);
        QVERIFY(Near(shown.pixelColor(30, 40), Qt::green));
        QVERIFY(Near(shown.pixelColor(130, 40), Qt::green));

        emit odLumora.currentChanged(fixture.Red); // Qt reads it at once
        QVERIFY(Near(preview->pixmap().toImage().pixelColor(80, 40), Qt::red));
        QVERIFY(Near(SettledPreview(*preview).pixelColor(80, 40), Qt::red));
    }

    void PreviewsAHeicPicture() {
        test::TAppFixture fixture;
        const QString heic = fixture.Path(QStringLiteral("phone.heic"));
        if (QProcess::execute(QStringLiteral("heif-enc"),
                              {QStringLiteral("-L"), QStringLiteral("-p"), QStringLiteral("chroma=444"),
                               QStringLiteral("-o"), heic, fixture.Blue}) != 0)
            QSKIP("heif-enc is not installed (see scripts/install-deps.sh)");
        TPictureOpenDialog odLumora(nullptr);
        auto* preview = odLumora.findChild<QLabel*>(QStringLiteral("pPreview"));
        emit odLumora.currentChanged(heic);
        const QImage shown = SettledPreview(*preview);
        QCOMPARE(shown.size(), QSize(160, 160));
        QVERIFY(Near(shown.pixelColor(80, 80), Qt::blue));
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TPictureOpenDialogTest)
#include "PictureOpenDialogTest.moc"
