// The window's design: every control at its place with its caption, font and colour, the action list, the
// main menu and the tab order. Behaviour is attached in the other files of the window.
#include "app/controls/ActionLink.h"
#include "app/controls/ClickLabel.h"
#include "app/controls/ListEnterKey.h"
#include "app/controls/NoticeLabel.h"
#include "app/frame/DesignLayout.h"
#include "app/frame/ufrmLumora.h"
#include "app/previews/Image32.h"
#include "options/OptionNames.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace lumora {

namespace {

constexpr int kClientWidth = 595;
constexpr int kClientHeight = 366;
const QColor kDarkShadowColour(105, 105, 105); // the 3-D dark shadow colour of the summary labels
constexpr int kSummariesLeft = 51;             // the grey summaries under the options
constexpr int kPreviewsLeft = 174;             // the source preview, to the summaries' right

enum class TLabelSize { Auto, Fixed };

// Qt counts every radio button under the same parent, nested panels included, as one auto-exclusive set, so
// the checked output mode could be unchecked by a click while a naming choice was checked. An exclusive
// group per pair keeps each pair to itself: the checked button of a pair cannot be unchecked by a click.
void MakePair(QRadioButton* first, QRadioButton* second) {
    auto* pair = new QButtonGroup(first->parent());
    pair->addButton(first);
    pair->addButton(second);
}

// Labels size themselves to their caption unless the design fixes their size (centred or word-wrapped ones).
template <typename TLabel = QLabel>
TLabel* Label(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
              int height, TLabelSize sizing = TLabelSize::Auto,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    auto* label = Place(new TLabel(parent), name, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setText(caption);
    if (sizing == TLabelSize::Auto) label->adjustSize();
    return label;
}

template <typename TLabel = QLabel>
TLabel* Picture(QWidget* parent, const char* name, const char* artwork, int left, int top, int side) {
    auto* picture = Place(new TLabel(parent), name, left, top, side, side);
    picture->setPixmap(QPixmap(QStringLiteral(":/artwork/%1-%2.png").arg(QLatin1String(artwork)).arg(side)));
    return picture;
}

QWidget* Panel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    return Place(new QWidget(parent), name, left, top, width, height);
}

QFrame* Divider(QWidget* parent, const char* name, QFrame::Shape shape, int left, int top, int width,
                int height) {
    auto* divider = Place(new QFrame(parent), name, left, top, width, height);
    divider->setFrameShape(shape);
    divider->setFrameShadow(QFrame::Sunken);
    return divider;
}

QLabel* PanelTitle(QWidget* panel, const char* name, const QString& caption, int width) {
    auto* title = Label(panel, name, caption, 40, 0, width, 19);
    title->setFont(DesignFont(16, true));
    title->adjustSize();
    return title;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text, int left, int top, int width) {
    auto* edit = Place(new QLineEdit(parent), name, left, top, width, 21);
    edit->setText(text);
    return edit;
}

// A list of a vocabulary's captions, with the item of the value current selected.
template <class TEntry, size_t N>
QComboBox* DropDownList(QWidget* parent, const char* name, const TEntry (&table)[N],
                        decltype(TEntry::Value) current, int left, int top, int width) {
    auto* list = Place(new QComboBox(parent), name, left, top, width, 21);
    for (const TEntry& entry : table)
        list->addItem(QCoreApplication::translate("OptionCaption", entry.Caption));
    list->setCurrentIndex(ItemOf(table, current));
    KeepEnterInOpenList(list);
    // Wide enough for its longest caption in the desktop's font, which may be wider than the design's.
    list->resize(std::max(width, list->sizeHint().width()), list->height());
    return list;
}

QCheckBox* BoxOnly(QWidget* parent, const char* name, int top) {
    return Place(new QCheckBox(parent), name, 35, top, 14, 17);
}

QAction* OptionAction(QObject* owner, const char* name, const QString& caption, bool checked) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

void TfrmLumora::CreateControls() {
    // The design's "Simsun" is a Chinese face with narrow Latin letters; fontconfig would answer with a
    // Latin-only face, so the nearest Chinese faces are named here.
    QFont::insertSubstitutions(QStringLiteral("Simsun"), {QStringLiteral("WenQuanYi Zen Hei Sharp"),
                                                          QStringLiteral("WenQuanYi Zen Hei")});
    setObjectName(QStringLiteral("frmLumora"));
    setWindowTitle(QStringLiteral("Lumora"));
    QIcon icon;
    for (int side : {16, 32, 48, 128})
        icon.addFile(QStringLiteral(":/artwork/lumora-%1.png").arg(side));
    setWindowIcon(icon);
    // The previews take the room of a larger window, so it can be resized and maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(DesignFont(12));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    CreateActions();
    CreateMainMenu();
    CreateTitleStrip(client);
    CreateOptionColumn(client);
    CreatePreviews(client);
    CreateDetailPanels(client);
    NameFieldsForScreenReaders();

    bGo = Place(new QPushButton(tr("执行"), client), "bGo", 424, 336, 75, 25);
    bGo->setDefault(true);
    bGo->setEnabled(false);
    bCancel = Place(new QPushButton(tr("关闭"), client), "bCancel", 512, 336, 75, 25);
    connect(bCancel, &QPushButton::clicked, this, &QWidget::close);
    // bCancel is the cancel button: Escape presses it, once the destination preview shows the fitted result.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (!iDst->LeaveInspection()) bCancel->click();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Z), this), &QShortcut::activated, iDst,
            &TImage32::ToggleActualSize);
    connect(new QShortcut(QKeySequence(Qt::Key_B), this), &QShortcut::activated, iDst,
            &TImage32::ToggleBefore);
    // Above the two buttons, where the eye is after Go: how the last run ended, what a new list left out.
    lNotice = Place(new TNoticeLabel(client), "lNotice", 424, 279, 163, 53);
    lNotice->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    SetTabOrder();
    // The design's size is the smallest and the first; the size of the last run comes with its place.
    setMinimumSize(minimumSizeHint());
    resize(minimumSize());
    FollowClientSize(client);
    move(87, 136);
}

