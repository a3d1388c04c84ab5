/*
 * Builds a fixed-size box with its controls at set coordinates, then fills in the version, which
 * is known only at run time. The constructor must run CreateControls before FormCreate, since
 * FormCreate writes to the Version label. After that two signals do the work: a click on the URL
 * label opens its address, and the OK button accepts the dialog.
 */
#include "app/dialogs/uAboutBox.h"

#include "app/controls/ClickLabel.h"
#include "app/frame/DesignLayout.h"
#include "app/frame/udmMain.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QPushButton>
#include <QUrl>

namespace lumora {

namespace {

// Makes a plain QLabel unless told otherwise; URL asks for TClickLabel to get its Clicked signal.
// The plain text format keeps a caption from being read as markup.
template <typename TLabel = QLabel>
TLabel* Label(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
              int height) {
    auto* label = Place(new TLabel(parent), name, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    CreateControls();
    FormCreate();
}

void TAboutBox::CreateControls() {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("关于"));
    // A dialog border: fixed size, no minimise or maximise box. A dialog with an owner opens centred on it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(329, 213);
    setFont(DesignFont(12));

    Panel1 = Place(new QFrame(this), "Panel1", 8, 8, 313, 161);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken); // a lowered outer and a raised inner bevel

    ProgramIcon = Place(new QLabel(Panel1), "ProgramIcon", 8, 8, 128, 128);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/artwork/lumora-128.png")));
    ProgramIcon->setScaledContents(true);

    ProductName = Label(Panel1, "ProductName", "Lumora", 195, 8, 61, 19);
    ProductName->setFont(DesignFont(16, true));
    ProductName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Replaces the 61 x 19 given above with the size the caption needs in its final font, so it
    // has to follow setFont. The top left corner stays at 195, 8.
    ProductName->adjustSize();

    Version = Label(Panel1, "Version", tr("Version 1.0"), 144, 32, 161, 13);
    Version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label1 =
        Label(Panel1, "Label1",
              tr("提高您的照片单击即可： 添加对比度、 使图像锐利和优化它们以便使用在 Web 或电子邮件中。 "),
              144, 48, 161, 73);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);

    URL = Label<TClickLabel>(Panel1, "URL", "https://lumora.app/", 138, 144, 120, 13);
    URL->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A label draws its text in the WindowText colour. Changing a copy of the palette leaves the
    // other colours as they were.
    QPalette navy = URL->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    URL->setPalette(navy);
    QFont underlined = URL->font();
    underlined.setUnderline(true);
    URL->setFont(underlined);
    URL->setCursor(Qt::PointingHandCursor);
    connect(URL, &TClickLabel::Clicked, this, &TAboutBox::URLClick);

    OKButton = Place(new QPushButton(tr("确定"), this), "OKButton", 135, 180, 82, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::FormCreate() {
    const TdmMain dmMain;
    // Overwrites the caption set in CreateControls with the version text obtained for the running
    // executable.
    Version->setText(tr("Version ") + dmMain.GetFileVersionText(QCoreApplication::applicationFilePath()));
}

// Whatever the desktop makes of the address, nothing is reported and the box stays open.
void TAboutBox::URLClick() {
    // The label's text is itself the address, so a new caption also changes what is opened.
    QDesktopServices::openUrl(QUrl(URL->text()));
}

} // namespace lumora
