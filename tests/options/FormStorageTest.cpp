// The settings store of the main window: what a close writes, what a show restores and with which effects,
// and the registry's failures.
#include "app/frame/FormStorage.h"

#include "app/controls/ClickLabel.h"
#include "app/previews/Image32.h"
#include "options/StoredJobOptions.h"
#include "tests/app/AppFixture.h"
#include "tests/support/JobOptionsText.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/SamePixels.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <memory>

namespace lumora {

using test::SamePixels;
using test::TAppFixture;
using test::WaitUntilIdle;

namespace {

// The program's part of the store key is the base name of the running test executable, with its
// directory and last suffix cut off. The windows under test find what Store writes under this
// name, so both sides must derive it alike.
QString ProgramName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A registry path, parted by backslashes. StoredValues has to turn these into slashes before
// QSettings can use the path as a group.
QString SectionKey() {
    return StoreKey(ProgramName()) + u'\\' + kStoreSection;
}

// Built from the whole screen, not the part left free by panels: a screen of 800 x 600 gives
// "(800x600)".
QString ScreenSuffix() {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("(%1x%2)").arg(screen.width()).arg(screen.height());
}

// Writes the given values beside those already there and removes none. A test calls it before the
// show that is to restore them. If the key cannot be opened, QVERIFY marks the test as failed but
// returns from this helper alone, so the caller runs on without its values.
void Store(const QList<std::pair<QString, QString>>& values) {
    TRegistry registry(TRegistryRoot::HKEY_CURRENT_USER);
    QVERIFY(registry.OpenKey(SectionKey(), true));
    for (const auto& [name, value] : values)
        registry.WriteString(name, value);
}

// Every value of the section, read from the file itself.
QMap<QString, QString> StoredValues() {
    // An INI file read with QSettings instead of TRegistry, so that a mistake shared by the
    // registry's reading and writing does not hide itself.
    QSettings file(TRegistry::RootFileName(TRegistryRoot::HKEY_CURRENT_USER), QSettings::IniFormat);
    // QSettings parts nested groups at slashes; with the backslashes kept, the whole path would be
    // taken for the name of a single group.
    file.beginGroup(SectionKey().replace(u'\\', u'/'));
    QMap<QString, QString> values;
    // childKeys gives the values directly in this group and none of deeper groups. The map sorts
    // them by name, so comparisons do not depend on their order in the file.
    for (const QString& name : file.childKeys())
        values.insert(name, file.value(name).toString());
    return values;
}

// The value an option shows, in the stored encoding.
QString Shown(const TfrmLumora& window, const QString& valueName) {
    // The part before the first underscore is the widget's object name: "cbResize_Checked" looks
    // up cbResize. The name must belong to a widget of the window, since the last line uses the
    // control without testing for null.
    const QWidget* control = window.findChild<QWidget*>(valueName.section(u'_', 0, 0));
    const auto boolean = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    // Check boxes and radio buttons are both abstract buttons, so one cast serves the two kinds of
    // "_Checked" values.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return boolean(button->isChecked());
    // A list with nothing selected gives "-1".
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return QString::number(list->currentIndex());
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    // What is left are the panels. isHidden tells the panel's own state, while isVisible would
    // also be false whenever the window around it is not shown.
    return boolean(!control->isHidden());
}

// The options lumora-batch --settings starts from, beside those of a window on this screen: lumora-batch
// knows no screen.
TJobOptions StoredOnScreen(const TJobOptions& window) {
    // Every field but the two display sizes comes from the store. Those two are copied from the
    // argument, so a comparison with the same argument can fail over stored options alone.
    TJobOptions stored = StoredJobOptions(ProgramName());
    stored.DisplayWidth = window.DisplayWidth;
    stored.DisplayHeight = window.DisplayHeight;
    return stored;
}

} // namespace

// The tests put values into the store, show a window and look at its controls, or work a window
// and read back what it wrote. Each test makes its own TAppFixture before the first Store or
// window: several count on an empty store at the start, and the fixture must outlive the windows,
// because a window can still save in its destructor.
class TFormStorageTest : public QObject {
    Q_OBJECT

