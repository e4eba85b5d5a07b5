#include "families/yvyw/CustomYVYWdevice.h"

#include <mutex>
#include <set>

#include "bus/BusTexts.h"
#include "bus/DeviceSetupFile.h"
#include "families/ProgressEnd.h"
#include "families/yvyw/YVdevice.h"
#include "families/yvyw/YVYWsimulation.h"
#include "families/yvyw/YWdevice.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"

namespace {

using R = TYVYWRecord;

// Time-outs of the writes the instrument needs long for; afterwards the
// device's usual ones.
constexpr int SlowAnswerTimeOut = 1000;
constexpr uint32_t BaudRatePause = 2000;
constexpr uint32_t AddressPause = 100;
constexpr int UsualAnswerTimeOut = 200;

// Model code, lower and upper limit in °C; tried in this order, so a code
// comes before the codes it contains.
struct TModelLimits {
  const char* Code;
  float Lower, Upper;
};
constexpr TModelLimits ModelLimitTable[18] = {
    {"YW1A", 1000, 3000}, {"YW1B", 700, 1800},  {"YW1C", 600, 1400},  {"YW1x", 700, 1800},
    {"YW7P", 1000, 2000}, {"YW3", 900, 2400},   {"YW1", 700, 1800},   {"XW7", 1000, 2000},
    {"XW3", 900, 2400},   {"XW", 700, 1800},    {"YV7P", 300, 1100},  {"YV7", 250, 1000},
    {"YV3", 550, 3000},   {"YV1", 800, 2500},   {"XV7", 250, 1000},   {"XV3", 550, 3000},
    {"XV", 250, 1600},    {"YV", 0, 1000},
};

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

// ---------------------------------------------------------------- construction

TCustomYVYWdevice::TCustomYVYWdevice(TNexComSocket* socket, int dynamicValueCount, const TAsciiFamilyInfo& info,
                                     const std::string& typeText, const std::string& simIdentifier, bool ratio)
    : TAsciiTableDevice(socket, dynamicValueCount, info), typeText_(typeText), ratio_(ratio) {
  simulation_ = std::make_unique<TYVYWSimulation>(simIdentifier, ratio, DevIdx);
  DefaultBurst = ratio ? "TIWBXT" : "TIXT";
  InitSimulation();
  SetDevBaudRate(br38400);
}

TCustomYVYWdevice::~TCustomYVYWdevice() = default;

void TCustomYVYWdevice::Register() {
  TYWdevice::Register();
  TXWdevice::Register();
  TYVdevice::Register();
  TXVdevice::Register();
}

void TCustomYVYWdevice::RegisterOnce(const char* code, const char* defaultType, TDeviceClass family) {
  // Each family once, so that the order of the first registrations stays.
  static std::mutex mutex;
  static std::set<std::string> done;
  std::lock_guard<std::mutex> lock(mutex);
  if (done.insert(code).second) TCustomASCIIdevice::RegisterFamily(code, defaultType, br38400, family);
}

void TCustomYVYWdevice::PutFamilyInstruments(TNexComSocket& line, int count, TDeviceClass family) {
  Register();
  PutInstrumentsOf(line, count, family, br38400);
}

void TCustomYVYWdevice::UseSetupFilesOf(const std::string& code) {
  SetupHeader.Ident = SetupFileIdent(code);
  SetupFileExt = ".ds" + std::string(1, static_cast<char>(code[0] | 0x20)) + static_cast<char>(code[1] | 0x20);
}

float TCustomYVYWdevice::InUnit(float celsius, int unitCode) {
  return unitCode == 33 ? static_cast<float>(ConvertedTemperature(celsius, true)) : celsius;
}

TYVYWSimulation* TCustomYVYWdevice::YVYWSimulation() const { return static_cast<TYVYWSimulation*>(Simulation()); }

void TCustomYVYWdevice::InitSimulation() {
  Log(9, "CustomYVYWdevice InitSimulation:  ListIndex" + std::to_string(DevIdx));
  TYVYWSimulation* sim = YVYWSimulation();
  sim->SetDeviceIndex(DevIdx);
  sim->SetAddress(0);
  sim->Restore();
  sim->SetBaudRate(38400);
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

void TCustomYVYWdevice::SetInitialized(bool value) {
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

void TCustomYVYWdevice::LoadConfig(TIniFile& ini, const std::string& section) {
  TAsciiTableDevice::LoadConfig(ini, section);
  const double bps = Number(R::BaudRate);
  if (bps <= 0) return;
  try {
    SetDevBaudRate(DeviceBaudrate(static_cast<uint32_t>(bps)));
  } catch (const EWrongBaudRate&) {
    Log(-1, "LoadConfig: Wrong Baudrate " + std::to_string(static_cast<long long>(bps)));
  }
}

void TCustomYVYWdevice::SetCommMalfunction(bool value) {
  const bool was = CommMalfunction();
  TNexCustomDevice::SetCommMalfunction(value);
  if (!value || was) return;
  std::lock_guard<std::mutex> lock(RecordLock);
  for (const TAsciiField& f : {R::TempTarget, R::TempIntern, R::TempWide}) Record.SetNumber(f, SubstituteValueDefault);
}

std::string TCustomYVYWdevice::GetDynamicValueUnit(int i) {
  return GetDynamicValueGroup(i) == 300 ? "%" : TAsciiTableDevice::GetDynamicValueUnit(i);
}

std::string TCustomYVYWdevice::GetDevType() { return Initialized() ? Text(R::Identifier) : typeText_; }

char TCustomYVYWdevice::GetDevMarker() {
  ReadField(R::ModelType);
  const auto c = static_cast<char>(Number(R::ModelType));
  return c > ' ' ? c : ' ';
}

std::string TCustomYVYWdevice::GetSerialText() { return Initialized() ? Text(R::SerialNumber) : std::string(); }

bool TCustomYVYWdevice::SupportsFullDuplex() { return Initialized() && !TwoWireMode(); }
bool TCustomYVYWdevice::TwoWireMode() const { return Number(R::TwoWireMode) != 0.0; }
bool TCustomYVYWdevice::HasBusAddress() const { return Number(R::HasBusAddress) != 0.0; }

std::string TCustomYVYWdevice::DefaultBurstFormat() const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return DefaultBurst;
}

std::string TCustomYVYWdevice::BuildAnswerPrefix(const std::string& code) {
  // The instrument need not echo its address: the answer is found anywhere
  // in the frame.
  return code == "X$" ? std::string("!T") : "!" + code;
}

void TCustomYVYWdevice::RewriteFrame(std::string& text, size_t addressDigits, const std::string& command) {
  if (Initialized() || addressDigits >= text.size() || text[addressDigits] != '*' || command.empty()) return;
  const std::string prefix = text.substr(0, addressDigits);
  if (command == "XU") {
    // An instrument that cannot tell its model is a two-colour one.
    text = prefix + "!XUYW1x";
  } else if (command == "V") {
    // Refusing the burst command: a two-wire instrument, always polled.
    text = prefix + "!VP";
    std::lock_guard<std::mutex> lock(RecordLock);
    Record.SetNumber(R::TwoWireMode, 1);
  } else {
    text = prefix + "!" + command + "-1";
  }
}

// ---------------------------------------------------------------- initialisation

void TCustomYVYWdevice::Initialize() {
  ReadAllData([this] {
    ReadIdentity();
    ReadControl();
    ReadSetup();
  });
}

bool TCustomYVYWdevice::ModelLimits(const std::string& identifier, float& lower, float& upper) {
  for (const auto& row : ModelLimitTable) {
    if (identifier.find(row.Code) == std::string::npos) continue;
    lower = row.Lower;
    upper = row.Upper;
    return true;
  }
  return false;
}

std::vector<uint8_t> TCustomYVYWdevice::ReadIdentity() {
  if (Initialized()) return Section(TAsciiSection::Identity);
  // The address read is one step more than the identity's own.
  ProgressInit(BusText("RdDevInfo"), 9, false);
  auto setRanges = [this] {
    const int unit = Number(R::TempUnit) == 33 ? 33 : 32;
    SetRanges(static_cast<float>(Number(R::LowerLimit)), static_cast<float>(Number(R::UpperLimit)), unit);
  };
  try {
    ReadField(R::Identifier);
    ReadField(R::ModelType);
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      std::string id = trimmed(Record.Text(R::Identifier));
      if (id == "YW1x") {
        const auto model = static_cast<char>(Record.Number(R::ModelType));
        id = "YW1" + std::string(model > ' ' ? 1 : 0, model);
        DefaultBurst = "TIW";
      }
      Record.SetText(R::Identifier, id);
    }
    ReadField(R::RevisionCode);
    ReadField(R::SerialNumber);
    const int unit = GetUnitCode() == 33 ? 33 : 32;
    ReadField(R::UpperLimit);
    ReadField(R::LowerLimit);
    float lower, upper;
    if ((Number(R::LowerLimit) < 0 || Number(R::UpperLimit) < 0) && ModelLimits(Text(R::Identifier), lower, upper)) {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record.SetNumber(R::LowerLimit, InUnit(lower, unit));
      Record.SetNumber(R::UpperLimit, InUnit(upper, unit));
    }
    // The address answer tells whether the instrument sits on a bus; only
    // then can it be a two-wire one.
    PollAddr();
    if (HasBusAddress()) {
      SetBurstMode(true);
      if (GetBurstMode()) SetBurstMode(false);
    } else {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record.SetNumber(R::TwoWireMode, 0);
    }
  } catch (...) {
    setRanges();
    throw;
  }
  setRanges();
  return Section(TAsciiSection::Identity);
}

std::vector<uint8_t> TCustomYVYWdevice::ReadControl() {
  if (Initialized()) return Section(TAsciiSection::Control);
  ProgressInit(BusText("RdDevCtrl"), 2, false);
  GetBurstMode();
  DoProgress();  // SensorInit: no command
  return Section(TAsciiSection::Control);
}

std::vector<uint8_t> TCustomYVYWdevice::ReadSetup() {
  if (Initialized()) return Section(TAsciiSection::Setup);
  ProgressInit(BusText("RdDevSetup"), SetupReadSteps(), false);
  PollAddr();
  GetUnitCode();
  UpperRange();
  LowerRange();
  AverageTime();
  Emissivity();
  PeakHoldTime();
  ValleyHoldTime();
  HoldTreshold();
  HoldHysteresis();
  DoProgress();
  DecayRate();
  UpperAlarm();
  LowerAlarm();
  DeadBand();
  RelayMode();
  DeviceMode();
  OutputMode4();
  PanelLock();
  Laser();
  BurstMask();
  SetBurstMask(DefaultBurstFormat());
  ReadFamilySetup();
  return Section(TAsciiSection::Setup);
}

std::vector<uint8_t> TCustomYVYWdevice::ReadDynamic() {
  if (ReadSetActive()) RequestDynamicData();
  return Section(TAsciiSection::Dynamic);
}

void TCustomYVYWdevice::RequestDynamicData() {
  TouchDynamic();
  ReadCommand(TYVYWCommand::BurstStrContents);
}

void TCustomYVYWdevice::RestoreDefaults() { SendAction("XF"); }

// ---------------------------------------------------------------- writing a setup

void TCustomYVYWdevice::WriteSetup(const std::vector<uint8_t>& setup) {
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Setup, setup);
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    SetSection(TAsciiSection::Setup, setup);
    YVYWSimulation()->SetSection(TAsciiSection::Setup, setup);
    return;
  }
  RunSetupWriter([this, image] { writeSetupFrom(image); }, false);
}

