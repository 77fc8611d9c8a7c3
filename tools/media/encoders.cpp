// The encoders over libpng, libjpeg and libvorbisenc; BMP and WAV are
// written field by field (little-endian host).
#include "tools/media/encoders.h"

#include <jpeglib.h>
#include <png.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace pitvane::media {

namespace {
// libpng's write callback: the io pointer registered by png_set_write_fn is the output Bytes, so
// each piece of the file that libpng produces is appended in order and the vector ends up holding
// the whole PNG.
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Does nothing because the output already sits in memory.
void pngFlush(png_structp) {}

// Unpacks each 0xAARRGGBB word into R, G, B, A bytes, the order that 8-bit
// PNG_COLOR_TYPE_RGB_ALPHA rows take; for example 0x80FF0000 becomes FF 00 00 80.
std::vector<uint8_t> toRgba(int width, int height, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgba[i * 4 + 0] = (pixels[i] >> 16) & 0xFF;
    rgba[i * 4 + 1] = (pixels[i] >> 8) & 0xFF;
    rgba[i * 4 + 2] = pixels[i] & 0xFF;
    rgba[i * 4 + 3] = pixels[i] >> 24;
  }
  return rgba;
}
}  // namespace

Bytes encodePng(int width, int height, const std::vector<uint32_t>& pixels) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> rgba = toRgba(width, height, pixels);
  // Must come before png_write_info so that the signature and header chunks also go to `out`.
  png_set_write_fn(png, &out, pngAppend, pngFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows go top to bottom, each width * 4 bytes into the RGBA buffer.
  for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool writePngFile(const std::string& path, int width, int height, const uint32_t* pixels) {
  // Copies width * height words from the caller's pointer, so it must point at that many pixels.
  Bytes png = encodePng(width, height, std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(width) * height));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The stream's state after the write: false if the file could not be opened or written.
  return static_cast<bool>(out);
}

namespace {
// One compress run for every JPEG the tools write: `configure` sets what
// differs after the defaults (quality, a scan script), `fillRow` gives the
// samples of a row.
template <typename Configure, typename FillRow>
Bytes compressJpeg(int width, int height, int components, J_COLOR_SPACE space, Configure configure, FillRow fillRow) {
  // The order matters: jpeg_set_defaults reads in_color_space, so the image fields are set first,
  // and `configure` runs after the defaults so that what it sets overrides them.
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the memory buffer itself and fills in `size` by the time compression
  // finishes; the bytes are copied out and the buffer is freed below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  configure(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * components);
  // Each jpeg_write_scanlines call advances next_scanline by one, so `fillRow` gets row indices 0,
  // 1, 2 and so on, and one row buffer is reused for all of them.
  while (cinfo.next_scanline < cinfo.image_height) {
    fillRow(int(cinfo.next_scanline), row.data());
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}
}  // namespace

Bytes encodeJpeg(int width, int height, const std::vector<uint32_t>& pixels, int quality) {
  return compressJpeg(
      width, height, 3, JCS_RGB, [&](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, quality, TRUE); },
      [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x) {
          uint32_t p = pixels[static_cast<size_t>(y) * width + x];
          row[x * 3] = (p >> 16) & 0xFF;
          row[x * 3 + 1] = (p >> 8) & 0xFF;
          row[x * 3 + 2] = p & 0xFF;
        }
      });
}

// libjpeg's own progressive script has ten scans; two (the DC, then every
// AC coefficient at once) is the least a progressive file can hold.
Bytes encodeTwoScanGrayJpeg(int width, int height, const std::vector<uint8_t>& gray) {
  // Each entry names one component (0); the first scan covers coefficients 0 to 0 (DC) and the
  // second 1 to 63, with both bit positions zero so no refinement scans follow. Being static, the
  // script stays valid while libjpeg reads it through scan_info.
  static jpeg_scan_info script[2] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
  return compressJpeg(
      width, height, 1, JCS_GRAYSCALE,
      [](jpeg_compress_struct& cinfo) {
        cinfo.scan_info = script;
        cinfo.num_scans = 2;
      },
      [&](int y, uint8_t* row) {
        // Row y of the gray buffer is width bytes starting at y * width.
        std::memcpy(row, &gray[static_cast<size_t>(y) * width], static_cast<size_t>(width));
      });
}

// A 14-byte file header plus a 40-byte info header make the 54-byte offset; the compression field
// at 30 stays zero, which is BI_RGB, and a positive height marks rows as bottom-up.
Bytes encodeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  // 32-bit BI_RGB, bottom-up rows of B, G, R, X.
  uint32_t imageSize = static_cast<uint32_t>(width) * height * 4;
  Bytes out(54 + imageSize, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, 32);
  put32(34, imageSize);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Source row y lands in file row height - 1 - y (with height 4, row 0 goes last). The mask
      // clears the alpha byte, and a little-endian store of 0x00RRGGBB writes B, G, R, 0.
      put32(54 + (static_cast<size_t>(height - 1 - y) * width + x) * 4, pixels[y * width + x] & 0xFFFFFF);
    }
  }
  return out;
}

// Writes a 44-byte RIFF header ahead of the raw samples: the fmt chunk gives format 1 (PCM), and
// block align is channels * 2. Stereo at 44,100 Hz gives 176,400 bytes a second and a block align
// of 4.
Bytes encodeWav(const std::vector<int16_t>& samples, int channels, int rate) {
  uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  Bytes out(44 + dataSize);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
  std::memcpy(&out[0], "RIFF", 4);
  put32(4, 36 + dataSize);
  std::memcpy(&out[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, static_cast<uint16_t>(channels));
  put32(24, static_cast<uint32_t>(rate));
  put32(28, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) *
                2);  // a 32-bit field; absurd test rates wrap it
  put16(32, static_cast<uint16_t>(channels * 2));
  put16(34, 16);
  std::memcpy(&out[36], "data", 4);
  put32(40, dataSize);
  std::memcpy(&out[44], samples.data(), dataSize);
  return out;
}

// Before any audio, the three Vorbis header packets are flushed so that they sit on pages of their
// own.
Bytes encodeOgg(const std::vector<int16_t>& samples, int channels, int rate) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  auto append = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&os, &page)) append();

  // Integer division drops a trailing partial frame.
  size_t frames = samples.size() / channels;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // Up to 1024 frames at a time are split into one float buffer per channel and scaled by
    // 1/32768. Once every frame is in, wrote(0) marks the end of input; this makes libvorbis
    // finish its last packets, and the loop stops on the page that carries the end-of-stream flag.
    size_t chunk = std::min<size_t>(1024, frames - done);
    if (chunk == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
      for (size_t i = 0; i < chunk; ++i) {
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      done += chunk;
    }
    // Each block goes through analysis and the bitrate manager, and pages are appended as soon as
    // the stream fills one.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          append();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Teardown runs in the reverse order of setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace pitvane::media
