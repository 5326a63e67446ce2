/*
 * Supplies the private temp folder, digit grouping, the file size text shown in the information
 * panes, and the Flash availability check. A probe can replace that check.
 */
#include "converter/common/Values.h"

#include <QLocale>
#include <filesystem>
#include <system_error>

#include "platform/shell/Folders.h"
#include "platform/swf/SwfAvailable.h"

namespace Values {
namespace {

// A function-local static holds the probe; while it is empty, FlashInstalled falls back to the
// player check.
std::function<bool()>& FlashProbe() {
  static std::function<bool()> probe;
  return probe;
}

}  // namespace

std::string TempPath() { return shell::PrivateTempFolder(); }

void RemoveTempPath() { shell::RemovePrivateTempFolder(); }

// Inserts the separator wherever the remaining digit count is a multiple of three: 1234567 with
// "," gives "1,234,567". For a negative number the sign is stripped first and put back afterwards.
std::string GroupThousands(std::int64_t n, const std::string& thousandsSeparator) {
  std::string digits = std::to_string(n);
  const bool negative = n < 0;
  if (negative) digits.erase(0, 1);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += thousandsSeparator;
    grouped += digits[i];
  }
  return negative ? "-" + grouped : grouped;
}

// The KB range ends below 1,000,000 while a MB divides by 1,048,576, so 1,000,001 bytes
// read "0 MB"; exactly 1,000,000 bytes stays in KB. Counts of 2 GiB and more keep going
// in MB.
std::string FileSizeText(std::int64_t bytes, const std::string& thousandsSeparator) {
  // 1024 gives "1,024 bytes", and 2048 gives "2 KB", because the division truncates.
  if (bytes <= 1024) return GroupThousands(bytes, thousandsSeparator) + " bytes";
  if (bytes <= 1000000) return GroupThousands(bytes / 1024, thousandsSeparator) + " KB";
  return GroupThousands(bytes / 1048576, thousandsSeparator) + " MB";
}

std::string FileSizeText(const std::string& path) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A missing or unreadable file reads as 0, that is "0 bytes".
  std::int64_t bytes = ec ? 0 : std::int64_t(size);
  return FileSizeText(bytes, QLocale().groupSeparator().toStdString());
}

bool FlashInstalled() {
  const std::function<bool()>& probe = FlashProbe();
  return probe ? probe() : swf::swfPlayerAvailable();
}

// Passing an empty function restores the default check.
void SetFlashProbe(std::function<bool()> probe) { FlashProbe() = std::move(probe); }

}  // namespace Values
