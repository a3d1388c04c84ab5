#pragma once

#include "options/StoredOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumora {

// The output options beyond the design's window, in a dialog of their own: the JPEG quality, a folder for the
// copies, what the results leave out, the watermark's size and the colour of transparent parts. It shows the
// values it is given and, once accepted, hands them on in their stored encoding.
class TOutputOptionsDialog final : public QDialog {
    Q_OBJECT

  public:
    TOutputOptionsDialog(const IStoredOptionValues& current, QWidget* parent);

    // Applies the dialog's values to controls, each only where it differs.
    void ApplyTo(IStoredControls& controls) const;

    // Refuses an output folder that is on but names none, or not a full path; the dialog then stays open.
    void accept() override;

    QSpinBox* sQuality;
    QCheckBox* cbOutputFolder;
    QLineEdit* eOutputFolder;
    QPushButton* bBrowseFolder;
    QCheckBox* cbStripGps;
    QCheckBox* cbStripMetadata;
    QCheckBox* cbWatermarkSize;
    QDoubleSpinBox* sWatermarkSize;
    QComboBox* cmbBackground;

  private:
    void ChooseFolder();
    void UpdateEnabled();
};

} // namespace lumora