void TfrmLumora::CreateTitleStrip(QWidget* client) {
    pTitle = Place(new QFrame(client), "pTitle", 0, 0, kClientWidth, 41);
    pTitle->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pTitle->setAutoFillBackground(true);
    QPalette white = pTitle->palette();
    white.setColor(QPalette::Window, Qt::white);
    pTitle->setPalette(white);
    Image3 = Place(new QLabel(pTitle), "Image3", 6, 4, 32, 32);
    Image3->setPixmap(QPixmap(QStringLiteral(":/artwork/lumora-32.png")));
    Label9 = Label(pTitle, "Label9", "Lumora", 48, 6, 93, 29);
    Label9->setFont(DesignFont(24, true));
    Label9->adjustSize();
}

void TfrmLumora::CreateOptionColumn(QWidget* client) {
    iEnhanceColors = Picture<TClickLabel>(client, "iEnhanceColors", "enhance-colors", 12, 48, 16);
    iSharpren = Picture<TClickLabel>(client, "iSharpren", "sharpen", 12, 72, 16);
    iResize = Picture<TClickLabel>(client, "iResize", "resize", 12, 97, 16);
    iWatermark = Picture<TClickLabel>(client, "iWatermark", "watermark", 12, 132, 16);
    iCreateCopy = Picture<TClickLabel>(client, "iCreateCopy", "create-copy", 12, 200, 16);
    iReplace = Picture<TClickLabel>(client, "iReplace", "replace", 12, 248, 16);

    cbEnhanceColors = BoxOnly(client, "cbEnhanceColors", 48);
    cbSharpen = BoxOnly(client, "cbSharpen", 72);
    cbResize = BoxOnly(client, "cbResize", 97);
    cbWatermark = BoxOnly(client, "cbWatermark", 132);
    rbCreateCopy = Place(new QRadioButton(client), "rbCreateCopy", 35, 200, 126, 17);
    rbReplace = Place(new QRadioButton(client), "rbReplace", 35, 248, 134, 17);
    LinkToAction(cbEnhanceColors, aEnhanceColors, false);
    LinkToAction(cbSharpen, aSharpen, false);
    LinkToAction(cbResize, aResize, false);
    LinkToAction(cbWatermark, aAddWatermark, false);
    LinkToAction(rbCreateCopy, aCreateCopy, true);
    LinkToAction(rbReplace, aReplaceOriginal, true);
    MakePair(rbCreateCopy, rbReplace);

    lEnhanceColorsEx = Label<TClickLabel>(client, "lEnhanceColorsEx", tr("加强颜色"), 54, 50, 75, 13);
    lSharpenEx = Label<TClickLabel>(client, "lSharpenEx", tr("提高对比度"), 54, 74, 91, 15);
    lResizeEx = Label<TClickLabel>(client, "lResizeEx", tr("调整大小"), 54, 98, 91, 23);
    lWatermarkEx = Label<TClickLabel>(client, "lWatermarkEx", tr("添加水印"), 54, 133, 91, 28);
    // The boxes show no caption of their own: a screen reader names each by the caption beside it.
    for (const auto& [box, caption] : {std::pair<QCheckBox*, QLabel*>{cbEnhanceColors, lEnhanceColorsEx},
                                       {cbSharpen, lSharpenEx},
                                       {cbResize, lResizeEx},
                                       {cbWatermark, lWatermarkEx}})
        box->setAccessibleName(caption->text());

    lResize =
        Label<TClickLabel>(client, "lResize", tr("(fit within 800 x 800)"), kSummariesLeft, 115, 94, 13);
    lWatermark = Label<TClickLabel>(client, "lWatermark", tr("2008年12月15日\r\n所有权利"), kSummariesLeft,
                                    151, 88, 26);
    lCreateCopy = Label<TClickLabel>(client, "lCreateCopy", tr("'<file name>-lumora.jpg' \r\n同一目录下"),
                                     kSummariesLeft, 218, 111, 26);
    for (TClickLabel* summary : {lResize, lWatermark, lCreateCopy}) {
        QPalette grey = summary->palette();
        grey.setColor(QPalette::WindowText, kDarkShadowColour);
        summary->setPalette(grey);
        summary->SetWidestWidth(kPreviewsLeft - kSummariesLeft - 4); // the previews begin to their right
        summary->SetCaption(summary->text());
    }
    // The summaries are the boxes' descriptions for screen readers; each refresh of a summary renews its own.
    cbResize->setAccessibleDescription(lResize->Caption());
    cbWatermark->setAccessibleDescription(lWatermark->Caption());
    rbCreateCopy->setAccessibleDescription(lCreateCopy->Caption());
    Panel2 = Divider(client, "Panel2", QFrame::VLine, 41, 65, 2, 208);
    // The line runs across the middles of the option boxes: behind them, it leaves their borders whole.
    Panel2->lower();
}

