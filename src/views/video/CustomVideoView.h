#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "recording/NexTracks.h"
#include "views/controls/Colors.h"
#include "views/controls/FontRecord.h"
#include "views/TrackBinding.h"
#include "views/controls/TextMetrics.h"

class TIniFile;
class TIntervalTimer;
class TNexComponent;
class TTrackList;
class TViewHost;

// What may store a picture on its own (bit values as configurations keep
// them).
enum TAutoSaveEvent : unsigned {
  asTrgFallingEdge = 1,
  asTrgRisingEdge = 2,
  asLowAlarm = 4,
  asLowWarn = 8,
  asHighWarn = 16,
  asHighAlarm = 32,
};

// The camera choices a view keeps; indexes into the source's lists (the
// window clamps them to the lists when it applies them).
struct TVideoChoice {
  int Device = 0, Input = 0, Size = 0, Standard = 0;
  double FrameRate = 25.0;  // 0 or less: the camera's own
};

// The text drawn into every frame.
struct TOsdSettings {
  int Left = 0, Top = 0;  // frame pixels
  bool Transparent = false;
  TColor BkColor = clBlue;
  TFontRecord Font = DefaultFont();
  static TFontRecord DefaultFont() {
    TFontRecord f = TFontRecord::Make("Courier New", 12, TFontRecord::fsBold);
    f.Color = RGBColor(255, 255, 225);
    return f;
  }
};

// Where the picture goes in the panel.
struct TVideoPictureRect {
  int Zoom = 100;  // percent
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The folder pictures are stored in: a drive path ("C:\...") or an empty
// one means the images folder; '\' reads as '/'.
std::string AutoSaveFolder(const std::string& path, const std::string& imagesFolder);
// The number of a stored picture's file name: caption, a blank, two
// characters, a blank, six digits, ".jpg" (case ignored), else -1.
int PictureNumberOf(const std::string& fileName, const std::string& caption);
// One more than the largest picture number in the folder (0 when none).
int NextPictureNumber(const std::string& folder, const std::string& caption);
// "caption code nnnnnn.jpg".
std::string PictureFileName(const std::string& caption, const std::string& code, int number);
// Writes the picture under the first free number from `number` on (files
// are created exclusively: a name taken meanwhile takes the next number);
// number then follows the file written. False with the reason.
bool SaveNumberedPicture(const std::string& folder, const std::string& caption, const std::string& code,
                         int& number, std::span<const std::uint8_t> rgb, int width, int height,
                         std::string& fileName, std::string& error);

// Where "Save Image ..." writes: filter 1 (JPEG or bitmap) keeps JPEG for a
// name ending in ".jpg" (any case) and makes anything else a bitmap with
// ".bmp"; filter 2 is JPEG with ".jpg", filter 3 a bitmap with ".bmp" (an
// extension given is replaced).
struct TPictureTarget {
  std::string FileName;
  bool Jpeg = true;
};
TPictureTarget PictureSaveTarget(const std::string& chosen, int filter);

// The logic of the video view: the value of one track damped into an
// on-screen text with date and time, the title, the picture's fit in the
// panel, dragging the text and the pictures stored on trigger edges and
// alarm bands. The widget (TOrbVideoView) shows the camera with it.
class TCustomVideoView {
public:
  static constexpr int ClockIntervalMs = 1000;
  static constexpr double DampingBand = 0.4;
  static constexpr int PictureQuality = 75;  // the JPEG library's default

  // refresh: the binding's timer (Refresh at expiry); clock: repeating,
  // ClockIntervalMs, ticks Tick(). now: date-time of the text.
  TCustomVideoView(TRefreshTimer& refresh, TIntervalTimer& clock, const TTextMetrics* metrics, TViewHost* host,
                   std::function<double()> now = nullptr);
  ~TCustomVideoView();
  TCustomVideoView(const TCustomVideoView&) = delete;
  TCustomVideoView& operator=(const TCustomVideoView&) = delete;

  // ---- binding
  TTrackBinding& Binding() { return FBinding; }
  TTrackList* TrackList() const { return FBinding.TrackList(); }
  int ListIdx() const { return FBinding.ListIdx(); }
  int EntryIdx() const { return FBinding.EntryIdx(); }
  // Binding a list asks for the set's camera (OnCameraWanted).
  void SetTrackList(TTrackList* list);
  void SetListIdx(int i) { FBinding.SetListIdx(i); }
  void SetEntryIdx(int i) { FBinding.SetEntryIdx(i); }
  TTracks* BoundSet() const { return FBinding.BoundSet(); }
  bool SourceValid() const { return FBinding.SourceValid(); }
  // The set's track named "Trg", or -1.
  int TriggerIdx() const { return FTrgIdx; }

  // ---- title
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& s);
  bool TitleVisible() const { return FTitleVisible; }
  void SetTitleVisible(bool b);
  const TFontRecord& TitleFont() const { return FTitleFont; }
  int TitleHeight() const;
  bool UseTrackCaption() const { return FUseTrackCaption; }
  bool UseTrackName() const { return FUseTrackName; }
  void SetUseTrackCaption(bool b);
  void SetUseTrackName(bool b);

