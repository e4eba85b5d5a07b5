#include "families/jv/JVdevice.h"

#include <cmath>
#include <mutex>

#include "bus/BusTexts.h"
#include "bus/BusThreads.h"
#include "families/ProgressEnd.h"
#include "families/jv/JVdialogTexts.h"
#include "families/jv/JVsimulation.h"
#include "serial/UiDispatcher.h"

namespace {

// Smallest changes that are written: temperatures, then times and factors.
constexpr float TempTolerance = 0.1f;
constexpr float FineTolerance = 0.001f;

constexpr uint8_t CmdWritePollAddr = 6;
constexpr uint8_t CmdReadMessage = 12;
constexpr uint8_t CmdReadTagDesDate = 13;
constexpr uint8_t CmdReadSensorInfo = 14;
constexpr uint8_t CmdReadOutputInfo = 15;
constexpr uint8_t CmdReadFinalAssNumber = 16;
constexpr uint8_t CmdWriteMessage = 17;
constexpr uint8_t CmdWriteTagDesDate = 18;
constexpr uint8_t CmdWriteDamping = 34;
constexpr uint8_t CmdWriteRange = 35;
constexpr uint8_t CmdEEPROMControl = 39;
constexpr uint8_t CmdFixedCurrent = 40;
constexpr uint8_t CmdWriteUnit = 44;
constexpr uint8_t CmdReadUnitTagDesDate = 57;
constexpr uint8_t CmdWritePreambles = 59;
constexpr uint8_t CmdWriteBurstCmd = 108;
constexpr uint8_t CmdWriteBurstCtrl = 109;
constexpr uint8_t CmdReadEmissivity = 128;
constexpr uint8_t CmdWriteEmissivity = 129;
constexpr uint8_t CmdReadTransmissivity = 130;
constexpr uint8_t CmdWriteTransmissivity = 131;
constexpr uint8_t CmdReadHold = 132;
constexpr uint8_t CmdWriteHold = 133;
constexpr uint8_t CmdReadAlarm = 134;
constexpr uint8_t CmdWriteAlarm = 135;
constexpr uint8_t CmdReadAmbientControl = 137;
constexpr uint8_t CmdWriteAmbientControl = 138;
constexpr uint8_t CmdReadAmbientValue = 139;
constexpr uint8_t CmdWriteAmbientValue = 140;
constexpr uint8_t CmdWriteProtect = 141;
constexpr uint8_t CmdReadAllDynVariables = 143;
constexpr uint8_t CmdReadFailSafe = 144;
constexpr uint8_t CmdWriteFailSafe = 145;
constexpr uint8_t CmdReadSpecialCode = 146;
constexpr uint8_t CmdReadErrorCode = 147;
constexpr uint8_t CmdReadHoldTrigger = 148;
constexpr uint8_t CmdWriteHoldTrigger = 149;
constexpr uint8_t CmdReadPower = 150;

bool differs(float a, float b, float tolerance) {
  return std::fabs(static_cast<double>(a) - static_cast<double>(b)) >= tolerance - 1e-6;
}

}  // namespace

// ---------------------------------------------------------------- registration

TJVdevice::TJVdevice(TNexComSocket* socket) : TCustomJVdevice(socket) {}

TJVdevice::~TJVdevice() = default;

TNexCustomDevice* TJVdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TJVdevice>(socket); }

void TJVdevice::Register() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterDeviceFamily("JV", "", br1200, HartProtocolName, &TJVdevice::New, &TJVdevice::New); });
}

void TJVdevice::PutInstruments(TNexComSocket& line, int count) {
  Register();
  line.SetProtocolName(HartProtocolName);
  line.SetDeviceCount(0);
  line.SetDeviceCount(count);
  for (int i = 0; i < count; ++i) line.Devices(i)->SetDevAddrNo(i);
}

// ---------------------------------------------------------------- device operations

void TJVdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  TCustomJVdevice::WriteLanguage(lngFile, section);
  WriteJVDialogTexts(lngFile);
}

