#include "platform/draw/image.h"

#include <SDL.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/little_endian.h"

namespace pitvane::platform {

namespace {

// The reason a declared size is refused, or an empty text: the fixed bounds
// first, then the caller's (the memory all images may take together).
std::string sizeProblem(int64_t width, int64_t height, const ImageSizeCheck& admit) {
  if (width <= 0 || height <= 0) return "bad image size " + std::to_string(width) + " x " + std::to_string(height);
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    return "image of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than allowed (at most " + std::to_string(kMaxImageSide) + " a side and " +
           std::to_string(kMaxImagePixels) + " pixels)";
  return admit ? admit(static_cast<int>(width), static_cast<int>(height)) : std::string();
}

// --- PNG ---------------------------------------------------------------

// Deflate turns at most 258 bytes into 2 bits, so compressed data can hold
// at most this many times its own size.
constexpr uint64_t kDeflateMaxRatio = 1032;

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

// Frees libpng's state however the decode ends: by returning, by the error
// jump back into decodePng, or by a failed allocation thrown past it.
struct PngReader {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Whether the header's size may be decoded, with `error` set when not: the
// bounds, and whether the rest of the file could hold that many rows at all.
bool admitPng(const PngSource& src, png_structp png, png_infop info, const ImageSizeCheck& admit, std::string& error) {
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  std::string problem = sizeProblem(w, h, admit);
  if (problem.empty()) {
    uint64_t rawBytes = uint64_t(h) * png_get_rowbytes(png, info);
    uint64_t remaining = src.size - src.pos;
    if (rawBytes > remaining * kDeflateMaxRatio)
      problem = std::to_string(remaining) + " bytes of data cannot hold " + std::to_string(w) + " x " +
                std::to_string(h) + " pixels (truncated file)";
  }
  if (problem.empty()) return true;
  error = "PNG: " + problem;
  return false;
}

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error, const ImageSizeCheck& admit) {
  PngReader reader;
  png_structp png = reader.png;
  png_infop info = reader.info;
  if (!info) {
    error = "PNG: out of memory";
    return false;
  }
  PngSource src{data, size, 0, &error};
  // Everything that must survive the error jump lives outside it.
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_error_fn(png, &src, pngError, pngWarning);
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    if (!admitPng(src, png, info, admit, error)) png_longjmp(png, 1);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    // Whatever the stored format, read 8-bit B, G, R, A bytes: on a
    // little-endian machine that is the 0xAARRGGBB word.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    if (passes == 1) {
      // Rows arrive in order: memory is taken only as they do.
      out.pixels.reserve(static_cast<size_t>(w) * h);
      for (png_uint_32 y = 0; y < h; ++y) {
        out.pixels.resize(static_cast<size_t>(y + 1) * w);
        png_read_row(png, reinterpret_cast<png_bytep>(&out.pixels[static_cast<size_t>(y) * w]), nullptr);
      }
    } else {
      out.pixels.assign(static_cast<size_t>(w) * h, 0);
      rows.resize(h);
      for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(&out.pixels[static_cast<size_t>(y) * w]);
      png_read_image(png, rows.data());
    }
    return true;
  }
  return false;
}

// --- JPEG --------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  std::string* error;
};

// The progress hook libjpeg calls between steps of reading the data: a file
// with more scans than kMaxJpegScans is refused there, before it decodes them.
struct JpegProgress {
  jpeg_progress_mgr mgr;
  JpegError* error;
};

// Each scan of a progressive file passes over the whole image again, so the
// decoding time grows with the scans, which cost a few bytes each: a small
// file repeating its last scan could keep the decoder busy for minutes.
void jpegProgress(j_common_ptr cinfo) {
  auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
  int scans = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
  if (scans <= kMaxJpegScans) return;
  *progress->error->error = "JPEG: more than " + std::to_string(kMaxJpegScans) + " scans (damaged file)";
  longjmp(progress->error->jump, 1);
}

void jpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  char text[JMSG_LENGTH_MAX];
  e->mgr.format_message(cinfo, text);
  *e->error = std::string("JPEG: ") + text;
  longjmp(e->jump, 1);
}

// libjpeg only warns about damaged data (a truncated file, a bad code, a
// marker in the middle of a scan, a broken progression) and carries on with
// grey or guessed pixels; a damaged image is a broken asset, so every such
// warning fails the load. Only warnings about what does not touch the pixels
// (an unknown JFIF revision or colour transform code, a bad ICC marker)
// are let through.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
      break;
    default:
      cinfo->err->error_exit(cinfo);
  }
}

