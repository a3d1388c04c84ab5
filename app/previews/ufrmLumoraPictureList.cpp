// The picture list: its three ways in, what a new list left out, the count label and previous/next.
#include "app/controls/NoticeLabel.h"
#include "app/dialogs/PictureOpenDialog.h"
#include "app/frame/ufrmLumora.h"
#include "app/panels/NoticeTexts.h"
#include "app/previews/Image32.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>

namespace lumora {

void TfrmLumora::ReplaceFileList(const QStringList& paths) {
    FSession.OpenList(paths);
}

void TfrmLumora::ShowNewList(const QStringList& paths) {
    lStartHint->setVisible(FSession.Files().Empty());
    lNotice->SetNotice(LeftOutNotice(FSession.Files().LeftOut()));
    // An empty request (no pictures at start-up) leaves the window as it is; a list with pictures loads its
    // first one.
    if (paths.isEmpty() || !FSession.Files().Empty()) return;
    // Nothing left to show: the window says so rather than keeping the pictures of the old list.
    iSrc->Clear();
    iDst->Clear();
    bGo->setEnabled(false);
    UpdateFilesInfo();
}

// The count and previous/next follow the position the user moved to, which a step during a load moves ahead
// of the picture shown.
void TfrmLumora::UpdateFilesInfo() {
    ShowFilesCount();
    const int position = FSession.Position();
    aLeft->setEnabled(position > 0);
    aRight->setEnabled(position < FSession.Files().Count() - 1);
}

void TfrmLumora::ShowFilesCount() {
    const int count = FSession.Files().Count();
    lStartHint->setVisible(count == 0);
    lFilesInfo->setText(count == 0 ? tr("0 of 0 pictures")
                                   : tr("%1 of %n pictures", nullptr, count).arg(FSession.Position() + 1));
}

void TfrmLumora::DisableNavigation() {
    aLeft->setEnabled(false);
    aRight->setEnabled(false);
}

// Ctrl+Left and Ctrl+Right always navigate: during a load each press moves the position that loads once the
// load ends, and at either end or during a batch a press does nothing. Taken by the window whatever has the
// focus (a text field aside, where they move the cursor by words), they never reach a check box or radio
// button, which would move the focus, or the checked choice, to its neighbour.
void TfrmLumora::CreateNavigationKeys() {
    for (const auto& [navigation, step] : {std::pair{aLeft, -1}, std::pair{aRight, +1}})
        connect(new QShortcut(navigation->shortcut(), this), &QShortcut::activated, this,
                [this, step] { StepByKey(step); });
}

void TfrmLumora::StepByKey(int step) {
    FSession.Step(step);
    ShowFilesCount(); // at once, also when the load waits for the one running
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
