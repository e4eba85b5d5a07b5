#include "families/zq/ZQdevice.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "bus/BusTexts.h"
#include "bus/BusThreads.h"
#include "families/ProgressEnd.h"
#include "families/ascii/AsciiDynTexts.h"
#include "families/ascii/AsciiLngTexts.h"
#include "families/zq/ZQdialogTexts.h"
#include "families/zq/ZQsimulation.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "recording/ValueToStr.h"

namespace {

using R = TZQRecord;

constexpr const char* DynParDefaults[3] = {"Object Temperature", "Internal Temperature", "Trigger Input"};
constexpr const char* DynShortDefaults[3] = {"Tobj", "Tint", "Trg"};
constexpr const char* TintOverRangeDefault = "The internal temperature is over the limit.";
constexpr const char* TintUnderRangeDefault = "The internal temperature is under the limit.";
constexpr const char* CallServiceDefault = "Device defect, call service";
constexpr const char* AdcNames[4] = {"High Gain", "Low Gain", "Head", "Box"};
constexpr const char* AdcShort[4] = {"HighG", "LowG", "Head", "Box"};
constexpr int Groups[3] = {0, 10, 400};
// Default values of the dynamic values after a change of the burst type.
// Firmware comparisons are made on numbers read as decimal text.
constexpr double RevisionEpsilon = 1e-6;
// Error bits that need the service; the lower ones mark readings out of range.
constexpr uint32_t ServiceBits = 0x170;

// Longer answers: a new rate or range takes the instrument time, the focus
// motor more, the factory setup most.
constexpr int BaudRateTimeOut = 2000;
constexpr uint32_t BaudRatePause = 2000;
constexpr int TempRangeTimeOut = 2000;
constexpr int FocusTimeOut = 3000;
constexpr int FactoryDefaultTimeOut = 10000;

// Raises the device's answer time-out (and the pause after each transfer)
// for one operation; both go back to their defaults however it ends.
class TTimeOutGuard {
public:
  TTimeOutGuard(TNexCustomDevice& d, int answerMs, uint32_t pauseMs = 0) : d_(d) {
    d.AnswerTimeOut = answerMs;
    d.PostTransferPause = pauseMs;
  }
  ~TTimeOutGuard() {
    d_.AnswerTimeOut = TZQdevice::DefaultAnswerTimeOut;
    d_.PostTransferPause = 0;
  }
  TTimeOutGuard(const TTimeOutGuard&) = delete;
  TTimeOutGuard& operator=(const TTimeOutGuard&) = delete;

private:
  TNexCustomDevice& d_;
};

struct TZQTexts {
  TAsciiDynTexts dyn{{DynParDefaults, DynParDefaults + 3}, {DynShortDefaults, DynShortDefaults + 3}};
  TAsciiLngTexts named{{{"TintOverRange", TintOverRangeDefault},
                        {"TintUnderRange", TintUnderRangeDefault},
                        {"CallService", CallServiceDefault}}};
};

TZQTexts& texts() {
  static TZQTexts t;
  return t;
}

double inUnit(double celsius, int unitCode) { return unitCode == 33 ? ConvertedTemperature(celsius, true) : celsius; }

int hundredths(double v) { return static_cast<int>(std::lround(v * 100.0)); }

}  // namespace

// ---------------------------------------------------------------- registration

TZQdevice::TZQdevice(TNexComSocket* socket) : TAsciiTableDevice(socket, 3, ZQFamilyInfo()) {
  AnswerTimeOut = DefaultAnswerTimeOut;
  simulation_ = std::make_unique<TZQSimulation>(DevIdx);
  SetDevBaudRate(br38400);
  // Not visible to any other thread yet.
  RangeMin[1] = 0.0f;
  RangeMax[1] = 70.0f;
  RangeMin[2] = 0.0f;
  RangeMax[2] = 1.0f;
  ValueFormatters[2] = ValueToStrOf(1);
  InitSimulation();
}