void TCustomYVYWdevice::writeSetupFrom(const TAsciiRecord& img) {
  TProgressEnd end(*this);
  ProgressInit(BusText("WrDevSetup"), ratio_ ? 24 : 22, false);
  auto n = [&img](const TAsciiField& f) { return static_cast<float>(img.Number(f)); };
  // The unit first: the temperatures that follow are meant in it.
  SetUnitCode(static_cast<int>(n(R::TempUnit)));
  SetPollAddr(static_cast<int>(n(R::VindrelAddress)));
  SetBaudRate(static_cast<int>(n(R::BaudRate)));
  SetUpperRange(n(R::UpperRange));
  SetLowerRange(n(R::LowerRange));
  SetAverageTime(n(R::AverageTime));
  SetEmissivity(n(R::Emissivity));
  SetPeakHoldTime(n(R::PeakHoldTime));
  SetValleyHoldTime(n(R::ValleyHoldTime));
  SetHoldTreshold(n(R::HoldTreshold));
  SetHoldHysteresis(n(R::HoldHysteresis));
  SetDecayRate(n(R::DecayRate));
  SetUpperAlarm(n(R::UpperSetpoint));
  SetLowerAlarm(n(R::LowerSetpoint));
  SetDeadBand(n(R::DeadBand));
  SetRelayMode(static_cast<int>(n(R::RelayControl)));
  SetDeviceMode(static_cast<char>(img.Number(R::DeviceMode)));
  SetOutputMode4(n(R::OutputMode) != 0);
  SetPanelLock(n(R::PanelLock) != 0);
  SetBurstMask(img.Text(R::BurstStringFormat));
  SetLaser(static_cast<TLaser>(img.Number(R::LaserCtrl)));
  WriteFamilySetup(img);
}

