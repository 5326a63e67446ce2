// The stored properties that a form keeps for a control it hosts: named values in the
// order they were written, each kept only when it differs from its default.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/raster/raster.h"
#include "platform/raster/text.h"

class PropertyBag {
 public:
  // Numbers (colours among them), switches, font objects and pictures; an empty font or
  // picture pointer is "none".
  using Value = std::variant<std::int64_t, bool, raster::FontObjectPtr, raster::PicturePtr>;

  // Keeps `value` under `name`, or drops the entry when `value` equals `defaultValue`.
  void WriteProperty(const std::string& name, const Value& value, const Value& defaultValue);
  // The kept value, or `defaultValue` when there is none.
  Value ReadProperty(const std::string& name, const Value& defaultValue) const;

  // The names kept, in the order they were first written.
  std::vector<std::string> Names() const;

 private:
  std::vector<std::pair<std::string, Value>> entries_;
};
