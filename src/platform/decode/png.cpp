#include "platform/decode/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The largest side of a texture the game loads. A header is believed only up to this: the pixel
// buffer (at most 64 MiB) is made before the pixel data is read.
constexpr png_uint_32 kMaxSide = kMaxPngSide;

struct ErrorText {
  char text[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
  auto* e = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(e->text, sizeof e->text, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The bytes libpng reads from, front first.
struct Source {
  const uint8_t* bytes;
  size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->left) png_error(png, "the file ends early");
  std::memcpy(out, source->bytes, count);
  source->bytes += count;
  source->left -= count;
}

// The pixel buffer and its row pointers; false, with both left empty, when the memory cannot be
// had (the exception stays in here, between the set-up of libpng's jump and any jump).
bool AllocatePixels(std::vector<uint8_t>* rgba, std::vector<png_bytep>* rows, png_uint_32 w,
                    png_uint_32 h) noexcept {
  const size_t stride = 4 * static_cast<size_t>(w);
  try {
    rgba->assign(stride * h, 0);
    rows->resize(h);
  } catch (const std::bad_alloc&) {
    std::vector<uint8_t>().swap(*rgba);
    std::vector<png_bytep>().swap(*rows);
    return false;
  }
  for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = rgba->data() + stride * y;
  return true;
}

// Decodes into *rgba, with *rows for libpng's row pointers. Kept apart from the caller, which owns
// both buffers, so that nothing with a destructor lives in the frame that longjmp leaves.
bool Decode(Source* source, std::vector<uint8_t>* rgba, std::vector<png_bytep>* rows,
            png_uint_32* w, png_uint_32* h, ErrorText* err) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, err, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, source, ReadFromMemory);
    // Every ancillary chunk but tRNS (the transparency) is skipped unread: a texture needs no
    // other, and for many of them (text, calibration, suggested palettes) libpng allocates the
    // whole length the chunk claims before reading it (up to 2 GiB from a file of a few hundred
    // bytes). A skipped chunk is read in small pieces, so one that claims more than the file
    // holds ends as a file cut short.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    if (*w == 0 || *h == 0 || *w > kMaxSide || *h > kMaxSide) {
      std::snprintf(err->text, sizeof err->text, "image size %ux%u not supported (1 to %u a side)",
                    *w, *h, kMaxSide);
      png_longjmp(png, 1);
    }
    int type = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != 4 * static_cast<size_t>(*w)) {
      std::snprintf(err->text, sizeof err->text, "unsupported pixel layout");
      png_longjmp(png, 1);
    }
    if (!AllocatePixels(rgba, rows, *w, *h)) {
      std::snprintf(err->text, sizeof err->text, "not enough memory for a %ux%u image", *w, *h);
      png_longjmp(png, 1);
    }
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return ok;
}

}  // namespace

bool DecodePng(const uint8_t* bytes, size_t size, Image* out, std::string* error) {
  *out = Image{};
  const bool isPng = bytes && size >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
  ErrorText err;
  png_uint_32 w = 0, h = 0;
  std::vector<png_bytep> rows;
  Source source{bytes, size};
  if (!isPng || !Decode(&source, &out->rgba, &rows, &w, &h, &err)) {
    std::vector<uint8_t>().swap(out->rgba);
    if (error) *error = !isPng ? "not a PNG file" : (err.text[0] ? err.text : "cannot decode");
    return false;
  }
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  return true;
}

bool PngHeaderSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
  if (!bytes || size < 24 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  auto word = [&](size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
  };
  *width = word(16);
  *height = word(20);
  return true;
}
