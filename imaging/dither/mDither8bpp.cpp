#include "imaging/dither/mDither8bpp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/common/Rounding.h"

namespace mDither8bpp {
namespace {

using imaging::DivRoundHalfEven;

// A channel value's share of a lookup slot: its level times the channel's place value
// (1, 6, 36 in the cube; 1, 16, 256 in the inverse colour map). A pixel's slot is the
// sum of its three shares, so the loops add three table entries and look the sum up.
struct ChannelMap {
  std::uint16_t red[256], green[256], blue[256];
};

// One palette mode's maps: [cell] with cell = 4 * (y mod 4) + (x mod 4) for ordered
// dithering, [16] for the nearest level.
struct ModeMaps {
  ChannelMap cell[17];
  static constexpr int Nearest = 16;
};

// Eight 16-bit lanes: two working pixels, blue, green, red and an unused lane each
// (vector extensions of GCC and Clang: SSE2 on x86-64, plain code elsewhere).
typedef std::int16_t Lanes __attribute__((vector_size(16)));
typedef std::uint8_t Bytes8 __attribute__((vector_size(8)));

// The four Floyd-Steinberg shares of one channel's error, placed in that channel's lanes
// of the two working vectors (right | below) and (below right | below left).
struct ShareEntry {
  Lanes rightBelow;
  Lanes belowRightLeft;
};
using ShareTable = std::array<std::array<ShareEntry, 511>, 3>;  // [channel][error + 255]

struct State {
  bool ready = false;
  std::int32_t paletteMode = PaletteHalftone;
  std::int32_t ditherMethod = DitherNone;
  DitherTables tables{};
  ModeMaps halftone{};
  ModeMaps optimal{};
  std::array<std::uint8_t, 216> cubeSlotToIndex{};
  std::array<std::uint8_t, 4096> inverseColorMap{};
  std::array<RGBQUAD, 256> paletteCopy{};
  std::vector<Pixel32> diffusionRows;          // three padded rows of the working copy
  std::array<Pixel32, 4096> diffusionColours{};  // the palette colour of each lookup slot
  ShareTable shares{};
};

State& S() {
  static State state;
  return state;
}

// ---- tables ----

constexpr std::uint8_t kBayerMatrix[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};

std::uint8_t ClampedLevel(int v, int step, int top) {
  return std::uint8_t(std::clamp<std::int64_t>(DivRoundHalfEven(v, step), 0, top));
}

void BuildSpecTables(DitherTables& t) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      t.BayerMatrix[y][x] = kBayerMatrix[y][x];
      t.BayerCube[y][x] = std::uint8_t(DivRoundHalfEven(kBayerMatrix[y][x] * 51, 16));
    }
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r) t.CubeIndex[b][g][r] = std::uint8_t(r + 6 * g + 36 * b);
  for (int v = -51; v <= 280; ++v) t.Clamp51[std::size_t(v + 51)] = ClampedLevel(v, 51, 5);
  for (int v = -8; v <= 262; ++v) t.Clamp17[std::size_t(v + 8)] = ClampedLevel(v, 17, 15);
  for (int e = -255; e <= 255; ++e) {
    const auto i = std::size_t(e + 255);
    t.ErrorTable1[i] = std::int16_t(DivRoundHalfEven(e, 16));
    t.ErrorTable3[i] = std::int16_t(DivRoundHalfEven(3 * e, 16));
    t.ErrorTable5[i] = std::int16_t(DivRoundHalfEven(5 * e, 16));
    t.ErrorTable7[i] = std::int16_t(DivRoundHalfEven(7 * e, 16));
  }
}

// level(v) = clamp(v + offset) read from a clamp table whose index 0 is value `base`.
template <std::size_t N>
void FillChannelMap(ChannelMap& m, const std::array<std::uint8_t, N>& clamp, int base, int offset, int green,
                    int blue) {
  for (int v = 0; v < 256; ++v) {
    const std::uint16_t level = clamp[std::size_t(v + offset - base)];
    m.red[v] = level;
    m.green[v] = std::uint16_t(level * green);
    m.blue[v] = std::uint16_t(level * blue);
  }
}