bool TJVdevice::HasMaintenance() { return Setup().PollAddr == 0; }
bool TJVdevice::GetBurstMode() { return Control().BurstModeControl != 0; }
void TJVdevice::SetBurstMode(bool value) { SetBurstModeControl(value ? 1 : 0); }
int TJVdevice::GetUnitCode() { return Initialized() ? Setup().UnitCode : 0; }

void TJVdevice::SetUnitCode(int code) {
  // 0 stands for a unit not known yet: nothing an instrument could take.
  if (code > 0 && code < 256 && code != Setup().UnitCode)
    WriteCommand(CmdWriteUnit, TJVWriteData::OfByte(static_cast<uint8_t>(code)));
}

// ---------------------------------------------------------------- read-once list

bool TJVdevice::WasRead(uint8_t cmd) const {
  std::lock_guard<std::mutex> lock(readOnceLock_);
  return readOnce_[JVReadOnceCode(cmd)];
}

bool TJVdevice::NeverRead() const {
  std::lock_guard<std::mutex> lock(readOnceLock_);
  return readOnce_.none();
}

void TJVdevice::clearReadOnce() {
  std::lock_guard<std::mutex> lock(readOnceLock_);
  readOnce_.reset();
}

bool TJVdevice::initializeIfNeverRead() {
  // Only the user-interface thread opens the line and starts reading a
  // device that was never read; a worker gets the stored values.
  if (!NeverRead() || !isUiThread()) return false;
  if (!OpenCom()) SetOpenCom(true);
  Initialize();
  return true;
}

void TJVdevice::ReadOnce(uint8_t cmd, bool allowed) {
  if (RemoteSimulation()) return;
  initializeIfNeverRead();
  if (allowed && !NeverRead() && !WasRead(cmd)) {
    ReadCommand(cmd);
    std::lock_guard<std::mutex> lock(readOnceLock_);
    readOnce_.set(JVReadOnceCode(cmd));
  }
  DoProgress();
}

void TJVdevice::ReadCached(uint8_t cmd) {
  if (RemoteSimulation()) return;
  if (NeverRead()) ReadOnce(0);
  const uint32_t now = Clock();
  if (LastCommand == cmd && now - LastCommandTime <= DynamicRefreshMs) return;
  LastCommand = cmd;
  LastCommandTime = now;
  ReadCommand(cmd);
}

// ---------------------------------------------------------------- initialisation

void TJVdevice::Initialize() {
  TProgressEnd end(*this);
  {
    std::lock_guard<std::mutex> lock(readOnceLock_);
    readOnce_.reset();
    readOnce_.set(JVReadOnceCode(0));
  }
  try {
    ProgressInit(BusText("RdDevInfo"), 13, false);
    DeviceID();
    SerialNo();
    PVupperLimit();
    PVlowerLimit();
    PVminSpan();
    PValarmCode();
    PVtransfCode();
    PrivateLabel();
    FinalAssNumber();
    UnitTAG();
    UnitDescriptor();
    UnitDate();
    SpecialChar();

    ProgressInit(BusText("RdDevCtrl"), 5, false);
    DeviceStatus();
    WriteProtect();
    SetBurstModeCommand(CmdReadAllDynVariables);
    BurstModeControl();
    DoProgress();
    ErrorCode();
    DoProgress();

    ProgressInit(BusText("RdDevSetup"), 19, false);
    DevTag();
    DevMessage();
    DevDescriptor();
    DevDate();
    PVupperRange();
    PVlowerRange();
    PVdampingValue();
    Emissivity();
    Transmissivity();
    HoldMode();
    HoldTime();
    AlarmMode();
    AlarmUpperLimit();
    AlarmLowerLimit();
    AmbientControl();
    AmbientValue();
    FailSafeMode();
    HoldTriggerTemp();
    HoldHysterese();
  } catch (...) {
    // The next getter starts a new initialisation.
    clearReadOnce();
    throw;
  }
  initialized_ = true;
}

// ---------------------------------------------------------------- identity

uint32_t TJVdevice::DeviceID() {
  if (!RemoteSimulation()) {
    if (!initializeIfNeverRead() && !NeverRead() && !LongAddress()) ReadIdentityCommand(false);
    DoProgress();
  }
  return Identity().DeviceID;
}

