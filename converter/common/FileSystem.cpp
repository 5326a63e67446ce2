/*
 * Wraps std::filesystem and Qt's MIME database in calls that report through their results. Each
 * filesystem call takes an error_code, so failures come back as false or -1 instead of exceptions.
 */
#include "converter/common/FileSystem.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <filesystem>
#include <system_error>

namespace FileSystem {
namespace fs = std::filesystem;

std::string GetFileName(const std::string& path) { return fs::path(path).filename().string(); }

std::string GetTypeName(const std::string& path) {
  const QString file = QString::fromStdString(path);
  const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
  // The match uses only the extension; the file's contents are never read.
  if (!type.isDefault()) return type.comment().toStdString();
  // What the shell calls a type it does not know: "DAT File", or "File" without extension.
  const QString extension = QFileInfo(file).suffix().toUpper();
  return (extension.isEmpty() ? QString("File") : extension + " File").toStdString();
}

std::int64_t GetSize(const std::string& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  return ec ? -1 : std::int64_t(size);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DeleteFile(const std::string& path) {
  std::error_code ec;
  // Removing a file that is not there sets no error, so it counts as success.
  fs::remove(path, ec);
  return !ec;
}

bool MoveFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  // Refuses an existing target, so a move never overwrites.
  if (fs::exists(to, ec) || !fs::exists(from, ec)) return false;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // Another file system: copy, then remove the original.
  if (!fs::copy_file(from, to, ec) || ec) return false;
  fs::remove(from, ec);
  return true;
}

bool CopyFile(const std::string& from, const std::string& to, bool overwrite) {
  std::error_code ec;
  auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  return fs::copy_file(from, to, options, ec) && !ec;
}

}  // namespace FileSystem
