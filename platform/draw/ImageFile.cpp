#include "ImageFile.h"

#include "PlainFile.h"

#include "CairoData.h"
#include "DrawTypes.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace platform {
namespace draw {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class Kind { unknown, png, jpeg };

// The file's kind from its first bytes, and for a PNG its sample depth (from the header chunk,
// which the format puts first).
Kind sniff(std::FILE* f, int& pngDepth)
{
    unsigned char head[25] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == sizeof head && std::memcmp(head, pngSignature, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        pngDepth = head[24];
        return Kind::png;
    }
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return Kind::jpeg;
    return Kind::unknown;
}

bool usable(cairo_surface_t* s)
{
    return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
}

// The surface as ARGB32, which the rest of the layer works on; takes over s. Null on failure.
cairo_surface_t* toArgb32(cairo_surface_t* s)
{
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32)
        return s;
    cairo_surface_t* copy = copyToArgb32(s);
    cairo_surface_destroy(s);
    return copy;
}

bool formatHasAlpha(cairo_format_t format)
{
    // Newer cairo reads 16-bit files into float formats; the alpha question stays the same.
    return format == CAIRO_FORMAT_ARGB32
#if CAIRO_VERSION >= CAIRO_VERSION_ENCODE(1, 17, 2)
           || format == CAIRO_FORMAT_RGBA128F
#endif
        ;
}

ImageFile readPng(const std::string& path, int depth)
{
    ImageFile result;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (!usable(s)) {
        cairo_surface_destroy(s);
        return result;
    }
    result.hasAlpha = formatHasAlpha(cairo_image_surface_get_format(s));
    s = toArgb32(s);
    if (!s)
        return ImageFile();
    result.bitsPerComponent = depth;
    result.image = RasterImage(std::make_shared<const RasterImageData>(s));
    return result;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back into
// decodeJpeg. Warnings (a truncated file among them) are not printed; what was decoded stays.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// Plain C data only between setjmp and longjmp: nothing here has a destructor to skip.
cairo_surface_t* decodeJpeg(std::FILE* f)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.output_message = jpegQuiet;
    cairo_surface_t* volatile surface = nullptr;
    JSAMPLE* volatile row = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(row);
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Refused before the decoder sets up buffers for a size no surface can have.
    if (info.image_width > maxSurfaceSide || info.image_height > maxSurfaceSide) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const JDIMENSION width = info.output_width;
    const JDIMENSION height = info.output_height;
    if (info.output_components != 3 || width < 1 || height < 1) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    row = static_cast<JSAMPLE*>(std::malloc(std::size_t(width) * 3));
    if (!usable(surface) || !row) {
        jpeg_destroy_decompress(&info);
        std::free(row);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < height) {
        const JDIMENSION y = info.output_scanline;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        auto* words = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (JDIMENSION x = 0; x < width; ++x) {
            const JSAMPLE* rgb = row + 3 * x;
            words[x] = 0xFF000000u | (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
        }
    }
    cairo_surface_mark_dirty(surface);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(row);
    return surface;
}

} // namespace

ImageFile readImageFile(const std::string& path)
{
    // Only a regular file is read: a FIFO in its place would wait for a writer.
    OpenFailure failure = OpenFailure::none;
    File f(openPlainFileStream(path.c_str(), failure));
    if (!f)
        return ImageFile();
    int pngDepth = 0;
    switch (sniff(f.get(), pngDepth)) {
    case Kind::png:
        f.reset();
        return readPng(path, pngDepth);
    case Kind::jpeg: {
        std::rewind(f.get());
        cairo_surface_t* s = decodeJpeg(f.get());
        if (!s)
            return ImageFile();
        ImageFile result;
        result.bitsPerComponent = 8;
        result.image = RasterImage(std::make_shared<const RasterImageData>(s));
        return result;
    }
    case Kind::unknown:
        break;
    }
    return ImageFile();
}

} // namespace draw
} // namespace platform
