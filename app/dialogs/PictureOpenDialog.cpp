/*
 * Adds a preview to a file dialog and feeds it in two stages. ShowPreview first decodes the
 * current file with Qt; if that yields nothing for an existing file, the path goes into FWanted
 * and StartOwnLoader reads it on a worker. OwnLoaderFinished then shows the result, drops it, or
 * starts again with a newer path. FWanted and FLoading are used on the dialog's thread only, so
 * they need no lock.
 */
#include "app/dialogs/PictureOpenDialog.h"

#include "app/previews/PreviewScaling.h"
#include "session/PictureRunner.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QtConcurrent/QtConcurrentRun>

namespace lumora {

namespace {

constexpr int kPreviewSide = 160;

QImage ReadWithQt(const QString& path) {
    QImageReader reader(path);
    QSize size = reader.size();
    // A 4000 x 3000 photograph is decoded at 160 x 120. Without a valid size it is decoded in
    // full, and ShowPreviewImage scales it.
    if (size.isValid()) {
        // Decode at the preview's size where the format allows it, so large photographs stay quick.
        reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    }
    return reader.read();
}

// Runs on a worker. A file the loader refuses, or one too large for memory, shows no preview.
QImage ReadWithOwnLoader(const QString& path) {
    QImage preview;
    TPictureRunner runner({QFile::encodeName(path).toStdString()});
    TPictureListener listener;
    // The callback writes to a local by reference, so it must not be called once this function has
    // returned.
    listener.Read = [&preview](size_t, const TSharedBitmap& picture, const TFileStamp&) {
        preview = RenderPreview(*picture, QSize(kPreviewSide, kPreviewSide));
    };
    runner.Run(1, listener);
    return preview;
}

} // namespace

QStringList NameFiltersOf(const QString& storedFilter) {
    const QStringList parts = storedFilter.split(u'|');
    QStringList filters;
    // Descriptions and patterns alternate. "HEIF Image (*.heic;*.heif;*.hif)" and its patterns
    // become "HEIF Image (*.heic *.heif *.hif)"; a last description without patterns is dropped.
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
    setNameFilters(NameFiltersOf(QCoreApplication::translate("PictureOpenDialog", kPictureFilter)));
    selectNameFilter(nameFilters().constFirst());

    FPreview->setObjectName(QStringLiteral("pPreview"));
    FPreview->setFixedSize(kPreviewSide, kPreviewSide);
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FPreview, 1, grid->columnCount(), grid->rowCount() - 1, 1, Qt::AlignTop);
    connect(this, &QFileDialog::currentChanged, this, &TPictureOpenDialog::ShowPreview);
    connect(&FOwnLoader, &QFutureWatcher<QImage>::finished, this, &TPictureOpenDialog::OwnLoaderFinished);
}

void TPictureOpenDialog::ShowPreview(const QString& path) {
    const QImage picture = ReadWithQt(path);
    ShowPreviewImage(picture);
    // Clearing FWanted also makes OwnLoaderFinished ignore a read still under way for an earlier
    // selection.
    FWanted = picture.isNull() && QFileInfo(path).isFile() ? path : QString();
    if (!FWanted.isEmpty() && !FOwnLoader.isRunning()) StartOwnLoader(FWanted);
}

void TPictureOpenDialog::ShowPreviewImage(const QImage& picture) {
    if (picture.isNull()) {
        FPreview->clear();
        return;
    }
    FPreview->setPixmap(QPixmap::fromImage(
        picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TPictureOpenDialog::StartOwnLoader(const QString& path) {
    FLoading = path;
    FOwnLoader.setFuture(QtConcurrent::run(ReadWithOwnLoader, path));
}

// Only the latest selection is shown; one chosen while another was read is read next.
void TPictureOpenDialog::OwnLoaderFinished() {
    if (FWanted.isEmpty()) return;
    // If B is chosen while A is being read, FLoading is A and FWanted is B: A's picture is dropped
    // and B is read.
    if (FLoading != FWanted) {
        StartOwnLoader(FWanted);
        return;
    }
    ShowPreviewImage(FOwnLoader.result());
    FWanted.clear();
}

} // namespace lumora
