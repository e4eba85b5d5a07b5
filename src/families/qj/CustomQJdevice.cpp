#include "families/qj/CustomQJdevice.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "bus/BusTexts.h"
#include "families/ProgressEnd.h"
#include "families/qj/QJsimulation.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "recording/ValueToStr.h"

namespace {

using R = TQJRecord;

constexpr const char* DynParDefaults[4] = {"Object Temperature", "Head Temperature", "Box Temperature",
                                           "Trigger Input"};
constexpr const char* DynShortDefaults[4] = {"Tobj", "Thead", "Tbox", "Trg"};
constexpr const char* CallServiceDefault = "Device defect, call service";
constexpr const char* WrongHeadParmDefault = "wrong spectral type of head";
constexpr const char* AdcNames[4] = {"High Gain", "Low Gain", "Head", "Box"};
constexpr const char* AdcShort[4] = {"HighG", "LowG", "Head", "Box"};
constexpr const char* FtcNames[3] = {"Function Input 1", "Function Input 2", "Key and Function Input 3"};
constexpr const char* FtcShort[3] = {"FTC1", "FTC2", "Key"};
constexpr int Groups[4] = {0, 10, 20, 400};

double inUnit(double celsius, int unitCode) { return unitCode == 33 ? ConvertedTemperature(celsius, true) : celsius; }

std::vector<double> toValues(const TCustomQJdevice::THeadCali& words) { return {words.begin(), words.end()}; }

}  // namespace

TQJFamilyTexts::TQJFamilyTexts()
    : Dyn({DynParDefaults, DynParDefaults + 4}, {DynShortDefaults, DynShortDefaults + 4}),
      Named({{"CallService", CallServiceDefault}, {"WrongHeadParm", WrongHeadParmDefault}}) {}

TCustomQJdevice::TCustomQJdevice(TNexComSocket* socket, const TAsciiFamilyInfo& info, const TQJVariant& variant,
                                 TQJFamilyTexts& texts)
    : TAsciiTableDevice(socket, 4, info), Texts(texts), variant_(variant) {
  baudIndex_ = br9600;
}

TCustomQJdevice::~TCustomQJdevice() = default;

void TCustomQJdevice::ResetSimulation() {
  auto* sim = static_cast<TQJSimulation*>(Simulation());
  sim->SetDeviceIndex(DevIdx);
  sim->SetAddress(0);
  sim->Restore();
  sim->SetBaudRate(9600);
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    const TAsciiRecord state = sim->Record();
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record = state;
    }
    initialized_ = true;
  }
}

// ---------------------------------------------------------------- state

void TCustomQJdevice::SetInitialized(bool value) {
  if (value) {
    if (Initialized()) return;
    SetConnected(true);
    if (!Connected()) return;
    Initialize();
    // Locked once the instrument has been read: the front panel stays
    // locked while the program works with the instrument.
    SetPanelLock(true);
    return;
  }
  if (Connected() && Initialized()) {
    try {
      SetPanelLock(false);
    } catch (const ETransferError&) {
      // An instrument that no longer answers keeps its panel locked.
    }
  }
  initialized_ = false;
  ClearReadSet();
  ClearRecord();
}

void TCustomQJdevice::SetCommMalfunction(bool value) {
  const bool was = CommMalfunction();
  TNexCustomDevice::SetCommMalfunction(value);
  if (!value || was) return;
  std::lock_guard<std::mutex> lock(RecordLock);
  for (const TAsciiField& f : {R::TempTarget, R::HeadAmbient, R::BoxTemp}) Record.SetNumber(f, SubstituteValueDefault);
}

std::string TCustomQJdevice::GetDevType() { return Initialized() ? Text(R::Identifier) : Family().Code; }
std::string TCustomQJdevice::GetSerialText() { return Initialized() ? Text(R::SerialNumber) : std::string(); }
double TCustomQJdevice::RevisionCode() const { return Number(R::RevisionCode); }
bool TCustomQJdevice::CaliMode() const { return Number(R::CaliMode) != 0.0; }

// ---------------------------------------------------------------- dynamic values

int TCustomQJdevice::GetDynamicValueCount() const { return burstType_ == bt_FTC ? 3 : 4; }

