#include "views/video/CustomVideoView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/AccessLock.h"
#include "recording/FileNames.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/NameCompare.h"
#include "recording/TrackList.h"
#include "views/CustomDigitView.h"
#include "views/ListViewTrigger.h"
#include "views/ShownValue.h"
#include "views/ViewHost.h"
#include "views/controls/JpegFile.h"

namespace {

using TEv = TTrackNotifyEvent;

// The picture of each band and its event.
struct TBandEvent {
  TAlarmStatus Status;
  unsigned Event;
  const char* Code;
};
constexpr TBandEvent BandEvents[] = {{asAlarmLow, asLowAlarm, "LA"},
                                     {asWarningLow, asLowWarn, "LW"},
                                     {asWarningHigh, asHighWarn, "HW"},
                                     {asAlarmHigh, asHighAlarm, "HA"}};

// The events as configurations store them, in the order of the keys.
struct TEventKey {
  unsigned Event;
  const char* Key;
};
constexpr TEventKey EventKeys[] = {{asTrgFallingEdge, "asTrgFallingEdge"}, {asTrgRisingEdge, "asTrgRisingEdge"},
                                   {asLowAlarm, "asLowAlarm"},             {asLowWarn, "asLowWarn"},
                                   {asHighWarn, "asHighWarn"},             {asHighAlarm, "asHighAlarm"}};

int Utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    n += (c & 0xC0) != 0x80;
  return n;
}

constexpr int PictureDigits = 6;
constexpr int MaxPictureNumber = 999999;

}  // namespace

// ---- picture files ------------------------------------------------------