  private slots:
    // The window's size comes back at the next start from a value of its own; the twenty-eight values read
    // as a window of the design's size at that place writes them, so an earlier version reads them unchanged.
    void TheSizeIsKeptBetweenStartsInAValueOfItsOwn() {
        TAppFixture fixture;
        QMap<QString, QString> designValues;
        QSize larger;
        {
            // This window is never resized, so what it stores is the measure for the design's
            // size. It is gone before the next one opens.
            TfrmLumora window({});
            window.show();
            larger = window.minimumSize() + QSize(150, 80); // within the test screen's 800 x 600
            QVERIFY(window.close());
            designValues = StoredValues();
            // Taken out here and again from the second set below, so that the two maps can be
            // compared whole without the one value meant to differ.
            designValues.remove(QStringLiteral("WindowSize"));
        }
        {
            // Starts from what the first window stored, then grows by 150 x 80 before its close.
            TfrmLumora window({});
            window.show();
            window.resize(larger);
            QVERIFY(window.close());
        }
        QMap<QString, QString> values = StoredValues();
        // take returns the value and removes it from the map, which leaves the other values for
        // the next comparison.
        QCOMPARE(values.take(QStringLiteral("WindowSize")),
                 QStringLiteral("%1,%2").arg(larger.width()).arg(larger.height()));
        // NormPos is among these, so its rectangle must still have the design's width and height
        // although the window was larger when it closed.
        QCOMPARE(values, designValues);
        {
            TfrmLumora window({});
            window.show();
            QCOMPARE(window.size(), larger);
            QCOMPARE(window.pos(), QPoint(87, 136));
        }
    }

    // A size below the design's gives the design's, one larger than the screen is cut to the screen's room,
    // and one that is no size is passed over.
    void AStoredSizeIsKeptWithinTheDesignAndTheScreen_data() {
        // screenSized picks the expected size: true for the screen's available room, false for the
        // window's minimum size, which is the design's. Three of the four rows expect the design's
        // size, one because its value is too small and two because theirs cannot be read as a
        // size.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("screenSized");
        QTest::newRow("smaller than the design") << "100,100" << false;
        QTest::newRow("larger than the screen") << "99999,99999" << true;
        QTest::newRow("not a size") << "wide" << false;
        QTest::newRow("three numbers") << "700,500,3" << false;
    }
    void AStoredSizeIsKeptWithinTheDesignAndTheScreen() {
        QFETCH(QString, stored);
        QFETCH(bool, screenSized);
        TAppFixture fixture;
        Store({{"WindowSize", stored}});
        TfrmLumora window({});
        window.show();
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        // expandedTo takes the larger of each dimension, so on a screen with less room than the
        // design needs the expected size is still the minimum and not the screen's.
        QCOMPARE(window.size(), screenSized ? screen.expandedTo(window.minimumSize()) : window.minimumSize());
    }

    void AFirstRunShowsTheDesignAndItsCloseWritesAllTwentyEightValuesAndItsSize() {
        TAppFixture fixture;
        {
            TfrmLumora window({});
            window.show();
            QVERIFY(window.cbEnhanceColors->isChecked() && !window.cbWatermark->isChecked());
            QCOMPARE(window.pos(), QPoint(87, 136));
            QVERIFY(StoredValues().isEmpty()); // the show writes no value

            QVERIFY(window.close());
            // NormPos holds left, top, right and bottom of the frame, with the right edge as left
            // plus width: a frame 600 wide at 87 gives 687. WindowSize holds the size without the
            // frame.
            const QSize frame = window.frameGeometry().size();
            const QString normal =
                QStringLiteral("87,136,%1,%2").arg(87 + frame.width()).arg(136 + frame.height());
            const QString minMax = QStringLiteral("-1,-1,-1,-1");
            // The place is written twice, under a name with the screen's size and under the plain
            // name; RestoresThePlace shows how a start chooses between them. The values are
            // spelled out here and not asked of the window, so a changed name, encoding or design
            // default fails this test.
            const QMap<QString, QString> expected = {
                {"FormVersion", "0"},
                {"Flags", "0"},
                {"ShowCmd", "1"},
                {"PixelsPerInch", "96"},
                {"MinMaxPos" + ScreenSuffix(), minMax},
                {"MinMaxPos", minMax},
                {"NormPos" + ScreenSuffix(), normal},
                {"NormPos", normal},
                {"Visible", "0"},
                {"cbEnhanceColors_Checked", "True"},
                {"cbSharpen_Checked", "True"},
                {"cbResize_Checked", "True"},
                {"cbWatermark_Checked", "False"},
                {"rbCreateCopy_Checked", "True"},
                {"rbReplace_Checked", "False"},
                {"cmbWatermark_ItemIndex", "3"},
                {"cmbLocation_ItemIndex", "5"},
                {"eCustomWatermark_Text", "自定义水印文本"},
                {"cmbResize_ItemIndex", "2"},
                {"eWidth_Text", "900"},
                {"eHeight_Text", "900"},
                {"rbNameDiff_Checked", "True"},
                {"rbPlaceFolder_Checked", "False"},
                {"ePrefix_Text", ""},
                {"ePostfix_Text", "-lumora"},
                {"ePlaceFolder_Text", "Lumora"},
                {"pnCustomSize_Visible", "False"},
                {"pnCustomText_Visible", "False"},
                {"WindowSize", QStringLiteral("%1,%2").arg(window.width()).arg(window.height())},
            };
            // Compares the whole section, so a value too many fails as well as one missing or
            // wrong.
            QCOMPARE(StoredValues(), expected);
        }
        // The close saved: the destruction wrote nothing more.
        QCOMPARE(StoredValues().value("Visible"), QStringLiteral("0"));
    }

