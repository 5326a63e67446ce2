// The single-image GIF writer, byte for byte: every case is held in a golden file, its
// structure is checked where the bytes are spelled out, and giflib reads every file back.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gifeditor/core/mGIFSave.h"
#include "tests/imaging/gif/lzw_test_decoder.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as empty. A missing golden file therefore fails the
// comparison instead of stopping the test.
Bytes ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The file is opened for output without append, so any earlier content is replaced.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An 8-bit image of w x h whose pixel (x, y) is value(x, y), with a palette of `entries`
// entries (entry i: 3i, 5i, 7i modulo 256; black and white for two entries).
struct Image8 {
  cDIB dib;
  cPal8bpp pal;
  Image8(int entries, int w, int h, const std::function<int(int, int)>& value) {
    Bytes table;
    // Each entry takes four bytes with the last one 0. The uint8_t casts wrap, so entry 40 gets 7
    // x 40 = 280, stored as 24. With two entries, v makes the entries 0 and 255 in all three
    // bytes.
    for (int i = 0; i < entries; ++i) {
      const int v = entries == 2 ? 255 * i : 0;
      table.insert(table.end(), {std::uint8_t(entries == 2 ? v : 7 * i), std::uint8_t(entries == 2 ? v : 5 * i),
                                 std::uint8_t(entries == 2 ? v : 3 * i), 0});
    }
    pal.SetPalette(table);
    // Rows are addressed through BytesPerScanline because a row may hold more bytes than its
    // width. Pixels are only written if Create succeeded.
    if (dib.Create(w, h, 8))
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dib.lpBits()[y * dib.BytesPerScanline() + x] = std::uint8_t(value(x, y));
  }
  int Pixel(int x, int y) const { return dib.lpBits()[y * dib.BytesPerScanline() + x]; }
};

struct Case {
  const char* name;
  int entries, width, height;
  // A negative value means no transparent entry; the round-trip test expects a control extension
  // exactly when this is 0 or more.
  std::int16_t transparent;
  bool interlaced;
  std::string comment;
  std::function<int(int, int)> value;
};

// 255 characters fill one GIF sub-block exactly, since a sub-block's length byte holds at most
// 255.
const std::string k255(255, 'c');

// Seeded noise over 256 entries that fills the code table several times. Every fourth
// pixel or so repeats the one before and some are 0, so that strings of one value and
// the pair of zeros (the key that ends a probe) take slots of the hash.
std::function<int(int, int)> Noise(int width, int height) {
  // The shared vector lives in the returned function, so the noise stays valid after Noise returns
  // and copies of the Case share it.
  auto pixels = std::make_shared<std::vector<int>>();
  // A fixed seed gives the same pixels on every run; the golden file depends on that.
  std::mt19937 rng(20240611);
  for (int k = 0; k < width * height; ++k) {
    const std::uint32_t r = rng();
    // A remainder of 0 by 4 repeats the previous pixel (except for the first pixel), and a
    // remainder of 1 by 16 gives 0. These two cannot overlap, because a remainder of 1 by 16 is 1
    // by 4. Every other pixel takes the top byte, 0 to 255.
    pixels->push_back(k > 0 && r % 4 == 0 ? pixels->back() : r % 16 == 1 ? 0 : int(r >> 24));
  }
  return [pixels, width](int x, int y) { return (*pixels)[std::size_t(y * width + x)]; };
}

std::vector<Case> Cases() {
  // For example, with 5 entries the pixel (1, 1) is (7 + 3 + 1) % 5 = 1.
  auto mixed = [](int entries) { return [entries](int x, int y) { return (7 * x + 3 * y + x * y) % entries; }; };
  auto byRow = [](int, int y) { return y; };
  // Tests take cases by position as well as by name, so index 0, 1 and 6 must stay where they are.
  return {
      {"black_white_2x2", 2, 2, 2, -1, false, "", [](int x, int y) { return (x + y) % 2; }},
      {"five_entries", 5, 7, 3, -1, false, "", mixed(5)},
      {"halftone_216", 216, 40, 30, -1, false, "", mixed(216)},
      {"transparent_7", 16, 9, 5, 7, false, "", mixed(16)},
      {"comment", 16, 9, 5, -1, false, "Made with Sorvik", mixed(16)},
      {"comment_transparent", 16, 9, 5, 3, false, "Made with Sorvik", mixed(16)},
      {"comment_255", 4, 3, 3, -1, false, k255, mixed(4)},
      {"interlaced_10", 16, 3, 10, -1, true, "", byRow},
      {"interlaced_4", 16, 3, 4, -1, true, "", byRow},
      {"noise_256", 256, 160, 120, -1, false, "", Noise(160, 120)},
  };
}