TZQdevice::~TZQdevice() = default;

TNexCustomDevice* TZQdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TZQdevice>(socket); }

void TZQdevice::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TCustomASCIIdevice::RegisterFamily("ZQ", "ZQ7KRTB2N", br38400, &TZQdevice::New); });
}

void TZQdevice::PutInstruments(TNexComSocket& line, int count) {
  Register();
  PutInstrumentsOf(line, count, &TZQdevice::New, br38400);
}

TZQSimulation* TZQdevice::ZQSimulation() const { return static_cast<TZQSimulation*>(Simulation()); }

void TZQdevice::InitSimulation() {
  TZQSimulation* sim = ZQSimulation();
  sim->SetDeviceIndex(DevIdx);
  sim->SetAddress(0);
  sim->Restore();
  sim->SetBaudRate(static_cast<int>(BaudrateValue(static_cast<TBaudrate>(DevBaudRate()))));
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    const TAsciiRecord state = sim->Record();
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record = state;
    }
    SetScaleStr(state.Number(R::TempUnit) == 33 ? "\xC2\xB0" "F" : "\xC2\xB0" "C");
    initialized_ = true;
  }
}

// ---------------------------------------------------------------- state

void TZQdevice::SetInitialized(bool value) {
  if (value) {
    if (Initialized()) return;
    SetConnected(true);
    if (!Connected()) return;
    Initialize();
    SetPanelLock(true);
    // The camera runs only while a video view asks for it.
    if (Video() != NoVideo) VideoOff();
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

void TZQdevice::SetCommMalfunction(bool value) {
  const bool was = CommMalfunction();
  TNexCustomDevice::SetCommMalfunction(value);
  if (!value || was) return;
  std::lock_guard<std::mutex> lock(RecordLock);
  for (const TAsciiField& f : {R::TempTarget, R::TempIntern}) Record.SetNumber(f, SubstituteValueDefault);
}

std::string TZQdevice::GetDevType() { return Initialized() ? Text(R::Identifier) : "ZQ"; }
std::string TZQdevice::GetSerialText() { return Initialized() ? Text(R::SerialNumber) : std::string(); }
double TZQdevice::RevisionCode() const { return Number(R::RevisionCode); }
bool TZQdevice::CaliMode() const { return Number(R::CaliMode) != 0.0; }

bool TZQdevice::SupportsFullDuplex() {
  return Initialized() && static_cast<int>(Number(R::CommunicationMode)) == 4;
}

// ---------------------------------------------------------------- log

std::optional<std::string> TZQdevice::LogPrefixOf(TAsciiLogText which) const {
  switch (which) {
    case TAsciiLogText::Command: return "ZQ7: ";
    case TAsciiLogText::Received: return "ZQ8: ";
    case TAsciiLogText::FrameLength: return "ZQ9: ";
    case TAsciiLogText::CommError: return "ZQ10: ";
    case TAsciiLogText::AddressError: return "ZQ11: ";
    case TAsciiLogText::WrongDevice: return "ZQ12: ";
    case TAsciiLogText::EntryName: return "ZQ15: ";
    case TAsciiLogText::Exception: return "ZQ16: ";
    case TAsciiLogText::NotInList: return "ZQ17: ";
    case TAsciiLogText::Dynamic: return "ZQ18: ";
    case TAsciiLogText::Leave: return "ZQ19: ";
    case TAsciiLogText::ReadReady: return "ZQ3: ";
    case TAsciiLogText::WordBurst: return "ZQ6: ";
    case TAsciiLogText::ReadCommand:
    case TAsciiLogText::WriteCommand:
    case TAsciiLogText::WriteReady: return std::nullopt;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- dynamic values

int TZQdevice::GetDynamicValueCount() const { return burstType_ == bt_ADC ? 4 : 3; }

std::string TZQdevice::GetDynamicValueName(int i) {
  if (i < 0 || i >= GetDynamicValueCount()) return {};
  return burstType_ == bt_ADC ? AdcNames[i] : DynParText(i);
}

std::string TZQdevice::GetDynamicValueShort(int i) {
  if (i < 0 || i >= GetDynamicValueCount()) return {};
  return burstType_ == bt_ADC ? AdcShort[i] : DynShortText(i);
}

int TZQdevice::GetDynamicValueGroup(int i) { return i >= 0 && i < 3 ? Groups[i] : -1; }

std::vector<float> TZQdevice::DynamicValuesOf(const TAsciiRecord& r) const {
  if (burstType_ == bt_ADC) {
    std::vector<float> words;
    for (const double w : r.Numbers(R::AdcWords)) words.push_back(static_cast<float>(w));
    return words;
  }
  return {static_cast<float>(r.Number(R::TempTarget)), static_cast<float>(r.Number(R::TempIntern)),
          r.Number(R::Trigger) != 0.0 ? 1.0f : 0.0f};
}

bool TZQdevice::ProcessFrame(TFrameMsg& frame) {
  const bool forDevice = TAsciiTableDevice::ProcessFrame(frame);
  // Whether the instrument has a camera is known from its answer to "VI".
  if (forDevice && frame.Result == 0 && frame.Cmd == "VI")
    HasVideo = static_cast<TVideo>(Number(R::VideoControl)) != NoVideo;
  return forDevice;
}

void TZQdevice::ItemsDecoded(TAsciiRecord& r) {
  SubstituteRangeBits(r, R::ErrorCode, R::TempTarget, R::TempIntern);
}

void TZQdevice::ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) {
  ReportServiceBits(bits, ServiceBits, &CallServiceText, ctx, statusText);
}

void TZQdevice::setRanges() {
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
    if (n > 1) {
      RangeMin[1] = static_cast<float>(inUnit(0.0, unit));
      RangeMax[1] = static_cast<float>(inUnit(65.0, unit));
    }
    if (n > 2) {
      RangeMin[2] = 0.0f;
      RangeMax[2] = 1.0f;
    }
  });
}

// ---------------------------------------------------------------- initialisation

void TZQdevice::Initialize() {
  ReadAllData([this] {
    Log(5, "ZQ20: ReadAllData (DevInfo, DevCtrl, DevSetup");
    ReadIdentity();
    ReadControl();
    ReadSetup();
  });
}

std::vector<uint8_t> TZQdevice::ReadIdentity() {
  if (Initialized()) return Section(TAsciiSection::Identity);
  ProgressInit(BusText("RdDevInfo"), 10, false);
  try {
    ReadField(R::RevisionCode);
    ReadField(R::Identifier);
    ReadField(R::SpecialStr);
    ReadField(R::SerialNumber);
    ReadField(R::TempUnit);
    ReadField(R::UpperLimit);
    ReadField(R::LowerLimit);
    ReadField(R::FocusRange);
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record.SetNumber(R::MinSpan, 20.0);
    }
    DoProgress();
    ReadCommand(FindCommand(R::ErrorCode));  // always asked, never cached
    DoProgress();
    readExtendedLimits();
  } catch (...) {
    setRanges();
    throw;
  }
  setRanges();
  return Section(TAsciiSection::Identity);
}

