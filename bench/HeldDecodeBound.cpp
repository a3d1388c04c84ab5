// The least work an exact result can cost on a large photo: libjpeg-turbo's full decode into a picture that
// stays in memory whole. The colour stretch needs every pixel's levels before it changes the first one, so an
// exact program either keeps the decoded picture or decodes twice; this times the first way with nothing
// else: no toolkit to start, no stretch, resize, sharpening or encoding. The memory is fresh, asked for in
// 2 MiB pages and made present by a second thread while the first decodes, as lumora-batch does.
// Usage: HeldDecodeBound PHOTO.jpg BYTES-PER-PIXEL (4: blue, green, red, alpha; 3: blue, green, red)
// Exits 0 and prints a byte of the middle row, so that the compiler cannot drop the picture.
#include <cstdint>
#include <cstdio> // before jpeglib.h, which uses FILE and size_t without including them
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <thread>

#include <jpeglib.h>

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

struct TFileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct TFree {
    void operator()(uint8_t* block) const { std::free(block); }
};
struct TDecompressDestroy {
    void operator()(jpeg_decompress_struct* info) const { jpeg_destroy_decompress(info); }
};

// A timing of a damaged photo means nothing: say why and stop.
[[noreturn]] void Fail(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::_Exit(1);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || (std::string(argv[2]) != "3" && std::string(argv[2]) != "4")) {
        std::fprintf(stderr, "Usage: HeldDecodeBound PHOTO.jpg 3|4\n");
        return 2;
    }
    const size_t pixelBytes = std::string(argv[2]) == "4" ? 4 : 3;
    const std::unique_ptr<std::FILE, TFileClose> file(std::fopen(argv[1], "rb"));
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_error_mgr errors;
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors);
    errors.error_exit = Fail;
    jpeg_create_decompress(&info);
    const std::unique_ptr<jpeg_decompress_struct, TDecompressDestroy> decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = pixelBytes == 4 ? JCS_EXT_BGRA : JCS_EXT_BGR;
    jpeg_start_decompress(&info);

    const size_t stride = size_t(info.output_width) * pixelBytes;
    const size_t bytes = (stride * info.output_height + kLargePage - 1) / kLargePage * kLargePage;
    const std::unique_ptr<uint8_t, TFree> picture(static_cast<uint8_t*>(std::aligned_alloc(kLargePage, bytes)));
    if (!picture) return 1;
    ::madvise(picture.get(), bytes, MADV_HUGEPAGE);
    {
        const std::jthread prefault([&] { ::madvise(picture.get(), bytes, MADV_POPULATE_WRITE); });
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = picture.get() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_decompress(&info);
    std::printf("%d\n", picture.get()[stride * (info.output_height / 2)]);
    return 0;
}
