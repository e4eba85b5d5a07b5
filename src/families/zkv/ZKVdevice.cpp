#include "families/zkv/ZKVdevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bus/BusTexts.h"
#include "families/ProgressEnd.h"
#include "families/ascii/AsciiLngTexts.h"
#include "families/zkv/ZKVdialogTexts.h"
#include "families/zkv/ZKVsimulation.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "recording/ValueToStr.h"

namespace {

using R = TZKVRecord;

constexpr const char* CallServiceDefault = "Device defect, call service";
constexpr const char* WrongHeadParmDefault = "wrong spectral type of head";
// Firmware comparisons are made on numbers read as decimal text.
constexpr double RevisionEpsilon = 1e-6;
constexpr int BaudRateTimeOut = 2000;
constexpr uint32_t BaudRatePause = 2000;

TAsciiLngTexts& namedTexts() {
  static TAsciiLngTexts t{{{"CallService", CallServiceDefault}, {"WrongHeadParm", WrongHeadParmDefault}}};
  return t;
}

double inUnit(double celsius, int unitCode) { return unitCode == 33 ? ConvertedTemperature(celsius, true) : celsius; }

// Raises the answer time-out and the pause after each transfer for one
// operation; both go back to the defaults however it ends.
class TTimeOutGuard {
public:
  TTimeOutGuard(TNexCustomDevice& d, int answerMs, uint32_t pauseMs) : d_(d) {
    d.AnswerTimeOut = answerMs;
    d.PostTransferPause = pauseMs;
  }
  ~TTimeOutGuard() {
    d_.AnswerTimeOut = TZKVdevice::DefaultAnswerTimeOut;
    d_.PostTransferPause = 0;
  }
  TTimeOutGuard(const TTimeOutGuard&) = delete;
  TTimeOutGuard& operator=(const TTimeOutGuard&) = delete;

private:
  TNexCustomDevice& d_;
};

// The per-head setup fields, in the order ReadSetup asks them (the laser
// and the tables follow).
const TAsciiField HeadReadOrder[] = {
    R::HeadAddress,    R::TriggerMode,   R::ExtEmissivityInp, R::Emissivity,     R::Transmissivity,
    R::DeviceAdjGain,  R::DeviceAdjOffset, R::AverageTime,    R::PeakHoldTime,   R::ValleyHoldTime,
    R::AmbientControl, R::AmbientCorrection, R::AdvHoldAvgTime, R::HoldThreshold, R::HoldHysteresis,
    R::UpperSetpoint,  R::HeadAlarmMode,
};
// ... and the order WriteSetup writes them. The head address is not among
// them: a file from another box must not renumber its heads.
const TAsciiField HeadWriteOrder[] = {
    R::TriggerMode,    R::DeviceAdjGain,  R::DeviceAdjOffset,  R::ExtEmissivityInp, R::Emissivity,
    R::Transmissivity, R::AverageTime,    R::PeakHoldTime,     R::ValleyHoldTime,   R::AmbientControl,
    R::AdvHoldAvgTime, R::HoldThreshold,  R::HoldHysteresis,   R::UpperSetpoint,    R::HeadAlarmMode,
    R::AmbientCorrection,
};

}  // namespace

// ---------------------------------------------------------------- registration

TZKVdevice::TZKVdevice(TNexComSocket* socket) : TAsciiTableDevice(socket, 4, ZKVFamilyInfo()), layout_{1} {
  AnswerTimeOut = DefaultAnswerTimeOut;
  simulation_ = std::make_unique<TZKVSimulation>(DevIdx);
  SetDevBaudRate(br38400);
  ResizeDynamicValues();
  InitSimulation();
}

TZKVdevice::~TZKVdevice() = default;

TNexCustomDevice* TZKVdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TZKVdevice>(socket); }

void TZKVdevice::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TCustomASCIIdevice::RegisterFamily("ZKV", "ZKVCOMM", br115200, &TZKVdevice::New); });
}

