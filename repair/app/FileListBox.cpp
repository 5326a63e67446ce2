/*
 * Lists a folder's plain files whose names match any of a ";"-separated set of case-insensitive
 * wildcard patterns. Setting either the patterns or the folder rebuilds the list at once: Refresh
 * clears it, splits the pattern text, walks the folder once and sorts the matches with LessByName.
 */
#include "repair/app/FileListBox.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

char Folded(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Sorts by case-folded text first. Only names that are equal once folded fall back to byte order,
// so the order stays strict: "A.dll" comes before "a.DLL".
bool LessByName(const std::string& a, const std::string& b) {
  const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                 [](char x, char y) { return Folded(x) < Folded(y); });
  const bool more = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                 [](char x, char y) { return Folded(x) < Folded(y); });
  return less || (!more && a < b);
}

}  // namespace

void FileListBox::Pattern(const std::string& patterns) {
  patterns_ = patterns;
  Refresh();
}

void FileListBox::Path(const std::string& folder) {
  folder_ = folder;
  Refresh();
}

// "?" takes any one character. On a mismatch, the last "*" swallows one more character and
// matching resumes after it. For "ab.dll" against "*.dll", the star takes "", then "a", then "ab",
// and ".dll" matches the rest.
bool FileListBox::Matches(const std::string& name, const std::string& pattern) {
  // Greedy matching with one step back to the last "*".
  std::size_t n = 0, p = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void FileListBox::Refresh() {
  names_.clear();
  if (folder_.empty()) return;
  std::vector<std::string> patterns;
  // Empty pieces such as "a;;b" or a trailing ";" are skipped. An empty pattern text gives no
  // patterns, so nothing matches.
  for (std::size_t from = 0; from <= patterns_.size();) {
    const std::size_t semi = std::min(patterns_.find(';', from), patterns_.size());
    if (semi > from) patterns.push_back(patterns_.substr(from, semi - from));
    from = semi + 1;
  }
  std::error_code ec;
  // An error opening or stepping the folder ends the walk. The names found so far are still sorted
  // and kept.
  for (fs::directory_iterator it(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (name.front() == '.' || !it->is_regular_file(kind)) continue;
    if (std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return Matches(name, p); }))
      names_.push_back(name);
  }
  std::sort(names_.begin(), names_.end(), LessByName);
}
