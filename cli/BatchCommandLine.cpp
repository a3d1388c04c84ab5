/*
 * Turns the arguments of lumora-batch into a TBatchCommand, and holds the help text. The arguments
 * are first parsed over default options; if that pass asks for stored settings or a preset, they
 * are parsed again over those, so what is typed wins wherever it stands on the line. A last check
 * refuses options that are valid alone but not together, and it needs the results of both passes
 * to tell a typed choice from a stored one. Helpers report a refusal as a text, where an empty one
 * means success, and parsing stops at the first refusal.
 */
#include "cli/BatchCommandLine.h"

#include "options/OptionNames.h"
#include "options/Presets.h"
#include "options/StoredJobOptions.h"
#include "options/StoredOptionTexts.h"
#include "options/StoredValues.h"
#include "pipeline/adjust/TargetSize.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/core/ProcessorCount.h"
#include "pipeline/output/DestinationRule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace lumora {

namespace {

// Switches without a value, with the option they set.
struct TSwitch {
    const char* Name;
    // A pointer to a member, so that one loop in ApplySwitch can set whichever option the row
    // names.
    bool TJobOptions::*Field;
    // What the switch stores. This lets --sharpen and --no-sharpen share one field, and the later
    // of the two on the command line wins.
    bool Value;
};

constexpr TSwitch kSwitches[] = {
    {"--enhance", &TJobOptions::EnhanceColors, true}, {"--no-enhance", &TJobOptions::EnhanceColors, false},
    {"--sharpen", &TJobOptions::Sharpen, true},       {"--no-sharpen", &TJobOptions::Sharpen, false},
    {"--resize", &TJobOptions::Resize, true},         {"--no-resize", &TJobOptions::Resize, false},
    {"--strip-gps", &TJobOptions::StripGps, true},    {"--strip-metadata", &TJobOptions::StripMetadata, true},
};

// Options whose value is used as typed.
struct TTextOption {
    const char* Name;
    std::string TJobOptions::*Field;
};

// TakesValue and ApplyValue both walk this table, so a new row is recognised and stored without
// any change to them. A row is enough only when the text needs no check and sets nothing else.
constexpr TTextOption kTextOptions[] = {
    {"--prefix", &TJobOptions::Prefix},
    {"--postfix", &TJobOptions::Postfix},
    {"--subfolder", &TJobOptions::PlaceFolderName},
    {"--output-folder", &TJobOptions::OutputFolder},
};

// The colours transparent parts may become, by their names on the command line.
constexpr std::pair<const char*, TBackground> kBackgrounds[] = {
    {"black", TBackground::Black},
    {"white", TBackground::White},
};

// The refusal of a value that names no entry of the table: the names there are, in the table's order.
template <class TEntry, size_t N>
std::string OneOf(const char* option, const TEntry (&table)[N], const std::string& value) {
    // Entries with an empty name cannot be typed and are left out. The separator depends on
    // whether the list has text yet, not on the position in the table, so skipping the first entry
    // leaves no leading comma.
    std::string list;
    for (const TEntry& entry : table)
        if (*entry.Name) list += (list.empty() ? "" : ", ") + std::string(entry.Name);
    return std::string(option) + " needs one of " + list + ", not '" + value + "'";
}

// A whole number from 0 to largest written in plain digits: no sign, no spaces, nothing after it.
std::optional<uint64_t> WholeNumber(std::string_view text, uint64_t largest) {
    uint64_t value = 0;
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end is compared as well: "12a" reads 12, leaves the "a" and is refused. A number too large
    // for 64 bits comes back as an error and does not wrap round.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The test for empty text must come before front(). The cast is needed because isdigit is
    // undefined for a negative char, which a byte outside ASCII is where char is signed.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())) || error != std::errc() ||
        end != text.data() + text.size() || value > largest)
        return std::nullopt;
    return value;
}

std::optional<uint64_t> PositiveNumber(std::string_view text, uint64_t largest) {
    const auto value = WholeNumber(text, largest);
    // An empty optional does not equal 0, so a refusal by WholeNumber passes through unchanged and
    // only a real zero is turned into one.
    return value == 0 ? std::nullopt : value;
}

