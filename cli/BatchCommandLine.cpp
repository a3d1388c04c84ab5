#include "cli/BatchCommandLine.h"

#include "pipeline/PictureLimits.h"

#include <QFile>

namespace lumora {

namespace {

// Options that take a value, with the field of TJobOptions they set.
struct TTextOption {
    const char* Name;
    std::string TJobOptions::*Field;
};

constexpr TTextOption kTextOptions[] = {
    {"--prefix", &TJobOptions::Prefix},
    {"--postfix", &TJobOptions::Postfix},
    {"--subfolder", &TJobOptions::PlaceFolderName},
};

std::string Encode(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

} // namespace

std::string BatchHelpText() {
    return "Usage: lumora-batch [options] PICTURE...\n"
           "Writes each picture as a JPEG file (quality 95), as Lumora's Go button does.\n"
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
           "  --help              show this text\n"
           "\n"
           "For each picture written, one line goes to standard output: the source and the\n"
           "destination, separated by a tab. Failures go to standard error and the batch goes on;\n"
           "the exit status is 0 only when every picture was written.\n";
}

TBatchCommand ParseBatchCommandLine(const QStringList& arguments) {
    TBatchCommand command;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith("--")) {
            command.Pictures.push_back(Encode(argument));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help") {
            command.ShowHelp = true;
            continue;
        }
        if (argument == "--replace") {
            command.Options.CreateCopy = false;
            continue;
        }
        const bool takesValue = argument == "--max-pixels" ||
                                std::any_of(std::begin(kTextOptions), std::end(kTextOptions),
                                            [&](const TTextOption& o) { return argument == o.Name; });
        if (!takesValue) {
            command.Error = "unknown option " + argument.toStdString();
            return command;
        }
        if (i + 1 >= arguments.size()) {
            command.Error = "option " + argument.toStdString() + " needs a value";
            return command;
        }
        const QString value = arguments[++i];
        if (argument == "--max-pixels") {
            bool ok = false;
            const qulonglong pixels = value.toULongLong(&ok);
            if (!ok || pixels == 0) {
                command.Error =
                    "--max-pixels needs a positive whole number, not '" + value.toStdString() + "'";
                return command;
            }
            SetMaxPicturePixels(pixels);
            continue;
        }
        for (const TTextOption& option : kTextOptions)
            if (argument == option.Name) command.Options.*option.Field = value.toStdString();
        if (argument == "--subfolder") {
            command.Options.NameDiff = false;
            command.Options.PlaceFolder = true;
        }
    }
    if (!command.ShowHelp && command.Pictures.empty()) command.Error = "no pictures given";
    return command;
}

} // namespace lumora
