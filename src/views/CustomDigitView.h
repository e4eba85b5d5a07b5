#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "recording/NexTracks.h"
#include "views/TrackBinding.h"
#include "views/controls/Colors.h"
#include "views/controls/FontRecord.h"
#include "views/controls/TextMetrics.h"

class TIniFile;
class TTrackList;
class TViewHost;

enum TAlarmColorMode { acOff = 0, acFontColor = 1, acBackGround = 2 };

// The title the name boxes give for track `entry` of `set` (none: empty
// names): caption and track name, one of them, or `title` when neither box
// is chosen.
std::string NamesTitle(const TTracks* set, int entry, bool useCaption, bool useName, const std::string& title);

// The logic of the digital view: the newest value of one track as text with
// its unit, damped, coloured by alarm level, with a title and a value font
// fitted to the window. The widget (TNexDigitView) draws what this holds.
class TCustomDigitView {
public:
  static constexpr int RefreshDelayMs = 100;
  // Changes of at most this much are damped.
  static constexpr double DampingBand = 0.4;

  // host: central alarm colours and track lists by name (may be null).
  TCustomDigitView(TRefreshTimer& timer, const TTextMetrics* metrics, TViewHost* host);
  ~TCustomDigitView();
  TCustomDigitView(const TCustomDigitView&) = delete;
  TCustomDigitView& operator=(const TCustomDigitView&) = delete;

  // ---- binding
  TTrackList* TrackList() const { return FBinding.TrackList(); }
  int ListIdx() const { return FBinding.ListIdx(); }
  int EntryIdx() const { return FBinding.EntryIdx(); }
  void SetTrackList(TTrackList* list);
  void SetListIdx(int i) { FBinding.SetListIdx(i); }
  void SetEntryIdx(int i) { FBinding.SetEntryIdx(i); }
  // The bound set, or nullptr; the track index may still be invalid.
  TTracks* BoundSet() const { return FBinding.BoundSet(); }
  bool SourceValid() const { return FBinding.SourceValid(); }

  // ---- title
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& s);
  bool TitleVisible() const { return FTitleVisible; }
  void SetTitleVisible(bool b);
  const TFontRecord& TitleFont() const { return FTitleFont; }
  void SetTitleFont(const TFontRecord& f);
  // The title line's height: the title font's pixel height + 4, 0 when hidden.
  int TitleHeight() const;
  bool UseTrackCaption() const { return FUseTrackCaption; }
  bool UseTrackName() const { return FUseTrackName; }
  void SetUseTrackCaption(bool b);
  void SetUseTrackName(bool b);

  // ---- value
  const std::string& Text() const { return FText; }
  float Value() const { return FValue; }
  // Shows v as every view does (ShownValue): an instrument error code as its
  // text, without unit and in the normal colours.
  void SetValue(double v);
  const std::string& ScaleStr() const { return FScaleStr; }
  // A change between °C and °F converts the view's own limits.
  void SetScaleStr(const std::string& s);
  // The value font; its pixel height is fitted to the window.
  const TFontRecord& TextFont() const { return FTextFont; }
  void SetTextFont(const TFontRecord& f);
  int DigitCount() const { return FDigitCount; }
  void SetDigitCount(int n);

  // ---- alarms and colours
  bool UseTrackAlarms() const { return FUseTrackAlarms; }
  void SetUseTrackAlarms(bool b);
  bool UseDefAlarmColors() const { return FUseDefAlarmColors; }
  void SetUseDefAlarmColors(bool b);
  TAlarmColorMode AlarmColorMode() const { return FMode; }
  void SetAlarmColorMode(TAlarmColorMode m);
  // Own limits: AlarmLow, PreWarnLow, PreWarnHigh, AlarmHigh.
  const TTrackAlarms& Limits() const { return FLimits; }
  void SetLimits(const TTrackAlarms& l) { FLimits = l; }
  // ColAlarmLow, ColPreWarnLow, ColNoAlarm, ColPreWarnHigh, ColAlarmHigh; the
  // no-alarm slot always holds the normal colour of the mode.
  const std::array<TColor, 5>& AlarmColors() const { return FColors; }
  void SetAlarmColors(const std::array<TColor, 5>& c);
  TColor ColTitleBackGround() const { return FColTitleBackGround; }
  TColor ColTextBackGround() const { return FColTextBackGround; }
  TColor ColTextFont() const { return FTextFont.Color; }
  void SetColTitleBackGround(TColor c);
  void SetColTextBackGround(TColor c);
  void SetColTextFont(TColor c);
  // The displayed level (TAlarmStatus code) and the colours it gives (the
  // normal ones while the text is no reading).
  int AlarmLevel() const { return FLevel; }
  TColor ValueColor() const;
  TColor ValueBackground() const;

  // ---- refresh timer expiry
  void Refresh() { FBinding.Refresh(); }

  // ---- the area the control fills
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Twice the title line.
  int MinimumHeight() const { return 2 * TitleHeight(); }

  void ReadFromIni(const TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

  std::function<void()> OnTitleChanged;   // the title text
  std::function<void()> OnTextChanged;    // the value text
  std::function<void()> OnColorsChanged;  // value colours, title background
  std::function<void()> OnLayoutChanged;  // title height or value font

private:
  void ShowNewest(const TTracks& set, int entry);
  void LoadLimitsAndColors();
  void BuildTitle();
  void ShowNothing();
  TColor NormalColor() const;
  void KeepNoAlarmSlot();
  void SetLevel(int level);
  void Fit();
  void Changed(const std::function<void()>& event) const;

  const TTextMetrics* FMetrics;
  TViewHost* FHost;
  TValueToStrFunc FFormatter = nullptr;

  std::string FTitle;
  bool FTitleVisible = true;
  TFontRecord FTitleFont;
  bool FUseTrackCaption = true;
  bool FUseTrackName = true;

  std::string FText;
  float FValue = 0.0f;
  bool FHaveValue = false;  // nothing shown yet: the first value is not damped
  bool FShownError = false;  // the text is no reading: normal colours
  std::string FScaleStr;
  TFontRecord FTextFont;
  int FDigitCount = 4;

  bool FUseTrackAlarms = true;
  bool FUseDefAlarmColors = true;
  TAlarmColorMode FMode = acFontColor;
  TTrackAlarms FLimits = {20.0f, 30.0f, 70.0f, 80.0f};
  std::array<TColor, 5> FColors{};
  TColor FColTitleBackGround = clBtnFace;
  TColor FColTextBackGround = clBtnFace;
  int FLevel = asNoAlarm;

  int FWidth = 0;
  int FHeight = 0;
  TTrackBinding FBinding;
};
