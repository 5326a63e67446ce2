// The converter's process-wide state, shared by the main window and its dialogs.
#pragma once

#include <cstdint>
#include <string>

struct ConverterState {
  std::string OutputFormat;     // "GIF", "SWF", "FLV" or "" before the first conversion
  std::string SourceVideoPath;  // the video last chosen in the open dialog
  std::int32_t SourceWidth = 0;
  std::int16_t SourceHeight = 0;
  std::string TempAviPath;
  bool CancelRequested = false;   // set by the progress dialog's Stop
  bool SettingsAccepted = false;  // hand-back of the modal settings dialogs
};

// The one instance of the running program.
ConverterState& Shared();
