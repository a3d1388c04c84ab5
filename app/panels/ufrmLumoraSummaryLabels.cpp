// The grey summaries of the option column and the file names over the previews, refreshed at each change
// of what they show.
#include "app/controls/ClickLabel.h"
#include "app/dialogs/CurrentError.h"
#include "app/dialogs/ErrorBox.h"
#include "app/frame/ufrmLumora.h"
#include "app/panels/DisplayedText.h"
#include "app/panels/SummaryText.h"
#include "pipeline/adjust/WatermarkText.h"
#include "pipeline/core/LumoraError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

namespace lumora {

namespace {

// A file name cut in its middle with "…" where the label is too narrow for it, and then whole in its tooltip.
void ShowName(QLabel* label, const QString& name) {
    const QString shown = label->fontMetrics().elidedText(name, Qt::ElideMiddle, label->width());
    label->setText(shown);
    label->setToolTip(shown == name ? QString() : name);
}

} // namespace

void TfrmLumora::ConnectSummaryHandlers() {
    const auto refreshOnChange = [this](QLineEdit* edit, void (TfrmLumora::*refresh)()) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, refresh] { ShowUserError([this, refresh] { (this->*refresh)(); }); });
    };
    refreshOnChange(eWidth, &TfrmLumora::UpdateResizeLabel);  // eWidthChange
    refreshOnChange(eHeight, &TfrmLumora::UpdateResizeLabel); // eHeightChange
    refreshOnChange(eCustomWatermark, &TfrmLumora::UpdateWatermarkLabel);
    refreshOnChange(ePrefix, &TfrmLumora::UpdateCreateCopyLabel);
    refreshOnChange(ePostfix, &TfrmLumora::UpdateCreateCopyLabel);
    refreshOnChange(ePlaceFolder, &TfrmLumora::UpdateCreateCopyLabel);
    connect(cmbLocation, &QComboBox::activated, this,
            [this] { ShowUserError([this] { UpdateWatermarkLabel(); }); });
    // rbNameDiffClick and rbPlaceFolderClick: raised when the button becomes checked.
    for (QRadioButton* naming : {rbNameDiff, rbPlaceFolder})
        connect(naming, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) ShowUserError([this] { UpdateCreateCopyLabel(); });
        });
}

void TfrmLumora::ShowUserError(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowErrorBox(this, DescribeCurrentError());
    }
}

void TfrmLumora::UpdateResizeLabel() {
    // While a custom side is being typed it may be no number for a moment: the summary says so, and its tip
    // why, without a box that would take the keystrokes. A save with such a size still fails with the reason.
    QString reason;
    try {
        lResize->SetCaption(ResizeSummary(GetTargetSize(OptionControls())));
    } catch (const ELumoraError& error) {
        reason = QString::fromUtf8(error.what());
        lResize->SetCaption(tr("(invalid size)"));
    }
    if (!reason.isEmpty()) lResize->setToolTip(reason);
    cbResize->setAccessibleDescription(lResize->Caption()); // the summary, for screen readers
}

void TfrmLumora::UpdateWatermarkLabel() {
    const std::string path = QFile::encodeName(FSession.CurrentPath()).toStdString();
    const QString text = QString::fromStdString(GetWatermarkText(OptionControls(), path));
    lWatermark->SetCaption(DisplayedText(WatermarkSummary(text, cmbLocation->currentText())));
    cbWatermark->setAccessibleDescription(lWatermark->Caption());
}

void TfrmLumora::UpdateCreateCopyLabel() {
    if (!FFileListCreated) return; // the window is still being built
    const QString path = FSession.CurrentPath();
    const TCopySummary summary = CreateCopySummary(path, OptionControls());
    ShowName(lFileNameSrc, summary.SourceName);
    ShowName(lFileNameDst, summary.DestName);
    lCreateCopy->SetCaption(DisplayedText(summary.CreateCopy));
    rbCreateCopy->setAccessibleDescription(lCreateCopy->Caption());
}

} // namespace lumora