void TZKVdevice::PutInstruments(TNexComSocket& line, int count) {
  Register();
  PutInstrumentsOf(line, count, &TZKVdevice::New, br115200);
}

TZKVSimulation* TZKVdevice::ZKVSimulation() const { return static_cast<TZKVSimulation*>(Simulation()); }

void TZKVdevice::InitSimulation() {
  TZKVSimulation* sim = ZKVSimulation();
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
    initialized_ = true;
  }
}

// ---------------------------------------------------------------- state

void TZKVdevice::SetInitialized(bool value) {
  if (value) {
    if (Initialized()) return;
    SetConnected(true);
    if (!Connected()) return;
    Initialize();
    SetPanelLock(true);
    return;
  }
  if (Connected() && Initialized()) {
    try {
      SetPanelLock(false);
    } catch (const ETransferError&) {
      // A box that no longer answers keeps its panel locked.
    }
  }
  initialized_ = false;
  ClearReadSet();
  ClearRecord();
}

void TZKVdevice::SetCommMalfunction(bool value) {
  const bool was = CommMalfunction();
  TNexCustomDevice::SetCommMalfunction(value);
  if (!value || was) return;
  std::lock_guard<std::mutex> lock(RecordLock);
  for (int h = 0; h < ZKVMaxHeads; ++h) {
    Record.SetNumber(R::TempTarget, SubstituteValueDefault, h);
    Record.SetNumber(R::HeadAmbient, SubstituteValueDefault, h);
  }
  Record.SetNumber(R::BoxTemp, SubstituteValueDefault);
}

std::string TZKVdevice::GetDevType() { return Initialized() ? Text(R::Identifier) : "ZKV"; }
std::string TZKVdevice::GetSerialText() { return Initialized() ? Text(R::SerialNumber) : std::string(); }

// ---------------------------------------------------------------- heads

std::vector<int> TZKVdevice::Heads() const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return ZKVHeadAddresses(Record);
}

std::vector<int> TZKVdevice::RegisteredHeads() const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return ZKVHeadAddresses(Record, TZKVRecord::HeadCountRegistered);
}

int TZKVdevice::HeadIndex(int address) const {
  const std::vector<int> heads = Heads();
  const auto it = std::find(heads.begin(), heads.end(), address);
  return it == heads.end() ? -1 : static_cast<int>(it - heads.begin());
}

std::string TZKVdevice::HeadCode(int head) const {
  const std::vector<int> heads = Heads();
  return head >= 0 && head < static_cast<int>(heads.size()) ? std::to_string(heads[static_cast<size_t>(head)])
                                                             : std::string();
}

bool TZKVdevice::IsLastHead(int head) const { return head >= HeadCount() - 1; }

bool TZKVdevice::HeadHasLaser(int head) const {
  std::string id;
  {
    std::lock_guard<std::mutex> lock(RecordLock);
    id = Record.Text(R::HeadUnitID, head);
  }
  return id.find("7V") != std::string::npos || id.find("9V") != std::string::npos;
}

bool TZKVdevice::HasCalibration(int head) const {
  return validHead(head) && RevisionCode() > 2.109 + RevisionEpsilon &&
         Number(R::HeadFirmwareRev, head) > 2.0209 + RevisionEpsilon;
}

std::string TZKVdevice::DefaultBurstFormat() const {
  std::string format;
  for (const int a : Heads()) format += std::to_string(a) + "T" + std::to_string(a) + "I";
  return format + "XJXT";
}

void TZKVdevice::ReadHeadList() { ReadCommand(TZKVCommand::HeadCount); }

void TZKVdevice::SetHeadAddress(int head, int address) {
  if (!validHead(head)) return;
  WriteCommandAt(TZKVCommand::HeadAddress, static_cast<double>(address), head);
  ReadHeadList();
}