// Frees libjpeg's state however the decode ends (see PngReader).
struct JpegReader {
  jpeg_decompress_struct cinfo{};
  ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error, const ImageSizeCheck& admit) {
  JpegError jerr;
  JpegReader reader;
  jpeg_decompress_struct& cinfo = reader.cinfo;
  jerr.error = &error;
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = jpegErrorExit;
  jerr.mgr.emit_message = jpegMessage;
  JpegProgress progress{};
  progress.mgr.progress_monitor = jpegProgress;
  progress.error = &jerr;
  if (setjmp(jerr.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress.mgr;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    error = sizeProblem(cinfo.image_width, cinfo.image_height, admit);
    if (!error.empty()) {
      error = "JPEG: " + error;
      longjmp(jerr.jump, 1);
    }
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    // Scanlines arrive in order: memory is taken only as they do.
    out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
    while (cinfo.output_scanline < cinfo.output_height) {
      size_t row = cinfo.output_scanline;
      out.pixels.resize((row + 1) * out.width);
      JSAMPROW line = reinterpret_cast<JSAMPROW>(&out.pixels[row * out.width]);
      jpeg_read_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
  }
  return false;
}

// --- BMP ---------------------------------------------------------------

using detail::le16;
using detail::le32;

// SDL takes the whole surface for the size the header declares before it
// reads a pixel, so the header is checked here first: the size against the
// bounds, and for uncompressed rows whether the file holds them all. (Run
// length coded rows may end early by design; their size bound is all.)
// A header cut short is refused here too: SDL would read the missing fields
// as whatever its short reads leave, and size the surface by them.
bool admitBmp(const uint8_t* data, size_t size, const ImageSizeCheck& admit, std::string& error) {
  const uint32_t headerSize = size >= 18 ? le32(data + 14) : 0;
  if (size < (headerSize == 12 ? 26u : 34u)) {
    error = "BMP: truncated header";
    return false;
  }
  const uint32_t offset = le32(data + 10);
  int64_t width, height;
  uint32_t bits, compression = 0;
  if (headerSize == 12) {
    width = le16(data + 18);
    height = le16(data + 20);
    bits = le16(data + 24);
  } else {
    width = static_cast<int32_t>(le32(data + 18));
    height = static_cast<int32_t>(le32(data + 22));
    bits = le16(data + 28);
    compression = le32(data + 30);
  }
  std::string problem = sizeProblem(width, height < 0 ? -height : height, admit);
  const bool plainRows = compression == 0 || compression == 3 || compression == 6;
  if (problem.empty() && plainRows) {
    const uint64_t rowBytes = (uint64_t(width) * bits + 7) / 8, stride = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t needed = stride * uint64_t((height < 0 ? -height : height) - 1) + rowBytes;
    const uint64_t available = offset < size ? size - offset : 0;
    if (needed > available)
      problem = std::to_string(available) + " bytes of pixel data cannot hold " + std::to_string(width) + " x " +
                std::to_string(height < 0 ? -height : height) + " pixels (truncated file)";
  }
  if (problem.empty()) return true;
  error = "BMP: " + problem;
  return false;
}

bool decodeBmp(const uint8_t* data, size_t size, Image& out, std::string& error, const ImageSizeCheck& admit) {
  if (!admitBmp(data, size, admit, error)) return false;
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
  struct SurfaceGuard {
    SDL_Surface* surface;
    ~SurfaceGuard() { SDL_FreeSurface(surface); }
  } guard{argb};
  out.width = argb->w;
  out.height = argb->h;
  out.pixels.resize(static_cast<size_t>(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y) {
    std::memcpy(&out.pixels[static_cast<size_t>(y) * argb->w],
                static_cast<uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch, argb->w * 4u);
  }
  return true;
}

}  // namespace

// A failed allocation while decoding is a failed image, never an exception
// for the caller: the file asked for more than there is. The memory check is
// the caller's; a size it refuses is a refusal for now.
bool decodeImage(const uint8_t* data, size_t size, Image& out, LoadFailure& failure, const ImageSizeCheck& admit) {
  static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  out = Image{};
  failure = LoadFailure{};
  ImageSizeCheck admitForNow;
  if (admit)
    admitForNow = [&](int width, int height) {
      std::string problem = admit(width, height);
      failure.forNow = !problem.empty();
      return problem;
    };
  std::string& error = failure.why;
  bool ok;
  try {
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0) {
      ok = decodePng(data, size, out, error, admitForNow);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
      ok = decodeJpeg(data, size, out, error, admitForNow);
    } else if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
      ok = decodeBmp(data, size, out, error, admitForNow);
    } else {
      error = "not a PNG, JPEG or BMP image";
      ok = false;
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory decoding the image";
    failure.forNow = true;
    ok = false;
  }
  if (!ok) out = Image{};
  return ok;
}

}  // namespace pitvane::platform
