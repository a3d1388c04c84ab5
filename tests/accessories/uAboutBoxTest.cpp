// The About box: its design, the version of the running program, the web address, and its life from the
// Help menu. Built as programs of several versions; LUMORA_EXPECTED_VERSION_TEXT is what each should show.
#include "app/dialogs/uAboutBox.h"

#include "PopupWatch.h"
#include "app/controls/ClickLabel.h"
#include "tests/app/AppFixture.h"

#include <QDesktopServices>
#include <QFrame>
#include <QPushButton>
#include <QUrl>

namespace lumora {

using test::TAppFixture;
using test::TShownWatch;

// Stands in for the user's web browser.
class TBrowser : public QObject {
    Q_OBJECT

  public:
    // A list and not a single address, so that a click which opened the page twice would fail the
    // comparison.
    QList<QUrl> Opened;

  public slots:
    // It must be a slot: QDesktopServices finds the handler by its name through Qt's meta-object
    // system.
    void Open(const QUrl& address) { Opened << address; }
};

class TAboutBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void ShowsTheVersionOfTheRunningProgram() {
        // The box is neither shown nor given a parent, so the version has to be in place once the
        // constructor has run.
        const TAboutBox box(nullptr);
        QCOMPARE(box.Version->text(), QStringLiteral(LUMORA_EXPECTED_VERSION_TEXT));
    }

    void HasTheDesignsPlacesAndTexts() {
        const TAboutBox box(nullptr);
        QCOMPARE(box.windowTitle(), QStringLiteral("关于"));
        QCOMPARE(box.size(), QSize(329, 213));
        // Equal minimum and maximum sizes are what keep the user from resizing the box.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(box.font().family(), QStringLiteral("Simsun"));
        // A size set in pixels keeps the text in step with the fixed pixel places below. Qt
        // reports -1 here for a font whose size was set in points.
        QCOMPARE(box.font().pixelSize(), 12);

        // Each place is relative to the widget's own parent, in the order left, top, width,
        // height. Panel1, for example, ends at 8 + 313 = 321, which leaves 8 of the box's 329
        // pixels on its right.
        const struct {
            QWidget* Control;
            QRect Place;
        } places[] = {
            {box.Panel1, {8, 8, 313, 161}},    {box.ProgramIcon, {8, 8, 128, 128}},
            {box.Version, {144, 32, 161, 13}}, {box.Label1, {144, 48, 161, 73}},
            {box.URL, {138, 144, 120, 13}},    {box.OKButton, {135, 180, 82, 25}},
        };
        for (const auto& control : places)
            QCOMPARE(control.Control->geometry(), control.Place);
        QCOMPARE(box.ProductName->pos(), QPoint(195, 8)); // sized to its text

        QCOMPARE(box.ProductName->text(), QStringLiteral("Lumora"));
        QVERIFY(box.ProductName->font().bold());
        QCOMPARE(box.ProductName->font().pixelSize(), 16);
        QCOMPARE(box.Label1->text(),
                 QStringLiteral("提高您的照片单击即可： 添加对比度、 使图像锐利和优化它们以便使"
                                "用在 Web 或电子邮件中。 "));
        QVERIFY(box.Label1->wordWrap());
        QVERIFY(!box.ProgramIcon->pixmap().isNull());
        QVERIFY(box.ProgramIcon->hasScaledContents());
        QCOMPARE(box.URL->text(), QStringLiteral("https://lumora.app/"));
        QVERIFY(box.URL->font().underline());
        QCOMPARE(box.URL->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QCOMPARE(box.URL->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(box.OKButton->text(), QStringLiteral("确定"));
        QVERIFY(box.OKButton->isDefault());
    }

    void ClickingTheAddressOpensItAndTheBoxStaysOpen() {
        TBrowser browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
        TAboutBox box(nullptr);
        box.show();
        QTest::mouseClick(box.URL, Qt::LeftButton);
        // The handler is registered for the whole process and points at a local object. It is
        // removed before the comparisons, because a failed one returns from the test at once and
        // would leave it registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(browser.Opened, QList<QUrl>({QUrl(QStringLiteral("https://lumora.app/"))}));
        QVERIFY(box.isVisible());
    }

    // Each command makes a box of its own, modal over the window, and nothing of it outlives the command,
    // whether Enter or the close box ends it.
    void TheHelpMenuOpensANewBoxEachTime() {
        // Declared before the window, so the fixture's environment is set when the window is built
        // and lasts until the window is gone.
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        int destroyed = 0;
        for (const bool byEnter : {true, false}) {
            QString version;
            bool modalOverWindow = false;
            // The handler copies what the checks need, since the box no longer exists when the
            // command returns.
            TShownWatch<TAboutBox> watch([&](TAboutBox& box) {
                version = box.Version->text();
                modalOverWindow = box.isModal() && box.parentWidget() == &window;
                QObject::connect(&box, &QObject::destroyed, [&] { ++destroyed; });
                // Return works through the default button, and close() takes the path of the close
                // box. Both have to end in the same clean-up.
                if (byEnter)
                    QTest::keyClick(&box, Qt::Key_Return);
                else
                    box.close();
            });
            window.About1->trigger();
            QVERIFY(watch.Seen());
            QCOMPARE(version, QStringLiteral(LUMORA_EXPECTED_VERSION_TEXT));
            QVERIFY(modalOverWindow);
            // A box that was only hidden would still be found among the window's children.
            QVERIFY(window.findChildren<TAboutBox*>().isEmpty());
        }
        QCOMPARE(destroyed, 2);
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TAboutBoxTest)
#include "uAboutBoxTest.moc"
