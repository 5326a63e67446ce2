/*
 * Holds the bag as name-value pairs found by exact name. An overwrite keeps the entry's first
 * position, and a name never written reads as the caller's default.
 */
#include "repair/progressbar/PropertyBag.h"

#include <algorithm>

void PropertyBag::WriteProperty(const std::string& name, const Value& value, const Value& defaultValue) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
  // Variants of different kinds never compare equal, so such a write is kept.
  if (value == defaultValue) {
    if (it != entries_.end()) entries_.erase(it);
    return;
  }
  if (it != entries_.end()) {
    it->second = value;
  } else {
    entries_.emplace_back(name, value);
  }
}

PropertyBag::Value PropertyBag::ReadProperty(const std::string& name, const Value& defaultValue) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
  return it != entries_.end() ? it->second : defaultValue;
}

std::vector<std::string> PropertyBag::Names() const {
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.first);
  return names;
}
