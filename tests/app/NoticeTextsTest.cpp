// The texts of the notice: how a batch ended, and what a new list left out.
#include "app/panels/NoticeTexts.h"

#include <QDir>
#include <QTest>

namespace lumora {

// Checks the wording shown to the user after a batch run and after a new list is made. Each data
// function fills a table, and Qt Test runs the test function of the same name once per row. The
// run rows hold plain counts, which the test turns into a TBatchSummary before asking for the
// notice; two further tests fill a summary directly to check its details text and its folder list.
// Texts are compared whole, so a change of punctuation, order or plural fails a row.
class TNoticeTextsTest : public QObject {
    Q_OBJECT

  private slots:
    // No column says that a run was stopped: the notice has to infer it when written, skipped and
    // not written together fall short of the total.
    void SaysHowEachRunEnded_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("notWritten");
        QTest::addColumn<int>("metadataShort");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("notice");
        const QStringList photos{QStringLiteral("/data/photos")};
        QTest::newRow("all written") << 21 << 21 << 0 << 0 << 0 << photos
                                     << "21 pictures written to /data/photos";
        QTest::newRow("one picture") << 1 << 1 << 0 << 0 << 0 << photos
                                     << "1 picture written to /data/photos";
        // The path is built from the home folder at run time, so the row holds for whichever
        // account runs it.
        QTest::newRow("below the home folder")
            << 2 << 2 << 0 << 0 << 0 << QStringList{QDir::homePath() + QStringLiteral("/Photos")}
            << "2 pictures written to ~/Photos";
        // With more than one folder the notice gives their number instead of a path.
        QTest::newRow("into several folders")
            << 4 << 4 << 0 << 0 << 0 << QStringList{QStringLiteral("/a"), QStringLiteral("/b")}
            << "4 pictures written to 2 folders";
        // 12 of 21 are accounted for and nothing was skipped or failed, so the other 9 mean a
        // stop.
        QTest::newRow("stopped") << 21 << 12 << 0 << 0 << 0 << photos
                                 << "12 of 21 written to /data/photos, stopped";
        // With no folder recorded, the "to ..." part drops out.
        QTest::newRow("stopped before the first")
            << 3 << 0 << 0 << 0 << 0 << QStringList{} << "0 of 3 written, stopped";
        // 2 written and 2 failed make up all 4, so "stopped" must not appear.
        QTest::newRow("with failures")
            << 4 << 2 << 0 << 2 << 0 << photos << "2 of 4 written to /data/photos, 2 not written";
        QTest::newRow("with skips") << 3 << 2 << 1 << 0 << 0 << photos
                                    << "2 of 3 written to /data/photos, 1 skipped";
        // 5 + 1 + 2 = 8 of 10, which leaves 2 never reached. This row also fixes the order of the
        // parts.
        QTest::newRow("every kind") << 10 << 5 << 1 << 2 << 0 << photos
                                    << "5 of 10 written to /data/photos, 1 skipped, 2 not written, stopped";
        QTest::newRow("none written")
            << 2 << 0 << 0 << 2 << 0 << QStringList{} << "0 of 2 written, 2 not written";
        // A picture short of metadata still counts as written, so the first line stays the one for
        // a complete run.
        QTest::newRow("metadata left out of one")
            << 3 << 3 << 0 << 0 << 1 << photos
            << "3 pictures written to /data/photos\nMetadata left out of 1 picture";
        // 4 + 1 = 5 of 9 means stopped; the 2 short of metadata are not added to that sum.
        QTest::newRow("metadata left out of several, stopped")
            << 9 << 4 << 0 << 1 << 2 << photos
            << "4 of 9 written to /data/photos, 1 not written, stopped\nMetadata left out of 2 pictures";
    }
    void SaysHowEachRunEnded() {
        QFETCH(int, total);
        QFETCH(int, written);
        QFETCH(int, skipped);
        QFETCH(int, notWritten);
        QFETCH(int, metadataShort);
        QFETCH(QStringList, folders);
        QFETCH(QString, notice);
        TBatchSummary summary;
        summary.Total = total;
        summary.Written = written;
        summary.Skipped = skipped;
        summary.Folders = folders;
        // Failures go in through the summary's own method, one call per picture. The reason
        // "broken" must not show up in the notice.
        for (int i = 0; i < notWritten; ++i)
            summary.AddNotWritten(QStringLiteral("/data/photos/%1.jpg").arg(i), QStringLiteral("broken"));
        for (int i = 0; i < metadataShort; ++i)
            summary.AddMetadataLeftOut(QStringLiteral("/data/photos/%1.webp").arg(i),
                                       {QStringLiteral("its EXIF")});
        QCOMPARE(RunEndedNotice(summary), notice);
    }

