/*
 * Turns an RGBA image into a PNG file and back through libpng. Both directions give libpng an open
 * FILE, then rows of pointers straight into the pixel buffer, so no pixels are copied in between.
 * Any libpng error prints the path and jumps back to the setjmp point of the running function,
 * which frees the libpng structs and returns false.
 */
#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace assets {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// libpng requires that an error handler does not return, hence the jump. The error pointer is the
// path given when the struct was created.
void OnPngError(png_structp png, png_const_charp msg) {
  std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(png_get_error_ptr(png)), msg);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const Image& img) {
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(path.c_str()),
                                            OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    std::fprintf(stderr, "%s: cannot start the PNG writer\n", path.c_str());
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Built before setjmp, so a jump back does not skip its destructor.
  std::vector<png_bytep> rows(img.height);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f.get());
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y)
    rows[y] = const_cast<png_bytep>(img.rgba.data() + static_cast<size_t>(y) * img.width * 4);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may first fail to reach the disk here, and FileCloser drops the result of
  // fclose.
  if (std::fflush(f.get()) != 0) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image* img) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(path.c_str()),
                                           OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    std::fprintf(stderr, "%s: cannot start the PNG reader\n", path.c_str());
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  // These four steps bring palette, grey and 16-bit files to four 8-bit channels, with alpha 255
  // where the file has none. They must precede png_read_update_info.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  // From here a failure leaves img resized and partly filled.
  img->width = static_cast<int>(png_get_image_width(png, info));
  img->height = static_cast<int>(png_get_image_height(png, info));
  img->rgba.assign(static_cast<size_t>(img->width) * img->height * 4, 0);
  rows.resize(img->height);
  for (int y = 0; y < img->height; ++y)
    rows[y] = img->rgba.data() + static_cast<size_t>(y) * img->width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace assets
