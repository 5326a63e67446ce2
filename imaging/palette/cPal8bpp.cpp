/*
 * Builds and queries an 8-bit palette, either from fixed schemes (grey, EGA, halftone, websafe) or
 * by octree quantization of a 32-bit image. table_ always holds MaxEntries RGBQUAD slots, of which
 * entries_ are in use. Nearest-colour lookups read logical_, a snapshot that BuildLogicalPalette
 * takes from the table; every builder ends by taking it, while Initialize and SetPalette leave it
 * cleared. The octree runs ResetTree, then AddColor for each pixel with ReduceTree whenever the
 * leaves exceed the wanted count, and finally FillFromLeaves. Its nodes live in a vector and refer
 * to each other by index, with 0 meaning none.
 */
#include "imaging/palette/cPal8bpp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/common/Rounding.h"

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// The two columns of the EGA colours, dark then bright.
constexpr Rgb kDarkEGA[8] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192}};
constexpr Rgb kBrightEGA[8] = {{128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Index 0 means no child, end of list or empty free list, so slot 0 is never a node and the vector
// holds one slot more than this.
constexpr int kInitialNodeSlots = 50;

std::uint8_t AverageOf(std::int64_t sum, std::int32_t count) {
  return std::uint8_t(imaging::DivRoundHalfEven(sum, count));
}

}  // namespace

// ---- table and logical palette ----

void cPal8bpp::Initialize(std::int16_t InitialEntries) {
  // Destroy clears the logical palette, so lookups give 0 until BuildLogicalPalette runs again.
  Destroy();
  entries_ = std::clamp<std::int16_t>(InitialEntries, 0, MaxEntries);
  // Every slot exists and is zeroed whatever the count, so builders may write any index below
  // MaxEntries and entries they skip stay black.
  table_.assign(MaxEntries, RGBQUAD{});
}

void cPal8bpp::BuildLogicalPalette() {
  logical_.reset();
  if (table_.empty()) return;
  LogicalPalette pal;
  pal.Entries = entries_;
  // The whole table is copied, entries past entries_ included; only the first Entries are
  // searched.
  std::copy(table_.begin(), table_.end(), pal.Colors.begin());
  logical_ = pal;
}

void cPal8bpp::Destroy() {
  entries_ = 0;
  table_ = {};
  logical_.reset();
}

void cPal8bpp::SetPalette(const std::vector<std::uint8_t>& Palette) {
  // Four bytes per entry, in RGBQUAD field order; the bytes of a partial entry are ignored (10
  // bytes give 2 entries).
  const int n = int(std::min<std::size_t>(Palette.size() / 4, MaxEntries));
  // The logical palette stays cleared after SetPalette.
  Initialize(std::int16_t(n));
  if (n > 0) std::memcpy(table_.data(), Palette.data(), std::size_t(n) * 4);
}

void cPal8bpp::GetPalette(std::vector<std::uint8_t>& Palette) const {
  const std::size_t bytes = table_.empty() ? 0 : std::size_t(entries_) * 4;
  Palette.resize(bytes);
  if (bytes) std::memcpy(Palette.data(), table_.data(), bytes);
}

// Unlike Initialize, which allows 0, this setter keeps at least 1 entry; the logical palette is
// not rebuilt.
void cPal8bpp::Entries(std::int16_t New_Entries) { entries_ = std::clamp<std::int16_t>(New_Entries, 1, MaxEntries); }

void cPal8bpp::rgbR(std::uint8_t PalEntry, std::uint8_t v) {
  if (!table_.empty()) table_[PalEntry].red = v;
}
void cPal8bpp::rgbG(std::uint8_t PalEntry, std::uint8_t v) {
  if (!table_.empty()) table_[PalEntry].green = v;
}
void cPal8bpp::rgbB(std::uint8_t PalEntry, std::uint8_t v) {
  if (!table_.empty()) table_[PalEntry].blue = v;
}

// Least sum of squared differences among the logical palette's entries; the lowest
// index wins a tie. 0 without a logical palette or entries.
std::uint8_t cPal8bpp::NearestIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  if (!logical_) return 0;
  int best = 0;
  // Starts above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is
  // always taken. The strict < keeps the lowest index on a tie. Example: (100, 0, 0) lies 10000
  // from black and 784 from (128, 0, 0), so the latter wins.
  int bestDistance = 1 << 30;
  for (int i = 0; i < logical_->Entries; ++i) {
    const RGBQUAD& c = logical_->Colors[std::size_t(i)];
    const int dr = int(c.red) - r, dg = int(c.green) - g, db = int(c.blue) - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return std::uint8_t(best);
}

void cPal8bpp::ClosestIndex(std::uint8_t r, std::uint8_t G, std::uint8_t B, std::uint8_t& Index) const {
  Index = NearestIndex(r, G, B);
}

void cPal8bpp::ClosestColor(std::uint8_t r, std::uint8_t G, std::uint8_t B, std::uint8_t& cR, std::uint8_t& cG,
                            std::uint8_t& cb) const {
  const std::uint8_t i = NearestIndex(r, G, B);
  cR = rgbR(i);
  cG = rgbG(i);
  cb = rgbB(i);
}

bool cPal8bpp::isGreyscale() const {
  if (entries_ <= 0 || table_.empty()) return false;
  return std::all_of(table_.begin(), table_.begin() + entries_,
                     [](const RGBQUAD& c) { return c.red == c.green && c.green == c.blue; });
}

// ---- fixed builders ----

void cPal8bpp::SetEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // RGBQUAD stores blue, green, red, reserved; index must lie inside the table.
  table_[std::size_t(index)] = RGBQUAD{b, g, r, 0};
}