    // Which picture left out what, and why, a line each; a long list ends counted.
    void TheDetailsSayWhatMetadataWasLeftOut() {
        TBatchSummary summary;
        // With nothing left out there is no heading either, just an empty text.
        QCOMPARE(MetadataLeftOutDetails(summary), QString());
        summary.AddMetadataLeftOut(QStringLiteral("/p/a.webp"),
                                   {QStringLiteral("its EXIF block"), QStringLiteral("its XMP packet")});
        summary.AddMetadataLeftOut(QStringLiteral("/p/b.heic"), {QStringLiteral("its EXIF block")});
        // Counts pictures, not parts: a.webp lost two parts but adds one, though it takes two
        // lines in the details.
        QCOMPARE(summary.MetadataShort, 2);
        QCOMPARE(MetadataLeftOutDetails(summary),
                 QStringLiteral("Metadata left out:\na.webp: its EXIF block\na.webp: its XMP packet\n"
                                "b.heic: its EXIF block"));
        for (int i = 0; i < 10; ++i)
            summary.AddMetadataLeftOut(QStringLiteral("/p/%1.png").arg(i),
                                       {QStringLiteral("its EXIF block")});
        const QStringList lines = MetadataLeftOutDetails(summary).split(u'\n');
        // The 3 earlier lines and 10 new ones make 13; the heading, the first 10 and a closing
        // count remain.
        QCOMPARE(lines.size(), 1 + 10 + 1);
        // Index 0 is the heading and 1 to 3 are the earlier lines, so 0.png starts at 4 and 6.png
        // is the last one shown.
        QCOMPARE(lines.at(10), QStringLiteral("6.png: its EXIF block"));
        QCOMPARE(lines.last(), QStringLiteral("… and 3 more"));
    }

    // The folders of the pictures written, each once, whatever the order the batch wrote them in.
    void TheSummaryKeepsEachFolderOnce() {
        TBatchSummary summary;
        // The second /a comes after /b, so comparing with only the previous folder would list /a
        // twice.
        for (const char* destination : {"/a/1.jpg", "/b/2.jpg", "/a/3.jpg"})
            summary.AddWritten(QString::fromUtf8(destination), false);
        QCOMPARE(summary.Folders, (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
        QCOMPARE(summary.Written, 3);
    }

    void SaysWhatANewListLeftOutAndWhy_data() {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("notPictures");
        QTest::addColumn<QStringList>("emptyFolders");
        QTest::addColumn<QStringList>("unreadable");
        QTest::addColumn<QString>("notice");
        const QStringList none;
        QTest::newRow("nothing") << none << none << none << none << "";
        // .CR2 and .cr2 count as one extension, shown in the spelling met first, while the file
        // count stays 3.
        QTest::newRow("raw files") << none << QStringList{"/p/a.CR2", "/p/b.NEF", "/p/c.cr2"} << none << none
                                   << "3 files left out: not pictures Lumora reads (.CR2, .NEF)";
        QTest::newRow("one file without an extension") << none << QStringList{"/p/README"} << none << none
                                                       << "1 file left out: not a picture Lumora reads";
        // Three extensions are named at most; the ellipsis stands for .dng and .txt.
        QTest::newRow("many extensions")
            << none << QStringList{"a.cr2", "b.nef", "c.arw", "d.dng", "e.txt"} << none << none
            << "5 files left out: not pictures Lumora reads (.cr2, .nef, .arw, …)";
        QTest::newRow("a missing name")
            << QStringList{"x.jpg"} << none << none << none << "'x.jpg' does not exist";
        // Three names are shown without their folders, and the remaining 5 - 3 = 2 are counted.
        QTest::newRow("missing names") << QStringList{"/a/1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"} << none
                                       << none << none << "'1.jpg', '2.jpg', '3.jpg' and 2 more do not exist";
        QTest::newRow("an empty folder")
            << none << none << QStringList{"/p/Empty"} << none << "'Empty' holds no files";
        // The entry is already a full message, so only its first letter changes, to a capital.
        QTest::newRow("a folder that cannot be read")
            << none << none << none << QStringList{"cannot read the folder '/p/closed': Permission denied"}
            << "Cannot read the folder '/p/closed': Permission denied";
        // Each kind gets its own line. A path ending in a slash has no last name to show, so it
        // appears whole.
        QTest::newRow("mixed")
            << QStringList{"x.jpg"} << QStringList{"/p/a.CR2"} << QStringList{"/p/Empty/"} << none
            << "'x.jpg' does not exist\n1 file left out: not a picture Lumora reads (.CR2)\n"
               "'/p/Empty/' holds no files";
    }
    void SaysWhatANewListLeftOutAndWhy() {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, notPictures);
        QFETCH(QStringList, emptyFolders);
        QFETCH(QStringList, unreadable);
        QFETCH(QString, notice);
        // The braces fill the argument by position, so the lists must stay in this order; all four
        // have the same type and a swap would still compile.
        QCOMPARE(LeftOutNotice({missing, notPictures, emptyFolders, unreadable}), notice);
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TNoticeTextsTest)
#include "NoticeTextsTest.moc"
