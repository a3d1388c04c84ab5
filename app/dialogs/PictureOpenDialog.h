#pragma once

#include <QFileDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QtGlobal>

class QLabel;

namespace lumora {

// The open-picture dialog odLumora's filter, as stored: pairs of description and ";"-separated patterns.
inline constexpr const char* kPictureFilter = QT_TRANSLATE_NOOP(
    "PictureOpenDialog",
    "全部 "
    "(*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;"
    "*.avif;*.webp)|"
    "*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;*.avif;"
    "*.webp|"
    "Portable Network Graphics (*.png)|*.png|CompuServe GIF Image "
    "(*.gif)|*.gif|JPEG "
    "Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
    "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|TIFF (*.tif)|*.tif|TIFF (*.tiff)|*.tiff|"
    "HEIF Image (*.heic;*.heif;*.hif)|*.heic;*.heif;*.hif|AVIF Image (*.avif)|*.avif|WebP Image "
    "(*.webp)|*.webp");

// The stored filter as the file dialog's name filters: each description with its own patterns in the
// parentheses Qt matches by, separated by spaces.
QStringList NameFiltersOf(const QString& storedFilter);

// odLumora: several existing files at once, the first filter selected, and a preview of the selected picture.
// Qt's readers show what they can at once; every other picture (HEIF, Targa, SGI, metafiles...) is read by
// the picture runner off the user-interface thread, and a file nobody can read shows an empty preview.
class TPictureOpenDialog final : public QFileDialog {
    Q_OBJECT

  public:
    explicit TPictureOpenDialog(QWidget* parent);

  private:
    void ShowPreview(const QString& path);
    void ShowPreviewImage(const QImage& picture);
    void StartOwnLoader(const QString& path);
    void OwnLoaderFinished();

    QLabel* FPreview;
    // Pictures Qt cannot read are loaded by our own loader on a worker, one at a time: FLoading is the path
    // being read, FWanted the one the preview waits for (empty once shown or when Qt showed it). The worker
    // is Qt's, not the shared pool's: work offered to the pool falls to the offering thread, here the
    // user-interface thread, when no worker is free, and an offer's end waits for its worker, which would
    // hold the dialog's closing up behind a slow decode.
    QFutureWatcher<QImage> FOwnLoader;
    QString FLoading;
    QString FWanted;
};

} // namespace lumora