std::string TCustomQJdevice::GetDynamicValueName(int i) {
  if (i < 0 || i >= GetDynamicValueCount()) return {};
  switch (burstType_.load()) {
    case bt_ADC: return AdcNames[i];
    case bt_FTC: return FtcNames[i];
    default: return Texts.Dyn.Name(i);
  }
}

std::string TCustomQJdevice::GetDynamicValueShort(int i) {
  if (i < 0 || i >= GetDynamicValueCount()) return {};
  switch (burstType_.load()) {
    case bt_ADC: return AdcShort[i];
    case bt_FTC: return FtcShort[i];
    default: return Texts.Dyn.Short(i);
  }
}

int TCustomQJdevice::GetDynamicValueGroup(int i) { return i >= 0 && i < 4 ? Groups[i] : -1; }

std::vector<float> TCustomQJdevice::DynamicValuesOf(const TAsciiRecord& r) const {
  return {static_cast<float>(r.Number(R::TempTarget)), static_cast<float>(r.Number(R::HeadAmbient)),
          static_cast<float>(r.Number(R::BoxTemp)), r.Number(R::Trigger) != 0.0 ? 1.0f : 0.0f};
}

int TCustomQJdevice::TemperatureExtraWidth(const TAsciiRecord& r) const {
  return r.Number(R::RevisionCode) > variant_.WideTemperaturesAbove ? 1 : 0;
}

void TCustomQJdevice::ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) {
  const uint32_t low = bits & 0xFFFF;
  if (low == 0) {
    ctx.Post = TAsciiPost::DevMalFunctionOff;
    return;
  }
  std::string text;
  if (low & 0x0800) {
    text = "EC0800: " + Texts.Named.Text("WrongHeadParm");
  } else {
    for (uint32_t bit : {0x1000u, 0x2000u, 0x4000u, 0x8000u}) {
      if (low & bit) {
        char code[16];
        std::snprintf(code, sizeof code, "EC%04X: ", bit);
        text = code + Texts.Named.Text("CallService");
        break;
      }
    }
  }
  statusText = text;
  ctx.Post = TAsciiPost::DevMalFunctionOn;
}

void TCustomQJdevice::setRanges() {
  const TAsciiRecord r = RecordCopy();
  const int unit = r.Number(R::TempUnit) == 33 ? 33 : 32;  // not read yet: °C
  const auto lower = static_cast<float>(r.Number(R::LowerLimit));
  const auto upper = static_cast<float>(r.Number(R::UpperLimit));
  Notify([this, unit, lower, upper] {
    const size_t n = std::min(RangeMin.size(), RangeMax.size());
    if (n > 0) {
      RangeMin[0] = lower;
      RangeMax[0] = upper;
    }
    if (n > 1) RangeMax[1] = static_cast<float>(inUnit(200.0, unit));
    if (n > 2) RangeMax[2] = static_cast<float>(inUnit(70.0, unit));
    if (n > 3 && ValueFormatters.size() > 3) {
      RangeMin[3] = 0.0f;
      RangeMax[3] = 1.0f;
      ValueFormatters[3] = ValueToStrOf(1);
    }
  });
}

// ---------------------------------------------------------------- initialisation

void TCustomQJdevice::Initialize() {
  ReadAllData([this] {
    ReadIdentity();
    ReadControl();
    ReadSetup();
  });
}

std::vector<uint8_t> TCustomQJdevice::ReadIdentity() {
  if (Initialized()) return Section(TAsciiSection::Identity);
  ProgressInit(BusText("RdDevInfo"), 9, false);
  try {
    ReadField(R::RevisionCode);
    FirmwareRead();
    ReadField(R::Identifier);
    if (RevisionCode() > variant_.SpecialStrAbove)
      ReadField(R::SpecialStr);
    else
      DoProgress();
    ReadField(R::SerialNumber);
    ReadField(R::TempUnit);
    ReadField(R::UpperLimit);
    ReadField(R::LowerLimit);
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record.SetNumber(R::MinSpan, 20.0);
    }
    DoProgress();
    ReadCommand(FindCommand(R::ErrorCode));  // always asked, never cached
    DoProgress();
  } catch (...) {
    setRanges();
    throw;
  }
  setRanges();
  return Section(TAsciiSection::Identity);
}

