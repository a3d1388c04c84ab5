// The load and rebuild workers, the one listener through which every worker's picture runner shows its
// pictures, and the progress bars.
#include "app/frame/ufrmLumora.h"
#include "app/previews/Image32.h"
#include "app/previews/PreviewScaling.h"
#include "pipeline/core/FreedMemory.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <limits>

namespace lumora {

namespace {

// The bound that asks the runner for the whole result: the destination preview shows it at 1:1 as well as
// fitted.
constexpr int kWholeResult = std::numeric_limits<int>::max();

// A picture the batch wrote, with what of its metadata it could not carry.
void RecordWritten(TBatchSummary& summary, const QString& path, const TPictureOutcome& outcome) {
    summary.AddWritten(QFile::decodeName(QByteArray::fromStdString(outcome.Destination)),
                       !outcome.Trashed.empty());
    if (outcome.MetadataLeftOut.empty()) return;
    QStringList what;
    for (const std::string& sentence : outcome.MetadataLeftOut)
        what.append(QString::fromStdString(sentence));
    summary.AddMetadataLeftOut(path, what);
}

} // namespace

void TfrmLumora::CreateWorkers() {
    thrLoadSrc = std::make_unique<TBMDThread>();
    thrUpdateUI = std::make_unique<TBMDThread>();
    thrGo = std::make_unique<TBMDThread>();
    thrLoadSrc->setObjectName(QStringLiteral("thrLoadSrc"));
    thrUpdateUI->setObjectName(QStringLiteral("thrUpdateUI"));
    thrGo->setObjectName(QStringLiteral("thrGo"));

    // The load and the rebuild start and end alike.
    for (TBMDThread* worker : {thrLoadSrc.get(), thrUpdateUI.get()}) {
        worker->OnStart = [this](TBMDThread&, TBMDExecuteThread&) { PictureJobStart(); };
        worker->OnTerminate = [this](TBMDThread&, TBMDExecuteThread&) { PictureJobTerminate(); };
    }
    thrLoadSrc->OnExecute = [this](TBMDThread&, TBMDExecuteThread& thread) { thrLoadSrcExecute(thread); };
    thrUpdateUI->OnExecute = [this](TBMDThread&, TBMDExecuteThread& thread) { thrUpdateUIExecute(thread); };
    connect(iSrc, &TImage32::Changed, this, &TfrmLumora::iSrcChange);
}

bool TfrmLumora::AnyWorkerRunning() const {
    return FSession.Running() != TWork::None;
}

void TfrmLumora::StartWorker(TWork work) {
    TBMDThread* const worker = work == TWork::Load      ? thrLoadSrc.get()
                               : work == TWork::Rebuild ? thrUpdateUI.get()
                                                        : thrGo.get();
    FJobFailure.reset();
    worker->Start();
}

void TfrmLumora::RequestRebuild() {
    FSession.Rebuild();
}

void TfrmLumora::PictureJobStart() {
    DisableNavigation();
    bGo->setEnabled(false);
    // Until the build reads the options, a change of them is the build's own.
    FSession.BuildOptionsTaken(false);
}

void TfrmLumora::thrLoadSrcExecute(TBMDExecuteThread& thread) {
    if (const QString path = FSession.CurrentPath(); !path.isEmpty()) LoadPicture(path, thread);
}

void TfrmLumora::thrUpdateUIExecute(TBMDExecuteThread& thread) {
    BuildDstPicture(thread);
}

void TfrmLumora::PictureJobTerminate() {
    if (FSession.WorkEnded()) {
        close();
        return;
    }
    if (FJobFailure) ShowJobFailure(*FJobFailure);
    FSession.RunHeldRequest();
    // The heap keeps what a picture's decoding freed, for the next one; once the window waits for the user,
    // it goes back to the system.
    if (!AnyWorkerRunning()) HandBackFreedMemory();
}

void TfrmLumora::ShowJobFailure(const QString& reason) {
    pbSrc->hide();
    pbDst->hide();
    // The batch never saves a destination picture that a failure left behind.
    iDst->Clear();
    if (iSrc->Bitmap().Empty())
        iSrc->SetMessage(tr("This picture could not be read.\n") + reason);
    else
        iDst->SetMessage(tr("This picture could not be processed.\n") + reason);
    UpdateFilesInfo(); // the user can move on to the other pictures
    EnableGoForList();
}

void TfrmLumora::LoadPicture(const QString& path, TBMDExecuteThread& thread) {
    TPictureRunner runner({QFile::encodeName(path).toStdString()}, FJobOptions);
    runner.ShowResultsWithin(kWholeResult, kWholeResult);
    runner.Run(1, WorkerListener(TWork::Load, runner, thread));
}

void TfrmLumora::BuildDstPicture(TBMDExecuteThread& thread) {
    TSharedBitmap source;
    thread.Synchronize([&] { source = iSrc->SharedBitmap(); });
    if (!source) return; // the window is going, and took nothing to build from
    TPictureRunner runner(QFile::encodeName(FSession.CurrentPath()).toStdString(), std::move(source),
                          FJobOptions);
    runner.ShowResultsWithin(kWholeResult, kWholeResult);
    runner.Run(1, WorkerListener(TWork::Rebuild, runner, thread));
}

TPictureListener TfrmLumora::WorkerListener(TWork work, TPictureRunner& runner, TBMDExecuteThread& thread) {
    TPictureListener listener;
    listener.Starting = [this, work, &thread](size_t index, size_t, const std::string&) {
        thread.Synchronize([&] {
            if (work == TWork::Batch) {
                FBatchShownIndex = int(index);
                ShowPictureStarting(int(index));
            } else {
                // A path listed twice shows the position of its first entry.
                ShowPictureStarting(FSession.Files().IndexOf(FSession.CurrentPath()));
            }
        });
    };
    listener.ReadProgress = [this](size_t, int percent) { OnProgressPicture(percent); };
    listener.Read = [this, &runner, &thread](size_t, const TSharedBitmap& picture, const TFileStamp& stamp) {
        ShowSourcePicture(picture, stamp, thread);
        // A close, or the window going, leaves the picture unbuilt (Go's stop cancels the batch itself).
        if (FSession.Closing() || thread.StopRequested()) runner.Cancel();
    };
    listener.Building = [this, &thread](size_t) {
        thread.Synchronize([this] { SynchroFuncData3(); });
        // The build reads the options next: a change from now on waits for a rebuild of its own.
        FSession.BuildOptionsTaken(true);
    };
    listener.BuildProgress = [this](size_t, int percent) { SetDstProgress(percent); };
    listener.Built = [this, &thread](size_t, const TBuiltPicture& built) { ShowDstPicture(built, thread); };
    listener.Finished = [this, work](const TPictureOutcome& outcome) { RecordOutcome(work, outcome); };
    return listener;
}

// On the worker: the failure of the picture the previews show and, in a batch, the summary.
void TfrmLumora::RecordOutcome(TWork work, const TPictureOutcome& outcome) {
    if (outcome.Stopped) return;
    if (work == TWork::Batch) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(outcome.Source));
        if (outcome.Skipped)
            ++FBatchSummary.Skipped;
        else if (outcome.Failure.empty())
            RecordWritten(FBatchSummary, path, outcome);
        else
            FBatchSummary.AddNotWritten(path, QString::fromStdString(outcome.Failure));
        // A picture refused its destination is never read: the previews still show the one before it.
        if (int(outcome.Index) != FBatchShownIndex) return;
    }
    if (outcome.Failure.empty())
        FJobFailure.reset();
    else
        FJobFailure = QString::fromStdString(outcome.Failure);
}