// ---------------------------------------------------------------- properties

void TCustomYVYWdevice::withTimeOuts(int answerTimeOut, uint32_t pause, const std::function<void()>& fn) {
  AnswerTimeOut = answerTimeOut;
  PostTransferPause = pause;
  try {
    fn();
  } catch (...) {
    AnswerTimeOut = UsualAnswerTimeOut;
    PostTransferPause = 0;
    throw;
  }
  AnswerTimeOut = UsualAnswerTimeOut;
  PostTransferPause = 0;
}

float TCustomYVYWdevice::Setting(const TAsciiField& field) { return static_cast<float>(GetNumber(field)); }
void TCustomYVYWdevice::SetSetting(const TAsciiField& field, float v) { SetNumber(field, v); }

void TCustomYVYWdevice::SetPresentSetting(const TAsciiField& field, float v) {
  if (Number(field) >= 0)
    SetNumber(field, v);
  else
    DoProgress();
}

bool TCustomYVYWdevice::GetBurstMode() {
  DoProgress();
  return Number(R::BurstMode) != 0.0;
}

void TCustomYVYWdevice::SetBurstMode(bool value) {
  if (value == (Number(R::BurstMode) != 0.0)) return;
  withTimeOuts(SlowAnswerTimeOut, 0, [&] { WriteCommand(R::BurstMode, value ? 1.0 : 0.0); });
}

