// The designed faces mapped to metric-compatible ones, so that the fixed-pitch
// information texts line up: "Arial" and "Tahoma" to Liberation Sans, "Courier New" to
// Liberation Mono. Call once after the QApplication exists.
#pragma once

void installFontSubstitutes();