void TZQdevice::readExtendedLimits() {
  const std::string frame(61, '#');
  Log(5, frame);
  auto readLimits = [this] {
    ForgetRead(R::LowerLimit);
    ForgetRead(R::UpperLimit);
    ReadField(R::LowerLimit);
    ReadField(R::UpperLimit);
  };
  auto takeExtended = [this] {
    std::lock_guard<std::mutex> lock(RecordLock);
    Record.SetNumber(R::ExtLowerLimit, Record.Number(R::LowerLimit));
    Record.SetNumber(R::ExtUpperLimit, Record.Number(R::UpperLimit));
  };
  if (TempRange() == trExtended) {
    takeExtended();
  } else {
    SetTempRange(trExtended);
    try {
      readLimits();
      takeExtended();
    } catch (...) {
      // The instrument must not stay in the extended range unasked.
      try {
        SetTempRange(trStandard);
      } catch (...) {
      }
      throw;
    }
    SetTempRange(trStandard);
    readLimits();
  }
  Log(5, frame);
}

std::vector<uint8_t> TZQdevice::ReadControl() {
  if (Initialized()) return Section(TAsciiSection::Control);
  ProgressInit(BusText("RdDevCtrl"), 3, false);
  GetBurstMode();
  DoProgress();  // SensorInit: no command
  ReadField(R::OutputCurrent);
  return Section(TAsciiSection::Control);
}