void TfrmLumora::CreatePreviews(QWidget* client) {
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    lFileNameSrc = Label(client, "lFileNameSrc", "", 176, 48, 193, 13, TLabelSize::Fixed, centred);
    lFileNameDst = Label(client, "lFileNameDst", "", 384, 48, 193, 13, TLabelSize::Fixed, centred);
    for (QLabel* name : {lFileNameSrc, lFileNameDst})
        name->setFont(DesignFont(12, true));

    pSrc = Panel(client, "pSrc", kPreviewsLeft, 63, 192, 170);
    iSrc = Place(new TImage32({192, 170}, TPreviewFit::ShrinkOrEnlarge, pSrc), "iSrc", 0, 0, 192, 170);
    pDst = Panel(client, "pDst", 383, 63, 192, 169);
    // The result is shown as it will be written: never larger than it is.
    iDst = Place(new TImage32({192, 169}, TPreviewFit::ShrinkOnly, pDst), "iDst", 0, 0, 192, 169);
    iDst->AllowInspection();

    // Over the empty previews, until pictures are listed: how to begin.
    lStartHint = Label(client, "lStartHint", tr("按 Ctrl+O 打开图片，\n或将图片拖放到这里"), 174, 63, 401,
                       170, TLabelSize::Fixed, Qt::AlignCenter);
    lStartHint->setWordWrap(true);
    lStartHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette grey = lStartHint->palette();
    grey.setColor(QPalette::WindowText, kDarkShadowColour);
    lStartHint->setPalette(grey);

    pbSrc = Place(new QProgressBar(client), "pbSrc", 174, 234, 194, 12);
    pbSrc->setRange(0, 130);
    pbDst = Place(new QProgressBar(client), "pbDst", 383, 234, 194, 12);
    pbDst->setRange(0, 100);
    for (QProgressBar* bar : {pbSrc, pbDst}) {
        bar->setTextVisible(false);
        bar->setValue(0);
        bar->hide(); // shown only while a stage runs
    }

    sbLeft = Place(new QToolButton(client), "sbLeft", 176, 247, 25, 25);
    sbLeft->setIcon(QIcon(QStringLiteral(":/artwork/previous-16.png")));
    sbRight = Place(new QToolButton(client), "sbRight", 344, 247, 25, 25);
    sbRight->setIcon(QIcon(QStringLiteral(":/artwork/next-16.png")));
    for (QToolButton* button : {sbLeft, sbRight}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus); // flat picture buttons never take the focus
    }
    LinkToAction(sbLeft, aLeft, false);
    LinkToAction(sbRight, aRight, false);

    lFilesInfo =
        Label(client, "lFilesInfo", tr("0 至 0 图片"), 200, 251, 145, 15, TLabelSize::Fixed, centred);
    Panel3 = Divider(client, "Panel3", QFrame::HLine, 8, 272, 577, 2);
}

