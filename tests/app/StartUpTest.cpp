// Start-up: the caption's version, the machine-wide "RootDir" value, and the window of the design.
#include "AppFixture.h"
#include "app/frame/WindowCaption.h"
#include "app/frame/udmMain.h"
#include "platform/Registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace lumora {

using test::TAppFixture;
using test::WaitUntilIdle;

// Builds the main window afresh in one test after another and checks what it offers before the
// user has done much: geometry, starting options, menus, keyboard paths and accessible names.
// Apart from the caption test, which needs no window, the tests declare a TAppFixture first and
// the window second, so the window is destroyed while the fixture still exists. Tests that only
// read properties leave the window unshown; those that send keys to it show it and wait until it
// is active. A failed QVERIFY or QCOMPARE returns from its slot at once, so later lines may rely
// on earlier checks.
class TStartUpTest : public QObject {
    Q_OBJECT

  private slots:
    // The program is passed as a path, so the version comes from the file named and not from the
    // running process. Both macros have to expand to string literals, because QStringLiteral and
    // the joining with "Lumora v" happen at compile time. The test's own executable serves as the
    // program without a version.
    void TheCaptionCarriesTheVersionOfTheNamedProgram() {
        const TdmMain dmMain;
        QCOMPARE(WindowCaption(dmMain, QStringLiteral(LUMORA_VERSION_PROBE)), QStringLiteral("Lumora v10.0"));
        QCOMPARE(WindowCaption(dmMain, QStringLiteral(LUMORA_EXECUTABLE)),
                 QStringLiteral("Lumora v" LUMORA_SHORT_VERSION));
        // A program without a version record leaves the caption ending in " v".
        QCOMPARE(WindowCaption(dmMain, QCoreApplication::applicationFilePath()), QStringLiteral("Lumora v"));
    }

    // The value is read right after the constructor, with no show() and no event loop in between,
    // so it has to be written by the time the constructor returns.
    void RecordsTheProgramFolderMachineWide() {
        TAppFixture fixture;
        TfrmLumora window({});
        TRegistry registry(TRegistryRoot::HKEY_LOCAL_MACHINE);
        QVERIFY(registry.OpenKey(QStringLiteral("\\SOFTWARE\\Lumora"), false));
        QCOMPARE(registry.ReadString(QStringLiteral("RootDir")), QCoreApplication::applicationDirPath());
        // The folder is stored without a closing slash, so whoever joins a file name to it has to
        // add one.
        QVERIFY(!registry.ReadString(QStringLiteral("RootDir")).endsWith(u'/'));
    }

