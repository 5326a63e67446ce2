// The help file both programs open: built into the program folder from the pages in
// common/help/chm, read back here with the CHM library.
#include <chm_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "common/help/HelpShow.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ShellFakes.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuilt = fs::path(KESTRAVA_PROGRAM_DIR) / "Help.chm";
const fs::path kSources = KESTRAVA_HELP_SOURCES;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every object of a CHM file, by its path inside it ("/index.html").
class Chm {
 public:
  // Opening and enumerating happen together: collect adds every object's path to objects_. If
  // chm_open fails, file_ is null and the set stays empty.
  explicit Chm(const fs::path& file) : file_(chm_open(file.c_str())) {
    if (file_) chm_enumerate(file_, CHM_ENUMERATE_ALL, &Chm::collect, this);
  }
  ~Chm() {
    if (file_) chm_close(file_);
  }
  bool open() const { return file_ != nullptr; }
  const std::set<std::string>& objects() const { return objects_; }
  // The object's bytes, decompressed; empty when it is not there.
  std::string read(const std::string& path) {
    chmUnitInfo unit;
    if (!file_ || chm_resolve_object(file_, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS) return {};
    std::string bytes(std::size_t(unit.length), '\0');
    const LONGINT64 got =
        chm_retrieve_object(file_, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0, LONGINT64(unit.length));
    // A short read shrinks the result, and a result of 0 or less leaves it empty.
    bytes.resize(got > 0 ? std::size_t(got) : 0);
    return bytes;
  }

 private:
  static int collect(chmFile*, chmUnitInfo* unit, void* self) {
    static_cast<Chm*>(self)->objects_.insert(unit->path);
    // Returning continue makes the enumeration visit every object.
    return CHM_ENUMERATOR_CONTINUE;
  }
  chmFile* file_;
  std::set<std::string> objects_;
};

std::set<std::string> sourcePages() {
  std::set<std::string> pages;
  for (const auto& e : fs::directory_iterator(kSources))
    if (e.path().extension() == ".html") pages.insert(e.path().filename().string());
  return pages;
}

// The values of every match's first group.
std::set<std::string> captured(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  // The result is a set, so repeats collapse: two links to a.html count once.
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

TEST(HelpFile, HoldsEveryPageAsWrittenAndListsEachInTheContents) {
  Chm chm(kBuilt);
  ASSERT_TRUE(chm.open()) << kBuilt << " is no CHM file";
  const std::set<std::string> pages = sourcePages();
  // Requiring at least ten pages means an empty source folder cannot pass.
  ASSERT_GE(pages.size(), 10u);
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(chm.objects().count("/" + page)) << "not in the file";
    // Each page must match its source byte for byte.
    EXPECT_EQ(chm.read("/" + page), readFile(kSources / page));
  }
  EXPECT_EQ(chm.read("/style.css"), readFile(kSources / "style.css"));

  const std::regex local(R"re(name="Local" value="([^"]+)")re");
  // The contents must name exactly the pages, while the index may name any subset of them.
  const std::set<std::string> contents = captured(chm.read("/Contents.hhc"), local);
  EXPECT_EQ(contents, pages) << "the contents lead to every page and to nothing else";
  for (const std::string& entry : captured(chm.read("/Index.hhk"), local))
    EXPECT_TRUE(pages.count(entry)) << "index entry " << entry;
}

TEST(HelpFile, EveryPageHasATitleAndItsLinksLeadToPagesOfTheFile) {
  Chm chm(kBuilt);
  ASSERT_TRUE(chm.open());
  const std::regex title(R"(<title>([^<]+)</title>)");
  // The match stops at '#', so href="page.html#top" checks page.html, and a bare "#top" does not
  // match at all.
  const std::regex link(R"re(href="([^"#]+))re");
  for (const std::string& page : sourcePages()) {
    SCOPED_TRACE(page);
    const std::string html = chm.read("/" + page);
    // Counted as a set, so this asks for exactly one distinct title text.
    EXPECT_EQ(captured(html, title).size(), 1u);
    for (const std::string& target : captured(html, link)) EXPECT_TRUE(chm.objects().count("/" + target)) << target;
  }
}

// ShowHelp hands the opener the file of the program folder, which is where the build puts
// the help file, beside the programs.
TEST(HelpShow, HandsTheOpenerTheHelpFileBesideThePrograms) {
  // With the recording desktop installed for this scope, ShowHelp's requests land in desktop.files
  // and desktop.urls.
  shell::RecordingDesktop desktop;
  shell::ScopedInstall<shell::Desktop> installed(desktop);
  HelpShow::ShowHelp();
  // Exactly one file is opened, the program folder's Help.chm, and no URL. Both the built file and
  // an entry named Tamberlo must be in that folder.
  ASSERT_EQ(desktop.files.size(), 1u);
  EXPECT_EQ(desktop.files[0], shell::ProgramFolder() + "/Help.chm");
  EXPECT_EQ(HelpShow::HelpFilePath(), desktop.files[0]);
  EXPECT_TRUE(desktop.urls.empty());
  EXPECT_TRUE(fs::is_regular_file(kBuilt));
  EXPECT_TRUE(fs::exists(kBuilt.parent_path() / "Tamberlo"));
}

}  // namespace
