#include "families/yd/YDdevice.h"

#include <cstdio>
#include <mutex>

#include "bus/BusTexts.h"
#include "families/ProgressEnd.h"
#include "families/ascii/AsciiDynTexts.h"
#include "families/ascii/AsciiLngTexts.h"
#include "families/yd/YDdialogTexts.h"
#include "families/yd/YDsimulation.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"

namespace {

using R = TYDRecord;

constexpr const char* DynParDefaults[2] = {"Object Temperature", "Internal Temperature"};
constexpr const char* DynShortDefaults[2] = {"Tobj", "Tint"};
constexpr int Groups[2] = {0, 10};

struct TYDTexts {
  TAsciiDynTexts dyn{{DynParDefaults, DynParDefaults + 2}, {DynShortDefaults, DynShortDefaults + 2}};
  TAsciiLngTexts named{{{"TintOverRange", "The internal temperature is over the limit."},
                        {"TintUnderRange", "The internal temperature is under the limit."},
                        {"CallService", "Device defect, call service"}}};
};

TYDTexts& texts() {
  static TYDTexts t;
  return t;
}

double inUnit(double celsius, int unitCode) { return unitCode == 33 ? ConvertedTemperature(celsius, true) : celsius; }

}  // namespace

// ---------------------------------------------------------------- registration

TYDdevice::TYDdevice(TNexComSocket* socket) : TAsciiTableDevice(socket, 2, YDFamilyInfo()) {
  baudIndex_ = br9600;
  AnswerTimeOut = DefaultAnswerTimeOut;
  // The unit is not known yet: the internal temperature's range in °C.
  // Not visible to any other thread yet.
  RangeMin[1] = 0.0f;
  RangeMax[1] = 70.0f;
  simulation_ = std::make_unique<TYDSimulation>(DevIdx);
  InitSimulation();
}

TYDdevice::~TYDdevice() = default;

TNexCustomDevice* TYDdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TYDdevice>(socket); }

void TYDdevice::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TCustomASCIIdevice::RegisterFamily("YD", "YDKR", br9600, &TYDdevice::New); });
}

void TYDdevice::PutInstruments(TNexComSocket& line, int count) {
  Register();
  PutInstrumentsOf(line, std::min(count, 1), &TYDdevice::New, br9600);
}

TYDSimulation* TYDdevice::YDSimulation() const { return static_cast<TYDSimulation*>(Simulation()); }

void TYDdevice::InitSimulation() {
  TYDSimulation* sim = YDSimulation();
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

void TYDdevice::SetInitialized(bool value) {
  if (value) {
    if (Initialized()) return;
    SetConnected(true);
    if (Connected()) Initialize();
    return;
  }
  initialized_ = false;
  ClearReadSet();
  ClearRecord();
}

void TYDdevice::SetCommMalfunction(bool value) {
  const bool was = CommMalfunction();
  TNexCustomDevice::SetCommMalfunction(value);
  if (!value || was) return;
  std::lock_guard<std::mutex> lock(RecordLock);
  for (const TAsciiField& f : {R::TempTarget, R::TempIntern, R::BoxTemp}) Record.SetNumber(f, SubstituteValueDefault);
}

std::string TYDdevice::GetDevType() { return Initialized() ? Text(R::Identifier) : "YD"; }
std::string TYDdevice::GetSerialText() { return Initialized() ? Text(R::SerialNumber) : std::string(); }
double TYDdevice::RevisionCode() const { return Number(R::RevisionCode); }
uint32_t TYDdevice::ErrorCode() const { return static_cast<uint32_t>(Number(R::ErrorCode)); }

// ---------------------------------------------------------------- log and frames

std::optional<std::string> TYDdevice::LogPrefixOf(TAsciiLogText which) const {
  switch (which) {
    case TAsciiLogText::Command: return "YD7: ";
    case TAsciiLogText::Received: return "YD8: ";
    case TAsciiLogText::FrameLength: return "YD9: ";
    case TAsciiLogText::CommError: return "YD10: ";
    case TAsciiLogText::AddressError: return "YD11: ";
    case TAsciiLogText::WrongDevice: return "YD12: ";
    case TAsciiLogText::EntryName: return "YD15: ";
    case TAsciiLogText::Exception: return "YD16: ";
    case TAsciiLogText::NotInList: return "YD17: ";
    case TAsciiLogText::Dynamic: return "YD18: ";
    case TAsciiLogText::Leave: return "YD19: ";
    case TAsciiLogText::ReadReady: return "YD3: ";
    case TAsciiLogText::ReadCommand:
    case TAsciiLogText::WriteCommand:
    case TAsciiLogText::WriteReady:
    case TAsciiLogText::WordBurst: return std::nullopt;
  }
  return std::nullopt;
}

std::string TYDdevice::GetDynamicValueName(int i) { return i >= 0 && i < 2 ? DynParText(i) : std::string(); }
std::string TYDdevice::GetDynamicValueShort(int i) { return i >= 0 && i < 2 ? DynShortText(i) : std::string(); }
int TYDdevice::GetDynamicValueGroup(int i) { return i >= 0 && i < 2 ? Groups[i] : -1; }

std::vector<float> TYDdevice::DynamicValuesOf(const TAsciiRecord& r) const {
  return {static_cast<float>(r.Number(R::TempTarget)), static_cast<float>(r.Number(R::TempIntern))};
}

void TYDdevice::ItemsDecoded(TAsciiRecord& r) {
  SubstituteRangeBits(r, R::ErrorCode, R::TempTarget, R::TempIntern);
}

void TYDdevice::ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) {
  ReportServiceBits(bits, ServiceBits, &CallServiceText, ctx, statusText);
}

