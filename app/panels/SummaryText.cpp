/*
 * Builds the label texts that sum up the options from the values passed in, keeping no state
 * between calls. The copy summary puts the current path, or a placeholder when nothing is listed,
 * through GetDestFileName and cuts both paths down to their names.
 */
#include "app/panels/SummaryText.h"

#include "app/panels/DisplayedText.h"
#include "pipeline/output/DestFileName.h"

#include <QCoreApplication>
#include <QFile>

namespace lumora {

namespace {

QString DestFileName(const QString& path, const TJobOptions& options) {
    return QFile::decodeName(GetDestFileName(QFile::encodeName(path).toStdString(), options).c_str());
}

} // namespace

QString FileNamePart(const QString& path) {
    // Without a separator lastIndexOf gives -1, so the cut starts at 0 and keeps everything; a
    // path ending in a separator gives an empty name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString ResizeSummary(TTargetSize bound) {
    return QCoreApplication::translate("SummaryText", "(fit within %1 x %2)")
        .arg(bound.Width)
        .arg(bound.Height);
}

QString WatermarkSummary(const QString& watermarkText, const QString& locationCaption) {
    QString location = locationCaption;
    // Only A to Z change, by their distance from 'A': 'T' is 19 on, giving 't'. Letters of other
    // scripts in a translated caption stay as they are.
    for (QChar& letter : location)
        if (letter >= u'A' && letter <= u'Z') letter = QChar(letter.unicode() - u'A' + u'a');
    return watermarkText + QString::fromUtf16(kComposedLineBreak) + location +
           QCoreApplication::translate("SummaryText", " corner");
}

TCopySummary CreateCopySummary(const QString& currentPath, const TJobOptions& options) {
    const bool listed = !currentPath.isEmpty();
    const QString source =
        listed ? currentPath : QCoreApplication::translate("SummaryText", "<file name>.jpg");
    TCopySummary summary;
    summary.SourceName = FileNamePart(source);
    // Worked out for the placeholder too, so DestName follows the options even with an empty list.
    summary.DestName = FileNamePart(DestFileName(source, options));
    const QString lineBreak = QString::fromUtf16(kComposedLineBreak);
    if (options.Naming == TCopyNaming::OtherName) {
        // The empty list shows the design's example name, whatever the prefix and postfix are.
        const QString name =
            listed ? summary.DestName : QCoreApplication::translate("SummaryText", "<file name>-lumora.jpg");
        summary.CreateCopy = u'\'' + name + u'\'' + lineBreak +
                             QCoreApplication::translate("SummaryText", "in the same folder");
    } else {
        // In a subfolder the summary shows the source's name, not DestName.
        const QString name =
            listed ? summary.SourceName : QCoreApplication::translate("SummaryText", "<filename>.jpg");
        summary.CreateCopy = u'\'' + name + u'\'' + lineBreak +
                             QCoreApplication::translate("SummaryText", "in a subfolder: ") +
                             QString::fromStdString(options.PlaceFolderName);
    }
    return summary;
}

} // namespace lumora
