// An editor view without a window: it keeps the canvas image and remembers what the
// operations showed, for the tests and the benchmark, and for the operations while no
// window is installed.
#pragma once

#include <string>

#include "gifeditor/core/EditorView.h"
#include "imaging/dib/cDIB.h"

class HeadlessEditorView final : public EditorView {
 public:
  cDIB Canvas;
  std::string TxtW = "", TxtH = "";
  std::int32_t LabelWidth = -1, LabelHeight = -1, LabelColors = -1;
  bool Transparent = false;
  ControlStates States;
  int Repaints = 0;

  cDIB& CanvasImage() override { return Canvas; }
  void CanvasResize() override {}
  void CanvasRepaint() override { ++Repaints; }
  void WriteNewSize(std::int32_t width, std::int32_t height) override {
    TxtW = std::to_string(width);
    TxtH = std::to_string(height);
  }
  void ShowImageLabels(std::int32_t width, std::int32_t height, std::int32_t colors) override {
    LabelWidth = width;
    LabelHeight = height;
    LabelColors = colors;
  }
  bool TransparentChecked() const override { return Transparent; }
  void UncheckTransparent() override { Transparent = false; }
  void EnableControls(const ControlStates& states) override { States = states; }
  void BusyPointer(bool) override {}
};
