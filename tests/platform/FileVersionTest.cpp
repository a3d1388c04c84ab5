/*
 * Checks ReadVersionBlock against a real program and against damaged copies of it. ProbeBytes
 * loads the program named by LUMORA_VERSION_PROBE, the damage test alters those bytes in memory,
 * and WriteFile stores each variant for the reader to open. The intact program must yield its
 * version numbers; damaged, recordless and missing files must yield an empty optional.
 */
#include "platform/FileVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

namespace lumora {
namespace {

QByteArray ProbeBytes() {
    QFile probe(QStringLiteral(LUMORA_VERSION_PROBE));
    EXPECT_TRUE(probe.open(QIODevice::ReadOnly));
    return probe.readAll();
}

// The QFile closes on return, so the bytes are written out before the caller uses the path. EXPECT
// is used because a fatal assertion cannot return a value.
QString WriteFile(const QTemporaryDir& folder, const char* name, const QByteArray& bytes) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(FileVersionTest, ReadsTheRecordCompiledIntoAProgram) {
    const std::optional<TVersionBlock> block = ReadVersionBlock(QStringLiteral(LUMORA_VERSION_PROBE));
    ASSERT_TRUE(block.has_value());
    // Each field packs two 16-bit parts, the high one first: 10.0 is 0x000A0000 and 3.7 is
    // 0x00030007.
    EXPECT_EQ(block->FileVersionMS, (10u << 16) | 0u);
    EXPECT_EQ(block->FileVersionLS, (3u << 16) | 7u);
}

TEST(FileVersionTest, AProgramWithoutRecordHasNone) {
    // This test program carries no version record.
    EXPECT_FALSE(ReadVersionBlock(QCoreApplication::applicationFilePath()).has_value());
    EXPECT_FALSE(ReadVersionBlock(QStringLiteral("/nonexistent/program")).has_value());
}

// Damaged or hostile files end in "no version", never in a read outside the file.
TEST(FileVersionTest, DamagedFilesHaveNoVersion) {
    const QByteArray probe = ProbeBytes();
    ASSERT_GT(probe.size(), qsizetype(sizeof(Elf64_Ehdr)));
    Elf64_Ehdr header;
    std::memcpy(&header, probe.constData(), sizeof header);

    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    // Each call patches its own copy of the header; data() detaches the bytes, so probe stays
    // intact for the next case.
    auto patched = [&](auto change) {
        Elf64_Ehdr copy = header;
        change(copy);
        QByteArray bytes = probe;
        std::memcpy(bytes.data(), &copy, sizeof copy);
        return bytes;
    };
    // The section offset below is 2^64 - 17: adding one 64-byte section header wraps round to 47,
    // which would pass a plain comparison with the file size.
    const TCase cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a program at all")},
        {"header only", probe.left(sizeof(Elf64_Ehdr))},
        {"cut in the middle", probe.left(probe.size() / 2)},
        {"sections beyond the end", patched([](Elf64_Ehdr& h) { h.e_shoff = ~Elf64_Off(0) - 16; })},
        {"names section out of range", patched([](Elf64_Ehdr& h) { h.e_shstrndx = h.e_shnum; })},
        {"many sections", patched([](Elf64_Ehdr& h) { h.e_shnum = 0xFFFF; })},
        {"32-bit class", patched([](Elf64_Ehdr& h) { h.e_ident[EI_CLASS] = ELFCLASS32; })},
    };
    QTemporaryDir folder;
    for (const TCase& test : cases)
        EXPECT_FALSE(ReadVersionBlock(WriteFile(folder, test.Name, test.Bytes)).has_value()) << test.Name;

    // A record whose signature is damaged is no record.
    QByteArray damaged = probe;
    const qsizetype signature = damaged.indexOf(QByteArray("LUMVER1"));
    ASSERT_GE(signature, 0);
    damaged[signature] = 'X';
    EXPECT_FALSE(ReadVersionBlock(WriteFile(folder, "damaged signature", damaged)).has_value());
}

} // namespace
} // namespace lumora