uint8_t TJVdevice::SoftwareRev() { return Identity().SoftwareRev; }
uint8_t TJVdevice::HardwareRev() { return Identity().HardwareRev; }

uint32_t TJVdevice::SerialNo() {
  ReadOnce(CmdReadSensorInfo);
  return Identity().SerialNo;
}
float TJVdevice::PVupperLimit() {
  ReadOnce(CmdReadSensorInfo);
  return Identity().PVupperLimit;
}
float TJVdevice::PVlowerLimit() {
  ReadOnce(CmdReadSensorInfo);
  return Identity().PVlowerLimit;
}
float TJVdevice::PVminSpan() {
  ReadOnce(CmdReadSensorInfo);
  return Identity().PVminSpan;
}
uint8_t TJVdevice::PValarmCode() {
  ReadOnce(CmdReadOutputInfo);
  return Identity().PValarmCode;
}
uint8_t TJVdevice::PVtransfCode() {
  ReadOnce(CmdReadOutputInfo);
  return Identity().PVtransfCode;
}
uint8_t TJVdevice::PrivateLabel() {
  ReadOnce(CmdReadOutputInfo);
  return Identity().PrivateLabel;
}
uint32_t TJVdevice::FinalAssNumber() {
  ReadOnce(CmdReadFinalAssNumber);
  return Identity().FinalAssNumber;
}
std::string TJVdevice::UnitTAG() {
  ReadOnce(CmdReadUnitTagDesDate);
  return Identity().UnitTAG;
}
std::string TJVdevice::UnitDescriptor() {
  ReadOnce(CmdReadUnitTagDesDate);
  return Identity().UnitDescriptor;
}
double TJVdevice::UnitDate() {
  ReadOnce(CmdReadUnitTagDesDate);
  return Identity().UnitDate;
}
char TJVdevice::SpecialChar() {
  ReadOnce(CmdReadSpecialCode, DevRev() > 3);
  return static_cast<char>(Identity().SpecialChar);
}
uint16_t TJVdevice::SpecialNumber() {
  ReadOnce(CmdReadSpecialCode, DevRev() > 3);
  return Identity().SpecialNumber;
}
uint8_t TJVdevice::DeviceStatus() {
  ReadOnce(0);
  return Control().DeviceStatus;
}

// ---------------------------------------------------------------- dynamic values

float TJVdevice::TempTarget() {
  ReadCached(CmdReadAllDynVariables);
  return Dynamic().TempTarget;
}
float TJVdevice::TempIntern() {
  ReadCached(CmdReadAllDynVariables);
  return Dynamic().TempIntern;
}
float TJVdevice::Current() {
  ReadCached(CmdReadAllDynVariables);
  return Dynamic().Current;
}
float TJVdevice::Percent() {
  ReadCached(CmdReadAllDynVariables);
  return Dynamic().Percent;
}
uint8_t TJVdevice::Alarmstatus() {
  ReadCached(CmdReadAllDynVariables);
  return Dynamic().Alarmstatus;
}
uint8_t TJVdevice::HoldStatus() {
  ReadCached(CmdReadAllDynVariables);
  return Dynamic().HoldStatus;
}
float TJVdevice::PowerIntern() {
  if (DevRev() < 10) return 0;
  ReadCached(CmdReadPower);
  return Dynamic().PowerIntern;
}
float TJVdevice::PowerTarget() {
  if (DevRev() < 10) return 0;
  ReadCached(CmdReadPower);
  return Dynamic().PowerTarget;
}
float TJVdevice::FixOutCurrent() { return Current(); }

void TJVdevice::SetFixOutCurrent(float mA) {
  WriteCommand(CmdFixedCurrent, TJVWriteData::OfFloat(mA));
  setterDone("SetFixOutCurrent");
}

// ---------------------------------------------------------------- setters

void TJVdevice::setterDone(const char* name) {
  Log(5, name);
  DoProgress();
}

