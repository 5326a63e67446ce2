// WebSite: the maker's web pages, opened by number in the user's browser.
#pragma once

#include <cstdint>
#include <string>

namespace WebSite {

// 1: home page; 2 and 4: the product page; 3: the uninstall page; 5: the player vendor's
// download page. "" for any other number. The hosts are settings of the build.
std::string PageAddress(std::uint8_t page);

// Hands the address to the desktop's opener; errors are ignored, other numbers do nothing.
void OpenWebPage(std::uint8_t page);

}  // namespace WebSite