int TCustomYVYWdevice::GetUnitCode() { return static_cast<int>(GetNumber(R::TempUnit)); }
void TCustomYVYWdevice::SetUnitCode(int code) { SetNumber(R::TempUnit, code); }

int TCustomYVYWdevice::BaudRate() const { return static_cast<int>(Number(R::BaudRate)); }

void TCustomYVYWdevice::SetBaudRate(int bitsPerSecond) {
  // 0: a setup that holds no rate.
  if (bitsPerSecond > 0 && bitsPerSecond != BaudRate())
    withTimeOuts(SlowAnswerTimeOut, BaudRatePause, [&] { WriteCommand(R::BaudRate, static_cast<double>(bitsPerSecond)); });
  DoProgress();
}

int TCustomYVYWdevice::PollAddr() { return static_cast<int>(GetNumber(R::VindrelAddress)); }

void TCustomYVYWdevice::SetPollAddr(int address) {
  if (address != static_cast<int>(Number(R::VindrelAddress))) {
    withTimeOuts(SlowAnswerTimeOut, AddressPause,
                 [&] { WriteCommand(R::VindrelAddress, static_cast<double>(address)); });
    SetDevAddrNo(static_cast<int64_t>(Number(R::VindrelAddress)));
  }
  DoProgress();
}

