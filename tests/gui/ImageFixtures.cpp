/*
 * Writes image files for the tests. Each pixel comes from a callback taking (x, y). PNG output
 * goes through libpng as 8-bit RGB, 8-bit RGBA or 16-bit RGB, and JPEG output goes through libjpeg
 * with chroma subsampling turned off. Both writers return false if the file cannot be opened, and
 * succeed only if closing the file also succeeds. writePng also fails when libpng reports an
 * error.
 */
#include "ImageFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace fixtures {

namespace {

// Builds one packed PNG row. That is 3 bytes per pixel for rgb8, 4 for rgba8 (alpha last) and 6
// for rgb16. For rgb16 each 8-bit sample is written twice, so 0x12 becomes 0x1212. Alpha is
// dropped for rgb16.
std::vector<std::uint8_t> pngRow(int y, int width, PngKind kind, const PixelSource& pixel)
{
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x) {
        const Rgba p = pixel(x, y);
        for (std::uint8_t c : {p.red, p.green, p.blue}) {
            row.push_back(c);
            if (kind == PngKind::rgb16)
                row.push_back(c);   // 16-bit samples, big-endian: c * 257
        }
        if (kind == PngKind::rgba8)
            row.push_back(p.alpha);
    }
    return row;
}

} // namespace

bool writePng(const std::string& path, int width, int height, PngKind kind, const PixelSource& pixel)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Every row is generated, calling the callback width x height times, before libpng is set up,
    // and all rows stay in memory until written.
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(pngRow(y, width, kind, pixel));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is made only if the write struct exists, so !info covers a failure of
    // either.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns non-zero when libpng later jumps back on an error. Execution then resumes
    // here, frees both structs, closes the file and reports failure.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Bit depth is 16 only for rgb16, and colour type RGBA only for rgba8, matching the row layout
    // from pngRow.
    png_set_IHDR(png, info, width, height, kind == PngKind::rgb16 ? 16 : 8,
                 kind == PngKind::rgba8 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (auto& row : rows)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing close, for example when buffered data cannot be flushed, counts as a failed write.
    return std::fclose(f) == 0;
}

bool writeJpeg(const std::string& path, int width, int height, int quality, const PixelSource& pixel)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // libjpeg requires the error manager to be set before jpeg_create_compress.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it must be set first.
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour, so that flat blocks come back exactly.
    for (int i = 0; i < info.num_components; ++i) {
        // A factor of 1 on every component disables the default chroma subsampling.
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    // One row buffer is reused for every scanline. The size is computed in size_t so width * 3
    // cannot overflow int.
    std::vector<JSAMPLE> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            row[3 * x] = p.red;
            row[3 * x + 1] = p.green;
            row[3 * x + 2] = p.blue;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

} // namespace fixtures