void TfrmLumora::CreateDetailPanels(QWidget* client) {
    CreateEnhanceColorsPanel(client);
    CreateSharpenPanel(client);
    CreateResizePanel(client);
    CreateWatermarkPanel(client);
    CreateCreateCopyPanel(client);
    CreateReplacePanel(client);
    // All six are shown until an option is selected.
}

void TfrmLumora::CreateEnhanceColorsPanel(QWidget* client) {
    pEnhanceColors = Panel(client, "pEnhanceColors", 12, 279, 409, 81);
    iEnhanceColorsBig = Picture(pEnhanceColors, "iEnhanceColorsBig", "enhance-colors", 0, 1, 32);
    lEnhColorTitle = PanelTitle(pEnhanceColors, "lEnhColorTitle", tr("加强颜色"), 120);
    lEnhColorDesc = Label(
        pEnhanceColors, "lEnhColorDesc",
        tr("Lumora 使用复杂的 Euristic 算法来优化图像的外观。 结果使颜色更自然和活力，对比度得到了改善。 "),
        40, 24, 361, 39, TLabelSize::Fixed);
    lEnhColorDesc->setWordWrap(true);
}

void TfrmLumora::CreateSharpenPanel(QWidget* client) {
    pSharpen = Panel(client, "pSharpen", 12, 279, 409, 81);
    iSharpenBig = Picture(pSharpen, "iSharpenBig", "sharpen", 0, 1, 32);
    lSharprenTitle = PanelTitle(pSharpen, "lSharprenTitle", tr("提高对比度"), 65);
    lSharpenDesc = Label(pSharpen, "lSharpenDesc", tr("使图像更锐利以及使图像更美观和整洁。"), 40, 24, 344,
                         26, TLabelSize::Fixed);
    lSharpenDesc->setWordWrap(true);
}

void TfrmLumora::CreateResizePanel(QWidget* client) {
    pResize = Panel(client, "pResize", 12, 279, 405, 82);
    iResizeBig = Picture(pResize, "iResizeBig", "resize", 0, 1, 32);
    lResizeTitle = PanelTitle(pResize, "lResizeTitle", tr("调整图像大小"), 130);
    lFitWithin = Label(pResize, "lFitWithin", tr("进行调整"), 48, 29, 41, 13);
    cmbResize = DropDownList(pResize, "cmbResize", kSizeChoices, TSizeChoice::Fit800, 96, 25, 145);
    pnCustomSize = Panel(pResize, "pnCustomSize", 48, 41, 225, 40);
    eWidth = Edit(pnCustomSize, "eWidth", "900", 48, 8, 49);
    Label4 = Label(pnCustomSize, "Label4", "x", 104, 12, 5, 13);
    eHeight = Edit(pnCustomSize, "eHeight", "900", 120, 8, 49);
    Label5 = Label(pnCustomSize, "Label5", tr("pixels"), 176, 12, 26, 13);
    pnCustomSize->hide();
}

