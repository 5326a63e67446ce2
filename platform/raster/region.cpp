// Regions as disjoint rectangles, combined band by band.
#include <algorithm>
#include <new>
#include <utility>

#include "platform/raster/raster_internal.h"

namespace raster {
namespace {

using Spans = std::vector<std::pair<int, int>>;  // sorted, disjoint [left, right)

// The x spans that `rects` cover on the row y.
Spans spansAt(const std::vector<Rect>& rects, int y) {
  // Collects the [left, right) spans of every rectangle crossing row y and sorts them. It then
  // merges overlapping or touching spans, so (0,5) and (5,8) become (0,8). `covers` depends on the
  // result being sorted and disjoint.
  Spans s;
  for (const Rect& r : rects) {
    if (r.top <= y && y < r.bottom) s.emplace_back(r.left, r.right);
  }
  std::sort(s.begin(), s.end());
  Spans merged;
  for (const auto& span : s) {
    if (!merged.empty() && span.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, span.second);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

// Decides, for one stretch of x, whether the result keeps it, given whether a and b cover it. Copy
// keeps whatever a covers. Values outside the enum keep nothing.
bool keeps(RegionCombine op, bool inA, bool inB) {
  switch (op) {
    case RegionCombine::And: return inA && inB;
    case RegionCombine::Or: return inA || inB;
    case RegionCombine::Xor: return inA != inB;
    case RegionCombine::Diff: return inA && !inB;
    case RegionCombine::Copy: return inA;
  }
  return false;
}

// Finds the last span whose left edge is at or below x by upper_bound on (x, INT32_MAX). For spans
// {(0,5),(10,20)}, x=10 finds (10,20) and is covered; x=7 finds (0,5) and is not, since 7 is not
// below 5.
bool covers(const Spans& s, int x) {
  auto it = std::upper_bound(s.begin(), s.end(), std::make_pair(x, INT32_MAX));
  return it != s.begin() && x < std::prev(it)->second;
}

// Cuts the row at every distinct edge of both inputs. Coverage cannot change inside one piece, so
// testing its left edge decides the whole piece. Example: a={(0,10)}, b={(5,15)}, Xor gives edges
// 0,5,10,15 and keeps [0,5) and [10,15).
Spans combineSpans(const Spans& a, const Spans& b, RegionCombine op) {
  std::vector<int> edges;
  for (const Spans* s : {&a, &b}) {
    for (const auto& [l, r] : *s) {
      edges.push_back(l);
      edges.push_back(r);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  Spans out;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    if (!keeps(op, covers(a, edges[i]), covers(b, edges[i]))) continue;
    // A kept piece that starts where the last output span ends extends that span, so the output
    // stays merged.
    if (!out.empty() && out.back().second == edges[i]) {
      out.back().second = edges[i + 1];
    } else {
      out.emplace_back(edges[i], edges[i + 1]);
    }
  }
  return out;
}

// Cuts the plane at every distinct top and bottom. Inside one band no rectangle starts or ends, so
// the spans sampled on the band's top row hold for all of it.
std::vector<Rect> combineRects(const std::vector<Rect>& a, const std::vector<Rect>& b, RegionCombine op) {
  std::vector<int> bands;
  for (const auto* rects : {&a, &b}) {
    for (const Rect& r : *rects) {
      bands.push_back(r.top);
      bands.push_back(r.bottom);
    }
  }
  std::sort(bands.begin(), bands.end());
  bands.erase(std::unique(bands.begin(), bands.end()), bands.end());

  std::vector<Rect> out;
  Spans previous;
  std::size_t previousFirst = 0;  // where the rectangles of the band above start in `out`
  int previousBottom = 0;
  for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
    const int top = bands[i], bottom = bands[i + 1];
    Spans spans = combineSpans(spansAt(a, top), spansAt(b, top), op);
    // An empty band is never merged. Because an empty band leaves `previous` empty, a later band
    // with spans starts new rectangles.
    if (!spans.empty() && spans == previous && previousBottom == top) {
      // The same spans as the band above: grow those rectangles instead.
      for (std::size_t k = previousFirst; k < out.size(); ++k) out[k].bottom = bottom;
    } else {
      previousFirst = out.size();
      for (const auto& [l, r] : spans) out.push_back(Rect{l, top, r, bottom});
    }
    previous = std::move(spans);
    previousBottom = bottom;
  }
  return out;
}

}  // namespace

// Rectangles are half-open, so a point on the right or bottom edge is outside.
bool Region::contains(int x, int y) const {
  return std::any_of(rects_.begin(), rects_.end(),
                     [x, y](const Rect& r) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; });
}

Region* createRectRegion(const Rect& r) {
  auto* region = new (std::nothrow) Region();
  if (!region) return nullptr;
  // Swapped corners are put in order. An empty rectangle gives a region with no rectangles rather
  // than a null one.
  const Rect normal{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)};
  if (!normal.empty()) RegionAccess::rects(*region).push_back(normal);
  return region;
}

bool combineRegion(Region* dst, const Region* a, const Region* b, RegionCombine op) {
  // Copy alone may be given a null b.
  if (!dst || !a || (!b && op != RegionCombine::Copy)) return false;
  if (op == RegionCombine::Copy) {
    if (dst != a) RegionAccess::rects(*dst) = a->rects();
    return true;
  }
  try {
    // The result is built in full before being assigned, so dst may be a or b. On allocation
    // failure dst keeps its old rectangles.
    RegionAccess::rects(*dst) = combineRects(a->rects(), b->rects(), op);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace raster
