#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include "pipeline/core/LumoraError.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace lumora {

namespace {

struct TOpenOptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

using TSource = TTiffMemoryFile::TSource;

TSource& SourceOf(thandle_t handle) {
    return *static_cast<TSource*>(handle);
}

tmsize_t ReadBytes(thandle_t handle, void* buffer, tmsize_t size) {
    TSource& source = SourceOf(handle);
    if (size <= 0 || source.Position >= source.Data.size()) return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(size), source.Data.size() - source.Position);
    std::memcpy(buffer, source.Data.data() + source.Position, size_t(count));
    source.Position += count;
    return tmsize_t(count);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t SeekBytes(thandle_t handle, toff_t offset, int whence) {
    TSource& source = SourceOf(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source.Position;
    else if (whence == SEEK_END)
        base = source.Data.size();
    else if (whence != SEEK_SET)
        return toff_t(-1);
    // libtiff passes a negative step as a wrapped unsigned offset; a position before the start is refused.
    const uint64_t position = base + offset;
    if (int64_t(offset) < 0 && position > base) return toff_t(-1);
    source.Position = position;
    return position;
}

int CloseNothing(thandle_t) {
    return 0;
}
toff_t SourceSize(thandle_t handle) {
    return SourceOf(handle).Data.size();
}
// libtiff reads a "mapped" file straight from memory and only reads it; the bytes are ours already, so no
// file is mapped. (Its reads without a mapping fail on sound files, such as tiles with their planes apart.)
int MapBytes(thandle_t handle, void** base, toff_t* size) {
    const std::span<const uint8_t> data = SourceOf(handle).Data;
    *base = const_cast<uint8_t*>(data.data());
    *size = data.size();
    return 1;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

// The words of libtiff's warnings that say a codec ran out of data and made up the rest of the strip:
// libjpeg's "Premature end of JPEG file" and "premature end of data segment", the fax codecs' "Premature
// EOF". Other warnings leave the pixels whole.
bool SaysDataEndedEarly(std::string_view message) {
    for (std::string_view words : {"premature end", "Premature end", "Premature EOF"})
        if (message.find(words) != std::string_view::npos) return true;
    return false;
}

void KeepFirst(std::string& kept, std::string message) {
    if (kept.empty()) kept = std::move(message);
}

} // namespace

std::string TTiffMemoryFile::Words(const char* format, va_list arguments) const {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string_view message(text);
    // Some messages start with the file's name, which the picture's report already gives.
    if (message.starts_with(FDisplayName + ": ")) message.remove_prefix(FDisplayName.size() + 2);
    return message.empty() ? std::string("libtiff reported an error without words") : std::string(message);
}

// Both return 1, "handled", so libtiff's process-wide handlers, which print, are not called.
int TTiffMemoryFile::KeepError(TIFF*, void* self, const char*, const char* format, va_list arguments) {
    auto* file = static_cast<TTiffMemoryFile*>(self);
    KeepFirst(file->FPixelsStarted ? file->FFailure : file->FOpeningError, file->Words(format, arguments));
    return 1;
}

int TTiffMemoryFile::KeepWarning(TIFF*, void* self, const char*, const char* format, va_list arguments) {
    auto* file = static_cast<TTiffMemoryFile*>(self);
    std::string message = file->Words(format, arguments);
    if (file->FPixelsStarted && SaysDataEndedEarly(message)) KeepFirst(file->FFailure, message);
    KeepFirst(file->FFirstWarning, std::move(message));
    return 1;
}

void TTiffMemoryFile::CheckPixels(bool read, const std::string& what) const {
    if (!FFailure.empty()) Fail(FFailure);
    if (!read)
        Fail("libtiff could not read " + what +
             (FFirstWarning.empty() ? std::string() : " (" + FFirstWarning + ")"));
}

void TTiffMemoryFile::Fail(const std::string& reason) {
    throw ELumoraError("Cannot decode the TIFF picture: " + reason);
}

TTiffMemoryFile::TTiffMemoryFile(std::span<const uint8_t> data, const std::string& displayName)
    : FSource{data, 0}, FDisplayName(displayName) {
    const std::unique_ptr<TIFFOpenOptions, TOpenOptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), KeepWarning, this);
    FTiff.reset(TIFFClientOpenExt(displayName.c_str(), "r", &FSource, ReadBytes, RefuseWrite, SeekBytes,
                                  CloseNothing, SourceSize, MapBytes, UnmapNothing, options.get()));
    if (!FTiff)
        throw ELumoraError("Unable to open file '" + displayName + "'" +
                           (FOpeningError.empty() ? std::string() : ": " + FOpeningError));
}

} // namespace lumora
