/*
 * A file dialog for choosing several pictures, with a preview pane added to Qt's own layout. The
 * stored filter text is converted to Qt's name filters on construction, and each change of the
 * current file decodes that file into the pane.
 */
#include "app/PictureOpenDialog.h"

#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

namespace lumora {

namespace {

constexpr int kPreviewSide = 160;

} // namespace

// Reads description and pattern parts in pairs; a last part without a partner is dropped. "JPEG
// (*.jpg)|*.jpg;*.jpeg" becomes "JPEG (*.jpg *.jpeg)": the old bracket is cut off and rebuilt from
// the patterns.
QStringList NameFiltersOf(const QString& storedFilter) {
    const QStringList parts = storedFilter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        QString description = parts[i];
        const qsizetype open = description.lastIndexOf(u'(');
        if (open >= 0 && description.endsWith(u')'))
            description.truncate(open);
        else
            description += u' ';
        filters.append(description + u'(' + patterns + u')');
    }
    return filters;
}

TPictureOpenDialog::TPictureOpenDialog(QWidget* parent) : QFileDialog(parent), FPreview(new QLabel(this)) {
    setObjectName(QStringLiteral("odLumora"));
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The preview pane is ours, so the dialog is Qt's own rather than the desktop's.
    setOption(QFileDialog::DontUseNativeDialog);
    setNameFilters(NameFiltersOf(QString::fromUtf8(kPictureFilter)));
    // Needs at least one filter in the list.
    selectNameFilter(nameFilters().constFirst());

    FPreview->setObjectName(QStringLiteral("pPreview"));
    FPreview->setFixedSize(kPreviewSide, kPreviewSide);
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setFrameShape(QFrame::StyledPanel);
    // The column count is one past the last column, so the pane gets a new column at the right,
    // from row 1 to the bottom.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FPreview, 1, grid->columnCount(), grid->rowCount() - 1, 1, Qt::AlignTop);
    connect(this, &QFileDialog::currentChanged, this, &TPictureOpenDialog::ShowPreview);
}

void TPictureOpenDialog::ShowPreview(const QString& path) {
    QImageReader reader(path);
    QSize size = reader.size();
    if (size.isValid()) {
        // Decode at the preview's size where the format allows it, so large photographs stay quick.
        reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    }
    const QImage picture = reader.read();
    if (picture.isNull()) {
        FPreview->clear();
        return;
    }
    // Covers pictures whose size was not known before decoding; small ones are enlarged.
    FPreview->setPixmap(QPixmap::fromImage(
        picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace lumora
