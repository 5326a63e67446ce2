// What each save does with the file it is to replace: the converter's GIF and SWF Save As
// and the editor's writer, onto files this user may or may not change and through links.
// A file's mode binds only a user without root's rights, so each save runs in a child
// process as "nobody" when the tests run as root, else as the tests' own user.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "MainWindowSupport.h"
#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "gifeditor/core/mGIFSave.h"
#include "platform/shell/Folders.h"

namespace fs = std::filesystem;

namespace {

struct SaveUser {
  uid_t uid;
  gid_t gid;
};

std::optional<SaveUser> Unprivileged() {
  if (::geteuid() != 0) return SaveUser{::getuid(), ::getgid()};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) return std::nullopt;
  return SaveUser{nobody->pw_uid, nobody->pw_gid};
}

// The exit status of `act` run in a child process as `user`; 100 when the child could
// not become that user. The child removes the temporary folder it may have made and
// leaves by _exit: the parent's exit hooks, the removal of its own folder among them,
// run in the parent only.
int RunAs(const SaveUser& user, const std::function<int()>& act) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() != user.uid && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
      ::_exit(100);
    const int status = act();
    shell::RemovePrivateTempFolder();
    ::_exit(status);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 101;
  return WEXITSTATUS(status);
}

// A folder of this test under the system's temporary folder (one that every user can
// pass through), owned by the saving user; removed with everything in it afterwards.
struct UserFolder {
  fs::path path;
  SaveUser user;
  explicit UserFolder(const SaveUser& u) : user(u) {
    std::string name = (fs::temp_directory_path() / "kestrava-save-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path = name;
    Own(path);
  }
  ~UserFolder() {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(path, ec))
      if (fs::is_directory(e.symlink_status(ec))) fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
  void Own(const fs::path& p) const {
    if (::lchown(p.c_str(), user.uid, user.gid) != 0) ADD_FAILURE() << "chown " << p;
  }
  fs::path Folder(const fs::path& p) const {
    fs::create_directories(path / p);
    Own(path / p);
    return path / p;
  }
  void File(const fs::path& p, const std::string& text, fs::perms mode) const {
    std::ofstream(p, std::ios::binary) << text;
    Own(p);
    fs::permissions(p, mode);
  }
  void Link(const fs::path& p, const fs::path& to) const {
    fs::create_symlink(to, p);
    Own(p);
  }
};

// Why the saving user cannot show a refusal; "" when it can: it opens a file it may write
// and fails on one that its mode keeps from it.
std::string WhyNotBound(const UserFolder& home) {
  home.File(home.path / "probe-writable", "", fs::perms::owner_read | fs::perms::owner_write);
  home.File(home.path / "probe-read-only", "", fs::perms::owner_read);
  auto opens = [&](const char* name) {
    const int fd = ::open((home.path / name).c_str(), O_WRONLY);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  };
  switch (RunAs(home.user, [&] { return opens("probe-writable") ? (opens("probe-read-only") ? 2 : 0) : 1; })) {
    case 0:
      return "";
    case 1:
      return "the saving user cannot reach " + home.path.string();
    case 2:
      return "the saving user opens read-only files for writing (root's rights without root)";
    default:
      return "cannot become the unprivileged user";
  }
}

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A save of one road to a path: 0 saved, 1 refused the way the road reports it (the
// converter's message, the editor writer's False), 2 anything else.
struct Road {
  const char* name;
  std::function<int(const fs::path&)> save;
};

struct Case {
  const char* name;
  std::optional<fs::perms> mode;  // of the file at the end, none: no file
  const char* lastLink;           // the save names a chain of two links to this; null: the file itself
  bool saved;
};

constexpr fs::perms Writable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
constexpr fs::perms ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

TEST_F(MainWindow, EachSaveReplacesOnlyFilesItsUserMayWriteAndKeepsLinks) {
  const std::optional<SaveUser> user = Unprivileged();
  if (!user) GTEST_SKIP() << "running as root without an unprivileged user \"nobody\" to save as";
  const UserFolder home(*user);
  ASSERT_FALSE(home.path.empty());
  if (const std::string why = WhyNotBound(home); !why.empty()) GTEST_SKIP() << why;

  frmMain m;
  auto saveAs = [&](const std::string& format) {
    return [&m, this, format](const fs::path& target) {
      // A child process has a temporary folder of its own, made on its first use.
      std::ofstream(Values::TempPath() + "tmp001.tmp", std::ios::binary) << "FWS\x09 the new movie";
      placeResult(m, format.c_str());
      fakes.boxes.shown.clear();
      fakes.dialogs.answers.push_back({true, target.string(), 1});
      m.Cmd_Panels_Click(4);
      if (fakes.boxes.shown.empty()) return 0;
      const auto& box = fakes.boxes.shown[0];
      return fakes.boxes.shown.size() == 1 && box.text == "Unexpected error!" && box.icon == shell::MsgIcon::Exclamation
                 ? 1
                 : 2;
    };
  };
  cDIB picture;
  ASSERT_TRUE(picture.Create(3, 2, 8));
  cPal8bpp palette;
  palette.SetPalette({0, 0, 0, 0, 255, 255, 255, 0});
  const Road roads[] = {
      {"converter GIF", saveAs("GIF")},
      {"converter SWF", saveAs("SWF")},
      {"editor GIF",
       [&](const fs::path& target) { return mGIFSave::SaveGIF(target, picture, palette, -1, false, "") ? 0 : 1; }},
  };
  const Case cases[] = {
      {"writable file", Writable, nullptr, true},
      {"read-only file", ReadOnly, nullptr, false},
      {"link to a writable file", Writable, "../files/save.gif", true},
      {"link to a read-only file", ReadOnly, "../files/save.gif", false},
      {"link to no file", std::nullopt, "../files/save.gif", true},
      {"loop of links", std::nullopt, "save.gif", false},
  };
  for (const Road& road : roads) {
    const fs::path reference = home.Folder(road.name) / "reference";
    ASSERT_EQ(road.save(reference), 0) << road.name;
    const std::string newBytes = ReadAll(reference);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(road.name) + ", " + c.name);
      const fs::path files = home.Folder(fs::path(road.name) / c.name / "files");
      const fs::path links = home.Folder(fs::path(road.name) / c.name / "links");
      if (c.mode) home.File(files / "save.gif", "the old file", *c.mode);
      fs::path target = files / "save.gif";
      if (c.lastLink) {
        home.Link(links / "save.gif", "save.gif.1");
        home.Link(links / "save.gif.1", c.lastLink);
        target = links / "save.gif";
      }
      fs::permissions(links, fs::perms::owner_read | fs::perms::owner_exec);  // temporaries go beside the file

      EXPECT_EQ(RunAs(*user, [&] { return road.save(target); }), c.saved ? 0 : 1);

      const bool filed = c.saved || c.mode;
      EXPECT_EQ(Names(files), filed ? std::set<std::string>{"save.gif"} : std::set<std::string>{});
      if (filed) {
        EXPECT_EQ(ReadAll(files / "save.gif"), c.saved ? newBytes : "the old file");
      }
      if (c.mode) {
        EXPECT_EQ(fs::status(files / "save.gif").permissions(), *c.mode);
      }
      if (!c.lastLink) continue;
      EXPECT_EQ(Names(links), (std::set<std::string>{"save.gif", "save.gif.1"}));
      EXPECT_TRUE(fs::is_symlink(links / "save.gif"));
      EXPECT_TRUE(fs::is_symlink(links / "save.gif.1"));
      EXPECT_EQ(fs::read_symlink(links / "save.gif.1"), c.lastLink);
    }
  }
  m.close();
}

}  // namespace