Case Named(const std::string& name) {
  for (const Case& c : Cases())
    if (c.name == name) return c;
  // A name not in the list gives a value-initialised Case.
  return {};
}

class GifSave : public ::testing::Test {
 protected:
  Scratch dir{"gifsave"};

  // Writes the case and compares the file with its golden file.
  Bytes Save(const Case& c, const Image8& image) {
    const fs::path out = dir.path / (std::string(c.name) + ".gif");
    EXPECT_TRUE(mGIFSave::SaveGIF(out.string(), image.dib, image.pal, c.transparent, c.interlaced, c.comment));
    const Bytes bytes = ReadFile(out);
    const fs::path golden = fs::path(KESTRAVA_EDITOR_FIXTURES) / (std::string(c.name) + ".gif");
    if (std::getenv("KESTRAVA_WRITE_GOLDEN")) WriteFile(golden, bytes);
    EXPECT_EQ(bytes, ReadFile(golden)) << "golden file " << golden;
    return bytes;
  }
};

// giflib's view of a file, de-interlaced.
struct GiflibRead {
  GifFileType* gif = nullptr;
  explicit GiflibRead(const Bytes& bytes) : data(bytes) {
    int error = 0;
    // The reader passes itself as user data. Input then serves reads from data, which is already
    // initialised when the constructor body runs.
    gif = DGifOpen(this, &Input, &error);
    // If the slurp fails, the file is closed at once and gif is left null; the tests check for
    // null.
    if (gif && DGifSlurp(gif) != GIF_OK) {
      DGifCloseFile(gif, &error);
      gif = nullptr;
    }
  }
  ~GiflibRead() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
  static int Input(GifFileType* g, GifByteType* to, int n) {
    auto* self = static_cast<GiflibRead*>(g->UserData);
    // Copies at most what is left after at, so at the end it returns fewer bytes than asked for,
    // or 0.
    const int k = std::min(n, int(self->data.size() - self->at));
    std::copy_n(self->data.begin() + std::ptrdiff_t(self->at), k, to);
    self->at += std::size_t(k);
    return k;
  }
  Bytes data;
  std::size_t at = 0;
};

TEST_F(GifSave, EveryCaseIsItsGoldenFileAndGiflibReadsItBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Image8 image(c.entries, c.width, c.height, c.value);
    const Bytes bytes = Save(c, image);
    GiflibRead read(bytes);
    ASSERT_NE(read.gif, nullptr);
    GifFileType* g = read.gif;
    const int bits = mGIFSave::TableBits(c.entries);
    EXPECT_EQ(g->SWidth, c.width);
    EXPECT_EQ(g->SHeight, c.height);
    ASSERT_EQ(g->ImageCount, 1);
    ASSERT_NE(g->SColorMap, nullptr);
    // The table is rounded up to 1 << bits colours. Five entries, for example, give 8 colours of
    // which the last 3 must be black.
    EXPECT_EQ(g->SColorMap->ColorCount, 1 << bits);
    for (int i = 0; i < (1 << bits); ++i) {
      const GifColorType& col = g->SColorMap->Colors[i];
      const bool used = i < c.entries;
      EXPECT_EQ(col.Red, used ? image.pal.rgbR(std::uint8_t(i)) : 0) << i;
      EXPECT_EQ(col.Green, used ? image.pal.rgbG(std::uint8_t(i)) : 0) << i;
      EXPECT_EQ(col.Blue, used ? image.pal.rgbB(std::uint8_t(i)) : 0) << i;
    }
    const SavedImage& frame = g->SavedImages[0];
    EXPECT_EQ(bool(frame.ImageDesc.Interlace), c.interlaced);
    // The colours live only in the global table; the image has no local one.
    EXPECT_EQ(frame.ImageDesc.ColorMap, nullptr);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(frame.RasterBits[y * c.width + x], image.Pixel(x, y)) << x << "," << y;
    GraphicsControlBlock gcb{};
    // A control block counts only if it names a transparent entry.
    const bool hasControl = DGifSavedExtensionToGCB(g, 0, &gcb) == GIF_OK && gcb.TransparentColor != NO_TRANSPARENT_COLOR;
    EXPECT_EQ(hasControl, c.transparent >= 0);
    if (hasControl) {
      EXPECT_EQ(gcb.TransparentColor, c.transparent);
    }
    std::string comment;
    // The comment's sub-blocks are joined so the whole text can be compared with the case.
    for (int i = 0; i < frame.ExtensionBlockCount; ++i)
      if (frame.ExtensionBlocks[i].Function == COMMENT_EXT_FUNC_CODE)
        comment.append(reinterpret_cast<const char*>(frame.ExtensionBlocks[i].Bytes),
                       std::size_t(frame.ExtensionBlocks[i].ByteCount));
    EXPECT_EQ(comment, c.comment);
  }
}

