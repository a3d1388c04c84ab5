#include "cli/JsonLinesReport.h"

#include "cli/JsonString.h"
#include "tests/support/TempFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <system_error>

using namespace lumora;
using namespace lumora::test;

// Names keep every byte: UTF-8 as it is, a byte of another encoding as its own lone surrogate, so two
// different names never give one string.
TEST(JsonString, EscapesWhatJsonNeedsAndKeepsEveryByteDistinct) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"/photos/IMG_0001.JPG", "\"/photos/IMG_0001.JPG\""},
        {"say \"cheese\"\\", "\"say \\\"cheese\\\"\\\\\""},
        {"a\nb\tc\x01\x1F\x7F", "\"a\\nb\\tc\\u0001\\u001F\x7F\""},
        {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xB7", "\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xB7\""},
        {"\xE9t\xE9", "\"\\uDCE9t\\uDCE9\""},
        {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82", // overlong, surrogate, too high, cut short
         "\"\\uDCC0\\uDCAF \\uDCED\\uDCA0\\uDC80 \\uDCF4\\uDC90\\uDC80\\uDC80 \\uDCE2\\uDC82\""},
    };
    for (const auto& [bytes, json] : cases)
        EXPECT_EQ(JsonString(bytes), json) << bytes;
}

namespace {

TUniqueFd OpenForWriting(const std::string& path) {
    TUniqueFd file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file) throw std::system_error(errno, std::generic_category());
    return file;
}

} // namespace

// One complete line per picture, in the order told, each of them a JSON object: a replaced original names
// where it went, a picture passed over for a reason of its own says why, and a result that could not carry
// all of its source's metadata lists what it left out.
TEST(JsonLinesReport, WritesOneObjectALinePerPicture) {
    TTempFolder folder;
    const std::string path = folder / "report.jsonl";
    TPictureOutcome written{0, "/p/a.jpg", "/p/a-lumora.jpg", ""};
    written.Width = 800;
    written.Height = 533;
    written.Milliseconds = 412;
    TPictureOutcome skipped{1, "/p/b\xE9.png", "/p/b\xE9-lumora.jpg", ""};
    skipped.Skipped = true;
    TPictureOutcome failed{2, "/p/c.tif", "", "TIFF error: \"bad\""};
    failed.Milliseconds = 3;
    TPictureOutcome replaced{3, "/p/d.jpg", "/p/d.jpg", ""};
    replaced.Trashed = "/home/u/.local/share/Trash/files/d.jpg";
    replaced.Width = 2;
    replaced.Height = 1;
    replaced.MetadataLeftOut = {"its EXIF block (70000 bytes) is too large", "its XMP packet is \"broken\""};
    TPictureOutcome earlierResult{4, "/p/a-lumora.jpg", "", ""};
    earlierResult.Skipped = true;
    earlierResult.Note = "it is the result of '/p/a.jpg'";
    {
        TJsonLinesReport report(OpenForWriting(path));
        for (const TPictureOutcome& outcome : {written, skipped, failed, replaced, earlierResult})
            EXPECT_TRUE(report.Add(outcome));
        EXPECT_EQ(report.Error(), "");
    }
    const std::vector<uint8_t> bytes = ReadAll(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text,
              "{\"source\":\"/p/a.jpg\",\"destination\":\"/p/a-lumora.jpg\",\"status\":\"written\","
              "\"width\":800,\"height\":533,\"milliseconds\":412}\n"
              "{\"source\":\"/p/b\\uDCE9.png\",\"destination\":\"/p/b\\uDCE9-lumora.jpg\","
              "\"status\":\"skipped\",\"milliseconds\":0}\n"
              "{\"source\":\"/p/c.tif\",\"status\":\"failed\",\"error\":\"TIFF error: \\\"bad\\\"\","
              "\"milliseconds\":3}\n"
              "{\"source\":\"/p/d.jpg\",\"destination\":\"/p/d.jpg\",\"status\":\"written\",\"width\":2,"
              "\"height\":1,\"trashed\":\"/home/u/.local/share/Trash/files/"
              "d.jpg\",\"metadata_dropped\":[\"its EXIF "
              "block (70000 bytes) is too large\",\"its XMP packet is \\\"broken\\\"\"],\"milliseconds\":0}\n"
              "{\"source\":\"/p/a-lumora.jpg\",\"status\":\"skipped\",\"note\":\"it is the result of "
              "'/p/a.jpg'\",\"milliseconds\":0}\n");
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n').mid(0, 5)) {
        QJsonParseError error;
        EXPECT_TRUE(QJsonDocument::fromJson(line, &error).isObject()) << error.errorString().toStdString();
    }
}

// A report that fails on the way says why once.
TEST(JsonLinesReport, FailuresAreToldNotHidden) {
    TJsonLinesReport full(TUniqueFd(::open("/dev/full", O_WRONLY | O_CLOEXEC)));
    EXPECT_FALSE(full.Add({0, "a.jpg", "a-lumora.jpg", ""}));
    EXPECT_NE(full.Error().find("No space left on device"), std::string::npos) << full.Error();
    EXPECT_FALSE(full.Add({1, "b.jpg", "b-lumora.jpg", ""}));
}

// Only a file that a report could be is taken for an earlier report, to be replaced; anything else is kept.
TEST(JsonLinesReport, TellsAnEarlierReportFromOtherFiles) {
    const std::string line =
        "{\"source\":\"a.jpg\",\"status\":\"failed\",\"error\":\"x\",\"milliseconds\":3}\n";
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {line, true},
        {line + line, true},
        {line + "{\"sour", true}, // a last line cut short by a full disk
        {"hello\n", false},
        {"\xFF\xD8\xFF\xE0{\"source\":\"", false}, // a JPEG
        {line + "\n" + line, false},
        {line + "{\"source\":\"b.jpg\"\n", false},
        {line + "{\"x", false},
        {"{\"source\":\"a.jpg\"}\nsource,status\n", false},
        {std::string(100000, 'a'), false},
    };
    TTempFolder folder;
    for (const auto& [text, isReport] : cases) {
        const std::string path = folder.Write("file", {text.begin(), text.end()});
        const TUniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(IsJsonLinesReport(file.Get()), isReport) << text.substr(0, 40);
    }
}