// "--shard K/N": part K of N, counted from 0.
std::string ApplyShard(const std::string& value, TShard& shard) {
    // Without a slash both numbers stay empty, and the test below refuses the value along with
    // "1/", "/4" and "a/4".
    const size_t slash = value.find('/');
    const std::string_view text(value);
    // SIZE_MAX as the largest value keeps the later casts to size_t from losing digits.
    const auto index =
        slash == std::string::npos ? std::nullopt : WholeNumber(text.substr(0, slash), SIZE_MAX);
    const auto count =
        slash == std::string::npos ? std::nullopt : PositiveNumber(text.substr(slash + 1), SIZE_MAX);
    // The part must be below the count: "3/4" is the last of four parts and "4/4" is refused. The
    // numbers are compared only after both are known to be there.
    if (!index || !count || *index >= *count)
        return "--shard needs K/N, part K of N counted from 0 (0/4 to 3/4 for four parts), not '" + value +
               "'";
    shard = {size_t(*index), size_t(*count)};
    return {};
}

// "--size": a preset ("800" or "800x800") or a custom WIDTHxHEIGHT; a single number N means N x N.
std::string ApplySize(const std::string& value, TJobOptions& options) {
    // For "800" there is no x, so substr(0, npos) is the whole text and the height copies the
    // width. "800x" leaves an empty height and "800x600x2" a height of "600x2"; both are refused.
    const size_t x = value.find('x');
    const std::string_view text(value);
    // INT32_MAX as the limit lets the width be cast to int below without overflow.
    const auto width = PositiveNumber(text.substr(0, x), INT32_MAX);
    const auto height = x == std::string::npos ? width : PositiveNumber(text.substr(x + 1), INT32_MAX);
    if (!width || !height)
        return "--size needs 150x150, 300x300, 800x800, 1000x1000 or WIDTHxHEIGHT, not '" + value + "'";
    // The search goes by the width alone. The comparison of width and height after it keeps
    // 800x600 from becoming the 800 preset.
    const auto preset =
        std::find_if(std::begin(kSizeChoices), std::end(kSizeChoices),
                     [&](const TSizeChoiceEntry& entry) { return PresetSide(entry.Value) == int(*width); });
    if (width == height && preset != std::end(kSizeChoices)) {
        options.Size = preset->Value;
    } else {
        options.Size = TSizeChoice::Custom;
        // A custom size is kept as text, written anew from the parsed number, so "0640x480" is
        // stored as "640" and "480".
        options.CustomWidth = std::to_string(*width);
        options.CustomHeight = std::to_string(*height);
    }
    return {};
}

