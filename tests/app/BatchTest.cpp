// Go over the listed pictures: the order of the saves, Stop at each point where it can come, the question
// before replacing, closing while work runs, and the bytes written compared with lumora-batch's.
#include "AppFixture.h"
#include "app/batch/ReplaceConfirmation.h"
#include "app/controls/NoticeLabel.h"
#include "app/dialogs/OutputOptionsDialog.h"
#include "app/previews/Image32.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampler.h"
#include "tests/support/MessageBoxCatcher.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

namespace lumora {

using test::Contents;
using test::CopyName;
using test::TAppFixture;
using test::WaitUntilIdle;

namespace {

std::filesystem::file_time_type WriteTime(const QString& path) {
    // File times from std::filesystem can be finer than the milliseconds of Qt's dates, which
    // matters when small pictures are saved in quick succession. It throws for a missing file, so
    // check that the copy exists first.
    return std::filesystem::last_write_time(QFile::encodeName(path).toStdString());
}

// Hidden entries are included so that a leftover temporary file shows up, and a fixed order lets
// two listings be compared directly.
QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Runs action on the user-interface thread at the step where a picture of the batch reaches a preview:
// the job waits there, so the action lands exactly between two steps.
void WhenShown(TImage32* preview, const TfrmLumora& window, const QString& countLabel,
               std::function<void()> action) {
    // The preview is the connection's context, so the connection ends with it. Nothing disconnects
    // after the first match, so the action must bear being run again when the preview changes once
    // more under the same count.
    QObject::connect(preview, &TImage32::Changed, preview, [=, &window] {
        // Each condition rules out something: changes outside a batch, a preview that was just
        // cleared, and pictures other than the one named by the count label.
        if (window.thrGo->Running() && !preview->Bitmap().Empty() && window.lFilesInfo->text() == countLabel)
            action();
    });
}

// A WebP of the picture whose EXIF is larger than a JPEG segment holds: a valid directory, then 70000 bytes
// of a maker note's worth. Its result is written without that EXIF.
QString WebpWithLargeExif(const TAppFixture& fixture, const QString& name) {
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray simple;
    QBuffer buffer(&simple);
    buffer.open(QIODevice::WriteOnly);
    // An empty path tells the caller that the picture could not be made, for instance when Qt has
    // no WebP writer.
    if (!picture.save(&buffer, "webp")) return {};
    // Lowest byte first, as RIFF wants it: 70000 is hexadecimal 11170 and becomes the bytes 70 11
    // 01 00.
    const auto le32 = [](uint32_t value) {
        return QByteArray(1, char(value)) + char(value >> 8) + char(value >> 16) + char(value >> 24);
    };
    const auto le24 = [&](uint32_t value) { return le32(value).left(3); };
    // Little-endian TIFF: IFD0 at 8 with one entry (Orientation, SHORT, 1), no next directory.
    QByteArray exif = QByteArray::fromHex("49492a00080000000100120103000100000001000000000000");
    // The length field of a JPEG segment has two bytes and counts itself, so at most 65533 bytes
    // can follow it and 70000 cannot fit. The size is even, so the chunk needs no padding byte.
    exif.resize(70000, 'U');
    QByteArray body = QByteArrayLiteral("WEBP");
    // The ten bytes are four of flags and three for each side of the canvas. A picture of 8 by 6
    // is stored as 7 and 5.
    body += "VP8X" + le32(10) + le32(0x08) + le24(7) + le24(5); // flags: EXIF; the canvas less one
    // Twelve bytes are skipped: RIFF, the four-byte size and WEBP. The last of these is already at
    // the start of body.
    body += simple.mid(12); // the VP8 or VP8L chunk after the simple file's RIFF header
    body += "EXIF" + le32(uint32_t(exif.size())) + exif;
    const QString path = fixture.Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    // The RIFF size counts what follows the size field, which is exactly body, with its leading
    // WEBP included.
    file.write("RIFF" + le32(uint32_t(body.size())) + body);
    return path;
}

} // namespace

class TBatchTest : public QObject {
    Q_OBJECT

  private:
    // Lists red, green and blue, waits for the first load and makes the picture at current the current one.
    static void ListThree(TfrmLumora& window, const TAppFixture& fixture, int current = 0) {
        // Replacing the list starts a load, so the helper waits before it moves. It then goes one
        // picture at a time, because each step starts work of its own.
        window.ReplaceFileList({fixture.Red, fixture.Green, fixture.Blue});
        QVERIFY(WaitUntilIdle(window));
        for (int i = 0; i < current; ++i) {
            window.aRight->trigger();
            QVERIFY(WaitUntilIdle(window));
        }
    }