std::vector<uint8_t> TZQdevice::ReadSetup() {
  if (Initialized()) return Section(TAsciiSection::Setup);
  ProgressInit(BusText("RdDevSetup"), 32, false);
  CommunicationMode();
  PollAddr();
  GetUnitCode();
  UpperRange();
  LowerRange();
  EmissMode();
  Emissivity();
  Transmissivity();
  AverageTime();
  PeakHoldTime();
  GetFocusControl();
  ValleyHoldTime();
  AdvHoldAvgTime();
  HoldTreshold();
  HoldHysteresis();
  Decay();
  AmbControl();
  AmbCtrlLo();
  AmbCtrlHi();
  TempAmbient();
  UpperAlarm();
  LowerAlarm();
  // The firmware read with the identity: reading it again would switch the
  // range once more.
  if (RevisionCode() > 1.18 + RevisionEpsilon)
    TintUpperAlarm();
  else
    DoProgress();
  DeadBand();
  RelayMode();
  OutputMode();
  PanelLock();
  BurstMask();
  Laser();
  Video();
  TempRange();
  // Every burst then carries the values and the error bits.
  SetBurstMask(DefaultBurstFormat);
  return Section(TAsciiSection::Setup);
}

std::vector<uint8_t> TZQdevice::ReadDynamic() {
  // One read of the burst contents brings every value at once: single reads
  // share one refresh time, so all but the first would keep old values.
  if (ReadSetActive() && !DynamicFresh()) RequestDynamicData();
  return Section(TAsciiSection::Dynamic);
}

void TZQdevice::RequestDynamicData() {
  TouchDynamic();
  ReadCommand(TZQCommand::BurstStrContents);
}

// ---------------------------------------------------------------- writing

void TZQdevice::WriteControl(const std::vector<uint8_t>& control) {
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    SetSection(TAsciiSection::Control, control);
    ZQSimulation()->SetSection(TAsciiSection::Control, control);
    return;
  }
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Control, control);
  RunSetupWriter(
      [this, image] {
        TProgressEnd end(*this);
        ProgressInit(BusText("WrDevCtrl"), 1, false);
        SetOutputCurrent(static_cast<float>(image.Number(R::OutputCurrent)));
      },
      false);
}

void TZQdevice::WriteSetup(const std::vector<uint8_t>& setup) {
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    SetSection(TAsciiSection::Setup, setup);
    ZQSimulation()->SetSection(TAsciiSection::Setup, setup);
    return;
  }
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Setup, setup);
  RunSetupWriter([this, image] { writeSetupFrom(image); }, false);
}