void TJVdevice::writeIfChanged(bool changed, uint8_t cmd, const TJVWriteData& data, const char* name) {
  if (changed) WriteCommand(cmd, data);
  setterDone(name);
}

template <class Fill, class Change>
void TJVdevice::suspend(uint8_t cmd, TJVPendingWrite& record, Fill fill, Change change, const char* name) {
  bool changed;
  {
    std::lock_guard<std::mutex> lock(PendingLock);
    TJVWriteData data = record.Pending ? record.Data : fill(Setup());
    changed = change(data);
    if (changed) {
      record.Data = data;
      record.Pending = true;
    }
  }
  if (changed) SuspendWriteCommand(cmd, record);
  setterDone(name);
}

// ---------------------------------------------------------------- setup

uint8_t TJVdevice::PollAddr() { return Setup().PollAddr; }

void TJVdevice::SetPollAddr(uint8_t address) {
  if (NeverRead()) {
    // Nothing to tell an instrument that was never read: the device goes
    // there next time.
    WithRecords([&](TJVRecords& r) { r.Setup.PollAddr = address; });
    if (!Connected()) devAddrNo_ = address;
  } else if (address != Setup().PollAddr) {
    WriteCommand(CmdWritePollAddr, TJVWriteData::OfByte(address));
  }
  setterDone("SetPollAddr");
}

namespace {

TJVWriteData tagDesDateOf(const TJVSetup& s) {
  TJVWriteData d;
  d.Text = s.DevTag;
  d.Text2 = s.DevDescriptor;
  d.Date = s.DevDate;
  d.DateBytes = s.DevDateBytes;
  return d;
}

TJVWriteData rangeOf(const TJVSetup& s) {
  TJVWriteData d;
  d.Unit = s.UnitCode;
  d.Value = s.PVupperRange;
  d.Value2 = s.PVlowerRange;
  return d;
}

TJVWriteData holdOf(const TJVSetup& s) {
  TJVWriteData d;
  d.Byte = s.HoldMode;
  d.Value = s.HoldTime;
  return d;
}

TJVWriteData alarmOf(const TJVSetup& s) {
  TJVWriteData d;
  d.Byte = s.AlarmMode;
  d.Unit = s.UnitCode;
  d.Value = s.AlarmUpperLimit;
  d.Value2 = s.AlarmLowerLimit;
  return d;
}

TJVWriteData holdTriggerOf(const TJVSetup& s) {
  TJVWriteData d;
  d.Unit = s.UnitCode;
  d.Value = s.HoldTriggerTemp;
  d.Value2 = s.HoldHysterese;
  return d;
}

bool sameText(const std::string& a, const std::string& b, size_t bytes) {
  return JVPackedForm(a, bytes) == JVPackedForm(b, bytes);
}

// The change of one value of a suspended write; false when the value does
// not differ from the one the write would carry.
auto floatChange(float TJVWriteData::*field, float v, float tolerance) {
  return [=](TJVWriteData& d) {
    if (!differs(d.*field, v, tolerance)) return false;
    d.*field = v;
    return true;
  };
}

auto byteChange(uint8_t TJVWriteData::*field, uint8_t v) {
  return [=](TJVWriteData& d) {
    if (d.*field == v) return false;
    d.*field = v;
    return true;
  };
}

}  // namespace

std::string TJVdevice::DevTag() {
  ReadOnce(CmdReadTagDesDate);
  return Setup().DevTag;
}

void TJVdevice::SetDevTag(const std::string& tag) {
  suspend(CmdWriteTagDesDate, Pending18, tagDesDateOf, [&](TJVWriteData& d) {
    if (sameText(d.Text, tag, 6)) return false;
    d.Text = JVCut(tag, JVTagLength);
    return true;
  }, "SetTag");
}

std::string TJVdevice::DevMessage() {
  ReadOnce(CmdReadMessage);
  return Setup().DevMessage;
}

void TJVdevice::SetDevMessage(const std::string& message) {
  TJVWriteData d;
  d.Text = JVCut(message, JVMessageLength);
  writeIfChanged(!sameText(Setup().DevMessage, message, 24), CmdWriteMessage, d, "SetDevMessage");
}

