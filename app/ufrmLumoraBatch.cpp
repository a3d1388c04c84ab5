// Go: the batch over every listed picture, its stop request, and closing while work runs.
#include "app/CurrentError.h"
#include "app/ErrorBox.h"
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

    // Where the results go is fixed now: a change of the naming during the batch cannot send results onto
    // originals, and replacing happens only as confirmed here.
    TJobOptions naming = OptionControls();
    if (const std::string error = NamingOptionsError(naming); !error.empty()) {
        ShowErrorBox(this, QString::fromStdString(error) + QStringLiteral("; nothing was written"));
        return;
    }
    if (naming.Output == TOutputMode::ReplaceOriginal && !ConfirmReplaceOriginals()) return;
    std::vector<std::string> sources;
    for (int i = 0; i < FFileList.Count(); ++i)
        sources.push_back(QFile::encodeName(FFileList[i]).toStdString());
    FBatchDestinations = PlanDestinations(sources, naming);
    FBatchSummary = {};
    // The shown picture could not be built: the batch has nothing of it to write.
    const int current = FCurrentIndex;
    if (current >= 0 && current < FFileList.Count() && iDst->Bitmap().Empty() && !FShownFailure.isEmpty())
        FBatchSummary.AddNotWritten(FFileList[current], FShownFailure);
    thrGo->Start();
}

void TfrmLumora::thrGoStart() {
    bGo->setText(QStringLiteral("Stop"));
    DisableNavigation();
    FJobFailure.reset();
}

void TfrmLumora::thrGoExecute(TBMDExecuteThread& thread) {
    const int current = FCurrentIndex;
    if (current < 0 || current >= FFileList.Count()) return; // an empty list

    // The current picture as its destination preview shows it now.
    SaveDstPicture(current, thread);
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
        if (LoadForBatch(i, thread)) SaveDstPicture(i, thread);
    }
}

bool TfrmLumora::LoadForBatch(int index, TBMDExecuteThread& thread) {
    // A picture refused its destination is not even read.
    if (const std::string& refusal = FBatchDestinations[size_t(index)].Refusal; !refusal.empty()) {
        FBatchSummary.AddNotWritten(FFileList[index], QString::fromStdString(refusal));
        return false;
    }
    try {
        FJobFailure.reset();
        LoadPicture(FFileList[index], thread);
        return true;
    } catch (...) {
        // The batch goes on; the previews tell of the failure when it was the last picture.
        FJobFailure = DescribeCurrentError();
        FBatchSummary.AddNotWritten(FFileList[index], *FJobFailure);
        return false;
    }
}

void TfrmLumora::SaveDstPicture(int index, const TBMDExecuteThread& thread) {
    // Once the window is being destroyed the previews are no longer refreshed and may hold another picture.
    if (thread.StopRequested()) return;
    const TDestination& destination = FBatchDestinations[size_t(index)];
    const QString path = FFileList[index];
    if (!destination.Refusal.empty()) {
        FBatchSummary.AddNotWritten(path, QString::fromStdString(destination.Refusal));
        return;
    }
    // While the batch runs only its own synchronised steps change the previews, so the destination preview
    // and the stamp of its source can be read here without a copy. It is empty when the load was stopped
    // before the build, or failed (that failure is recorded already): then nothing is written, and no file
    // is created.
    const TBitmap32& picture = iDst->Bitmap();
    if (picture.Empty()) return;
    try {
        SavePicture(QFile::encodeName(path).toStdString(), picture, FJobOptions, destination.Path,
                    &FSourceStamp);
        ++FBatchSummary.Written;
    } catch (...) {
        FJobFailure = DescribeCurrentError();
        FBatchSummary.AddNotWritten(path, *FJobFailure);
    }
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
    if (!FBatchSummary.NotWritten.isEmpty()) ShowBatchSummary(this, FBatchSummary);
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