void TZQdevice::writeSetupFrom(const TAsciiRecord& img) {
  TProgressEnd end(*this);
  ProgressInit(BusText("WrDevSetup"), 32, false);
  auto n = [&img](const TAsciiField& f) { return img.Number(f); };
  auto f = [&img](const TAsciiField& field) { return static_cast<float>(img.Number(field)); };
  // The unit first: the temperatures that follow are meant in it.
  SetUnitCode(static_cast<int>(n(R::TempUnit)));
  SetPollAddr(static_cast<int>(n(R::VindrelAddress)));
  SetBaudRate(static_cast<int>(n(R::BaudRate)));
  SetUpperRange(f(R::UpperRange));
  SetLowerRange(f(R::LowerRange));
  SetEmissMode(static_cast<TEmissMode>(n(R::ExtEmissivityInp)));
  SetEmissivity(f(R::Emissivity));
  SetTransmissivity(f(R::Transmissivity));
  SetAverageTime(f(R::AverageTime));
  SetPeakHoldTime(f(R::PeakHoldTime));
  SetFocusControl(f(R::FocusControl));
  SetValleyHoldTime(f(R::ValleyHoldTime));
  SetAdvHoldAvgTime(f(R::AdvHoldAvgTime));
  SetHoldTreshold(f(R::HoldThreshold));
  SetHoldHysteresis(f(R::HoldHysteresis));
  SetDecay(f(R::DecayRate));
  SetAmbControl(static_cast<TAmbControl>(n(R::AmbientControl)));
  SetAmbCtrlLo(f(R::AmbientControlLo));
  SetAmbCtrlHi(f(R::AmbientControlHi));
  SetTempAmbient(f(R::AmbientCorrection));
  SetUpperAlarm(f(R::UpperSetpoint));
  SetLowerAlarm(f(R::LowerSetpoint));
  SetTintUpperAlarm(f(R::TintUpperAlarm));
  SetDeadBand(f(R::DeadBand));
  SetRelayMode(static_cast<TRelayMode>(n(R::RelayControl)));
  SetOutputMode(static_cast<TOutputMode>(n(R::OutputMode)));
  SetPanelLock(n(R::PanelLock) != 0.0);
  SetBurstMask(img.Text(R::BurstStringFormat));
  SetLaser(static_cast<TLaser>(n(R::LaserCtrl)));
  SetVideo(static_cast<TVideo>(n(R::VideoControl)));
  SetCommunicationMode(static_cast<int>(n(R::CommunicationMode)));
  SetTempRange(static_cast<TTempRange>(n(R::TempRange)));
}

void TZQdevice::RestoreDefaults() {
  ProgressInit(BusText("WrDevSetup"), 1, false);
  Log(5, "ZQ1: SetFactoryDefault");
  {
    TTimeOutGuard slow(*this, FactoryDefaultTimeOut);
    SendAction("XF");
  }
  DoProgress();
}

void TZQdevice::ResetToDefaults() {
  RunSetupWriter(
      [this] {
        RestoreDefaults();
        initialized_ = false;
        Initialize();
        SetPanelLock(true);
      },
      true);
}

void TZQdevice::ReadFocusAgain() {
  Log(5, "ZQ22: ReadFocusControlAgain");
  TNexComSocket* s = ComSocket();
  if (!s) return;
  // The worker keeps the device alive while it reads.
  std::shared_ptr<TNexCustomDevice> self = weak_from_this().lock();
  auto worker = TBlockThread::Create<TBlockThread>(
      true, s,
      [this, self] {
        Log(5, "ZQ23: ReadFocusAgain");
        ForgetRead(R::FocusControl);
        readFocus();
        return true;
      },
      "ReadFocusAgain");
  worker->OnFinished = [this, self](TBlockThread*) {
    Log(5, "ZQ21: ReadFocusControlAgain Done");
    // A copy: the handler may unsubscribe itself.
    const TDeviceNotify handler = OnFocusControlFinished;
    if (handler) handler(this);
  };
  worker->Start();
}

void TZQdevice::SetModelLimits(const TAsciiRecord& from) {
  const double lower = from.Number(R::LowerLimit);
  const double upper = from.Number(R::UpperLimit);
  {
    std::lock_guard<std::mutex> lock(RecordLock);
    for (const TAsciiField& f : {R::LowerLimit, R::UpperLimit, R::ExtLowerLimit, R::ExtUpperLimit, R::MinSpan})
      Record.SetNumber(f, from.Number(f));
  }
  Notify([this, lower, upper] {
    if (RangeMin.empty() || RangeMax.empty()) return;
    RangeMin[0] = static_cast<float>(lower);
    RangeMax[0] = static_cast<float>(upper);
  });
}

