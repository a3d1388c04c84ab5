#include "app/frame/ufrmLumora.h"

#include "app/dialogs/ErrorBox.h"
#include "app/frame/FormStorage.h"
#include "app/previews/Image32.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>

namespace lumora {

TfrmLumora::TfrmLumora(const QStringList& commandLinePaths, QWidget* parent)
    : QMainWindow(parent), FSession({[this](TWork work) { StartWorker(work); },
                                     [this](const QStringList& paths) { ShowNewList(paths); },
                                     [this] { return !iSrc->Bitmap().Empty(); }}) {
    CreateControls();
    CreateAccessories();
    CreateOutputOptions();
    CreateWorkers();
    CreateNavigationKeys();
    CreateBatch();
    MirrorOptionsOnChange();
    ConnectOptionHandlers();
    ConnectSummaryHandlers();
    CreateSettingsStore();
    FormCreate(commandLinePaths);
}

TfrmLumora::~TfrmLumora() {
    fsMain->FormDestroy();
    FormDestroy();
}

void TfrmLumora::FormCreate(const QStringList& commandLinePaths) {
    // No cursor to set up: Qt::PointingHandCursor is the system theme's hand, with Qt's own as fallback.
    FFileListCreated = true;
    try {
        RecordRootDir();
        ReplaceFileList(commandLinePaths); // empties the list first
        setAcceptDrops(true);
    } catch (const std::exception& error) {
        // The rest of the start-up is skipped; the window still opens.
        ShowErrorBox(nullptr, QString::fromStdString(error.what()));
    }
}

void TfrmLumora::RecordRootDir() {
    TRegistry registry(TRegistryRoot::HKEY_LOCAL_MACHINE);
    // Without the right to create the key nothing is written and nothing is said.
    if (registry.OpenKey(QStringLiteral("\\SOFTWARE\\Lumora"), true))
        registry.WriteString(QStringLiteral("RootDir"), QCoreApplication::applicationDirPath());
}

void TfrmLumora::FormDestroy() {
    // Workers first: a run still going on skips its calls into the window and is waited for.
    thrGo.reset();
    thrUpdateUI.reset();
    thrLoadSrc.reset();
    setAcceptDrops(false);
}

void TfrmLumora::MirrorOptionsOnChange() {
    // Both buttons of each pair: a restored pair may be set one button at a time, with the pair's
    // exclusivity lifted in between.
    const QList<QAbstractButton*> switches = {cbEnhanceColors, cbSharpen,     cbResize,
                                              cbWatermark,     rbCreateCopy,  rbReplace,
                                              rbNameDiff,      rbPlaceFolder, cbNoBackup};
    for (QAbstractButton* option : switches)
        connect(option, &QAbstractButton::toggled, this, &TfrmLumora::UpdateOptionsMirror);
    for (QComboBox* list : {cmbResize, cmbWatermark, cmbLocation})
        connect(list, &QComboBox::currentIndexChanged, this, &TfrmLumora::UpdateOptionsMirror);
    for (QLineEdit* edit : {eWidth, eHeight, eCustomWatermark, ePrefix, ePostfix, ePlaceFolder})
        connect(edit, &QLineEdit::textChanged, this, &TfrmLumora::UpdateOptionsMirror);
    UpdateOptionsMirror();
}

void TfrmLumora::UpdateOptionsMirror() {
    FJobOptions.Set(OptionControls());
}

} // namespace lumora
