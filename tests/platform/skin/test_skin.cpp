/*
 * Tests the skin image store, which keeps bitmaps loaded from files under integer ids, makes
 * magenta see-through and can cut one strip into equal parts across several ids. It also checks
 * the shared store and a SkinFramework that records what it was asked without doing more. Each
 * test writes its bitmaps into a per-process folder under KESTRAVA_TEST_TMP, and TearDown removes
 * that folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "platform/skin/Skin.h"

namespace fs = std::filesystem;

namespace {

// QApplication keeps references to argc and argv, so they live in static storage that outlives it.
int argc = 1;
char arg0[] = "test_skin";
char* argv[] = {arg0, nullptr};

class Skin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Only one QApplication may exist in a process, so one is made only when none exists yet.
    if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
  }
  void SetUp() override {
    dir_ = fs::path(KESTRAVA_TEST_TMP) / ("skin-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  // A 24-bpp bitmap file: left half red, right half green, magenta in the top-left corner.
  std::string Strip(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    // Set last, so the top-left corner is magenta over the red half.
    image.setPixel(0, 0, qRgb(255, 0, 255));
    std::string path = (dir_ / "strip.bmp").string();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    return path;
  }
  static inline QApplication* app_ = nullptr;
  fs::path dir_;
};

}  // namespace

TEST_F(Skin, ImageStoreKeepsBitmapsByIdWithMagentaSeeThrough) {
  skin::ImageStore store;
  ASSERT_TRUE(store.LoadImageFile(Strip(8, 4), 3, 0));
  QImage image = store.GetPixmap(3, 0).toImage();
  ASSERT_EQ(image.size(), QSize(8, 4));
  // The magenta corner becomes fully transparent, while its neighbour stays opaque red.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_FALSE(store.GetImage(3, 0).isNull());
  EXPECT_TRUE(store.GetImage(4, 0).isNull());
  EXPECT_FALSE(store.Contains(3, 1));
}

TEST_F(Skin, ImageStoreSplitsAStripAmongItsIds) {
  skin::ImageStore store;
  const int ids[] = {10, 15};
  // The 8-pixel-wide strip is shared between two ids, giving two 4 × 4 pieces. 10 gets the red
  // left half and 15 the green right half.
  ASSERT_TRUE(store.LoadImageFile(Strip(8, 4), ids));
  EXPECT_EQ(store.GetPixmap(10).toImage().pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(store.GetPixmap(15).toImage().pixel(2, 2), qRgb(0, 255, 0));
  EXPECT_EQ(store.GetPixmap(15).size(), QSize(4, 4));
}

TEST_F(Skin, MissingFileLoadsNothing) {
  skin::ImageStore store;
  EXPECT_FALSE(store.LoadImageFile((dir_ / "img_none.bmp").string(), 1));
  EXPECT_FALSE(store.Contains(1));
  // SharedImageStore hands back the same object on every call.
  EXPECT_EQ(&skin::SharedImageStore(), &skin::SharedImageStore());
}

TEST_F(Skin, SkinFrameworkOnlyRemembers) {
  skin::SkinFramework framework;
  QWidget window;
  // The skin file does not exist, so loading fails, yet the path is still recorded. The window and
  // the option bits are only stored and handed back.
  EXPECT_FALSE(framework.LoadSkinFile((dir_ / "Office2007.cjstyles").string(), ""));
  framework.ApplySkinToWindow(&window);
  framework.SkinOptions(framework.SkinOptions() | 1);
  EXPECT_EQ(framework.SkinOptions(), 1);
  EXPECT_EQ(framework.AppliedTo(), &window);
  EXPECT_EQ(framework.LoadedSkinPath(), (dir_ / "Office2007.cjstyles").string());
}
