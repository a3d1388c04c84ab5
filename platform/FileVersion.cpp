/*
 * Finds one named section in an ELF file's section table and returns the version record at its
 * start. ReadVersionBlock checks the header first, because FindSection relies on its entry size
 * matching Elf64_Shdr. Each read goes through ReadAt, which refuses ranges outside the file. A
 * failed check gives an empty result, not an exception.
 */
#include "platform/FileVersion.h"

#include <QFile>
#include <cstring>
#include <elf.h>
#include <vector>

namespace lumora {

namespace {

// Reads exactly size bytes at offset, or fails.
bool ReadAt(QFile& file, uint64_t offset, void* target, uint64_t size) {
    // Compared by subtraction, because offset + size could wrap around: in a 100-byte file, offset
    // 90 with size 20 fails as 20 > 10.
    if (offset > uint64_t(file.size()) || size > uint64_t(file.size()) - offset) return false;
    return file.seek(qint64(offset)) && file.read(static_cast<char*>(target), qint64(size)) == qint64(size);
}

bool IsElf64LittleEndian(const Elf64_Ehdr& header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_shentsize == sizeof(Elf64_Shdr);
}

std::optional<Elf64_Shdr> FindSection(QFile& file, const Elf64_Ehdr& header, const char* wantedName) {
    // Also keeps the index of the names section within the vector below.
    if (header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum) return std::nullopt;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(file, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const Elf64_Shdr& namesSection = sections[header.e_shstrndx];
    constexpr uint64_t kMaxNamesSize = 1 << 20;
    // The size comes from the file, so it is capped at 1 MiB before it is allocated. Zero is
    // refused because names.back() needs an element.
    if (namesSection.sh_size == 0 || namesSection.sh_size > kMaxNamesSize) return std::nullopt;
    std::vector<char> names(namesSection.sh_size);
    if (!ReadAt(file, namesSection.sh_offset, names.data(), names.size())) return std::nullopt;
    names.back() = '\0'; // every name lookup below stops inside the table
    for (const Elf64_Shdr& section : sections)
        if (section.sh_name < names.size() && std::strcmp(names.data() + section.sh_name, wantedName) == 0)
            return section;
    return std::nullopt;
}

} // namespace

std::optional<TVersionBlock> ReadVersionBlock(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Elf64_Ehdr header;
    if (!ReadAt(file, 0, &header, sizeof header) || !IsElf64LittleEndian(header)) return std::nullopt;
    const std::optional<Elf64_Shdr> section = FindSection(file, header, kVersionSectionName);
    TVersionBlock block;
    // A section longer than the block is accepted; only its leading bytes are read.
    if (!section || section->sh_type != SHT_PROGBITS || section->sh_size < sizeof block ||
        !ReadAt(file, section->sh_offset, &block, sizeof block) ||
        std::memcmp(block.Signature, kVersionBlockSignature, sizeof block.Signature) != 0)
        return std::nullopt;
    return block;
}

} // namespace lumora
