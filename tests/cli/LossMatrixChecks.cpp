/*
 * Compares what a run left behind with its plan, from four sides: the folder's snapshots, the
 * Trash, standard output and the JSON report. Each check returns its faults as sentences, so an
 * empty list means agreement. The folder checks look paths up in the normal form of the snapshots,
 * while the Trash checks resolve absolute paths on the disk. The Trash and report checks share one
 * reading of the .trashinfo files and one way to match them to pictures. Files are read when a
 * check is called, so the run must have ended by then.
 */
#include "tests/cli/LossMatrixChecks.h"

#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

namespace lumora::test {

namespace fs = std::filesystem;

namespace {

// Resolves links in the part of the path that exists and tidies the rest as text, so it also
// serves for an original that has left its place. Both sides of a comparison go through it, since
// one folder may be reached by differently spelt paths.
fs::path Canonical(const fs::path& path) {
    std::error_code ignored;
    return fs::weakly_canonical(path, ignored);
}

// The names are in the form of the snapshots' keys, so they can be looked up there directly. A
// destination that two pictures share counts once.
std::set<std::string> WrittenDestinations(const TRunPlan& plan) {
    std::set<std::string> written;
    for (const TPlannedPicture& picture : plan.Pictures)
        if (picture.Fate == TFate::Written) written.insert(NormalPath(picture.Destination));
    return written;
}

// Looks at the first two bytes only; a file that is missing or shorter gives false. The casts
// matter where char is signed, since 0xFF would then be read as -1 and never match.
bool IsJpeg(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char start[2] = {};
    return in.read(start, 2) && uint8_t(start[0]) == 0xFF && uint8_t(start[1]) == 0xD8;
}

// A replaced original in the Trash: the path its .trashinfo names, its name under files/, and what in its
// .trashinfo is not as a file manager expects it (no header, no Path, a bad date).
struct TTrashedFile {
    fs::path Original;
    std::string Name;
    // Empty when the entry is as expected.
    std::string Fault{};
};

// Gives one element for each entry of info/, faulty ones included, so that the size of the result
// can be compared with the number of files expected. A Trash without an info folder gives none.
std::vector<TTrashedFile> TrashedFiles(const std::string& trash) {
    std::vector<TTrashedFile> trashed;
    const fs::path info = fs::path(trash) / "info";
    if (!fs::is_directory(info)) return trashed;
    // Anchored at both ends, so the value must be the date and nothing more: 2024-05-01T09:30:00
    // matches, the same with a Z after it does not.
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    for (const fs::directory_entry& entry : fs::directory_iterator(info)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".trashinfo") {
            // Original stays empty here, so the entry matches no picture but still counts and
            // brings its fault along.
            trashed.push_back(
                {{}, name, "the Trash's info folder holds " + name + ", which is no .trashinfo"});
            continue;
        }
        const auto bytes = ReadAll(entry.path().string());
        const QStringList lines =
            QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                .split(u'\n', Qt::SkipEmptyParts);
        // Taking the stem removes only the last extension: d.jpg.trashinfo gives d.jpg, the name
        // to look for under files/.
        TTrashedFile file{{}, entry.path().stem().string()};
        bool dated = false;
        for (const QString& line : lines) {
            // The path is percent-encoded in the file: /p/my%20cat.jpg stands for "/p/my cat.jpg".
            if (line.startsWith(QStringLiteral("Path=")))
                file.Original = QUrl::fromPercentEncoding(line.mid(5).toUtf8()).toStdString();
            dated = dated ||
                    (line.startsWith(QStringLiteral("DeletionDate=")) && date.match(line.mid(13)).hasMatch());
        }
        // For an empty file value(0) gives an empty string where an index would be out of range. A
        // missing Path line leaves Original empty, which is not absolute, so it is caught here
        // too.
        if (lines.value(0) != QStringLiteral("[Trash Info]") || !file.Original.is_absolute() || !dated)
            file.Fault = name + " is not a .trashinfo of the home Trash (a [Trash Info] group with an "
                                "absolute Path and DeletionDate=YYYY-MM-DDThh:mm:ss)";
        trashed.push_back(file);
    }
    return trashed;
}

// Where the original of source lies in the Trash, when exactly one .trashinfo names it.
const TTrashedFile* TrashedOriginalOf(const std::vector<TTrashedFile>& trashed, const std::string& folder,
                                      const std::string& source) {
    const fs::path original = Canonical(fs::path(folder) / source);
    const TTrashedFile* found = nullptr;
    for (const TTrashedFile& file : trashed)
        if (Canonical(file.Original) == original) {
            // A second match makes the answer ambiguous and is treated like no match at all.
            // Otherwise the result points into trashed, which must outlive it unchanged.
            if (found) return nullptr;
            found = &file;
        }
    return found;
}

// Trash is true by default even when copies are written, so it counts only together with Replace.
// A picture that failed or was skipped keeps its original where it was.
bool MovesToTheTrash(const TPlannedPicture& picture, const TNaming& naming) {
    return picture.Fate == TFate::Written && naming.Replace && naming.Trash;
}

// Two fates share "skipped"; LineFaults tells them apart by the note. ReportFaults drops pictures
// of other parts beforehand, so the empty string is never compared there.
const char* StatusOf(TFate fate) {
    switch (fate) {
    case TFate::Written:
        return "written";
    case TFate::PassedOver:
    case TFate::UpToDate:
        return "skipped";
    case TFate::Failed:
        return "failed";
    case TFate::OtherPart:
        break;
    }
    return "";
}

TFaults LineFaults(const QJsonObject& line, const TPlannedPicture& picture, const std::string& trash,
                   const std::string& folder, const TNaming& naming,
                   const std::vector<TTrashedFile>& trashed) {
    TFaults faults;
    const std::string source = line.value("source").toString().toStdString();
    // A line about another picture ends the check, as comparing its other fields with this
    // picture's plan would only add misleading faults. A field that is absent reads as an empty
    // string throughout.
    if (NormalPath(source) != NormalPath(picture.Source)) return {"names " + source + " in its place"};
    const std::string status = line.value("status").toString().toStdString();
    if (status != StatusOf(picture.Fate))
        faults.push_back("is " + status + ", not " + StatusOf(picture.Fate) +
                         " (error: " + line.value("error").toString().toStdString() +
                         ", note: " + line.value("note").toString().toStdString() + ")");
    const std::string destination = line.value("destination").toString().toStdString();
    if ((picture.Fate == TFate::Written || picture.Fate == TFate::UpToDate) &&
        NormalPath(destination) != NormalPath(picture.Destination))
        faults.push_back("gives the destination '" + destination + "', not " + picture.Destination);
    // The two conditions must agree: a note is required for a picture passed over and a fault for
    // any other fate, UpToDate included.
    if ((picture.Fate == TFate::PassedOver) != !line.value("note").toString().isEmpty())
        faults.push_back(picture.Fate == TFate::PassedOver ? "has no note saying why it was passed over"
                                                           : "has a note, though it was not passed over");
    if (picture.Fate == TFate::Failed && line.value("error").toString().isEmpty())
        faults.push_back("failed without an error");
    const std::string trashedName = line.value("trashed").toString().toStdString();
    // Without a move, any trashed name is a fault. With one, exactly one .trashinfo must name the
    // original, and the report must point at the file of that name under files/.
    if (!MovesToTheTrash(picture, naming)) {
        if (!trashedName.empty()) faults.push_back("names a trashed file, " + trashedName);
    } else if (const TTrashedFile* file = TrashedOriginalOf(trashed, folder, picture.Source);
               !file || Canonical(trashedName) != Canonical(fs::path(trash) / "files" / file->Name)) {
        faults.push_back("gives '" + trashedName + "' as its trashed original, not the file in the Trash");
    }
    return faults;
}

} // namespace