std::string TJVdevice::DevDescriptor() {
  ReadOnce(CmdReadTagDesDate);
  return Setup().DevDescriptor;
}

void TJVdevice::SetDevDescriptor(const std::string& descriptor) {
  suspend(CmdWriteTagDesDate, Pending18, tagDesDateOf, [&](TJVWriteData& d) {
    if (sameText(d.Text2, descriptor, 12)) return false;
    d.Text2 = JVCut(descriptor, JVDescriptorLength);
    return true;
  }, "SetDescriptor");
}

double TJVdevice::DevDate() {
  ReadOnce(CmdReadTagDesDate);
  return Setup().DevDate;
}

void TJVdevice::SetDevDate(double date) {
  if (!JVDateSendable(date)) throw EJVEncodeError(JVDateRefused);
  suspend(CmdWriteTagDesDate, Pending18, tagDesDateOf, [&](TJVWriteData& d) {
    if (JVSameDate(d.Date, date)) return false;
    d.Date = date;
    return true;
  }, "SetDate");
}

float TJVdevice::PVupperRange() {
  ReadOnce(CmdReadOutputInfo);
  return Setup().PVupperRange;
}

void TJVdevice::SetPVupperRange(float v) {
  suspend(CmdWriteRange, Pending35, rangeOf, floatChange(&TJVWriteData::Value, v, TempTolerance), "SetPVupperRange");
}

float TJVdevice::PVlowerRange() {
  ReadOnce(CmdReadOutputInfo);
  return Setup().PVlowerRange;
}

void TJVdevice::SetPVlowerRange(float v) {
  suspend(CmdWriteRange, Pending35, rangeOf, floatChange(&TJVWriteData::Value2, v, TempTolerance), "SetPVlowerRange");
}

float TJVdevice::PVdampingValue() {
  ReadOnce(CmdReadOutputInfo);
  return Setup().PVdampingValue;
}

void TJVdevice::SetPVdampingValue(float v) {
  writeIfChanged(differs(Setup().PVdampingValue, v, FineTolerance), CmdWriteDamping, TJVWriteData::OfFloat(v),
                 "SetPVdampingValue");
}

float TJVdevice::Emissivity() {
  ReadOnce(CmdReadEmissivity);
  return Setup().Emissivity;
}

void TJVdevice::SetEmissivity(float v) {
  writeIfChanged(differs(Setup().Emissivity, v, FineTolerance), CmdWriteEmissivity, TJVWriteData::OfFloat(v),
                 "SetEmissivity");
}

float TJVdevice::Transmissivity() {
  ReadOnce(CmdReadTransmissivity);
  return Setup().Transmissivity;
}

void TJVdevice::SetTransmissivity(float v) {
  writeIfChanged(differs(Setup().Transmissivity, v, FineTolerance), CmdWriteTransmissivity,
                 TJVWriteData::OfFloat(v), "SetTransmissivity");
}

uint8_t TJVdevice::HoldMode() {
  ReadOnce(CmdReadHold);
  return Setup().HoldMode;
}

void TJVdevice::SetHoldMode(uint8_t v) {
  suspend(CmdWriteHold, Pending133, holdOf, byteChange(&TJVWriteData::Byte, v), "SetHoldMode");
}

float TJVdevice::HoldTime() {
  ReadOnce(CmdReadHold);
  return Setup().HoldTime;
}

void TJVdevice::SetHoldTime(float v) {
  suspend(CmdWriteHold, Pending133, holdOf, floatChange(&TJVWriteData::Value, v, FineTolerance), "SetHoldTime");
}

uint8_t TJVdevice::AlarmMode() {
  ReadOnce(CmdReadAlarm);
  return Setup().AlarmMode;
}

void TJVdevice::SetAlarmMode(uint8_t v) {
  suspend(CmdWriteAlarm, Pending135, alarmOf, byteChange(&TJVWriteData::Byte, v), "SetAlarmMode");
}

float TJVdevice::AlarmUpperLimit() {
  ReadOnce(CmdReadAlarm);
  return Setup().AlarmUpperLimit;
}