// ---------------------------------------------------------------- properties

bool TZQdevice::GetBurstMode() {
  DoProgress();
  return Number(R::BurstMode) != 0.0;
}

void TZQdevice::SetBurstMode(bool value) { SetNumber(R::BurstMode, value ? 1 : 0); }
int TZQdevice::GetUnitCode() { return static_cast<int>(GetNumber(R::TempUnit)); }
void TZQdevice::SetUnitCode(int code) { SetNumber(R::TempUnit, code); }

int TZQdevice::BaudRate() { return static_cast<int>(Number(R::BaudRate)); }

void TZQdevice::SetBaudRate(int bitsPerSecond) {
  bool known = false;
  for (int i = 0; i < BaudrateCount; ++i) known = known || BaudrateValue(static_cast<TBaudrate>(i)) == static_cast<uint32_t>(bitsPerSecond);
  // A rate outside the table would cut the instrument off the line.
  if (known && bitsPerSecond != BaudRate()) {
    TTimeOutGuard slow(*this, BaudRateTimeOut, BaudRatePause);
    WriteCommand(R::BaudRate, static_cast<double>(bitsPerSecond));
  }
  DoProgress();
}

int TZQdevice::PollAddr() { return static_cast<int>(GetNumber(R::VindrelAddress)); }

void TZQdevice::SetPollAddr(int address) {
  if (address != static_cast<int>(Number(R::VindrelAddress))) {
    WriteCommand(R::VindrelAddress, static_cast<double>(address));
    SetDevAddrNo(static_cast<int64_t>(Number(R::VindrelAddress)));
    Log(-1, "ZQ24: SetPollAdr: hier wird rueckgesetzt");
  }
  DoProgress();
}

int TZQdevice::CommunicationMode() { return static_cast<int>(GetNumber(R::CommunicationMode)); }
void TZQdevice::SetCommunicationMode(int mode) { SetNumber(R::CommunicationMode, mode); }
float TZQdevice::UpperRange() { return static_cast<float>(GetNumber(R::UpperRange)); }
void TZQdevice::SetUpperRange(float v) { SetNumber(R::UpperRange, v); }
float TZQdevice::LowerRange() { return static_cast<float>(GetNumber(R::LowerRange)); }
void TZQdevice::SetLowerRange(float v) { SetNumber(R::LowerRange, v); }
TZQdevice::TEmissMode TZQdevice::EmissMode() { return static_cast<TEmissMode>(GetNumber(R::ExtEmissivityInp)); }
void TZQdevice::SetEmissMode(TEmissMode v) { SetNumber(R::ExtEmissivityInp, v); }
float TZQdevice::Emissivity() { return static_cast<float>(GetNumber(R::Emissivity)); }
void TZQdevice::SetEmissivity(float v) { SetNumber(R::Emissivity, v); }
float TZQdevice::Transmissivity() { return static_cast<float>(GetNumber(R::Transmissivity)); }
void TZQdevice::SetTransmissivity(float v) { SetNumber(R::Transmissivity, v); }
TZQdevice::TAmbControl TZQdevice::AmbControl() { return static_cast<TAmbControl>(GetNumber(R::AmbientControl)); }
void TZQdevice::SetAmbControl(TAmbControl v) { SetNumber(R::AmbientControl, v); }

void TZQdevice::setHundredths(const TAsciiField& field, float v) {
  if (hundredths(v) != hundredths(Number(field))) WriteCommand(field, static_cast<double>(v));
  DoProgress();
}

