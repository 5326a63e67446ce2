// Values: the temporary folder, a file's size as a short text, and whether the SWF
// player can work in this build.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Values {

// The process's private temporary folder, ending with "/"; "" when it cannot be made.
std::string TempPath();
// Removes the temporary folder and everything in it (the main window's unload).
void RemoveTempPath();

// "1,024 bytes", "976 KB", "4 MB": the size of the file at `path` (0 bytes when it cannot
// be read), grouped with the default locale's thousands separator.
std::string FileSizeText(const std::string& path);
// The same for a byte count, with the given separator. Up to 1,024 bytes: bytes; up to
// 1,000,000: whole KB; above: whole MB (1,048,576 bytes each).
std::string FileSizeText(std::int64_t bytes, const std::string& thousandsSeparator);
// Digits grouped by three from the right: 1234567 gives "1,234,567" for ",".
std::string GroupThousands(std::int64_t n, const std::string& thousandsSeparator);

// True when the SWF player can show the movies FFmpeg writes in this build.
bool FlashInstalled();
// Replaces that check (tests make it answer false). An empty function restores it.
void SetFlashProbe(std::function<bool()> probe);

}  // namespace Values
