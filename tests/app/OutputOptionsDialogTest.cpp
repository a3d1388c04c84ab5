// The output options dialog and the presets of the Options menu: reached by keyboard alone, named for screen
// readers, small enough for a small screen, and what they change in the window.
#include "app/dialogs/OutputOptionsDialog.h"

#include "AppFixture.h"
#include "app/controls/ClickLabel.h"
#include "options/Presets.h"
#include "options/StoredOptionTexts.h"
#include "tests/support/JobOptionsText.h"
#include "tests/support/MessageBoxCatcher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

namespace lumora {

using test::TAppFixture;
using test::WhenModal;

namespace {

// Every control that takes the focus from the keyboard.
QList<QWidget*> KeyboardControls(const QWidget& dialog) {
    QList<QWidget*> controls;
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(&dialog) && !child->focusProxy())
            controls.append(child);
    return controls;
}

} // namespace

class TOutputOptionsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void TheMenuItemAndItsShortcutOpenTheDialog() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.OutputOptions1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        QVERIFY(window.OutputOptions1->text().contains(QStringLiteral("(&U)")));
        QVERIFY(window.Options1->actions().contains(window.OutputOptions1));
        bool opened = false;
        WhenModal([&](QWidget* modal) {
            opened = dynamic_cast<TOutputOptionsDialog*>(modal) != nullptr;
            test::PressInModal(modal, Qt::Key_Escape);
        });
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QTest::qWaitFor([&] { return opened; }));
    }

    // Tab reaches every control once its field is switched on; each has a name a screen reader says; and the
    // dialog fits a 1280 x 800 screen at 200 %, which is 640 x 400 to it.
    void KeyboardScreenReadersAndSmallScreens() {
        TAppFixture fixture;
        const TStoredOptionTexts defaults;
        TOutputOptionsDialog dialog(defaults, nullptr);
        dialog.cbOutputFolder->setChecked(true);
        dialog.cbWatermarkSize->setChecked(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.sQuality);

        const QList<QWidget*> controls = KeyboardControls(dialog);
        QSet<QWidget*> reached;
        for (int i = 0; i < controls.size() * 2; ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* control : controls) {
            QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
            const auto* button = qobject_cast<QAbstractButton*>(control);
            QVERIFY2(!control->accessibleName().isEmpty() || (button && !button->text().isEmpty()),
                     qPrintable(control->objectName()));
        }
        const QSize size = dialog.frameGeometry().size();
        QVERIFY2(size.width() <= 640 && size.height() <= 400,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void ShowsTheValuesItIsGivenAndHandsOnOnlyWhatChanged() {
        TAppFixture fixture;
        TStoredOptionTexts values;
        values.Apply(OptionValueNamed("JpegQuality_Text"), QStringLiteral("85"));
        values.Apply(OptionValueNamed("StripMetadata_Checked"), QStringLiteral("True"));
        values.Apply(OptionValueNamed("WatermarkSize_Text"), QStringLiteral("nonsense"));
        TOutputOptionsDialog dialog(values, nullptr);
        QCOMPARE(dialog.sQuality->value(), 85);
        QVERIFY(!dialog.cbStripGps->isEnabled()); // leaving out all metadata leaves out the location too
        QVERIFY(!dialog.eOutputFolder->isEnabled() && !dialog.sWatermarkSize->isEnabled());
        QCOMPARE(dialog.sWatermarkSize->value(), 3.0); // offered when the stored share is none

        dialog.cmbBackground->setCurrentIndex(1);
        TStoredOptionTexts applied = values;
        dialog.ApplyTo(applied);
        // What changed, and the share the dialog showed in place of a stored text that is none.
        const QMap<QString, QString> changed = {{"Background_ItemIndex", "1"}, {"WatermarkSize_Text", "3"}};
        for (const TStoredValue& value : kOutputValues)
            QCOMPARE(applied.Value(value), changed.value(value.Name, values.Value(value)));
    }

    void AnOutputFolderNeedsAFullPath() {
        TAppFixture fixture;
        const TStoredOptionTexts defaults;
        for (const QString& folder : {QString(), QStringLiteral("relative/copies")}) {
            TOutputOptionsDialog dialog(defaults, nullptr);
            dialog.cbOutputFolder->setChecked(true);
            dialog.eOutputFolder->setText(folder);
            test::TMessageBoxCatcher boxes;
            dialog.accept();
            QVERIFY(QTest::qWaitFor([&] { return !boxes.Texts.isEmpty(); }));
            QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open, not accepted
        }
    }

    // A preset from the Options menu changes the window's options as the user would, panels and summaries
    // included; a saved one comes back in the menu and brings its values back.
    void PresetsFromTheOptionsMenu() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        window.cmbResize->setCurrentIndex(4);
        window.cmbResizeChange(window.cmbResize);
        window.cbResize->click();
        QVERIFY(!window.cbResize->isChecked() && window.pnCustomSize->isVisibleTo(&window));

        window.ApplyPresetClick(QStringLiteral("Web"));
        const TJobOptions web = window.JobOptions().Current();
        QVERIFY(web.Resize && web.Size == TSizeChoice::Fit800 && web.JpegQuality == 85 && web.StripGps);
        QVERIFY(window.aResize->isChecked());
        QVERIFY(!window.pnCustomSize->isVisibleTo(&window));
        QCOMPARE(window.lResize->Caption(), QStringLiteral("(fit within 800 x 800)"));
        QVERIFY2(window.lCreateCopy->Caption().endsWith(QStringLiteral(", quality 85")),
                 qPrintable(window.lCreateCopy->Caption()));

        window.ePostfix->setText(QStringLiteral("-web"));
        WhenModal([](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            QVERIFY(input);
            input->setTextValue(QStringLiteral("Mine"));
            input->accept();
        });
        window.SavePresetClick();
        window.ApplyPresetClick(QStringLiteral("Print"));
        QCOMPARE(window.JobOptions().Current().JpegQuality, 98);

        emit window.Presets1->aboutToShow();
        QStringList items;
        for (const QAction* item : window.Presets1->actions())
            if (!item->isSeparator()) items.append(item->text());
        QCOMPARE(items, (QStringList{"Web", "E-mail", "Print", "Mine", "将当前选项保存为预设(&S)..."}));
        window.Presets1->actions()[4]->trigger(); // Mine, after the separator
        TJobOptions mine = web;
        mine.Postfix = "-web";
        QCOMPARE(window.JobOptions().Current(), mine);
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TOutputOptionsDialogTest)
#include "OutputOptionsDialogTest.moc"