float TZQdevice::AmbCtrlLo() { return static_cast<float>(GetNumber(R::AmbientControlLo)); }
void TZQdevice::SetAmbCtrlLo(float v) { setHundredths(R::AmbientControlLo, v); }
float TZQdevice::AmbCtrlHi() { return static_cast<float>(GetNumber(R::AmbientControlHi)); }
void TZQdevice::SetAmbCtrlHi(float v) { setHundredths(R::AmbientControlHi, v); }
float TZQdevice::TempAmbient() { return static_cast<float>(GetNumber(R::AmbientCorrection)); }
void TZQdevice::SetTempAmbient(float v) { setHundredths(R::AmbientCorrection, v); }
float TZQdevice::AverageTime() { return static_cast<float>(GetNumber(R::AverageTime)); }
void TZQdevice::SetAverageTime(float v) { SetNumber(R::AverageTime, v); }
float TZQdevice::PeakHoldTime() { return static_cast<float>(GetNumber(R::PeakHoldTime)); }
void TZQdevice::SetPeakHoldTime(float v) { SetNumber(R::PeakHoldTime, v); }
float TZQdevice::ValleyHoldTime() { return static_cast<float>(GetNumber(R::ValleyHoldTime)); }
void TZQdevice::SetValleyHoldTime(float v) { SetNumber(R::ValleyHoldTime, v); }
float TZQdevice::AdvHoldAvgTime() { return static_cast<float>(GetNumber(R::AdvHoldAvgTime)); }
void TZQdevice::SetAdvHoldAvgTime(float v) { SetNumber(R::AdvHoldAvgTime, v); }
float TZQdevice::HoldTreshold() { return static_cast<float>(GetNumber(R::HoldThreshold)); }
void TZQdevice::SetHoldTreshold(float v) { SetNumber(R::HoldThreshold, v); }
float TZQdevice::HoldHysteresis() { return static_cast<float>(GetNumber(R::HoldHysteresis)); }
void TZQdevice::SetHoldHysteresis(float v) { SetNumber(R::HoldHysteresis, v); }
float TZQdevice::Decay() { return static_cast<float>(GetNumber(R::DecayRate)); }
void TZQdevice::SetDecay(float v) { SetNumber(R::DecayRate, v); }
float TZQdevice::UpperAlarm() { return static_cast<float>(GetNumber(R::UpperSetpoint)); }
void TZQdevice::SetUpperAlarm(float v) { SetNumber(R::UpperSetpoint, v); }
float TZQdevice::LowerAlarm() { return static_cast<float>(GetNumber(R::LowerSetpoint)); }
void TZQdevice::SetLowerAlarm(float v) { SetNumber(R::LowerSetpoint, v); }
float TZQdevice::TintUpperAlarm() { return static_cast<float>(GetNumber(R::TintUpperAlarm)); }
void TZQdevice::SetTintUpperAlarm(float v) { SetNumber(R::TintUpperAlarm, v); }
float TZQdevice::DeadBand() { return static_cast<float>(GetNumber(R::DeadBand)); }
void TZQdevice::SetDeadBand(float v) { SetNumber(R::DeadBand, v); }
TZQdevice::TRelayMode TZQdevice::RelayMode() { return static_cast<TRelayMode>(GetNumber(R::RelayControl)); }
void TZQdevice::SetRelayMode(TRelayMode v) { SetNumber(R::RelayControl, v); }
TZQdevice::TOutputMode TZQdevice::OutputMode() { return static_cast<TOutputMode>(GetNumber(R::OutputMode)); }
void TZQdevice::SetOutputMode(TOutputMode v) { SetNumber(R::OutputMode, v); }
bool TZQdevice::PanelLock() { return GetNumber(R::PanelLock) != 0.0; }
void TZQdevice::SetPanelLock(bool v) { SetNumber(R::PanelLock, v ? 1 : 0); }
std::string TZQdevice::BurstMask() { return GetText(R::BurstStringFormat); }
void TZQdevice::SetBurstMask(const std::string& mask) { SetText(R::BurstStringFormat, mask); }