void TZKVdevice::newHeadRule() {
  // At most once per free address: a box that keeps reporting the new head
  // would otherwise be asked for ever.
  std::vector<int> given;
  for (;;) {
    const std::vector<int> heads = Heads();
    const auto fresh = std::find(heads.begin(), heads.end(), ZKVNewHeadAddress);
    if (fresh == heads.end() || fresh == heads.begin()) return;
    int free = 0;
    for (int a = 1; a < ZKVNewHeadAddress && !free; ++a)
      if (std::find(heads.begin(), heads.end(), a) == heads.end()) free = a;
    if (!free || std::find(given.begin(), given.end(), free) != given.end()) return;
    given.push_back(free);
    SetHeadAddress(static_cast<int>(fresh - heads.begin()), free);
  }
}

double TZKVdevice::HeadNumber(const TAsciiField& field, int head) {
  if (validHead(head)) ReadFieldAt(FindCommand(field), head);
  return Number(field, head);
}

void TZKVdevice::SetHeadNumber(const TAsciiField& field, int head, double value) {
  if (validHead(head) && TAsciiRecord::Stored(field, value) != Number(field, head))
    WriteCommandAt(FindCommand(field), value, head);
  DoProgress();
}

std::string TZKVdevice::HeadText(const TAsciiField& field, int head) {
  if (validHead(head)) ReadFieldAt(FindCommand(field), head);
  std::lock_guard<std::mutex> lock(RecordLock);
  return Record.Text(field, head);
}

float TZKVdevice::EmissivityTableEntry(int head, int i) const {
  return static_cast<float>(Number(R::EmissivityTable, R::TableElement(head, i)));
}

float TZKVdevice::SetpointTableEntry(int head, int i) const {
  return static_cast<float>(Number(R::SetpointTable, R::TableElement(head, i)));
}

// ---------------------------------------------------------------- frames

std::string TZKVdevice::BuildAnswerPrefix(const std::string& code) {
  if (code != "X$") return TAsciiTableDevice::BuildAnswerPrefix(code);
  // The burst string begins with the first head's object temperature; a
  // box without heads begins with its own temperature.
  const std::vector<int> heads = Heads();
  return AddressPrefix() + "!" + (heads.empty() ? std::string("XJ") : std::to_string(heads.front()) + "T");
}

void TZKVdevice::ItemHead(std::string& items, TAsciiParseContext& ctx) {
  size_t digits = 0;
  while (digits < items.size() && items[digits] >= '0' && items[digits] <= '9') ++digits;
  if (digits == 0) {
    ctx.Head = 0;
    ctx.HeadLabel.clear();
    return;
  }
  const std::string address = items.substr(0, std::min<size_t>(digits, 9));
  items.erase(0, digits);
  const std::vector<int> heads = ZKVHeadAddresses(ctx.Record);
  const auto it = std::find(heads.begin(), heads.end(), std::stoi(address));
  ctx.Head = it == heads.end() ? -1 : static_cast<int>(it - heads.begin());
  ctx.HeadLabel = "Head" + address + " ";
}

bool TZKVdevice::ProcessFrame(TFrameMsg& frame) {
  const std::vector<int> before = Heads();
  const bool forDevice = TAsciiTableDevice::ProcessFrame(frame);
  const std::vector<int> after = Heads();
  bool stale;
  {
    std::lock_guard<std::mutex> lock(layoutLock_);
    stale = after != layout_;
  }
  if (forDevice && frame.Result == 0 && (after != before || (frame.Cmd == "HC" && stale))) {
    auto previous = std::move(frame.PostProcess);
    frame.PostProcess = [this, previous, after] {
      rebuildLayout(after);
      if (previous) previous();
    };
  }
  return forDevice;
}