float TCustomYVYWdevice::UpperRange() { return Setting(R::UpperRange); }
void TCustomYVYWdevice::SetUpperRange(float v) { SetSetting(R::UpperRange, v); }
float TCustomYVYWdevice::LowerRange() { return Setting(R::LowerRange); }
void TCustomYVYWdevice::SetLowerRange(float v) { SetSetting(R::LowerRange, v); }
float TCustomYVYWdevice::AverageTime() { return Setting(R::AverageTime); }
void TCustomYVYWdevice::SetAverageTime(float v) { SetSetting(R::AverageTime, v); }
float TCustomYVYWdevice::Emissivity() { return Setting(R::Emissivity); }
void TCustomYVYWdevice::SetEmissivity(float v) { SetSetting(R::Emissivity, v); }
float TCustomYVYWdevice::PeakHoldTime() { return Setting(R::PeakHoldTime); }
void TCustomYVYWdevice::SetPeakHoldTime(float v) { SetSetting(R::PeakHoldTime, v); }
float TCustomYVYWdevice::ValleyHoldTime() { return Setting(R::ValleyHoldTime); }
void TCustomYVYWdevice::SetValleyHoldTime(float v) { SetPresentSetting(R::ValleyHoldTime, v); }
float TCustomYVYWdevice::HoldTreshold() { return Setting(R::HoldTreshold); }
void TCustomYVYWdevice::SetHoldTreshold(float v) { SetPresentSetting(R::HoldTreshold, v); }
float TCustomYVYWdevice::HoldHysteresis() const { return static_cast<float>(Number(R::HoldHysteresis)); }
void TCustomYVYWdevice::SetHoldHysteresis(float) { DoProgress(); }
float TCustomYVYWdevice::DecayRate() { return Setting(R::DecayRate); }
void TCustomYVYWdevice::SetDecayRate(float v) { SetPresentSetting(R::DecayRate, v); }
float TCustomYVYWdevice::UpperAlarm() { return Setting(R::UpperSetpoint); }
void TCustomYVYWdevice::SetUpperAlarm(float v) { SetSetting(R::UpperSetpoint, v); }
float TCustomYVYWdevice::LowerAlarm() { return Setting(R::LowerSetpoint); }
void TCustomYVYWdevice::SetLowerAlarm(float v) { SetPresentSetting(R::LowerSetpoint, v); }
float TCustomYVYWdevice::DeadBand() { return Setting(R::DeadBand); }
void TCustomYVYWdevice::SetDeadBand(float v) { SetSetting(R::DeadBand, v); }
int TCustomYVYWdevice::RelayMode() { return static_cast<int>(GetNumber(R::RelayControl)); }
void TCustomYVYWdevice::SetRelayMode(int v) { SetNumber(R::RelayControl, v); }
char TCustomYVYWdevice::DeviceMode() { return static_cast<char>(GetNumber(R::DeviceMode)); }
void TCustomYVYWdevice::SetDeviceMode(char v) { SetNumber(R::DeviceMode, static_cast<unsigned char>(v)); }
bool TCustomYVYWdevice::OutputMode4() { return GetNumber(R::OutputMode) != 0.0; }
void TCustomYVYWdevice::SetOutputMode4(bool v) { SetNumber(R::OutputMode, v ? 1 : 0); }
bool TCustomYVYWdevice::PanelLock() { return GetNumber(R::PanelLock) != 0.0; }
void TCustomYVYWdevice::SetPanelLock(bool v) { SetNumber(R::PanelLock, v ? 1 : 0); }
std::string TCustomYVYWdevice::BurstMask() { return GetText(R::BurstStringFormat); }
void TCustomYVYWdevice::SetBurstMask(const std::string& mask) { SetText(R::BurstStringFormat, mask); }

TCustomYVYWdevice::TLaser TCustomYVYWdevice::Laser() { return static_cast<TLaser>(GetNumber(R::LaserCtrl)); }

void TCustomYVYWdevice::SetLaser(TLaser v) {
  if (v == LaserOff || v == LaserOn)
    SetNumber(R::LaserCtrl, v);
  else
    DoProgress();
}

int TCustomYVYWdevice::OutputCurrent() {
  ReadDynamicField(R::OutputCurrent);
  return static_cast<int>(Number(R::OutputCurrent));
}

void TCustomYVYWdevice::SetOutputCurrent(int mA) { SetNumber(R::OutputCurrent, mA); }

float TCustomYVYWdevice::TempTarget() {
  ReadDynamicField(R::TempTarget);
  return static_cast<float>(Number(R::TempTarget));
}

float TCustomYVYWdevice::TempIntern() {
  ReadDynamicField(R::TempIntern);
  return static_cast<float>(Number(R::TempIntern));
}

float TCustomYVYWdevice::Power() {
  ReadDynamicField(R::Power);
  return static_cast<float>(Number(R::Power));
}

bool TCustomYVYWdevice::Trigger() {
  ReadDynamicField(R::Trigger);
  return Number(R::Trigger) != 0.0;
}