    // Three lives of a window: never shown, closed without a show, and shown but destroyed without
    // a close. The first two must leave the store empty, since without a show nothing was restored
    // that would be worth saving.
    void SavesAtDestructionOnlyWhenNoCloseSavedAndNeverWithoutAShow() {
        TAppFixture fixture;
        { TfrmLumora neverShown({}); }
        QVERIFY(StoredValues().isEmpty());
        {
            TfrmLumora closedUnshown({});
            closedUnshown.close();
        }
        QVERIFY(StoredValues().isEmpty());
        {
            // No close is requested here, so the values checked below can come from the
            // destruction alone.
            TfrmLumora window({});
            window.show();
            window.ePostfix->setText(QStringLiteral("-kept"));
        }
        // "1" marks a save made while the window was still up; a save by close writes "0", as the
        // first-run test expects.
        QCOMPARE(StoredValues().value("Visible"), QStringLiteral("1"));
        QCOMPARE(StoredValues().value("ePostfix_Text"), QStringLiteral("-kept"));
    }

    void EveryCloseRequestSavesAgain() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        window.close();
        window.show();
        // Set after the second show, so the first close cannot have stored it: finding it proves
        // that the second close saved too.
        window.ePrefix->setText(QStringLiteral("  web_ "));
        window.close();
        QCOMPARE(StoredValues().value("ePrefix_Text"), QStringLiteral("web_")); // trimmed when written
    }