void cPal8bpp::SetDarkEGA(int first) {
  for (int i = 0; i < 8; ++i) SetEntry(first + i, kDarkEGA[i].r, kDarkEGA[i].g, kDarkEGA[i].b);
}

void cPal8bpp::SetBrightEGA(int first) {
  for (int i = 0; i < 8; ++i) SetEntry(first + i, kBrightEGA[i].r, kBrightEGA[i].g, kBrightEGA[i].b);
}

bool cPal8bpp::CreateGreyScale(int GreyLevels) {
  static constexpr int kEntries[3] = {2, 16, 256};
  static constexpr int kStep[3] = {255, 17, 1};
  if (GreyLevels < 0 || GreyLevels > 2) return false;
  Initialize(0);
  entries_ = std::int16_t(kEntries[GreyLevels]);
  const int step = kStep[GreyLevels];
  // Level 0 gives 0 and 255; level 1 gives 0, 17, ..., 255 (255 / 17 = 15, so 16 entries); level 2
  // gives all 256 greys.
  for (int i = 0; i <= 255 / step; ++i) {
    const auto v = std::uint8_t(step * i);
    SetEntry(i, v, v, v);
  }
  BuildLogicalPalette();
  return true;
}

void cPal8bpp::CreateEGA() {
  Initialize(0);
  entries_ = 16;
  SetDarkEGA(0);
  SetBrightEGA(8);
  BuildLogicalPalette();
}

bool cPal8bpp::CreateHalftone(int HalftoneLevels) {
  static constexpr int kStep[5] = {256, 128, 85, 64, 51};
  if (HalftoneLevels < 0 || HalftoneLevels > 4) return false;
  Initialize(0);
  const int step = kStep[HalftoneLevels];
  std::uint8_t values[6];
  int n = 0;
  // The loop runs past 255 and clamps 256 to 255. Step 85 gives 0, 85, 170, 255 (64 entries); step
  // 64 gives 0 to 192 plus 255 (125 entries); step 51 gives six values (216 entries), which fills
  // values[6].
  for (int v = 0; v <= 256; v += step) values[n++] = std::uint8_t(std::min(v, 255));
  int index = 0;
  // Red varies fastest, so index = r + n * (g + n * b).
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) SetEntry(index++, values[r], values[g], values[b]);
  entries_ = std::int16_t(index);
  BuildLogicalPalette();
  return true;
}

