// The window with its picture list, workers and previews, driven as a user would.
#include "AppFixture.h"
#include "app/controls/NoticeLabel.h"
#include "app/previews/Image32.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampler.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>

namespace lumora {

using test::TAppFixture;
using test::WaitUntilIdle;

class TfrmLumoraTest : public QObject {
    Q_OBJECT

  private:
    static QSize SizeOf(const TImage32* preview) {
        return {preview->Bitmap().Width(), preview->Bitmap().Height()};
    }

    // The count label and the enabled state of previous and next.
    static void VerifyPosition(const TfrmLumora& window, const char* label, bool previous, bool next) {
        QCOMPARE(window.lFilesInfo->text(), QString::fromUtf8(label));
        QCOMPARE(window.aLeft->isEnabled(), previous);
        QCOMPARE(window.aRight->isEnabled(), next);
        QCOMPARE(window.sbLeft->isEnabled(), previous);
        QCOMPARE(window.sbRight->isEnabled(), next);
    }

  private slots:
    void StartsWithThePicturesOfTheCommandLine() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red, fixture.Green, fixture.Blue});
        QCOMPARE(window.lFilesInfo->text(), QStringLiteral("0 至 0 图片")); // until the first load reports
        QVERIFY(!window.bGo->isEnabled());
        QVERIFY(WaitUntilIdle(window));

        QCOMPARE(window.FileList().Count(), 3);
        QCOMPARE(SizeOf(window.iSrc), QSize(40, 20));
        QCOMPARE(SizeOf(window.iDst), QSize(40, 20));
        QCOMPARE(window.iSrc->Bitmap().Pixel(0, 0), Color32(255, 0, 0));
        VerifyPosition(window, "1 of 3 pictures", false, true);
        QVERIFY(window.bGo->isEnabled());
        QVERIFY(window.pbSrc->isHidden());
        QVERIFY(window.pbDst->isHidden());
        QCOMPARE(window.pbSrc->value(), 130); // the source preview's change fills the source bar
    }

    void NavigatesFromFirstToLastAndBack() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red, fixture.Green, fixture.Blue});
        QVERIFY(WaitUntilIdle(window));
        struct TStep {
            QAction* Command;
            const char* Label;
            bool Previous, Next;
            QSize Shown;
        };
        const TStep steps[] = {
            {window.aRight, "2 of 3 pictures", true, true, {20, 40}},
            {window.aRight, "3 of 3 pictures", true, false, {30, 30}},
            {window.aRight, "3 of 3 pictures", true, false, {30, 30}}, // disabled: nothing happens
            {window.aLeft, "2 of 3 pictures", true, true, {20, 40}},
            {window.aLeft, "1 of 3 pictures", false, true, {40, 20}},
        };
        for (const TStep& step : steps) {
            step.Command->trigger();
            QVERIFY(WaitUntilIdle(window));
            VerifyPosition(window, step.Label, step.Previous, step.Next);
            QCOMPARE(SizeOf(window.iSrc), step.Shown);
        }
    }

    void TwoQuickPressesOfNextMoveOnePicture() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red, fixture.Green, fixture.Blue});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(WaitUntilIdle(window));

        QTest::mouseClick(window.sbRight, Qt::LeftButton);
        QTest::mouseClick(window.sbRight, Qt::LeftButton);
        QCOMPARE(window.CurrentIndex(), 1);
        QVERIFY(WaitUntilIdle(window));
        VerifyPosition(window, "2 of 3 pictures", true, true);

        // The menu's next, like the button, is disabled while the load runs and does nothing then.
        window.aRight->trigger();
        window.aRight->trigger();
        QVERIFY(WaitUntilIdle(window));
        VerifyPosition(window, "3 of 3 pictures", true, false);
    }

    // Each Ctrl+Left or Ctrl+Right moves one picture, also while a load runs: the count follows each press,
    // and after the running load only the picture the presses came to is loaded. The keys never reach the
    // control with the focus, which would pass the focus (or the checked choice) to its neighbour.
    void CtrlArrowBurstsMoveOnePicturePerPressWhateverHasTheFocus_data() {
        QTest::addColumn<QString>("focus");   // the object name of the control with the focus
        QTest::addColumn<QString>("presses"); // R for Ctrl+Right, L for Ctrl+Left, sent without a pause
        QTest::addColumn<int>("position");    // where the presses end, from the first of five pictures
        QTest::addColumn<int>("loads");
        const auto row = [](const char* name, const char* focus, const char* presses, int position,
                            int loads) {
            QTest::newRow(name) << QString::fromUtf8(focus) << QString::fromUtf8(presses) << position
                                << loads;
        };
        row("a check box", "cbSharpen", "RRR", 3, 2);
        row("a radio button, past the end", "rbCreateCopy", "RRRRRRR", 4, 2);
        row("a list, there and back", "cmbResize", "RRRL", 2, 2);
        row("back to where it began", "cbResize", "RL", 0, 2);
        row("back to the picture loading", "cbWatermark", "RRL", 1, 1);
        row("the Close button, past the start", "bCancel", "LL", 0, 0);
    }
    void CtrlArrowBurstsMoveOnePicturePerPressWhateverHasTheFocus() {
        QFETCH(QString, focus);
        QFETCH(QString, presses);
        QFETCH(int, position);
        QFETCH(int, loads);
        TAppFixture fixture;
        const QSize sizes[] = {{40, 20}, {20, 40}, {30, 30}, {50, 10}, {10, 50}};
        QStringList paths;
        for (const QSize size : sizes) {
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            paths.append(fixture.Path(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height())));
            QVERIFY(picture.save(paths.back()));
        }
        TfrmLumora window(paths);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* focused = window.findChild<QWidget*>(focus);
        QVERIFY(focused);
        focused->setFocus();
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(QApplication::focusWidget(), focused);

        int loaded = 0;
        connect(window.iSrc, &TImage32::Changed, &window, [&] { loaded += !window.iSrc->Bitmap().Empty(); });
        int expected = 0;
        for (const QChar press : presses) {
            QTest::keyClick(focused, press == u'R' ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
            expected = std::clamp(expected + (press == u'R' ? 1 : -1), 0, int(std::size(sizes)) - 1);
            QCOMPARE(window.lFilesInfo->text(), QStringLiteral("%1 of 5 pictures").arg(expected + 1));
        }
        QVERIFY(WaitUntilIdle(window));

        QCOMPARE(window.CurrentIndex(), position);
        QCOMPARE(SizeOf(window.iSrc), sizes[position]);
        QCOMPARE(loaded, loads);
        VerifyPosition(window, qPrintable(QStringLiteral("%1 of 5 pictures").arg(position + 1)), position > 0,
                       position < 4);
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(window.rbCreateCopy->isChecked());
    }

    void ADropKeepsTheFilesInDropOrder() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        QVERIFY(WaitUntilIdle(window));
        QVERIFY(window.acceptDrops());

        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(fixture.Folder), QUrl::fromLocalFile(fixture.Blue),
                         QUrl::fromLocalFile(fixture.Green)});
        // As from the desktop: the drag enters the window, then the files are dropped.
        QDragEnterEvent enter(QPoint(300, 150), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(300, 150), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        QVERIFY(WaitUntilIdle(window));

        QCOMPARE(window.FileList().Count(), 2);
        QCOMPARE(window.FileList()[0], fixture.Blue);
        QCOMPARE(window.FileList()[1], fixture.Green);
        VerifyPosition(window, "1 of 2 pictures", false, true);
        QCOMPARE(SizeOf(window.iSrc), QSize(30, 30));
    }

    // A file that is not a picture leaves both previews empty, says why, and lets the user move on.
    void AFileThatIsNotAPictureIsReportedInItsPreview() {
        TAppFixture fixture;
        TfrmLumora window({fixture.NotAPicture, fixture.Red});
        QVERIFY(WaitUntilIdle(window));

        QVERIFY(window.iSrc->Bitmap().Empty());
        QVERIFY(window.iDst->Bitmap().Empty());
        QVERIFY2(window.iSrc->Message().startsWith(QStringLiteral("This picture could not be read.\n")),
                 qPrintable(window.iSrc->Message()));
        QVERIFY(window.iSrc->Message().size() > QStringLiteral("This picture could not be read.\n").size());
        QVERIFY(window.pbSrc->isHidden());
        QVERIFY(window.pbDst->isHidden());
        QVERIFY(window.bGo->isEnabled());       // Go acts on the list
        QCOMPARE(window.FileList().Count(), 2); // the entry stays
        VerifyPosition(window, "1 of 2 pictures", false, true);

        window.aRight->trigger();
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(SizeOf(window.iSrc), QSize(40, 20));
        QVERIFY(window.iSrc->Message().isEmpty());
        QVERIFY(window.bGo->isEnabled());
        VerifyPosition(window, "2 of 2 pictures", true, false);

        // Back on the broken one, a rebuild has nothing to work on.
        window.aLeft->trigger();
        QVERIFY(WaitUntilIdle(window));
        window.RequestRebuild();
        QVERIFY(!window.AnyWorkerRunning());
        QVERIFY(window.bGo->isEnabled());
    }

    // The empty window tells how to begin until pictures are listed; Ctrl+O opens them.
    void TheEmptyWindowShowsHowToBegin() {
        TAppFixture fixture;
        TfrmLumora empty({});
        empty.show();
        QVERIFY(WaitUntilIdle(empty));
        QVERIFY(empty.lStartHint->isVisible());
        QVERIFY(empty.lStartHint->text().contains(QStringLiteral("Ctrl+O")));
        QCOMPARE(empty.aOpenPicture->shortcut(), QKeySequence(QKeySequence::Open));
        empty.ReplaceFileList({fixture.Red});
        QVERIFY(!empty.lStartHint->isVisible());
        QVERIFY(WaitUntilIdle(empty));
        QVERIFY(!empty.lStartHint->isVisible());

        TfrmLumora listed({fixture.Red});
        listed.show();
        QVERIFY(!listed.lStartHint->isVisible());
    }

    // A folder given stands for the pictures directly in it, sorted by name, in its place in the list.
    void AFolderStandsForThePicturesInIt() {
        TAppFixture fixture;
        const QString pictures = fixture.Path(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(pictures + QStringLiteral("/sub")));
        QVERIFY(QFile::copy(fixture.Red, pictures + QStringLiteral("/B.png")));
        QVERIFY(QFile::copy(fixture.Blue, pictures + QStringLiteral("/a.png")));
        QVERIFY(QFile::copy(fixture.Blue, pictures + QStringLiteral("/sub/c.png")));
        QVERIFY(QFile::copy(fixture.Blue, pictures + QStringLiteral("/notes.txt")));
        TfrmLumora window({fixture.Green, pictures});
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.FileList().Count(), 3);
        QCOMPARE(window.FileList()[0], fixture.Green);
        QCOMPARE(window.FileList()[1], pictures + QStringLiteral("/a.png"));
        QCOMPARE(window.FileList()[2], pictures + QStringLiteral("/B.png"));
    }

    void OnlyExistingFilesAreListed() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Path(QStringLiteral("missing.png")), fixture.Folder, fixture.Green});
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.FileList().Count(), 1);
        VerifyPosition(window, "1 of 1 pictures", false, false);

        // A list that keeps nothing empties the window instead of showing the old pictures.
        window.ReplaceFileList({fixture.Path(QStringLiteral("missing.png"))});
        QVERIFY(!window.AnyWorkerRunning());
        QVERIFY(window.iSrc->Bitmap().Empty());
        QVERIFY(window.iDst->Bitmap().Empty());
        QVERIFY(!window.bGo->isEnabled());
        VerifyPosition(window, "0 of 0 pictures", false, false);
    }

    // A new list says what it left out and why, above Go, until the next list or run; the count alone would
    // read "0 of 0 pictures".
    void ANewListSaysWhatItLeftOut_data() {
        QTest::addColumn<QStringList>("named"); // relative to the fixture's folder
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a folder of raw files")
            << QStringList{"raw"} << 0 << "3 files left out: not pictures Lumora reads (.CR2, .NEF)";
        QTest::newRow("a name that does not exist") << QStringList{"x.jpg"} << 0 << "'x.jpg' does not exist";
        QTest::newRow("mixed")
            << QStringList{"x.jpg", "red.png", "raw"} << 1
            << "'x.jpg' does not exist\n3 files left out: not pictures Lumora reads (.CR2, .NEF)";
        QTest::newRow("only pictures") << QStringList{"red.png", "green.png"} << 2 << "";
    }
    void ANewListSaysWhatItLeftOut() {
        QFETCH(QStringList, named);
        QFETCH(int, listed);
        QFETCH(QString, notice);
        TAppFixture fixture;
        const QString raw = fixture.Path(QStringLiteral("raw"));
        QVERIFY(QDir().mkpath(raw));
        for (const char* name : {"a.CR2", "b.NEF", "c.cr2"})
            QVERIFY(QFile::copy(fixture.Red, raw + u'/' + QString::fromUtf8(name)));
        QStringList paths;
        for (const QString& name : named)
            paths.append(fixture.Path(name));

        TfrmLumora window(paths);
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.FileList().Count(), listed);
        QCOMPARE(window.lNotice->Notice(), notice);
        QCOMPARE(window.lStartHint->isHidden(), listed > 0);

        // It stays while the user looks at the pictures, and the next list says its own.
        window.aRight->trigger();
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.lNotice->Notice(), notice);
        window.ReplaceFileList({fixture.Path(QStringLiteral("gone.png")), fixture.Blue});
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.lNotice->Notice(), QStringLiteral("'gone.png' does not exist"));
    }

    // Showing the second copy of a path falls back to the first entry of that path.
    void TheSamePathTwiceFallsBackToItsFirstEntry() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red, fixture.Green, fixture.Red.toUpper()});
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.FileList().Count(), 2); // the upper-case spelling names no file here
        window.ReplaceFileList({fixture.Red, fixture.Green, fixture.Red});
        QVERIFY(WaitUntilIdle(window));
        window.aRight->trigger();
        QVERIFY(WaitUntilIdle(window));
        window.aRight->trigger();
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.CurrentIndex(), 0);
        VerifyPosition(window, "1 of 3 pictures", false, true);
    }

    void RequestsDuringALoadStartNoSecondWorker() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        QVERIFY(window.thrLoadSrc->Running());
        window.RequestRebuild();
        QVERIFY(!window.thrUpdateUI->Running());

        // A new list waits for the running load, then replaces the list.
        window.ReplaceFileList({fixture.Green, fixture.Blue});
        QCOMPARE(window.FileList().Count(), 1);
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.FileList().Count(), 2);
        QCOMPARE(SizeOf(window.iSrc), QSize(20, 40));
        VerifyPosition(window, "1 of 2 pictures", false, true);
    }

    // Workers read the options through the window's mirror: the rebuild takes its kernel from Sharpen.
    void ARebuildUsesTheOptionsOfItsMoment() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        QVERIFY(WaitUntilIdle(window));
        auto kernelIsLanczos = [&] {
            const auto& resampler = dynamic_cast<const TKernelResampler&>(window.iDst->Bitmap().Resampler());
            return dynamic_cast<const TLanczosKernel*>(&resampler.Kernel()) != nullptr;
        };
        QVERIFY(kernelIsLanczos());

        window.cbSharpen->click();
        QVERIFY(!window.aSharpen->isChecked());
        QVERIFY(!window.JobOptions().Current().Sharpen);
        window.RequestRebuild();
        QVERIFY(window.thrUpdateUI->Running());
        QVERIFY(!window.aLeft->isEnabled());
        QVERIFY(!window.bGo->isEnabled());
        QVERIFY(WaitUntilIdle(window));
        QVERIFY(!kernelIsLanczos());
        QVERIFY(window.bGo->isEnabled());
    }

    void PreviewsShowThePictureFittedAndCentred() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        QVERIFY(WaitUntilIdle(window));
        const QImage shown = window.iSrc->grab().toImage();
        const QColor buttonFace = window.iSrc->palette().color(QPalette::Button);
        // 40 x 20 fills the 192-wide preview: 192 x 96, centred from the top by (170 - 96) / 2.
        QCOMPARE(shown.pixelColor(96, 85), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(1, 38), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(96, 36), buttonFace);
        QCOMPARE(shown.pixelColor(96, 133), buttonFace);
    }

    // Destroying the window while a load runs waits for it and calls nothing of the window afterwards.
    void ClosingDuringALoadIsSafe() {
        TAppFixture fixture;
        auto window = std::make_unique<TfrmLumora>(QStringList{fixture.Red, fixture.Green});
        QVERIFY(window->thrLoadSrc->Running());
        window.reset();
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TfrmLumoraTest)
#include "ufrmLumoraTest.moc"