    // Without the right to write the machine hive nothing is said and the start goes on.
    void StartsWhenTheMachineHiveCannotBeWritten() {
        TAppFixture fixture;
        // The hive is pointed at an ordinary empty file. The temporary QFile closes it at the end
        // of its statement, and the switch has to come before the window is built, because the
        // constructor is what writes to the machine hive.
        const QString blocker = fixture.Path(QStringLiteral("blocker"));
        QFile(blocker).open(QIODevice::WriteOnly);
        fixture.UseMachineHive(blocker);

        TfrmLumora window({fixture.Red});
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.lFilesInfo->text(), QStringLiteral("1 of 1 pictures"));
        QVERIFY(window.acceptDrops());
    }

    // The window is never shown here, so these are the places the constructor alone gives.
    void TheWindowHasTheDesignsPlaces() {
        TAppFixture fixture;
        TfrmLumora window({});
        QCOMPARE(window.centralWidget()->size(), QSize(595, 366));
        QCOMPARE(window.size(), window.minimumSize()); // the design's size is the smallest
        QCOMPARE(window.pos(), QPoint(87, 136));

        // Places are relative to each control's parent, not to the window. That is why iDst stands
        // at (0, 0): it fills its panel pDst, which itself lies at (383, 63) with the same 192 x
        // 169 size.
        const struct {
            const char* Name;
            QRect Place;
        } places[] = {
            {"pTitle", {0, 0, 595, 41}},         {"cbEnhanceColors", {35, 48, 14, 17}},
            {"cbWatermark", {35, 132, 14, 17}},  {"rbReplace", {35, 248, 134, 17}},
            {"iResize", {12, 97, 16, 16}},       {"pSrc", {174, 63, 192, 170}},
            {"iDst", {0, 0, 192, 169}},          {"pbDst", {383, 234, 194, 12}},
            {"sbRight", {344, 247, 25, 25}},     {"lFilesInfo", {200, 251, 145, 15}},
            {"pCreateCopy", {12, 279, 405, 82}}, {"eCustomWatermark", {48, 0, 206, 21}},
            {"bGo", {424, 336, 75, 25}},         {"bCancel", {512, 336, 75, 25}},
        };
        // findChild searches nested panels too. The null check comes first because the geometry is
        // read through the pointer, and it reports the missing control by name.
        for (const auto& control : places) {
            const QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(control.Name));
            QVERIFY2(widget, control.Name);
            QCOMPARE(widget->geometry(), control.Place);
        }
        QCOMPARE(window.pbSrc->maximum(), 130);
        QCOMPARE(window.pbDst->maximum(), 100);
        // The test chooses nothing itself, so these are the starting selections. Indexes count
        // from zero: 5 is the sixth location.
        QCOMPARE(window.cmbResize->currentIndex(), 2);
        QCOMPARE(window.cmbWatermark->currentIndex(), 3);
        QCOMPARE(window.cmbLocation->currentIndex(), 5);
        QCOMPARE(window.font().pixelSize(), 12);
        QCOMPARE(window.bGo->text(), QStringLiteral("执行"));
        QVERIFY(!window.bGo->isEnabled());
        QCOMPARE(window.lFilesInfo->text(), QStringLiteral("0 至 0 图片"));
        // isHidden() is asked because the window was never shown: isVisible() would be false for
        // every control in it, whether or not it had been hidden on purpose.
        QVERIFY(window.pbSrc->isHidden() && window.pbDst->isHidden());
    }

    // The previews share the room gained; the option column and the detail panels keep their places and
    // sizes, the row under the previews follows the bottom edge, the buttons the bottom-right corner.
    void ALargerWindowGivesItsRoomToThePreviews() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        // The odd 301 makes the sharing of the width visible. Each preview gains 150, so pSrc goes
        // from 192 to 342 wide and pDst moves from x 383 to 533; the pixel left over widens the
        // margin at the right. The buttons move by the full amount, bGo from (424, 336) to (725,
        // 436).
        window.resize(window.minimumSize() + QSize(301, 100));
        // A resize may arrive through the event loop, so this polls until the central widget has
        // 595 + 301 by 366 + 100. The places below are then read without further waiting.
        QTRY_COMPARE(window.centralWidget()->size(), QSize(896, 466));

        const struct {
            const char* Name;
            QRect Place;
        } places[] = {
            {"pTitle", {0, 0, 896, 41}},
            {"cbEnhanceColors", {35, 48, 14, 17}},
            {"rbReplace", {35, 248, 134, 17}},
            {"Panel2", {41, 65, 2, 208}},
            {"lFileNameSrc", {176, 48, 343, 13}},
            {"lFileNameDst", {534, 48, 343, 13}},
            {"pSrc", {174, 63, 342, 270}},
            {"iSrc", {0, 0, 342, 270}},
            {"pDst", {533, 63, 342, 269}},
            {"iDst", {0, 0, 342, 269}},
            {"lStartHint", {174, 63, 702, 270}},
            {"pbSrc", {174, 334, 344, 12}},
            {"pbDst", {533, 334, 344, 12}},
            {"sbLeft", {176, 347, 25, 25}},
            {"sbRight", {494, 347, 25, 25}},
            {"lFilesInfo", {200, 351, 295, 15}},
            {"Panel3", {8, 372, 878, 2}},
            {"pCreateCopy", {12, 379, 405, 82}},
            {"pEnhanceColors", {12, 379, 409, 81}},
            {"bGo", {725, 436, 75, 25}},
            {"bCancel", {813, 436, 75, 25}},
        };
        for (const auto& control : places) {
            const QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(control.Name));
            QVERIFY2(widget, control.Name);
            QCOMPARE(widget->geometry(), control.Place);
        }
        // Down to the design's size, the design's places come back.
        window.resize(window.minimumSize());
        // Going back shows that the halved pixel leaves no trace: pDst has to return to exactly x
        // 383 and width 192. The wait is on this panel, and the button is read once it has
        // arrived.
        QTRY_COMPARE(window.pDst->geometry(), QRect(383, 63, 192, 169));
        QCOMPARE(window.bGo->geometry(), QRect(424, 336, 75, 25));
    }

    void ActionsDriveTheirControlsAndMenuItems() {
        TAppFixture fixture;
        TfrmLumora window({});
        // Each row ties an action to its button and gives the state both must start in, so a pair
        // that starts out of step fails in the loop.
        const struct {
            QAction* Action;
            QAbstractButton* Control;
            bool Checked;
        } options[] = {
            {window.aEnhanceColors, window.cbEnhanceColors, true},
            {window.aSharpen, window.cbSharpen, true},
            {window.aResize, window.cbResize, true},
            {window.aAddWatermark, window.cbWatermark, false},
            {window.aCreateCopy, window.rbCreateCopy, true},
            {window.aReplaceOriginal, window.rbReplace, false},
        };
        for (const auto& option : options) {
            QCOMPARE(option.Action->isChecked(), option.Checked);
            QCOMPARE(option.Control->isChecked(), option.Checked);
        }
        QCOMPARE(window.rbCreateCopy->text(), QStringLiteral("创建副本"));

        // A menu choice moves the control, a click on the control moves the action.
        window.aAddWatermark->trigger();
        QVERIFY(window.cbWatermark->isChecked());
        window.cbWatermark->click();
        QVERIFY(!window.aAddWatermark->isChecked());
        // The watermark has gone off, on by the menu, and off by the click. The job options are
        // read from the window at this moment and must follow the last change.
        QVERIFY(!window.JobOptions().Current().Watermark);

        // The output modes are a radio pair; choosing the checked one leaves it checked.
        window.rbReplace->click();
        QVERIFY(window.aReplaceOriginal->isChecked() && !window.aCreateCopy->isChecked());
        QVERIFY(!window.rbCreateCopy->isChecked());
        QVERIFY(window.JobOptions().Current().Output == TOutputMode::ReplaceOriginal);
        // Triggering the action that is already checked must not uncheck it, as it would for an
        // independent checkable action; otherwise neither output mode would be chosen.
        window.aReplaceOriginal->trigger();
        QVERIFY(window.rbReplace->isChecked());

        // A disabled action runs nothing from its button.
        QVERIFY(!window.aRight->isEnabled());
        QVERIFY(!window.sbRight->isEnabled());
    }

    void TheMainMenuHasItsItemsAndShortcuts() {
        TAppFixture fixture;
        TfrmLumora window({});
        const QList<QAction*> menus = window.menuBar()->actions();
        // The count is checked before the entries are indexed, since a failure here returns before
        // menus[2] could be out of range. The other two menus are handled the same way.
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus[0]->text(), QStringLiteral("&Lumora"));
        QCOMPARE(menus[1]->text(), QStringLiteral("选项(&O)"));
        QCOMPARE(menus[2]->text(), QStringLiteral("帮助(&H)"));

        const QList<QAction*> file = window.Lumora1->actions();
        QCOMPARE(file.size(), 8);
        QCOMPARE(file[0], window.aOpenPicture);
        QVERIFY(file[1]->isSeparator());
        QCOMPARE(file[2], window.Go1);
        QCOMPARE(window.Go1->shortcut(), QKeySequence(Qt::Key_Return));
        QVERIFY(file[3]->isSeparator());
        // The item that goes back reads "previous picture", the one that goes on "next picture".
        QCOMPARE(file[4], window.aLeft);
        QCOMPARE(window.aLeft->text(), QStringLiteral("上一张图片"));
        QCOMPARE(window.aRight->text(), QStringLiteral("下一张图片"));
        QCOMPARE(window.aLeft->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Left));
        QCOMPARE(file[5], window.aRight);
        QCOMPARE(window.aRight->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Right));
        QVERIFY(file[6]->isSeparator());
        QCOMPARE(file[7]->text(), QStringLiteral("退出"));

        const QList<QAction*> options = window.Options1->actions();
        QCOMPARE(options.size(), 7);
        // The separator at index 4 leaves four entries before it and two after it.
        QVERIFY(options[4]->isSeparator());
        for (QAction* option : options)
            QVERIFY(option->isSeparator() || option->isCheckable());
        QCOMPARE(window.aCreateCopy->actionGroup(), window.aReplaceOriginal->actionGroup());

        const QList<QAction*> help = window.Help1->actions();
        QCOMPARE(help.size(), 2);
        QVERIFY(help[0]->isSeparator());
        // By default QMenu hides a separator at the very top of a menu. This menu starts with one,
        // so collapsing has to be off for it to be seen.
        QVERIFY(!window.Help1->separatorsCollapsible());
        QCOMPARE(help[1]->text(), QStringLiteral("关于..."));
    }

    void F10OpensTheFirstMenu() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F10);
        // The menu bar marks its entry at once, while the popup may need the event loop to appear,
        // hence the polling on the next line. The popup is closed at the end so that it is not
        // still open when the window is destroyed.
        QCOMPARE(window.menuBar()->activeAction(), window.Lumora1->menuAction());
        QTRY_VERIFY(window.Lumora1->isVisible());
        window.Lumora1->close();
    }

    // Tab goes from each option row into the fields its panel shows, then on to the next row, so that the
    // keyboard reaches the size list, the custom size and the watermark's lists; then Go and Close.
    void TabReachesEveryPanelFieldAfterItsRow() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Collects the names of the controls passed, beginning with start and ending before
        // bCancel. The limit of 20 steps keeps a broken tab order from looping forever. The first
        // list below has ten names, so that walk did reach bCancel; it passed over bGo, which is
        // disabled while there are no pictures.
        const auto tabFrom = [&](QWidget* start) {
            start->setFocus();
            QStringList visited;
            for (int i = 0; i < 20 && window.focusWidget() != window.bCancel; ++i) {
                visited.append(window.focusWidget()->objectName());
                QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            }
            return visited;
        };
        // The watermark's fields wait for its box, the other output place's field for its choice.
        QCOMPARE(tabFrom(window.cbEnhanceColors),
                 (QStringList{"cbEnhanceColors", "cbSharpen", "cbResize", "cmbResize", "cbWatermark",
                              "rbCreateCopy", "rbNameDiff", "ePrefix", "ePostfix", "ePlaceFolder"}));

        // End picks the last size, which brings up the width and height fields, and Space turns on
        // the watermark, which is off at the start. The second walk must therefore meet controls
        // the first one skipped.
        window.cmbResize->setFocus();
        QTest::keyClick(window.cmbResize, Qt::Key_End); // the custom size
        QTest::keyClick(window.cbWatermark, Qt::Key_Space);
        // Only the first seven stops are compared, as the output controls further on were covered
        // by the first walk.
        QCOMPARE(tabFrom(window.cbResize).mid(0, 7),
                 (QStringList{"cbResize", "eWidth", "eHeight", "cmbResize", "cbWatermark", "cmbWatermark",
                              "cmbLocation"}));
    }

    // Every list shows its captions whole; the watermark's two lists stay side by side.
    void ListsAreWideEnoughForTheirItems() {
        TAppFixture fixture;
        TfrmLumora window({});
        // A combo box works out its size hint from its widest item, so a list at least that wide
        // cuts no caption short.
        for (const QComboBox* list : window.findChildren<QComboBox*>())
            QVERIFY2(list->width() >= list->sizeHint().width(), qPrintable(list->objectName()));
        // right() is the last pixel inside, x + width - 1, so the strict comparisons still allow
        // edges to touch: a list at x 0 and 100 wide ends at 99, which fits a panel 100 wide.
        QVERIFY(window.cmbWatermark->geometry().right() < window.cmbLocation->x());
        QVERIFY(window.cmbLocation->geometry().right() < window.pWatermark->width());
        QVERIFY(window.cmbResize->geometry().right() < window.pResize->width());
    }

    // A screen reader names every control by the caption the user sees beside it or on it.
    void EveryControlHasAName() {
        TAppFixture fixture;
        TfrmLumora window({});
        for (QWidget* control : window.findChildren<QWidget*>()) {
            // Only buttons, combo boxes and line edits are checked; labels, panels and progress
            // bars are passed over.
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control) &&
                !qobject_cast<QLineEdit*>(control))
                continue;
            if (control->objectName().startsWith(QStringLiteral("qt_"))) continue; // Qt's own, named by Qt
            const auto* button = qobject_cast<QAbstractButton*>(control);
            // An explicit accessible name goes first, and a button may fall back on its own text.
            // Combo boxes and line edits have no caption of their own, so without an accessible
            // name they fail.
            const QString name = !control->accessibleName().isEmpty() ? control->accessibleName()
                                 : button                             ? button->text()
                                                                      : QString();
            QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
        }
        QCOMPARE(window.cmbLocation->accessibleName(), QStringLiteral("位置"));
        QCOMPARE(window.sbRight->accessibleName(), QStringLiteral("下一张图片"));
    }

    // No picture is open, so there is no 1:1 or Before view for Esc to leave first, and a single
    // press closes the window.
    void EscapeClosesTheWindow() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!window.isVisible());
    }

    void EnterGoesToGoEvenWhileTheButtonIsDisabled() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int goRequests = 0;
        // Counts how often the menu action fires, not whether a batch runs. The exact count
        // matters: one press of Return must make one request, even if several controls could react
        // to it.
        connect(window.Go1, &QAction::triggered, this, [&] { ++goRequests; });
        QVERIFY(!window.bGo->isEnabled());
        // The key goes to a check box, which reacts to Space and not to Return, so it is left for
        // the shortcut of Go1. That action has to stay enabled although bGo is not.
        QTest::keyClick(window.cbSharpen, Qt::Key_Return);
        QCOMPARE(goRequests, 1);
    }
};

} // namespace lumora

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots. The moc include
// after it is required because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(lumora::TStartUpTest)
#include "StartUpTest.moc"
