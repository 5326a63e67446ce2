// FileSystem: the file facts and moves the converter asks for (names, type names, sizes,
// delete, move, copy). Every call reports failure by its result and never throws.
#pragma once

#include <cstdint>
#include <string>

namespace FileSystem {

// The name without its folder: "/a/b/clip.avi" gives "clip.avi".
std::string GetFileName(const std::string& path);
// The desktop's description of the file's type, from its extension ("AVI video"); for a
// type the desktop does not know, the extension in capitals and " File" ("DAT File").
std::string GetTypeName(const std::string& path);
// Bytes; -1 when the file cannot be found or read.
std::int64_t GetSize(const std::string& path);
bool FileExists(const std::string& path);
// A missing file is no error (true).
bool DeleteFile(const std::string& path);
// Fails when `to` exists already.
bool MoveFile(const std::string& from, const std::string& to);
bool CopyFile(const std::string& from, const std::string& to, bool overwrite);

}  // namespace FileSystem
