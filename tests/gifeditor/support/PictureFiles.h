// Picture files written by the editor's tests: bitmap files of any depth, GIF files
// written with giflib, JPEG files written with Qt, and files that are no picture.
#pragma once

#include <gif_lib.h>

#include <QImage>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gifeditor/support/PictureMaking.h"
#include "tests/support/BmpBytes.h"

namespace editortest {

inline bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

// Stored rows, bottom-up as bitmap files keep them, each padded to 4 bytes.
inline std::vector<std::uint8_t> StoredRows(int bpp, const std::vector<std::vector<int>>& rows) {
  const int w = int(rows[0].size());
  const std::size_t stride = std::size_t((w * bpp + 31) / 32 * 4);
  std::vector<std::uint8_t> out;
  for (auto y = rows.size(); y-- > 0;) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < w; ++x) PutValue(row.data(), bpp, std::size_t(x), rows[y][std::size_t(x)]);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A bitmap file of 1, 4 or 8 bits per pixel: `rows` of table indices, top row first.
inline bool WritePalettedBmp(const std::string& path, int bpp, const std::vector<Rgb>& table,
                             const std::vector<std::vector<int>>& rows) {
  testbmp::BmpSpec s;
  s.width = int(rows[0].size());
  s.height = int(rows.size());
  s.bpp = bpp;
  for (const Rgb& c : table) s.table.push_back(Quad(c));
  s.pixels = StoredRows(bpp, rows);
  return WriteBytes(path, testbmp::makeBmp(s));
}

// An RLE8 bitmap file: every row one run of its first value, then one literal pixel.
inline bool WriteRle8Bmp(const std::string& path, const std::vector<Rgb>& table,
                         const std::vector<std::vector<int>>& rows) {
  testbmp::BmpSpec s;
  s.width = int(rows[0].size());
  s.height = int(rows.size());
  s.bpp = 8;
  s.compression = 1;
  for (const Rgb& c : table) s.table.push_back(Quad(c));
  for (auto y = rows.size(); y-- > 0;) {
    const auto& row = rows[y];
    s.pixels.insert(s.pixels.end(), {std::uint8_t(row.size() - 1), std::uint8_t(row[0])});
    s.pixels.insert(s.pixels.end(), {1, std::uint8_t(row.back())});
    s.pixels.insert(s.pixels.end(), {0, 0});
  }
  s.pixels.insert(s.pixels.end(), {0, 1});
  return WriteBytes(path, testbmp::makeBmp(s));
}

// A 24-bit bitmap file whose pixel (x, y) is colour(x, y).
template <class F>
bool WriteTrueColorBmp(const std::string& path, int width, int height, F colour) {
  testbmp::BmpSpec s;
  s.width = width;
  s.height = height;
  s.bpp = 24;
  const std::size_t stride = std::size_t((width * 3 + 3) / 4 * 4);
  for (int y = height; y-- > 0;) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      row[3 * std::size_t(x)] = std::uint8_t(c.b);
      row[3 * std::size_t(x) + 1] = std::uint8_t(c.g);
      row[3 * std::size_t(x) + 2] = std::uint8_t(c.r);
    }
    s.pixels.insert(s.pixels.end(), row.begin(), row.end());
  }
  return WriteBytes(path, testbmp::makeBmp(s));
}

struct GifFrameSpec {
  std::vector<std::vector<int>> rows;
  std::vector<Rgb> localTable;  // empty: the global table
  int transparent = -1;
};

inline ColorMapObject* ColourMap(const std::vector<Rgb>& table) {
  int size = 2;
  while (size < int(table.size())) size *= 2;
  std::vector<GifColorType> colours(std::size_t(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < table.size(); ++i)
    colours[i] = GifColorType{GifByteType(table[i].r), GifByteType(table[i].g), GifByteType(table[i].b)};
  return GifMakeMapObject(size, colours.data());
}

// A GIF file written by giflib: a global table and one image per frame at (0, 0).
inline bool WriteGif(const std::string& path, const std::vector<Rgb>& globalTable,
                     const std::vector<GifFrameSpec>& frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return false;
  const int w = int(frames[0].rows[0].size()), h = int(frames[0].rows.size());
  ColorMapObject* global = ColourMap(globalTable);
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, global) == GIF_OK;
  for (const GifFrameSpec& f : frames) {
    if (f.transparent >= 0) {
      GraphicsControlBlock gcb{0, false, 0, f.transparent};
      GifByteType ext[4];
      const size_t n = EGifGCBToExtension(&gcb, ext);
      ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
    }
    ColorMapObject* local = f.localTable.empty() ? nullptr : ColourMap(f.localTable);
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, local) == GIF_OK;
    for (const auto& row : f.rows) {
      std::vector<GifPixelType> line(row.begin(), row.end());
      ok = ok && EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
    if (local) GifFreeMapObject(local);
  }
  GifFreeMapObject(global);
  return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

template <class F>
bool WriteJpeg(const std::string& path, int width, int height, F colour) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  return image.save(QString::fromStdString(path), "JPEG", 100);
}

// The start of a placeable Windows metafile and of an enhanced metafile.
inline bool WriteWmf(const std::string& path) {
  std::vector<std::uint8_t> b = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x10, 0, 0x60, 0, 0, 0, 0, 0, 0, 0};
  b.resize(64, 0);
  return WriteBytes(path, b);
}
inline bool WriteEmf(const std::string& path) {
  std::vector<std::uint8_t> b(88, 0);
  b[0] = 1;
  b[40] = ' ';
  b[41] = 'E';
  b[42] = 'M';
  b[43] = 'F';
  return WriteBytes(path, b);
}

}  // namespace editortest
