// The option column: selecting an option highlights its name and shows its detail panel; the icons and
// names lead to the options' controls; the size and watermark lists show their custom fields.
#include "app/controls/ClickLabel.h"
#include "app/controls/FocusEnterFilter.h"
#include "app/frame/ufrmLumora.h"
#include "options/OptionNames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace lumora {

namespace {

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

void SetHighlighted(QWidget* name, bool highlighted) {
    QFont font = name->font();
    font.setBold(highlighted);
    font.setUnderline(highlighted);
    name->setFont(font);
    if (auto* label = qobject_cast<QLabel*>(name)) label->adjustSize(); // the names size themselves
}

} // namespace

void TfrmLumora::ConnectOptionHandlers() {
    connect(aEnhanceColors, &QAction::triggered, this, &TfrmLumora::cbEnhanceColorsClick);
    connect(aSharpen, &QAction::triggered, this, &TfrmLumora::cbSharpenClick);
    connect(aResize, &QAction::triggered, this, &TfrmLumora::cbResizeClick);
    connect(aAddWatermark, &QAction::triggered, this, &TfrmLumora::cbWatermarkClick);
    connect(aCreateCopy, &QAction::triggered, this, &TfrmLumora::rbCreateCopyClick);
    connect(aReplaceOriginal, &QAction::triggered, this, &TfrmLumora::rbReplaceClick);

    auto* focusEnter = new TFocusEnterFilter(this);
    focusEnter->Watch(cbEnhanceColors, [this] { cbEnhanceColorsClick(); });
    focusEnter->Watch(cbSharpen, [this] { cbSharpenClick(); });
    focusEnter->Watch(cbResize, [this] { cbResizeClick(); });
    focusEnter->Watch(cbWatermark, [this] { cbWatermarkClick(); });
    focusEnter->Watch(rbCreateCopy, [this] { rbCreateCopyClick(); });
    focusEnter->Watch(rbReplace, [this] { rbReplaceClick(); });
    // rbNameDiffEnter and rbPlaceFolderEnter
    focusEnter->Watch(rbNameDiff, [this] { ShowUserError([this] { UpdateCreateCopyLabel(); }); });
    focusEnter->Watch(rbPlaceFolder, [this] { ShowUserError([this] { UpdateCreateCopyLabel(); }); });

    connect(iEnhanceColors, &TClickLabel::Clicked, this, &TfrmLumora::iEnhanceColorsClick);
    connect(iSharpren, &TClickLabel::Clicked, this, &TfrmLumora::iSharprenClick);
    connect(iResize, &TClickLabel::Clicked, this, &TfrmLumora::iResizeClick);
    connect(iWatermark, &TClickLabel::Clicked, this, &TfrmLumora::iWatermarkClick);
    connect(iCreateCopy, &TClickLabel::Clicked, this, &TfrmLumora::iCreateCopyClick);
    connect(iReplace, &TClickLabel::Clicked, this, &TfrmLumora::iReplaceClick);

    const auto bindClicks = [this](TClickLabel* label, void (TfrmLumora::*handler)(), bool doubleClicks) {
        connect(label, &TClickLabel::Clicked, this, handler);
        if (doubleClicks) connect(label, &TClickLabel::DoubleClicked, this, handler);
    };
    bindClicks(lEnhanceColorsEx, &TfrmLumora::lEnhanceColorsExClick, true);
    bindClicks(lSharpenEx, &TfrmLumora::lSharpenExClick, true);
    bindClicks(lResizeEx, &TfrmLumora::lResizeExClick, true);
    bindClicks(lResize, &TfrmLumora::lResizeExClick, false);
    bindClicks(lWatermarkEx, &TfrmLumora::lWatermarkExClick, true);
    bindClicks(lWatermark, &TfrmLumora::lWatermarkExClick, true);
    bindClicks(lCreateCopy, &TfrmLumora::rbCreateCopyClick, false);

    // Only a selection by the user raises these; a selection by program does not.
    connect(cmbResize, &QComboBox::activated, this,
            [this] { ShowUserError([this] { cmbResizeChange(cmbResize); }); });
    connect(cmbWatermark, &QComboBox::activated, this,
            [this] { ShowUserError([this] { cmbWatermarkChange(cmbWatermark); }); });

    connect(cbNoBackup, &QCheckBox::toggled, this, &TfrmLumora::cbNoBackupClick);
    cbNoBackupClick();

    // Binding the checked Create copy action to its radio button selects Create copy once; the window is
    // not shown yet, so the focus stays where it is.
    rbCreateCopyClick();
}

void TfrmLumora::bHidePanelsClick(QWidget* control) {
    for (QWidget* name : {static_cast<QWidget*>(lEnhanceColorsEx), static_cast<QWidget*>(lSharpenEx),
                          static_cast<QWidget*>(rbCreateCopy), static_cast<QWidget*>(rbReplace),
                          static_cast<QWidget*>(lResizeEx), static_cast<QWidget*>(lWatermarkEx)})
        SetHighlighted(name, false);
    FSelectedOptionName = nullptr;
    if (qobject_cast<QLabel*>(control) || qobject_cast<QCheckBox*>(control) ||
        qobject_cast<QRadioButton*>(control)) {
        SetHighlighted(control, true);
        FSelectedOptionName = control;
    }
    for (QWidget* panel : {pEnhanceColors, pSharpen, pCreateCopy, pResize, pWatermark, pReplace})
        panel->hide();
}

