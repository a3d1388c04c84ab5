#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tiffio.h>

namespace lumora {

// A TIFF that libtiff reads from bytes already in memory, so a file that changes on disk cannot reach it.
// libtiff's reports stay with this handle instead of going to stderr: the first error is kept for the message
// of a failed picture, warnings are dropped until CountWarningsAsErrors.
class TTiffMemoryFile {
  public:
    // Fails with "Unable to open file '<displayName>': <libtiff's reason>" when libtiff cannot read the
    // header.
    TTiffMemoryFile(std::span<const uint8_t> data, const std::string& displayName);
    TTiffMemoryFile(const TTiffMemoryFile&) = delete; // libtiff holds this object's address
    TTiffMemoryFile& operator=(const TTiffMemoryFile&) = delete;

    TIFF* Handle() const { return FTiff.get(); }
    uint64_t DataSize() const { return FSource.Data.size(); }

    // While pixels are decoded a warning means a codec met data it could not use (a JPEG strip cut short, a
    // fax line ending early) and filled in the rest, so from then on warnings fail the picture too.
    void CountWarningsAsErrors() { FWarningsAreErrors = true; }

    bool HasError() const { return !FFirstError.empty(); }
    // libtiff's first error on this file, or an empty text when it reported none.
    const std::string& FirstError() const { return FFirstError; }

    // "Cannot decode the TIFF picture: <reason>".
    [[noreturn]] static void Fail(const std::string& reason);

    // The bytes and libtiff's read position in them.
    struct TSource {
        std::span<const uint8_t> Data;
        uint64_t Position = 0;
    };

  private:
    struct TTiffCloser {
        void operator()(TIFF* tiff) const { TIFFClose(tiff); }
    };

    static int KeepError(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    static int KeepWarning(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    void Keep(const char* format, va_list arguments);

    // Declared before the handle, so they outlive it: libtiff may read or report while it closes.
    TSource FSource;
    std::string FDisplayName;
    std::string FFirstError;
    bool FWarningsAreErrors = false;
    std::unique_ptr<TIFF, TTiffCloser> FTiff;
};

} // namespace lumora
