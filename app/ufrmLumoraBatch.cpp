// Go: the batch over every listed picture, its stop request, and closing while work runs.
#include "app/CurrentError.h"
#include "app/Image32.h"
#include "app/ReplaceConfirmation.h"
#include "app/ufrmLumora.h"
#include "pipeline/PictureJob.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

namespace lumora {

void TfrmLumora::CreateBatch() {
    ConfirmReplaceOriginals = [this] { return AskToReplaceOriginals(this); };
    thrGo->OnStart = [this](TBMDThread&, TBMDExecuteThread&) { thrGoStart(); };
    thrGo->OnExecute = [this](TBMDThread&, TBMDExecuteThread& thread) { thrGoExecute(thread); };
    thrGo->OnTerminate = [this](TBMDThread&, TBMDExecuteThread&) { thrGoTerminate(); };
    connect(bGo, &QPushButton::clicked, this, &TfrmLumora::bGoClick);
    connect(Go1, &QAction::triggered, this, &TfrmLumora::bGoClick);
}

void TfrmLumora::bGoClick() {
    if (thrGo->Running()) {
        bGo->setText(QStringLiteral("Stopping"));
        bGo->setEnabled(false);
        FStopRequested = true;
        return;
    }
    // Enter reaches here while a load or rebuild owns the previews; the batch may not run beside it.
    if (AnyWorkerRunning()) return;
    if (rbReplace->isChecked() && !ConfirmReplaceOriginals()) return;
    thrGo->Start();
}

void TfrmLumora::thrGoStart() {
    bGo->setText(QStringLiteral("Stop"));
    DisableNavigation();
    FJobFailure.reset();
}

void TfrmLumora::thrGoExecute(TBMDExecuteThread& thread) {
    try {
        const int current = FCurrentIndex;
        if (current < 0 || current >= FFileList.Count()) return; // an empty list

        // The current picture as its destination preview shows it now.
        SaveDstPicture(FFileList[current], thread);
        const int count = FFileList.Count();
        for (int i = 0; i < count; ++i) {
            // The window's destruction asks the run to stop as well; it ends the batch at once.
            if (thread.StopRequested()) return;
            if (FStopRequested) {
                FStopRequested = false;
                thread.Synchronize([this] {
                    bGo->setText(QStringLiteral("Go"));
                    bGo->setEnabled(true);
                });
                return;
            }
            if (i == current) continue;
            LoadPicture(FFileList[i], thread);
            SaveDstPicture(FFileList[i], thread);
        }
    } catch (...) {
        FJobFailure = DescribeCurrentError();
    }
}

void TfrmLumora::SaveDstPicture(const QString& path, const TBMDExecuteThread& thread) {
    // Once the window is being destroyed the previews are no longer refreshed and may hold another picture.
    if (thread.StopRequested()) return;
    // While the batch runs only its own synchronised steps change the previews, so the destination preview
    // can be read here without a copy. It is empty when the load was stopped before the build, or failed:
    // then nothing is written, and no file is created.
    const TBitmap32& picture = iDst->Bitmap();
    if (picture.Empty()) return;
    SavePicture(QFile::encodeName(path).toStdString(), picture, FJobOptions);
}

void TfrmLumora::thrGoTerminate() {
    bGo->setText(QStringLiteral("Go"));
    if (FStopRequested) {
        // The request came during the last picture, after the loop's last look.
        FStopRequested = false;
        bGo->setEnabled(true);
    }
    if (FClosing) {
        close();
        return;
    }
    if (FJobFailure)
        ShowJobFailure(*FJobFailure);
    else
        UpdateFilesInfo(); // previous and next follow the picture the batch ended on
    RunHeldRequest();
    // A stop during a load leaves the shown picture without its destination; built again, the next Go
    // saves it instead of passing over it.
    if (!FJobFailure && !AnyWorkerRunning() && iDst->Bitmap().Empty() && !iSrc->Bitmap().Empty())
        RequestRebuild();
}

void TfrmLumora::closeEvent(QCloseEvent* event) {
    if (!AnyWorkerRunning()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The last worker's terminate handler closes the window again.
    FClosing = true;
    if (thrGo->Running()) bGoClick();
    bCancel->setText(QStringLiteral("Closing"));
    event->ignore();
}

} // namespace lumora
