/*
 * Turns a page number into a web address built from two build-time hosts and hands that address to
 * the desktop's opener. Unknown numbers give an empty address, and nothing is opened for them.
 */
#include "converter/common/WebSite.h"

#include "platform/shell/Desktop.h"

#ifndef KESTRAVA_HOME_URL
// A build can define either host before this point; these defaults apply only when it does not.
#define KESTRAVA_HOME_URL "https://www.example.com/"
#endif
#ifndef KESTRAVA_PLAYER_VENDOR_URL
#define KESTRAVA_PLAYER_VENDOR_URL "https://www.example.net/"
#endif

namespace WebSite {

std::string PageAddress(std::uint8_t page) {
  const std::string home = KESTRAVA_HOME_URL;
  switch (page) {
    case 1:
      return home;
    case 2:
    case 4:
      return home + "other/tamberlo.html";
    case 3:
      return home + "uninstall/tamberlo.html";
    case 5:
      return std::string(KESTRAVA_PLAYER_VENDOR_URL) + "flashplayer/";
    default:
      return {};
  }
}

void OpenWebPage(std::uint8_t page) {
  std::string address = PageAddress(page);
  if (!address.empty()) shell::Desktop::Current().OpenUrl(address);
}

}  // namespace WebSite
