/*
 * Lets the user edit a set of stored output options and hands the result on as named texts. The
 * constructor fills the controls from the given values, lays them out and connects them; from then
 * on the controls alone hold the state. UpdateEnabled greys out what a check box makes pointless,
 * ChooseFolder fills the folder field, and accept checks that field before the dialog may close.
 * Nothing is passed back until the caller uses ApplyTo, which reads the controls.
 */
#include "app/dialogs/OutputOptionsDialog.h"

#include "app/dialogs/ErrorBox.h"
#include "options/StoredJobOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora {

namespace {

// These words are stored data, not display text, so they are not translated.
QString BooleanText(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

// Returns the widget in its own type, so that creating, naming and assigning it fit in one
// expression.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* objectName, const QString& accessibleName) {
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}

// The design's watermark share offered when none was chosen yet: readable on a photograph of any size.
constexpr double kOfferedWatermarkShare = 3;

} // namespace

TOutputOptionsDialog::TOutputOptionsDialog(const IStoredOptionValues& current, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgOutputOptions"));
    setWindowTitle(tr("输出选项"));

    sQuality = Named(new QSpinBox(this), "sQuality", tr("JPEG 质量"));
    // The range comes before the value because a spin box clamps a value to the range it has at
    // that moment. QSpinBox starts with 0 to 99, so a stored quality of 100 would otherwise become
    // 99.
    sQuality->setRange(kLowestJpegQuality, kHighestJpegQuality);
    sQuality->setValue(JobOptionsOf(current).JpegQuality);
    auto* qualityHint = new QLabel(tr("（1 到 100，默认 95）"), this);

    cbOutputFolder =
        Named(new QCheckBox(tr("副本放在此文件夹(&F):"), this), "cbOutputFolder", tr("副本放在此文件夹"));
    cbOutputFolder->setChecked(OptionChecked(current, "OutputFolder_Checked"));
    eOutputFolder = Named(new QLineEdit(OptionText(current, "OutputFolder_Text"), this), "eOutputFolder",
                          tr("输出文件夹"));
    eOutputFolder->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    bBrowseFolder = Named(new QPushButton(tr("浏览(&B)..."), this), "bBrowseFolder", tr("浏览文件夹"));

    cbStripGps = Named(new QCheckBox(tr("不保留拍摄地点(&L)"), this), "cbStripGps", tr("不保留拍摄地点"));
    cbStripGps->setChecked(OptionChecked(current, "StripGps_Checked"));
    cbStripMetadata =
        Named(new QCheckBox(tr("不保留任何元数据(&M)"), this), "cbStripMetadata", tr("不保留任何元数据"));
    cbStripMetadata->setChecked(OptionChecked(current, "StripMetadata_Checked"));

    cbWatermarkSize =
        Named(new QCheckBox(tr("水印高度(&W):"), this), "cbWatermarkSize", tr("按图像大小设定水印高度"));
    cbWatermarkSize->setChecked(OptionChecked(current, "WatermarkSize_Checked"));
    sWatermarkSize = Named(new QDoubleSpinBox(this), "sWatermarkSize", tr("水印高度（较短边的百分比）"));
    sWatermarkSize->setRange(0.5, kLargestWatermarkSize);
    sWatermarkSize->setDecimals(1);
    sWatermarkSize->setSingleStep(0.5);
    sWatermarkSize->setSuffix(QStringLiteral(" %"));
    const double share = WatermarkShareOf(OptionText(current, "WatermarkSize_Text"));
    // A share that is not positive gives way to the offered one, so the box starts at 3.0 %.
    // Without this the range would turn a 0 into 0.5.
    sWatermarkSize->setValue(share > 0 ? share : kOfferedWatermarkShare);
    auto* sizeHint = new QLabel(tr("较短边的百分比"), this);

    cmbBackground = Named(new QComboBox(this), "cmbBackground", tr("透明区域的背景"));
    cmbBackground->addItems({tr("黑色"), tr("白色")});
    cmbBackground->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only a stored "1" selects white; any other text, an empty one included, gives black. ApplyTo
    // stores the index, so the order of the two items is part of the stored encoding.
    cmbBackground->setCurrentIndex(OptionText(current, "Background_ItemIndex") == QStringLiteral("1") ? 1
                                                                                                      : 0);

    // One form without group frames, so that the dialog fits a small screen at 200 %.
    auto* form = new QFormLayout;
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(sQuality);
    qualityRow->addWidget(qualityHint);
    qualityRow->addStretch();
    auto* qualityLabel = new QLabel(tr("JPEG 质量(&Q):"), this);
    // The label's Alt+Q needs a buddy to move the focus to. The form cannot supply one here, as
    // the row's field is a layout and not a widget.
    qualityLabel->setBuddy(sQuality);
    form->addRow(qualityLabel, qualityRow);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(eOutputFolder, 1);
    folderRow->addWidget(bBrowseFolder);
    form->addRow(cbOutputFolder);
    form->addRow(folderRow);

    auto* privacyRow = new QHBoxLayout;
    privacyRow->addWidget(cbStripGps);
    privacyRow->addWidget(cbStripMetadata);
    privacyRow->addStretch();
    form->addRow(new QLabel(tr("隐私:"), this), privacyRow);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(sWatermarkSize);
    sizeRow->addWidget(sizeHint);
    sizeRow->addStretch();
    form->addRow(cbWatermarkSize, sizeRow);
    auto* backgroundLabel = new QLabel(tr("透明区域(&T):"), this);
    backgroundLabel->setBuddy(cmbBackground);
    form->addRow(backgroundLabel, cmbBackground);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TOutputOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* rows = new QVBoxLayout(this);
    rows->addLayout(form);
    rows->addWidget(buttons);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    rows->setSizeConstraint(QLayout::SetFixedSize);

    connect(bBrowseFolder, &QPushButton::clicked, this, &TOutputOptionsDialog::ChooseFolder);
    // cbStripGps is left out because no other control depends on it.
    for (QCheckBox* box : {cbOutputFolder, cbStripMetadata, cbWatermarkSize})
        connect(box, &QCheckBox::toggled, this, &TOutputOptionsDialog::UpdateEnabled);
    // The boxes were set before their signals were connected, so the first enabled state has to be
    // worked out by hand.
    UpdateEnabled();
    sQuality->setFocus();
}