  private slots:
    void SavesTheCurrentPictureFirstThenTheOthersInListOrder() {
        TAppFixture fixture;
        TfrmLumora window({});
        // Green is made current, so the expected order is green, red, blue. Starting at red would
        // not tell this rule from plain list order.
        ListThree(window, fixture, 1);
        window.bGo->click();
        QCOMPARE(window.bGo->text(), QStringLiteral("Stop"));
        QVERIFY(!window.aLeft->isEnabled() && !window.aRight->isEnabled());
        QVERIFY(WaitUntilIdle(window));

        // FF D8 are the first two bytes of a JPEG file. The check also proves that each copy
        // exists before its write time is read.
        for (const QString& source : {fixture.Red, fixture.Green, fixture.Blue})
            QVERIFY2(Contents(CopyName(source)).startsWith("\xFF\xD8"), qPrintable(source));
        // Strictly earlier: equal times would not prove an order.
        QVERIFY(WriteTime(CopyName(fixture.Green)) < WriteTime(CopyName(fixture.Red)));
        QVERIFY(WriteTime(CopyName(fixture.Red)) < WriteTime(CopyName(fixture.Blue)));
        QCOMPARE(window.bGo->text(), QStringLiteral("Go"));
        QVERIFY(window.bGo->isEnabled());
        QCOMPARE(window.lFilesInfo->text(), QStringLiteral("3 of 3 pictures"));
        QVERIFY(window.aLeft->isEnabled());
    }

    void AStopDuringTheCurrentSaveWritesThatPictureOnly() {
        TAppFixture fixture;
        TfrmLumora window({});
        ListThree(window, fixture);
        window.bGo->click();
        // While a batch runs, the same handler that starts it asks it to stop.
        window.bGoClick(); // the batch is at its first save
        QCOMPARE(window.bGo->text(), QStringLiteral("Stopping"));
        QVERIFY(!window.bGo->isEnabled());
        QVERIFY(WaitUntilIdle(window));

        // A stop does not cut off a save that has begun. It takes effect before the next picture,
        // so red is complete and the other two are never started.
        QVERIFY(QFile::exists(CopyName(fixture.Red)));
        QVERIFY(!QFile::exists(CopyName(fixture.Green)));
        QVERIFY(!QFile::exists(CopyName(fixture.Blue)));
        QCOMPARE(window.bGo->text(), QStringLiteral("Go"));
        QVERIFY(window.bGo->isEnabled());
    }

    void AStopDuringALoadCreatesNoFileForThatPicture() {
        TAppFixture fixture;
        TfrmLumora window({});
        ListThree(window, fixture);
        const QStringList before = FolderEntries(QFileInfo(fixture.Red).path());
        // The count says 2 when green reaches the source preview, after its load and before its
        // save. The hook has to be in place before Go, or the moment could pass unseen.
        WhenShown(window.iSrc, window, QStringLiteral("2 of 3 pictures"), [&] { window.bGoClick(); });
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));

