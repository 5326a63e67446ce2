// The hidden file-list control: the bare names of a folder's ordinary files (not hidden,
// not folders; subfolders are not searched) that match one of its patterns, in name
// order. Patterns are separated by ";" and use "*" and "?"; like the names, they match
// without regard to case, as on the file systems the programs came from.
#pragma once

#include <string>
#include <vector>

class FileListBox {
 public:
  // Each set reads the folder again.
  void Pattern(const std::string& patterns);
  void Path(const std::string& folder);

  int ListCount() const { return static_cast<int>(names_.size()); }
  const std::string& List(int index) const { return names_.at(static_cast<std::size_t>(index)); }

  static bool Matches(const std::string& name, const std::string& pattern);

 private:
  void Refresh();
  std::string patterns_ = "*.*";
  std::string folder_;
  std::vector<std::string> names_;
};
