/*
 * SkinFramework only stores its arguments, while ImageStore loads bitmaps, makes the magenta key
 * colour transparent and keeps each picture in a map keyed by id and image type. SharedImageStore
 * gives the one process-wide store.
 */
#include "platform/skin/Skin.h"

#include <filesystem>
#include <system_error>

namespace skin {
namespace {

constexpr QRgb SeeThrough = qRgb(255, 0, 255);

QImage WithSeeThrough(const QImage& loaded) {
  QImage image = loaded.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0x00FFFFFF) == (SeeThrough & 0x00FFFFFF)) row[x] = 0;
  }
  return image;
}

}  // namespace

bool SkinFramework::LoadSkinFile(const std::string& path, const std::string& iniFileName) {
  path_ = path;
  ini_ = iniFileName;
  std::error_code ec;
  // With ec, a failing check returns false instead of throwing.
  return std::filesystem::exists(path, ec);
}

bool ImageStore::LoadImageFile(const std::string& path, int id, int imageType) {
  const int ids[] = {id};
  return LoadImageFile(path, std::span<const int>(ids), imageType);
}

bool ImageStore::LoadImageFile(const std::string& path, std::span<const int> ids, int imageType) {
  QImage loaded(QString::fromStdString(path));
  if (loaded.isNull() || ids.empty()) return false;
  QImage image = WithSeeThrough(loaded);
  // Example: a 100-pixel strip for 3 ids gives a width of 33, and the last pixel column is
  // dropped. A strip narrower than the id count gives 0 and fails.
  int width = image.width() / int(ids.size());
  if (width <= 0) return false;
  for (std::size_t i = 0; i < ids.size(); ++i)
    images_[{ids[i], imageType}] = image.copy(int(i) * width, 0, width, image.height());
  return true;
}

QPixmap ImageStore::GetPixmap(int id, int imageType) const {
  auto it = images_.find({id, imageType});
  return it == images_.end() ? QPixmap() : QPixmap::fromImage(it->second);
}

QIcon ImageStore::GetImage(int id, int imageType) const {
  QPixmap pixmap = GetPixmap(id, imageType);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

ImageStore& SharedImageStore() {
  static ImageStore store;
  return store;
}

}  // namespace skin
