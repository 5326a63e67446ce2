// The registration tests' components (tests/support/components) and the program folder's
// stand-ins, for tests that lay out a scratch program folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace components {

namespace fs = std::filesystem;

// Built by the test's CMake target with KESTRAVA_COMPONENT_DIR defined.
inline fs::path Built(const std::string& variant) {
  return fs::path(KESTRAVA_COMPONENT_DIR) / ("component_" + variant + ".so");
}

// Copies the component `variant` ("marker", "slow", "failing", "no_entry") into `folder`
// as `name`.
inline fs::path Install(const fs::path& folder, const std::string& name, const std::string& variant = "marker") {
  const fs::path to = folder / name;
  fs::copy_file(Built(variant), to, fs::copy_options::overwrite_existing);
  return to;
}

inline fs::path Marker(const fs::path& component) { return fs::path(component.string() + ".registered"); }

// The working folder of every registration of `component`, in the order of the calls.
inline std::vector<std::string> Registrations(const fs::path& component) {
  std::ifstream in(Marker(component));
  std::vector<std::string> folders;
  for (std::string line; std::getline(in, line);) folders.push_back(line);
  return folders;
}

// What the marker holds without its last line end: the working folder of a single
// registration (more than one call leaves more than one line).
inline std::string MarkerText(const fs::path& component) {
  std::ifstream in(Marker(component));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace components