void TZKVdevice::rebuildLayout(const std::vector<int>& heads) {
  {
    std::lock_guard<std::mutex> lock(layoutLock_);
    layout_ = heads;
  }
  ResizeDynamicValues();
  for (size_t i = 0; i < GroupIndexMap.size(); ++i) GroupIndexMap[i] = static_cast<int>(i);
  setRanges();
  if (ComSocket()) ComSocket()->CustomizeTrackList();
}

void TZKVdevice::LoadConfig(TIniFile& ini, const std::string& section) {
  TAsciiTableDevice::LoadConfig(ini, section);
  rebuildLayout(Heads());
}

std::vector<float> TZKVdevice::DynamicValuesOf(const TAsciiRecord& r) const {
  std::vector<float> v;
  const std::vector<int> heads = ZKVHeadAddresses(r);
  for (size_t j = 0; j < heads.size(); ++j) {
    v.push_back(static_cast<float>(r.Number(R::TempTarget, static_cast<int>(j))));
    v.push_back(static_cast<float>(r.Number(R::HeadAmbient, static_cast<int>(j))));
  }
  v.push_back(static_cast<float>(r.Number(R::BoxTemp)));
  v.push_back(r.Number(R::Trigger) != 0.0 ? 1.0f : 0.0f);
  return v;
}

void TZKVdevice::ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) {
  const uint32_t low = bits & 0xFFFF;
  // Bit 1 alone is a notice of the box, no fault.
  if (low == 0 || low == 2) {
    ctx.Post = TAsciiPost::DevMalFunctionOff;
    return;
  }
  std::string text;
  if (low & 0x0800) {
    text = "EC0800: " + WrongHeadParmText();
  } else {
    for (uint32_t bit : {0x1000u, 0x2000u, 0x4000u, 0x8000u}) {
      if (low & bit) {
        char code[16];
        std::snprintf(code, sizeof code, "EC%04X: ", bit);
        text = code + CallServiceText();
        break;
      }
    }
  }
  statusText = text;
  ctx.Post = TAsciiPost::DevMalFunctionOn;
}

// ---------------------------------------------------------------- dynamic values

int TZKVdevice::GetDynamicValueCount() const {
  std::lock_guard<std::mutex> lock(layoutLock_);
  return 2 * static_cast<int>(layout_.size()) + 2;
}

namespace {

// Long and short default name and group of dynamic value i of a layout.
struct TDynName {
  std::string Name, Short;
  int Group = -1;
};

TDynName dynName(const std::vector<int>& layout, int i) {
  const int heads = static_cast<int>(layout.size());
  if (i < 0 || i >= 2 * heads + 2) return {};
  if (i == 2 * heads) return {"Box Temperature", "Tbox", 160};
  if (i == 2 * heads + 1) return {"Trigger Input", "Trg", 400};
  const std::string a = std::to_string(layout[static_cast<size_t>(i / 2)]);
  if (i % 2 == 0) return {"Object Temperature" + a, "Tobj" + a, 20 * (i / 2)};
  return {"Head Temperature" + a, "Tint" + a, 10 * i};
}

}  // namespace

std::string TZKVdevice::GetDynamicValueName(int i) {
  std::lock_guard<std::mutex> lock(layoutLock_);
  const TDynName n = dynName(layout_, i);
  if (n.Group < 0) return {};
  const auto it = dynTexts_.find("DynPar" + std::to_string(i));
  return it != dynTexts_.end() ? it->second : n.Name;
}

std::string TZKVdevice::GetDynamicValueShort(int i) {
  std::lock_guard<std::mutex> lock(layoutLock_);
  const TDynName n = dynName(layout_, i);
  if (n.Group < 0) return {};
  const auto it = dynTexts_.find("DynShort" + std::to_string(i));
  return it != dynTexts_.end() ? it->second : n.Short;
}

int TZKVdevice::GetDynamicValueGroup(int i) {
  std::lock_guard<std::mutex> lock(layoutLock_);
  return dynName(layout_, i).Group;
}