// Applies one option that takes a value; returns an error text, empty when the value was taken.
std::string ApplyValue(const std::string& name, const std::string& value, TBatchCommand& command) {
    // The tests below are independent and not an else chain, because an option from the text table
    // may need a further step: --subfolder and --output-folder are stored by the loop and handled
    // again further down.
    TJobOptions& options = command.Options;
    for (const TTextOption& option : kTextOptions)
        if (name == option.Name) options.*option.Field = value;
    if (name == "--subfolder") {
        // Giving the subfolder's name also selects that way of naming copies, so no second option
        // is needed.
        options.Naming = TCopyNaming::Subfolder;
    }
    if (name == "--size") return ApplySize(value, options);
    if (name == "--watermark") {
        // The watermark is turned on before its kind is checked. That has no effect on a refused
        // value, since the caller stops at the error.
        options.Watermark = true;
        const auto kind = EntryNamed(kWatermarkKinds, value);
        if (!kind) return OneOf("--watermark", kWatermarkKinds, value);
        options.WatermarkKind = kind->Value;
    }
    if (name == "--watermark-text") {
        options.Watermark = true;
        // This replaces a kind set by an earlier --watermark, and a later --watermark replaces
        // this one: after "--watermark-text Hi --watermark date" the kind is the date.
        options.WatermarkKind = TWatermarkKind::CustomText;
        options.CustomWatermark = value;
    }
    if (name == "--watermark-place") {
        // Choosing a place does not turn the watermark on; the same holds for --watermark-size.
        const auto place = EntryNamed(kWatermarkPlaces, value);
        if (!place) return OneOf("--watermark-place", kWatermarkPlaces, value);
        options.WatermarkPlace = place->Value;
    }
    // An empty folder name must be refused here, because CommandError reads an empty OutputFolder
    // as the option not having been typed.
    if (name == "--output-folder" && value.empty()) return "--output-folder needs a folder's name";
    if (name == "--quality") {
        const auto quality = PositiveNumber(value, kHighestJpegQuality);
        if (!quality) return "--quality needs a whole number from 1 to 100, not '" + value + "'";
        options.JpegQuality = int(*quality);
    }
    if (name == "--watermark-size") {
        // A result of 0 is taken as the refusal of the text, which cannot be confused with a real
        // share because those lie above 0.
        options.WatermarkSize = WatermarkShareOf(QString::fromStdString(value));
        if (options.WatermarkSize == 0)
            return "--watermark-size needs a percentage above 0 and at most 50 (such as 2.5), not '" + value +
                   "'";
    }
    if (name == "--background") {
        // The names are compared exactly, so "Black" is refused.
        const auto background = std::find_if(std::begin(kBackgrounds), std::end(kBackgrounds),
                                             [&](const auto& entry) { return value == entry.first; });
        if (background == std::end(kBackgrounds))
            return "--background needs black or white, not '" + value + "'";
        options.Background = background->second;
    }
    // The name is only noted here. It is looked up in ParseOverStoredOptions, so an unknown preset
    // is refused after the whole line has been parsed.
    if (name == "--preset") command.Preset = value;
    if (name == "--jobs") {
        // The limit is the largest 32-bit number, so that the cast to unsigned keeps the value.
        const auto jobs = PositiveNumber(value, UINT32_MAX);
        if (!jobs) return "--jobs needs a positive whole number, not '" + value + "'";
        command.Jobs = unsigned(*jobs);
    }
    // Each --files-from adds a list, in the order given, whereas repeating one of the other
    // options replaces its earlier value.
    if (name == "--files-from") command.FileLists.push_back(value);
    if (name == "--shard") return ApplyShard(value, command.Shard);
    if (name == "--report") {
        if (value.empty()) return "--report needs a file name";
        command.ReportPath = value;
    }
    if (name == "--max-pixels") {
        const auto pixels = PositiveNumber(value, kLargestMaxPicturePixels);
        if (!pixels)
            return "--max-pixels needs a whole number from 1 to " + std::to_string(kLargestMaxPicturePixels) +
                   ", not '" + value + "'";
        command.MaxPixels = *pixels;
    }
    // A name that matches nothing above also ends here, without an error. Callers must therefore
    // ask TakesValue first.
    return {};
}

// Decides whether the argument after this one is consumed as a value. An option handled by name in
// ApplyValue must be listed here too: one left out would be reported as unknown and never reach
// ApplyValue.
bool TakesValue(const std::string& name) {
    return name == "--size" || name == "--max-pixels" || name == "--jobs" || name == "--watermark" ||
           name == "--watermark-text" || name == "--watermark-place" || name == "--watermark-size" ||
           name == "--quality" || name == "--background" || name == "--preset" || name == "--files-from" ||
           name == "--shard" || name == "--report" ||
           std::any_of(std::begin(kTextOptions), std::end(kTextOptions),
                       [&](const TTextOption& option) { return name == option.Name; });
}

} // namespace