TEST_F(GifSave, TwoByTwoBlackAndWhiteIsTheSpelledOutFile) {
  const Case c = Cases()[0];
  const Bytes bytes = Save(c, Image8(c.entries, c.width, c.height, c.value));
  // With two entries the minimum code size is still 2, the smallest a GIF allows.
  const Bytes expected = {'G', 'I', 'F', '8', '7', 'a', 0x02, 0x00, 0x02, 0x00, 0xF0, 0x00, 0x00,  // screen
                          0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,                                       // table
                          0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,              // descriptor
                          0x02,                                                                    // code size
                          0x03, 0x44, 0x02, 0x05,  // clear, 0, 1, 1, 0 (4 bits), end
                          0x00, 0x3B};
  EXPECT_EQ(bytes, expected);
}

// Where the structure of a file is spelled out: its packed bytes, its table, its
// extensions and its code size.
TEST_F(GifSave, HeaderTablesAndExtensionsFollowTheEntriesAndOptions) {
  const struct {
    const char* name;
    const char* version;
    std::uint8_t screenPacked, imagePacked, codeSize;
    std::size_t tableBytes;
    Bytes extensions;  // between the table and the image separator
  } cases[] = {
      {"five_entries", "87a", 0xF2, 0x02, 3, 24, {}},
      {"halftone_216", "87a", 0xF7, 0x07, 8, 768, {}},
      {"transparent_7", "89a", 0xF3, 0x03, 4, 48, {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x07, 0x00}},
      {"comment", "89a", 0xF3, 0x03, 4, 48, {0x21, 0xFE, 16, 'M', 'a', 'd', 'e', ' ', 'w', 'i', 't', 'h', ' ', 'S', 'o', 'r', 'v', 'i', 'k', 0x00}},
      {"comment_transparent", "89a", 0xF3, 0x03, 4, 48,
       {0x21, 0xFE, 16, 'M', 'a', 'd', 'e', ' ', 'w', 'i', 't', 'h', ' ', 'S', 'o', 'r', 'v', 'i', 'k', 0x00,
        0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00}},
      {"interlaced_10", "87a", 0xF3, 0x43, 4, 48, {}},
      {"interlaced_4", "87a", 0xF3, 0x43, 4, 48, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Case c = Named(k.name);
    const Image8 image(c.entries, c.width, c.height, c.value);
    const Bytes b = Save(c, image);
    // The file must reach past the 13 bytes of header and screen descriptor, the table, the
    // extensions, the 10-byte image descriptor and the code-size byte.
    ASSERT_GT(b.size(), 13 + k.tableBytes + k.extensions.size() + 11);
    EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 6), k.version);
    EXPECT_EQ(b[10], k.screenPacked);
    const std::size_t afterTable = 13 + k.tableBytes;
    // Table bytes past the used entries must be zero.
    for (std::size_t i = 13 + 3 * std::size_t(c.entries); i < afterTable; ++i) EXPECT_EQ(b[i], 0) << "table byte " << i;
    EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(afterTable), b.begin() + std::ptrdiff_t(afterTable + k.extensions.size())),
              k.extensions);
    const std::size_t descriptor = afterTable + k.extensions.size();
    EXPECT_EQ(b[descriptor], 0x2C);
    EXPECT_EQ(b[descriptor + 9], k.imagePacked);
    // The image descriptor's packed field sits at offset 9 and the LZW minimum code size follows
    // it at offset 10.
    EXPECT_EQ(b[descriptor + 10], k.codeSize);
    // A 0 ends the last data sub-block, and 0x3B ends the file.
    EXPECT_EQ(b[b.size() - 2], 0x00);
    EXPECT_EQ(b.back(), 0x3B);
  }
}

