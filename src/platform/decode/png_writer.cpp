/*
 * Encodes RGBA pixels as a PNG file through libpng. WritePng checks the size, opens the file and
 * creates the libpng structures, all held by one PngFile, so each return releases what was made so
 * far. An error inside libpng goes to OnPngError, which prints it and jumps back to the setjmp in
 * WritePng.
 */
#include "platform/decode/png_writer.h"

#include <png.h>

#include <cstdio>

namespace {

struct PngFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // The libpng structures go first, while the file they write to is still open.
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

void OnPngError(png_structp png, png_const_charp message) {
  std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(png_get_error_ptr(png)), message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    std::fprintf(stderr, "%s: no image of %d x %d pixels to write\n", path.c_str(), width, height);
    return false;
  }
  PngFile f;
  f.file = std::fopen(path.c_str(), "wb");
  if (!f.file) {
    std::fprintf(stderr, "%s: cannot open for writing\n", path.c_str());
    return false;
  }
  // The path travels as libpng's error pointer, which OnPngError reads back to name the file.
  f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(path.c_str()),
                                  OnPngError, OnPngWarning);
  if (!f.png) return false;
  f.info = png_create_info_struct(f.png);
  if (!f.info) return false;
  // Made before setjmp, so that no jump skips its destructor; keep new objects with destructors
  // above that line too.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
        rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
  if (setjmp(png_jmpbuf(f.png))) return false;
  png_init_io(f.png, f.file);
  png_set_IHDR(f.png, f.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(f.png, f.info);
  png_write_image(f.png, rows.data());
  png_write_end(f.png, nullptr);
  // Forces out the bytes stdio still buffers, so that a full disk is noticed here.
  if (std::fflush(f.file) != 0) {
    std::fprintf(stderr, "%s: cannot write the image\n", path.c_str());
    return false;
  }
  return true;
}
