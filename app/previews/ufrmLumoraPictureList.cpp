// The picture list: its three ways in, the count label and previous/next.
#include "app/dialogs/PictureOpenDialog.h"
#include "app/frame/ufrmLumora.h"
#include "app/previews/Image32.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

namespace lumora {

void TfrmLumora::ReplaceFileList(const QStringList& paths) {
    FSession.OpenList(paths);
}

void TfrmLumora::ShowNewList(const QStringList& paths) {
    lStartHint->setVisible(FSession.Files().Empty());
    // An empty request (no pictures at start-up) leaves the window as it is; a list with pictures loads its
    // first one.
    if (paths.isEmpty() || !FSession.Files().Empty()) return;
    // Nothing left to show: the window says so rather than keeping the pictures of the old list.
    iSrc->Clear();
    iDst->Clear();
    bGo->setEnabled(false);
    UpdateFilesInfo();
}

void TfrmLumora::UpdateFilesInfo() {
    const int count = FSession.Files().Count();
    const int current = FSession.Current();
    lStartHint->setVisible(count == 0);
    if (count == 0) {
        lFilesInfo->setText(tr("0 of 0 pictures"));
        DisableNavigation();
        return;
    }
    lFilesInfo->setText(tr("%1 of %n pictures", nullptr, count).arg(current + 1));
    aLeft->setEnabled(current > 0);
    aRight->setEnabled(current < count - 1);
}

void TfrmLumora::DisableNavigation() {
    aLeft->setEnabled(false);
    aRight->setEnabled(false);
}

void TfrmLumora::sbLeftClick() {
    FSession.Step(-1);
}

void TfrmLumora::sbRightClick() {
    FSession.Step(+1);
}

void TfrmLumora::aOpenPictureExecute() {
    TPictureOpenDialog odLumora(this);
    if (odLumora.exec() == QDialog::Accepted) ReplaceFileList(odLumora.selectedFiles());
}

void TfrmLumora::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmLumora::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.append(url.toLocalFile()); // anything but a local file is skipped with the missing files
    event->acceptProposedAction();
    ReplaceFileList(paths);
}

} // namespace lumora
