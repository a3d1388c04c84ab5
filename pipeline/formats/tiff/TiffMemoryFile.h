#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tiffio.h>

namespace lumora {

// A TIFF that libtiff reads from bytes already in memory, so a file that changes on disk cannot reach it.
// libtiff's reports stay with this handle instead of going to stderr. While the directory is read, libtiff
// reports tags it could not use and goes on without them, which does not harm the pixels; once the pixels are
// decoded, an error or a warning that the coded data ran out fails the picture, and other warnings (old-style
// codes, a fax line of the wrong length) are only kept.
class TTiffMemoryFile {
  public:
    // Fails with "Unable to open file '<displayName>': <libtiff's reason>" when libtiff cannot read the
    // header.
    TTiffMemoryFile(std::span<const uint8_t> data, const std::string& displayName);
    TTiffMemoryFile(const TTiffMemoryFile&) = delete; // libtiff holds this object's address
    TTiffMemoryFile& operator=(const TTiffMemoryFile&) = delete;

    TIFF* Handle() const { return FTiff.get(); }
    uint64_t DataSize() const { return FSource.Data.size(); }

    // From now on libtiff's errors, and its warnings that data ended early, fail the picture.
    void StartPixels() { FPixelsStarted = true; }

    // Fails the picture with libtiff's report when the pixels failed, or when libtiff could not read `what`
    // (its first warning, if any, says why).
    void CheckPixels(bool read, const std::string& what) const;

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
    std::string Words(const char* format, va_list arguments) const;

    // Declared before the handle, so they outlive it: libtiff may read or report while it closes.
    TSource FSource;
    std::string FDisplayName;
    std::string FOpeningError; // why libtiff could not read the header, when it could not
    std::string FFailure;
    std::string FFirstWarning;
    bool FPixelsStarted = false;
    std::unique_ptr<TIFF, TTiffCloser> FTiff;
};

} // namespace lumora