  // ---- value and on-screen text
  float Value() const { return FValue; }
  TAlarmStatus AlarmStatus() const { return FStatus; }
  const std::string& ScaleStr() const { return FScaleStr; }
  void SetScaleStr(const std::string& s);
  bool ShowParameter() const { return FShowParameter; }
  bool ShowDate() const { return FShowDate; }
  bool ShowTime() const { return FShowTime; }
  void SetShow(bool parameter, bool date, bool time);
  bool OsdEnabled() const { return FShowParameter || FShowDate || FShowTime; }
  const std::string& OsdText() const { return FOsdText; }
  const TOsdSettings& Osd() const { return FOsd; }
  // Font size and colours; the position is kept in the frame.
  void SetOsd(const TOsdSettings& osd);
  // The binding's refresh: takes the newest value (once per refresh).
  void Refresh() { FBinding.Refresh(); }
  // The clock's tick: date and time move on.
  void Tick() { BuildText(); }

  // ---- fitting
  void SetPanelSize(int width, int height);
  void SetFrameSize(int width, int height);
  int FrameWidth() const { return FFrameWidth; }
  int FrameHeight() const { return FFrameHeight; }
  bool FitVideo() const { return FFitVideo; }
  void SetFitVideo(bool b);
  const TVideoPictureRect& Picture() const { return FPicture; }

  // ---- dragging the text (panel coordinates, left button). A press on the
  // text starts a drag when the host gives the view-change right.
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp();
  bool Dragging() const { return FDragging; }

  // ---- camera choices
  const TVideoChoice& Choice() const { return FChoice; }
  void SetChoice(const TVideoChoice& c) { FChoice = c; }

  // ---- auto save
  bool AutoSaveEnabled() const { return FAutoSaveEnabled; }
  // Switching on finds the next picture number in the folder.
  void SetAutoSaveEnabled(bool b);
  unsigned AutoSaveEvents() const { return FEvents; }
  void SetAutoSaveEvents(unsigned events) { FEvents = events & 63u; }
  const std::string& AutoSavePath() const { return FAutoSavePath; }
  void SetAutoSavePath(const std::string& path);
  std::string Folder() const;
  int AutoSaveFirstNo() const { return FAutoSaveFirstNo; }
  // The set's caption as file names carry it.
  std::string PictureCaption() const;
  // Stores a frame for the event code ("RT", "FT", "LA", "LW", "HW", "HA");
  // a failure goes to the program log. The file name, or empty.
  std::string SavePicture(const std::string& code, std::span<const std::uint8_t> rgb, int width, int height);

  void ReadFromIni(const TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

  std::function<void()> OnTitleChanged;
  std::function<void()> OnTextChanged;     // the on-screen text or its look
  std::function<void()> OnLayoutChanged;   // zoom or picture position
  std::function<void()> OnSetupChanged;    // the operator moved the text
  // The next frame is to be stored for the event code (SavePicture).
  std::function<void(const std::string& code)> OnStorePicture;
  // The set's instrument is bound: its camera should go on.
  std::function<void(TNexComponent* source)> OnCameraWanted;

private:
  void Load(const TTracks& set, int entry);
  void TakeValue(const TTracks& set, int entry);
  void ShowNothing();
  void BuildTitle();
  void BuildText();
  void Fit();
  void ClampText();
  void CheckAutoSave();
  // Each sample of the set, at its notification (the binding coalesces).
  void NewData(TNexComponent* sender, int listIndex, int tag);
  static void Fire(const std::function<void()>& f) {
    if (f)
      f();
  }

  TTrackBinding FBinding;
  TIntervalTimer& FClock;
  const TTextMetrics* FMetrics;
  TViewHost* FHost;
  std::function<double()> FNow;
  int FTrgIdx = -1;

  std::string FTitle = "Title";
  bool FTitleVisible = true;
  TFontRecord FTitleFont;
  bool FUseTrackCaption = true, FUseTrackName = true;

  float FValue = 0.0f;
  bool FHaveValue = false;  // the first value is not damped
  TAlarmStatus FStatus = asNoAlarm;
  std::string FScaleStr;
  bool FShowParameter = true, FShowDate = true, FShowTime = true;
  std::string FOsdText;
  TOsdSettings FOsd;

  int FPanelWidth = 326, FPanelHeight = 220;
  int FFrameWidth = 0, FFrameHeight = 0;
  bool FFitVideo = false;
  TVideoPictureRect FPicture;

  bool FDragging = false, FDragged = false;
  int FDragX = 0, FDragY = 0, FDragLeft = 0, FDragTop = 0;

  TVideoChoice FChoice;

  bool FAutoSaveEnabled = false;
  unsigned FEvents = 0;
  std::string FAutoSavePath = "C:\\";
  int FAutoSaveFirstNo = 0;
  bool FHaveTrigger = false;  // the first trigger sample is the reference
  int FLastTrigger = 0;
  TAlarmStatus FLastBand = asNoAlarm;
};