void BuildModeMaps(State& s) {
  const DitherTables& t = s.tables;
  for (int cell = 0; cell < 16; ++cell) {
    const int y = cell / 4, x = cell % 4;
    // Half a step up, the threshold down: the threshold decides which way a value rounds.
    FillChannelMap(s.halftone.cell[cell], t.Clamp51, -51, 26 - t.BayerCube[y][x], 6, 36);
    FillChannelMap(s.optimal.cell[cell], t.Clamp17, -8, 8 - t.BayerMatrix[y][x], 16, 256);
  }
  FillChannelMap(s.halftone.cell[ModeMaps::Nearest], t.Clamp51, -51, 0, 6, 36);
  FillChannelMap(s.optimal.cell[ModeMaps::Nearest], t.Clamp17, -8, 0, 16, 256);
  for (std::size_t i = 0; i < s.cubeSlotToIndex.size(); ++i) s.cubeSlotToIndex[i] = (&t.CubeIndex[0][0][0])[i];
  for (int c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < 511; ++i) {
      ShareEntry& e = s.shares[std::size_t(c)][i];
      e = ShareEntry{};
      e.rightBelow[c] = t.ErrorTable7[i];
      e.rightBelow[c + 4] = t.ErrorTable5[i];
      e.belowRightLeft[c] = t.ErrorTable1[i];
      e.belowRightLeft[c + 4] = t.ErrorTable3[i];
    }
}

// ---- mapping ----

// Width x Height pixels, rows Stride elements apart.
template <typename T>
struct Rows {
  T* data;
  std::ptrdiff_t stride;
  std::int32_t width, height;
  T* row(std::int32_t y) const { return data + std::ptrdiff_t(y) * stride; }
};
using Rows32 = Rows<const Pixel32>;
using Rows8 = Rows<std::uint8_t>;

struct Road {
  const ChannelMap* maps;  // the Nearest map, or the 16 cells of ordered dithering
  const std::uint8_t* slotToIndex;
  int slots;  // 216 cube slots or 4096 inverse-map slots
};

inline std::uint8_t IndexOf(const ChannelMap& m, const std::uint8_t* slotToIndex, const Pixel32& p) {
  return slotToIndex[m.red[p.red] + m.green[p.green] + m.blue[p.blue]];
}

void MapNearest(const Rows32& src, const Rows8& dst, const Road& road) {
  const ChannelMap& m = road.maps[0];
  for (std::int32_t y = 0; y < src.height; ++y) {
    const Pixel32* in = src.row(y);
    std::uint8_t* out = dst.row(y);
    for (std::int32_t x = 0; x < src.width; ++x) out[x] = IndexOf(m, road.slotToIndex, in[x]);
  }
}

void MapOrdered(const Rows32& src, const Rows8& dst, const Road& road) {
  for (std::int32_t y = 0; y < src.height; ++y) {
    const ChannelMap* cells = road.maps + 4 * (y & 3);
    const Pixel32* in = src.row(y);
    std::uint8_t* out = dst.row(y);
    for (std::int32_t x = 0; x < src.width; ++x) out[x] = IndexOf(cells[x & 3], road.slotToIndex, in[x]);
  }
}

inline Lanes Clamp255(Lanes v) {
  const Lanes zero = {}, top = zero + 255;
  v = v < zero ? zero : v;
  return v > top ? top : v;
}

// A pixel in the low four lanes, the high four 0.
inline Lanes Widen(const Pixel32& p) {
  std::uint64_t word = 0;
  std::memcpy(&word, &p, sizeof p);
  Bytes8 b;
  std::memcpy(&b, &word, sizeof b);
  return __builtin_convertvector(b, Lanes);
}

// The low four lanes of a and of b.
inline Lanes LowLow(Lanes a, Lanes b) { return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11); }
// The low four lanes of a and the high four of b.
inline Lanes LowHigh(Lanes a, Lanes b) { return __builtin_shufflevector(a, b, 0, 1, 2, 3, 12, 13, 14, 15); }

// Stores the pixel of the high four lanes (each 0..255).
inline void StoreHigh(Pixel32& p, Lanes v) {
  const Bytes8 b = __builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3), Bytes8);
  std::memcpy(&p, &b, sizeof p);
}

// The tables of one Floyd-Steinberg pass.
struct Diffuser {
  const ChannelMap& map;
  const std::uint8_t* slotToIndex;
  const Pixel32* slotColours;  // the palette colour of each slot
  const ShareEntry *blue, *green, *red;  // indexed by error -255..255
};

// One row of Floyd-Steinberg over a working copy of the image held in padded rows: `cur`
// (one pixel of padding left, two right) and `below`, the next row, which it completes
// pixel by pixel. The pixel to the right and the three pixels below that the current
// pixel feeds are kept in two vectors, (right | below) and (below right | below left),
// which take the four shares of one channel's error from one table entry. Each share is
// added and clamped on its own, in the order of a plain row-by-row, left-to-right pass.
// An error of 3 or less (summed over the channels) is masked to zero shares, which
// change nothing. Shares that fall outside the image land in the padding.
struct DiffusedRow {
  Pixel32* cur;
  Pixel32* below;
  std::uint8_t* out;
  Lanes current{}, rightBelow{}, belowRightLeft{};