std::string AutoSaveFolder(const std::string& path, const std::string& imagesFolder) {
  const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (path.empty() || drive)
    return imagesFolder;
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

int PictureNumberOf(const std::string& fileName, const std::string& caption) {
  // caption + " CC " + six digits + ".jpg"
  const std::size_t at = caption.size();
  if (fileName.size() != at + 4 + PictureDigits + 4 || fileName.compare(0, at, caption) != 0)
    return -1;
  if (fileName[at] != ' ' || fileName[at + 3] != ' ' || !SameName(std::string_view(fileName).substr(at + 4 + PictureDigits), ".jpg"))
    return -1;
  int n = 0;
  for (int i = 0; i < PictureDigits; ++i) {
    const char c = fileName[at + 4 + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9')
      return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

int NextPictureNumber(const std::string& folder, const std::string& caption) {
  int largest = -1;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    largest = std::max(largest, PictureNumberOf(entry.path().filename().string(), caption));
  return largest + 1;
}

std::string PictureFileName(const std::string& caption, const std::string& code, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", number);
  return caption + " " + code + " " + digits + ".jpg";
}

bool SaveNumberedPicture(const std::string& folder, const std::string& caption, const std::string& code,
                         int& number, std::span<const std::uint8_t> rgb, int width, int height,
                         std::string& fileName, std::string& error) {
  for (int n = std::max(number, 0); n <= MaxPictureNumber; ++n) {
    fileName = (std::filesystem::path(folder) / PictureFileName(caption, code, n)).string();
    if (WriteJpegFile(fileName, rgb, width, height, TCustomVideoView::PictureQuality, TJpegWriteMode::Exclusive,
                      error)) {
      number = n;
      return true;
    }
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
      return false;  // refused for another reason than a taken name
  }
  error = "no free picture number left";
  return false;
}

TPictureTarget PictureSaveTarget(const std::string& chosen, int filter) {
  std::filesystem::path p(chosen);
  const bool jpgGiven = SameName(p.extension().string(), ".jpg");
  const bool jpeg = filter == 2 || (filter != 3 && jpgGiven);
  if (!(jpeg && jpgGiven && filter == 1))
    p.replace_extension(jpeg ? ".jpg" : ".bmp");
  return {p.string(), jpeg};
}

// ---- view ---------------------------------------------------------------

TCustomVideoView::TCustomVideoView(TRefreshTimer& refresh, TIntervalTimer& clock, const TTextMetrics* metrics,
                                   TViewHost* host, std::function<double()> now)
    : FBinding(refresh), FClock(clock), FMetrics(metrics), FHost(host), FNow(now ? std::move(now) : DateTimeNow) {
  FTitleFont.Style = TFontRecord::fsBold;
  FTitleFont.Color = clNavy;
  FBinding.OnLoad = [this](const TTracks& set, int entry) { Load(set, entry); };
  FBinding.OnScaleStr = [this](const TTracks& set, int entry) { SetScaleStr(set.ScaleStr(entry)); };
  FBinding.OnCaption = [this](const TTracks&, int) { BuildTitle(); };
  FBinding.OnRefresh = [this](const TTracks& set, int entry) { TakeValue(set, entry); };
  FBinding.OnLost = [this] { ShowNothing(); };
  BuildText();
  FClock.SetInterval(ClockIntervalMs);
  FClock.Start();
  Fit();
}

TCustomVideoView::~TCustomVideoView() {
  if (TTrackList* list = FBinding.TrackList())
    list->Unsubscribe(tnNewData, TEv::Of<&TCustomVideoView::NewData>(this));
}

void TCustomVideoView::SetTrackList(TTrackList* list) {
  if (list == FBinding.TrackList())
    return;
  if (TTrackList* old = FBinding.TrackList())
    old->Unsubscribe(tnNewData, TEv::Of<&TCustomVideoView::NewData>(this));
  FBinding.SetTrackList(list);
  if (const TTracks* set = BoundSet(); set && OnCameraWanted)
    OnCameraWanted(set->RootSource());
}

void TCustomVideoView::Load(const TTracks& set, int) {
  FHaveValue = false;
  FHaveTrigger = false;
  FLastBand = asNoAlarm;
  FTrgIdx = -1;
  for (int i = 0; i < set.TrackCount(); ++i)
    if (set.RawTrackName(i) == "Trg") {
      FTrgIdx = i;
      break;
    }
  // Auto save sees every sample of the bound set (a handler leaves the
  // other sets first).
  const int indexes[] = {ListIdx()};
  FBinding.TrackList()->Subscribe(tnNewData, indexes, TEv::Of<&TCustomVideoView::NewData>(this));
}

void TCustomVideoView::ShowNothing() {
  FHaveValue = false;
  FTrgIdx = -1;
  BuildText();
}

void TCustomVideoView::NewData(TNexComponent*, int, int) { CheckAutoSave(); }

void TCustomVideoView::TakeValue(const TTracks& set, int entry) {
  double v = set.Entry(set.EntryCount() - 1).Values[static_cast<std::size_t>(entry)];
  const double shown = FValue;
  // Values near the instrument error codes are never blended with numbers.
  if (FHaveValue && std::isfinite(v) && std::isfinite(shown) && !InErrorCodeBand(v) && !InErrorCodeBand(shown) &&
      std::fabs(shown - v) <= DampingBand)
    v = 0.9 * shown + 0.1 * v;
  FValue = static_cast<float>(v);
  FHaveValue = true;
  FStatus = set.AlarmStatus(entry);
  BuildText();
}

// ---- title --------------------------------------------------------------

void TCustomVideoView::SetTitle(const std::string& s) {
  if (s == FTitle)
    return;
  FTitle = s;
  Fire(OnTitleChanged);
}

void TCustomVideoView::SetTitleVisible(bool b) {
  if (b == FTitleVisible)
    return;
  FTitleVisible = b;
  Fit();
}

int TCustomVideoView::TitleHeight() const {
  if (!FTitleVisible)
    return 0;
  return (FMetrics ? FMetrics->TextHeight(FTitleFont) : FTitleFont.PixelSize()) + 4;
}

void TCustomVideoView::SetUseTrackCaption(bool b) {
  FUseTrackCaption = b;
  BuildTitle();
}

void TCustomVideoView::SetUseTrackName(bool b) {
  FUseTrackName = b;
  BuildTitle();
}

void TCustomVideoView::BuildTitle() {
  if (const TTracks* set = BoundSet())
    SetTitle(NamesTitle(set, EntryIdx(), FUseTrackCaption, FUseTrackName, FTitle));
}

// ---- value and text -----------------------------------------------------

void TCustomVideoView::SetScaleStr(const std::string& s) {
  if (s == FScaleStr)
    return;
  FScaleStr = s;
  BuildText();
}

void TCustomVideoView::SetShow(bool parameter, bool date, bool time) {
  FShowParameter = parameter;
  FShowDate = date;
  FShowTime = time;
  BuildText();
}

void TCustomVideoView::SetOsd(const TOsdSettings& osd) {
  FOsd = osd;
  ClampText();
  BuildText();
}

void TCustomVideoView::BuildText() {
  std::string text;
  if (FShowParameter && FHaveValue) {
    const std::string value = ShownValue(FValue, ValueToStrOf(2), FScaleStr).Text;
    text.assign(static_cast<std::size_t>(std::max(0, 8 - Utf8Length(value))), ' ');
    text += value;
  }
  const double now = FNow();
  for (const auto& [shown, part] : {std::pair{FShowDate, &DateToText}, std::pair{FShowTime, &TimeToText}}) {
    if (!shown)
      continue;
    if (!text.empty())
      text += ' ';
    text += part(now, TFormatProfile::Current());
  }
  if (text == FOsdText)
    return;
  FOsdText = text;
  ClampText();
  Fire(OnTextChanged);
}

// ---- fitting and dragging -------------------------------------------------

void TCustomVideoView::SetPanelSize(int width, int height) {
  FPanelWidth = width;
  FPanelHeight = height;
  Fit();
}

void TCustomVideoView::SetFrameSize(int width, int height) {
  if (width == FFrameWidth && height == FFrameHeight)
    return;
  FFrameWidth = width;
  FFrameHeight = height;
  ClampText();
  Fit();
}

void TCustomVideoView::SetFitVideo(bool b) {
  if (b == FFitVideo)
    return;
  FFitVideo = b;
  Fit();
}

void TCustomVideoView::Fit() {
  TVideoPictureRect r;
  const int title = TitleHeight();
  if (FFitVideo && FFrameWidth > 0 && FFrameHeight > 0) {
    const double zx = static_cast<double>(FPanelWidth - 6) / FFrameWidth;
    const double zy = static_cast<double>(FPanelHeight - title - 6) / FFrameHeight;
    r.Zoom = std::max(1, static_cast<int>(std::lround(std::min(zx, zy) * 100.0)));
  }
  r.Width = FFrameWidth * r.Zoom / 100;
  r.Height = FFrameHeight * r.Zoom / 100;
  r.Left = (FPanelWidth - r.Width) / 2;
  r.Top = title + (FPanelHeight - title - r.Height) / 2;
  if (r.Zoom == FPicture.Zoom && r.Left == FPicture.Left && r.Top == FPicture.Top && r.Width == FPicture.Width &&
      r.Height == FPicture.Height)
    return;
  FPicture = r;
  Fire(OnLayoutChanged);
}

void TCustomVideoView::ClampText() {
  if (FFrameWidth <= 0 || FFrameHeight <= 0)
    return;
  const int w = FMetrics ? FMetrics->TextWidth(FOsd.Font, FOsdText) : 0;
  const int h = FMetrics ? FMetrics->TextHeight(FOsd.Font) : 0;
  FOsd.Left = std::clamp(FOsd.Left, 0, std::max(0, FFrameWidth - w));
  FOsd.Top = std::clamp(FOsd.Top, 0, std::max(0, FFrameHeight - h));
}

void TCustomVideoView::MouseDown(int x, int y) {
  if (!OsdEnabled() || FFrameWidth <= 0)
    return;
  // Where the press is in the frame, and whether it hits the text.
  const int fx = (x - FPicture.Left) * 100 / FPicture.Zoom, fy = (y - FPicture.Top) * 100 / FPicture.Zoom;
  const int w = FMetrics ? FMetrics->TextWidth(FOsd.Font, FOsdText) : 0;
  const int h = FMetrics ? FMetrics->TextHeight(FOsd.Font) : 0;
  if (fx < FOsd.Left || fx >= FOsd.Left + w || fy < FOsd.Top || fy >= FOsd.Top + h)
    return;
  if (!FHost || !FHost->CheckAccess(arViews))
    return;
  FDragging = true;
  FDragged = false;
  FDragX = x;
  FDragY = y;
  FDragLeft = FOsd.Left;
  FDragTop = FOsd.Top;
}

void TCustomVideoView::MouseMove(int x, int y) {
  if (!FDragging)
    return;
  const double zoom = FPicture.Zoom / 100.0;
  FOsd.Left = FDragLeft + static_cast<int>(std::lround((x - FDragX) / zoom));
  FOsd.Top = FDragTop + static_cast<int>(std::lround((y - FDragY) / zoom));
  ClampText();
  FDragged = true;
  Fire(OnTextChanged);
}

void TCustomVideoView::MouseUp() {
  if (!FDragging)
    return;
  FDragging = false;
  if (FDragged)
    Fire(OnSetupChanged);
}

// ---- auto save ----------------------------------------------------------

void TCustomVideoView::SetAutoSavePath(const std::string& path) {
  FAutoSavePath = path;
  if (FAutoSaveEnabled)
    FAutoSaveFirstNo = NextPictureNumber(Folder(), PictureCaption());
}

std::string TCustomVideoView::Folder() const {
  return AutoSaveFolder(FAutoSavePath, FHost ? FHost->ImagesFolder() : std::string());
}

std::string TCustomVideoView::PictureCaption() const {
  const TTracks* set = BoundSet();
  return SanitizeFileName(set ? DecodeText(set->Caption()) : std::string());
}

void TCustomVideoView::SetAutoSaveEnabled(bool b) {
  FHaveTrigger = false;
  FLastBand = asNoAlarm;
  FAutoSaveEnabled = b;
  if (b)
    FAutoSaveFirstNo = NextPictureNumber(Folder(), PictureCaption());
}

void TCustomVideoView::CheckAutoSave() {
  if (!FAutoSaveEnabled || FEvents == 0 || FTrgIdx < 0 || !SourceValid() || !OnStorePicture)
    return;
  const TTracks* set = BoundSet();
  const int n = set->EntryCount();
  if (n == 0)
    return;
  const TTrackEntry entry = set->Entry(n - 1);
  const float t = entry.Values[static_cast<std::size_t>(FTrgIdx)];
  if (std::isfinite(t) && std::fabs(t) < 1e9f) {
    const int trigger = static_cast<int>(std::lround(t));
    if (FHaveTrigger) {
      if (trigger > FLastTrigger && (FEvents & asTrgRisingEdge))
        OnStorePicture("RT");
      else if (trigger < FLastTrigger && (FEvents & asTrgFallingEdge))
        OnStorePicture("FT");
    }
    FLastTrigger = trigger;
    FHaveTrigger = true;
  }
  // The band as the set has it now, at this sample.
  const TAlarmStatus band = set->AlarmStatus(EntryIdx());
  if (band != asNoAlarm && band != FLastBand)
    for (const TBandEvent& e : BandEvents)
      if (e.Status == band && (FEvents & e.Event))
        OnStorePicture(e.Code);
  FLastBand = band;
}

std::string TCustomVideoView::SavePicture(const std::string& code, std::span<const std::uint8_t> rgb, int width,
                                          int height) {
  std::string fileName, error;
  int number = FAutoSaveFirstNo;
  if (!SaveNumberedPicture(Folder(), PictureCaption(), code, number, rgb, width, height, fileName, error)) {
    if (FHost)
      FHost->WriteLog("Video View: picture " + fileName + " not stored: " + error);
    return {};
  }
  FAutoSaveFirstNo = number + 1;
  return fileName;
}

// ---- configuration ------------------------------------------------------

void TCustomVideoView::ReadFromIni(const TIniFile& ini, const std::string& section) {
  SetUseTrackCaption(ini.ReadBool(section, "UseTrackCaption", FUseTrackCaption));
  SetUseTrackName(ini.ReadBool(section, "UseTrackName", FUseTrackName));
  SetTitle(ini.ReadString(section, "Title", FTitle));
  SetScaleStr(ini.ReadString(section, "ScaleStr", FScaleStr));
  const int list = std::max(0, ini.ReadInteger(section, "List", 0));
  const int entry = std::max(0, ini.ReadInteger(section, "Entry", 0));
  TVideoChoice c;
  c.Device = std::max(0, ini.ReadInteger(section, "VideoDevice", 0));
  c.Input = std::max(0, ini.ReadInteger(section, "VideoCrossbarInput", 0));
  c.Size = std::max(0, ini.ReadInteger(section, "VideoSize", 0));
  c.Standard = std::max(0, ini.ReadInteger(section, "AnalogVideoStandard", 0));
  c.FrameRate = ini.ReadFloat(section, "FrameRate", 25.0);
  c.FrameRate = std::isfinite(c.FrameRate) ? std::clamp(c.FrameRate, -1.0, 30.0) : 25.0;
  FChoice = c;
  SetFitVideo(ini.ReadBool(section, "FitVideo", true));
  const bool enabled = ini.ReadBool(section, "TextOnFrameEnabled", true);
  TOsdSettings osd = FOsd;
  osd.Left = std::max(0, ini.ReadInteger(section, "TextOnFrame_Left", 0));
  osd.Top = std::max(0, ini.ReadInteger(section, "TextOnFrame_Top", 0));
  osd.Transparent = ini.ReadBool(section, "TextOnFrameTransparent", false);
  osd.BkColor = ini.ReadInteger(section, "TextOnFrameBkColor", clNavy) & 0xFFFFFF;
  osd.Font.Color = ini.ReadInteger(section, "TextOnFrameFontColor", clWhite) & 0xFFFFFF;
  osd.Font.Size = std::clamp(ini.ReadInteger(section, "TextOnFrameFontSize", 12), 6, 96);
  FAutoSavePath = ini.ReadString(section, "AutoSavePath", "C:\\");
  unsigned events = 0;
  for (const TEventKey& k : EventKeys)
    if (ini.ReadBool(section, k.Key, false))
      events |= k.Event;
  FEvents = events;
  // An older file has only the switch of the whole text.
  FShowParameter = ini.ReadBool(section, "ShowParameter", enabled);
  FShowDate = ini.ReadBool(section, "ShowDate", enabled);
  FShowTime = ini.ReadBool(section, "ShowTime", enabled);
  SetOsd(osd);

  SetListIdx(list);
  SetEntryIdx(entry);
  const std::string listName = ini.ReadString(section, "TrackList", "");
  if (FHost && !listName.empty())
    SetTrackList(FHost->FindTrackList(listName));
  SetAutoSaveEnabled(ini.ReadBool(section, "AutoSaveEnabled", false));
}

void TCustomVideoView::WriteToIni(TIniFile& ini, const std::string& section) const {
  ini.WriteBool(section, "UseTrackCaption", FUseTrackCaption);
  ini.WriteBool(section, "UseTrackName", FUseTrackName);
  ini.WriteString(section, "Title", FTitle);
  ini.WriteString(section, "ScaleStr", FScaleStr);
  ini.WriteInteger(section, "List", ListIdx());
  ini.WriteInteger(section, "Entry", EntryIdx());
  if (const TTrackList* l = TrackList())
    ini.WriteString(section, "TrackList", l->ComponentName());
  ini.WriteInteger(section, "VideoDevice", FChoice.Device);
  ini.WriteInteger(section, "VideoCrossbarInput", FChoice.Input);
  ini.WriteInteger(section, "VideoSize", FChoice.Size);
  ini.WriteInteger(section, "AnalogVideoStandard", FChoice.Standard);
  ini.WriteInteger(section, "FrameRate", static_cast<int>(std::lround(FChoice.FrameRate)));
  ini.WriteBool(section, "FitVideo", FFitVideo);
  ini.WriteBool(section, "TextOnFrameEnabled", OsdEnabled());
  ini.WriteInteger(section, "TextOnFrame_Left", FOsd.Left);
  ini.WriteInteger(section, "TextOnFrame_Top", FOsd.Top);
  ini.WriteBool(section, "TextOnFrameTransparent", FOsd.Transparent);
  ini.WriteInteger(section, "TextOnFrameBkColor", FOsd.BkColor);
  ini.WriteInteger(section, "TextOnFrameFontColor", FOsd.Font.Color);
  ini.WriteInteger(section, "TextOnFrameFontSize", FOsd.Font.Size);
  ini.WriteBool(section, "AutoSaveEnabled", FAutoSaveEnabled);
  ini.WriteString(section, "AutoSavePath", FAutoSavePath);
  for (const TEventKey& k : EventKeys)
    ini.WriteBool(section, k.Key, (FEvents & k.Event) != 0);
  ini.WriteBool(section, "ShowParameter", FShowParameter);
  ini.WriteBool(section, "ShowDate", FShowDate);
  ini.WriteBool(section, "ShowTime", FShowTime);
}
