// The option column as a user meets it: which option is selected, its highlight and panel, the enabled
// controls, and the ways to each option (icon, name, menu, lists).
#include "AppFixture.h"
#include "app/controls/ClickLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace lumora {

using test::TAppFixture;
using test::WaitUntilIdle;

namespace {

bool Highlighted(const QWidget* name) {
    return name->font().bold() && name->font().underline();
}

// The events of a real double-click: press, release, the double-click in place of the second press, release.
void DoubleClick(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

} // namespace

class TOptionPanelsTest : public QObject {
    Q_OBJECT

  private:
    static QList<QWidget*> Names(const TfrmLumora& window) {
        return {window.lEnhanceColorsEx, window.lSharpenEx,   window.lResizeEx,
                window.lWatermarkEx,     window.rbCreateCopy, window.rbReplace};
    }
    static QList<QWidget*> Panels(const TfrmLumora& window) {
        return {window.pEnhanceColors, window.pSharpen,    window.pResize,
                window.pWatermark,     window.pCreateCopy, window.pReplace};
    }

    // Exactly the option at index (in the order of the column) is highlighted and shows its panel.
    static void VerifySelected(const TfrmLumora& window, int index) {
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(Highlighted(Names(window)[i]), i == index);
            QCOMPARE(Panels(window)[i]->isHidden(), i != index);
        }
    }

    static void ShowActive(TfrmLumora& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

  private slots:
    void StartsWithEnhanceColorsSelectedOnceTheWindowIsActive() {
        TAppFixture fixture;
        TfrmLumora window({});
        // Binding the checked Create copy action selected Create copy while the window was built.
        VerifySelected(window, 4);
        QCOMPARE(window.lCreateCopy->Caption(), QStringLiteral("'<file name>-lumora.jpg' \r\n同一目录下"));
        QCOMPARE(window.lFileNameSrc->text(), QString());

        ShowActive(window);
        VerifySelected(window, 0);
        QVERIFY(window.lEnhColorTitle->isEnabled() && window.lEnhColorDesc->isEnabled());
        QVERIFY(!window.thrUpdateUI->Running()); // no pictures, nothing to rebuild

        const QList<QAbstractButton*> checked = {window.cbEnhanceColors, window.cbSharpen, window.cbResize,
                                                 window.rbCreateCopy, window.rbNameDiff};
        for (QAbstractButton* option : checked)
            QVERIFY2(option->isChecked(), qPrintable(option->objectName()));
        for (QAbstractButton* option : {static_cast<QAbstractButton*>(window.cbWatermark),
                                        static_cast<QAbstractButton*>(window.rbReplace),
                                        static_cast<QAbstractButton*>(window.rbPlaceFolder)})
            QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
        QCOMPARE(window.cmbResize->currentIndex(), 2);
        QCOMPARE(window.cmbWatermark->currentIndex(), 3);
        QCOMPARE(window.cmbLocation->currentIndex(), 5);
        QVERIFY(window.pnCustomSize->isHidden() && window.pnCustomText->isHidden());
    }

    void ANameSelectsItsOptionFirstAndTogglesItWhenSelected() {
        TAppFixture fixture;
        TfrmLumora window({});
        ShowActive(window);
        const QList<QWidget*> resizeControls = {window.lResizeTitle, window.lFitWithin, window.cmbResize,
                                                window.eWidth,       window.eHeight,    window.Label4,
                                                window.Label5};

        QTest::mouseClick(window.lResizeEx, Qt::LeftButton);
        VerifySelected(window, 2);
        QVERIFY(window.cbResize->isChecked());
        QCOMPARE(window.focusWidget(), static_cast<QWidget*>(window.cbResize));

        QTest::mouseClick(window.lResizeEx, Qt::LeftButton);
        VerifySelected(window, 2);
        QVERIFY(!window.cbResize->isChecked() && !window.aResize->isChecked());
        QVERIFY(!window.JobOptions().Current().Resize);
        for (QWidget* control : resizeControls)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));

