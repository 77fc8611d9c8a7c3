#include "platform/draw/image.h"

#include <SDL.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace pitvane::platform {

namespace {

constexpr int kMaxSide = 16384;  // refuses absurd headers before allocating

// --- PNG ---------------------------------------------------------------

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  std::string* error;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (src->size - src->pos < count) png_error(png, "unexpected end of data (truncated file)");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

void pngError(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  *src->error = std::string("PNG: ") + message;
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "PNG: out of memory";
    return false;
  }
  PngSource src{data, size, 0, &error};
  // Everything that must survive the error jump lives outside it.
  std::vector<png_bytep> rows;
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_error_fn(png, &src, pngError, pngWarning);
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) png_error(png, "image size out of range");
    // Whatever the stored format, read 8-bit B, G, R, A bytes: on a
    // little-endian machine that is the 0xAARRGGBB word.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(&out.pixels[y * w]);
    png_read_image(png, rows.data());
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

// --- JPEG --------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  std::string* error;
};

void jpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  char text[JMSG_LENGTH_MAX];
  e->mgr.format_message(cinfo, text);
  *e->error = std::string("JPEG: ") + text;
  longjmp(e->jump, 1);
}

// libjpeg only warns about a truncated file and pads it with grey; a
// truncated image is a broken asset, so it fails here instead.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    cinfo->err->error_exit(cinfo);
  }
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  jerr.error = &error;
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = jpegErrorExit;
  jerr.mgr.emit_message = jpegMessage;
  bool ok = false;
  if (setjmp(jerr.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide) {
      error = "JPEG: image size out of range";
      longjmp(jerr.jump, 1);
    }
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(&out.pixels[cinfo.output_scanline * out.width]);
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    ok = true;
  }
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

// --- BMP ---------------------------------------------------------------

bool decodeBmp(const uint8_t* data, size_t size, Image& out, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* loaded = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
  if (!loaded) {
    error = std::string("BMP: ") + SDL_GetError();
    return false;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    error = std::string("BMP: ") + SDL_GetError();
    return false;
  }
  out.width = argb->w;
  out.height = argb->h;
  out.pixels.resize(static_cast<size_t>(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y) {
    std::memcpy(&out.pixels[static_cast<size_t>(y) * argb->w],
                static_cast<uint8_t*>(argb->pixels) + y * argb->pitch, argb->w * 4u);
  }
  SDL_FreeSurface(argb);
  return true;
}

}  // namespace

bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string& error) {
  static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  out = Image{};
  bool ok;
  if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0) {
    ok = decodePng(data, size, out, error);
  } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    ok = decodeJpeg(data, size, out, error);
  } else if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    ok = decodeBmp(data, size, out, error);
  } else {
    error = "not a PNG, JPEG or BMP image";
    ok = false;
  }
  if (!ok) out = Image{};
  return ok;
}

}  // namespace pitvane::platform
