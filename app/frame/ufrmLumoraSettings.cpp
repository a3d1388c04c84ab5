// The main window's settings store: the control behind each stored option, and a restored value applied with
// the effects that the same change by the user has. The option values a run reads are those controls' values,
// read by the stored values' own rules.
#include "app/frame/FormStorage.h"
#include "app/frame/ufrmLumora.h"
#include "options/StoredJobOptions.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace lumora {

namespace {

QString BooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Unchecks a radio button without checking the other of its pair and without a handler; its action stays
// checked until the other button is checked.
void Uncheck(QRadioButton* button) {
    QButtonGroup* pair = button->group();
    pair->setExclusive(false);
    button->setChecked(false);
    pair->setExclusive(true);
}

// The control of each stored option, by the name that begins the value's name: a member renamed fails to
// compile here, and a stored value whose name has no control here fails when the window is made.
template <auto member> QWidget* ControlOf(const TfrmLumora& form) {
    return form.*member;
}

constexpr std::pair<std::string_view, QWidget* (*)(const TfrmLumora&)> kStoredControls[] = {
    {"cbEnhanceColors", ControlOf<&TfrmLumora::cbEnhanceColors>},
    {"cbSharpen", ControlOf<&TfrmLumora::cbSharpen>},
    {"cbResize", ControlOf<&TfrmLumora::cbResize>},
    {"cbWatermark", ControlOf<&TfrmLumora::cbWatermark>},
    {"cmbWatermark", ControlOf<&TfrmLumora::cmbWatermark>},
    {"cmbLocation", ControlOf<&TfrmLumora::cmbLocation>},
    {"eCustomWatermark", ControlOf<&TfrmLumora::eCustomWatermark>},
    {"pnCustomText", ControlOf<&TfrmLumora::pnCustomText>},
    {"cmbResize", ControlOf<&TfrmLumora::cmbResize>},
    {"eWidth", ControlOf<&TfrmLumora::eWidth>},
    {"eHeight", ControlOf<&TfrmLumora::eHeight>},
    {"pnCustomSize", ControlOf<&TfrmLumora::pnCustomSize>},
    {"rbCreateCopy", ControlOf<&TfrmLumora::rbCreateCopy>},
    {"rbReplace", ControlOf<&TfrmLumora::rbReplace>},
    {"rbNameDiff", ControlOf<&TfrmLumora::rbNameDiff>},
    {"rbPlaceFolder", ControlOf<&TfrmLumora::rbPlaceFolder>},
    {"ePrefix", ControlOf<&TfrmLumora::ePrefix>},
    {"ePostfix", ControlOf<&TfrmLumora::ePostfix>},
    {"ePlaceFolder", ControlOf<&TfrmLumora::ePlaceFolder>},
};

QWidget* StoredControl(const TfrmLumora& form, const TStoredValue& value) {
    const std::string_view name =
        std::string_view(value.Name).substr(0, std::string_view(value.Name).find('_'));
    for (const auto& [controlName, controlOf] : kStoredControls)
        if (controlName == name) return controlOf(form);
    throw std::logic_error("the window has no control " + std::string(name));
}

// The value a control shows, in the stored encoding.
QString StoredText(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return BooleanText(button->isChecked());
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return QString::number(list->currentIndex());
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    return BooleanText(!control->isHidden()); // a panel's own visibility, whether its parent shows or not
}

// The stored options' values as the window's controls show them now.
class TShownOptionValues final : public IStoredOptionValues {
  public:
    explicit TShownOptionValues(const TfrmLumora& form) : FForm(form) {}

    QString Value(const TStoredValue& value) const override {
        if (IsOutputValue(value)) return FForm.OutputOptionTexts.Value(value);
        return StoredText(StoredControl(FForm, value));
    }

  private:
    const TfrmLumora& FForm;
};

class TLumoraStoredControls final : public IStoredControls {
  public:
    explicit TLumoraStoredControls(TfrmLumora& form) : FForm(form) {
        for (const TStoredValue& value : kStoredValues)
            if (value.Kind != TStoredKind::Placement) StoredControl(FForm, value);
    }

    QString Value(const TStoredValue& value) const override {
        if (IsOutputValue(value)) return FForm.OutputOptionTexts.Value(value);
        return StoredText(StoredControl(FForm, value));
    }

    void Apply(const TStoredValue& value, const QString& text) override {
        if (IsOutputValue(value)) {
            // Kept as texts: the output dialog shows them, and the options are read from them.
            FForm.OutputOptionTexts.Apply(value, text);
            FForm.OutputOptionsChanged(std::string_view(value.Name) == "Background_ItemIndex");
            return;
        }
        QWidget* control = StoredControl(FForm, value);
        const bool on = text == QStringLiteral("True");
        if (auto* radio = qobject_cast<QRadioButton*>(control)) {
            if (!on) return Uncheck(radio);
            radio->setChecked(true); // unchecks the other; the copy summary follows a naming choice
            if (QAction* action = ActionOf(radio)) action->trigger(); // its select handler runs
        } else if (qobject_cast<QCheckBox*>(control)) {
            ActionOf(control)->trigger(); // toggles: the box and the menu follow, the select handler runs
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            list->setCurrentIndex(text.toInt()); // a selection by program: no change handler runs
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(text); // its change handler refreshes its summary
        } else {
            control->setVisible(on);
        }
    }

  private:
    // The action list's bindings of the stored switches and output modes.
    QAction* ActionOf(const QWidget* control) const {
        const std::pair<const QWidget*, QAction*> bindings[] = {
            {FForm.cbEnhanceColors, FForm.aEnhanceColors},
            {FForm.cbSharpen, FForm.aSharpen},
            {FForm.cbResize, FForm.aResize},
            {FForm.cbWatermark, FForm.aAddWatermark},
            {FForm.rbCreateCopy, FForm.aCreateCopy},
            {FForm.rbReplace, FForm.aReplaceOriginal},
        };
        for (const auto& [bound, action] : bindings)
            if (bound == control) return action;
        return nullptr;
    }

    TfrmLumora& FForm;
};

} // namespace

void TfrmLumora::CreateSettingsStore() {
    fsMain = new TFormStorage(this, StoreKey(RunningProgramName()),
                              std::make_unique<TLumoraStoredControls>(*this));
}

void TfrmLumora::ChangeStoredOptions(const std::function<void(IStoredControls&)>& change) {
    TLumoraStoredControls controls(*this);
    change(controls);
    // A list set by program runs no change handler: the panels and summaries that follow a list are brought
    // up to date as a choice by the user would.
    cmbResizeChange(cmbResize);
    cmbWatermarkChange(cmbWatermark);
    UpdateCreateCopyLabel();
}

std::unique_ptr<IStoredOptionValues> TfrmLumora::ShownOptionValues() const {
    return std::make_unique<TShownOptionValues>(*this);
}

TJobOptions TfrmLumora::OptionControls() const {
    // The controls hold the values the store keeps, so they mean to a run what the same stored values mean to
    // lumora-batch.
    TJobOptions options = JobOptionsOf(TShownOptionValues(*this));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        options.DisplayWidth = screen->size().width();
        options.DisplayHeight = screen->size().height();
    }
    options.TrashOriginals = !cbNoBackup->isChecked();
    return options;
}

} // namespace lumora
