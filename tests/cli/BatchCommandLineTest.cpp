/*
 * Checks the batch program's command-line parser from the outside: argument lists go in, and the
 * parsed command that comes back is compared with what each list should mean. Both tests are
 * tables walked by a loop, and both go through one helper that puts the program's name in front,
 * so the rows hold just what a user would type. One table wants an empty error and certain fields
 * set, the other wants a particular error text. No picture or list file is opened here, so names
 * such as a.jpg need not exist.
 */
#include "cli/BatchCommandLine.h"

#include <functional>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// Takes the list by value because it inserts into it; the table rows, which are const, stay as
// written.
TBatchCommand Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "lumora-batch");
    return ParseBatchCommandLine(arguments);
}

// Each accepted command line with what it must set; the check gets the parsed command.
struct TAcceptedCase {
    // Must not be empty, since the loop labels its failures with front(). The empty command line
    // is therefore tested in the table of refusals.
    std::vector<std::string> Arguments;
    // Looks just at the fields its row is about; a wrong value in another field goes unnoticed by
    // that row.
    std::function<bool(const TBatchCommand&)> Sets;
};

TEST(BatchCommandLine, AcceptedCommandLinesSetWhatTheySay) {
    // The lambdas take auto&, which becomes a const TBatchCommand& when called through the
    // std::function in Sets, so a check cannot alter the command.
    const TAcceptedCase cases[] = {
        {{"--size=800x800", "a.jpg"}, [](auto& c) { return c.Options.Size == TSizeChoice::Fit800; }},
        {{"--size", "150", "a.jpg"}, [](auto& c) { return c.Options.Size == TSizeChoice::Fit150; }},
        {{"--size", "640", "a.jpg"},
         [](auto& c) {
             // A single number stands for both sides: 640 gives 640 by 640, kept as text. The row
             // above shows that 150 selects the preset Fit150 instead of a custom size.
             return c.Options.Size == TSizeChoice::Custom && c.Options.CustomWidth == "640" &&
                    c.Options.CustomHeight == "640";
         }},
        {{"--size", "1024x768", "a.jpg"},
         [](auto& c) { return c.Options.CustomWidth == "1024" && c.Options.CustomHeight == "768"; }},
        {{"--jobs=2", "a.jpg"}, [](auto& c) { return c.Jobs == 2; }},
        {{"--max-pixels", "1099511627776", "a.jpg"},
         [](auto& c) { return c.MaxPixels == (uint64_t(1) << 40); }},
        {{"--watermark=short-date", "--watermark-place", "top", "a.jpg"},
         [](auto& c) {
             return c.Options.Watermark && c.Options.WatermarkKind == TWatermarkKind::ShortDate &&
                    c.Options.WatermarkPlace == TWatermarkPlace::Top;
         }},
        {{"--quality", "1", "--watermark-size=2.5", "--background", "white", "a.jpg"},
         [](auto& c) {
             // Comparing a double with == is sound here because 2.5 has an exact binary form; a
             // value such as 2.4 would depend on rounding.
             return c.Options.JpegQuality == 1 && c.Options.WatermarkSize == 2.5 &&
                    c.Options.Background == TBackground::White;
         }},
        {{"--output-folder", "out", "--postfix=", "a.jpg"},
         [](auto& c) { return c.Options.OutputFolder == "out" && c.Options.Postfix.empty(); }},
        {{"--subfolder", "web", "a.jpg"},
         [](auto& c) {
             return c.Options.Naming == TCopyNaming::Subfolder && c.Options.PlaceFolderName == "web";
         }},
        {{"--prefix=", "--postfix", "-small", "a.jpg"},
         [](auto& c) { return c.Options.Postfix == "-small"; }},
        {{"--replace", "--no-sharpen", "a.jpg"},
         [](auto& c) {
             // Replacing keeps TrashOriginals on unless --no-trash is given too.
             return c.Options.Output == TOutputMode::ReplaceOriginal && !c.Options.Sharpen &&
                    c.Options.TrashOriginals;
         }},
        {{"--no-trash", "--replace", "a.jpg"},
         [](auto& c) {
             // Here --no-trash comes first, so this row fails if handling --replace turns
             // TrashOriginals back on.
             return c.Options.Output == TOutputMode::ReplaceOriginal && !c.Options.TrashOriginals;
         }},
        {{"--quiet", "-", "--", "-h", "--size"},
         [](auto& c) {
             // A lone "-" counts as a picture, not an option. After "--" everything is a picture,
             // so "-h" asks for no help and "--size" wants no value; the "--" itself is not kept.
             return c.Quiet && c.Pictures == std::vector<std::string>{"-", "-h", "--size"};
         }},
        {{"\xE9t\xE9.jpg"}, [](auto& c) { return c.Pictures == std::vector<std::string>{"\xE9t\xE9.jpg"}; }},
        {{"a.jpg"},
         [](auto& c) {
             // Pins the defaults: names in lists end at a newline, and shard 0 of 1 is the single
             // part that holds everything.
             return c.FileLists.empty() && c.ListSeparator == '\n' && c.Shard.Index == 0 &&
                    c.Shard.Count == 1 && c.ReportPath.empty() && !c.SkipExisting && !c.Options.StripGps &&
                    !c.Options.StripMetadata;
         }},
        {{"--strip-gps", "a.jpg"}, [](auto& c) { return c.Options.StripGps && !c.Options.StripMetadata; }},
        {{"a.jpg", "--strip-metadata"},
         [](auto& c) { return c.Options.StripMetadata && !c.Options.StripGps; }},
        {{"--files-from", "list.txt", "-0", "--files-from=-"},
         [](auto& c) {
             // Repeated --files-from options add up in the order given, and "-" is kept as it
             // stands. A list is enough without any picture named, whereas "-0" alone is refused
             // in the other table.
             return c.FileLists == std::vector<std::string>{"list.txt", "-"} && c.ListSeparator == '\0' &&
                    c.Pictures.empty();
         }},
        {{"a.jpg", "--null", "--files-from", "l\xE9"},
         [](auto& c) {
             // The byte E9 on its own is not valid UTF-8, so this also checks that a list's name
             // arrives byte for byte.
             return c.FileLists == std::vector<std::string>{"l\xE9"} && c.ListSeparator == '\0' &&
                    c.Pictures == std::vector<std::string>{"a.jpg"};
         }},
        {{"--shard", "2/3", "a.jpg"}, [](auto& c) { return c.Shard.Index == 2 && c.Shard.Count == 3; }},
        {{"--shard=0/1", "a.jpg"}, [](auto& c) { return c.Shard.Index == 0 && c.Shard.Count == 1; }},
        {{"--report", "r.jsonl", "--skip-existing", "a.jpg"},
         [](auto& c) { return c.ReportPath == "r.jsonl" && c.SkipExisting; }},
        {{"-h"}, [](auto& c) { return c.ShowHelp; }},
        {{"-V"}, [](auto& c) { return c.ShowVersion; }},
    };
    for (const TAcceptedCase& accepted : cases) {
        const TBatchCommand command = Parse(accepted.Arguments);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure. The label is the
        // first argument alone, so rows that begin with the same option look alike in the output.
        EXPECT_EQ(command.Error, "") << accepted.Arguments.front();
        EXPECT_TRUE(accepted.Sets(command)) << accepted.Arguments.front();
    }
}