void TZKVdevice::setRanges() {
  const TAsciiRecord r = RecordCopy();
  const int unit = r.Number(R::TempUnit) == 33 ? 33 : 32;
  Notify([this, r, unit] {
    const int heads = (GetDynamicValueCount() - 2) / 2;
    const size_t n = std::min(RangeMin.size(), RangeMax.size());
    for (int j = 0; j < heads && static_cast<size_t>(2 * j + 1) < n; ++j) {
      RangeMin[static_cast<size_t>(2 * j)] = static_cast<float>(r.Number(R::LowerLimit, j));
      RangeMax[static_cast<size_t>(2 * j)] = static_cast<float>(r.Number(R::UpperLimit, j));
      RangeMax[static_cast<size_t>(2 * j + 1)] = static_cast<float>(inUnit(200.0, unit));
    }
    const auto box = static_cast<size_t>(2 * heads);
    if (box < n) RangeMax[box] = static_cast<float>(inUnit(70.0, unit));
    if (box + 1 < n && box + 1 < ValueFormatters.size()) {
      RangeMin[box + 1] = 0.0f;
      RangeMax[box + 1] = 1.0f;
      ValueFormatters[box + 1] = ValueToStrOf(1);
    }
  });
}

// ---------------------------------------------------------------- initialisation

void TZKVdevice::Initialize() {
  ReadAllData([this] {
    ReadIdentity();
    ReadControl();
    ReadSetup();
  });
}

