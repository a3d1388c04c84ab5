#include "cli/BatchCommandLine.h"

#include "pipeline/PictureLimits.h"
#include "pipeline/WatermarkText.h"

#include <QFile>
#include <algorithm>

namespace lumora {

namespace {

// Switches without a value, with the option they set.
struct TSwitch {
    const char* Name;
    bool TJobOptions::*Field;
    bool Value;
};

constexpr TSwitch kSwitches[] = {
    {"--replace", &TJobOptions::CreateCopy, false},
    {"--no-enhance", &TJobOptions::EnhanceColors, false},
    {"--no-sharpen", &TJobOptions::Sharpen, false},
    {"--no-resize", &TJobOptions::Resize, false},
};

// Options whose value is used as typed.
struct TTextOption {
    const char* Name;
    std::string TJobOptions::*Field;
};

constexpr TTextOption kTextOptions[] = {
    {"--prefix", &TJobOptions::Prefix},
    {"--postfix", &TJobOptions::Postfix},
    {"--subfolder", &TJobOptions::PlaceFolderName},
};

// The watermark kinds and places of the window's lists, in their order.
constexpr const char* kWatermarkKinds[] = {"long-date", "date", "short-date", "datetime", "short-datetime"};
constexpr const char* kWatermarkPlaces[] = {"top-left",    "top",    "top-right",
                                            "bottom-left", "bottom", "bottom-right"};

// The position of value in names, or -1.
template <size_t N> int IndexOf(const char* const (&names)[N], const QString& value) {
    for (size_t i = 0; i < N; ++i)
        if (value == names[i]) return int(i);
    return -1;
}

template <size_t N>
std::string OneOf(const char* option, const char* const (&names)[N], const QString& value) {
    std::string list;
    for (const char* name : names)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return std::string(option) + " needs one of " + list + ", not '" + value.toStdString() + "'";
}

// The size list of the window: 150, 300, 800 and 1000 are its presets, anything else a custom size.
constexpr int kSizePresets[] = {150, 300, 800, 1000};

std::string Encode(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

bool IsPositiveInteger(const QString& text) {
    bool ok = false;
    return text.toInt(&ok) > 0 && ok;
}

// Applies one option that takes a value; returns an error text, empty when the value was taken.
std::string ApplyValue(const QString& name, const QString& value, TJobOptions& options) {
    for (const TTextOption& option : kTextOptions)
        if (name == option.Name) options.*option.Field = value.toStdString();
    if (name == "--subfolder") {
        options.NameDiff = false;
        options.PlaceFolder = true;
    }
    if (name == "--size") {
        const QStringList sides = value.split('x');
        const auto preset = std::find(std::begin(kSizePresets), std::end(kSizePresets), value.toInt());
        if (sides.size() == 1 && preset != std::end(kSizePresets)) {
            options.ResizeIndex = int(preset - std::begin(kSizePresets));
        } else if (sides.size() == 2 && IsPositiveInteger(sides[0]) && IsPositiveInteger(sides[1])) {
            options.ResizeIndex = 4;
            options.CustomWidth = sides[0].toStdString();
            options.CustomHeight = sides[1].toStdString();
        } else {
            return "--size needs 150, 300, 800, 1000 or WIDTHxHEIGHT, not '" + value.toStdString() + "'";
        }
    }
    if (name == "--watermark") {
        options.Watermark = true;
        options.WatermarkIndex = IndexOf(kWatermarkKinds, value);
        if (options.WatermarkIndex < 0) return OneOf("--watermark", kWatermarkKinds, value);
    }
    if (name == "--watermark-text") {
        options.Watermark = true;
        options.WatermarkIndex = kCustomWatermarkKind;
        options.CustomWatermark = value.toStdString();
    }
    if (name == "--watermark-place") {
        options.LocationIndex = IndexOf(kWatermarkPlaces, value);
        if (options.LocationIndex < 0) return OneOf("--watermark-place", kWatermarkPlaces, value);
    }
    if (name == "--max-pixels") {
        bool ok = false;
        const qulonglong pixels = value.toULongLong(&ok);
        if (!ok || pixels == 0)
            return "--max-pixels needs a positive whole number, not '" + value.toStdString() + "'";
        SetMaxPicturePixels(pixels);
    }
    return {};
}

bool TakesValue(const QString& name) {
    return name == "--size" || name == "--max-pixels" || name == "--watermark" ||
           name == "--watermark-text" || name == "--watermark-place" ||
           std::any_of(std::begin(kTextOptions), std::end(kTextOptions),
                       [&](const TTextOption& option) { return name == option.Name; });
}

} // namespace

std::string BatchHelpText() {
    return "Usage: lumora-batch [options] PICTURE...\n"
           "Writes each picture as a JPEG file (quality 95), as Lumora's Go button does.\n"
           "\n"
           "Adjustments (on by default but the watermark, as in a new Lumora window):\n"
           "  --no-enhance        do not stretch the colours\n"
           "  --no-sharpen        do not sharpen (and shrink with the cubic kernel)\n"
           "  --no-resize         keep every picture at its own size\n"
           "  --size SIZE         fit within SIZE: 150, 300, 800 (default), 1000 or\n"
           "                      WIDTHxHEIGHT; pictures are only ever made smaller\n"
           "  --watermark KIND    write the picture's date in a corner: long-date (June 15,\n"
           "                      2008), date (Jun 15, 2008), short-date (6/15/08), datetime\n"
           "                      (Jun 15, 2008 3:06 PM) or short-datetime (6/15/08 3:06 PM)\n"
           "  --watermark-text TEXT  write TEXT in a corner instead\n"
           "  --watermark-place PLACE  the corner: top-left, top, top-right, bottom-left,\n"
           "                      bottom or bottom-right (default)\n"
           "\n"
           "Where the results go (default: a copy beside each picture, named NAME-lumora.jpg):\n"
           "  --prefix TEXT       put TEXT before the name of each copy\n"
           "  --postfix TEXT      put TEXT after the name of each copy (default \"-lumora\")\n"
           "  --subfolder NAME    write each copy, under its own name, into the subfolder NAME\n"
           "                      of the picture's folder\n"
           "  --replace           overwrite the original pictures with the results\n"
           "\n"
           "Other options:\n"
           "  --max-pixels N      refuse pictures larger than N pixels (default " +
           std::to_string(kDefaultMaxPicturePixels) +
           ")\n"
           "  --quiet             print nothing but failures\n"
           "  --version           show the version\n"
           "  --help              show this text\n"
           "\n"
           "For each picture written, one line goes to standard output: the source and the\n"
           "destination, separated by a tab. On a terminal a progress line shows the picture at\n"
           "work, and a summary (written, failed, time taken) ends the run. Failures go to\n"
           "standard error and the batch goes on; the exit status is 0 only when every picture\n"
           "was written, 1 when any failed and 2 when the command line cannot be used.\n";
}

TBatchCommand ParseBatchCommandLine(const QStringList& arguments) {
    TBatchCommand command;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith("--")) {
            command.Pictures.push_back(Encode(argument));
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            command.ShowHelp = true;
        } else if (argument == "--version") {
            command.ShowVersion = true;
        } else if (argument == "--quiet") {
            command.Quiet = true;
        } else if (const auto* flag = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                                   [&](const TSwitch& s) { return argument == s.Name; });
                   flag != std::end(kSwitches)) {
            command.Options.*flag->Field = flag->Value;
        } else if (!TakesValue(argument)) {
            command.Error = "unknown option " + argument.toStdString();
            return command;
        } else if (i + 1 >= arguments.size()) {
            command.Error = "option " + argument.toStdString() + " needs a value";
            return command;
        } else if (std::string error = ApplyValue(argument, arguments[++i], command.Options);
                   !error.empty()) {
            command.Error = error;
            return command;
        }
    }
    if (!command.ShowHelp && !command.ShowVersion && command.Pictures.empty())
        command.Error = "no pictures given";
    return command;
}

} // namespace lumora