// The pixel limit is inserted from its constant, so the text follows it when it changes. The other
// defaults and limits, such as quality 95 or 64 jobs, are plain words here and must be changed by
// hand together with the code that sets them. The same goes for the option names, which are not
// taken from the tables above.
std::string BatchHelpText() {
    return "Usage: lumora-batch [options] PICTURE|FOLDER...\n"
           "  or:  lumora-batch [options] --files-from LIST [PICTURE|FOLDER...]\n"
           "Writes each picture as a JPEG file, as Lumora's Go button does.\n"
           "Reads JPEG, PNG, TIFF, BMP, ICO, WMF, EMF, Targa, SGI, Autodesk Animator,\n"
           "HEIC/HEIF (.heic, .heif, .hif), AVIF, WebP and GIF (its first frame) pictures,\n"
           "chosen by the file name's extension. A folder stands for the pictures directly\n"
           "in it, as in the Lumora window: its files with one of those extensions, hidden\n"
           "ones aside, sorted by name with letter case ignored. Those of them that are\n"
           "copies an earlier run wrote (by the naming options of this run) are left out.\n"
           "\n"
           "Adjustments (all but the watermark on by default, as in a new Lumora window):\n"
           "  --enhance, --no-enhance  stretch the colours, or not\n"
           "  --sharpen, --no-sharpen  sharpen and shrink with the Lanczos kernel, or\n"
           "                           neither (shrinking with the cubic kernel)\n"
           "  --resize, --no-resize    fit within the size, or keep each picture's size\n"
           "  --size SIZE              the size to fit within: 150x150, 300x300, 800x800\n"
           "                           (default), 1000x1000 or WIDTHxHEIGHT; pictures\n"
           "                           are only ever made smaller\n"
           "  --watermark KIND         write the picture's date in a corner: long-date\n"
           "                           (June 15, 2008), date (Jun 15, 2008), short-date\n"
           "                           (6/15/08), datetime (Jun 15, 2008, 3:06 pm) or\n"
           "                           short-datetime (6/15/08, 3:06 pm)\n"
           "  --watermark-text TEXT    write TEXT in a corner instead\n"
           "  --watermark-place PLACE  the corner: top-left, top, top-right,\n"
           "                           bottom-left, bottom or bottom-right (default)\n"
           "  --watermark-size PERCENT the watermark's character height as a share of\n"
           "                           the result's shorter side, above 0 and at most 50\n"
           "                           (such as 2.5); default: the window's 14 points\n"
           "  --background COLOUR      what transparent parts of a picture become: black\n"
           "                           (default) or white\n"
           "  --quality N              the JPEG quality, 1 to 100 (default 95)\n"
           "\n"
           "Where the results go (default: a copy beside each picture, NAME-lumora.jpg; a\n"
           "file already at a copy's name is overwritten, so a batch run again writes its\n"
           "copies anew, unless --skip-existing is given):\n"
           "  --prefix TEXT            put TEXT before the name of each copy\n"
           "  --postfix TEXT           put TEXT after the name of each copy\n"
           "                           (default \"-lumora\")\n"
           "  --subfolder NAME         write each copy, under its own name, into the\n"
           "                           subfolder NAME of the picture's folder\n"
           "  --output-folder DIR      write the copies into DIR (made when missing)\n"
           "                           instead of each picture's folder, named as above;\n"
           "                           there prefix and postfix may both be empty. Of\n"
           "                           two pictures whose copies would take one name, the\n"
           "                           first in the list is written and the other is\n"
           "                           refused, as is any copy that would overwrite a\n"
           "                           picture of the batch\n"
           "  --replace                overwrite the original pictures with the results;\n"
           "                           each original first goes to the Trash (the home\n"
           "                           trash, or the .Trash-UID folder of its volume),\n"
           "                           where the file manager can restore it; a picture\n"
           "                           whose original cannot go to a Trash fails, and its\n"
           "                           original stays\n"
           "  --no-trash               with --replace: keep no backup, the originals are\n"
           "                           overwritten for good\n"
           "\n"
           "What each result carries (default: the picture's EXIF data, colour profile, XMP,\n"
           "IPTC and comment):\n"
           "  --strip-gps              leave out where the picture was taken: the GPS data\n"
           "                           of its EXIF, and of its XMP the GPS properties,\n"
           "                           city, state, country, country code and locations\n"
           "  --strip-metadata         leave out all of it: a plain JPEG with no EXIF,\n"
           "                           colour profile, XMP, IPTC or comment\n"
           "\n"
           "Many pictures, many workers:\n"
           "  -r, --recursive          a folder stands for the pictures of its subfolders\n"
           "                           too, at any depth, each folder's own pictures\n"
           "                           first; hidden folders, links to folders and the\n"
           "                           subfolders that --subfolder names are not entered\n"
           "  --files-from LIST        also process the pictures that the file LIST\n"
           "                           names, one a line, after those given as\n"
           "                           arguments; \"-\" reads the list from standard input.\n"
           "                           A line ends at LF or CR LF (a list written on\n"
           "                           Windows), empty lines are passed over, and a list\n"
           "                           with a NUL byte in a line is refused\n"
           "  -0, --null               each name in LIST ends with a NUL byte, as find\n"
           "                           -print0 writes them, instead of a new line: any\n"
           "                           name can be given, one ending in CR too\n"
           "  --shard K/N              process only part K of N of the whole list (K\n"
           "                           from 0 to N-1): picture i of the list belongs to\n"
           "                           part i mod N, so N workers given one list process\n"
           "                           each picture exactly once\n"
           "  --report FILE            write a line of JSON to FILE for each picture:\n"
           "                           source, destination, status (written, skipped or\n"
           "                           failed), error, note (why it was skipped), width,\n"
           "                           height, trashed (where its original went),\n"
           "                           metadata_dropped (what of its metadata the result\n"
           "                           could not carry) and milliseconds; each line is on\n"
           "                           the disk before the next. FILE must be new or an\n"
           "                           earlier report, which is replaced; it may not be a\n"
           "                           picture, a result or a list of the batch\n"
           "  --skip-existing          pass over each picture whose result is already\n"
           "                           there and no older than the picture (status\n"
           "                           skipped), so a rerun resumes a stopped one\n"
           "\n"
           "Other options:\n"
           "  --settings               start from the options that the Lumora window keeps\n"
           "                           for this user, then apply the options given here;\n"
           "                           a stored Replace original writes copies instead:\n"
           "                           only --replace replaces originals\n"
           "  --preset NAME            start from the named set of options (after\n"
           "                           --settings): Web (800x800, quality 85, without\n"
           "                           the GPS data), E-mail (1000x1000), Print (no\n"
           "                           resize, quality 98), or one saved in the Lumora\n"
           "                           window; the options given here apply over it\n"
           "  --jobs N                 process N pictures at once (default: the number\n"
           "                           of processors, at most 64); the results are the same\n"
           "  --max-pixels N           refuse pictures larger than N pixels\n"
           "                           (default " +
           std::to_string(kDefaultMaxPicturePixels) +
           ")\n"
           "  --quiet                  print nothing but failures and warnings\n"
           "  -V, --version            show the version\n"
           "  -h, --help               show this text\n"
           "\n"
           "A value may also be joined to its option, as in --size=1024x768. Names after \"--\"\n"
           "are pictures, even when they start with a dash.\n"
           "\n"
           "For each picture written, one line goes to standard output: the source and the\n"
           "destination, separated by a tab. On a terminal a progress line shows the picture at\n"
           "work, and a summary (written, failed, time taken) ends the run. Failures go to\n"
           "standard error and the batch goes on, and so does a note for a picture passed over\n"
           "for a reason of its own, such as being the result of another picture of the list\n"
           "or a file named before, by the same path or another (unless --quiet). Messages\n"
           "write control characters (such as ESC and CR) and bytes that are not UTF-8 in\n"
           "names as \\xNN, and so do the result lines on a terminal. The exit status is 0\n"
           "only when every picture was written or skipped, 1 when any failed (or the report\n"
           "could not be written) and 2 when the command line, a folder, a list or the\n"
           "report file cannot be used.\n";
}