void TfrmLumora::CreateWatermarkPanel(QWidget* client) {
    pWatermark = Panel(client, "pWatermark", 12, 279, 405, 82);
    iWatermarkBig = Picture(pWatermark, "iWatermarkBig", "watermark", 0, 1, 32);
    lWatermarkTitle = PanelTitle(pWatermark, "lWatermarkTitle", tr("添加水印"), 115);
    cmbWatermark =
        DropDownList(pWatermark, "cmbWatermark", kWatermarkKinds, TWatermarkKind::DateTime, 51, 22, 206);
    // The place follows the kind at the design's gap when a wide font widens the kind's list.
    const int locationLeft = std::max(267, cmbWatermark->x() + cmbWatermark->width() + 10);
    lLocation = Label(pWatermark, "lLocation", tr("位置:"), locationLeft, 6, 44, 13);
    cmbLocation = DropDownList(pWatermark, "cmbLocation", kWatermarkPlaces, TWatermarkPlace::BottomRight,
                               locationLeft, 22, 105);
    pnCustomText = Panel(pWatermark, "pnCustomText", 3, 49, 278, 24);
    eCustomWatermark = Edit(pnCustomText, "eCustomWatermark", tr("自定义水印文本"), 48, 0, 206);
    pnCustomText->hide();
}

void TfrmLumora::CreateCreateCopyPanel(QWidget* client) {
    pCreateCopy = Panel(client, "pCreateCopy", 12, 279, 405, 82);
    iCreateCopyBig = Picture(pCreateCopy, "iCreateCopyBig", "create-copy", 0, 1, 32);
    lCreateCopyBig = PanelTitle(pCreateCopy, "lCreateCopyBig", tr("创建副本"), 95);
    rbNameDiff = Place(new QRadioButton(tr("不同名称:"), pCreateCopy), "rbNameDiff", 48, 24, 105, 17);
    rbNameDiff->setChecked(true);
    ePrefix = Edit(pCreateCopy, "ePrefix", "", 160, 20, 49);
    lFilename = Label(pCreateCopy, "lFilename", tr("<文件名>"), 216, 24, 54, 13);
    ePostfix = Edit(pCreateCopy, "ePostfix", "-lumora", 272, 20, 49);
    lExt = Label(pCreateCopy, "lExt", ".jpg", 328, 24, 17, 13);
    rbPlaceFolder = Place(new QRadioButton(tr("放在子目录:"), pCreateCopy), "rbPlaceFolder", 48, 48, 161, 17);
    ePlaceFolder = Edit(pCreateCopy, "ePlaceFolder", "Lumora", 216, 44, 89);
    MakePair(rbNameDiff, rbPlaceFolder);
}

void TfrmLumora::CreateReplacePanel(QWidget* client) {
    pReplace = Panel(client, "pReplace", 12, 279, 405, 82);
    iReplaceBig = Picture(pReplace, "iReplaceBig", "replace", 0, 1, 32);
    lReplaceTitle = PanelTitle(pReplace, "lReplaceTitle", tr("替换原始"), 123);
    lReplaceDesc = Label(pReplace, "lReplaceDesc", "", 48, 24, 293, 26); // its text follows cbNoBackup
    // Off at every start: a backup in the Trash is the safe default, so the choice is not stored.
    cbNoBackup = Place(new QCheckBox(tr("不保留原始文件的备份（不放入回收站）"), pReplace), "cbNoBackup", 48,
                       58, 293, 17);
    cbNoBackup->adjustSize();
    const QString noBackup =
        tr("Keep no backup: the replaced originals do not go to the Trash and cannot be restored");
    cbNoBackup->setToolTip(noBackup);
    cbNoBackup->setAccessibleDescription(noBackup);
}

