// The labels that sum up the options: their texts for the listed examples, and the moments they change.
#include "AppFixture.h"
#include "app/controls/ClickLabel.h"
#include "app/panels/SummaryText.h"
#include "tests/support/MessageBoxCatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

namespace lumora {

using test::TAppFixture;
using test::WaitUntilIdle;

namespace {} // namespace

// Checks the summaries at two levels: the first two tests call the plain functions that build the
// texts, the others build a TfrmLumora and read its labels. The functions break the line with
// "\n\r", while the labels' captions hold a single "\n", so the expected texts differ between the
// two groups. The window tests change an option by click, key or setText and read the label right
// after; those that depend on layout or on a load call WaitUntilIdle first. Each window test
// declares its fixture before the window, so the window is destroyed first.
class TSummaryLabelsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test finds this table by its name, the test's name plus "_data", and runs the test once
    // per row. The values in a row must follow the columns in order and type.
    void TheCopySummaryNamesTheCopy_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("postfix");
        QTest::addColumn<bool>("subfolder");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("destName");
        QTest::addColumn<QString>("copySummary");
        // A null path stands for "no picture"; the names are then built from placeholders.
        const QString none;
        QTest::newRow("no pictures") << none << "-lumora" << false << false << "<file name>.jpg"
                                     << "<file name>-lumora.jpg"
                                     << "'<file name>-lumora.jpg'\n\rin the same folder";
        // Without a picture only the destination name follows the postfix; the summary keeps its
        // example with "-lumora".
        QTest::newRow("no pictures, other postfix") << none << "-small" << false << false << "<file name>.jpg"
                                                    << "<file name>-small.jpg"
                                                    << "'<file name>-lumora.jpg'\n\rin the same folder";
        // In a subfolder the copy needs no postfix, so "-lumora" is absent from both texts. The
        // summary spells its placeholder "<filename>", without the space the name labels have.
        QTest::newRow("no pictures, subfolder") << none << "-lumora" << true << false << "<file name>.jpg"
                                                << "<file name>.jpg"
                                                << "'<filename>.jpg'\n\rin a subfolder: Lumora";
        // The two texts differ here: the destination name takes the copy's extension, beach.jpg,
        // while the summary quotes the source name, beach.png.
        QTest::newRow("picture, subfolder") << "/Photos/beach.png"
                                            << "-lumora" << true << false << "beach.png"
                                            << "beach.jpg"
                                            << "'beach.png'\n\rin a subfolder: Lumora";
        QTest::newRow("picture, same folder") << "/Photos/beach.png"
                                              << "-small" << false << false << "beach.png"
                                              << "beach-small.jpg"
                                              << "'beach-small.jpg'\n\rin the same folder";
        // Replacing keeps the name as it is, without the postfix and with the capitals of its
        // extension.
        QTest::newRow("picture, replacing") << "/Photos/IMG.JPG"
                                            << "-lumora" << false << true << "IMG.JPG"
                                            << "IMG.JPG"
                                            << "'IMG.JPG'\n\rin the same folder";
    }

    void TheCopySummaryNamesTheCopy() {
        QFETCH(QString, current);
        QFETCH(QString, postfix);
        QFETCH(bool, subfolder);
        QFETCH(bool, replace);
        TJobOptions options;
        options.Postfix = postfix.toStdString();
        // Naming and output mode are set independently, so a row can combine replacing with either
        // naming.
        options.Naming = subfolder ? TCopyNaming::Subfolder : TCopyNaming::OtherName;
        options.Output = replace ? TOutputMode::ReplaceOriginal : TOutputMode::CreateCopy;
        const TCopySummary summary = CreateCopySummary(current, options);
        // QTEST compares with the named column of the current row, so the expected values need no
        // QFETCH.
        QTEST(summary.SourceName, "sourceName");
        QTEST(summary.DestName, "destName");
        QTEST(summary.CreateCopy, "copySummary");
    }

    void TheSizeAndWatermarkSummaries() {
        QCOMPARE(ResizeSummary({300, 300}), QStringLiteral("(fit within 300 x 300)"));
        // The numbers are printed as given: a negative height is neither rejected nor clamped.
        QCOMPARE(ResizeSummary({1200, -5}), QStringLiteral("(fit within 1200 x -5)"));
        QCOMPARE(WatermarkSummary(QStringLiteral("自定义水印文本"), QStringLiteral("右下")),
                 QStringLiteral("自定义水印文本\n\r右下 corner"));
        // Only the Latin capitals become small.
        QCOMPARE(WatermarkSummary(QStringLiteral("T"), QStringLiteral("Top ÄZ左")),
                 QStringLiteral("T\n\rtop Äz左 corner"));
        // An empty position still leaves the space before "corner".
        QCOMPARE(WatermarkSummary(QStringLiteral("T"), QString()), QStringLiteral("T\n\r corner"));
    }

    void TheWindowShowsTheSummariesWithOneLineBreak() {
        TAppFixture fixture;
        TfrmLumora window({});
        // The handler is called directly, so the labels are filled without a picture and without
        // waiting for a load.
        window.rbCreateCopyClick();
        QCOMPARE(window.lFileNameSrc->text(), QStringLiteral("<file name>.jpg"));
        QCOMPARE(window.lFileNameDst->text(), QStringLiteral("<file name>-lumora.jpg"));
        QCOMPARE(window.lCreateCopy->Caption(),
                 QStringLiteral("'<file name>-lumora.jpg'\nin the same folder"));

        // Setting the text is enough to refresh the destination name; no click or load follows.
        window.ePostfix->setText(QStringLiteral("-small"));
        QCOMPARE(window.lFileNameDst->text(), QStringLiteral("<file name>-small.jpg"));
        window.rbPlaceFolder->click();
        QCOMPARE(window.lCreateCopy->Caption(), QStringLiteral("'<filename>.jpg'\nin a subfolder: Lumora"));
        window.ePlaceFolder->setText(QStringLiteral("Web"));
        QCOMPARE(window.lCreateCopy->Caption(), QStringLiteral("'<filename>.jpg'\nin a subfolder: Web"));

        // Selects the entry before the custom text by code, then steps onto it with a key as a
        // user would. A key press makes the list emit activated, which setCurrentIndex does not.
        window.cmbWatermark->setCurrentIndex(4);
        QTest::keyClick(window.cmbWatermark, Qt::Key_Down);
        QCOMPARE(window.lWatermark->Caption(), QStringLiteral("自定义水印文本\n右下 corner"));
        window.eCustomWatermark->setText(QStringLiteral("Mine"));
        QCOMPARE(window.lWatermark->Caption(), QStringLiteral("Mine\n右下 corner"));
        // One step up from 右下 is 中下; the custom text set before must survive the change of
        // position.
        QTest::keyClick(window.cmbLocation, Qt::Key_Up);
        QCOMPARE(window.lWatermark->Caption(), QStringLiteral("Mine\n中下 corner"));
        QCOMPARE(window.lWatermark->size(), window.lWatermark->sizeHint()); // the label fits its text
    }

    // Screen readers name each option box by the caption beside it and read its summary as its description.
    void OptionBoxesCarryTheirCaptionsAndSummariesForScreenReaders() {
        TAppFixture fixture;
        TfrmLumora window({});
        // Pairs each box with the label that shows its caption, so a new option box is covered by
        // one more row.
        const std::pair<QAbstractButton*, QLabel*> boxes[] = {
            {window.cbEnhanceColors, window.lEnhanceColorsEx},
            {window.cbSharpen, window.lSharpenEx},
            {window.cbResize, window.lResizeEx},
            {window.cbWatermark, window.lWatermarkEx}};
        for (const auto& [box, caption] : boxes)
            QCOMPARE(box->accessibleName(), caption->text());
        window.show();
        QVERIFY(WaitUntilIdle(window));
        // The index is set from code, so the two calls below bring the labels and descriptions up
        // to date before they are compared.
        window.cmbResize->setCurrentIndex(0);
        window.UpdateResizeLabel();
        window.UpdateWatermarkLabel();
        QCOMPARE(window.cbResize->accessibleDescription(), QStringLiteral("(fit within 150 x 150)"));
        QCOMPARE(window.cbWatermark->accessibleDescription(), window.lWatermark->Caption());
        QCOMPARE(window.rbCreateCopy->accessibleDescription(), window.lCreateCopy->Caption());
    }

    // A summary or a file name too wide for its place is cut short with "…" and given whole in its tooltip;
    // one that fits is shown whole, without a tooltip.
    void TextsTooWideForTheirPlaceAreCutShortAndGivenWholeInTheirTooltips() {
        TAppFixture fixture;
        const QString longName = fixture.Path(QStringLiteral("a rather long name for a holiday picture.png"));
        // Copies a real picture under the long name, so that the load succeeds and the name
        // reaches the label.
        QVERIFY(QFile::copy(fixture.Red, longName));
        TfrmLumora window({longName});
        window.show();
        QVERIFY(WaitUntilIdle(window));
        window.eCustomWatermark->setText(QStringLiteral("A watermark text far too long for the column"));
        // Entry 5 is the custom text, the same one the key press reaches in the test of the line
        // breaks.
        window.cmbWatermark->setCurrentIndex(5);
        window.UpdateWatermarkLabel();
        // The summaries must end before the source preview begins; this is its left edge.
        const int previewsLeft = window.pSrc->geometry().left();
        for (TClickLabel* summary : {window.lWatermark, window.lCreateCopy}) {
            QVERIFY(summary->geometry().right() < previewsLeft);
            QVERIFY(summary->text().contains(QStringLiteral("…")));
            // Caption() keeps the whole text while text() holds the shortened one, so the tooltip
            // is compared with the caption.
            QCOMPARE(summary->toolTip(), summary->Caption());
        }
        // The counterpart: the short size summary is shown uncut, and its tooltip stays empty.
        QCOMPARE(window.lResize->text(), window.lResize->Caption());
        QCOMPARE(window.lResize->toolTip(), QString());
        QVERIFY(window.lFileNameSrc->text().contains(QStringLiteral("…")));
        // The tooltip gives the file name alone, without its folder.
        QCOMPARE(window.lFileNameSrc->toolTip(), QFileInfo(longName).fileName());
    }

    void TheSizeSummaryFollowsTheListAndTheCustomFields() {
        TAppFixture fixture;
        TfrmLumora window({});
        // One step up from the entry the window starts with, which gives 800 x 800 in
        // ALoadRefreshesEverySummary.
        QTest::keyClick(window.cmbResize, Qt::Key_Up);
        QCOMPARE(window.lResize->Caption(), QStringLiteral("(fit within 300 x 300)"));
        // The entry after index 3 takes its size from the custom fields, which hold 900 x 900 at
        // first. Changing the width alone therefore gives 1200 x 900.
        window.cmbResize->setCurrentIndex(3);
        QTest::keyClick(window.cmbResize, Qt::Key_Down);
        QCOMPARE(window.lResize->Caption(), QStringLiteral("(fit within 900 x 900)"));
        window.eWidth->setText(QStringLiteral("1200"));
        QCOMPARE(window.lResize->Caption(), QStringLiteral("(fit within 1200 x 900)"));

        // Retyping the width: no box interrupts the typing; the summary tells of the size that is no size
        // yet.
        lumora::test::TMessageBoxCatcher boxes;
        // An empty field is no integer: the caption says so, and the tooltip quotes the text, here
        // as ''.
        window.eWidth->clear();
        QCOMPARE(window.lResize->Caption(), QStringLiteral("(invalid size)"));
        QCOMPARE(window.lResize->toolTip(), QStringLiteral("'' is not a valid integer value"));
        QTest::keyClicks(window.eWidth, QStringLiteral("abc"));
        // All three letters arrived, so neither the field nor a box stopped the typing.
        QCOMPARE(window.eWidth->text(), QStringLiteral("abc"));
        QCOMPARE(window.lResize->toolTip(), QStringLiteral("'abc' is not a valid integer value"));
        window.eWidth->setText(QStringLiteral("1000"));
        QCOMPARE(window.lResize->Caption(), QStringLiteral("(fit within 1000 x 900)"));
        // A valid number must also remove the error from the tooltip, not only restore the
        // caption.
        QCOMPARE(window.lResize->toolTip(), QString());
        QVERIFY(boxes.Texts.isEmpty());
    }

    void ALoadRefreshesEverySummary() {
        TAppFixture fixture;
        TfrmLumora window({});
        // Chosen before the load, so the summaries made by the load must already use the
        // subfolder: red.jpg, not red-lumora.jpg.
        window.rbPlaceFolder->click();
        window.ReplaceFileList({fixture.Red, fixture.Green});
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.lFileNameSrc->text(), QStringLiteral("red.png"));
        QCOMPARE(window.lFileNameDst->text(), QStringLiteral("red.jpg"));
        QCOMPARE(window.lCreateCopy->Caption(), QStringLiteral("'red.png'\nin a subfolder: Lumora"));
        QCOMPARE(window.lResize->Caption(), QStringLiteral("(fit within 800 x 800)"));
        // Only the ending is compared; the watermark text before it is left open.
        QVERIFY(window.lWatermark->Caption().endsWith(QStringLiteral("\n右下 corner")));

        // Moving to the next picture is a load too, and must refresh the source name.
        window.aRight->trigger();
        QVERIFY(WaitUntilIdle(window));
        QCOMPARE(window.lFileNameSrc->text(), QStringLiteral("green.png"));
    }
};

} // namespace lumora

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included here,
// after the class.
QTEST_MAIN(lumora::TSummaryLabelsTest)
#include "SummaryLabelsTest.moc"
