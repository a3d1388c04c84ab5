// The window's guards against losing files, driven with the keys a user presses: the question before
// replacing, the question about copies that are already there, the choice to keep no backup, and the options
// taken at Go.
#include "AppFixture.h"
#include "FolderSnapshot.h"
#include "app/batch/BatchSummary.h"
#include "app/batch/ExistingCopiesQuestion.h"
#include "app/batch/ReplaceConfirmation.h"
#include "app/previews/Image32.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

namespace lumora {

using test::Contents;
using test::CopyName;
using test::TAppFixture;
using test::WaitUntilIdle;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Shows the box, lets keys be pressed in it (or a button clicked), and gives the button that answered it;
// nullptr when nothing answered it (then it is closed without an answer).
QAbstractButton* Answer(QMessageBox& box, const std::function<void(QMessageBox&)>& act) {
    test::WhenModal([&](QWidget*) {
        act(box);
        // A key that answered nothing leaves the box open: close it, without an answer, for the test to see.
        // Longer than a button's animated click, which a key of its underlined letter starts.
        QTimer::singleShot(400, &box, [&] {
            if (box.isVisible()) box.done(-1);
        });
    });
    box.exec();
    return box.clickedButton();
}

std::function<void(QMessageBox&)> Press(Qt::Key key) {
    return [key](QMessageBox& box) { test::PressInModal(&box, key); };
}

} // namespace

class TNoLossTest : public QObject {
    Q_OBJECT