  inline void Start() {
    current = Widen(cur[0]);
    rightBelow = LowLow(Widen(cur[1]), Widen(below[0]));
    belowRightLeft = LowLow(Widen(below[1]), Widen(below[-1]));
  }

  // Needs cur[x + 2] complete; completes below[x - 1].
  inline void Step(const Diffuser& d, std::int32_t x) {
    const int cB = current[0], cG = current[1], cR = current[2];
    const int slot = d.map.blue[cB] + d.map.green[cG] + d.map.red[cR];
    out[x] = d.slotToIndex[slot];
    const Pixel32 q = d.slotColours[slot];
    const int eB = cB - q.blue, eG = cG - q.green, eR = cR - q.red;
    const std::int16_t keep = std::abs(eB) + std::abs(eG) + std::abs(eR) > 3 ? -1 : 0;
    const ShareEntry &b = d.blue[eB], &g = d.green[eG], &r = d.red[eR];
    rightBelow = Clamp255(rightBelow + ((b.rightBelow + g.rightBelow + r.rightBelow) & keep));
    belowRightLeft = Clamp255(belowRightLeft + ((b.belowRightLeft + g.belowRightLeft + r.belowRightLeft) & keep));
    StoreHigh(below[x - 1], belowRightLeft);
    current = rightBelow;
    const Lanes belowHere = rightBelow;
    rightBelow = LowLow(Widen(cur[x + 2]), belowRightLeft);
    belowRightLeft = LowHigh(Widen(below[x + 2]), belowHere);
  }

  // Completes the last pixel of `below`.
  inline void Finish(std::int32_t width) { StoreHigh(below[width - 1], belowRightLeft); }
};

// Rows go in pairs: the lower row of a pair runs three pixels behind the upper one, as
// soon as every pixel it reads is complete, so that the two rows' chains of dependent
// look-ups overlap. Error below the last row lands in a row that is never read.
void MapDiffused(const Rows32& src, const Rows8& dst, const Road& road,
                 const std::array<RGBQUAD, 256>& pal, const ShareTable& shares, std::vector<Pixel32>& rows,
                 std::array<Pixel32, 4096>& slotColours) {
  for (int slot = 0; slot < road.slots; ++slot) {
    const RGBQUAD& q = pal[road.slotToIndex[slot]];
    slotColours[std::size_t(slot)] = Pixel32{q.blue, q.green, q.red, 0};
  }
  const Diffuser d{road.maps[0], road.slotToIndex, slotColours.data(),
                   shares[0].data() + 255, shares[1].data() + 255, shares[2].data() + 255};
  constexpr std::int32_t kLag = 3;

  const std::int32_t width = src.width, height = src.height;
  const std::size_t padded = std::size_t(width) + 3;
  rows.assign(3 * padded, Pixel32{0, 0, 0, 0});
  Pixel32* buffer[3] = {rows.data() + 1, rows.data() + padded + 1, rows.data() + 2 * padded + 1};
  auto load = [&](Pixel32* into, std::int32_t y) {
    if (y < height) std::memcpy(into, src.row(y), std::size_t(width) * sizeof(Pixel32));
  };

  load(buffer[0], 0);
  for (std::int32_t y = 0; y < height; y += 2) {
    Pixel32 *upper = buffer[0], *lower = buffer[1], *next = buffer[2];
    load(lower, y + 1);
    load(next, y + 2);
    DiffusedRow a{upper, lower, dst.row(y)};
    a.Start();
    if (y + 1 < height) {
      DiffusedRow b{lower, next, dst.row(y + 1)};
      for (std::int32_t k = 0; k < width + kLag; ++k) {
        if (k < width) a.Step(d, k);
        if (k == width - 1) a.Finish(width);
        if (k == kLag) b.Start();
        if (k >= kLag) b.Step(d, k - kLag);
      }
      b.Finish(width);
    } else {
      for (std::int32_t x = 0; x < width; ++x) a.Step(d, x);
    }
    buffer[0] = next;
    buffer[1] = upper;
    buffer[2] = lower;
  }
}

// ---- palette ----

bool SamplingValid(const OptimalSampling& s) {
  return s.FitBox >= 1 && s.TreeLevels >= 1 && s.TreeLevels <= cPal8bpp::MaxTreeLevels;
}