void TJVdevice::SetAlarmUpperLimit(float v) {
  suspend(CmdWriteAlarm, Pending135, alarmOf, floatChange(&TJVWriteData::Value, v, TempTolerance), "SetAlarmUpperLimit");
}

float TJVdevice::AlarmLowerLimit() {
  ReadOnce(CmdReadAlarm);
  return Setup().AlarmLowerLimit;
}

void TJVdevice::SetAlarmLowerLimit(float v) {
  suspend(CmdWriteAlarm, Pending135, alarmOf, floatChange(&TJVWriteData::Value2, v, TempTolerance), "SetAlarmLowerLimit");
}

uint8_t TJVdevice::AmbientControl() {
  ReadOnce(CmdReadAmbientControl);
  return Setup().AmbientControl;
}

void TJVdevice::SetAmbientControl(uint8_t v) {
  writeIfChanged(v != Setup().AmbientControl, CmdWriteAmbientControl, TJVWriteData::OfByte(v), "SetAmbientControl");
}

float TJVdevice::AmbientValue() {
  ReadOnce(CmdReadAmbientValue);
  return Setup().AmbientValue;
}

void TJVdevice::SetAmbientValue(float v) {
  const TJVSetup s = Setup();
  TJVWriteData d;
  d.Unit = s.UnitCode;
  d.Value = v;
  writeIfChanged(differs(s.AmbientValue, v, TempTolerance), CmdWriteAmbientValue, d, "SetAmbientValue");
}

uint8_t TJVdevice::FailSafeMode() {
  ReadOnce(CmdReadFailSafe, DevRev() > 3);
  return Setup().FailSafeMode;
}

void TJVdevice::SetFailSafeMode(uint8_t v) {
  writeIfChanged(DevRev() > 3 && v != Setup().FailSafeMode, CmdWriteFailSafe, TJVWriteData::OfByte(v),
                 "SetFailSafeMode");
}

float TJVdevice::HoldTriggerTemp() {
  ReadOnce(CmdReadHoldTrigger, DevRev() > 4);
  return Setup().HoldTriggerTemp;
}

void TJVdevice::SetHoldTriggerTemp(float v) {
  const bool known = DevRev() > 4;
  const auto change = floatChange(&TJVWriteData::Value, v, TempTolerance);
  suspend(CmdWriteHoldTrigger, Pending149, holdTriggerOf, [&](TJVWriteData& d) { return known && change(d); },
          "SetHoldTriggerTemp");
}

float TJVdevice::HoldHysterese() {
  ReadOnce(CmdReadHoldTrigger, DevRev() > 4);
  return Setup().HoldHysterese;
}

void TJVdevice::SetHoldHysterese(float v) {
  const bool known = DevRev() > 4;
  const auto change = floatChange(&TJVWriteData::Value2, v, TempTolerance);
  suspend(CmdWriteHoldTrigger, Pending149, holdTriggerOf, [&](TJVWriteData& d) { return known && change(d); },
          "SetHoldHysterese");
}

uint8_t TJVdevice::ResponsePreambles() { return Control().ResponsePreambles; }

void TJVdevice::SetPreambleNo(uint8_t count) {
  writeIfChanged(count != Control().ResponsePreambles, CmdWritePreambles, TJVWriteData::OfByte(count),
                 "SetPreambleNo");
}

// ---------------------------------------------------------------- control

uint8_t TJVdevice::WriteProtect() {
  ReadOnce(CmdReadOutputInfo);
  return Control().WriteProtect;
}

void TJVdevice::SetWriteProtect(uint8_t v) {
  writeIfChanged(v != Control().WriteProtect, CmdWriteProtect, TJVWriteData::OfByte(v), "SetWriteProtect");
}

uint8_t TJVdevice::BurstModeCommand() { return Control().BurstModeCommand; }

void TJVdevice::SetBurstModeCommand(uint8_t cmd) {
  writeIfChanged(cmd != Control().BurstModeCommand, CmdWriteBurstCmd, TJVWriteData::OfByte(cmd),
                 "SetBurstModeCommand");
}