    // A close refused while a worker runs has saved; the close that follows when the worker ends saves again.
    void ACloseThatWaitsForAWorkerSavesAtBothRequests() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        window.show();
        // Lets the work on the opened picture end first, so the worker seen below belongs to the
        // rebuild.
        QVERIFY(WaitUntilIdle(window));
        window.ePostfix->setText(QStringLiteral("-first"));
        window.RequestRebuild();
        // A precondition of the test: with no worker running, the close would be accepted at once
        // and nothing would be left to wait for.
        QVERIFY(window.AnyWorkerRunning());
        QVERIFY(!window.close());
        QCOMPARE(StoredValues().value("ePostfix_Text"), QStringLiteral("-first"));
        // Changed after the refused close and before the event loop runs again in QTRY_VERIFY, so
        // "-second" can reach the store through the later save alone.
        window.ePostfix->setText(QStringLiteral("-second"));
        // No second call of close is made here. QTRY_VERIFY runs the event loop until the
        // postponed close has hidden the window, or fails when its time is up.
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(StoredValues().value("ePostfix_Text"), QStringLiteral("-second"));
    }

    // Each row stores one value and gives what the control must show afterwards, in the encoding
    // of Shown. Most rows store something whose result differs from the design's, so that a value
    // passed over cannot look like one restored.
    void RestoresEachValueByItsRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("false in small letters") << "cbResize_Checked"
                                                << "false"
                                                << "False";
        // The design has Resize checked. "0" is neither True nor False and so leaves it checked,
        // where reading it as a number would uncheck it.
        QTest::newRow("0 is not a Boolean") << "cbResize_Checked"
                                            << "0"
                                            << "True";
        QTest::newRow("any letter case, blanks around") << "cbWatermark_Checked"
                                                        << " tRUE "
                                                        << "True";
        QTest::newRow("a text loses blanks around it") << "ePostfix_Text"
                                                       << " -x "
                                                       << "-x";
        // The tab and the line end go, while the blank inside "Out put" stays.
        QTest::newRow("and control characters") << "ePlaceFolder_Text"
                                                << "\tOut put\r\n"
                                                << "Out put";
        // An empty text is a value like others and replaces the design's "-lumora"; it does not
        // count as missing.
        QTest::newRow("an empty text") << "ePostfix_Text"
                                       << ""
                                       << "";
        // A word gives index 0, not the design's 2, so unreadable numbers are treated differently
        // from unreadable Booleans, which keep the design's state.
        QTest::newRow("a word for an index") << "cmbResize_ItemIndex"
                                             << "big"
                                             << "0";
        // The design selects 5, the last item. An index of 6 clears the selection; it is neither
        // cut to 5 nor passed over.
        QTest::newRow("an index outside the list") << "cmbLocation_ItemIndex"
                                                   << "6"
                                                   << "-1";
        QTest::newRow("a panel shown") << "pnCustomText_Visible"
                                       << "True"
                                       << "True";
    }

    void RestoresEachValueByItsRules() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TAppFixture fixture;
        Store({{name, stored}});
        TfrmLumora window({});
        window.show();
        QCOMPARE(Shown(window, name), shown);
    }

    // The custom-size fields follow their own value, not the restored index.
    void TheCustomFieldsFollowTheirOwnValue() {
        TAppFixture fixture;
        // Both directions are tried: one panel is stored as hidden, the other as shown.
        Store({{"cmbResize_ItemIndex", "4"},
               {"pnCustomSize_Visible", "False"},
               {"cmbWatermark_ItemIndex", "1"},
               {"pnCustomText_Visible", "True"}});
        TfrmLumora window({});
        window.show();
        // Shows that the index was restored at all; otherwise a hidden panel could simply be the
        // design's untouched state.
        QCOMPARE(window.cmbResize->currentIndex(), 4);
        QVERIFY(window.pnCustomSize->isHidden());
        QVERIFY(!window.pnCustomText->isHidden());
    }

    // A restored value that differs runs the handler of that change; one equal to the design runs nothing.
    void OnlyAChangedValueRunsItsHandler() {
        TAppFixture fixture;
        // Both values are the design's own, so restoring them changes no control.
        Store({{"ePostfix_Text", "-lumora"}, {"rbNameDiff_Checked", "True"}});
        {
            TfrmLumora unchanged({});
            unchanged.show();
            QCOMPARE(unchanged.lFileNameDst->text(), QString()); // the copy summary was never refreshed
            unchanged.hide();
        }
        // Stored after the first window is gone, so that nothing it saves can replace these
        // values.
        Store({{"ePostfix_Text", "-small"}, {"cbWatermark_Checked", "True"}, {"cmbLocation_ItemIndex", "0"}});
        TfrmLumora changed({});
        changed.show();
        QCOMPARE(changed.lFileNameDst->text(), QStringLiteral("<file name>-small.jpg"));
        QVERIFY(changed.aAddWatermark->isChecked());
        QVERIFY(changed.lWatermarkEx->font().bold()); // the select handler of Add watermark ran
        // Index 0 was restored, but the caption must not name that place (左上, top left) yet.
        QVERIFY(!changed.lWatermark->Caption().contains(
            QStringLiteral("左上"))); // a list's selection refreshes nothing
    }

    void RestoredOutputModeChecksItsActionAndUnchecksTheOther() {
        TAppFixture fixture;
        Store({{"rbCreateCopy_Checked", "False"}, {"rbReplace_Checked", "True"}});
        TfrmLumora window({});
        window.show();
        QVERIFY(window.rbReplace->isChecked() && !window.rbCreateCopy->isChecked());
        // The actions are checked apart from the radio buttons because they hold a state of their
        // own that must follow the restored one.
        QVERIFY(window.aReplaceOriginal->isChecked() && !window.aCreateCopy->isChecked());
        QVERIFY(window.JobOptions().Current().Output == TOutputMode::ReplaceOriginal);
    }

    // Values edited by hand can uncheck both buttons of a pair; the design's choice comes back, so no batch
    // writes over its sources without the question of Replace original.
    void APairLeftWithoutAChoiceFallsBackToTheDesigns() {
        TAppFixture fixture;
        Store({{"rbCreateCopy_Checked", "False"},
               {"rbReplace_Checked", "False"},
               {"rbNameDiff_Checked", "False"},
               {"rbPlaceFolder_Checked", "False"}});
        TfrmLumora window({});
        window.show();
        QVERIFY(window.rbCreateCopy->isChecked() && !window.rbReplace->isChecked());
        QVERIFY(window.aCreateCopy->isChecked() && !window.aReplaceOriginal->isChecked());
        QVERIFY(window.rbNameDiff->isChecked() && !window.rbPlaceFolder->isChecked());
        const TJobOptions options = window.JobOptions().Current();
        QVERIFY(options.Output == TOutputMode::CreateCopy && options.Naming == TCopyNaming::OtherName);
        // The close writes the choice that came back, so the store no longer holds a pair without
        // one.
        QVERIFY(window.close());
        QCOMPARE(StoredValues().value("rbCreateCopy_Checked"), QStringLiteral("True"));
    }

    void AVersionBelowZeroRestoresNothingAndTheNextCloseSaves() {
        TAppFixture fixture;
        // The other values are well formed and would be restored under version 0: the place is a
        // proper rectangle and the pixels per inch match. The version alone keeps them out.
        Store({{"FormVersion", "-1"},
               {"cbResize_Checked", "False"},
               {"NormPos", "300,200,900,600"},
               {"PixelsPerInch", "96"}});
        TfrmLumora window({});
        window.show();
        QVERIFY(window.cbResize->isChecked());
        QCOMPARE(window.pos(), QPoint(87, 136));
        QVERIFY(window.close());
        QCOMPARE(StoredValues().value("FormVersion"), QStringLiteral("0"));
        QCOMPARE(StoredValues().value("cbResize_Checked"), QStringLiteral("True"));
    }

    // Each row stores a place under sizedName and another under the plain NormPos. The columns
    // hold left, top, right and bottom, and the expected point is the window's position;
    // QPoint(87, 136) is the design's.
    void RestoresThePlace_data() {
        QTest::addColumn<QString>("sizedName");
        QTest::addColumn<QString>("sized");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("pixelsPerInch");
        QTest::addColumn<QPoint>("place");
        const QString current = QStringLiteral("NormPos") + ScreenSuffix();
        // Both places are usable, and the one for this screen's size wins over the plain one.
        QTest::newRow("this screen's size") << current << "150,100,745,500"
                                            << "10,10,605,410"
                                            << "96" << QPoint(150, 100);
        // No screen here measures 1 x 1, so that value is not looked up and the plain place
        // serves.
        QTest::newRow("a changed screen size") << "NormPos(1x1)"
                                               << "150,100,745,500"
                                               << "10,10,605,410"
                                               << "96" << QPoint(10, 10);
        QTest::newRow("an empty text for this size") << current << ""
                                                     << "10,10,605,410"
                                                     << "96" << QPoint(10, 10);
        // A place saved at 120 pixels per inch is not used on a screen of 96; it is dropped, not
        // scaled.
        QTest::newRow("other pixels per inch") << current << "150,100,745,500"
                                               << ""
                                               << "120" << QPoint(87, 136);
        // Each coordinate stands for itself: "x" falls back to the design's left of 87, while the
        // top of 100 is taken in spite of the blank before it.
        QTest::newRow("words that are no numbers") << current << "x, 100, 745, 500"
                                                   << ""
                                                   << "96" << QPoint(87, 100);
        // Left and right are both 150, so the rectangle has no width and the whole place is passed
        // over, its valid top included.
        QTest::newRow("no rectangle") << current << "150,100,150,500"
                                      << ""
                                      << "96" << QPoint(87, 136);
    }

    void RestoresThePlace() {
        QFETCH(QString, sizedName);
        QFETCH(QString, sized);
        QFETCH(QString, plain);
        QFETCH(QString, pixelsPerInch);
        QFETCH(QPoint, place);
        TAppFixture fixture;
        Store({{sizedName, sized}, {"NormPos", plain}, {"PixelsPerInch", pixelsPerInch}});
        TfrmLumora window({});
        window.show();
        QCOMPARE(window.pos(), place);
    }

    // A window moved, closed and opened again comes back where it was, and its next close stores the very
    // rectangle the last one stored: what is saved and what is restored describe the same thing.
    void AMovedWindowComesBackExactlyWhereItWas() {
        TAppFixture fixture;
        QMap<QString, QString> saved;
        {
            TfrmLumora window({});
            window.show();
            window.move(300, 280);
            QVERIFY(window.close());
            saved = StoredValues();
        }
        // Two rounds, each compared with the first save. If saving and restoring differed, say by
        // the height of a title bar, the window would creep a little further at every start.
        for (int reopening = 0; reopening < 2; ++reopening) {
            TfrmLumora window({});
            window.show();
            QCOMPARE(window.pos(), QPoint(300, 280));
            QVERIFY(window.close());
            QCOMPARE(StoredValues(), saved);
        }
    }

    void AWindowNoScreenShowsComesOntoTheScreen() {
        TAppFixture fixture;
        // A proper rectangle, 600 wide and 400 high, but wholly to the left of and above the
        // screen, as after a second screen was taken away.
        Store({{"NormPos", "-5000,-4000,-4400,-3600"}, {"PixelsPerInch", "96"}});
        TfrmLumora window({});
        window.show();
        // Asks just for some overlap with the screen and leaves open where the window lands.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(window.frameGeometry()));
    }

    void AMinimisedShowCommandMinimisesAfterTheShow() {
        TAppFixture fixture;
        Store({{"ShowCmd", "2"}});
        TfrmLumora window({});
        window.show();
        // The window is minimised some time after show returns, so the test has to let events run.
        QTRY_VERIFY(window.isMinimized());
        QVERIFY(window.close());
        // A normal window stores "1"; the minimised state is kept for the next start.
        QCOMPARE(StoredValues().value("ShowCmd"), QStringLiteral("2"));
    }

    // A restored Enhance colors runs its handler, which rebuilds the destination of the command line's
    // picture.
    void RestoredEnhanceColorsRebuildsTheCommandLinesPicture() {
        TAppFixture fixture;
        // The channels span little of their range: red runs from 100 to 131, green from 110 to
        // 125, and blue stays at 120. Enhance colors therefore has something to stretch and
        // visibly changes the picture.
        QImage narrow(64, 16, QImage::Format_RGB32);
        for (int x = 0; x < narrow.width(); ++x)
            for (int y = 0; y < narrow.height(); ++y)
                narrow.setPixel(x, y, qRgb(100 + x / 2, 110 + y, 120));
        const QString path = fixture.Path(QStringLiteral("narrow.png"));
        QVERIFY(narrow.save(path));

        Store({{"cbEnhanceColors_Checked", "True"}});
        {
            TfrmLumora stretched({path});
            stretched.show();
            QVERIFY(WaitUntilIdle(stretched));
            // The counterpart to the last check: with the option on, this picture does change, so
            // equal pixels below mean that the option was off and not that it has no effect here.
            QVERIFY(!SamePixels(stretched.iSrc->Bitmap(), stretched.iDst->Bitmap()));
            stretched.hide();
        }
        // Stored once the first window is destroyed, since a window that was shown but not closed
        // can save in its destructor and would write True over this. False differs from the
        // design, so its handler has to run.
        Store({{"cbEnhanceColors_Checked", "False"}});
        TfrmLumora window({path});
        window.show();
        QVERIFY(WaitUntilIdle(window));
        // Makes sure a picture was loaded, so that the comparison below does not pass on two empty
        // bitmaps.
        QVERIFY(!window.iSrc->Bitmap().Empty());
        QVERIFY(SamePixels(window.iSrc->Bitmap(), window.iDst->Bitmap()));
    }

    void RegistryFailuresGoToTheErrorBoxAndTheWindowGoesOn() {
        TAppFixture fixture;
        const QString file = TRegistry::RootFileName(TRegistryRoot::HKEY_CURRENT_USER);
        {
            // The file cannot be written: the show reports it, restores nothing and so saves nothing.
            QVERIFY(QDir().mkpath(file));
            // A folder now stands where the settings file belongs, so the file cannot be created.
            // The catcher must exist before the show, which brings up the box.
            lumora::test::TMessageBoxCatcher boxes;
            TfrmLumora window({});
            window.show();
            QVERIFY(window.isVisible());
            QTRY_COMPARE(boxes.Texts, QStringList{"Failed to create key " + StoreKey(ProgramName()) + "."});
            QVERIFY(window.close());
            // Still the one box from the show: the close tried no save and so reported no second
            // failure.
            QCOMPARE(boxes.Texts.size(), 1);
            // Clears the way for the second half, in which the show must succeed and the close
            // fail.
            QVERIFY(QDir(file).removeRecursively());
        }
        lumora::test::TMessageBoxCatcher boxes;
        TfrmLumora window({});
        window.show();
        QVERIFY(QDir().mkpath(file)); // the file becomes unwritable while the window is open
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        // Compared without waiting, as the box has come and gone by the time close returns. The
        // failed save did not stop the window from closing.
        QCOMPARE(boxes.Texts, QStringList{"Failed to create key " + StoreKey(ProgramName()) + "."});
    }

    // What the window stores is what it restores, and what lumora-batch --settings starts from.
    void StoredOptionsComeBackInTheWindowAndInLumoraBatch() {
        TAppFixture fixture;
        TJobOptions chosen;
        {
            TfrmLumora window({});
            window.show();
            // click flips the state, so against the design Sharpen goes off and Watermark comes
            // on.
            window.cbSharpen->click();
            window.cbWatermark->click();
            window.cmbWatermark->setCurrentIndex(5);
            window.eCustomWatermark->setText(QStringLiteral("© 2026 "));
            window.cmbLocation->setCurrentIndex(1);
            window.cmbResize->setCurrentIndex(4);
            window.eWidth->setText(QStringLiteral("1200"));
            window.rbReplace->click();
            window.rbPlaceFolder->setChecked(true);
            window.ePlaceFolder->setText(QStringLiteral("out"));
            window.ePrefix->setText(QStringLiteral("p_"));
            // Read while the window is open, so these are the options a batch would have used and
            // not ones taken from the store.
            chosen = window.JobOptions().Current();
            chosen.CustomWatermark = "© 2026"; // stored without the trailing blank
            QVERIFY(window.close());
        }
        TfrmLumora restored({});
        restored.show();
        QCOMPARE(restored.JobOptions().Current(), chosen);
        // Reads what the first window's close wrote; the restored window is still open and has
        // saved nothing yet.
        QCOMPARE(StoredOnScreen(chosen), chosen);
    }

    void LumoraBatchStartsFromTheDesignWithNothingStored() {
        TAppFixture fixture;
        QCOMPARE(StoredJobOptions(ProgramName()), TJobOptions());
        // lumora-batch follows the same rule as the window: a version below zero voids the other
        // values, so Sharpen stays at its default despite the stored False.
        Store({{"FormVersion", "-1"}, {"cbSharpen_Checked", "False"}});
        QCOMPARE(StoredJobOptions(ProgramName()), TJobOptions());
    }

    // A list stored with no item selected means the same to the window and to lumora-batch.
    void ListsWithoutASelectionMeanTheSameInTheWindowAndInLumoraBatch() {
        TAppFixture fixture;
        // No item selected is a state of its own and not the design's choice: the size then reads
        // as Screen, and the watermark's kind and place as Unknown.
        Store({{"cmbResize_ItemIndex", "-1"},
               {"cmbWatermark_ItemIndex", "-1"},
               {"cmbLocation_ItemIndex", "-1"}});
        TfrmLumora window({});
        window.show();
        const TJobOptions shown = window.JobOptions().Current();
        QVERIFY(shown.Size == TSizeChoice::Screen);
        QVERIFY(shown.WatermarkKind == TWatermarkKind::Unknown);
        QVERIFY(shown.WatermarkPlace == TWatermarkPlace::Unknown);
        QCOMPARE(StoredOnScreen(shown), shown);
    }
};

} // namespace lumora

// Runs the private slots as tests, those with a "_data" partner once per row. The class is
// declared in a source file, so its meta-object code has to be included below.
QTEST_MAIN(lumora::TFormStorageTest)
#include "FormStorageTest.moc"
