#pragma once

#include "app/batch/BatchSummary.h"
#include "app/batch/ExistingCopiesQuestion.h"
#include "app/panels/JobOptionsMirror.h"
#include "app/previews/PreviewPictures.h"
#include "options/StoredOptionTexts.h"
#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/FileStamp.h"
#include "platform/BMDThread.h"
#include "session/BatchRunner.h"
#include "session/PictureSession.h"

#include <QMainWindow>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lumora {

class TClickLabel;
class TNoticeLabel;
class TFormStorage;
class TImage32;

// The main window. Its members keep the names of the window's design; its handlers are thin, forwarding the
// picture list, the workers' turns and the batch to the session. The option handlers, the batch and the
// accessories add their methods in files of their own (ufrmLumora*.cpp).
class TfrmLumora final : public QMainWindow {
    Q_OBJECT

  public:
    // commandLinePaths: the program's arguments after its own path.
    explicit TfrmLumora(const QStringList& commandLinePaths, QWidget* parent = nullptr);
    ~TfrmLumora() override;

    // Title strip
    QFrame* pTitle;
    QLabel* Image3;
    QLabel* Label9;

    // Option column
    TClickLabel* iEnhanceColors;
    TClickLabel* iSharpren;
    TClickLabel* iResize;
    TClickLabel* iWatermark;
    TClickLabel* iCreateCopy;
    TClickLabel* iReplace;
    QCheckBox* cbEnhanceColors;
    QCheckBox* cbSharpen;
    QCheckBox* cbResize;
    QCheckBox* cbWatermark;
    QRadioButton* rbCreateCopy;
    QRadioButton* rbReplace;
    TClickLabel* lEnhanceColorsEx;
    TClickLabel* lSharpenEx;
    TClickLabel* lResizeEx;
    TClickLabel* lWatermarkEx;
    TClickLabel* lResize;
    TClickLabel* lWatermark;
    TClickLabel* lCreateCopy;
    QFrame* Panel2;

    // Previews and navigation
    QLabel* lFileNameSrc;
    QLabel* lFileNameDst;
    QWidget* pSrc;
    TImage32* iSrc;
    QWidget* pDst;
    TImage32* iDst;
    QProgressBar* pbSrc;
    QProgressBar* pbDst;
    QToolButton* sbLeft;
    QToolButton* sbRight;
    QLabel* lFilesInfo;
    QLabel* lStartHint;
    QFrame* Panel3;

    // Detail panels
    QWidget* pEnhanceColors;
    QLabel* iEnhanceColorsBig;
    QLabel* lEnhColorTitle;
    QLabel* lEnhColorDesc;
    QWidget* pSharpen;
    QLabel* iSharpenBig;
    QLabel* lSharprenTitle;
    QLabel* lSharpenDesc;
    QWidget* pResize;
    QLabel* iResizeBig;
    QLabel* lResizeTitle;
    QLabel* lFitWithin;
    QComboBox* cmbResize;
    QWidget* pnCustomSize;
    QLineEdit* eWidth;
    QLabel* Label4;
    QLineEdit* eHeight;
    QLabel* Label5;
    QWidget* pWatermark;
    QLabel* iWatermarkBig;
    QLabel* lWatermarkTitle;
    QComboBox* cmbWatermark;
    QLabel* lLocation;
    QComboBox* cmbLocation;
    QWidget* pnCustomText;
    QLineEdit* eCustomWatermark;
    QWidget* pCreateCopy;
    QLabel* iCreateCopyBig;
    QLabel* lCreateCopyBig;
    QRadioButton* rbNameDiff;
    QLineEdit* ePrefix;
    QLabel* lFilename;
    QLineEdit* ePostfix;
    QLabel* lExt;
    QRadioButton* rbPlaceFolder;
    QLineEdit* ePlaceFolder;
    QWidget* pReplace;
    QLabel* iReplaceBig;
    QLabel* lReplaceTitle;
    QLabel* lReplaceDesc;
    QCheckBox* cbNoBackup; // keep no backup: the originals do not go to the Trash

    // Buttons
    QPushButton* bGo;
    QPushButton* bCancel;
    TNoticeLabel* lNotice; // how the last run ended, or what the new list left out

    // Action list
    QAction* aEnhanceColors;
    QAction* aSharpen;
    QAction* aResize;
    QAction* aAddWatermark;
    QAction* aCreateCopy;
    QAction* aReplaceOriginal;
    QActionGroup* OutputModeGroup; // group 1: Create copy and Replace original
    QAction* aLeft;
    QAction* aRight;
    QAction* aOpenPicture;

    // Main menu: items bound to an action are that action
    QMenu* Lumora1;
    QAction* Go1;
    QAction* Exit1;
    QMenu* Options1;
    QMenu* Help1;
    QAction* About1;