TFaults FolderFaults(const std::string& folder, const TSnapshot& before, const TSnapshot& after,
                     const TRunPlan& plan, const std::string& newReport) {
    TFaults faults;
    const std::set<std::string> written = WrittenDestinations(plan);
    std::set<std::string> newFolders;
    // Collects every folder above a destination: Lumora/x/a.jpg gives Lumora/x and Lumora. The
    // walk ends at an empty parent, which only relative paths reach, so destinations must be
    // relative.
    for (const std::string& destination : written)
        for (fs::path parent = fs::path(destination).parent_path(); !parent.empty();
             parent = parent.parent_path())
            newFolders.insert(parent.string());

    // An entry holds a checksum, not a time, so a destination rewritten with the same bytes counts
    // as not written.
    for (const auto& [path, entry] : before) {
        const auto now = after.find(path);
        if (now == after.end())
            faults.push_back(path + " is gone");
        else if (written.count(path) && now->second == entry)
            faults.push_back(path + " was to be written, but it is as it was");
        else if (!written.count(path) && now->second != entry)
            faults.push_back(path + " changed, but it is none of the planned destinations");
    }
    // A new parent folder is excused only if it really is a folder; a file of that name is still
    // reported.
    for (const auto& [path, entry] : after) {
        if (before.count(path) || written.count(path) ||
            (!newReport.empty() && path == NormalPath(newReport)) ||
            (entry == "folder" && newFolders.count(path)))
            continue;
        const std::string name = fs::path(path).filename().string();
        // This only chooses the wording; the path is a fault either way.
        const bool leftover = name.starts_with('.') && name.find(".lumora-") != std::string::npos;
        faults.push_back(path + (leftover ? " is a temporary file left behind" : " is new, and not planned"));
    }
    for (const std::string& destination : written)
        if (after.count(destination) && !IsJpeg((fs::path(folder) / destination).string()))
            faults.push_back(destination + " was written, but it is no JPEG");
        else if (!after.count(destination))
            faults.push_back(destination + " was to be written, but it is not there");
    return faults;
}