// The noisy picture fills the string table again and again. Each time the data code that
// finds it full (after the 3838 that gave out codes 258 to 4095) is followed by a clear
// code, so clear codes stand 3840 codes apart; between them the codes grow to 12 bits.
TEST_F(GifSave, ANoisyPictureRestartsTheFullCodeTableSeveralTimes) {
  const Case c = Named("noise_256");
  const Image8 image(c.entries, c.width, c.height, c.value);
  const Bytes b = Save(c, image);
  // 13 header bytes, a 768-byte table for 256 entries and a 10-byte descriptor with no extensions
  // before it.
  const std::size_t codeSize = 13 + 768 + 10;
  ASSERT_GT(b.size(), codeSize + 1);
  ASSERT_EQ(b[codeSize], 8);
  const Bytes blocks(b.begin() + std::ptrdiff_t(codeSize + 1), b.end());
  // The sub-block lengths are stripped and the LZW stream is decoded with 8-bit roots. The decoder
  // reports each code, its width in bits and the pixels.
  const auto d = lzwtest::Decode(lzwtest::JoinSubBlocks(blocks, nullptr), 8);
  ASSERT_TRUE(d.has_value());
  std::vector<std::size_t> clears;
  for (std::size_t k = 0; k < d->codes.size(); ++k)
    if (d->codes[k] == 256) clears.push_back(k);
  ASSERT_GE(clears.size(), 4u);
  EXPECT_EQ(clears[0], 0u);
  for (std::size_t k = 1; k < clears.size(); ++k) {
    EXPECT_EQ(clears[k] - clears[k - 1], 3840u) << "clear code " << k;
    // The code just before each clear was read at the full 12 bits.
    EXPECT_EQ(d->widths[clears[k] - 1], 12) << "clear code " << k;
  }
  Bytes pixels;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) pixels.push_back(std::uint8_t(image.Pixel(x, y)));
  // The picture is not interlaced, so the decoded pixels follow the rows in order.
  EXPECT_EQ(d->pixels, pixels);
}

TEST_F(GifSave, ACommentOf255CharactersIsOneSubBlock) {
  const Case c = Cases()[6];
  const Bytes b = Save(c, Image8(c.entries, c.width, c.height, c.value));
  // The comment extension comes directly after the table, at 13 + 12 = 25, with no control
  // extension because the case has no transparency.
  const std::size_t at = 13 + 12;  // 4 entries: a table of 12 bytes
  ASSERT_GT(b.size(), at + 259);
  EXPECT_EQ(b[at], 0x21);
  EXPECT_EQ(b[at + 1], 0xFE);
  EXPECT_EQ(b[at + 2], 255);
  EXPECT_EQ(std::string(b.begin() + std::ptrdiff_t(at + 3), b.begin() + std::ptrdiff_t(at + 258)), k255);
  // One sub-block holds all 255 characters: its terminator follows, and then the image separator.
  EXPECT_EQ(b[at + 258], 0x00);
  EXPECT_EQ(b[at + 259], 0x2C);
}