        // The one new file allowed is red's copy. Comparing whole listings also catches files that
        // the test does not know by name.
        QStringList expected = before;
        expected.append(QFileInfo(CopyName(fixture.Red)).fileName());
        expected.sort();
        QCOMPARE(FolderEntries(QFileInfo(fixture.Red).path()), expected); // no green copy, no temporary file
        QCOMPARE(window.bGo->text(), QStringLiteral("Go"));
        QVERIFY(window.bGo->isEnabled());
        // The stopped picture gets its destination preview, so that the next Go saves it.
        QCOMPARE(window.CurrentIndex(), 1);
        // Green is 20 pixels wide and red 40, so the width shows whose result the preview holds.
        QCOMPARE(window.iDst->Bitmap().Width(), 20);
    }

    void AStopDuringTheLastPictureEndsAfterItAndTheNextGoDoesAll() {
        TAppFixture fixture;
        TfrmLumora window({});
        ListThree(window, fixture);
        // The stop comes when the last picture has reached its destination preview, so no picture
        // is left to skip and three copies are expected. The hook stays connected and stops the
        // second batch at the same late point.
        WhenShown(window.iDst, window, QStringLiteral("3 of 3 pictures"), [&] { window.bGoClick(); });
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));
        // remove() fails for a missing file, so this proves that the copies were written. It also
        // clears them away, so the next Go meets no existing copies.
        for (const QString& source : {fixture.Red, fixture.Green, fixture.Blue})
            QVERIFY(QFile::remove(CopyName(source)));
        QCOMPARE(window.bGo->text(), QStringLiteral("Go"));
        QVERIFY(window.bGo->isEnabled());

        window.bGo->click();
        QCOMPARE(window.bGo->text(), QStringLiteral("Stop")); // the request was cleared with the last batch
        QVERIFY(WaitUntilIdle(window));
        for (const QString& source : {fixture.Red, fixture.Green, fixture.Blue})
            QVERIFY(QFile::exists(CopyName(source)));
    }

    void ReplacingAsksFirstAndNoWritesNothing() {
        TAppFixture fixture;
        // Called before anything is replaced, so the originals go to a trash inside the fixture
        // and not to the user's own.
        const QString trash = fixture.UseOwnTrash();
        TfrmLumora window({});
        ListThree(window, fixture);
        window.aReplaceOriginal->trigger();
        QVERIFY(window.rbReplace->isChecked());
        const QByteArray red = Contents(fixture.Red);
        const QStringList before = FolderEntries(QFileInfo(fixture.Red).path());
        int questions = 0;
        bool answer = false;
        QPair<int, bool> asked;
        // Takes the place of the real question. It reads answer by reference, so the second Go can
        // be allowed by changing the variable alone.
        window.ConfirmReplaceOriginals = [&](int pictures, bool trashOriginals) {
            ++questions;
            asked = {pictures, trashOriginals};
            return answer;
        };

        window.bGo->click();
        // The question is asked inside click(), so its count can be checked without waiting.
        QCOMPARE(questions, 1);
        QCOMPARE(asked, qMakePair(3, true)); // three originals, each to the Trash
        QVERIFY(!window.thrGo->Running());
        // A finished batch leaves Go on the button. The text it had before is still there, so none
        // was started.
        QCOMPARE(window.bGo->text(), QStringLiteral("执行"));
        QCOMPARE(FolderEntries(QFileInfo(fixture.Red).path()), before);
        QCOMPARE(Contents(fixture.Red), red);

        answer = true;
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(questions, 2);
        // The same names as before mean that each result took its original's place, with no copy
        // and no temporary file beside it.
        QCOMPARE(FolderEntries(QFileInfo(fixture.Red).path()), before);
        for (const QString& source : {fixture.Red, fixture.Green, fixture.Blue})
            QVERIFY(Contents(source).startsWith("\xFF\xD8")); // the originals are JPEG now
        // A home trash keeps the files themselves in its files folder. The bytes are compared with
        // those read before the first Go.
        QCOMPARE(Contents(QDir(trash).filePath(QStringLiteral("files/red.png"))), red); // whole in the Trash
    }

    // With nothing listed Go is off, and Enter neither runs a batch nor turns Go on.
    void EnterWithAnEmptyListWritesNothing() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        // A key press is handled as a user's would be only in an active window, so the test waits
        // for that first.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QStringList before = FolderEntries(QFileInfo(fixture.Red).path());
        QVERIFY(!window.bGo->isEnabled());
        QTest::keyClick(window.cbSharpen, Qt::Key_Return);
        QVERIFY(!window.thrGo->Running());
        // The check above sees a batch that started at once. This wait gives a delayed one the
        // chance to write before the folder is compared.
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.bGo->text(), QStringLiteral("执行"));
        QVERIFY(!window.bGo->isEnabled());
        QCOMPARE(FolderEntries(QFileInfo(fixture.Red).path()), before);
    }

    // Enter in an open list chooses its item and closes it; it is not Go's Enter.
    void EnterInAnOpenListChoosesTheItemWithoutGo() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(WaitUntilIdle(window));
        const QStringList before = FolderEntries(QFileInfo(fixture.Red).path());
        window.cmbResize->showPopup();
        // The keys go to the list that showPopup opened and not to the box itself. End moves to
        // the last item and Return takes it.
        QTest::keyClick(window.cmbResize->view(), Qt::Key_End);
        QTest::keyClick(window.cmbResize->view(), Qt::Key_Return);
        QCOMPARE(window.bGo->text(), QStringLiteral("执行"));
        QCOMPARE(window.cmbResize->currentIndex(), window.cmbResize->count() - 1);
        // Choosing another size can start a rebuild, so the folder is compared only when the work
        // is done.
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(FolderEntries(QFileInfo(fixture.Red).path()), before);
    }

    void ClosingDuringABatchStopsItAndClosesOnceItEnds() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        ListThree(window, fixture);
        window.bGo->click();
        // close() returns false because the window refuses to close while the batch is running.
        // The request is remembered and carried out later.
        QVERIFY(!window.close());
        QCOMPARE(window.bGo->text(), QStringLiteral("Stopping"));
        QCOMPARE(window.bCancel->text(), QStringLiteral("Closing"));
        QVERIFY(window.isVisible());
        QVERIFY(!window.close()); // a second close while waiting changes nothing
        // Runs the event loop until the window is hidden, which lets the save in progress finish.
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!window.AnyWorkerRunning());
        QVERIFY(QFile::exists(CopyName(fixture.Red)));
        QVERIFY(!QFile::exists(CopyName(fixture.Green)));
    }

    void ClosingDuringARebuildLetsItFinishFirst() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        ListThree(window, fixture);
        // The preview's kernel tells which settings its bitmap was built with: Lanczos while
        // sharpening is on, another one after the rebuild. The cast to a reference throws if the
        // resampler is of another type.
        auto kernelIsLanczos = [&] {
            const auto& resampler = dynamic_cast<const TKernelResampler&>(window.iDst->Bitmap().Resampler());
            return dynamic_cast<const TLanczosKernel*>(&resampler.Kernel()) != nullptr;
        };
        QVERIFY(kernelIsLanczos());
        window.cbSharpen->setChecked(false);
        window.RequestRebuild();
        // The rebuild has to be running here, or the close below would be accepted at once and
        // test nothing.
        QVERIFY(window.thrUpdateUI->Running());
        QVERIFY(!window.close());
        QCOMPARE(window.bCancel->text(), QStringLiteral("Closing"));
        QTRY_VERIFY(!window.isVisible());
        // The new kernel shows that the rebuild's result reached the preview before the window
        // closed, and was not dropped.
        QVERIFY(!kernelIsLanczos());
        QVERIFY(!window.iDst->Bitmap().Empty());
    }

    void ACurrentPictureThatFailedToLoadIsPassedOver() {
        TAppFixture fixture;
        // The unreadable file is first and so current, the place where a batch begins. It must not
        // keep red from being written.
        TfrmLumora window({fixture.NotAPicture, fixture.Red});
        QVERIFY(WaitUntilIdle(window));
        QVERIFY(window.bGo->isEnabled()); // Go acts on the list, not on the picture shown
        window.Go1->trigger();
        QVERIFY(WaitUntilIdle(window));
        QVERIFY(!QFile::exists(CopyName(fixture.NotAPicture)));
        QVERIFY(QFile::exists(CopyName(fixture.Red)));
    }

    // A picture that cannot be read or written does not end the batch: the others are written, and a box
    // owned by the window names each picture left out with its reason.
    void TheBatchGoesOnPastFailuresAndEndsWithASummary() {
        TAppFixture fixture;
        QVERIFY(QDir().mkpath(CopyName(fixture.Green))); // a folder where the copy would go
        // Made before the window, so that a message box from any later step is caught and does not
        // wait for a user.
        test::TMessageBoxCatcher boxes;
        TfrmLumora window({});
        // The folder is where a copy would go: asked about it, the user chooses to write over it.
        window.AskExistingCopies = [](const QStringList&, int) { return TExistingCopies::Overwrite; };
        // The failures stand second and third, one in reading and one in writing, so blue is
        // written only if the batch goes on after both.
        window.ReplaceFileList({fixture.Red, fixture.NotAPicture, fixture.Green, fixture.Blue});
        QVERIFY(WaitUntilIdle(window));
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));
        // The summary box can come up after the workers have finished, so being idle is not enough
        // and the test waits for the text.
        QVERIFY(QTest::qWaitFor([&] { return !boxes.Texts.isEmpty(); }));
        QVERIFY(QFile::exists(CopyName(fixture.Red)));
        QVERIFY(QFile::exists(CopyName(fixture.Blue)));
        QVERIFY(!QFile::exists(CopyName(fixture.NotAPicture)));
        const QString summary = boxes.Texts.join(u'|');
        // Red and blue are the two written. The unreadable notes.png and green, whose place is
        // taken by a folder, are the two that are not.
        QVERIFY2(summary.startsWith(QStringLiteral("2 pictures written, 2 pictures not written:")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("\nnotes.png: Cannot decode the PNG picture")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("\ngreen.png: Cannot write file")), qPrintable(summary));
        QCOMPARE(window.bGo->text(), QStringLiteral("Go"));
    }

    // Every run says above Go how it ended, until the next run; only a run that left pictures unwritten adds
    // a box.
    void TheNoticeSaysHowEachRunEnded_data() {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("notice"); // %1: the pictures' folder
        QTest::newRow("all written") << "all"
                                     << "3 pictures written to %1";
        QTest::newRow("stopped") << "stop"
                                 << "1 of 3 written to %1, stopped";
        QTest::newRow("with a failure") << "failure"
                                        << "2 of 3 written to %1, 1 not written";
        QTest::newRow("with a skip") << "skip"
                                     << "2 of 3 written to %1, 1 skipped";
        QTest::newRow("with metadata left out") << "metadata"
                                                << "3 pictures written to %1\nMetadata left out of 1 picture";
    }
    void TheNoticeSaysHowEachRunEnded() {
        QFETCH(QString, run);
        QFETCH(QString, notice);
        TAppFixture fixture;
        test::TMessageBoxCatcher boxes;
        TfrmLumora window({});
        // Opening for writing creates an empty file where green's copy would go, and the answer is
        // to skip it.
        if (run == QStringLiteral("skip")) {
            QFile existing(CopyName(fixture.Green));
            QVERIFY(existing.open(QIODevice::WriteOnly));
            window.AskExistingCopies = [](const QStringList&, int) { return TExistingCopies::Skip; };
        }
        // The run's case is made by the second of three pictures, so each run has a normal picture
        // before and after it.
        const QString second = run == QStringLiteral("failure")    ? fixture.NotAPicture
                               : run == QStringLiteral("metadata") ? WebpWithLargeExif(fixture, "maker.webp")
                                                                   : fixture.Green;
        QVERIFY(!second.isEmpty());
        window.ReplaceFileList({fixture.Red, second, fixture.Blue});
        QVERIFY(WaitUntilIdle(window));

        // An earlier text is put there so that the check after the click proves that starting a
        // run clears it. An empty notice would pass without that.
        window.lNotice->SetNotice(QStringLiteral("the last run's"));
        window.bGo->click();
        QVERIFY(window.lNotice->Notice().isEmpty());
        if (run == QStringLiteral("stop")) window.bGoClick(); // during the first save
        QVERIFY(WaitUntilIdle(window));
        // The folder takes the place of %1, so the stopped run reads 1 of 3 written to that
        // folder, stopped.
        QCOMPARE(window.lNotice->Notice(), notice.arg(QFileInfo(fixture.Red).path()));
        // Which picture and why are the notice's details, to be read in its tooltip or by a screen reader.
        const QString details =
            run == QStringLiteral("metadata")
                ? QStringLiteral("Metadata left out:\nmaker.webp: its EXIF block (70000 bytes) "
                                 "is larger than a JPEG segment holds; it was left out")
                : QString();
        QCOMPARE(window.lNotice->Details(), details);
        QCOMPARE(window.lNotice->accessibleDescription(), details);
        QVERIFY(window.lNotice->toolTip().endsWith(details));
        if (run == QStringLiteral("failure"))
            QVERIFY(QTest::qWaitFor([&] { return !boxes.Texts.isEmpty(); }));
        else
            QVERIFY(!QApplication::activeModalWidget());
    }

    // Names that would put copies onto the originals, or outside their folder, are refused at Go.
    void NamingThatWouldReachTheOriginalsIsRefusedAtGo_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("postfix");
        QTest::addColumn<QString>("folder"); // empty: beside the picture
        QTest::newRow("no prefix or postfix") << ""
                                              << ""
                                              << "";
        // For red.png the parts join to ../red-lumora.jpg, a file in the parent folder. The
        // subfolder given as two dots leads to the same place.
        QTest::newRow("prefix with a slash") << "../"
                                             << "-lumora"
                                             << "";
        QTest::newRow("subfolder dot") << ""
                                       << "-lumora"
                                       << ".";
        QTest::newRow("subfolder dot dot") << ""
                                           << "-lumora"
                                           << "..";
        QTest::newRow("subfolder path") << ""
                                        << "-lumora"
                                        << "a/b";
    }
    void NamingThatWouldReachTheOriginalsIsRefusedAtGo() {
        QFETCH(QString, prefix);
        QFETCH(QString, postfix);
        QFETCH(QString, folder);
        TAppFixture fixture;
        test::TMessageBoxCatcher boxes;
        TfrmLumora window({});
        ListThree(window, fixture);
        const QStringList before = FolderEntries(QFileInfo(fixture.Red).path());
        window.ePrefix->setText(prefix);
        window.ePostfix->setText(postfix);
        // Rows without a folder leave the choice of place as it was, so the prefix and postfix
        // alone are tested.
        if (!folder.isEmpty()) {
            window.rbPlaceFolder->click();
            window.ePlaceFolder->setText(folder);
        }
        window.bGo->click();
        QVERIFY(QTest::qWaitFor([&] { return !boxes.Texts.isEmpty(); }));
        QVERIFY(!window.thrGo->Running());
        QVERIFY2(boxes.Texts.first().endsWith(QStringLiteral("; nothing was written.")),
                 qPrintable(boxes.Texts.first()));
        QCOMPARE(FolderEntries(QFileInfo(fixture.Red).path()), before);
        // The folder comparison cannot show a file written one level up, so that place is checked
        // by name.
        QVERIFY(!QFile::exists(fixture.Path(QStringLiteral("../red-lumora.jpg"))));
    }

    // Two pictures whose copies would share a name: the first is written, the second is reported.
    void TheSecondOfTwoPicturesWithOneDestinationIsNotWritten() {
        TAppFixture fixture;
        // Both red.png and red.bmp lead to red-lumora.jpg. The bitmap holds the green picture of
        // 20 by 40, so the size of the copy tells which source was written.
        const QString redBitmap = fixture.Path(QStringLiteral("red.bmp"));
        QVERIFY(QImage(fixture.Green).save(redBitmap));
        test::TMessageBoxCatcher boxes;
        TfrmLumora window({});
        window.ReplaceFileList({fixture.Red, redBitmap});
        QVERIFY(WaitUntilIdle(window));
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));
        QVERIFY(QTest::qWaitFor([&] { return !boxes.Texts.isEmpty(); }));
        QCOMPARE(QImage(CopyName(fixture.Red)).size(), QSize(40, 20)); // red.png's, not red.bmp's
        QVERIFY2(boxes.Texts.first().contains(QStringLiteral("red.bmp: not written: its result would go to")),
                 qPrintable(boxes.Texts.first()));
    }

    // Destroyed while the batch runs, the window no longer shows the pictures the batch would save: every
    // file written is the picture of its own source.
    void DestroyingTheWindowDuringABatchWritesNoWrongPicture() {
        TAppFixture fixture;
        // Held by a pointer so that the window can be destroyed at a chosen moment while its batch
        // is running.
        auto window = std::make_unique<TfrmLumora>(QStringList{});
        ListThree(*window, fixture);
        window->bGo->click();
        window.reset();
        const QList<QPair<QString, QSize>> pictures = {
            {fixture.Red, {40, 20}}, {fixture.Green, {20, 40}}, {fixture.Blue, {30, 30}}};
        // How many copies exist depends on how far the batch got, so only those present are
        // checked. The three sizes differ, so each one identifies its source.
        for (const auto& [source, size] : pictures)
            if (QFile::exists(CopyName(source))) QCOMPARE(QImage(CopyName(source)).size(), size);
    }

    void WritesTheSameBytesAsLumoraBatch_data() {
        // The flags go to lumora-batch as they stand and are turned into control settings for the
        // window. The other two columns say where the results should be and how their names end.
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QString>("outputFolder"); // relative to the pictures' folder
        QTest::addColumn<QString>("outputSuffix");
        QTest::newRow("defaults") << QStringList{} << QString() << QStringLiteral("-lumora");
        // Here hopper.rgb becomes new-hopper-w.jpg. The prefix is read from the flags later, so
        // only the suffix has a column.
        QTest::newRow("watermark, 300, naming")
            << QStringList{"--size",   "300",  "--watermark-text", "Lumora", "--watermark-place", "top-left",
                           "--prefix", "new-", "--postfix",        "-w"}
            << QString() << QStringLiteral("-w");
        // The unchanged name is allowed because the copy goes to a folder of its own: hopper.rgb
        // becomes Out/hopper.jpg.
        QTest::newRow("plain copies in a subfolder")
            << QStringList{"--no-enhance", "--no-sharpen", "--no-resize", "--subfolder", "Out"}
            << QStringLiteral("Out") << QString();
        QTest::newRow("custom size") << QStringList{"--size", "640x200", "--no-sharpen"} << QString()
                                     << QStringLiteral("-lumora");
        // The output options, set in their dialog; @OUT@ stands for a folder beside each face's pictures.
        QTest::newRow("quality") << QStringList{"--quality", "70"} << QString() << QStringLiteral("-lumora");
        QTest::newRow("output folder, names kept") << QStringList{"--output-folder", "@OUT@", "--postfix", ""}
                                                   << QStringLiteral("Copies") << QString();
        QTest::newRow("without location")
            << QStringList{"--strip-gps"} << QString() << QStringLiteral("-lumora");
        QTest::newRow("without metadata") << QStringList{"--strip-metadata", "--output-folder", "@OUT@"}
                                          << QStringLiteral("Copies") << QStringLiteral("-lumora");
        QTest::newRow("watermark sized to the result")
            << QStringList{"--no-resize", "--watermark-text", "Lumora", "--watermark-size", "6.5"}
            << QString() << QStringLiteral("-lumora");
        QTest::newRow("white background")
            << QStringList{"--background", "white", "--no-enhance"} << QString() << QStringLiteral("-lumora");
        QTest::newRow("preset") << QStringList{"--preset", "Web", "--no-sharpen"} << QString()
                                << QStringLiteral("-lumora");
    }

    void WritesTheSameBytesAsLumoraBatch() {
        QFETCH(QStringList, flags);
        QFETCH(QString, outputFolder);
        QFETCH(QString, outputSuffix);
        TAppFixture fixture;
        const QStringList samples = {"exif-org_sony-d700.jpg",
                                     "gps_DSCN0012.jpg",
                                     "hopper.rgb",
                                     "shapes_lzw_palette.tif",
                                     "tga_common_200x32_rgba_bl_rle.tga",
                                     QStringLiteral("translucent.png")};
        // Each side gets its own copies under the same file names, so neither meets the other's
        // results and the names can be compared one to one.
        const QString byWindow = fixture.Path("window"), byBatch = fixture.Path("batch");
        QStringList windowPictures, batchPictures;
        for (const QString& folder : {byWindow, byBatch}) {
            QVERIFY(QDir().mkpath(folder));
            for (const QString& sample : samples) {
                const QString copy = QDir(folder).filePath(sample);
                if (sample == QStringLiteral("translucent.png"))
                    QVERIFY(TranslucentPicture().save(copy));
                else
                    QVERIFY(QFile::copy(QStringLiteral(LUMORA_TEST_DATA "/") + sample, copy));
                (folder == byWindow ? windowPictures : batchPictures).append(copy);
            }
        }
        // The placeholder becomes the Copies folder inside the given side's own folder. One shared
        // output folder would let the second run meet the first one's files.
        const auto flagsFor = [&](const QString& folder) {
            QStringList faceFlags = flags;
            faceFlags.replaceInStrings(QStringLiteral("@OUT@"),
                                       QDir(folder).filePath(QStringLiteral("Copies")));
            return faceFlags;
        };

        TfrmLumora window({});
        // The settings are made before the pictures are listed, so loading already works with
        // them.
        ApplyFlags(window, flagsFor(byWindow));
        window.ReplaceFileList(windowPictures);
        QVERIFY(WaitUntilIdle(window));
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));

        QProcess batch;
        // The command-line program runs over its own copies with the same flags, followed by the
        // list of pictures.
        batch.start(QStringLiteral(LUMORA_BATCH), flagsFor(byBatch) + QStringList{"--quiet"} + batchPictures);
        QVERIFY(batch.waitForFinished(60000));
        QCOMPARE(batch.exitCode(), 0);

        const QString prefix = flags.contains("--prefix") ? flags[flags.indexOf("--prefix") + 1] : QString();
        for (const QString& sample : samples) {
            const QString name =
                QDir(outputFolder)
                    .filePath(prefix + QFileInfo(sample).completeBaseName() + outputSuffix + ".jpg");
            const QByteArray fromWindow = Contents(QDir(byWindow).filePath(name));
            // Checked before the comparison because Contents returns nothing for a file it cannot
            // read, so two missing results would count as equal.
            QVERIFY2(fromWindow.startsWith("\xFF\xD8"), qPrintable(name));
            QVERIFY2(fromWindow == Contents(QDir(byBatch).filePath(name)), qPrintable(name));
        }
    }

  private:
    // Red fading out to the right, over green rows that stay opaque.
    static QImage TranslucentPicture() {
        // Opacity falls by 4 a column, from 255 at the left to 255 - 63 * 4 = 3 at the right, so a
        // width of 64 keeps it above zero. The top 8 rows are fully opaque.
        QImage picture(64, 32, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, y < 8 ? QColor(0, 160, 0) : QColor(220, 20, 20, 255 - x * 4));
        return picture;
    }

    // Sets the window's controls as a user would to what lumora-batch's flags ask for. A preset comes first,
    // as lumora-batch applies it before the options given.
    static void ApplyFlags(TfrmLumora& window, const QStringList& flags) {
        // Returns the item after the flag. The flag must be in the list: indexOf gives -1 for a
        // missing one, and the first item would be taken for its value.
        const auto valueOf = [&](const char* flag) { return flags[flags.indexOf(flag) + 1]; };
        if (flags.contains("--preset")) window.ApplyPresetClick(valueOf("--preset"));
        // click() acts as a user does and toggles the box, so these three lines turn an option off
        // only if it was on before.
        if (flags.contains("--no-enhance")) window.cbEnhanceColors->click();
        if (flags.contains("--no-sharpen")) window.cbSharpen->click();
        if (flags.contains("--no-resize")) window.cbResize->click();
        if (flags.contains("--size")) {
            const QString size = valueOf("--size");
            // 300 is found at 1 and picks that item. 640x200 is not found and gives -1, so the
            // custom item at 4 is chosen and the text is split at the x into 640 and 200.
            const int preset = QStringList{"150", "300", "800", "1000"}.indexOf(size);
            window.cmbResize->setCurrentIndex(preset >= 0 ? preset : 4);
            if (preset < 0) {
                window.eWidth->setText(size.section('x', 0, 0));
                window.eHeight->setText(size.section('x', 1, 1));
            }
        }
        if (flags.contains("--watermark-text")) {
            window.cbWatermark->click();
            // The custom entry has to be selected for the text set on the next line to be the
            // watermark.
            window.cmbWatermark->setCurrentIndex(5);
            window.eCustomWatermark->setText(valueOf("--watermark-text"));
        }
        if (flags.contains("--watermark-place"))
            window.cmbLocation->setCurrentIndex(
                QStringList{"top-left", "top", "top-right", "bottom-left", "bottom", "bottom-right"}.indexOf(
                    valueOf("--watermark-place")));
        if (flags.contains("--prefix")) window.ePrefix->setText(valueOf("--prefix"));
        if (flags.contains("--postfix")) window.ePostfix->setText(valueOf("--postfix"));
        if (flags.contains("--subfolder")) {
            window.rbPlaceFolder->click();
            window.ePlaceFolder->setText(valueOf("--subfolder"));
        }
        const QStringList outputFlags = {"--quality",        "--output-folder",  "--strip-gps",
                                         "--strip-metadata", "--watermark-size", "--background"};
        // Without an output option the dialog is not opened. Going on would also leave the timer
        // of WhenModal waiting to act on some later dialog.
        if (std::none_of(outputFlags.begin(), outputFlags.end(),
                         [&](const QString& f) { return flags.contains(f); }))
            return;
        // Set up before the trigger below, which does not return until the dialog closes. The
        // handler runs within that call, so the variables it captures by reference still exist.
        test::WhenModal([&](QWidget* modal) {
            // A modal widget of another type gives null here and fails the check before its
            // controls are touched.
            auto* dialog = dynamic_cast<TOutputOptionsDialog*>(modal);
            QVERIFY(dialog);
            if (flags.contains("--quality")) dialog->sQuality->setValue(valueOf("--quality").toInt());
            if (flags.contains("--output-folder")) {
                dialog->cbOutputFolder->setChecked(true);
                dialog->eOutputFolder->setText(valueOf("--output-folder"));
            }
            // Both boxes are set outright, so they are off when their flag is missing, whatever
            // the dialog showed when it opened.
            dialog->cbStripGps->setChecked(flags.contains("--strip-gps"));
            dialog->cbStripMetadata->setChecked(flags.contains("--strip-metadata"));
            if (flags.contains("--watermark-size")) {
                dialog->cbWatermarkSize->setChecked(true);
                dialog->sWatermarkSize->setValue(valueOf("--watermark-size").toDouble());
            }
            if (flags.contains("--background"))
                dialog->cmbBackground->setCurrentIndex(valueOf("--background") == "white" ? 1 : 0);
            // Accepting applies the values and ends the dialog's event loop, which lets the
            // trigger return.
            dialog->accept();
        });
        window.OutputOptions1->trigger();
        QVERIFY(!QApplication::activeModalWidget());
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TBatchTest)
#include "BatchTest.moc"
