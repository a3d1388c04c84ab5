#include "cli/BatchCommandLine.h"

#include "options/StoredOptions.h"
#include "pipeline/DestinationRule.h"
#include "pipeline/PictureLimits.h"
#include "pipeline/WatermarkText.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <thread>

namespace lumora {

namespace {

// Switches without a value, with the option they set.
struct TSwitch {
    const char* Name;
    bool TJobOptions::*Field;
    bool Value;
};

constexpr TSwitch kSwitches[] = {
    {"--replace", &TJobOptions::CreateCopy, false},       {"--enhance", &TJobOptions::EnhanceColors, true},
    {"--no-enhance", &TJobOptions::EnhanceColors, false}, {"--sharpen", &TJobOptions::Sharpen, true},
    {"--no-sharpen", &TJobOptions::Sharpen, false},       {"--resize", &TJobOptions::Resize, true},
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
std::string ApplyValue(const QString& name, const QString& value, TBatchCommand& command) {
    TJobOptions& options = command.Options;
    for (const TTextOption& option : kTextOptions)
        if (name == option.Name) options.*option.Field = value.toStdString();
    if (name == "--subfolder") {
        options.NameDiff = false;
        options.PlaceFolder = true;
    }
    if (name == "--size") {
        const QStringList sides = value.split('x');
        const bool square = sides.size() == 1 || (sides.size() == 2 && sides[0] == sides[1]);
        const auto preset = std::find(std::begin(kSizePresets), std::end(kSizePresets), sides[0].toInt());
        if (square && preset != std::end(kSizePresets)) {
            options.ResizeIndex = int(preset - std::begin(kSizePresets));
        } else if (sides.size() == 2 && IsPositiveInteger(sides[0]) && IsPositiveInteger(sides[1])) {
            options.ResizeIndex = 4;
            options.CustomWidth = sides[0].toStdString();
            options.CustomHeight = sides[1].toStdString();
        } else {
            return "--size needs 150x150, 300x300, 800x800, 1000x1000 or WIDTHxHEIGHT, not '" +
                   value.toStdString() + "'";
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
    if (name == "--jobs") {
        command.Jobs = value.toUInt();
        if (command.Jobs == 0)
            return "--jobs needs a positive whole number, not '" + value.toStdString() + "'";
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
    return name == "--size" || name == "--max-pixels" || name == "--jobs" || name == "--watermark" ||
           name == "--watermark-text" || name == "--watermark-place" ||
           std::any_of(std::begin(kTextOptions), std::end(kTextOptions),
                       [&](const TTextOption& option) { return name == option.Name; });
}

// The window's stored options as texts over the design's, where checking a button of a radio pair unchecks
// the other as it does in the window.
class TStoredOptionTexts final : public IStoredControls {
  public:
    TStoredOptionTexts() {
        for (const TStoredValue& value : kStoredValues)
            FTexts.insert(QString::fromLatin1(value.Name), QString::fromUtf8(value.Default));
    }

    QString Value(const TStoredValue& value) const override {
        return FTexts.value(QString::fromLatin1(value.Name));
    }

    void Apply(const TStoredValue& value, const QString& text) override {
        FTexts.insert(QString::fromLatin1(value.Name), text);
        if (text != QStringLiteral("True")) return;
        for (const TRadioPair& pair : kRadioPairs) {
            if (value.Name == std::string_view(pair.DesignChoice)) Set(pair.Other, false);
            if (value.Name == std::string_view(pair.Other)) Set(pair.DesignChoice, false);
        }
    }

    TJobOptions JobOptions() const {
        TJobOptions options;
        options.EnhanceColors = Checked("cbEnhanceColors_Checked");
        options.Sharpen = Checked("cbSharpen_Checked");
        options.Resize = Checked("cbResize_Checked");
        options.Watermark = Checked("cbWatermark_Checked");
        options.CreateCopy = Checked("rbCreateCopy_Checked");
        options.WatermarkIndex = Text("cmbWatermark_ItemIndex").toInt();
        options.LocationIndex = Text("cmbLocation_ItemIndex").toInt();
        options.CustomWatermark = Text("eCustomWatermark_Text").toStdString();
        options.ResizeIndex = Text("cmbResize_ItemIndex").toInt();
        options.CustomWidth = Text("eWidth_Text").toStdString();
        options.CustomHeight = Text("eHeight_Text").toStdString();
        options.NameDiff = Checked("rbNameDiff_Checked");
        options.PlaceFolder = Checked("rbPlaceFolder_Checked");
        options.Prefix = Text("ePrefix_Text").toStdString();
        options.Postfix = Text("ePostfix_Text").toStdString();
        options.PlaceFolderName = Text("ePlaceFolder_Text").toStdString();
        return options;
    }

  private:
    QString Text(const char* name) const { return FTexts.value(QString::fromLatin1(name)); }
    bool Checked(const char* name) const { return Text(name) == QStringLiteral("True"); }
    void Set(const char* name, bool checked) {
        FTexts.insert(QString::fromLatin1(name), checked ? QStringLiteral("True") : QStringLiteral("False"));
    }

    QHash<QString, QString> FTexts;
};

} // namespace

TJobOptions StoredJobOptions(const QString& programName) {
    TStoredOptionTexts texts;
    TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
    if (section.OpenKey(StoreKey(programName) + u'\\' + kStoreSection, false) && StoredVersion(section) >= 0)
        RestoreStoredOptions(section, texts);
    return texts.JobOptions();
}

std::string BatchHelpText() {
    return "Usage: lumora-batch [options] PICTURE...\n"
           "Writes each picture as a JPEG file (quality 95), as Lumora's Go button does.\n"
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
           "\n"
           "Where the results go (default: a copy beside each picture, NAME-lumora.jpg):\n"
           "  --prefix TEXT            put TEXT before the name of each copy\n"
           "  --postfix TEXT           put TEXT after the name of each copy\n"
           "                           (default \"-lumora\")\n"
           "  --subfolder NAME         write each copy, under its own name, into the\n"
           "                           subfolder NAME of the picture's folder\n"
           "  --replace                overwrite the original pictures with the results\n"
           "\n"
           "Other options:\n"
           "  --settings               start from the options that the Lumora window keeps\n"
           "                           for this user, then apply the options given here\n"
           "  --jobs N                 process N pictures at once (default: the number\n"
           "                           of processors); the results are the same\n"
           "  --max-pixels N           refuse pictures larger than N pixels\n"
           "                           (default " +
           std::to_string(kDefaultMaxPicturePixels) +
           ")\n"
           "  --quiet                  print nothing but failures\n"
           "  --version                show the version\n"
           "  --help                   show this text\n"
           "\n"
           "For each picture written, one line goes to standard output: the source and the\n"
           "destination, separated by a tab. On a terminal a progress line shows the picture at\n"
           "work, and a summary (written, failed, time taken) ends the run. Failures go to\n"
           "standard error and the batch goes on; the exit status is 0 only when every picture\n"
           "was written, 1 when any failed and 2 when the command line cannot be used.\n";
}

namespace {

TBatchCommand ParseWithOptions(const QStringList& arguments, TJobOptions options) {
    TBatchCommand command;
    command.Options = std::move(options);
    command.Jobs = std::max(1u, std::thread::hardware_concurrency());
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
        } else if (argument == "--settings") {
            command.UseSettings = true;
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
        } else if (std::string error = ApplyValue(argument, arguments[++i], command); !error.empty()) {
            command.Error = error;
            return command;
        }
    }
    if (!command.ShowHelp && !command.ShowVersion && command.Pictures.empty())
        command.Error = "no pictures given";
    return command;
}

} // namespace

TBatchCommand ParseBatchCommandLine(const QStringList& arguments) {
    TBatchCommand command = ParseWithOptions(arguments, TJobOptions());
    // The window's options are read only when asked for, and every option given applies over them.
    if (command.UseSettings && command.Error.empty())
        command = ParseWithOptions(arguments, StoredJobOptions(kWindowProgram));
    // Names that would put copies on the originals or elsewhere are refused before any picture is read.
    if (command.Error.empty() && !command.ShowHelp && !command.ShowVersion)
        command.Error = NamingOptionsError(command.Options);
    return command;
}

} // namespace lumora
