/*
 * Collects the outcome of each picture in a batch and words it for the user. The Add methods keep
 * counts and ready-made lines, BatchSummaryText joins them into a text short enough for a box, and
 * ShowBatchSummary puts the full list under the details when the text had to cut it.
 */
#include "app/batch/BatchSummary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace lumora {

namespace {

// Beyond this many the box would outgrow the screen; the rest are under its details.
constexpr qsizetype kListedInText = 10;

QString Pictures(int count) {
    return count == 1 ? QCoreApplication::translate("BatchSummary", "1 picture")
                      : QCoreApplication::translate("BatchSummary", "%1 pictures").arg(count);
}

// "name: text", the picture named as the user knows it from the list.
QString NamedLine(const QString& path, const QString& text) {
    return QFileInfo(path).fileName() + QStringLiteral(": ") + text;
}

} // namespace

void TBatchSummary::AddWritten(const QString& destination, bool originalTrashed) {
    ++Written;
    // Folders keep the order in which they were first written to.
    if (const QString folder = QFileInfo(destination).path(); !Folders.contains(folder))
        Folders.append(folder);
    if (originalTrashed) ++Trashed;
}

void TBatchSummary::AddNotWritten(const QString& path, const QString& reason) {
    NotWritten.append(NamedLine(path, reason));
}

void TBatchSummary::AddMetadataLeftOut(const QString& path, const QStringList& what) {
    // Counts the picture once, however many lines it adds: two sentences give one more here and
    // two lines below.
    ++MetadataShort;
    for (const QString& sentence : what)
        MetadataLeftOut.append(NamedLine(path, sentence));
}

// With 3 written, none skipped and 1 failed, this starts "3 pictures written, 1 picture not
// written:", then a blank line and the failed picture's line. The skipped part appears only when
// there is something to count.
QString BatchSummaryText(const TBatchSummary& summary) {
    QString text = QCoreApplication::translate("BatchSummary", "%1 written, ").arg(Pictures(summary.Written));
    if (summary.Skipped > 0)
        text += QCoreApplication::translate("BatchSummary", "%1 skipped, ").arg(Pictures(summary.Skipped));
    text += QCoreApplication::translate("BatchSummary", "%1 not written:\n")
                .arg(Pictures(int(summary.NotWritten.size())));
    // first() must not be asked for more than the list holds, hence the minimum. Of 12 lines, 10
    // are shown and "2 more" are announced.
    for (const QString& line : summary.NotWritten.first(std::min(kListedInText, summary.NotWritten.size())))
        text += u'\n' + line;
    if (summary.NotWritten.size() > kListedInText)
        text += QCoreApplication::translate("BatchSummary", "\n… and %1 more (see the details)")
                    .arg(summary.NotWritten.size() - kListedInText);
    if (summary.Trashed > 0)
        text += QCoreApplication::translate(
            "BatchSummary", "\n\nThe replaced originals are in the Trash, where the file manager can restore "
                            "them.");
    return text;
}

void ShowBatchSummary(QWidget* owner, const TBatchSummary& summary) {
    // Allocated with new because open() returns at once and the box must outlive this call; it
    // deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                BatchSummaryText(summary), QMessageBox::Ok, owner);
    if (summary.NotWritten.size() > kListedInText) box->setDetailedText(summary.NotWritten.join(u'\n'));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace lumora