void TfrmLumora::CreateActions() {
    aEnhanceColors = OptionAction(this, "aEnhanceColors", tr("加强颜色"), true);
    aSharpen = OptionAction(this, "aSharpen", tr("提高对比度"), true);
    aResize = OptionAction(this, "aResize", tr("调整大小"), true);
    aAddWatermark = OptionAction(this, "aAddWatermark", tr("添加水印"), false);
    aCreateCopy = OptionAction(this, "aCreateCopy", tr("创建副本"), true);
    aReplaceOriginal = OptionAction(this, "aReplaceOriginal", tr("替换原始"), false);
    OutputModeGroup = new QActionGroup(this);
    OutputModeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    OutputModeGroup->addAction(aCreateCopy);
    OutputModeGroup->addAction(aReplaceOriginal);

    // The menu shows these two by their direction, so that "previous" is the item that goes back.
    aLeft = new QAction(tr("上一张图片"), this);
    aLeft->setObjectName(QStringLiteral("aLeft"));
    aLeft->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    aRight = new QAction(tr("下一张图片"), this);
    aRight->setObjectName(QStringLiteral("aRight"));
    aRight->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    for (QAction* navigation : {aLeft, aRight}) {
        navigation->setEnabled(false);
        // The menu shows the key; the window's own shortcut takes it (CreateNavigationKeys).
        navigation->setShortcutContext(Qt::WidgetShortcut);
    }
    connect(aLeft, &QAction::triggered, this, &TfrmLumora::sbLeftClick);
    connect(aRight, &QAction::triggered, this, &TfrmLumora::sbRightClick);

    aOpenPicture = new QAction(tr("打开图像..."), this);
    aOpenPicture->setObjectName(QStringLiteral("aOpenPicture"));
    aOpenPicture->setShortcut(QKeySequence::Open);
    connect(aOpenPicture, &QAction::triggered, this, &TfrmLumora::aOpenPictureExecute);
}

void TfrmLumora::CreateMainMenu() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    // Alt and the underlined letter open a menu, and F10 the first, as on other desktop programs.
    Lumora1 = MainMenu1->addMenu(tr("&Lumora"));
    Lumora1->setObjectName(QStringLiteral("Lumora1"));
    Lumora1->addAction(aOpenPicture);
    Lumora1->addSeparator();
    // Go is always enabled, and does what the button does; its shortcut Enter comes before the default
    // button.
    Go1 = Lumora1->addAction(tr("执行"));
    Go1->setObjectName(QStringLiteral("Go1"));
    Go1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addAction(Go1);
    Lumora1->addSeparator();
    Lumora1->addAction(aLeft);
    Lumora1->addAction(aRight);
    Lumora1->addSeparator();
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(Lumora1->menuAction()); });
    Exit1 = Lumora1->addAction(tr("退出"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    Options1 = MainMenu1->addMenu(tr("选项(&O)"));
    Options1->setObjectName(QStringLiteral("Options1"));
    Options1->addActions({aEnhanceColors, aSharpen, aResize, aAddWatermark});
    Options1->addSeparator();
    Options1->addActions({aCreateCopy, aReplaceOriginal});

    Help1 = MainMenu1->addMenu(tr("帮助(&H)"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->setSeparatorsCollapsible(false); // the menu opens with its separator
    Help1->addSeparator();
    About1 = Help1->addAction(tr("关于..."));
    About1->setObjectName(QStringLiteral("About1"));
}

// The fields show no caption of their own: a screen reader names each by the caption beside it, or by what
// it holds where nothing stands beside it.
void TfrmLumora::NameFieldsForScreenReaders() {
    const auto captionOf = [](const QString& text) { return text.chopped(text.endsWith(u':') ? 1 : 0); };
    sbLeft->setAccessibleName(aLeft->text());
    sbRight->setAccessibleName(aRight->text());
    cmbResize->setAccessibleName(lFitWithin->text());
    eWidth->setAccessibleName(tr("宽度"));
    eHeight->setAccessibleName(tr("高度"));
    cmbWatermark->setAccessibleName(lWatermarkTitle->text());
    cmbLocation->setAccessibleName(captionOf(lLocation->text()));
    eCustomWatermark->setAccessibleName(tr("自定义水印文本"));
    ePrefix->setAccessibleName(tr("前缀"));
    ePostfix->setAccessibleName(tr("后缀"));
    ePlaceFolder->setAccessibleName(captionOf(rbPlaceFolder->text()));
}

void TfrmLumora::SetTabOrder() {
    // Each option row is followed by the fields of its panel, which shows while the row has the focus, so
    // that Tab reaches every field; hidden and disabled fields are passed over.
    const QList<QWidget*> order = {cbEnhanceColors, cbSharpen,   cbResize,         eWidth,       eHeight,
                                   cmbResize,       cbWatermark, eCustomWatermark, cmbWatermark, cmbLocation,
                                   rbCreateCopy,    rbNameDiff,  rbPlaceFolder,    ePrefix,      ePostfix,
                                   ePlaceFolder,    rbReplace,   cbNoBackup,       bGo,          bCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    cbEnhanceColors->setFocus(); // the first control in tab order takes the focus at the first activation
}

} // namespace lumora