// The rows as the file stores them, read without giflib's de-interlacing.
std::vector<int> StoredRowOrder(const Bytes& bytes) {
  // Only the reader's Input callback and its buffer are used here; the file is opened again below
  // with the new bytes.
  GiflibRead reader({});
  reader.data = bytes;
  int error = 0;
  GifFileType* g = DGifOpen(&reader, &GiflibRead::Input, &error);
  std::vector<int> rows;
  GifRecordType type;
  while (g && DGifGetRecordType(g, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(g) != GIF_OK) break;
      std::vector<GifPixelType> line(std::size_t(g->Image.Width));
      for (int y = 0; y < g->Image.Height; ++y) {
        // DGifGetLine hands back rows in the order they are stored. Because each pixel holds its
        // row number, the first pixel of a line names that row.
        if (DGifGetLine(g, line.data(), g->Image.Width) != GIF_OK) break;
        rows.push_back(line[0]);
      }
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(g, &code, &ext) != GIF_OK) break;
      // The loop reads every sub-block of the extension until giflib sets ext to null, so the next
      // record type is read from the right place.
      while (ext && DGifGetExtensionNext(g, &ext) == GIF_OK) {
      }
    }
  }
  if (g) DGifCloseFile(g, &error);
  return rows;
}

TEST_F(GifSave, InterlacedRowsGoInTheFourPassOrderAtEveryHeight) {
  const struct {
    int height;
    std::vector<int> order;
  } cases[] = {
      {1, {0}}, {2, {0, 1}}, {3, {0, 2, 1}}, {4, {0, 2, 1, 3}}, {5, {0, 4, 2, 1, 3}},
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const Image8 image(16, 3, c.height, [](int, int y) { return y; });
    const fs::path out = dir.path / "rows.gif";
    ASSERT_TRUE(mGIFSave::SaveGIF(out.string(), image.dib, image.pal, -1, true, ""));
    const Bytes bytes = ReadFile(out);
    // The 16-entry table takes 48 bytes, so this is the descriptor's packed byte.
    EXPECT_EQ(bytes[13 + 48 + 9], 0x43);  // the interlace bit with it
    EXPECT_EQ(StoredRowOrder(bytes), c.order);
    GiflibRead read(bytes);
    ASSERT_NE(read.gif, nullptr);
    // After giflib's de-interlacing, every row is back in its place.
    for (int y = 0; y < c.height; ++y) EXPECT_EQ(read.gif->SavedImages[0].RasterBits[y * 3], y);
  }
}

TEST_F(GifSave, AnExistingFileIsReplacedNotAppendedTo) {
  const fs::path out = dir.path / "old.gif";
  // The old file is longer than the new one, so any leftover tail would break the exact match with
  // the golden file below.
  WriteFile(out, Bytes(5000, 0xAB));
  const Case c = Cases()[1];
  const Image8 image(c.entries, c.width, c.height, c.value);
  ASSERT_TRUE(mGIFSave::SaveGIF(out.string(), image.dib, image.pal, -1, false, ""));
  const fs::path golden = fs::path(KESTRAVA_EDITOR_FIXTURES) / "five_entries.gif";
  EXPECT_EQ(ReadFile(out), ReadFile(golden));
}

std::vector<fs::path> Entries(const fs::path& d) {
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename());
  return names;
}

// A target whose file cannot take the whole picture (here: a file size limit) keeps the
// old file as it was, and no partial file is left beside it.
TEST_F(GifSave, AFailedSaveLeavesTheOldFileAndNoPartialFile) {
  const fs::path out = dir.path / "keep.gif";
  const Bytes old(100, 0x5A);
  WriteFile(out, old);
  // Hashed pixels of 300 x 300 do not compress to anything close to 4096 bytes.
  const Image8 noise(256, 300, 300, [](int x, int y) { return int((x * 2654435761u ^ y * 40503u) >> 7) & 255; });
  // Ignoring SIGXFSZ turns a write past the size limit into an error instead of the end of the
  // process.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. It is set back before any check, so the files read and written
  // afterwards are not limited.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool result = mGIFSave::SaveGIF(out.string(), noise.dib, noise.pal, -1, false, "");
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(result);
  EXPECT_EQ(ReadFile(out), old);
  // Only the old file is in the folder; nothing was left from the failed write.
  EXPECT_EQ(Entries(dir.path), std::vector<fs::path>{"keep.gif"});
  // A folder that does not exist: nothing at all.
  EXPECT_FALSE(mGIFSave::SaveGIF((dir.path / "none" / "x.gif").string(), noise.dib, noise.pal, -1, false, ""));
}