TFaults TrashFaults(const std::string& trash, const std::string& folder, const TSnapshot& before,
                    const TRunPlan& plan, const TNaming& naming) {
    TFaults faults;
    const std::vector<TTrashedFile> trashed = TrashedFiles(trash);
    for (const TTrashedFile& file : trashed)
        if (!file.Fault.empty()) faults.push_back(file.Fault);
    // Counts the planned moves even when their .trashinfo is missing, for the totals below.
    size_t expected = 0;
    for (const TPlannedPicture& picture : plan.Pictures) {
        if (!MovesToTheTrash(picture, naming)) continue;
        ++expected;
        const TTrashedFile* file = TrashedOriginalOf(trashed, folder, picture.Source);
        if (!file) {
            faults.push_back("not one .trashinfo names the replaced original " + picture.Source);
            continue;
        }
        const std::string kept = (fs::path(trash) / "files" / file->Name).string();
        // The snapshot taken before the run is the reference, because the same path now holds the
        // result. The source must be in it, or at() throws.
        if (!fs::is_regular_file(kept) || FileEntry(ReadAll(kept)) != before.at(NormalPath(picture.Source)))
            faults.push_back("the Trash's " + file->Name + " is not the whole original of " + picture.Source);
    }
    const fs::path files = fs::path(trash) / "files";
    const size_t kept =
        fs::is_directory(files) ? size_t(std::distance(fs::directory_iterator(files), {})) : 0;
    // The totals catch what the loop cannot: surplus files and entries, and anything at all in a
    // Trash that should be empty.
    if (kept != expected || trashed.size() != expected)
        faults.push_back("the Trash holds " + std::to_string(kept) + " files and " +
                         std::to_string(trashed.size()) + " .trashinfo files, not " +
                         std::to_string(expected));
    return faults;
}

// Builds the whole expected text, such as "a.jpg", a tab, "a-lumora.jpg" and a newline, and
// compares it exactly, so order and spelling count.
TFaults ListingFaults(const std::string& out, const TRunPlan& plan) {
    std::string listing;
    for (const TPlannedPicture& picture : plan.Pictures)
        if (picture.Fate == TFate::Written) listing += picture.Source + "\t" + picture.Destination + "\n";
    if (out == listing) return {};
    // Makes tabs and newlines visible, keeping the fault on one line.
    const auto shown = [](const std::string& text) {
        return QString::fromStdString(text).replace('\t', "\\t").replace('\n', "\\n").toStdString();
    };
    return {"standard output is \"" + shown(out) + "\", not \"" + shown(listing) + "\""};
}

// Lines are matched to pictures by position, so one missing line makes the later ones name the
// wrong source.
TFaults ReportFaults(const std::string& report, const std::string& trash, const std::string& folder,
                     const TRunPlan& plan, const TNaming& naming) {
    TFaults faults;
    const std::vector<TTrashedFile> trashed = TrashedFiles(trash);
    std::vector<const TPlannedPicture*> expected;
    for (const TPlannedPicture& picture : plan.Pictures)
        if (picture.Fate != TFate::OtherPart) expected.push_back(&picture);

    std::ifstream in(report);
    if (!in) return {"the report " + report + " is not there"};
    std::string text;
    size_t count = 0;
    // Reading goes on past the last expected picture, so that the closing message gives the true
    // number of lines.
    for (; std::getline(in, text); ++count) {
        const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
        const std::string where = "report line " + std::to_string(count + 1);
        // Text that does not parse, an array and an empty object all end up as an empty object
        // here.
        if (line.isEmpty())
            faults.push_back(where + " is no JSON object: " + text);
        else if (count < expected.size())
            for (const std::string& fault :
                 LineFaults(line, *expected[count], trash, folder, naming, trashed))
                faults.push_back(where + " (" + expected[count]->Source + ") " + fault);
    }
    if (count != expected.size())
        faults.push_back("the report has " + std::to_string(count) + " lines, not " +
                         std::to_string(expected.size()));
    return faults;
}

} // namespace lumora::test