// Disabling a field does not clear it. ApplyTo still hands on the text of a greyed folder or size
// field, so the value is there again when its box is next checked.
void TOutputOptionsDialog::UpdateEnabled() {
    eOutputFolder->setEnabled(cbOutputFolder->isChecked());
    bBrowseFolder->setEnabled(cbOutputFolder->isChecked());
    // Leaving out all metadata leaves out the location too.
    cbStripGps->setEnabled(!cbStripMetadata->isChecked());
    sWatermarkSize->setEnabled(cbWatermarkSize->isChecked());
}

void TOutputOptionsDialog::ChooseFolder() {
    const QString start = eOutputFolder->text().isEmpty() ? QDir::homePath() : eOutputFolder->text();
    // Qt's own chooser, as the open dialog is.
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("选择输出文件夹"), start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty result means that the chooser was cancelled; the folder entered before then stays.
    if (!folder.isEmpty()) eOutputFolder->setText(QDir::toNativeSeparators(folder));
}

// The test uses the trimmed text, just as ApplyTo does, so what is checked is what gets stored.
// "Copies" is refused as a relative path, and a field of blanks counts as empty. With
// cbOutputFolder off the field is not looked at, and any text in it passes.
void TOutputOptionsDialog::accept() {
    if (cbOutputFolder->isChecked()) {
        const QString folder = eOutputFolder->text().trimmed();
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
            // "Choose the folder for the copies: a full path, such as /home/me/Pictures/Copies"
            ShowErrorBox(this, tr("请选择副本的文件夹：完整路径，例如 %1")
                                   .arg(QDir(QDir::homePath()).filePath(QStringLiteral("Pictures/Copies"))));
            eOutputFolder->setFocus();
            return;
        }
    }
    QDialog::accept();
}

// Numbers go through QString::number, which writes a decimal point in every locale: a share the
// spin box shows as "2,5 %" is handed on as "2.5". White is handed on as "1" and a checked box as
// "True".
void TOutputOptionsDialog::ApplyTo(IStoredControls& controls) const {
    const std::pair<const char*, QString> values[] = {
        {"JpegQuality_Text", QString::number(sQuality->value())},
        {"OutputFolder_Checked", BooleanText(cbOutputFolder)},
        {"OutputFolder_Text", eOutputFolder->text().trimmed()},
        {"StripGps_Checked", BooleanText(cbStripGps)},
        {"StripMetadata_Checked", BooleanText(cbStripMetadata)},
        {"WatermarkSize_Checked", BooleanText(cbWatermarkSize)},
        {"WatermarkSize_Text", QString::number(sWatermarkSize->value())},
        {"Background_ItemIndex", QString::number(cmbBackground->currentIndex())},
    };
    for (const auto& [name, text] : values)
        ApplyStoredText(controls, OptionValueNamed(name), text);
}

} // namespace lumora