TEST(BatchCommandLine, RefusedCommandLinesSayWhy) {
    // Each text is the beginning the error must have, so long messages are spelled out once and
    // shortened elsewhere. The numbers sit just past the limits: 1099511627777 is 2^40 + 1, one
    // above the largest accepted pixel count, and 18446744073709551616 is 2^64, which no longer
    // fits in uint64_t yet must get the same message.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no pictures given"},
        {{"--bogus", "a.jpg"}, "unknown option --bogus"},
        {{"-v", "a.jpg"}, "unknown option -v"},
        {{"a.jpg", "--prefix"}, "option --prefix needs a value"},
        {{"--quiet=yes", "a.jpg"}, "option --quiet takes no value"},
        {{"--size", " 100x100", "a.jpg"},
         "--size needs 150x150, 300x300, 800x800, 1000x1000 or WIDTHxHEIGHT, not ' 100x100'"},
        {{"--size=100x-1", "a.jpg"},
         "--size needs 150x150, 300x300, 800x800, 1000x1000 or WIDTHxHEIGHT, not '100x-1'"},
        {{"--size", "0", "a.jpg"},
         "--size needs 150x150, 300x300, 800x800, 1000x1000 or WIDTHxHEIGHT, not '0'"},
        {{"--jobs", "+3", "a.jpg"}, "--jobs needs a positive whole number, not '+3'"},
        {{"--max-pixels", "1099511627777", "a.jpg"},
         "--max-pixels needs a whole number from 1 to 1099511627776"},
        {{"--max-pixels", "18446744073709551616", "a.jpg"}, "--max-pixels needs a whole number from 1 to"},
        {{"--max-pixels", "lots", "a.jpg"}, "--max-pixels needs a whole number from 1 to"},
        {{"--watermark", "never", "a.jpg"},
         "--watermark needs one of long-date, date, short-date, datetime, short-datetime, not 'never'"},
        {{"--subfolder", "..", "a.jpg"},
         "The subfolder name '..' names no subfolder of the picture's folder"},
        {{"-0"}, "no pictures given"},
        {{"--files-from"}, "option --files-from needs a value"},
        {{"--null=yes", "a.jpg"}, "option --null takes no value"},
        {{"--strip-gps=yes", "a.jpg"}, "option --strip-gps takes no value"},
        {{"--strip-exif", "a.jpg"}, "unknown option --strip-exif"},
        {{"--shard", "3/3", "a.jpg"},
         "--shard needs K/N, part K of N counted from 0 (0/4 to 3/4 for four parts), not '3/3'"},
        {{"--shard", "1/0", "a.jpg"}, "--shard needs K/N"},
        {{"--shard", "2", "a.jpg"}, "--shard needs K/N"},
        {{"--shard", "-1/3", "a.jpg"}, "--shard needs K/N"},
        {{"--shard", "1/3/5", "a.jpg"}, "--shard needs K/N"},
        {{"--shard", "/3", "a.jpg"}, "--shard needs K/N"},
        {{"--report=", "a.jpg"}, "--report needs a file name"},
        {{"--quality", "101", "a.jpg"}, "--quality needs a whole number from 1 to 100, not '101'"},
        {{"--quality=0", "a.jpg"}, "--quality needs a whole number from 1 to 100, not '0'"},
        {{"--watermark-size", "0", "a.jpg"}, "--watermark-size needs a percentage above 0 and at most 50"},
        {{"--watermark-size", "50.5", "a.jpg"}, "--watermark-size needs a percentage above 0 and at most 50"},
        {{"--background", "grey", "a.jpg"}, "--background needs black or white, not 'grey'"},
        {{"--output-folder=", "a.jpg"}, "--output-folder needs a folder's name"},
        {{"--replace", "--output-folder", "out", "a.jpg"}, "--output-folder cannot go with --replace"},
        {{"--skip-existing", "--replace", "a.jpg"}, "--skip-existing cannot go with --replace"},
        {{"--no-trash", "a.jpg"}, "--no-trash goes only with --replace: without it no original is replaced"},
        {{"--no-trash=yes", "--replace", "a.jpg"}, "option --no-trash takes no value"},
        {{"--postfix=", "a.jpg"},
         "The prefix and the postfix are both empty: each copy would take the name of its "
         "original"},
    };
    for (const auto& [arguments, message] : cases) {
        const std::string error = Parse(arguments).Error;
        // Cuts the error to the expected length before comparing: "--shard needs K/N" checks the
        // first 17 characters. A shorter error comes back whole from substr and fails, as does the
        // empty error of a command that was wrongly accepted.
        EXPECT_EQ(error.substr(0, message.size()), message) << error;
    }
}

} // namespace
} // namespace lumora