void TfrmLumora::cbEnhanceColorsClick() {
    bHidePanelsClick(lEnhanceColorsEx);
    pEnhanceColors->show();
    SetEnabled({lEnhColorTitle, lEnhColorDesc}, cbEnhanceColors->isChecked());
    if (!FSession.Files().Empty()) RequestRebuild(); // the destination preview shows the stretch, or not
}

void TfrmLumora::cbSharpenClick() {
    bHidePanelsClick(lSharpenEx);
    pSharpen->show();
    SetEnabled({lSharprenTitle, lSharpenDesc}, cbSharpen->isChecked());
}

void TfrmLumora::cbResizeClick() {
    bHidePanelsClick(lResizeEx);
    pResize->show();
    SetEnabled({lResizeTitle, lFitWithin, cmbResize, eHeight, eWidth, Label4, Label5}, cbResize->isChecked());
}

void TfrmLumora::cbWatermarkClick() {
    bHidePanelsClick(lWatermarkEx);
    pWatermark->show();
    SetEnabled({cmbLocation, cmbWatermark, lLocation, lWatermarkTitle, eCustomWatermark},
               cbWatermark->isChecked());
}

void TfrmLumora::rbCreateCopyClick() {
    bHidePanelsClick(rbCreateCopy);
    pCreateCopy->show();
    SetEnabled({lCreateCopyBig, rbNameDiff, ePrefix, lFilename, ePostfix, lExt, rbPlaceFolder, ePlaceFolder},
               rbCreateCopy->isChecked());
    ShowUserError([this] { UpdateCreateCopyLabel(); });
    if (isVisible()) rbCreateCopy->setFocus();
}

void TfrmLumora::rbReplaceClick() {
    bHidePanelsClick(rbReplace);
    pReplace->show();
    SetEnabled({lReplaceTitle, lReplaceDesc, cbNoBackup}, rbReplace->isChecked());
    ShowUserError([this] { UpdateCreateCopyLabel(); });
}

// The description says where the originals go. Without a backup the design's words hold ("the original is
// overwritten and cannot be restored"); with one, its second line says that it goes to the Trash, whence it
// can be restored.
void TfrmLumora::cbNoBackupClick() {
    lReplaceDesc->setText(cbNoBackup->isChecked()
                              ? tr("原始文件替换更改。 \r\n这样原始文件将被覆盖，并不能还原。")
                              : tr("原始文件替换更改。 \r\n原始文件将放入回收站，可以从回收站还原。"));
    lReplaceDesc->adjustSize();
}

// An icon leads to its option's control; the focus entering it selects the option.
void TfrmLumora::iEnhanceColorsClick() {
    cbEnhanceColors->setFocus();
}

void TfrmLumora::iSharprenClick() {
    cbSharpen->setFocus();
}

void TfrmLumora::iResizeClick() {
    cbResize->setFocus();
}

void TfrmLumora::iWatermarkClick() {
    cbWatermark->setFocus();
}

void TfrmLumora::iCreateCopyClick() {
    rbCreateCopy->setFocus();
}

void TfrmLumora::iReplaceClick() {
    rbReplace->setFocus();
}

// A click on the name of the selected option switches it; on another name it selects that option.
void TfrmLumora::ToggleOption(QCheckBox* option, QWidget* nameLabel) {
    if (FSelectedOptionName == nameLabel) option->click(); // executes the option's action
    option->setFocus();
}

void TfrmLumora::lEnhanceColorsExClick() {
    ToggleOption(cbEnhanceColors, lEnhanceColorsEx);
}

void TfrmLumora::lSharpenExClick() {
    ToggleOption(cbSharpen, lSharpenEx);
}

void TfrmLumora::lResizeExClick() {
    ToggleOption(cbResize, lResizeEx);
}

void TfrmLumora::lWatermarkExClick() {
    ToggleOption(cbWatermark, lWatermarkEx);
}

void TfrmLumora::cmbResizeChange(QObject* sender) {
    // Called with the window after a rebuild, to refresh the summary only.
    if (const auto* list = qobject_cast<const QComboBox*>(sender))
        pnCustomSize->setVisible(ValueAtItem(kSizeChoices, list->currentIndex(), TSizeChoice::Screen) ==
                                 TSizeChoice::Custom);
    UpdateResizeLabel();
}

void TfrmLumora::cmbWatermarkChange(QObject* sender) {
    const auto* list = qobject_cast<const QComboBox*>(sender);
    pnCustomText->setVisible(list && ValueAtItem(kWatermarkKinds, list->currentIndex(),
                                                 TWatermarkKind::Unknown) == TWatermarkKind::CustomText);
    UpdateWatermarkLabel();
}

} // namespace lumora
