// The output options beyond the design's window and the named sets of options, reached from the Options
// menu.
#include "app/dialogs/ErrorBox.h"
#include "app/dialogs/OutputOptionsDialog.h"
#include "app/frame/ufrmLumora.h"
#include "options/Presets.h"
#include "options/StoredValues.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMenu>

namespace lumora {

void TfrmLumora::CreateOutputOptions() {
    Options1->addSeparator();
    OutputOptions1 = Options1->addAction(tr("输出选项(&U)..."));
    OutputOptions1->setObjectName(QStringLiteral("OutputOptions1"));
    OutputOptions1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(OutputOptions1, &QAction::triggered, this, &TfrmLumora::OutputOptions1Click);
    Presets1 = Options1->addMenu(tr("预设(&P)"));
    Presets1->setObjectName(QStringLiteral("Presets1"));
    // Filled as it opens, so a set saved by another window or by hand shows too.
    connect(Presets1, &QMenu::aboutToShow, this, &TfrmLumora::FillPresetsMenu);
    FillPresetsMenu();
}

void TfrmLumora::FillPresetsMenu() {
    Presets1->clear();
    const auto addPreset = [this](const TPreset& preset) {
        QAction* item = Presets1->addAction(preset.Name);
        // The built-in sets show their names in the window's language; lumora-batch knows them as Web, E-mail
        // and Print.
        if (IsBuiltInPreset(preset.Name))
            item->setText(QCoreApplication::translate("Preset", preset.Name.toUtf8()));
        connect(item, &QAction::triggered, this, [this, name = preset.Name] { ApplyPresetClick(name); });
    };
    for (const TPreset& preset : BuiltInPresets())
        addPreset(preset);
    std::vector<TPreset> saved;
    try {
        saved = SavedPresets(RunningProgramName());
    } catch (const std::exception&) {
        // Unreadable saved sets leave the built-in ones; saving one says what is wrong.
    }
    if (!saved.empty()) Presets1->addSeparator();
    for (const TPreset& preset : saved)
        addPreset(preset);
    Presets1->addSeparator();
    QAction* save = Presets1->addAction(tr("将当前选项保存为预设(&S)..."));
    save->setObjectName(QStringLiteral("SavePreset1"));
    connect(save, &QAction::triggered, this, &TfrmLumora::SavePresetClick);
}

void TfrmLumora::OutputOptions1Click() {
    TOutputOptionsDialog dialog(*ShownOptionValues(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    ChangeStoredOptions([&dialog](IStoredControls& controls) { dialog.ApplyTo(controls); });
}

void TfrmLumora::ApplyPresetClick(const QString& name) {
    try {
        const std::optional<TPreset> preset = PresetNamed(RunningProgramName(), name);
        if (!preset) throw std::runtime_error("There is no preset named '" + name.toStdString() + "'");
        ChangeStoredOptions([&preset](IStoredControls& controls) { ApplyPreset(*preset, controls); });
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TfrmLumora::SavePresetClick() {
    bool ok = false;
    // "Save the current options as a preset" / "Name:"
    const QString name =
        QInputDialog::getText(this, tr("保存预设"), tr("名称(&N):"), QLineEdit::Normal, QString(), &ok);
    if (!ok) return;
    try {
        SavePreset(RunningProgramName(), PresetOf(name, *ShownOptionValues()));
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TfrmLumora::OutputOptionsChanged(bool backgroundChanged) {
    UpdateOptionsMirror();
    UpdateCreateCopyLabel();
    // The colour of transparent parts is given when a picture is read: the shown one is read again.
    if (backgroundChanged) FSession.Step(0);
}

} // namespace lumora
