// What the editor's operations drive in its window: the canvas, the new-size boxes, the
// information labels, the "Transparent" check box, the enabled states and the pointer.
// The window implements it; HeadlessEditorView stands in where there is no window.
#pragma once

#include <cstdint>

class cDIB;

// The enabled state of each group of controls that follows the editor's state.
struct ControlStates {
  bool Transparent = false;  // chkTransparent
  bool PickColor = false;    // cmdPickColor
  bool SaveOptions = false;  // chkInterlaced, lblComment, txtComment (all hidden)
  // The three group boxes, the palette and dither lists with their labels, the
  // information labels and the whole resize panel.
  bool TrueColor = false;
  bool Save = false;  // the "Save" button
  friend bool operator==(const ControlStates&, const ControlStates&) = default;
};

class EditorView {
 public:
  virtual ~EditorView() = default;

  // The canvas image (32 bpp) that ComposeDisplay fills.
  virtual cDIB& CanvasImage() = 0;
  // The canvas's layout at its zoom, and its painting.
  virtual void CanvasResize() = 0;
  virtual void CanvasRepaint() = 0;
  // Writes txtW, then txtH; each write runs that box's change handling at once.
  virtual void WriteNewSize(std::int32_t width, std::int32_t height) = 0;
  // Txt_Width, Txt_Height and Txt_Color.
  virtual void ShowImageLabels(std::int32_t width, std::int32_t height, std::int32_t colors) = 0;
  virtual bool TransparentChecked() const = 0;
  // Clears "Transparent"; when that changes its value, its click handling runs.
  virtual void UncheckTransparent() = 0;
  virtual void EnableControls(const ControlStates& states) = 0;
  // The hourglass while a long step runs.
  virtual void BusyPointer(bool busy) = 0;
};