void TfrmLumora::ShowPictureStarting(int index) {
    iSrc->Clear();
    iDst->Clear();
    FSession.ShowPosition(index);
    SynchroFunc1();
}

void TfrmLumora::ShowSourcePicture(const TSharedBitmap& picture, const TFileStamp& stamp,
                                   TBMDExecuteThread& thread) {
    const QImage view = RenderPreview(*picture, iSrc->ViewSize());
    thread.Synchronize([&] {
        SynchroFuncData1(picture, view, stamp);
        SynchroFunc2();
    });
}

// The result as it will be written, with the source at its size to compare, when the runner made it (a
// batch shows the destination picture itself: it writes the result at once).
void TfrmLumora::ShowDstPicture(const TBuiltPicture& built, TBMDExecuteThread& thread) {
    TSharedBitmap shown = built.Picture, before;
    if (built.Result) {
        shown = built.Result;
        TSharedBitmap source;
        thread.Synchronize([&] { source = iSrc->SharedBitmap(); });
        if (source && !source->Empty()) before = ResizedTo(source, {shown->Width(), shown->Height()});
    }
    TPreviewPictures pictures =
        RenderPreviewPictures(std::move(shown), std::move(before), iDst->ViewSize(), TPreviewFit::ShrinkOnly);
    thread.Synchronize([&] {
        SynchroFuncData2(built, std::move(pictures));
        SynchroFunc3();
    });
}

void TfrmLumora::SynchroFunc1() {
    UpdateFilesInfo();
    DisableNavigation();
    pbSrc->show();
    {
        std::lock_guard lock(FProgressLock);
        for (QProgressBar* bar : {pbSrc, pbDst}) {
            bar->setValue(0);
            FProgressValues[bar] = 0;
        }
    }
    UpdateResizeLabel();
    UpdateWatermarkLabel();
    UpdateCreateCopyLabel();
}

void TfrmLumora::SynchroFuncData1(const TSharedBitmap& picture, const QImage& view, const TFileStamp& stamp) {
    iSrc->Assign(picture, view);
    FSourceStamp = stamp;
}

void TfrmLumora::SynchroFunc2() {
    pbSrc->hide();
}

// The runner builds from the picture it holds, the one the source preview shows.
void TfrmLumora::SynchroFuncData3() {
    pbDst->show();
}

void TfrmLumora::SynchroFuncData2(const TBuiltPicture& built, TPreviewPictures shown) {
    iDst->Assign(built.Picture, std::move(shown));
    FDstBuildOptions = built.Options;
}

void TfrmLumora::SynchroFunc3() {
    pbDst->hide();
    cmbResizeChange(this);
    if (FSession.Running() != TWork::Batch) UpdateFilesInfo();
    bGo->setEnabled(true);
}

void TfrmLumora::OnProgressPicture(int percentDone) {
    SetProgress(pbSrc, percentDone);
}

void TfrmLumora::iSrcChange() {
    SetProgress(pbSrc, pbSrc->maximum()); // the picture is shown: the bar is full
}

void TfrmLumora::SetDstProgress(int value) {
    SetProgress(pbDst, value);
}

void TfrmLumora::SetProgress(QProgressBar* bar, int value) {
    std::lock_guard lock(FProgressLock);
    const auto [last, added] = FProgressValues.try_emplace(bar, value);
    if (!added && last->second == value) return;
    last->second = value;
    // From a worker the update is queued to the user-interface thread, in order with the job's other calls.
    QMetaObject::invokeMethod(bar, [bar, value] { bar->setValue(value); });
}

} // namespace lumora