void BuildOptimalPalette(const cDIB& oDIB32, cPal8bpp& oPal, const OptimalSampling& sampling) {
  cDIB sample;
  oDIB32.CloneTo(sample);
  int bfx = 0, bfy = 0, bfW = sample.Width(), bfH = sample.Height();
  sample.GetBestFitInfo(sampling.FitBox, sampling.FitBox, bfx, bfy, bfW, bfH, false);
  sample.Resize(bfW, bfH, true);
  oPal.CreateOptimal(sample, 256, sampling.TreeLevels, 1.0f, 1.0f, 1.0f);
  BuildInverseColorMap(oPal);
}

void BuildModePalette(const cDIB& oDIB32, cPal8bpp& oPal, const OptimalSampling& sampling) {
  switch (S().paletteMode) {
    case PaletteHalftone:
      oPal.CreateHalftone(4);
      break;
    case PaletteOptimal:
      BuildOptimalPalette(oDIB32, oPal, sampling);
      break;
    default:
      break;
  }
}

void CopyPalette(const cPal8bpp& oPal, std::array<RGBQUAD, 256>& copy) {
  if (const RGBQUAD* table = oPal.lpPalette())
    std::copy(table, table + copy.size(), copy.begin());
  else
    copy.fill(RGBQUAD{});
}

void SetColorTable(cDIB& oDIB8, const std::array<RGBQUAD, 256>& pal) {
  std::vector<std::uint8_t> bytes(pal.size() * sizeof(RGBQUAD));
  std::memcpy(bytes.data(), pal.data(), bytes.size());
  oDIB8.SetPalette(bytes);
}

// What one reduction maps with: the settings, the palette and its lookup table, and
// the working rows of error diffusion.
struct Mapping {
  std::int32_t paletteMode, ditherMethod;
  const std::uint8_t* inverseColorMap;  // 4096 entries
  const std::array<RGBQUAD, 256>& palette;
  std::vector<Pixel32>& diffusionRows;
  std::array<Pixel32, 4096>& diffusionColours;
};

void Map(const Rows32& src, const Rows8& dst, const Mapping& m) {
  const State& s = S();
  const ModeMaps* maps = nullptr;
  const std::uint8_t* slotToIndex = nullptr;
  int slots = 0;
  if (m.paletteMode == PaletteHalftone) {
    maps = &s.halftone;
    slotToIndex = s.cubeSlotToIndex.data();
    slots = int(s.cubeSlotToIndex.size());
  } else if (m.paletteMode == PaletteOptimal) {
    maps = &s.optimal;
    slotToIndex = m.inverseColorMap;
    slots = 4096;
  } else {
    return;
  }
  const Road nearest{&maps->cell[ModeMaps::Nearest], slotToIndex, slots};
  switch (m.ditherMethod) {
    case DitherNone:
      MapNearest(src, dst, nearest);
      break;
    case DitherOrdered:
      MapOrdered(src, dst, Road{maps->cell, slotToIndex, slots});
      break;
    case DitherFloydSteinberg:
      MapDiffused(src, dst, nearest, m.palette, s.shares, m.diffusionRows, m.diffusionColours);
      break;
    default:
      break;
  }
}

}  // namespace

void InitDitherTables() {
  State& s = S();
  BuildSpecTables(s.tables);
  BuildModeMaps(s);
  s.ready = true;
}

const DitherTables* Tables() { return S().ready ? &S().tables : nullptr; }

void SetPaletteMode(std::int32_t Mode) { S().paletteMode = Mode; }
void SetDitherMethod(std::int32_t Method) { S().ditherMethod = Method; }
std::int32_t PaletteMode() { return S().paletteMode; }
std::int32_t DitherMethod() { return S().ditherMethod; }

void BuildInverseColorMap(const cPal8bpp& oPal) {
  auto& map = S().inverseColorMap;
  for (int b = 0; b < 16; ++b)
    for (int g = 0; g < 16; ++g)
      for (int r = 0; r < 16; ++r)
        oPal.ClosestIndex(std::uint8_t(17 * r), std::uint8_t(17 * g), std::uint8_t(17 * b),
                          map[std::size_t(r + 16 * g + 256 * b)]);
}

const std::array<std::uint8_t, 4096>& InverseColorMap() { return S().inverseColorMap; }