  private slots:
    void TheReplaceQuestionSaysHowManyAndWhereTheOriginalsGo_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("text");
        QTest::newRow("one, to the Trash")
            << 1 << true
            << "Replace the original of 1 picture with its result?\n\n"
               "The original goes to the Trash, where the file manager can restore it.";
        QTest::newRow("one, no backup") << 1 << false
                                        << "Replace the original of 1 picture with its result?\n\n"
                                           "No backup is kept: the original is lost for good.";
        QTest::newRow("several, to the Trash")
            << 12 << true
            << "Replace the originals of 12 pictures with their results?\n\n"
               "The originals go to the Trash, where the file manager can restore them.";
        QTest::newRow("no backup") << 2 << false
                                   << "Replace the originals of 2 pictures with their results?\n\n"
                                      "No backup is kept: the originals are lost for good.";
    }
    void TheReplaceQuestionSaysHowManyAndWhereTheOriginalsGo() {
        QFETCH(int, pictures);
        QFETCH(bool, trash);
        QFETCH(QString, text);
        const auto box = CreateReplaceConfirmation(nullptr, pictures, trash);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->windowTitle(), QStringLiteral("Replace Original"));
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::No));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
    }

    // Enter, Escape, Space and the letters of both answers: none of them says Yes; a click on Yes does.
    void OnlyChoosingYesItselfAnswersYes_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Y") << int(Qt::Key_Y);
        QTest::newRow("N") << int(Qt::Key_N);
    }
    void OnlyChoosingYesItselfAnswersYes() {
        QFETCH(int, key);
        const auto box = CreateReplaceConfirmation(nullptr, 2, true);
        QVERIFY(Answer(*box, Press(Qt::Key(key))) != box->button(QMessageBox::Yes));

        const auto clicked = CreateReplaceConfirmation(nullptr, 2, true);
        QCOMPARE(Answer(*clicked, [](QMessageBox& shown) { shown.button(QMessageBox::Yes)->click(); }),
                 clicked->button(QMessageBox::Yes));
    }

    // The loss this guards against: a watermark text typed, Enter to finish it, and Enter again.
    void EnterEnterAfterTypingAWatermarkTextReplacesNothing() {
        TAppFixture fixture;
        const QString trash = fixture.UseOwnTrash();
        TfrmLumora window({fixture.Red, fixture.Green});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(WaitUntilIdle(window));
        window.aReplaceOriginal->trigger();
        window.cbWatermark->click();
        window.cmbWatermark->setCurrentIndex(5);
        window.cmbWatermarkChange(window.cmbWatermark);
        const auto before = test::Snapshot(fixture.Path(QString()));
        QString asked;
        test::WhenModal([&](QWidget* modal) {
            asked = qobject_cast<QMessageBox*>(modal)->text();
            test::PressInModal(modal, Qt::Key_Return);
        });

        window.eCustomWatermark->setFocus();
        QTest::keyClicks(window.eCustomWatermark, QStringLiteral("Holiday"));
        QTest::keyClick(window.eCustomWatermark, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(window));

        QVERIFY2(asked.startsWith(QStringLiteral("Replace the originals of 2 pictures")), qPrintable(asked));
        QCOMPARE(test::Snapshot(fixture.Path(QString())), before);
        QCOMPARE(window.bGo->text(), QStringLiteral("执行")); // no batch ran
        QVERIFY(!QDir(trash).exists());
    }

    void TheExistingCopiesQuestionNamesHowManyAndWhich() {
        const auto box = CreateExistingCopiesQuestion(
            nullptr, {QStringLiteral("/photos/a-lumora.jpg"), QStringLiteral("/photos/b-lumora.jpg")}, 12);
        QCOMPARE(box->text(),
                 QStringLiteral("2 of the 12 copies already exist:\n    a-lumora.jpg\n    b-lumora.jpg"
                                "\n\nThis batch did not make them. Overwrite them, skip their "
                                "pictures, or cancel?"));
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Skip"));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
        QStringList many;
        for (int i = 0; i < 7; ++i)
            many.append(QStringLiteral("/photos/%1-lumora.jpg").arg(i));
        const auto long_ = CreateExistingCopiesQuestion(nullptr, many, 7);
        QVERIFY2(long_->text().contains(QStringLiteral("7 of the 7 copies already exist:")),
                 qPrintable(long_->text()));
        QVERIFY2(long_->text().contains(QStringLiteral("… and 2 more")), qPrintable(long_->text()));
        QCOMPARE(long_->detailedText(), many.join(u'\n'));
    }

    // A file beside red.png that the batch did not make sits where red's copy would go.
    void AnExistingCopyIsAskedAboutOnce_data() {
        QTest::addColumn<QString>("answer"); // a key, or the button clicked
        QTest::addColumn<bool>("foreignKept");
        QTest::addColumn<bool>("othersWritten");
        QTest::newRow("Enter skips it") << "Enter" << true << true;
        QTest::newRow("Escape cancels") << "Escape" << true << false;
        QTest::newRow("Overwrite") << "Overwrite" << false << true;
    }
    void AnExistingCopyIsAskedAboutOnce() {
        QFETCH(QString, answer);
        QFETCH(bool, foreignKept);
        QFETCH(bool, othersWritten);
        TAppFixture fixture;
        const QByteArray foreign = "an unrelated file the user keeps";
        Write(CopyName(fixture.Red), foreign);
        TfrmLumora window({fixture.Red, fixture.Green, fixture.Blue});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(WaitUntilIdle(window));
        QStringList questions;
        test::WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            questions.append(box->text());
            if (answer == QStringLiteral("Overwrite")) {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == answer) button->click();
            } else
                test::PressInModal(modal,
                                   answer == QStringLiteral("Enter") ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTest::keyClick(window.cbSharpen, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(window));

        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().startsWith(
                     QStringLiteral("1 of the 3 copies already exists:\n    red-lumora.jpg")),
                 qPrintable(questions.first()));
        QCOMPARE(Contents(CopyName(fixture.Red)) == foreign, foreignKept);
        if (!foreignKept) QVERIFY(Contents(CopyName(fixture.Red)).startsWith("\xFF\xD8"));
        for (const QString& other : {fixture.Green, fixture.Blue})
            QCOMPARE(QFile::exists(CopyName(other)), othersWritten);
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget()); // no summary: a skip is no failure
    }

    void TheSummaryCountsSkippedPicturesAndSaysWhereOriginalsWent_data() {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("trashed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("text");
        QTest::newRow("copies") << 2 << 0 << 0 << "2 pictures written, 1 picture not written:\n\nx.png: bad";
        QTest::newRow("skipped")
            << 1 << 0 << 3 << "1 picture written, 3 pictures skipped, 1 picture not written:\n\nx.png: bad";
        QTest::newRow("replaced")
            << 2 << 2 << 0
            << "2 pictures written, 1 picture not written:\n\nx.png: bad\n\nThe replaced "
               "originals are in the Trash, where the file manager can restore them.";
    }
    void TheSummaryCountsSkippedPicturesAndSaysWhereOriginalsWent() {
        QFETCH(int, written);
        QFETCH(int, trashed);
        QFETCH(int, skipped);
        QFETCH(QString, text);
        TBatchSummary summary;
        for (int i = 0; i < written; ++i)
            summary.AddWritten(QStringLiteral("/photos/%1.jpg").arg(i), i < trashed);
        summary.Skipped = skipped;
        summary.AddNotWritten(QStringLiteral("/photos/x.png"), QStringLiteral("bad"));
        QCOMPARE(BatchSummaryText(summary), text);
    }

    // red-lumora.jpg in the list is red.png's copy from an earlier run: passed over, and counted as skipped,
    // not as a failure, in the summary that the unreadable notes call for.
    void AnEarlierResultInTheListIsCountedAsSkipped() {
        TAppFixture fixture;
        QVERIFY(QImage(fixture.Red).save(CopyName(fixture.Red)));
        const QByteArray earlier = Contents(CopyName(fixture.Red));
        TfrmLumora window({});
        window.ReplaceFileList({fixture.Red, CopyName(fixture.Red), fixture.NotAPicture});
        QVERIFY(WaitUntilIdle(window));
        QString summary;
        test::WhenModal([&](QWidget* modal) {
            summary = qobject_cast<QMessageBox*>(modal)->text();
            test::PressInModal(modal, Qt::Key_Return);
        });
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));
        QTRY_VERIFY(!summary.isEmpty());
        QVERIFY2(summary.startsWith(
                     QStringLiteral("1 picture written, 1 picture skipped, 1 picture not written:")),
                 qPrintable(summary));
        QVERIFY(Contents(CopyName(fixture.Red)) != earlier); // written again from red.png
        QVERIFY(!QFile::exists(CopyName(CopyName(fixture.Red))));
    }

    // Off at each start, whatever the last run chose; it fits its panel; ticked, the question says so.
    void TheNoBackupBoxIsOffAtEachStartAndReachesTheQuestion() {
        TAppFixture fixture;
        {
            TfrmLumora window({fixture.Red});
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QVERIFY(WaitUntilIdle(window));
            QVERIFY(!window.cbNoBackup->isChecked());
            QVERIFY(window.JobOptions().Current().TrashOriginals);
            QVERIFY(window.pReplace->rect().contains(window.cbNoBackup->geometry()));
            QVERIFY(window.cbNoBackup->width() >= window.cbNoBackup->sizeHint().width());
            QVERIFY(!window.cbNoBackup->geometry().intersects(window.lReplaceDesc->geometry()));
            QVERIFY(window.lReplaceDesc->text().contains(QStringLiteral("回收站"))); // the Trash

            window.aReplaceOriginal->trigger();
            QVERIFY(window.cbNoBackup->isEnabled());
            window.cbNoBackup->click();
            QVERIFY(!window.JobOptions().Current().TrashOriginals);
            QVERIFY(window.lReplaceDesc->text().contains(QStringLiteral("并不能还原"))); // cannot be restored
            QPair<int, bool> asked;
            window.ConfirmReplaceOriginals = [&](int pictures, bool trashOriginals) {
                asked = {pictures, trashOriginals};
                return false;
            };
            window.bGo->click();
            QCOMPARE(asked, qMakePair(1, false));
            window.close();
        }
        TfrmLumora again({});
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        QVERIFY(again.rbReplace->isChecked());   // stored
        QVERIFY(!again.cbNoBackup->isChecked()); // not stored
        QVERIFY(again.JobOptions().Current().TrashOriginals);
    }

    // Unticking Resize while the batch is at its second picture changes nothing for the third.
    void AnOptionChangedDuringABatchWaitsForTheNextOne() {
        TAppFixture fixture;
        QStringList pictures;
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage picture(300, 100, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            pictures.append(fixture.Path(QString::fromLatin1(name)));
            QVERIFY(picture.save(pictures.last()));
        }
        TfrmLumora window({});
        window.cmbResize->setCurrentIndex(0); // fit within 150 x 150
        window.ReplaceFileList(pictures);
        QVERIFY(WaitUntilIdle(window));
        QObject::connect(window.iSrc, &TImage32::Changed, window.iSrc, [&] {
            if (window.thrGo->Running() && window.CurrentIndex() == 1 && window.cbResize->isChecked())
                window.cbResize->click();
        });
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));

        QVERIFY(!window.cbResize->isChecked());
        for (const QString& picture : pictures)
            QCOMPARE(QImage(CopyName(picture)).size(), QSize(150, 50));
    }

    // The shown picture's destination was built with Sharpen on, then Sharpen was unticked: Go writes what
    // lumora-batch writes without Sharpen, not the picture built before.
    void GoWritesTheShownPictureWithTheOptionsTakenAtGo() {
        TAppFixture fixture;
        const QString sample = QStringLiteral("exif-org_sony-d700.jpg");
        QStringList copies;
        for (const QString& folder : {QStringLiteral("window"), QStringLiteral("batch")}) {
            QVERIFY(QDir().mkpath(fixture.Path(folder)));
            copies.append(fixture.Path(folder + u'/' + sample));
            QVERIFY(QFile::copy(QStringLiteral(LUMORA_TEST_DATA "/") + sample, copies.last()));
        }
        TfrmLumora window({});
        window.cmbResize->setCurrentIndex(0); // fit within 150 x 150: the kernel makes the pixels
        window.ReplaceFileList({copies[0]});
        QVERIFY(WaitUntilIdle(window));
        window.cbSharpen->click(); // no rebuild follows: the preview keeps its Lanczos kernel
        QVERIFY(!window.AnyWorkerRunning());
        window.bGo->click();
        QVERIFY(WaitUntilIdle(window));

        QProcess batch;
        batch.start(QStringLiteral(LUMORA_BATCH), {"--no-sharpen", "--size", "150", "--quiet", copies[1]});
        QVERIFY(batch.waitForFinished(60000));
        QCOMPARE(batch.exitCode(), 0);
        const QByteArray fromWindow = Contents(CopyName(copies[0]));
        QVERIFY(fromWindow.startsWith("\xFF\xD8"));
        QVERIFY(fromWindow == Contents(CopyName(copies[1])));
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TNoLossTest)
#include "NoLossTest.moc"
