// Go: the batch over every listed picture, its stop request, and closing while work runs.
#include "app/batch/ReplaceConfirmation.h"
#include "app/controls/NoticeLabel.h"
#include "app/dialogs/ErrorBox.h"
#include "app/frame/ufrmLumora.h"
#include "app/panels/NoticeTexts.h"
#include "app/previews/Image32.h"
#include "pipeline/core/FreedMemory.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace lumora {

void TfrmLumora::CreateBatch() {
    ConfirmReplaceOriginals = [this](int pictures, bool trashOriginals) {
        return AskToReplaceOriginals(this, pictures, trashOriginals);
    };
    AskExistingCopies = [this](const QStringList& existing, int copies) {
        return AskAboutExistingCopies(this, existing, copies);
    };
    thrGo->OnStart = [this](TBMDThread&, TBMDExecuteThread&) { thrGoStart(); };
    thrGo->OnExecute = [this](TBMDThread&, TBMDExecuteThread& thread) { thrGoExecute(thread); };
    thrGo->OnTerminate = [this](TBMDThread&, TBMDExecuteThread&) { thrGoTerminate(); };
    connect(bGo, &QPushButton::clicked, this, &TfrmLumora::bGoClick);
    connect(Go1, &QAction::triggered, this, &TfrmLumora::bGoClick);
}

void TfrmLumora::bGoClick() {
    if (!bGo->isEnabled()) return; // Enter and the menu's Go do what the button does
    if (FSession.Go([this] { return PrepareBatch(); }) == TPictureSession::TGoAnswer::Stopping) {
        bGo->setText(tr("Stopping"));
        bGo->setEnabled(false);
        FBatch->Cancel();
    }
}

// Go acts on the list, not on the shown picture: a picture that failed leaves it on for the others.
void TfrmLumora::EnableGoForList() {
    bGo->setEnabled(!FSession.Files().Empty());
}

bool TfrmLumora::PrepareBatch() {
    // Every option is taken now, the naming among them: a change during the batch applies to the next one,
    // so it cannot send results onto originals, and replacing happens only as confirmed here.
    const TJobOptions options = OptionControls();
    if (const std::string error = NamingOptionsError(options); !error.empty()) {
        ShowErrorBox(this, QString::fromStdString(error) + tr("; nothing was written"));
        return false;
    }
    std::vector<std::string> sources;
    for (int i = 0; i < FSession.Files().Count(); ++i)
        sources.push_back(QFile::encodeName(FSession.Files()[i]).toStdString());
    std::optional<std::vector<TDestination>> destinations = ConfirmedDestinations(sources, options);
    if (!destinations) return false;
    FBatchSummary = {};
    FBatchSummary.Total = int(sources.size());
    FBatchOptions = std::make_unique<TFixedJobOptions>(options);
    FBatch = std::make_unique<TBatchRunner>(std::move(sources), std::move(*destinations), *FBatchOptions,
                                            TUpToDateResults::Rewrite);
    // The shown picture goes first, saved as its destination preview shows it when that was built as these
    // options build; otherwise the batch reads it again.
    FBatchShownIndex = FSession.Current();
    FBatch->TakeFirst(size_t(FBatchShownIndex), TBuiltPicture{iDst->SharedBitmap(), FDstBuildOptions},
                      FSourceStamp);
    return true;
}

std::optional<std::vector<TDestination>>
TfrmLumora::ConfirmedDestinations(const std::vector<std::string>& sources, const TJobOptions& options) {
    std::vector<TDestination> plan = PlanDestinations(sources, options);
    const auto written = std::count_if(plan.begin(), plan.end(), [](const TDestination& destination) {
        return destination.Refusal.empty() && destination.PassOver.empty();
    });
    if (options.Output == TOutputMode::ReplaceOriginal) {
        if (!ConfirmReplaceOriginals(int(written), options.TrashOriginals)) return std::nullopt;
        return plan;
    }
    const std::vector<size_t> existing = ExistingForeignDestinations(sources, plan);
    if (existing.empty()) return plan;
    QStringList paths;
    for (const size_t position : existing)
        paths.append(QFile::decodeName(QByteArray::fromStdString(plan[position].Path)));
    switch (AskExistingCopies(paths, int(written))) {
    case TExistingCopies::Overwrite:
        return plan;
    case TExistingCopies::Skip:
        KeepExistingDestinations(plan, existing);
        return plan;
    case TExistingCopies::Cancel:
        break;
    }
    return std::nullopt;
}

void TfrmLumora::thrGoStart() {
    bGo->setText(tr("Stop"));
    lNotice->SetNotice({}); // the last run's end no longer holds
    DisableNavigation();
    FSession.BuildOptionsTaken(true); // the batch's options are taken
}

void TfrmLumora::thrGoExecute(TBMDExecuteThread& thread) {
    FBatch->Run(1, WorkerListener(TWork::Batch, *FBatch, thread));
}

void TfrmLumora::thrGoTerminate() {
    FBatch.reset();
    FBatchOptions.reset();
    bGo->setText(tr("Go"));
    EnableGoForList();
    if (FSession.WorkEnded()) {
        close();
        return;
    }
    if (FJobFailure)
        ShowJobFailure(*FJobFailure);
    else
        UpdateFilesInfo(); // previous and next follow the picture the batch ended on
    // Every run says how it ended, without a box unless pictures were not written.
    lNotice->SetNotice(RunEndedNotice(FBatchSummary), MetadataLeftOutDetails(FBatchSummary));
    if (!FBatchSummary.NotWritten.isEmpty()) ShowBatchSummary(this, FBatchSummary);
    FSession.RunHeldRequest();
    // A stop during a load leaves the shown picture without its destination, and a batch shows its
    // destination picture rather than the result; built again, the next Go saves it instead of reading it
    // again, and the preview shows the result as written.
    if (!FJobFailure && !AnyWorkerRunning() && !iDst->Before() && !iSrc->Bitmap().Empty()) RequestRebuild();
    if (!AnyWorkerRunning()) HandBackFreedMemory();
}

void TfrmLumora::closeEvent(QCloseEvent* event) {
    if (FSession.Close()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The last worker's terminate handler closes the window again.
    if (FSession.Running() == TWork::Batch) bGoClick();
    bCancel->setText(tr("Closing"));
    event->ignore();
}

} // namespace lumora