void TYDdevice::setRanges() {
  const TAsciiRecord r = RecordCopy();
  const int unit = r.Number(R::TempUnit) == 33 ? 33 : 32;  // not read yet: °C
  const auto lower = static_cast<float>(r.Number(R::LowerLimit));
  const auto upper = static_cast<float>(r.Number(R::UpperLimit));
  Notify([this, unit, lower, upper] {
    if (RangeMin.size() < 2 || RangeMax.size() < 2) return;
    RangeMin[0] = lower;
    RangeMax[0] = upper;
    RangeMin[1] = static_cast<float>(inUnit(0.0, unit));
    RangeMax[1] = static_cast<float>(inUnit(65.0, unit));
  });
}

// ---------------------------------------------------------------- initialisation

void TYDdevice::Initialize() {
  ReadAllData([this] {
    Log(5, "YD20: ReadAllData (DevInfo, DevCtrl, DevSetup");
    ReadIdentity();
    ReadControl();
    ReadSetup();
  });
}

std::vector<uint8_t> TYDdevice::ReadIdentity() {
  if (Initialized()) return Section(TAsciiSection::Identity);
  ProgressInit(BusText("RdDevInfo"), 9, false);
  try {
    ReadField(R::RevisionCode);
    ReadField(R::Identifier);
    ReadField(R::SpecialStr);
    ReadField(R::SerialNumber);
    ReadField(R::TempUnit);
    ReadField(R::UpperLimit);
    ReadField(R::LowerLimit);
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record.SetNumber(R::MinSpan, 20.0);
    }
    DoProgress();
    ReadCommand(TYDCommand::ErrorCode);  // always asked, never cached
    DoProgress();
  } catch (...) {
    setRanges();
    throw;
  }
  setRanges();
  return Section(TAsciiSection::Identity);
}

std::vector<uint8_t> TYDdevice::ReadControl() {
  if (Initialized()) return Section(TAsciiSection::Control);
  ProgressInit(BusText("RdDevCtrl"), 3, false);
  DoProgress();  // BurstMode: no command
  DoProgress();  // SensorInit: no command
  ReadField(R::OutputVoltage);
  return Section(TAsciiSection::Control);
}

std::vector<uint8_t> TYDdevice::ReadSetup() {
  if (Initialized()) return Section(TAsciiSection::Setup);
  ProgressInit(BusText("RdDevSetup"), 16, false);
  GetUnitCode();
  UpperRange();
  LowerRange();
  Emissivity();
  Transmissivity();
  Gain();
  Offset();
  AverageTime();
  PeakHoldTime();
  ValleyHoldTime();
  Alarm();
  RelayMode();
  OutputMode();
  DeadBand();
  BurstMask();
  // Every burst then carries the two dynamic values.
  SetBurstMask(DefaultBurstFormat);
  return Section(TAsciiSection::Setup);
}

