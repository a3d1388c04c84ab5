// The load and rebuild workers, the picture job's steps around the previews, and the progress bars.
#include "app/CurrentError.h"
#include "app/Image32.h"
#include "app/PreviewScaling.h"
#include "app/ufrmLumora.h"
#include "pipeline/PictureJob.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>

namespace lumora {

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
    worker->Start();
}

void TfrmLumora::RequestRebuild() {
    FSession.Rebuild();
}

void TfrmLumora::PictureJobStart() {
    DisableNavigation();
    bGo->setEnabled(false);
    FJobFailure.reset();
}

void TfrmLumora::thrLoadSrcExecute(TBMDExecuteThread& thread) {
    try {
        if (const QString path = FSession.CurrentPath(); !path.isEmpty()) LoadPicture(path, thread);
    } catch (...) {
        FJobFailure = DescribeCurrentError();
    }
}

void TfrmLumora::thrUpdateUIExecute(TBMDExecuteThread& thread) {
    try {
        BuildDstPicture(thread);
    } catch (...) {
        FJobFailure = DescribeCurrentError();
    }
}

void TfrmLumora::PictureJobTerminate() {
    if (FSession.WorkEnded()) {
        close();
        return;
    }
    if (FJobFailure) ShowJobFailure(*FJobFailure);
    FSession.RunHeldRequest();
}

void TfrmLumora::ShowJobFailure(const QString& reason) {
    pbSrc->hide();
    pbDst->hide();
    // The batch never saves a destination picture that a failure left behind.
    iDst->Clear();
    if (iSrc->Bitmap().Empty())
        iSrc->SetMessage(QStringLiteral("This picture could not be read.\n") + reason);
    else
        iDst->SetMessage(QStringLiteral("This picture could not be processed.\n") + reason);
    UpdateFilesInfo(); // the user can move on to the other pictures
}

void TfrmLumora::LoadPicture(const QString& path, TBMDExecuteThread& thread) {
    // A path listed twice shows the position of its first entry.
    thread.Synchronize([&] { ShowPictureStarting(FSession.Files().IndexOf(path)); });
    {
        TFileStamp stamp;
        const auto picture = std::make_shared<const TBitmap32>(LoadSourcePicture(
            QFile::encodeName(path).toStdString(), [this](int percent) { OnProgressPicture(percent); },
            &stamp));
        ShowSourcePicture(picture, stamp, thread);
    }
    if (!FSession.Closing()) BuildDstPicture(thread);
}

void TfrmLumora::BuildDstPicture(TBMDExecuteThread& thread) {
    FSession.BuildOptionsTaken(false);
    TSharedBitmap source;
    thread.Synchronize([&] { SynchroFuncData3(source); });
    if (!source) return; // the window is going, and took nothing to build from
    // One reading of the options for the whole build, kept with the picture it gives. Marked as taken first,
    // so that a change from now on waits for a rebuild of its own.
    FSession.BuildOptionsTaken(true);
    const TJobOptions options = FJobOptions.Current();
    const auto picture = std::make_shared<const TBitmap32>(lumora::BuildDstPicture(
        *source, TFixedJobOptions(options), [this](int percent) { SetDstProgress(percent); }));
    ShowDstPicture(picture, options, thread);
}

void TfrmLumora::ShowPictureStarting(int index) {
    FSession.BuildOptionsTaken(false);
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

void TfrmLumora::ShowDstPicture(const TSharedBitmap& picture, const TJobOptions& builtWith,
                                TBMDExecuteThread& thread) {
    const QImage view = RenderPreview(*picture, iDst->ViewSize());
    thread.Synchronize([&] {
        SynchroFuncData2(picture, view, builtWith);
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

void TfrmLumora::SynchroFuncData3(TSharedBitmap& picture) {
    pbDst->show();
    picture = iSrc->SharedBitmap();
}

void TfrmLumora::SynchroFuncData2(const TSharedBitmap& picture, const QImage& view,
                                  const TJobOptions& builtWith) {
    iDst->Assign(picture, view);
    FDstBuildOptions = builtWith;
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
