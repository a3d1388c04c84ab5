// The picture list: its three ways in, the count label and previous/next.
#include "app/Image32.h"
#include "app/PictureOpenDialog.h"
#include "app/ufrmLumora.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

namespace lumora {

void TfrmLumora::ReplaceFileList(const QStringList& paths) {
    if (AnyWorkerRunning()) {
        // The list may not change under a running worker; the newest list waits for its end.
        FHeldFileList = paths;
        return;
    }
    FFileList.ReplaceWithExistingFiles(paths);
    FCurrentIndex = 0;
    lStartHint->setVisible(FFileList.Empty());
    if (paths.isEmpty()) return;
    if (FFileList.Empty()) {
        // Nothing left to show: the window says so rather than keeping the pictures of the old list.
        iSrc->Clear();
        iDst->Clear();
        bGo->setEnabled(false);
        UpdateFilesInfo();
        return;
    }
    thrLoadSrc->Start();
}

void TfrmLumora::UpdateFilesInfo() {
    const int count = FFileList.Count();
    lStartHint->setVisible(count == 0);
    if (count == 0) {
        lFilesInfo->setText(QStringLiteral("0 of 0 pictures"));
        DisableNavigation();
        return;
    }
    lFilesInfo->setText(QStringLiteral("%1 of %2 pictures").arg(FCurrentIndex + 1).arg(count));
    aLeft->setEnabled(FCurrentIndex > 0);
    aRight->setEnabled(FCurrentIndex < count - 1);
}

void TfrmLumora::DisableNavigation() {
    aLeft->setEnabled(false);
    aRight->setEnabled(false);
}

// The index moves only together with a load that really starts.
void TfrmLumora::sbLeftClick() {
    if (AnyWorkerRunning() || FCurrentIndex - 1 < 0) return;
    FCurrentIndex -= 1;
    thrLoadSrc->Start();
}

void TfrmLumora::sbRightClick() {
    if (AnyWorkerRunning() || FCurrentIndex + 1 >= FFileList.Count()) return;
    FCurrentIndex += 1;
    thrLoadSrc->Start();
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
