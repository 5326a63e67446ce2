// cPal8bpp: one palette of up to 256 colours for 8-bit images, its builders (greys,
// EGA, halftone cube, web-safe, octree-optimal) and the nearest-colour look-up.
//
// The look-ups search the logical palette, a snapshot of the table taken by
// BuildLogicalPalette; writing Entries or a channel changes only the table, so the
// look-ups keep finding what the last build saw until the palette is built again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/dib/cDIB.h"

// The logical palette behind hPal: the first Entries colours that the look-ups search.
struct LogicalPalette {
  std::int16_t Entries = 0;
  std::array<RGBQUAD, 256> Colors{};
};

// One octree node. Sums are 64-bit so that a large sample cannot overflow them.
struct OctreeNode {
  bool IsLeaf = false;
  bool InReduceList = false;
  std::int64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
  std::int32_t PixelCount = 0;
  // Child index = red bit + 2 * green bit + 4 * blue bit; 0 = none.
  std::array<std::int32_t, 8> Child{};
  std::int32_t NextNode = 0;
};

class cPal8bpp {
 public:
  static constexpr int MaxEntries = 256;
  static constexpr int MaxTreeLevels = 8;

  // Destroy, then a zeroed 256-entry table with InitialEntries (kept within 0..256).
  void Initialize(std::int16_t InitialEntries);
  void BuildLogicalPalette();
  void Destroy();

  // The table from a byte array of four-byte entries (blue, green, red, reserved); at
  // most 256 entries are taken. The logical palette is not rebuilt.
  void SetPalette(const std::vector<std::uint8_t>& Palette);
  // Entries * 4 bytes of the table.
  void GetPalette(std::vector<std::uint8_t>& Palette) const;

  void ClosestColor(std::uint8_t r, std::uint8_t G, std::uint8_t B, std::uint8_t& cR, std::uint8_t& cG,
                    std::uint8_t& cb) const;
  void ClosestIndex(std::uint8_t r, std::uint8_t G, std::uint8_t B, std::uint8_t& Index) const;

  bool isGreyscale() const;

  // GreyLevels 0: 2 greys, 1: 16, 2: 256. Returns false (nothing changes) for another level.
  bool CreateGreyScale(int GreyLevels);
  void CreateEGA();
  // HalftoneLevels 0..4: 2 to 6 values per channel. Returns false (nothing changes) otherwise.
  bool CreateHalftone(int HalftoneLevels);
  void CreateWebsafe();
  // An octree palette of at most nColors (at most 256) entries from a 32-bit image.
  // Returns false and leaves the palette as it was for another depth or for nLevels
  // outside 1..8.
  bool CreateOptimal(const cDIB& oDIB32, int nColors, int nLevels, float RWeight, float GWeight, float BWeight);

  // Entry 0 of the table; null before the first Initialize.
  RGBQUAD* lpPalette() { return table_.empty() ? nullptr : table_.data(); }
  const RGBQUAD* lpPalette() const { return table_.empty() ? nullptr : table_.data(); }
  // The logical palette; null when none was built.
  const LogicalPalette* hPal() const { return logical_ ? &*logical_ : nullptr; }

  std::int16_t Entries() const { return entries_; }
  // Kept within 1..256; the logical palette is not rebuilt.
  void Entries(std::int16_t New_Entries);

  // Red, green or blue of one entry; 0 (reads) or nothing (writes) without a table.
  std::uint8_t rgbR(std::uint8_t PalEntry) const { return table_.empty() ? 0 : table_[PalEntry].red; }
  std::uint8_t rgbG(std::uint8_t PalEntry) const { return table_.empty() ? 0 : table_[PalEntry].green; }
  std::uint8_t rgbB(std::uint8_t PalEntry) const { return table_.empty() ? 0 : table_[PalEntry].blue; }
  void rgbR(std::uint8_t PalEntry, std::uint8_t v);
  void rgbG(std::uint8_t PalEntry, std::uint8_t v);
  void rgbB(std::uint8_t PalEntry, std::uint8_t v);

  // The octree of the last CreateOptimal (node 1 the root; slot 0 unused).
  const std::vector<OctreeNode>& Nodes() const { return nodes_; }
  std::int32_t NodeCount() const { return nodeCount_; }

 private:
  struct Box {
    std::uint8_t lo[3] = {0, 0, 0};
    std::uint8_t hi[3] = {255, 255, 255};
  };

  std::uint8_t NearestIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  void SetEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void SetDarkEGA(int first);
  void SetBrightEGA(int first);

  void ResetTree(int nLevels, float RWeight, float GWeight, float BWeight);
  void AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  bool ReduceTree();
  void ReleaseNode(std::int32_t n);
  std::int32_t AllocNode();
  void FillFromLeaves();

  std::int16_t entries_ = 0;
  std::vector<RGBQUAD> table_;  // 256 entries from the first Initialize until Destroy
  std::optional<LogicalPalette> logical_;

  std::vector<OctreeNode> nodes_;
  std::int32_t nodeCount_ = 0;
  std::uint8_t treeLevels_ = 0;
  std::int32_t freeNodeList_ = 0;
  std::int32_t leafCount_ = 0;
  std::array<std::int32_t, MaxTreeLevels + 1> reduceLists_{};  // levels 1..8
  float weights_[3] = {1.0f, 1.0f, 1.0f};                        // red, green, blue
};
