// mDither8bpp: reduction of a 32-bit cDIB to an 8-bit cDIB with a cPal8bpp palette.
//
// Two settings choose the road: PaletteMode (the 216-colour halftone cube or an octree
// palette of the image) and DitherMethod (nearest colour, 4 x 4 ordered dithering or
// Floyd-Steinberg error diffusion). Every pixel costs table look-ups only; the tables
// are built once by InitDitherTables. The state is module-wide: one reduction at a
// time, on one thread. The palette copy and InverseColorMap belong to the last
// reduction, so that later frames can keep the first frame's palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/dib/cDIB.h"
#include "imaging/palette/cPal8bpp.h"

namespace mDither8bpp {

enum : std::int32_t { PaletteHalftone = 0, PaletteOptimal = 1 };
enum : std::int32_t { DitherNone = 0, DitherOrdered = 1, DitherFloydSteinberg = 2 };

// How the optimal palette is sampled: the image is fitted into FitBox x FitBox pixels
// (never enlarged) and fed to an octree of TreeLevels levels. The converter reduces its
// video frames with the first, the editor its picture with the second.
struct OptimalSampling {
  std::int32_t FitBox;
  std::int32_t TreeLevels;
};
inline constexpr OptimalSampling ConverterSampling{50, 6};
inline constexpr OptimalSampling EditorSampling{150, 8};

// The lookup tables, as InitDitherTables leaves them.
struct DitherTables {
  std::uint8_t BayerMatrix[4][4];  // [y mod 4][x mod 4], thresholds 1..16
  std::uint8_t BayerCube[4][4];    // BayerMatrix * 51 / 16
  std::uint8_t CubeIndex[6][6][6];  // [b][g][r] = r + 6g + 36b
  std::array<std::uint8_t, 280 + 51 + 1> Clamp51;  // v = -51..280 at [v + 51]
  std::array<std::uint8_t, 262 + 8 + 1> Clamp17;   // v = -8..262 at [v + 8]
  std::array<std::int16_t, 511> ErrorTable1;       // e = -255..255 at [e + 255]
  std::array<std::int16_t, 511> ErrorTable3;
  std::array<std::int16_t, 511> ErrorTable5;
  std::array<std::int16_t, 511> ErrorTable7;
};

void InitDitherTables();
// Null until InitDitherTables has run.
const DitherTables* Tables();

void SetPaletteMode(std::int32_t Mode);
void SetDitherMethod(std::int32_t Method);
std::int32_t PaletteMode();
std::int32_t DitherMethod();

// Reduces oDIB32 (32 bpp) into oDIB8, created anew at the same size with all 256
// colour-table entries from oPal's table. Builds oPal from PaletteMode unless
// KeepPalette, which reuses oPal's table and the InverseColorMap of the previous
// reduction as they stand. oDIB32 is never written. Returns false (nothing changes) for
// a source that is not 32 bpp or before InitDitherTables.
bool DitherTo8bpp(const cDIB& oDIB32, cDIB& oDIB8, cPal8bpp& oPal, bool KeepPalette = false,
                  const OptimalSampling& Sampling = ConverterSampling);

// Builds oPal from PaletteMode as DitherTo8bpp does before it maps the pixels (the
// optimal palette from Sampling, with its InverseColorMap); an optimal palette of an image
// that is not 32 bpp leaves oPal as it was.
void BuildPalette(const cDIB& oDIB32, cPal8bpp& oPal, const OptimalSampling& Sampling = ConverterSampling);

// Drops the palette entries that no pixel of the 8-bit image uses and renumbers the pixels
// in place; the kept entries keep their order and every pixel its colour. The palette
// keeps at least two entries (an image of one colour gets the first old entry again as
// its second) and one when the image has no pixels. The image's first colour-table
// entries take the new table. Returns the number of entries removed, modulo 256.
std::uint8_t CompactPalette(cDIB& oDIB8, cPal8bpp& oPal);

// The mapping of DitherTo8bpp with KeepPalette onto a palette made already, taken with the
// PaletteMode, DitherMethod and InverseColorMap of the moment it is made, so that frames
// can be reduced on several threads at once, each with a mapper of its own. Nothing of
// the module may change while any mapper runs (InitDitherTables, the settings).
class PaletteMapper {
 public:
  explicit PaletteMapper(const cPal8bpp& Palette);
  ~PaletteMapper();
  PaletteMapper(const PaletteMapper&) = delete;
  PaletteMapper& operator=(const PaletteMapper&) = delete;

  // Src: Width x Height pixels, rows SrcStride pixels apart; Dst: rows DstStride bytes
  // apart. Gives exactly what DitherTo8bpp gives for the same pixels. False before
  // InitDitherTables or for an empty picture.
  bool Map(const Pixel32* Src, std::ptrdiff_t SrcStride, std::int32_t Width, std::int32_t Height, std::uint8_t* Dst,
           std::ptrdiff_t DstStride);
  // All 256 entries of the palette's table, as DitherTo8bpp gives the 8-bit image.
  const std::array<RGBQUAD, 256>& Table() const { return palette_; }

 private:
  std::int32_t paletteMode_, ditherMethod_;
  std::array<std::uint8_t, 4096> inverseColorMap_;
  std::array<RGBQUAD, 256> palette_{};
  std::vector<Pixel32> diffusionRows_;
  std::unique_ptr<std::array<Pixel32, 4096>> diffusionColours_;
};

// The index of pixel (x, y) of an 8-bit image, y = 0 the top row; none outside the
// image (row padding included) or for an image that is not 8 bpp.
std::optional<std::uint8_t> GetPixelIndex(const cDIB& oDIB8, std::int32_t x, std::int32_t y);

// InverseColorMap slot r + 16g + 256b = oPal's nearest index to (17r, 17g, 17b).
void BuildInverseColorMap(const cPal8bpp& oPal);
const std::array<std::uint8_t, 4096>& InverseColorMap();

}  // namespace mDither8bpp
