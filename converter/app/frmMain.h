// The converter's main window: the source pane, the side panel, the result pane, the
// menus, the timers and the conversion roads. Its handlers are split by concern over
// frmMain_*.cpp; all of its state lives here.
#pragma once

#include <QWidget>
#include <QPointer>
#include <array>
#include <memory>

#include "converter/app/frmMainControls.h"
#include "platform/shell/CommonDialog.h"
#include "platform/skin/Skin.h"

class AVC;
class cDIB;
class cGIF;
class cTile;
class frmAbout;
class frmConverting;
class frmConvertSetting;
class frmConvertSWFSetting;
class QAction;
class QDialog;
class QMenuBar;
class QMenu;
class QTimer;
class SwfPlayer;
class VideoPane;
class ucCanvas;

class frmMain : public QWidget {
  Q_OBJECT
 public:
  frmMain();
  ~frmMain() override;

  QMenuBar* menuBar() const { return menuBar_; }
  QWidget* centralWidget() const { return client_; }

  frmMainControls c;
  ucCanvas* Canvas = nullptr;
  VideoPane* ProPack1 = nullptr;
  SwfPlayer* ShockwaveFlash = nullptr;

  // Menus: mnuFiles(1..9) and mnuHelp(1..7); index 0 unused.
  QMenu* mnuFileTop = nullptr;
  QMenu* mnuHelps = nullptr;
  std::array<QAction*, 10> mnuFiles{};
  std::array<QAction*, 8> mnuHelp{};

  QTimer* Timer_Possition = nullptr;
  QTimer* Timer_SWF = nullptr;
  QTimer* tmrDelay = nullptr;
  QTimer* TimerProgress = nullptr;
  QTimer* Timer_AVC = nullptr;

  std::unique_ptr<AVC> AVC1;
  shell::CommonDialog CommonDialog1;
  skin::SkinFramework SkinFramework1;
  QPointer<frmConvertSetting> ConvertSetting;  // null while unloaded
  QPointer<frmConvertSWFSetting> ConvertSWFSetting;  // null while unloaded
  QPointer<frmConverting> Converting;          // null while unloaded
  QPointer<frmAbout> About;

  // Commands.
  void mnuFiles_Click(int index);
  void mnuHelp_Click(int index);
  void Cmd_Panels_Click(int index);
  void OpenVideo();
  void Avi_Control_Click(int index);
  void Gif_Control_Click(int index);
  // Starts a run of the SWF or the FLV road with the choices of the SWF/FLV settings dialog.
  void ConvertToSWF(const std::string& sourcePath);
  void ConvertToFLV(const std::string& sourcePath);
  static QString TimeText(double seconds);
  // The GIF player's frame interval in ms for a delay in hundredths of a second.
  static int PreviewInterval(int delay);

  // The result.
  std::unique_ptr<cGIF> Animation;
  std::int16_t PreviewFrame = 0;
  std::int16_t PreviewFrameCount = 0;
  bool TransparencyOn = false;
  std::uint8_t TransparentIndex = 0;
  bool ColorPickMode = false;

  // True while a conversion or an import runs: the window refuses to close then.
  bool Busy() const { return busy_; }
  // The program ends while the window may still be loaded (a signal): a run of FFmpeg is
  // dropped, then the window unloads as a close does. Nothing when it has unloaded.
  void EndProgram();

  // The result pane: its player set up for the animation, and its information text.
  void StartGIFPreview();
  void ShowGIFInfo();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenuBar* menuBar_ = nullptr;
  QWidget* client_ = nullptr;

  // Life cycle.
  void Load();
  void Unload();
  void BuildMenus();
  void BuildTimers();
  void LoadButtonImages();
  void ConnectHandlers();

  // Source pane.
  void Slider_Avi_Change(int value);
  void Timer_Possition_Timer();
  void Snapshot();
  QTimer* snapshotDeletion_ = nullptr;  // one pending deletion of the snapshot file
  bool lastOpenSucceeded_ = false;
  bool writingSliderAvi_ = false;

  // Conversion.
  bool AskSettings(const std::string& format, QDialog& dialog);
  frmConverting& ShowProgress(const QString& text, bool stoppable);
  void ConvertGifCommand();
  void ConvertToGIF(const std::string& sourcePath);
  void TimerProgress_Timer();
  void AVC1_Complete();
  void AVC1_Error(const QString& message);
  void BuildGIF();
  void EndRun();
  void SetBusy(bool busy);
  frmConverting& ProgressDialog();
  bool busy_ = false;
  bool unloaded_ = false;
  std::string previousOutputFormat_;  // what the last command found on screen

  // The SWF and FLV roads.
  void ConvertFlashCommand(const std::string& format);
  void ConvertToFlash(const std::string& sourcePath, const char* destName);
  void FinishFlashRun();
  void TakeOverFlashResult();
  void ShowSWFInfo();
  void DiscardFlashRun();
  void KeepMovieOnScreen();

  // Result preview.
  void ShowPreviewFrame();
  void ClearResultPane();
  void ReleasePreview();
  void tmrDelay_Timer();
  void Timer_SWF_Timer();
  void Slider_Gif_Change();
  void Slider_Gif_MouseDown();
  void SetSliderGif(int value);
  void StopResultPlayers();
  void EnableResultControls();

  std::unique_ptr<cDIB> BackBuffer;
  std::unique_ptr<cTile> BackgroundTile;
  bool writingSliderGif_ = false;

  // Transparency.
  void chkTransparent_Click();
  void cmdPickColor_Click();
  void Chk_OptimizeGif_Click();
  void Canvas_MouseDown(int button, int shift, int x, int y);
  void Canvas_MouseMove(int button, int shift, int x, int y);
  void Canvas_MouseUp(int button, int shift, int x, int y);
  void ApplyTransparency();

  // Save As.
  void SaveAs();
};
