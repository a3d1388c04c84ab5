#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace lumora {

// What a batch did with its pictures: how many it had, how many it wrote (and of those, how many replaced an
// original that went to the Trash) and into which folders, how many it passed over, and each one it did not
// write with the reason, and each one it wrote without all of its metadata with what was left out. Pictures
// it never reached, after a stop, are none of these.
struct TBatchSummary {
    int Total = 0;
    int Written = 0;
    int Trashed = 0;
    int Skipped = 0;
    int MetadataShort = 0;       // pictures written without all of their metadata
    QStringList Folders;         // where the pictures written went, each folder once
    QStringList NotWritten;      // "name: reason", in the order the batch met them
    QStringList MetadataLeftOut; // "name: what was left out and why", a line for each thing left out

    void AddWritten(const QString& destination, bool originalTrashed);
    void AddNotWritten(const QString& path, const QString& reason);
    // A picture written without some of its metadata, each thing left out said in a sentence.
    void AddMetadataLeftOut(const QString& path, const QStringList& what);
};

// The text of the summary shown when a batch ended without writing every picture it met.
QString BatchSummaryText(const TBatchSummary& summary);

// Shows the summary in a box owned by the window, without waiting for the user to close it.
void ShowBatchSummary(QWidget* owner, const TBatchSummary& summary);

} // namespace lumora
