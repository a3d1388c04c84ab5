// Go: the batch over every listed picture, its stop request, and closing while work runs.
#include "app/ErrorBox.h"
#include "app/Image32.h"
#include "app/ReplaceConfirmation.h"
#include "app/ufrmLumora.h"
#include "pipeline/core/PixelMemory.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>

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
    if (FSession.Go([this] { return PrepareBatch(); }) == TPictureSession::TGoAnswer::Stopping) {
        bGo->setText(QStringLiteral("Stopping"));
        bGo->setEnabled(false);
        FBatch->Cancel();
    }
}

bool TfrmLumora::PrepareBatch() {
    // Where the results go is fixed now: a change of the naming during the batch cannot send results onto
    // originals, and replacing happens only as confirmed here.
    const TJobOptions naming = OptionControls();
    if (const std::string error = NamingOptionsError(naming); !error.empty()) {
        ShowErrorBox(this, QString::fromStdString(error) + QStringLiteral("; nothing was written"));
        return false;
    }
    if (naming.Output == TOutputMode::ReplaceOriginal && !ConfirmReplaceOriginals()) return false;
    std::vector<std::string> sources;
    for (int i = 0; i < FSession.Files().Count(); ++i)
        sources.push_back(QFile::encodeName(FSession.Files()[i]).toStdString());
    FBatch = std::make_unique<TBatchRunner>(std::move(sources), FJobOptions);
    // The shown picture goes first, as its destination preview shows it now; the others follow in list order.
    FBatchShownIndex = FSession.Current();
    FBatch->TakeFirst(size_t(FBatchShownIndex), iDst->SharedBitmap(), FSourceStamp);
    FBatchSummary = {};
    return true;
}

void TfrmLumora::thrGoStart() {
    bGo->setText(QStringLiteral("Stop"));
    DisableNavigation();
    FJobFailure.reset();
}

void TfrmLumora::thrGoExecute(TBMDExecuteThread& thread) {
    // The window's destruction asks the run to stop as well; the batch then ends at once.
    const auto stopWhenAsked = [&] {
        if (thread.StopRequested()) FBatch->Cancel();
    };
    TBatchListener listener;
    listener.Starting = [&](size_t index, size_t, const std::string&) {
        stopWhenAsked();
        thread.Synchronize([&] {
            FBatchShownIndex = int(index);
            ShowPictureStarting(int(index));
        });
    };
    listener.ReadProgress = [this](size_t, int percent) { OnProgressPicture(percent); };
    listener.Read = [&](size_t, const TSharedBitmap& picture, const TFileStamp& stamp) {
        stopWhenAsked();
        ShowSourcePicture(picture, stamp, thread);
        thread.Synchronize([this] { pbDst->show(); });
        FSession.BuildOptionsTaken(true); // the build reads the options next
    };
    listener.BuildProgress = [this](size_t, int percent) { SetDstProgress(percent); };
    listener.Built = [&](size_t, const TSharedBitmap& picture) { ShowDstPicture(picture, thread); };
    listener.Finished = [this](const TPictureOutcome& outcome) { RecordBatchOutcome(outcome); };
    FBatch->Run(1, listener);
}

// On the batch's worker: the summary and, for the picture the previews show, its failure.
void TfrmLumora::RecordBatchOutcome(const TPictureOutcome& outcome) {
    if (outcome.Stopped) return;
    const QString path = QFile::decodeName(QByteArray::fromStdString(outcome.Source));
    if (outcome.Failure.empty())
        ++FBatchSummary.Written;
    else
        FBatchSummary.AddNotWritten(path, QString::fromStdString(outcome.Failure));
    // A picture refused its destination is never read: the previews still show the one before it.
    if (int(outcome.Index) != FBatchShownIndex) return;
    if (outcome.Failure.empty())
        FJobFailure.reset();
    else
        FJobFailure = QString::fromStdString(outcome.Failure);
}

void TfrmLumora::thrGoTerminate() {
    FBatch.reset();
    FreeKeptPixels(); // the memory kept for the batch's next pictures goes back while the window waits
    bGo->setText(QStringLiteral("Go"));
    bGo->setEnabled(true);
    if (FSession.WorkEnded()) {
        close();
        return;
    }
    if (FJobFailure)
        ShowJobFailure(*FJobFailure);
    else
        UpdateFilesInfo(); // previous and next follow the picture the batch ended on
    if (!FBatchSummary.NotWritten.isEmpty()) ShowBatchSummary(this, FBatchSummary);
    FSession.RunHeldRequest();
    // A stop during a load leaves the shown picture without its destination; built again, the next Go
    // saves it instead of reading it again.
    if (!FJobFailure && !AnyWorkerRunning() && iDst->Bitmap().Empty() && !iSrc->Bitmap().Empty())
        RequestRebuild();
}

void TfrmLumora::closeEvent(QCloseEvent* event) {
    if (FSession.Close()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The last worker's terminate handler closes the window again.
    if (FSession.Running() == TWork::Batch) bGoClick();
    bCancel->setText(QStringLiteral("Closing"));
    event->ignore();
}

} // namespace lumora