std::vector<uint8_t> TYDdevice::ReadDynamic() {
  if (ReadSetActive() && !DynamicFresh()) RequestDynamicData();
  return Section(TAsciiSection::Dynamic);
}

void TYDdevice::RequestDynamicData() {
  TouchDynamic();
  ReadCommand(TYDCommand::BurstStrContents);
  // The range bits are read with the identity only; while one is set the
  // values stay replaced, so the bits are asked again until it clears.
  if (ErrorCode() & RangeBits) ReadCommand(TYDCommand::ErrorCode);
}

// ---------------------------------------------------------------- writing

void TYDdevice::WriteSetup(const std::vector<uint8_t>& setup) {
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Setup, setup);
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    SetSection(TAsciiSection::Setup, setup);
    YDSimulation()->SetSection(TAsciiSection::Setup, setup);
    return;
  }
  RunSetupWriter([this, image] { writeSetupFrom(image); }, false);
}

void TYDdevice::writeSetupFrom(const TAsciiRecord& img) {
  TProgressEnd end(*this);
  ProgressInit(BusText("WrDevSetup"), 14, false);
  auto n = [&img](const TAsciiField& f) { return img.Number(f); };
  // The unit first: the temperatures that follow are meant in it.
  SetUnitCode(static_cast<int>(n(R::TempUnit)));
  for (const TAsciiField& f : {R::UpperRange, R::LowerRange, R::Emissivity, R::Transmissivity, R::DeviceAdjGain,
                               R::DeviceAdjOffset, R::AverageTime, R::PeakHoldTime, R::ValleyHoldTime, R::Setpoint,
                               R::RelayControl, R::DeadBand})
    SetNumber(f, n(f));
  // The output kind belongs to the model: never written.
  SetBurstMask(img.Text(R::BurstStringFormat));
}

void TYDdevice::WriteControl(const std::vector<uint8_t>& control) {
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    SetSection(TAsciiSection::Control, control);
    YDSimulation()->SetSection(TAsciiSection::Control, control);
    return;
  }
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Control, control);
  RunSetupWriter(
      [this, image] {
        TProgressEnd end(*this);
        ProgressInit("Write Device Control", 1, false);
        SetOutputVoltage(static_cast<float>(image.Number(R::OutputVoltage)));
      },
      false);
}

void TYDdevice::ForgetHoldTimes() {
  std::lock_guard<std::mutex> lock(RecordLock);
  for (const TAsciiField& f : {R::AverageTime, R::PeakHoldTime, R::ValleyHoldTime}) Record.SetNumber(f, 0.0);
}

void TYDdevice::RestoreDefaults() {
  ProgressInit(BusText("WrDevSetup"), 1, false);
  Log(5, "YD1: SetFactoryDefault");
  // The factory setup takes the instrument long; the time-out goes back
  // however the command ends.
  struct TSlow {
    TYDdevice& d;
    ~TSlow() { d.AnswerTimeOut = DefaultAnswerTimeOut; }
  } slow{*this};
  AnswerTimeOut = FactoryDefaultTimeOut;
  SendAction("XF");
  DoProgress();
}

void TYDdevice::ResetToDefaults() {
  RunSetupWriter(
      [this] {
        RestoreDefaults();
        initialized_ = false;
        Initialize();
      },
      true);
}

// ---------------------------------------------------------------- properties