std::vector<uint8_t> TCustomQJdevice::ReadControl() {
  if (Initialized()) return Section(TAsciiSection::Control);
  ProgressInit(BusText("RdDevCtrl"), 3, false);
  GetBurstMode();
  DoProgress();  // SensorInit: no command
  ReadField(variant_.OutputCurrent);
  return Section(TAsciiSection::Control);
}

std::vector<uint8_t> TCustomQJdevice::ReadSetup() {
  if (Initialized()) return Section(TAsciiSection::Setup);
  ProgressInit(BusText("RdDevSetup"), 33, false);
  PollAddr();
  GetUnitCode();
  UpperRange();
  LowerRange();
  Gain();
  GetNumber(variant_.DeviceAdjOffset);
  EmissMode();
  Emissivity();
  Transmissivity();
  AverageTime();
  PeakHoldTime();
  ValleyHoldTime();
  AdvHoldAvgTime();
  HoldTreshold();
  HoldHysteresis();
  AmbControl();
  TempAmbient();
  Alarm();
  GetNumber(R::RelayControl);
  OutputMode();
  GetNumber(R::TriggerMode);
  if (variant_.HeadCaliRdWr.Valid()) HeadCali();
  PanelLock();
  BurstMask();
  ReadVariantSetup();
  if (!readTables()) Log(-1, LogText("ReadSetup: the tables were not read"));
  // Every burst then carries the four dynamic values.
  SetBurstMask(DefaultBurstFormat);
  return Section(TAsciiSection::Setup);
}

bool TCustomQJdevice::selectTableEntry(int i) {
  TNexComSocket* s = ComSocket();
  return s && s->SendCommand(this, "EP", BuildAnswerPrefix("EP"), BuildWriteFrame("EP", std::to_string(i)));
}

bool TCustomQJdevice::tableStep(const std::string& cmd, const std::string& frame, const TAsciiField& table, int i) {
  // Without the transfer EpsTableData still holds another entry's value.
  TNexComSocket* s = ComSocket();
  if (!s || !s->SendCommand(this, cmd, BuildAnswerPrefix(cmd.substr(cmd.size() - 2)), frame)) return false;
  std::lock_guard<std::mutex> lock(RecordLock);
  Record.SetNumber(table, Record.Number(R::EpsTableData), i);
  return true;
}

bool TCustomQJdevice::readTables() {
  for (int i = 0; i < 8; ++i) {
    if (!selectTableEntry(i) || !tableStep("EV", BuildReadFrame("EV"), R::EmissivityTable, i) ||
        !tableStep("SV", BuildReadFrame("SV"), R::SetpointTable, i))
      return false;
    DoProgress();
  }
  return true;
}

std::vector<uint8_t> TCustomQJdevice::ReadDynamic() {
  // One read of the burst contents brings every value at once: single reads
  // share one refresh time, so all but the first would keep old values.
  if (ReadSetActive() && !DynamicFresh()) RequestDynamicData();
  return Section(TAsciiSection::Dynamic);
}

void TCustomQJdevice::RequestDynamicData() {
  TouchDynamic();
  ReadCommand(variant_.BurstStrContents);
}

// ---------------------------------------------------------------- writing a setup

void TCustomQJdevice::WriteSetup(const std::vector<uint8_t>& setup) {
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Setup, setup);
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    SetSection(TAsciiSection::Setup, setup);
    Simulation()->SetSection(TAsciiSection::Setup, setup);
    return;
  }
  RunSetupWriter([this, image] { writeSetupFrom(image); }, false);
}