TZQdevice::TLaser TZQdevice::Laser() { return static_cast<TLaser>(GetNumber(R::LaserCtrl)); }

void TZQdevice::SetLaser(TLaser v) {
  if (v == NoLaser) {
    DoProgress();
    return;
  }
  SetNumber(R::LaserCtrl, v);
}

TZQdevice::TVideo TZQdevice::Video() { return static_cast<TVideo>(GetNumber(R::VideoControl)); }

void TZQdevice::SetVideo(TVideo v) {
  if (v == NoVideo) {
    DoProgress();
    return;
  }
  SetNumber(R::VideoControl, v);
}

TZQdevice::TTempRange TZQdevice::TempRange() { return static_cast<TTempRange>(GetNumber(R::TempRange)); }

void TZQdevice::SetTempRange(TTempRange v) {
  if (v != static_cast<TTempRange>(Number(R::TempRange))) {
    TTimeOutGuard slow(*this, TempRangeTimeOut);
    WriteCommand(R::TempRange, static_cast<double>(v));
  }
  DoProgress();
}

void TZQdevice::readFocus() {
  TTimeOutGuard slow(*this, FocusTimeOut);
  ReadField(R::FocusControl);
}

float TZQdevice::GetFocusControl() {
  readFocus();
  return static_cast<float>(Number(R::FocusControl));
}

void TZQdevice::SetFocusControl(float v) { SetNumber(R::FocusControl, v); }
float TZQdevice::OutputCurrent() { return static_cast<float>(GetNumber(R::OutputCurrent)); }
void TZQdevice::SetOutputCurrent(float v) { SetNumber(R::OutputCurrent, v); }

void TZQdevice::SetBurstType(TBurstType v) {
  if (!Initialized() || !CaliMode()) return;
  SendAction(v == bt_ADC ? "%BA" : "%BT");
  Notify([this, v] {
    burstType_ = v;
    ResizeDynamicValues();
    if (ComSocket()) ComSocket()->CustomizeTrackList();
  });
}

float TZQdevice::TempTarget() {
  ReadDynamicField(R::TempTarget);
  return static_cast<float>(Number(R::TempTarget));
}

float TZQdevice::TempIntern() {
  ReadDynamicField(R::TempIntern);
  return static_cast<float>(Number(R::TempIntern));
}

int TZQdevice::Power() {
  ReadDynamicField(R::Power);
  return static_cast<int>(Number(R::Power));
}

bool TZQdevice::Trigger() {
  ReadDynamicField(R::Trigger);
  return Number(R::Trigger) != 0.0;
}

// ---------------------------------------------------------------- configuration

void TZQdevice::LoadConfig(TIniFile& ini, const std::string& section) {
  TAsciiTableDevice::LoadConfig(ini, section);
  TAsciiRecord file(R::Sizes);
  if (LoadSetupFile(SetupFileName(), file) == TSetupFileResult::OK)
    HasVideo = static_cast<TVideo>(file.Number(R::VideoControl)) != NoVideo;
}

// ---------------------------------------------------------------- language

std::string TZQdevice::DynParText(int i) { return texts().dyn.Name(i); }

std::string TZQdevice::DynShortText(int i) { return texts().dyn.Short(i); }

std::string TZQdevice::TintOverRangeText() { return texts().named.Text("TintOverRange"); }

std::string TZQdevice::TintUnderRangeText() { return texts().named.Text("TintUnderRange"); }

std::string TZQdevice::CallServiceText() { return texts().named.Text("CallService"); }

void TZQdevice::ReadLanguage(const TIniFile& lngFile, const std::string& section) {
  texts().dyn.Read(lngFile, section);
  texts().named.Read(lngFile, section);
}

void TZQdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  texts().dyn.Write(lngFile, section);
  texts().named.Write(lngFile, section);
  WriteZQDialogTexts(lngFile);
}
