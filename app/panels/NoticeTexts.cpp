#include "app/panels/NoticeTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lumora {

namespace {

// The context of these texts in the translation files.
struct NoticeTexts {
    Q_DECLARE_TR_FUNCTIONS(NoticeTexts)
};

// Beyond this many names or extensions a notice would outgrow its few lines; the rest are counted.
constexpr qsizetype kNamedInNotice = 3;
// Beyond this many lines a notice's detail would outgrow the screen; the rest are counted.
constexpr qsizetype kLinesInDetails = 10;

// A folder as a user reads it, the home folder as "~".
QString FolderText(const QString& folder) {
    const QString home = QDir::homePath();
    if (folder == home) return QStringLiteral("~");
    if (folder.startsWith(home + u'/')) return u'~' + folder.mid(home.size());
    return folder;
}

// Where the pictures written went: their folder, or how many folders.
QString WrittenWhere(const QStringList& folders) {
    if (folders.size() == 1) return NoticeTexts::tr(" to %1").arg(FolderText(folders.first()));
    return NoticeTexts::tr(" to %1 folders").arg(folders.size());
}

// The last part of a path, or the whole path when it ends in a separator.
QString NameOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// "'a.jpg'", "'a.jpg', 'b.jpg'", "'a.jpg', 'b.jpg', 'c.jpg' and 2 more".
QString QuotedNames(const QStringList& paths) {
    QStringList quoted;
    for (const QString& path : paths.first(std::min(kNamedInNotice, paths.size())))
        quoted.append(u'\'' + NameOf(path) + u'\'');
    QString text = quoted.join(QStringLiteral(", "));
    if (paths.size() > kNamedInNotice)
        text += NoticeTexts::tr(" and %1 more").arg(paths.size() - kNamedInNotice);
    return text;
}

// " (.CR2, .NEF)": the extensions of the files, each once whatever its letter case; empty when none has one.
QString ExtensionsText(const QStringList& paths) {
    QStringList extensions;
    for (const QString& path : paths) {
        const QString suffix = QFileInfo(path).suffix();
        if (!suffix.isEmpty() && !extensions.contains(u'.' + suffix, Qt::CaseInsensitive))
            extensions.append(u'.' + suffix);
    }
    if (extensions.isEmpty()) return {};
    QStringList shown = extensions.first(std::min(kNamedInNotice, extensions.size()));
    if (extensions.size() > kNamedInNotice) shown.append(QStringLiteral("…"));
    return QStringLiteral(" (%1)").arg(shown.join(QStringLiteral(", ")));
}

QString Capitalised(QString sentence) {
    if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
    return sentence;
}

} // namespace

QString PicturesText(int count) {
    return count == 1 ? NoticeTexts::tr("1 picture") : NoticeTexts::tr("%1 pictures").arg(count);
}

QString RunEndedNotice(const TBatchSummary& summary) {
    const int notWritten = int(summary.NotWritten.size());
    QString text = summary.Written == summary.Total
                       ? NoticeTexts::tr("%1 written").arg(PicturesText(summary.Written))
                       : NoticeTexts::tr("%1 of %2 written").arg(summary.Written).arg(summary.Total);
    if (summary.Written > 0) text += WrittenWhere(summary.Folders);
    if (summary.Skipped > 0) text += NoticeTexts::tr(", %1 skipped").arg(summary.Skipped);
    if (notWritten > 0) text += NoticeTexts::tr(", %1 not written").arg(notWritten);
    // Each picture the batch took up is written, skipped or not written; the others it never reached.
    if (summary.Written + summary.Skipped + notWritten < summary.Total) text += NoticeTexts::tr(", stopped");
    if (summary.MetadataShort > 0)
        text +=
            u'\n' + (summary.MetadataShort == 1
                         ? NoticeTexts::tr("Metadata left out of 1 picture")
                         : NoticeTexts::tr("Metadata left out of %1 pictures").arg(summary.MetadataShort));
    return text;
}

QString MetadataLeftOutDetails(const TBatchSummary& summary) {
    const QStringList& lines = summary.MetadataLeftOut;
    if (lines.isEmpty()) return {};
    QString text = NoticeTexts::tr("Metadata left out:");
    for (const QString& line : lines.first(std::min(kLinesInDetails, lines.size())))
        text += u'\n' + line;
    if (lines.size() > kLinesInDetails)
        text += QStringLiteral("\n…") + NoticeTexts::tr(" and %1 more").arg(lines.size() - kLinesInDetails);
    return text;
}

QString LeftOutNotice(const TLeftOut& leftOut) {
    QStringList lines;
    if (!leftOut.Missing.isEmpty())
        lines.append(QuotedNames(leftOut.Missing) + (leftOut.Missing.size() == 1
                                                         ? NoticeTexts::tr(" does not exist")
                                                         : NoticeTexts::tr(" do not exist")));
    if (const qsizetype count = leftOut.NotPictures.size(); count > 0)
        lines.append((count == 1
                          ? NoticeTexts::tr("1 file left out: not a picture Lumora reads")
                          : NoticeTexts::tr("%1 files left out: not pictures Lumora reads").arg(count)) +
                     ExtensionsText(leftOut.NotPictures));
    if (!leftOut.EmptyFolders.isEmpty())
        lines.append(QuotedNames(leftOut.EmptyFolders) + (leftOut.EmptyFolders.size() == 1
                                                              ? NoticeTexts::tr(" holds no files")
                                                              : NoticeTexts::tr(" hold no files")));
    for (const QString& reason : leftOut.Unreadable)
        lines.append(Capitalised(reason));
    return lines.join(u'\n');
}

} // namespace lumora
