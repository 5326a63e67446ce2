// The editor window: the button column, the canvas and the column of group boxes. Its
// commands run through RunCommand; every change of the picture goes through mGlobal,
// which drives the window through its EditorView side. Its handlers are split over
// frmMain.cpp (life cycle, layout, buttons, lists) and frmMain_commands.cpp (Open, Paste,
// Save, compaction, transparency and picking).
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "gifeditor/app/frmMainControls.h"
#include "gifeditor/core/EditorView.h"
#include "platform/raster/raster.h"
#include "platform/shell/CommonDialog.h"
#include "platform/skin/Skin.h"

class ucCanvas;

class frmMain : public QWidget, public EditorView {
  Q_OBJECT
 public:
  frmMain();
  ~frmMain() override;

  static constexpr const char* Title = "Sorvik";

  frmMainControls c;
  ucCanvas* Canvas = nullptr;
  shell::CommonDialog CommonDialog1;
  skin::SkinFramework SkinFramework1;
  // Raised by the load while it writes the kept settings into their controls.
  bool LoadingSettings = false;
  // Pic_Load's picture: the last picture read from a file.
  raster::PicturePtr PicLoad;

  // 0 Open, 1 Paste, 3 Save, 6 compaction, 8 Exit; other codes do nothing.
  void RunCommand(std::int16_t Command);
  static std::string WithGifExtension(const std::string& FileName);

  void Cmd_Navigate_Click(int Index);
  void Cmb_GifColor_Click();
  void Cmb_Method_Click();
  // Selects "100%" in the percent list, which writes the base size into the size boxes.
  void SelectFullSize();

  // EditorView.
  cDIB& CanvasImage() override;
  void CanvasResize() override;
  void CanvasRepaint() override;
  void WriteNewSize(std::int32_t width, std::int32_t height) override;
  void ShowImageLabels(std::int32_t width, std::int32_t height, std::int32_t colors) override;
  bool TransparentChecked() const override;
  void UncheckTransparent() override;
  void EnableControls(const ControlStates& states) override;
  void BusyPointer(bool busy) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Load();
  void LoadButtonImages();
  void ConnectHandlers();
  void Activate();
  void LayOut();
  void Unload();
  void Zoom(int step);
  // The list handling after its setting is stored: reduce, compose, compact.
  void ReduceAgain();

  // Commands (frmMain_commands.cpp).
  shell::CommonDialog& PrepareDialog(const char* filter, std::uint32_t flags, shell::WrittenNameRule rule);
  void Open();
  void Paste();
  void Save();
  void Compact();
  void chkTransparent_Click();
  void cmdPickColor_Click();
  void Canvas_MouseDown(int button, int shift, int x, int y);
  void Canvas_MouseMove(int button, int shift, int x, int y);
  void Canvas_MouseUp(int button, int shift, int x, int y);
  void txtComment_Change();

  bool activated_ = false;
  bool unloaded_ = false;
};