namespace {

// Sets a switch that takes no value; false when name is none.
bool ApplySwitch(const std::string& name, TBatchCommand& command) {
    // These fields belong to the command itself, not to the job options, so they cannot share the
    // table kSwitches. They can only be turned on: a switch given twice has the same effect as
    // once.
    const std::pair<const char*, bool TBatchCommand::*> commandSwitches[] = {
        {"--help", &TBatchCommand::ShowHelp},
        {"--version", &TBatchCommand::ShowVersion},
        {"--quiet", &TBatchCommand::Quiet},
        {"--settings", &TBatchCommand::UseSettings},
        {"--skip-existing", &TBatchCommand::SkipExisting},
        {"--recursive", &TBatchCommand::Recursive},
    };
    // The assignment yields true, so this line both sets the field and reports that the name was a
    // switch.
    for (const auto& [switchName, field] : commandSwitches)
        if (name == switchName) return command.*field = true;
    // The output mode is not a bool and so has no row in kSwitches.
    if (name == "--replace") {
        command.Options.Output = TOutputMode::ReplaceOriginal;
        return true;
    }
    if (name == "--no-trash") {
        // Whether --replace was given as well is left to CommandError, which runs after all
        // arguments are read, so the two may come in either order.
        command.Options.TrashOriginals = false;
        return true;
    }
    if (name == "--null") {
        // There is one separator for the whole command, so it holds for every list named, whether
        // --null stands before or after it.
        command.ListSeparator = '\0';
        return true;
    }
    for (const TSwitch& option : kSwitches)
        if (name == option.Name) {
            command.Options.*option.Field = option.Value;
            return true;
        }
    return false;
}

bool IsSwitch(const std::string& name) {
    // Tries the name on a command that is thrown away, which saves a second list of switch names
    // that would have to match the one in ApplySwitch.
    TBatchCommand scratch;
    return ApplySwitch(name, scratch);
}

// The long name an argument spells, with the value joined to it by "=", if any. "-h", "-V", "-0" and "-r" are
// the short spellings of help, version, null and recursive.
std::pair<std::string, std::optional<std::string>> SplitOption(const std::string& argument) {
    // The short forms are matched whole. Joined letters such as "-rh" are not taken apart; they
    // pass through unchanged and are refused as an unknown option.
    if (argument == "-h") return {"--help", std::nullopt};
    if (argument == "-V") return {"--version", std::nullopt};
    if (argument == "-0") return {"--null", std::nullopt};
    if (argument == "-r") return {"--recursive", std::nullopt};
    const size_t equals = argument.find('=');
    // Only the first "=" separates, so "--prefix=a=b" gives the value "a=b". "--prefix=" gives an
    // empty value, which is not the same as no value: the parser then does not take the next
    // argument.
    if (!argument.starts_with("--") || equals == std::string::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

TBatchCommand ParseWithOptions(const std::vector<std::string>& arguments, TJobOptions options) {
    TBatchCommand command;
    command.Options = std::move(options);
    // The default number of jobs is set before the loop, so --jobs replaces it.
    command.Jobs = unsigned(ProcessorCount());
    bool optionsEnded = false;
    // Counting starts at 1 because the first argument is the program's own name.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "-" alone, and anything after "--", is a picture's name.
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            // The size is tested before front(), which an empty argument does not have. An empty
            // argument is therefore kept as a picture's name as well.
            command.Pictures.push_back(argument);
            continue;
        }
        if (argument == "--") {
            // Only the first "--" ends the options; a second one is a picture's name. A "--" that
            // follows an option needing a value is that option's value and does not reach this
            // test.
            optionsEnded = true;
            continue;
        }
        const auto [name, joinedValue] = SplitOption(argument);
        if (!TakesValue(name)) {
            // The name is tested before anything is applied, so "--quiet=1" is refused without
            // having turned quiet on.
            if (!IsSwitch(name))
                command.Error = "unknown option " + name;
            else if (joinedValue)
                command.Error = "option " + name + " takes no value";
            else
                ApplySwitch(name, command);
            if (!command.Error.empty()) return command;
            continue;
        }
        // This check keeps the ++i below within the arguments. It looks only for the presence of a
        // next argument, not at its form: in "--prefix -x" the prefix becomes "-x".
        if (!joinedValue && i + 1 >= arguments.size()) {
            command.Error = "option " + name + " needs a value";
            return command;
        }
        // The index moves on only when no value was joined, so "--size=800 a.jpg" leaves a.jpg to
        // be read as a picture.
        command.Error = ApplyValue(name, joinedValue ? *joinedValue : arguments[++i], command);
        if (!command.Error.empty()) return command;
    }
    // An empty list is a list: a shard of a short list, or a search that found nothing, has no work to do.
    if (!command.ShowHelp && !command.ShowVersion && command.Pictures.empty() && command.FileLists.empty())
        command.Error = "no pictures given";
    return command;
}

// Why the options, each one valid, cannot go together; typed holds those of the command line alone.
std::string CommandError(const TBatchCommand& command, const TBatchCommand& typed) {
    const bool replace = command.Options.Output == TOutputMode::ReplaceOriginal;
    // Names that would put copies on the originals or elsewhere are refused before any picture is read.
    if (std::string error = NamingOptionsError(command.Options); !error.empty()) {
        // The hint is added only when the command line alone would not give the same refusal.
        // Otherwise it would blame the stored settings or the preset for something the user typed.
        if ((command.UseSettings || !command.Preset.empty()) && NamingOptionsError(typed.Options) != error)
            error += " (in the stored settings that --settings reads or the preset; --prefix, --postfix, "
                     "--subfolder or --output-folder given here apply over them)";
        return error;
    }
    if (command.SkipExisting && replace)
        return "--skip-existing cannot go with --replace: each picture would be its own up-to-date result";
    // Only a typed folder conflicts. One that comes from the stored settings or a preset is let
    // through, so --settings can be combined with --replace.
    if (replace && !typed.Options.OutputFolder.empty())
        return "--output-folder cannot go with --replace: the results take their originals' places";
    // ParseOverStoredOptions sets TrashOriginals back to true before it reparses, so a stored
    // choice to keep no backup does not cause this refusal.
    if (!command.Options.TrashOriginals && !replace)
        return "--no-trash goes only with --replace: without it no original is replaced";
    return {};
}

// The names of the presets there are, for a refusal.
std::string PresetNames() {
    std::string names;
    for (const TPreset& preset : BuiltInPresets())
        names += (names.empty() ? "" : ", ") + preset.Name.toStdString();
    // Each saved name gets a comma before it without a test, which relies on there being at least
    // one built-in preset.
    for (const TPreset& preset : SavedPresets(kWindowProgram))
        names += ", " + preset.Name.toStdString();
    return names;
}

// The options the command line applies over: the window's stored ones when asked for, then the preset's;
// the command is reparsed over them. Only the command line replaces originals or drops their backup: a
// choice stored in the window, where a question comes before, must not make a script destroy photos.
TBatchCommand ParseOverStoredOptions(const std::vector<std::string>& arguments, const TBatchCommand& typed) {
    // The order of the layers decides who wins. With "--settings --preset Web --quality 90" the
    // stored quality is read first, the preset's 85 replaces it, and the reparse puts 90 over
    // both.
    TStoredOptionTexts texts;
    if (typed.UseSettings) ReadStoredOptions(kWindowProgram, texts);
    if (!typed.Preset.empty()) {
        const std::optional<TPreset> preset =
            PresetNamed(kWindowProgram, QString::fromStdString(typed.Preset));
        if (!preset) {
            // The refusal is a copy of the first pass with an error added, so the caller still
            // sees everything else that was typed.
            TBatchCommand refused = typed;
            refused.Error = "--preset needs one of " + PresetNames() + ", not '" + typed.Preset + "'";
            return refused;
        }
        ApplyPreset(*preset, texts);
    }
    TJobOptions base = JobOptionsOf(texts);
    // This must be read before the next line overwrites the output mode; the notice below depends
    // on it.
    const bool storedReplace = base.Output == TOutputMode::ReplaceOriginal;
    base.Output = TOutputMode::CreateCopy;
    base.TrashOriginals = true;
    // The parse starts from a fresh command, so pictures and lists are not collected twice. The
    // checks on single values do not look at the options underneath, so arguments that passed the
    // first time pass again.
    TBatchCommand command = ParseWithOptions(arguments, base);
    // The notice is no error, and the run goes on writing copies. With --replace typed, the stored
    // and the typed choice agree and there is nothing to tell.
    if (storedReplace && command.Options.Output != TOutputMode::ReplaceOriginal)
        command.Notice = "the stored settings choose Replace original, but lumora-batch replaces originals "
                         "only with --replace: it writes copies, named as the stored settings say";
    return command;
}

} // namespace

TBatchCommand ParseBatchCommandLine(const std::vector<std::string>& arguments) {
    // This first pass finds --settings and --preset wherever they stand, and it is kept unchanged
    // so that CommandError can tell what was typed.
    const TBatchCommand typed = ParseWithOptions(arguments, TJobOptions());
    TBatchCommand command = typed;
    // After an error the stored options are not read at all.
    if ((command.UseSettings || !command.Preset.empty()) && command.Error.empty())
        command = ParseOverStoredOptions(arguments, typed);
    // A request for help or the version is answered even when the other options do not go
    // together.
    if (command.Error.empty() && !command.ShowHelp && !command.ShowVersion)
        command.Error = CommandError(command, typed);
    return command;
}

} // namespace lumora
