/*
 * Checks the converter's shared helpers: file size text and digit grouping, the checker brush that
 * fills boxes in a raster context, the private temporary folder, the SWF player probe, the
 * numbered web pages, the file system wrappers and the About dialog. Tests that open pages install
 * a recording desktop through a scoped install, so addresses land in a list instead of reaching
 * the shell. File tests work in a scratch folder whose files ScratchFiles makes at a given size.
 * The dialog test runs under Gui, which fetches the shared QApplication first.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "converter/common/FileSystem.h"
#include "converter/common/Values.h"
#include "converter/common/WebSite.h"
#include "converter/common/frmAbout.h"
#include "converter/common/mMisc.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ShellFakes.h"
#include "platform/swf/SwfMovie.h"
#include "tests/platform/swf/SwfTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Fixture for tests that build widgets; SetUpTestSuite fetches the shared QApplication once before
// the suite's first test, since Qt widgets cannot be constructed without one.
class Gui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = &TestApp();
  }
  static inline QApplication* app_ = nullptr;
};

struct ScratchFiles : ::Scratch {
  using ::Scratch::Scratch;
  // A (sparse) file of `size` bytes.
  std::string File(const std::string& name, std::uintmax_t size) const {
    fs::path p = path / name;
    // The empty file has to exist first because resize_file fails on a missing path; the resize
    // then extends it to the asked size without writing any bytes.
    std::ofstream(p).close();
    fs::resize_file(p, size);
    return p.string();
  }
};

// One row of the size table: the byte count passed in and the exact text expected back.
struct SizeCase {
  std::int64_t bytes;
  const char* text;
};

}  // namespace

TEST(FileSizeText, UnitsAndBoundaries) {
  // Counts up to 1,024 stay in bytes; above that they are divided by 1024 and truncated (1025
  // gives 1 KB, 999999 gives 976 KB); above 1,000,000 they are divided by 1048576 and truncated,
  // so 1000001 reads 0 MB and 1234567890 reads 1,177 MB.
  const SizeCase cases[] = {
      {0, "0 bytes"},          {1, "1 bytes"},           {999, "999 bytes"},
      {1024, "1,024 bytes"},   {1025, "1 KB"},           {2047, "1 KB"},
      {999999, "976 KB"},      {1000000, "976 KB"},      {1000001, "0 MB"},
      {1048575, "0 MB"},       {1048576, "1 MB"},        {5000000, "4 MB"},
      {1234567890, "1,177 MB"}, {3221225472LL, "3,072 MB"},
  };
  // The streamed byte count names the failing row.
  for (const SizeCase& c : cases) EXPECT_EQ(Values::FileSizeText(c.bytes, ","), c.text) << c.bytes;
}

// The separator is passed as text, so a multi-byte one such as the narrow no-break space goes in
// whole between each group of three digits.
TEST(FileSizeText, GroupsThousandsItself) {
  EXPECT_EQ(Values::GroupThousands(0, ","), "0");
  EXPECT_EQ(Values::GroupThousands(100, ","), "100");
  EXPECT_EQ(Values::GroupThousands(1000, "."), "1.000");
  EXPECT_EQ(Values::GroupThousands(1234567, ","), "1,234,567");
  EXPECT_EQ(Values::GroupThousands(123456789012LL, "\u202F"), "123\u202F456\u202F789\u202F012");
}

// The one-argument overload reads the size from disk and takes the separator from the default
// QLocale; the old default is saved and put back so later tests see the same locale.
TEST(FileSizeText, ReadsTheFileAndTheLocalesSeparator) {
  ScratchFiles dir("filesize");
  QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(Values::FileSizeText(dir.File("a", 1024)), "1,024 bytes");
  EXPECT_EQ(Values::FileSizeText(dir.File("b", 1025)), "1 KB");
  EXPECT_EQ(Values::FileSizeText(dir.File("c", 5000000)), "4 MB");
  // A missing path and a folder both give 0 bytes rather than an error.
  EXPECT_EQ(Values::FileSizeText((dir.path / "missing").string()), "0 bytes");
  EXPECT_EQ(Values::FileSizeText(dir.path.string()), "0 bytes");  // a folder is no file
  // Spanish would not group four digits; the text groups every three whatever the locale.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(Values::FileSizeText(dir.File("d", 1024)), "1.024 bytes");
  QLocale::setDefault(saved);
}

TEST(CheckerBrush, OnePixelCheckerAlignedToTheContextsCorner) {
  raster::DC* dc = raster::createMemoryDC();
  raster::Bitmap* bitmap = raster::createCompatibleBitmap(20, 12);
  dc->selectBitmap(bitmap);
  const raster::Color text = raster::rgb(255, 0, 0), back = raster::rgb(0, 0, 255);
  dc->setTextColor(text);
  dc->setBkColor(back);
  dc->setBrushOrigin({3, 1});  // FillBox puts the origin back to the corner
  mMisc::CreateCheckerBrush();
  ASSERT_NE(mMisc::CheckerBrush(), nullptr);
  // Colour -1 fills with the checker brush and other colours fill solid; the right and bottom
  // edges are exclusive, so (0,0,3,12) covers columns 0 to 2.
  mMisc::FillBox(dc, 3, 5, 20, 12, -1);
  mMisc::FillBox(dc, 0, 0, 3, 12, 0);  // black
  mMisc::FillBox(dc, 3, 0, 20, 5, raster::rgb(10, 20, 30));
  // The bitmap stores each pixel as four bytes, blue first, so bytes 2, 1 and 0 rebuild the
  // colour.
  auto at = [&](int x, int y) {
    const std::uint8_t* p = bitmap->row(y) + x * 4;
    return raster::rgb(p[2], p[1], p[0]);
  };
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      // Left columns are black and top rows solid; below, cells whose coordinates sum to an even
      // number show the background colour and odd ones the text colour, so (3,5) is blue and (4,5)
      // is red.
      raster::Color expected = x < 3 ? 0 : y < 5 ? raster::rgb(10, 20, 30) : (x + y) % 2 == 0 ? back : text;
      ASSERT_EQ(at(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(dc->brushOrigin(), (raster::Point{0, 0}));
  // Deleting the brush leaves the accessor null, so it can be created again.
  mMisc::DeleteCheckerBrush();
  EXPECT_EQ(mMisc::CheckerBrush(), nullptr);
  raster::deleteObject(dc);
  raster::deleteObject(bitmap);
}

// TempPath hands out the shell's private temp folder with a trailing slash, open to its owner
// alone (mode 0700); RemoveTempPath deletes it even with a file still inside.
TEST(ValuesTempPath, IsThePrivateFolder) {
  std::string path = Values::TempPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path, shell::PrivateTempFolder());
  EXPECT_EQ(path.back(), '/');
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ofstream(path + "tmp001.swf") << "x";
  Values::RemoveTempPath();
  EXPECT_FALSE(fs::exists(path));
}

// The upgrade notice comes exactly when the SWF player cannot show what FFmpeg writes.
TEST(FlashInstalled, AnswersWhetherTheSwfPlayerShowsAMovie) {
  // FFmpeg writes a one-second 64x48 test pattern at 5 frames a second as an SWF movie; an empty
  // path means it could not.
  const std::string path = swftest::ffmpegMovie("-f lavfi -i testsrc2=size=64x48:rate=5 -t 1");
  ASSERT_FALSE(path.empty());
  swf::SwfMovie movie;
  // The movie counts as shown only when it loads and also yields a picture.
  const bool shows = movie.load(path) && movie.picture() != nullptr;
  EXPECT_TRUE(shows);  // this build links the decoder of FFmpeg's SWF video
  EXPECT_EQ(Values::FlashInstalled(), shows);
  // FlashInstalled reads this variable on each call, so setting and then unsetting it flips the
  // answer within one process.
  setenv("KESTRAVA_NO_SWF_PLAYER", "1", 1);  // a build without it
  EXPECT_FALSE(Values::FlashInstalled());
  unsetenv("KESTRAVA_NO_SWF_PLAYER");
  EXPECT_TRUE(Values::FlashInstalled());
}

// Seven page numbers are tried and exactly five addresses are recorded in call order, the same
// other/ page twice; PageAddress gives an empty string for 0 and 255.
TEST(WebSite, OpensTheFivePagesByNumber) {
  shell::RecordingDesktop desktop;
  shell::ScopedInstall<shell::Desktop> installed(desktop);
  for (int page = 0; page <= 6; ++page) WebSite::OpenWebPage(std::uint8_t(page));
  const std::string home = WebSite::PageAddress(1);
  ASSERT_FALSE(home.empty());
  // The home address ends in a slash so the subpage paths append to it directly.
  EXPECT_EQ(home.back(), '/');
  const std::vector<std::string> expected = {
      home, home + "other/tamberlo.html", home + "uninstall/tamberlo.html", home + "other/tamberlo.html",
      WebSite::PageAddress(5)};
  EXPECT_EQ(desktop.urls, expected);
  EXPECT_TRUE(WebSite::PageAddress(5).ends_with("/flashplayer/"));
  EXPECT_EQ(WebSite::PageAddress(0), "");
  EXPECT_EQ(WebSite::PageAddress(255), "");
}

// GetSize gives -1 for a missing file; MoveFile refuses an existing target, while CopyFile
// overwrites only when its last argument is true.
TEST(FileSystemModule, NamesMovesAndDeletes) {
  ScratchFiles dir("filesystem");
  std::string a = dir.File("tmp001.swf", 10), b = (dir.path / "tmp001.tmp").string();
  EXPECT_EQ(FileSystem::GetFileName(a), "tmp001.swf");
  EXPECT_EQ(FileSystem::GetSize(a), 10);
  EXPECT_EQ(FileSystem::GetSize(b), -1);
  EXPECT_TRUE(FileSystem::MoveFile(a, b));
  EXPECT_FALSE(FileSystem::FileExists(a));
  std::string c = dir.File("other", 3);
  EXPECT_FALSE(FileSystem::MoveFile(c, b));  // the target exists
  EXPECT_TRUE(FileSystem::CopyFile(c, b, true));
  EXPECT_EQ(FileSystem::GetSize(b), 3);
  EXPECT_FALSE(FileSystem::CopyFile(b, c, false));
  EXPECT_TRUE(FileSystem::DeleteFile(b));
  EXPECT_TRUE(FileSystem::DeleteFile(b));  // a missing file is no error
  EXPECT_FALSE(FileSystem::GetTypeName("clip.avi").empty());
}

// A type the desktop does not know reads as the shell's form: the extension in capitals
// and " File".
TEST(FileSystemModule, TypeNamesFallBackToTheExtension) {
  // Only the text after the last dot of the file name counts, in capitals, so archive.tar.dat
  // reads DAT and the dot in the folder v.d is ignored.
  const std::pair<const char*, const char*> unknown[] = {
      {"/v/clip.dat", "DAT File"}, {"/v/clip.xvid", "XVID File"}, {"/v/clip.m1v", "M1V File"},
      {"/v/clip.Mpa", "MPA File"}, {"/v/archive.tar.dat", "DAT File"}, {"/v/no-extension", "File"},
      {"/v.d/no-extension", "File"},
  };
  for (auto [path, type] : unknown) EXPECT_EQ(FileSystem::GetTypeName(path), type) << path;
  // Known video types must come from the desktop's own names, not the fallback form.
  for (const char* known : {"/v/clip.avi", "/v/clip.mpg", "/v/clip.wmv"}) {
    const std::string type = FileSystem::GetTypeName(known);
    EXPECT_FALSE(type.empty()) << known;
    EXPECT_FALSE(type.ends_with(" File")) << known << ": " << type;
  }
}

// VersionText joins major and minor with a dot unpadded, so minor 10 prints as 2.10.
TEST_F(Gui, AboutBoxShowsTheVersionAndOpensTheHomePage) {
  EXPECT_EQ(frmAbout::VersionText(1, 5), QStringLiteral("Version 1.5"));
  EXPECT_EQ(frmAbout::VersionText(2, 10), QStringLiteral("Version 2.10"));
  shell::RecordingDesktop desktop;
  shell::ScopedInstall<shell::Desktop> installed(desktop);
  frmAbout about(nullptr, 1, 5);
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version 1.5"));
  EXPECT_EQ(about.Label1->text(), QStringLiteral("Kestrava"));
  EXPECT_TRUE(about.Label1->font().bold() && about.Label1->font().italic());
  EXPECT_EQ(about.Lbl_SiteAddress->text().toStdString(), WebSite::PageAddress(1));
  EXPECT_TRUE(about.Lbl_SiteAddress->font().underline());
  EXPECT_EQ(about.Cmd_OK->text(), QStringLiteral("OK"));
  // The dialog offers neither a minimise nor a maximise button.
  EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  about.show();
  // A press and a release inside the address label act as a click, which opens the home page
  // through the recording desktop.
  QPointF inside(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, inside, about.Lbl_SiteAddress->mapToGlobal(inside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, inside, about.Lbl_SiteAddress->mapToGlobal(inside),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(about.Lbl_SiteAddress, &press);
  QApplication::sendEvent(about.Lbl_SiteAddress, &release);
  EXPECT_EQ(desktop.urls, std::vector<std::string>{WebSite::PageAddress(1)});
  // OK hides the dialog and ends it with the Accepted result.
  about.Cmd_OK->click();
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}
