// The skin engine and the control suite's shared image list, as the windows use them.
// Skins have no equivalent here: SkinFramework only remembers what it was asked. The image
// list holds the button bitmaps; magenta (255, 0, 255) pixels are see-through.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <map>
#include <span>
#include <string>
#include <utility>

class QWidget;

namespace skin {

class SkinFramework {
 public:
  // Nothing is loaded; true when the file exists (so a caller may tell).
  bool LoadSkinFile(const std::string& path, const std::string& iniFileName);
  void ApplySkinToWindow(QWidget* window) { appliedTo_ = window; }
  int SkinOptions() const { return options_; }
  void SkinOptions(int New_SkinOptions) { options_ = New_SkinOptions; }

  const std::string& LoadedSkinPath() const { return path_; }
  const std::string& LoadedIniFileName() const { return ini_; }
  QWidget* AppliedTo() const { return appliedTo_; }

 private:
  std::string path_, ini_;
  QWidget* appliedTo_ = nullptr;
  int options_ = 0;
};

class ImageStore {
 public:
  // Loads a bitmap file as the image `id` (of kind imageType). False when unreadable.
  bool LoadImageFile(const std::string& path, int id, int imageType = 0);
  // A strip of equal-width images, one per id, left to right.
  bool LoadImageFile(const std::string& path, std::span<const int> ids, int imageType = 0);

  // A null icon or pixmap for an id that was never loaded. Needs a QGuiApplication.
  QIcon GetImage(int id, int imageType = 0) const;
  QPixmap GetPixmap(int id, int imageType = 0) const;
  bool Contains(int id, int imageType = 0) const { return images_.count({id, imageType}) != 0; }
  void Clear() { images_.clear(); }

 private:
  std::map<std::pair<int, int>, QImage> images_;
};

// The one image list that every window of the program shares.
ImageStore& SharedImageStore();

}  // namespace skin