bool DitherTo8bpp(const cDIB& oDIB32, cDIB& oDIB8, cPal8bpp& oPal, bool KeepPalette,
                  const OptimalSampling& Sampling) {
  State& s = S();
  if (!s.ready || oDIB32.BPP() != 32 || !oDIB32.lpBits()) return false;
  if (!KeepPalette && s.paletteMode == PaletteOptimal && !SamplingValid(Sampling)) return false;

  if (!KeepPalette) BuildModePalette(oDIB32, oPal, Sampling);
  CopyPalette(oPal, s.paletteCopy);

  if (!oDIB8.Create(oDIB32.Width(), oDIB32.Height(), 8)) return false;
  SetColorTable(oDIB8, s.paletteCopy);

  const Rows32 src{reinterpret_cast<const Pixel32*>(oDIB32.lpBits()), oDIB32.Width(), oDIB32.Width(), oDIB32.Height()};
  const Rows8 dst{oDIB8.lpBits(), oDIB8.BytesPerScanline(), oDIB8.Width(), oDIB8.Height()};
  Map(src, dst, Mapping{s.paletteMode, s.ditherMethod, s.inverseColorMap.data(), s.paletteCopy, s.diffusionRows,
                        s.diffusionColours});
  return true;
}

PaletteMapper::PaletteMapper(const cPal8bpp& Palette)
    : paletteMode_(S().paletteMode), ditherMethod_(S().ditherMethod), inverseColorMap_(S().inverseColorMap) {
  CopyPalette(Palette, palette_);
}

PaletteMapper::~PaletteMapper() = default;

bool PaletteMapper::Map(const Pixel32* Src, std::ptrdiff_t SrcStride, std::int32_t Width, std::int32_t Height,
                        std::uint8_t* Dst, std::ptrdiff_t DstStride) {
  if (!S().ready || Src == nullptr || Dst == nullptr || Width <= 0 || Height <= 0) return false;
  if (!diffusionColours_) diffusionColours_ = std::make_unique<std::array<Pixel32, 4096>>();
  mDither8bpp::Map(Rows32{Src, SrcStride, Width, Height}, Rows8{Dst, DstStride, Width, Height},
                   Mapping{paletteMode_, ditherMethod_, inverseColorMap_.data(), palette_, diffusionRows_,
                           *diffusionColours_});
  return true;
}

void BuildPalette(const cDIB& oDIB32, cPal8bpp& oPal, const OptimalSampling& Sampling) {
  if (S().paletteMode == PaletteOptimal && (oDIB32.BPP() != 32 || !SamplingValid(Sampling))) return;
  BuildModePalette(oDIB32, oPal, Sampling);
}

std::uint8_t CompactPalette(cDIB& oDIB8, cPal8bpp& oPal) {
  const int entries = oPal.Entries();
  if (oDIB8.BPP() != 8 && oDIB8.hDIB() != nullptr) return 0;
  // Indexed by pixel value, so a value at or above Entries marks a slot that is never kept.
  std::array<bool, 256> used{};
  std::array<std::uint8_t, 256> newToOld{}, oldToNew{};
  BitsView2D8 view;
  MapBits8bpp(view, oDIB8);
  const std::int32_t width = oDIB8.Width();
  for (std::int32_t y = 0; y < view.rows; ++y) {
    const std::uint8_t* row = view.row(y);
    for (std::int32_t x = 0; x < width; ++x) used[row[x]] = true;
  }
  int n = 0;
  for (int j = 0; j < entries; ++j)
    if (used[std::size_t(j)]) {
      newToOld[std::size_t(n)] = std::uint8_t(j);
      oldToNew[std::size_t(j)] = std::uint8_t(n);
      ++n;
    }
  if (n < entries) {
    const int kept = n > 1 ? n : n + 1;  // two entries for one colour, one for no pixels
    const RGBQUAD* old = oPal.lpPalette();
    std::vector<std::uint8_t> table(std::size_t(kept) * 4, 0);
    for (int k = 0; k < kept; ++k) {
      const RGBQUAD& q = old[newToOld[std::size_t(k)]];
      table[4 * std::size_t(k)] = q.blue;
      table[4 * std::size_t(k) + 1] = q.green;
      table[4 * std::size_t(k) + 2] = q.red;
    }
    oPal.SetPalette(table);
    oDIB8.SetPalette(table);
    for (std::int32_t y = 0; y < view.rows; ++y) {
      std::uint8_t* row = view.row(y);
      for (std::int32_t x = 0; x < width; ++x) row[x] = oldToNew[row[x]];
    }
  }
  view.reset();
  return std::uint8_t(entries - oPal.Entries());
}

std::optional<std::uint8_t> GetPixelIndex(const cDIB& oDIB8, std::int32_t x, std::int32_t y) {
  if (oDIB8.BPP() != 8 || !oDIB8.lpBits()) return std::nullopt;
  if (x < 0 || y < 0 || x >= oDIB8.Width() || y >= oDIB8.Height()) return std::nullopt;
  BitsView2D8 view;
  MapBits8bpp(view, oDIB8);
  return view(x, y);
}

}  // namespace mDither8bpp