void TCustomQJdevice::writeSetupFrom(const TAsciiRecord& img) {
  TProgressEnd end(*this);
  ProgressInit(BusText("WrDevSetup"), 32, false);
  auto n = [&img](const TAsciiField& f) { return img.Number(f); };
  // The unit first: the temperatures that follow are meant in it.
  SetUnitCode(static_cast<int>(n(R::TempUnit)));
  SetPollAddr(static_cast<int>(n(R::VindrelAddress)));
  SetUpperRange(static_cast<float>(n(R::UpperRange)));
  SetLowerRange(static_cast<float>(n(R::LowerRange)));
  SetGain(static_cast<float>(n(R::DeviceAdjGain)));
  SetNumber(variant_.DeviceAdjOffset, n(variant_.DeviceAdjOffset));
  SetEmissMode(static_cast<TEmissMode>(n(R::ExtEmissivityInp)));
  SetEmissivity(static_cast<float>(n(R::Emissivity)));
  SetTransmissivity(static_cast<float>(n(R::Transmissivity)));
  SetAverageTime(static_cast<float>(n(R::AverageTime)));
  SetPeakHoldTime(static_cast<float>(n(R::PeakHoldTime)));
  SetValleyHoldTime(static_cast<float>(n(R::ValleyHoldTime)));
  SetAdvHoldAvgTime(static_cast<float>(n(R::AdvHoldAvgTime)));
  SetHoldTreshold(static_cast<float>(n(R::HoldThreshold)));
  SetHoldHysteresis(static_cast<float>(n(R::HoldHysteresis)));
  SetAmbControl(static_cast<TAmbControl>(n(R::AmbientControl)));
  SetTempAmbient(static_cast<float>(n(R::AmbientCorrection)));
  SetAlarm(static_cast<float>(n(R::UpperSetpoint)));
  SetNumber(R::RelayControl, n(R::RelayControl));
  SetOutputMode(static_cast<TOutputMode>(n(R::OutputMode)));
  SetNumber(R::TriggerMode, n(R::TriggerMode));
  if (variant_.HeadCaliRdWr.Valid()) {
    THeadCali words;
    for (int i = 0; i < 4; ++i)
      words[static_cast<size_t>(i)] = static_cast<int32_t>(img.Number(variant_.HeadCaliRdWr, i));
    SetHeadCali(words);
  }
  SetPanelLock(n(R::PanelLock) != 0.0);
  SetBurstMask(img.Text(R::BurstStringFormat));
  WriteVariantSetup(img);
  if (!writeTables(img)) Log(-1, LogText("WriteSetup: the tables were not written"));
}

bool TCustomQJdevice::writeTables(const TAsciiRecord& img) {
  for (int i = 0; i < 8; ++i) {
    const double eps = img.Number(R::EmissivityTable, i);
    const double sp = img.Number(R::SetpointTable, i);
    const bool epsDiffers = TAsciiRecord::Stored(R::EmissivityTable, eps) != Number(R::EmissivityTable, i);
    const bool spDiffers = TAsciiRecord::Stored(R::SetpointTable, sp) != Number(R::SetpointTable, i);
    if (epsDiffers || spDiffers) {
      SetupChanged = true;
      // Five characters, three decimals; leading blanks stay blanks.
      const auto epsText = AsciiFormatReal(eps, 5, 3, false);
      const auto spText = AsciiFormatReal(sp, 5, 1);
      if ((epsDiffers && !epsText) || (spDiffers && !spText)) return false;
      if (!selectTableEntry(i)) return false;
      if (epsDiffers && !tableStep("?EV", BuildWriteFrame("EV", *epsText), R::EmissivityTable, i)) return false;
      if (spDiffers && !tableStep("?SV", BuildWriteFrame("SV", *spText), R::SetpointTable, i)) return false;
    }
    DoProgress();
  }
  return true;
}

bool TCustomQJdevice::SetTables(const std::array<float, 8>& emissivity, const std::array<float, 8>& setpoint) {
  TAsciiRecord img = RecordCopy();
  for (int i = 0; i < 8; ++i) {
    img.SetNumber(R::EmissivityTable, emissivity[static_cast<size_t>(i)], i);
    img.SetNumber(R::SetpointTable, setpoint[static_cast<size_t>(i)], i);
  }
  return writeTables(img);
}

float TCustomQJdevice::EmissivityTableEntry(int i) const { return static_cast<float>(Number(R::EmissivityTable, i)); }
float TCustomQJdevice::SetpointTableEntry(int i) const { return static_cast<float>(Number(R::SetpointTable, i)); }

void TCustomQJdevice::RestoreDefaults() { SendAction("XF"); }

void TCustomQJdevice::ResetToDefaults() {
  RunSetupWriter(
      [this] {
        RestoreDefaults();
        initialized_ = false;
        Initialize();
        SetPanelLock(true);
      },
      true);
}

// ---------------------------------------------------------------- properties

bool TCustomQJdevice::GetBurstMode() {
  DoProgress();
  return Number(R::BurstMode) != 0.0;
}

void TCustomQJdevice::SetBurstMode(bool value) { SetNumber(R::BurstMode, value ? 1 : 0); }