TEST_F(GifSave, PicturesItCannotStoreAreRefusedBeforeAnyFile) {
  const fs::path out = dir.path / "refused.gif";
  WriteFile(out, Bytes{1, 2, 3});
  // 65536 does not fit in the 16-bit width or height fields of a GIF.
  Image8 wide(4, 65536, 1, [](int x, int) { return x % 4; });
  Image8 high(4, 1, 65536, [](int, int y) { return y % 4; });
  Image8 oneEntry(1, 4, 4, [](int, int) { return 0; });
  Image8 trueColour(4, 2, 2, [](int, int) { return 0; });
  // Rebuilt as 32 bits per pixel after its palette was set, so only the depth is wrong.
  trueColour.dib.Create(2, 2, 32);
  const struct {
    const char* what;
    const Image8& image;
  } cases[] = {{"65536 wide", wide}, {"65536 high", high}, {"one entry", oneEntry}, {"32 bpp", trueColour}};
  for (const auto& c : cases) {
    EXPECT_FALSE(mGIFSave::SaveGIF(out.string(), c.image.dib, c.image.pal, -1, false, "")) << c.what;
    // The file keeps its three bytes, so the checks happen before the target is touched.
    EXPECT_EQ(ReadFile(out), (Bytes{1, 2, 3})) << c.what;
  }
  // 65535, the largest value of a 16-bit field, is accepted.
  const Image8 widest(4, 65535, 1, [](int x, int) { return x % 4; });
  EXPECT_TRUE(mGIFSave::SaveGIF(out.string(), widest.dib, widest.pal, -1, false, ""));
  GiflibRead read(ReadFile(out));
  ASSERT_NE(read.gif, nullptr);
  EXPECT_EQ(read.gif->SWidth, 65535);
}

// Longer than one sub-block can hold: the whole comment still reaches the file.
TEST_F(GifSave, ALongerCommentIsWrittenWhole) {
  for (std::size_t length : {256u, 300u, 600u}) {
    SCOPED_TRACE(length);
    std::string comment;
    // The letters a to z repeat, so a piece of the comment that is lost or duplicated changes the
    // text.
    for (std::size_t i = 0; i < length; ++i) comment.push_back(char('a' + i % 26));
    const Image8 image(4, 3, 3, [](int x, int y) { return (x + y) % 4; });
    const fs::path out = dir.path / "long.gif";
    ASSERT_TRUE(mGIFSave::SaveGIF(out.string(), image.dib, image.pal, -1, false, comment));
    GiflibRead read(ReadFile(out));
    ASSERT_NE(read.gif, nullptr);
    std::string back;
    const SavedImage& frame = read.gif->SavedImages[0];
    // giflib reports every sub-block after the first as a continuation block, so both kinds are
    // collected.
    for (int i = 0; i < frame.ExtensionBlockCount; ++i)
      if (frame.ExtensionBlocks[i].Function == COMMENT_EXT_FUNC_CODE ||
          frame.ExtensionBlocks[i].Function == CONTINUE_EXT_FUNC_CODE)
        back.append(reinterpret_cast<const char*>(frame.ExtensionBlocks[i].Bytes),
                    std::size_t(frame.ExtensionBlocks[i].ByteCount));
    EXPECT_EQ(back, comment);
  }
}

TEST(AnsiText, OneByteACharacterOfCodePage1252) {
  const struct {
    std::string utf8, ansi;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xE2\x82\xAC 5", "\x80 5"},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", "\x93quoted\x94"},
      {"\xE6\xBC\xA2", "?"},
      {"\xF0\x9F\x98\x80!", "?!"},
      {"bad \xFF byte", "bad ? byte"},
  };
  // One byte per character of code page 1252. A character the code page lacks becomes one '?'
  // whether it takes three or four UTF-8 bytes, and so does a byte that starts no valid sequence.
  for (const auto& c : cases) EXPECT_EQ(mGIFSave::AnsiText(c.utf8), c.ansi) << c.utf8;
}

}  // namespace
