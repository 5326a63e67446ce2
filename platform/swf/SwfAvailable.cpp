/*
 * The answer comes from the test override first, then the environment switch, then whether the
 * linked libavcodec has an FLV1 decoder.
 */
#include "platform/swf/SwfAvailable.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace swf {
namespace {
std::optional<bool> availableOverride;
}

bool swfPlayerAvailable() {
  if (availableOverride) return *availableOverride;
  const char* off = std::getenv("KESTRAVA_NO_SWF_PLAYER");
  // Any value other than "" and "0", such as "1" or "no", disables the player.
  if (off && *off && std::strcmp(off, "0") != 0) return false;
  return avcodec_find_decoder(AV_CODEC_ID_FLV1) != nullptr;
}

void setSwfPlayerAvailableOverride(std::optional<bool> available) { availableOverride = available; }

}  // namespace swf
