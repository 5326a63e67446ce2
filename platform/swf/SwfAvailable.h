// Whether the SWF player can show movies in this build: the FFmpeg libraries it was
// linked with hold the Sorenson H.263 decoder that FFmpeg's SWF files use.
//
// Tests can turn the answer to false (or true) with setSwfPlayerAvailableOverride, or
// for a whole process with the environment variable KESTRAVA_NO_SWF_PLAYER set to a
// value other than "" and "0".
#pragma once

#include <optional>

namespace swf {

bool swfPlayerAvailable();
// nullopt returns to the real answer.
void setSwfPlayerAvailableOverride(std::optional<bool> available);

}  // namespace swf