bool TYDdevice::GetBurstMode() { return Number(R::BurstMode) != 0.0; }
void TYDdevice::SetBurstMode(bool value) { SetNumber(R::BurstMode, value ? 1 : 0); }
int TYDdevice::GetUnitCode() { return static_cast<int>(GetNumber(R::TempUnit)); }
void TYDdevice::SetUnitCode(int code) { SetNumber(R::TempUnit, code); }
float TYDdevice::UpperRange() { return static_cast<float>(GetNumber(R::UpperRange)); }
void TYDdevice::SetUpperRange(float v) { SetNumber(R::UpperRange, v); }
float TYDdevice::LowerRange() { return static_cast<float>(GetNumber(R::LowerRange)); }
void TYDdevice::SetLowerRange(float v) { SetNumber(R::LowerRange, v); }
float TYDdevice::Emissivity() { return static_cast<float>(GetNumber(R::Emissivity)); }
void TYDdevice::SetEmissivity(float v) { SetNumber(R::Emissivity, v); }
float TYDdevice::Transmissivity() { return static_cast<float>(GetNumber(R::Transmissivity)); }
void TYDdevice::SetTransmissivity(float v) { SetNumber(R::Transmissivity, v); }
float TYDdevice::Gain() { return static_cast<float>(GetNumber(R::DeviceAdjGain)); }
void TYDdevice::SetGain(float v) { SetNumber(R::DeviceAdjGain, v); }
float TYDdevice::Offset() { return static_cast<float>(GetNumber(R::DeviceAdjOffset)); }
void TYDdevice::SetOffset(float v) { SetNumber(R::DeviceAdjOffset, v); }
float TYDdevice::DeadBand() { return static_cast<float>(GetNumber(R::DeadBand)); }
void TYDdevice::SetDeadBand(float v) { SetNumber(R::DeadBand, v); }
float TYDdevice::AverageTime() { return static_cast<float>(GetNumber(R::AverageTime)); }
void TYDdevice::SetAverageTime(float v) { SetNumber(R::AverageTime, v); }
float TYDdevice::PeakHoldTime() { return static_cast<float>(GetNumber(R::PeakHoldTime)); }
void TYDdevice::SetPeakHoldTime(float v) { SetNumber(R::PeakHoldTime, v); }
float TYDdevice::ValleyHoldTime() { return static_cast<float>(GetNumber(R::ValleyHoldTime)); }
void TYDdevice::SetValleyHoldTime(float v) { SetNumber(R::ValleyHoldTime, v); }
float TYDdevice::Alarm() { return static_cast<float>(GetNumber(R::Setpoint)); }
void TYDdevice::SetAlarm(float v) { SetNumber(R::Setpoint, v); }
TYDdevice::TRelayMode TYDdevice::RelayMode() { return static_cast<TRelayMode>(GetNumber(R::RelayControl)); }
void TYDdevice::SetRelayMode(TRelayMode v) { SetNumber(R::RelayControl, v); }
TYDdevice::TOutputMode TYDdevice::OutputMode() { return static_cast<TOutputMode>(GetNumber(R::OutputMode)); }
float TYDdevice::OutputVoltage() { return static_cast<float>(GetNumber(R::OutputVoltage)); }
void TYDdevice::SetOutputVoltage(float v) { SetNumber(R::OutputVoltage, v); }
std::string TYDdevice::BurstMask() { return GetText(R::BurstStringFormat); }
void TYDdevice::SetBurstMask(const std::string& mask) { SetText(R::BurstStringFormat, mask); }

float TYDdevice::TempTarget() {
  ReadDynamic();
  return static_cast<float>(Number(R::TempTarget));
}

float TYDdevice::TempIntern() {
  ReadDynamic();
  return static_cast<float>(Number(R::TempIntern));
}

float TYDdevice::BoxTemp() {
  ReadDynamicField(R::BoxTemp);
  return static_cast<float>(Number(R::BoxTemp));
}

int TYDdevice::Power() {
  ReadDynamicField(R::Power);
  return static_cast<int>(Number(R::Power));
}

// ---------------------------------------------------------------- language

std::string TYDdevice::DynParText(int i) { return texts().dyn.Name(i); }
std::string TYDdevice::DynShortText(int i) { return texts().dyn.Short(i); }
std::string TYDdevice::CallServiceText() { return texts().named.Text("CallService"); }

void TYDdevice::ReadLanguage(const TIniFile& lngFile, const std::string& section) {
  texts().dyn.Read(lngFile, section);
  texts().named.Read(lngFile, section);
}

void TYDdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  texts().dyn.Write(lngFile, section);
  texts().named.Write(lngFile, section);
  WriteYDDialogTexts(lngFile);
}