int TCustomQJdevice::GetUnitCode() { return static_cast<int>(GetNumber(R::TempUnit)); }
void TCustomQJdevice::SetUnitCode(int code) { SetNumber(R::TempUnit, code); }

int TCustomQJdevice::PollAddr() { return static_cast<int>(GetNumber(R::VindrelAddress)); }

void TCustomQJdevice::SetPollAddr(int address) {
  if (address != static_cast<int>(Number(R::VindrelAddress))) {
    WriteCommand(R::VindrelAddress, static_cast<double>(address));
    SetDevAddrNo(static_cast<int64_t>(Number(R::VindrelAddress)));
    Log(-1, LogText("SetPollAdr: hier wird rueckgesetzt"));
  }
  DoProgress();
}

float TCustomQJdevice::UpperRange() { return static_cast<float>(GetNumber(R::UpperRange)); }
void TCustomQJdevice::SetUpperRange(float v) { SetNumber(R::UpperRange, v); }
float TCustomQJdevice::LowerRange() { return static_cast<float>(GetNumber(R::LowerRange)); }
void TCustomQJdevice::SetLowerRange(float v) { SetNumber(R::LowerRange, v); }

TCustomQJdevice::TEmissMode TCustomQJdevice::EmissMode() {
  if (hasEmissModeEntry())
    ReadField(R::ExtEmissivityInp);
  else
    ReadFieldAt(variant_.EmissModeOld);
  return static_cast<TEmissMode>(Number(R::ExtEmissivityInp));
}

void TCustomQJdevice::SetEmissMode(TEmissMode v) {
  if (v != static_cast<TEmissMode>(Number(R::ExtEmissivityInp))) {
    if (hasEmissModeEntry())
      WriteCommand(R::ExtEmissivityInp, static_cast<double>(v));
    else
      WriteCommandAt(variant_.EmissModeOld, static_cast<double>(v));
  }
  DoProgress();
}

float TCustomQJdevice::Emissivity() { return static_cast<float>(GetNumber(R::Emissivity)); }
void TCustomQJdevice::SetEmissivity(float v) { SetNumber(R::Emissivity, v); }
float TCustomQJdevice::Transmissivity() { return static_cast<float>(GetNumber(R::Transmissivity)); }
void TCustomQJdevice::SetTransmissivity(float v) { SetNumber(R::Transmissivity, v); }
float TCustomQJdevice::Gain() { return static_cast<float>(GetNumber(R::DeviceAdjGain)); }
void TCustomQJdevice::SetGain(float v) { SetNumber(R::DeviceAdjGain, v); }

TCustomQJdevice::TAmbControl TCustomQJdevice::AmbControl() {
  if (hasAmbControlEntry())
    ReadField(R::AmbientControl);
  else
    ReadFieldAt(variant_.AmbientControlOld);
  return static_cast<TAmbControl>(Number(R::AmbientControl));
}

void TCustomQJdevice::SetAmbControl(TAmbControl v) {
  if (v != static_cast<TAmbControl>(Number(R::AmbientControl))) {
    if (hasAmbControlEntry())
      WriteCommand(R::AmbientControl, static_cast<double>(v));
    else
      WriteCommandAt(variant_.AmbientControlOld, static_cast<double>(v));
  }
  DoProgress();
}