uint8_t TJVdevice::BurstModeControl() { return Control().BurstModeControl; }

void TJVdevice::SetBurstModeControl(uint8_t v) {
  writeIfChanged(v != Control().BurstModeControl, CmdWriteBurstCtrl, TJVWriteData::OfByte(v), "SetBurstModeControl");
}

uint8_t TJVdevice::ErrorCode() {
  if (!RemoteSimulation() && !NeverRead() && DevRev() > 4) ReadCommand(CmdReadErrorCode);
  return Control().ErrorCode;
}

void TJVdevice::WriteToEEPROM() {
  WriteCommand(CmdEEPROMControl, TJVWriteData::OfByte(0));
  Modified = false;
  Notify([this] { SetupChanged = false; });
  Log(-1, "WriteToEEPROM");
}

// ---------------------------------------------------------------- writing a setup

void TJVdevice::WriteSetup(const TJVSetup& setup) {
  // Refused before anything is written.
  if (!JVDateSendable(setup.DevDate)) throw EJVEncodeError(JVDateRefused);
  if (RemoteSimulation()) {
    WithRecords([&](TJVRecords& r) { r.Setup = setup; });
    Simulation().SetSetup(setup);
    return;
  }
  auto self = weak_from_this().lock();
  if (!self || !ComSocket()) {
    writeSetupFrom(setup);
    return;
  }
  TWriteSetupThread::Launch(self, false, [this, copy = setup] {
    writeSetupFrom(copy);
    return true;
  });
}

void TJVdevice::writeSetupFrom(const TJVSetup& s) {
  TProgressEnd end(*this);
  ProgressInit(BusText("WrDevSetup"), 22, false);
  try {
    // The unit first: the temperatures that follow are meant in it.
    SetUnitCode(s.UnitCode);
    SetPollAddr(s.PollAddr);
    SetDevMessage(s.DevMessage);
    SetDevTag(s.DevTag);
    SetDevDescriptor(s.DevDescriptor);
    SetDevDate(s.DevDate);
    SetPVupperRange(s.PVupperRange);
    SetPVlowerRange(s.PVlowerRange);
    SetPVdampingValue(s.PVdampingValue);
    SetEmissivity(s.Emissivity);
    SetTransmissivity(s.Transmissivity);
    SetHoldMode(s.HoldMode);
    SetHoldTime(s.HoldTime);
    SetAlarmMode(s.AlarmMode);
    SetAlarmUpperLimit(s.AlarmUpperLimit);
    SetAlarmLowerLimit(s.AlarmLowerLimit);
    SetAmbientControl(s.AmbientControl);
    SetAmbientValue(s.AmbientValue);
    SetFailSafeMode(s.FailSafeMode);
    SetHoldTriggerTemp(s.HoldTriggerTemp);
    SetHoldHysterese(s.HoldHysterese);
    if (Modified) WriteToEEPROM();
  } catch (...) {
    // What was not sent yet is not sent later by an unrelated write.
    DiscardSuspendedWrites();
    throw;
  }
}

int TJVdevice::WriteSetupFromFile() {
  TJVRecords file;
  TSetupFileHeader header;
  const TSetupFileResult result = LoadSetupFile(SetupFileName(), file, &header);
  if (result != TSetupFileResult::OK) return static_cast<int>(result);
  // A file without the whole identity and setup would write zeros.
  if (header.BlockSize[0] != TJVIdentity::Size || header.BlockSize[1] != TJVSetup::Size)
    return static_cast<int>(TSetupFileResult::ReadError);
  // The writer sends what differs from the instrument, and the unit tag is
  // the instrument's: it is read first (only the user-interface thread
  // starts that).
  if (!RemoteSimulation() && NeverRead() && !initializeIfNeverRead())
    throw EJVEncodeError("The instrument was never read");
  if (file.Identity.UnitTAG != Identity().UnitTAG) return static_cast<int>(TSetupFileResult::UnitIDError);
  WriteSetup(file.Setup);
  return static_cast<int>(TSetupFileResult::OK);
}