std::vector<uint8_t> TZKVdevice::ReadIdentity() {
  if (Initialized()) return Section(TAsciiSection::Identity);
  ProgressInit(BusText("RdDevInfo"), 16, false);
  try {
    ReadField(R::RevisionCode);
    ReadField(R::Identifier);
    fullBox_ = Text(R::Identifier).find("ZKVM") == std::string::npos;
    ReadField(R::ExtensionModule);
    ReadField(R::HeadCount);
    newHeadRule();
    if (RevisionCode() > 2.029 + RevisionEpsilon)
      ReadField(R::HeadCountRegistered);
    else
      DoProgress();
    const int n = HeadCount();
    for (int h = 0; h < n; ++h) {
      for (const TAsciiField& f : {R::HeadFirmwareRev, R::HeadUnitID, R::HeadSerialNumber, R::HeadSpecial,
                                   R::UpperLimit, R::LowerLimit})
        ReadFieldAt(FindCommand(f), h);
      if (HasCalibration(h))
        for (const TAsciiField& f : {R::CaliDateTime, R::CaliVerifyLow, R::CaliVerifyHigh})
          ReadFieldAt(FindCommand(f), h);
    }
    ReadField(R::SpecialStr);
    ReadField(R::SerialNumber);
    ReadField(R::TempUnit);
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      Record.SetNumber(R::MinSpan, MinSpanValue);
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

int TZKVdevice::OutputCount() const {
  const int em = ExtensionModule();
  return em > 2 ? 4 : em > 0 ? 2 : 0;
}

std::vector<uint8_t> TZKVdevice::ReadControl() {
  if (Initialized()) return Section(TAsciiSection::Control);
  ProgressInit(BusText("RdDevCtrl"), ExtensionModule() + 2, false);
  GetBurstMode();
  DoProgress();  // SensorInit: no command
  for (int o = 0; o < OutputCount(); ++o) ReadField(R::OutputCurrent(o));
  return Section(TAsciiSection::Control);
}

std::vector<uint8_t> TZKVdevice::ReadSetup() {
  if (Initialized()) return Section(TAsciiSection::Setup);
  const int heads = HeadCount();
  ProgressInit(BusText("RdDevSetup"), 3 * ExtensionModule() + 8 * heads + 24, false);
  PollAddr();
  ReadField(R::Baudrate);
  GetUnitCode();
  // Outputs in pairs: both ranges of each, then both modes.
  for (int pair = 0; 2 * pair < OutputCount(); ++pair) {
    for (int o = 2 * pair; o < 2 * pair + 2; ++o) {
      UpperRange(o);
      LowerRange(o);
    }
    for (int o = 2 * pair; o < 2 * pair + 2; ++o) OutputMode(o);
  }
  PanelLock();
  BurstMask();
  // Every burst then carries the values of every head.
  SetBurstMask(DefaultBurstFormat());
  RelayMode();
  for (int h = 0; h < heads; ++h) readHeadSetup(h);
  return Section(TAsciiSection::Setup);
}

void TZKVdevice::readHeadSetup(int head) {
  for (const TAsciiField& f : HeadReadOrder) ReadFieldAt(FindCommand(f), head);
  if (HeadHasLaser(head)) ReadFieldAt(FindCommand(R::Laser), head);
  if (!readTables(head)) Log(-1, LogText("ReadSetup: the tables of head " + HeadCode(head) + " were not read"));
}

bool TZKVdevice::tableStep(const std::string& code, const std::string& frame, const TAsciiField& table,
                           int element) {
  // Without the transfer EpsTableData still holds another entry's value.
  TNexComSocket* s = ComSocket();
  if (!s || !s->SendCommand(this, code, BuildAnswerPrefix(code), frame)) return false;
  std::lock_guard<std::mutex> lock(RecordLock);
  Record.SetNumber(table, Record.Number(R::EpsTableData), element);
  return true;
}

bool TZKVdevice::readTables(int head) {
  TNexComSocket* s = ComSocket();
  const std::string h = HeadCode(head);
  for (int i = 0; i < ZKVTableEntries; ++i) {
    const std::string ep = h + "EP";
    if (!s || !s->SendCommand(this, ep, BuildAnswerPrefix(ep), BuildWriteFrame(ep, std::to_string(i))) ||
        !tableStep(h + "EV", BuildReadFrame(h + "EV"), R::EmissivityTable, R::TableElement(head, i)) ||
        !tableStep(h + "SV", BuildReadFrame(h + "SV"), R::SetpointTable, R::TableElement(head, i)))
      return false;
  }
  return true;
}

std::vector<uint8_t> TZKVdevice::ReadDynamic() {
  if (ReadSetActive() && !DynamicFresh()) RequestDynamicData();
  return Section(TAsciiSection::Dynamic);
}

void TZKVdevice::RequestDynamicData() {
  TouchDynamic();
  ReadCommand(TZKVCommand::BurstStrContents);
}

// ---------------------------------------------------------------- writing a setup

void TZKVdevice::WriteSetup(const std::vector<uint8_t>& setup) {
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Setup, setup);
  if (ComSocket() && ComSocket()->RemoteSimulation) {
    SetSection(TAsciiSection::Setup, setup);
    ZKVSimulation()->SetSection(TAsciiSection::Setup, setup);
    return;
  }
  RunSetupWriter([this, image] { writeSetupFrom(image); }, false);
}

void TZKVdevice::writeSetupFrom(const TAsciiRecord& img) {
  TProgressEnd end(*this);
  const int heads = HeadCount();
  ProgressInit(BusText("WrDevSetup"), 5 * ExtensionModule() + 26 * heads + 6 - (fullBox_ ? 0 : 8), false);
  auto n = [&img](const TAsciiField& f, int element = 0) { return img.Number(f, element); };
  const int unit = static_cast<int>(n(R::TempUnit));
  if (unit != static_cast<int>(Number(R::TempUnit)) && (unit == 32 || unit == 33)) {
    // The heads' limits are kept in the box's unit.
    std::lock_guard<std::mutex> lock(RecordLock);
    for (int h = 0; h < heads; ++h)
      for (const TAsciiField& f : {R::UpperLimit, R::LowerLimit})
        Record.SetNumber(f, ConvertedTemperature(Record.Number(f, h), unit == 33), h);
  }
  SetUnitCode(unit);
  SetPollAddr(static_cast<int>(n(R::VindrelAddress)));
  SetBaudRate(static_cast<int>(n(R::Baudrate)));
  const int outputs = OutputCount();
  for (int o = 0; o < outputs; ++o) {
    SetUpperRange(o, static_cast<float>(n(R::UpperRange(o))));
    SetLowerRange(o, static_cast<float>(n(R::LowerRange(o))));
  }
  // An output changes its mode through "disabled".
  for (int o = 0; o < outputs; ++o)
    if (static_cast<int>(n(R::OutputMode(o))) != static_cast<int>(Number(R::OutputMode(o))))
      SetOutputMode(o, om_disable);
  for (int o = 0; o < outputs; ++o) {
    SetOutputMode(o, static_cast<TOutputMode>(n(R::OutputMode(o))));
    SetOutputCurrent(o, img.Text(R::OutputCurrent(o)));
  }
  SetPanelLock(n(R::PanelLock) != 0.0);
  SetBurstMask(img.Text(R::BurstStringFormat));
  SetRelayMode(static_cast<int>(n(R::RelayControl)));
  for (int h = 0; h < heads; ++h) {
    for (const TAsciiField& f : HeadWriteOrder) SetHeadNumber(f, h, n(f, h));
    if (HeadHasLaser(h)) SetHeadNumber(R::Laser, h, n(R::Laser, h));
    if (!writeTables(img, h)) Log(-1, LogText("WriteSetup: the tables of head " + HeadCode(h) + " were not written"));
  }
}

bool TZKVdevice::writeTables(const TAsciiRecord& img, int head) {
  const std::string h = HeadCode(head);
  for (int i = 0; i < ZKVTableEntries; ++i) {
    const int el = R::TableElement(head, i);
    const double eps = img.Number(R::EmissivityTable, el);
    const double sp = img.Number(R::SetpointTable, el);
    const bool epsDiffers = TAsciiRecord::Stored(R::EmissivityTable, eps) != Number(R::EmissivityTable, el);
    const bool spDiffers = TAsciiRecord::Stored(R::SetpointTable, sp) != Number(R::SetpointTable, el);
    if (!epsDiffers && !spDiffers) continue;
    SetupChanged = true;
    const auto epsText = AsciiFormatReal(eps, 5, 3, false);
    const auto spText = AsciiFormatReal(sp, 6, 1);
    if ((epsDiffers && !epsText) || (spDiffers && !spText)) return false;
    TNexComSocket* s = ComSocket();
    const std::string ep = h + "EP";
    if (!s || !s->SendCommand(this, ep, BuildAnswerPrefix(ep), BuildWriteFrame(ep, std::to_string(i)))) return false;
    if (epsDiffers && !tableStep(h + "EV", BuildWriteFrame(h + "EV", *epsText), R::EmissivityTable, el)) return false;
    if (spDiffers && !tableStep(h + "SV", BuildWriteFrame(h + "SV", *spText), R::SetpointTable, el)) return false;
  }
  return true;
}

void TZKVdevice::ResetToDefaults() {
  RunSetupWriter(
      [this] {
        SendAction("XF");
        initialized_ = false;
        Initialize();
        SetPanelLock(true);
      },
      true);
}

// ---------------------------------------------------------------- box properties

bool TZKVdevice::GetBurstMode() {
  DoProgress();
  return Number(R::BurstMode) != 0.0;
}

void TZKVdevice::SetBurstMode(bool value) { SetNumber(R::BurstMode, value ? 1 : 0); }
int TZKVdevice::GetUnitCode() { return static_cast<int>(GetNumber(R::TempUnit)); }
void TZKVdevice::SetUnitCode(int code) { SetNumber(R::TempUnit, code); }

int TZKVdevice::PollAddr() { return static_cast<int>(GetNumber(R::VindrelAddress)); }

void TZKVdevice::SetPollAddr(int address) {
  if (address != static_cast<int>(Number(R::VindrelAddress))) {
    WriteCommand(R::VindrelAddress, static_cast<double>(address));
    SetDevAddrNo(static_cast<int64_t>(Number(R::VindrelAddress)));
    Log(-1, LogText("SetPollAdr: hier wird rueckgesetzt"));
  }
  DoProgress();
}

int TZKVdevice::BaudRate() { return static_cast<int>(GetNumber(R::Baudrate)); }

void TZKVdevice::SetBaudRate(int bitsPerSecond) {
  bool known = false;
  for (int i = 0; i < BaudrateCount; ++i)
    known = known || BaudrateValue(static_cast<TBaudrate>(i)) == static_cast<uint32_t>(bitsPerSecond);
  // A rate outside the table would cut the box off the line.
  if (known && bitsPerSecond != static_cast<int>(Number(R::Baudrate))) {
    TTimeOutGuard slow(*this, BaudRateTimeOut, BaudRatePause);
    WriteCommand(R::Baudrate, static_cast<double>(bitsPerSecond));
  }
  DoProgress();
}

float TZKVdevice::UpperRange(int o) { return static_cast<float>(GetNumber(R::UpperRange(o))); }
void TZKVdevice::SetUpperRange(int o, float v) { SetNumber(R::UpperRange(o), v); }
float TZKVdevice::LowerRange(int o) { return static_cast<float>(GetNumber(R::LowerRange(o))); }
void TZKVdevice::SetLowerRange(int o, float v) { SetNumber(R::LowerRange(o), v); }
TZKVdevice::TOutputMode TZKVdevice::OutputMode(int o) {
  return static_cast<TOutputMode>(GetNumber(R::OutputMode(o)));
}
void TZKVdevice::SetOutputMode(int o, TOutputMode v) { SetNumber(R::OutputMode(o), v); }
std::string TZKVdevice::OutputCurrent(int o) { return GetText(R::OutputCurrent(o)); }
void TZKVdevice::SetOutputCurrent(int o, const std::string& text) { SetText(R::OutputCurrent(o), text); }
int TZKVdevice::RelayMode() { return static_cast<int>(GetNumber(R::RelayControl)); }
void TZKVdevice::SetRelayMode(int v) { SetNumber(R::RelayControl, v); }
bool TZKVdevice::PanelLock() { return GetNumber(R::PanelLock) != 0.0; }
void TZKVdevice::SetPanelLock(bool v) { SetNumber(R::PanelLock, v ? 1 : 0); }
std::string TZKVdevice::BurstMask() { return GetText(R::BurstStringFormat); }
void TZKVdevice::SetBurstMask(const std::string& mask) { SetText(R::BurstStringFormat, mask); }

// ---------------------------------------------------------------- language

std::string TZKVdevice::CallServiceText() { return namedTexts().Text("CallService"); }
std::string TZKVdevice::WrongHeadParmText() { return namedTexts().Text("WrongHeadParm"); }

void TZKVdevice::ReadLanguage(const TIniFile& lngFile, const std::string& section) {
  {
    std::lock_guard<std::mutex> lock(layoutLock_);
    dynTexts_.clear();
    for (int i = 0; i < 2 * ZKVMaxHeads + 2; ++i)
      for (const char* key : {"DynPar", "DynShort"}) {
        const std::string k = key + std::to_string(i);
        const std::string text = lngFile.ReadString(section, k);
        if (!text.empty()) dynTexts_[k] = text;
      }
  }
  namedTexts().Read(lngFile, section);
}

void TZKVdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  for (int i = 0; i < GetDynamicValueCount(); ++i) {
    lngFile.WriteString(section, "DynPar" + std::to_string(i), GetDynamicValueName(i));
    lngFile.WriteString(section, "DynShort" + std::to_string(i), GetDynamicValueShort(i));
  }
  namedTexts().Write(lngFile, section);
  WriteZKVDialogTexts(lngFile);
}