    // Accessories (ufrmLumoraAccessories.cpp)
    QMenu* PopupMenu1; // context menu of iSrc, empty: each popup fills it with the desktop's commands
    void PopupMenu1Popup();
    void About1Click();

    // Worker components
    std::unique_ptr<TBMDThread> thrLoadSrc;
    std::unique_ptr<TBMDThread> thrUpdateUI;
    std::unique_ptr<TBMDThread> thrGo;

    // Picture list and navigation
    void ReplaceFileList(const QStringList& paths);
    void UpdateFilesInfo();
    void DisableNavigation();
    void sbLeftClick();
    void sbRightClick();
    void aOpenPictureExecute();
    const TFileList& FileList() const { return FSession.Files(); }
    int CurrentIndex() const { return FSession.Current(); }

    // Workers: at most one runs at a time.
    bool AnyWorkerRunning() const;
    // Rebuilds the destination preview from the source preview; asked for while another worker runs, the
    // rebuild waits for that worker's end.
    void RequestRebuild();

    // The picture job, worker side: a picture runner shows the current picture, or rebuilds its destination
    // picture from the source preview's, through the workers' listener.
    void LoadPicture(const QString& path, TBMDExecuteThread& thread);
    void BuildDstPicture(TBMDExecuteThread& thread);

    // The option values as the workers read them.
    const IJobOptionsSource& JobOptions() const { return FJobOptions; }

    // Batch (ufrmLumoraBatch.cpp)
    void bGoClick();
    // Asks before a batch overwrites the source files; true lets it start. Tests answer it themselves.
    std::function<bool(int pictures, bool trashOriginals)> ConfirmReplaceOriginals;
    // Asks what becomes of files that are already where copies would go and that no picture of the batch
    // is; existing holds their paths. Tests answer it themselves.
    std::function<TExistingCopies(const QStringList& existing, int copies)> AskExistingCopies;

    // Option panels (ufrmLumoraOptionPanels.cpp). Each handler is what the user's change runs, so a
    // settings store applies a value by setting the control and calling the handler of that change.
    void cbEnhanceColorsClick();
    void cbSharpenClick();
    void cbResizeClick();
    void cbWatermarkClick();
    void rbCreateCopyClick();
    void rbReplaceClick();
    void cbNoBackupClick();
    void bHidePanelsClick(QWidget* control);
    void iEnhanceColorsClick();
    void iSharprenClick();
    void iResizeClick();
    void iWatermarkClick();
    void iCreateCopyClick();
    void iReplaceClick();
    void lEnhanceColorsExClick();
    void lSharpenExClick();
    void lResizeExClick();
    void lWatermarkExClick();
    void cmbResizeChange(QObject* sender);
    void cmbWatermarkChange(QObject* sender);

    // Summary labels (ufrmLumoraSummaryLabels.cpp)
    void UpdateResizeLabel();
    void UpdateWatermarkLabel();
    void UpdateCreateCopyLabel();

    // Output options and presets (app/dialogs/ufrmLumoraOutputOptions.cpp): the options beyond the design's
    // window, held as their stored texts and changed in a dialog of their own, and named sets of options
    // picked from the Options menu.
    QAction* OutputOptions1 = nullptr;
    QMenu* Presets1 = nullptr;
    TStoredOptionTexts OutputOptionTexts; // only the output values are read from it
    void OutputOptions1Click();
    void ApplyPresetClick(const QString& name);
    void SavePresetClick();
    // Refreshes what follows the output options: the workers' options, the copy summary, and the previews
    // when the colour of transparent parts changed.
    void OutputOptionsChanged(bool backgroundChanged);
    // Changes option values as the settings store applies them, then brings the panels and summaries up to
    // date.
    void ChangeStoredOptions(const std::function<void(IStoredControls&)>& change);
    // The option values as the settings store reads them from the controls.
    std::unique_ptr<IStoredOptionValues> ShownOptionValues() const;

    // Settings store (ufrmLumoraSettings.cpp): restores the placement and the options while the
    // window is being shown, saves them at each close request and, when none came since, at the window's
    // destruction.
    TFormStorage* fsMain = nullptr;
    void CreateSettingsStore();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // FormClose

  private:
    // Design (ufrmLumoraDesign.cpp)
    void CreateControls();
    void CreateTitleStrip(QWidget* client);
    void CreateOptionColumn(QWidget* client);
    void CreatePreviews(QWidget* client);
    void CreateDetailPanels(QWidget* client);
    void CreateEnhanceColorsPanel(QWidget* client);
    void CreateSharpenPanel(QWidget* client);
    void CreateResizePanel(QWidget* client);
    void CreateWatermarkPanel(QWidget* client);
    void CreateCreateCopyPanel(QWidget* client);
    void CreateReplacePanel(QWidget* client);
    void CreateActions();
    void CreateMainMenu();
    void NameFieldsForScreenReaders();
    void SetTabOrder();
    void FollowClientSize(QWidget* client); // ufrmLumoraLayout.cpp
    void CreateAccessories();               // ufrmLumoraAccessories.cpp
    void CreateOutputOptions();             // ufrmLumoraOutputOptions.cpp
    void FillPresetsMenu();