float TCustomQJdevice::TempAmbient() { return static_cast<float>(GetNumber(R::AmbientCorrection)); }
void TCustomQJdevice::SetTempAmbient(float v) { SetNumber(R::AmbientCorrection, v); }
float TCustomQJdevice::AverageTime() { return static_cast<float>(GetNumber(R::AverageTime)); }
void TCustomQJdevice::SetAverageTime(float v) { SetNumber(R::AverageTime, v); }
float TCustomQJdevice::PeakHoldTime() { return static_cast<float>(GetNumber(R::PeakHoldTime)); }
void TCustomQJdevice::SetPeakHoldTime(float v) { SetNumber(R::PeakHoldTime, v); }
float TCustomQJdevice::ValleyHoldTime() { return static_cast<float>(GetNumber(R::ValleyHoldTime)); }
void TCustomQJdevice::SetValleyHoldTime(float v) { SetNumber(R::ValleyHoldTime, v); }
float TCustomQJdevice::AdvHoldAvgTime() { return static_cast<float>(GetNumber(R::AdvHoldAvgTime)); }
void TCustomQJdevice::SetAdvHoldAvgTime(float v) { SetNumber(R::AdvHoldAvgTime, v); }
float TCustomQJdevice::HoldTreshold() { return static_cast<float>(GetNumber(R::HoldThreshold)); }
void TCustomQJdevice::SetHoldTreshold(float v) { SetNumber(R::HoldThreshold, v); }
float TCustomQJdevice::HoldHysteresis() { return static_cast<float>(GetNumber(R::HoldHysteresis)); }
void TCustomQJdevice::SetHoldHysteresis(float v) { SetNumber(R::HoldHysteresis, v); }
float TCustomQJdevice::Alarm() { return static_cast<float>(GetNumber(R::UpperSetpoint)); }
void TCustomQJdevice::SetAlarm(float v) { SetNumber(R::UpperSetpoint, v); }
TCustomQJdevice::TOutputMode TCustomQJdevice::OutputMode() { return static_cast<TOutputMode>(GetNumber(R::OutputMode)); }
void TCustomQJdevice::SetOutputMode(TOutputMode v) { SetNumber(R::OutputMode, v); }
bool TCustomQJdevice::PanelLock() { return GetNumber(R::PanelLock) != 0.0; }
void TCustomQJdevice::SetPanelLock(bool v) { SetNumber(R::PanelLock, v ? 1 : 0); }
std::string TCustomQJdevice::BurstMask() { return GetText(R::BurstStringFormat); }
void TCustomQJdevice::SetBurstMask(const std::string& mask) { SetText(R::BurstStringFormat, mask); }

TCustomQJdevice::THeadCali TCustomQJdevice::HeadCali() {
  ReadField(variant_.HeadCaliRdWr);
  THeadCali words;
  for (int i = 0; i < 4; ++i) words[static_cast<size_t>(i)] = static_cast<int32_t>(Number(variant_.HeadCaliRdWr, i));
  return words;
}

void TCustomQJdevice::SetHeadCali(const THeadCali& words) {
  bool differs = false;
  for (int i = 0; i < 4; ++i)
    differs = differs || words[static_cast<size_t>(i)] != static_cast<int32_t>(Number(variant_.HeadCaliRdWr, i));
  if (differs) {
    // The instrument needs time to store its calibration.
    PostTransferPause = 500;
    try {
      WriteCommand(variant_.HeadCaliRdWr, toValues(words));
    } catch (...) {
      PostTransferPause = 0;
      throw;
    }
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record.SetNumber(R::CaliMode, 0);
    }
    PostTransferPause = 0;
    ReadCommand(FindCommand(R::ErrorCode));
  }
  DoProgress();
}

void TCustomQJdevice::SetBurstType(TBurstType v) {
  if (!Initialized() || !CaliMode()) return;
  static constexpr const char* actions[3] = {"%BT", "%BA", "%BK"};
  SendAction(actions[v]);
  Notify([this, v] {
    burstType_ = v;
    ResizeDynamicValues();
    if (ComSocket()) ComSocket()->CustomizeTrackList();
  });
}

float TCustomQJdevice::TempTarget() {
  ReadDynamicField(R::TempTarget);
  return static_cast<float>(Number(R::TempTarget));
}

float TCustomQJdevice::HeadAmbient() {
  ReadDynamicField(R::HeadAmbient);
  return static_cast<float>(Number(R::HeadAmbient));
}

float TCustomQJdevice::BoxTemp() {
  ReadDynamicField(R::BoxTemp);
  return static_cast<float>(Number(R::BoxTemp));
}

int TCustomQJdevice::Power() {
  ReadDynamicField(R::Power);
  return static_cast<int>(Number(R::Power));
}

bool TCustomQJdevice::Trigger() {
  ReadDynamicField(R::Trigger);
  return Number(R::Trigger) != 0.0;
}

// ---------------------------------------------------------------- language

void TCustomQJdevice::ReadLanguage(const TIniFile& lngFile, const std::string& section) {
  Texts.Dyn.Read(lngFile, section);
  Texts.Named.Read(lngFile, section);
}

void TCustomQJdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  Texts.Dyn.Write(lngFile, section);
  Texts.Named.Write(lngFile, section);
}