void cPal8bpp::CreateWebsafe() {
  Initialize(0);
  entries_ = 256;
  SetDarkEGA(0);
  SetBrightEGA(248);
  int index = 8;
  auto isEdge = [](int v) { return v == 0 || v == 255; };
  // The 6 * 6 * 6 = 216 cube colours minus the 8 corners leave 208 entries, at indices 8 to 215.
  for (int b = 0; b <= 255; b += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int r = 0; r <= 255; r += 51)
        if (!(isEdge(r) && isEdge(g) && isEdge(b)))  // the eight corners are EGA entries
          SetEntry(index++, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
  // index is 216 here; entry 216 stays black.
  for (int i = 217; i <= 247; ++i) {
    // Greys 8, 16, ..., 248 at indices 217 to 247.
    const auto v = std::uint8_t((i - 216) * 8);
    SetEntry(i, v, v, v);
  }
  BuildLogicalPalette();
}

// ---- octree ----

bool cPal8bpp::CreateOptimal(const cDIB& oDIB32, int nColors, int nLevels, float RWeight, float GWeight,
                             float BWeight) {
  if (oDIB32.BPP() != 32 || !oDIB32.lpBits()) return false;
  if (nLevels < 1 || nLevels > MaxTreeLevels) return false;
  nColors = std::min(nColors, MaxEntries);

  ResetTree(nLevels, RWeight, GWeight, BWeight);
  BitsView2D32 view;
  MapBits32bpp(view, oDIB32);
  for (std::int32_t y = 0; y < view.rows; ++y) {
    const Pixel32* row = view.row(y);
    for (std::int32_t x = 0; x < view.columns; ++x) {
      AddColor(row[x].red, row[x].green, row[x].blue);
      // Reducing after every pixel keeps the tree small. When ReduceTree finds nothing to merge,
      // more leaves than nColors remain; with nLevels 1 that can be up to 8.
      while (leafCount_ > nColors)
        if (!ReduceTree()) break;
    }
  }
  view.reset();
  FillFromLeaves();
  return true;
}

void cPal8bpp::ResetTree(int nLevels, float RWeight, float GWeight, float BWeight) {
  weights_[0] = RWeight;
  weights_[1] = GWeight;
  weights_[2] = BWeight;
  // Node 1 is the root, at level 0; its children are at level 1.
  nodes_.assign(kInitialNodeSlots + 1, OctreeNode{});
  reduceLists_.fill(0);
  treeLevels_ = std::uint8_t(nLevels);
  nodeCount_ = 1;
  freeNodeList_ = 0;
  leafCount_ = 0;
}

void cPal8bpp::AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::uint8_t value[3] = {red, green, blue};
  Box box;
  std::int32_t node = 1;
  for (int level = 1;; ++level) {
    int childIndex = 0;
    for (int c = 0; c < 3; ++c) {
      // Each level halves the box along every channel. Channel c sets bit c of the child index
      // (red 1, green 2, blue 4). The weighted value is compared, so a weight above 1 pushes a
      // channel toward the upper halves. For a box of 0 to 255 the mid is 127.5, rounded.
      const auto mid = std::uint8_t(imaging::DivRoundHalfEven(box.lo[c] + box.hi[c], 2));
      const float weighted = float(value[c]) * weights_[c];
      if (weighted > float(mid)) {
        childIndex |= 1 << c;
        box.lo[c] = mid;
      } else {
        box.hi[c] = mid;
      }
    }

    std::int32_t child = nodes_[std::size_t(node)].Child[std::size_t(childIndex)];
    if (child == 0) {
      child = AllocNode();  // may grow nodes_: index afresh below
      OctreeNode& parent = nodes_[std::size_t(node)];
      parent.Child[std::size_t(childIndex)] = child;
      // On an inner node PixelCount counts the children created; ReduceTree overwrites it with the
      // merged total.
      ++parent.PixelCount;
      OctreeNode& fresh = nodes_[std::size_t(child)];
      // Nodes created at the deepest level are leaves.
      fresh.IsLeaf = (level == treeLevels_);
      fresh.NextNode = 0;
      fresh.RedSum = fresh.GreenSum = fresh.BlueSum = 0;
      fresh.PixelCount = 0;
    }

    OctreeNode& n = nodes_[std::size_t(child)];
    if (n.IsLeaf) {
      // A leaf is counted on its first pixel only; merged leaves already have pixels and stay
      // counted.
      if (n.PixelCount == 0) ++leafCount_;
      ++n.PixelCount;
      n.RedSum += red;
      n.GreenSum += green;
      n.BlueSum += blue;
      return;
    }
    // Each inner node enters its level's list once; the lists are threaded through NextNode,
    // newest first.
    if (!n.InReduceList) {
      n.NextNode = reduceLists_[std::size_t(level)];
      reduceLists_[std::size_t(level)] = child;
      n.InReduceList = true;
    }
    node = child;
  }
}