        // The grey summary under the name tests the name's highlight, not its own.
        QTest::mouseClick(window.lResize, Qt::LeftButton);
        QVERIFY(window.cbResize->isChecked());
        for (QWidget* control : resizeControls)
            QVERIFY(control->isEnabled());

        // A double-click on the selected name toggles twice; on another name it selects, then toggles.
        DoubleClick(window.lResizeEx);
        QVERIFY(window.cbResize->isChecked());
        DoubleClick(window.lWatermarkEx);
        VerifySelected(window, 3);
        QVERIFY(window.cbWatermark->isChecked());
        QVERIFY(window.lWatermarkTitle->isEnabled() && window.cmbWatermark->isEnabled());
    }

    void AnIconSelectsWithoutToggling() {
        TAppFixture fixture;
        TfrmLumora window({});
        ShowActive(window);
        QTest::mouseClick(window.iSharpren, Qt::LeftButton);
        VerifySelected(window, 1);
        QVERIFY(window.cbSharpen->isChecked());
        QTest::mouseClick(window.iSharpren, Qt::LeftButton); // the focus is there already: nothing runs
        QVERIFY(window.cbSharpen->isChecked());
        QTest::mouseClick(window.iReplace, Qt::LeftButton);
        VerifySelected(window, 5);
        QVERIFY(!window.rbReplace->isChecked());
        QVERIFY(!window.lReplaceTitle->isEnabled());
    }

    void TheMenuChoosesReplaceOriginal() {
        TAppFixture fixture;
        TfrmLumora window({});
        ShowActive(window);
        window.aReplaceOriginal->trigger();
        QVERIFY(window.rbReplace->isChecked() && !window.rbCreateCopy->isChecked());
        QVERIFY(!window.aCreateCopy->isChecked());
        VerifySelected(window, 5);
        QVERIFY(window.lReplaceTitle->isEnabled() && window.lReplaceDesc->isEnabled());
        QCOMPARE(window.lCreateCopy->Caption(),
                 QStringLiteral("'<file name>-lumora.jpg'\nin the same folder"));
        QVERIFY(window.JobOptions().Current().Output == TOutputMode::ReplaceOriginal);

        QTest::mouseClick(window.iSharpren, Qt::LeftButton);
        window.aReplaceOriginal->trigger(); // chosen again: stays checked, selected again
        QVERIFY(window.rbReplace->isChecked());
        VerifySelected(window, 5);

        // The copy summary selects Create copy without checking it.
        QTest::mouseClick(window.lCreateCopy, Qt::LeftButton);
        VerifySelected(window, 4);
        QVERIFY(window.rbReplace->isChecked());
        QVERIFY(!window.rbNameDiff->isEnabled() && !window.ePostfix->isEnabled());
    }

    // The middle of each option box belongs to the box: nothing drawn over it takes its clicks.
    void TheMiddleOfEachOptionBoxIsTheBoxs() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
                 window.cbEnhanceColors, window.cbSharpen, window.cbResize, window.cbWatermark,
                 window.rbCreateCopy, window.rbReplace}) {
            const QPoint middle = box->mapTo(&window, box->rect().center());
            QCOMPARE(window.childAt(middle), static_cast<QWidget*>(box));
        }
    }

    // The column's dividing line passes behind the boxes: where it crosses a box's indicator, the indicator
    // looks the same with the line hidden.
    void TheDividingLinePassesBehindTheOptionBoxes() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        QWidget* client = window.centralWidget();
        const QImage withLine = client->grab().toImage();
        window.Panel2->hide();
        const QImage withoutLine = client->grab().toImage();
        window.Panel2->show();
        int crossed = 0;
        for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
                 window.cbEnhanceColors, window.cbSharpen, window.cbResize, window.cbWatermark,
                 window.rbCreateCopy, window.rbReplace}) {
            QStyleOptionButton option;
            option.initFrom(box);
            const bool radio = qobject_cast<QRadioButton*>(box) != nullptr;
            const QRect indicator =
                box->style()
                    ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                     &option, box)
                    .translated(box->pos());
            if (!indicator.intersects(window.Panel2->geometry())) continue; // the line begins below the first
            ++crossed;
            // A strip through the middle, inside the round indicator's outline too.
            const QRect middle(indicator.left() + 1, indicator.center().y() - 1, indicator.width() - 2, 3);
            QCOMPARE(withLine.copy(middle), withoutLine.copy(middle));
        }
        QVERIFY(crossed >= 4);
    }

    // A click on the caption of the checked output mode selects it and leaves it checked, wherever the focus
    // comes from; the two modes are never both unchecked.
    void ClickingTheCheckedOutputModeKeepsItChecked() {
        TAppFixture fixture;
        TfrmLumora window({});
        ShowActive(window);
        for (QRadioButton* mode : {window.rbCreateCopy, window.rbReplace}) {
            mode->click(); // as the user chose it
            for (QWidget* before : {static_cast<QWidget*>(window.lWatermarkEx),
                                    static_cast<QWidget*>(window.iSharpren), static_cast<QWidget*>(mode)}) {
                QTest::mouseClick(before, Qt::LeftButton);
                QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(mode->width() / 2, mode->height() / 2));
                QVERIFY2(mode->isChecked(),
                         qPrintable(mode->objectName() + " after " + before->objectName()));
                QCOMPARE(window.rbCreateCopy->isChecked(), !window.rbReplace->isChecked());
                QCOMPARE(window.aCreateCopy->isChecked(), window.rbCreateCopy->isChecked());
                QCOMPARE(window.JobOptions().Current().Output == TOutputMode::CreateCopy,
                         window.rbCreateCopy->isChecked());
                VerifySelected(window, mode == window.rbCreateCopy ? 4 : 5);
            }
        }
        // The naming pair inside the copy panel is a pair of its own.
        QTest::mouseClick(window.rbNameDiff, Qt::LeftButton);
        QVERIFY(window.rbNameDiff->isChecked() && !window.rbPlaceFolder->isChecked());
    }

    // The focus coming back with the window's activation is no entering: the selection stays.
    void ActivatingTheWindowAgainKeepsTheSelection() {
        TAppFixture fixture;
        TfrmLumora window({});
        ShowActive(window);
        window.aResize->trigger(); // from the menu: the focus stays in Enhance colors
        VerifySelected(window, 2);
        QCOMPARE(window.focusWidget(), static_cast<QWidget*>(window.cbEnhanceColors));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        VerifySelected(window, 2);
    }

    void TheListsShowTheirCustomFieldsOnlyForTheUsersChoice() {
        TAppFixture fixture;
        TfrmLumora window({});
        ShowActive(window);
        window.cmbResize->setCurrentIndex(4); // by program: no change event
        QVERIFY(window.pnCustomSize->isHidden());
        window.cmbResize->setCurrentIndex(3);
        QTest::keyClick(window.cmbResize, Qt::Key_Down);
        QCOMPARE(window.cmbResize->currentIndex(), 4);
        QVERIFY(!window.pnCustomSize->isHidden());
        QTest::keyClick(window.cmbResize, Qt::Key_Up);
        QVERIFY(window.pnCustomSize->isHidden());

        QTest::keyClick(window.cmbWatermark, Qt::Key_Down);
        QVERIFY(window.pnCustomText->isHidden());
        QTest::keyClick(window.cmbWatermark, Qt::Key_Down);
        QCOMPARE(window.cmbWatermark->currentIndex(), 5);
        QVERIFY(!window.pnCustomText->isHidden());
        QVERIFY(window.JobOptions().Current().WatermarkKind == TWatermarkKind::CustomText);
    }

    void EnhanceColorsRebuildsOnlyWithPicturesListed() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.aEnhanceColors->trigger();
        QVERIFY(!window.thrUpdateUI->Running());
        window.ReplaceFileList({fixture.Red});
        QVERIFY(WaitUntilIdle(window));
        window.aEnhanceColors->trigger();
        VerifySelected(window, 0);
        QVERIFY(window.thrUpdateUI->Running());
        QVERIFY(WaitUntilIdle(window));
        QVERIFY(window.JobOptions().Current().EnhanceColors);
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TOptionPanelsTest)
#include "OptionPanelsTest.moc"