    // Start-up and teardown (ufrmLumora.cpp)
    void FormCreate(const QStringList& commandLinePaths);
    void FormDestroy();
    void RecordRootDir();
    void MirrorOptionsOnChange();
    void UpdateOptionsMirror();
    // The option values as the controls hold them now, read as their stored values are read
    // (ufrmLumoraSettings.cpp); user-interface thread only.
    TJobOptions OptionControls() const;

    // Picture list (ufrmLumoraPictureList.cpp)
    void CreateNavigationKeys();
    void StepByKey(int step);
    void ShowFilesCount();

    // Workers (ufrmLumoraWorkers.cpp)
    void CreateWorkers();
    void StartWorker(TWork work);
    void PictureJobStart(); // start handler of thrLoadSrc and thrUpdateUI
    void thrLoadSrcExecute(TBMDExecuteThread& thread);
    void thrUpdateUIExecute(TBMDExecuteThread& thread);
    void PictureJobTerminate(); // terminate handler of thrLoadSrc and thrUpdateUI
    void ShowJobFailure(const QString& reason);
    void ShowNewList(const QStringList& paths);
    // The one listener of every worker's runner: it shows the picture's steps through the synchronised calls
    // and records its outcome.
    TPictureListener WorkerListener(TWork work, TPictureRunner& runner, TBMDExecuteThread& thread);
    void RecordOutcome(TWork work, const TPictureOutcome& outcome);
    // The steps of a picture's job as the previews show them; the last two from the worker.
    void ShowPictureStarting(int index);
    void ShowSourcePicture(const TSharedBitmap& picture, const TFileStamp& stamp, TBMDExecuteThread& thread);
    void ShowDstPicture(const TBuiltPicture& built, TBMDExecuteThread& thread);
    void SynchroFunc1();
    void SynchroFuncData1(const TSharedBitmap& picture, const QImage& view, const TFileStamp& stamp);
    void SynchroFunc2();
    void SynchroFuncData3();
    void SynchroFuncData2(const TBuiltPicture& built, TPreviewPictures shown);
    void SynchroFunc3();
    void OnProgressPicture(int percentDone);
    void iSrcChange();
    void SetDstProgress(int value);
    void SetProgress(QProgressBar* bar, int value);

    // Batch (ufrmLumoraBatch.cpp)
    void CreateBatch();
    void thrGoStart();
    void thrGoExecute(TBMDExecuteThread& thread);
    void thrGoTerminate();
    // Takes the options, fixes the batch's destinations and its first picture; false when the batch may not
    // start.
    void EnableGoForList();
    bool PrepareBatch();
    // The destinations of the batch over sources with the options taken, after the questions about
    // overwriting; empty when the user cancelled.
    std::optional<std::vector<TDestination>> ConfirmedDestinations(const std::vector<std::string>& sources,
                                                                   const TJobOptions& options);

    // Option panels and summary labels
    void ConnectOptionHandlers();
    void ConnectSummaryHandlers();
    void ToggleOption(QCheckBox* option, QWidget* nameLabel);
    void ShowUserError(const std::function<void()>& handler);

    TPictureSession FSession;
    bool FFileListCreated = false; // the summary of the copy waits for the list
    std::mutex FProgressLock;      // held around single progress-bar updates only
    // The value last given to each progress bar, under FProgressLock: a step reports every row, and most
    // reports leave the percentage as it was.
    std::map<const QProgressBar*, int> FProgressValues;
    TJobOptionsMirror FJobOptions;
    // The version of the file the source preview was read from: a replace writes only over that version.
    TFileStamp FSourceStamp;
    // The options the destination preview was built with: Go saves it as it is only when they build alike
    // with the options taken at Go.
    TJobOptions FDstBuildOptions;

    // The failure of the picture the previews show, from the outcome of the last load, rebuild or batch;
    // written by its worker, read after the run ended.
    std::optional<QString> FJobFailure;
    const QWidget* FSelectedOptionName = nullptr; // the highlighted name of the option whose panel shows
    // The running batch, made at Go with the options taken then and the output mode that was confirmed; the
    // picture the previews show during it; and what became of its pictures, written by the batch's worker,
    // read after the run ended.
    std::unique_ptr<TFixedJobOptions> FBatchOptions;
    std::unique_ptr<TBatchRunner> FBatch;
    int FBatchShownIndex = 0;
    TBatchSummary FBatchSummary;
};

} // namespace lumora