// Merges the most recently listed branch of the deepest listed level into one leaf.
bool cPal8bpp::ReduceTree() {
  // The deepest non-empty level is taken. All deeper lists are then empty, so every child of the
  // chosen node is a leaf, and each child removed takes one off leafCount_.
  int level = treeLevels_;
  while (level >= 1 && reduceLists_[std::size_t(level)] == 0) --level;
  if (level < 1) return false;

  const std::int32_t n = reduceLists_[std::size_t(level)];
  reduceLists_[std::size_t(level)] = nodes_[std::size_t(n)].NextNode;

  std::int64_t red = 0, green = 0, blue = 0;
  std::int32_t count = 0;
  for (std::int32_t& slot : nodes_[std::size_t(n)].Child) {
    if (slot == 0) continue;
    const OctreeNode& c = nodes_[std::size_t(slot)];
    red += c.RedSum;
    green += c.GreenSum;
    blue += c.BlueSum;
    count += c.PixelCount;
    ReleaseNode(slot);
    --leafCount_;
    slot = 0;
  }
  // The node becomes one leaf, so merging 3 children lowers leafCount_ by 2. The root is never
  // listed, so it is never merged.
  ++leafCount_;
  OctreeNode& merged = nodes_[std::size_t(n)];
  merged.IsLeaf = true;
  merged.RedSum = red;
  merged.GreenSum = green;
  merged.BlueSum = blue;
  merged.PixelCount = count;
  return true;
}

void cPal8bpp::ReleaseNode(std::int32_t n) {
  OctreeNode& node = nodes_[std::size_t(n)];
  // Freed nodes go on a list threaded through NextNode. Their sums are left as they are, because
  // AddColor zeroes them on reuse.
  node.NextNode = freeNodeList_;
  freeNodeList_ = n;
  node.IsLeaf = false;
  node.InReduceList = false;
  --nodeCount_;
}

std::int32_t cPal8bpp::AllocNode() {
  ++nodeCount_;
  if (freeNodeList_ != 0) {
    const std::int32_t n = freeNodeList_;
    OctreeNode& node = nodes_[std::size_t(n)];
    freeNodeList_ = node.NextNode;
    // A reused node may still hold old child indices, so they are cleared.
    node.Child.fill(0);
    return n;
  }
  // With the free list empty, the live nodes fill indices 1 to nodeCount_ - 1, so nodeCount_ is
  // the next unused index.
  const auto slots = std::int32_t(nodes_.size()) - 1;
  if (nodeCount_ > slots) {
    // Grows by about 10%: with 50 slots, the 51st node gives round(56.1) = 56, for a vector of 57.
    const auto grown = std::int32_t(std::nearbyint(double(nodeCount_) * 1.1));
    nodes_.resize(std::size_t(std::max(grown, nodeCount_)) + 1);
  }
  return nodeCount_;
}

// The leaves in ascending node number give the entries.
void cPal8bpp::FillFromLeaves() {
  Initialize(0);
  int n = 0;
  // Freed nodes have IsLeaf false, so only live leaves with pixels become entries, in node-index
  // order.
  for (std::size_t i = 1; i < nodes_.size() && n < MaxEntries; ++i) {
    const OctreeNode& node = nodes_[i];
    if (!node.IsLeaf || node.PixelCount <= 0) continue;
    SetEntry(n++, AverageOf(node.RedSum, node.PixelCount), AverageOf(node.GreenSum, node.PixelCount),
             AverageOf(node.BlueSum, node.PixelCount));
  }
  entries_ = std::int16_t(n);
  BuildLogicalPalette();
}
