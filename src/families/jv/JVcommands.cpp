#include "families/jv/JVcommands.h"

#include <algorithm>

// ---------------------------------------------------------------- units

void TJVDecoder::adopt(uint8_t u) {
  if (R.Setup.UnitCode != 0) return;
  R.Setup.UnitCode = u;
  ScaleChange = true;
}

float TJVDecoder::T(uint8_t u, float x) {
  adopt(u);
  return JVConvertUnit(u, R.Setup.UnitCode, x);
}

float TJVDecoder::Diff(uint8_t u, float x) {
  adopt(u);
  return JVConvertDiff(u, R.Setup.UnitCode, x);
}

void JVChangeUnit(TJVRecords& r, uint8_t u) {
  const uint8_t old = r.Setup.UnitCode;
  r.Setup.UnitCode = u;
  if (old == 0 || old == u) return;  // nothing was stored in a known unit
  auto t = [&](float& x) { x = JVConvertUnit(old, u, x); };
  auto d = [&](float& x) { x = JVConvertDiff(old, u, x); };
  t(r.Identity.PVupperLimit);
  t(r.Identity.PVlowerLimit);
  d(r.Identity.PVminSpan);
  t(r.Dynamic.TempTarget);
  t(r.Dynamic.TempIntern);
  t(r.Setup.PVupperRange);
  t(r.Setup.PVlowerRange);
  t(r.Setup.AlarmUpperLimit);
  t(r.Setup.AlarmLowerLimit);
  t(r.Setup.AmbientValue);
  t(r.Setup.HoldTriggerTemp);
  d(r.Setup.HoldHysterese);
}

// ---------------------------------------------------------------- decoders

namespace {

using Dec = TJVDecoder;

void decIdentity(Dec& c) {
  TJVIdentity& id = c.R.Identity;
  uint8_t* bytes[8] = {&id.ManufacturerID, &id.DeviceType, &id.MinPreambles, &id.UniversalRev,
                       &id.DevRev,         &id.SoftwareRev, &id.HardwareRev, &id.Flags};
  for (size_t i = 0; i < 8; ++i)
    if (c.Has(i + 1, 1)) *bytes[i] = c.D(i + 1);
  if (!c.Has(9, 3)) return;
  id.DeviceID = JVGetU24(c.Data.data() + 9);
  c.LongAddress = TJVLongAddress{static_cast<uint8_t>(c.D(1) & 0x3F), c.D(2), c.D(9), c.D(10), c.D(11)};
}

void decPV(Dec& c) {
  if (c.Has(0, 5)) c.R.Dynamic.TempTarget = c.T(c.D(0), c.F(1));
  c.NewDynamicData = true;
}

void decPVcurrent(Dec& c) {
  if (c.Has(0, 4)) c.R.Dynamic.Current = c.F(0);
  if (c.Has(4, 4)) c.R.Dynamic.Percent = c.F(4);
}

void decDynVar(Dec& c) {
  TJVDynamic& dy = c.R.Dynamic;
  if (c.Has(0, 4)) dy.Current = c.F(0);
  if (c.Has(4, 5)) dy.TempTarget = c.T(c.D(4), c.F(5));
  dy.TempIntern = c.Has(9, 5) ? c.T(c.D(9), c.F(10)) : 0.0f;
  c.NewDynamicData = true;
}

void decPollAddr(Dec& c) {
  if (c.Has(0, 1)) c.R.Setup.PollAddr = c.D(0);
  c.AddrChange = true;
}

void decMessage(Dec& c) {
  if (c.Has(0, 24)) c.R.Setup.DevMessage = JVUnpackAscii(c.Data.data(), 24);
}

void decTagDesDate(Dec& c) {
  TJVSetup& s = c.R.Setup;
  if (c.Has(0, 6)) s.DevTag = JVUnpackAscii(c.Data.data(), 6);
  if (c.Has(6, 12)) s.DevDescriptor = JVUnpackAscii(c.Data.data() + 6, 12);
  if (c.Has(18, 3)) {
    s.DevDate = JVGetDate(c.Data.data() + 18);
    std::copy_n(c.Data.data() + 18, 3, s.DevDateBytes.begin());
  }
  c.AddrChange = true;
}

void decSensorInfo(Dec& c) {
  TJVIdentity& id = c.R.Identity;
  if (c.Has(0, 3)) id.SerialNo = JVGetU24(c.Data.data());
  if (!c.Has(3, 1)) return;
  const uint8_t u = c.D(3);
  if (c.Has(4, 4)) id.PVupperLimit = c.T(u, c.F(4));
  if (c.Has(8, 4)) id.PVlowerLimit = c.T(u, c.F(8));
  if (c.Has(12, 4)) id.PVminSpan = c.Diff(u, c.F(12));
  c.ValueLimits = true;
}

void decOutputInfo(Dec& c) {
  TJVIdentity& id = c.R.Identity;
  TJVSetup& s = c.R.Setup;
  if (c.Has(0, 1)) id.PValarmCode = c.D(0);
  if (c.Has(1, 1)) id.PVtransfCode = c.D(1);
  if (c.Has(2, 5)) s.PVupperRange = c.T(c.D(2), c.F(3));
  if (c.Has(2, 9)) s.PVlowerRange = c.T(c.D(2), c.F(7));
  if (c.Has(11, 4)) s.PVdampingValue = c.F(11);
  if (c.Has(15, 1)) c.R.Control.WriteProtect = c.D(15);
  if (c.Has(16, 1)) id.PrivateLabel = c.D(16);
}

void decFinalAssNumber(Dec& c) {
  if (c.Has(0, 3)) c.R.Identity.FinalAssNumber = JVGetU24(c.Data.data());
}

void decDamping(Dec& c) {
  if (c.Has(0, 4)) c.R.Setup.PVdampingValue = c.F(0);
}

void decRange(Dec& c) {
  if (c.Has(0, 5)) c.R.Setup.PVupperRange = c.T(c.D(0), c.F(1));
  if (c.Has(0, 9)) c.R.Setup.PVlowerRange = c.T(c.D(0), c.F(5));
}

void decNone(Dec&) {}

void decEEPROM(Dec& c) {
  if (c.Has(0, 1)) c.R.Control.EEPROMControl = c.D(0);
}

void decCurrent(Dec& c) {
  if (c.Has(0, 4)) c.R.Dynamic.Current = c.F(0);
}

void decUnit(Dec& c) {
  if (!c.Has(0, 1)) return;
  if (c.D(0) != c.R.Setup.UnitCode) JVChangeUnit(c.R, c.D(0));
  c.ScaleChange = true;
}

void decUnitTagDesDate(Dec& c) {
  TJVIdentity& id = c.R.Identity;
  if (c.Has(0, 6)) id.UnitTAG = JVUnpackAscii(c.Data.data(), 6);
  if (c.Has(6, 12)) id.UnitDescriptor = JVUnpackAscii(c.Data.data() + 6, 12);
  if (c.Has(18, 3)) id.UnitDate = JVGetDate(c.Data.data() + 18);
}

void decPreambles(Dec& c) {
  if (c.Has(0, 1)) c.R.Control.ResponsePreambles = c.D(0);
}

void decBurstCmd(Dec& c) {
  if (c.Has(0, 1)) c.R.Control.BurstModeCommand = c.D(0);
}

void decBurstCtrl(Dec& c) {
  if (c.Has(0, 1)) c.R.Control.BurstModeControl = c.D(0);
}

void decEmissivity(Dec& c) {
  if (c.Has(0, 4)) c.R.Setup.Emissivity = c.F(0);
}

void decTransmissivity(Dec& c) {
  if (c.Has(0, 4)) c.R.Setup.Transmissivity = c.F(0);
}

void decHold(Dec& c) {
  if (c.Has(0, 1)) c.R.Setup.HoldMode = c.D(0);
  if (c.Has(1, 4)) c.R.Setup.HoldTime = c.F(1);
}

void decAlarm(Dec& c) {
  TJVSetup& s = c.R.Setup;
  if (c.Has(0, 1)) s.AlarmMode = c.D(0);
  if (c.Has(1, 5)) s.AlarmUpperLimit = c.T(c.D(1), c.F(2));
  if (c.Has(1, 9)) s.AlarmLowerLimit = c.T(c.D(1), c.F(6));
}

void decAlarmHoldStatus(Dec& c) {
  if (c.Has(0, 1)) c.R.Dynamic.Alarmstatus = c.D(0);
  if (c.Has(1, 1)) c.R.Dynamic.HoldStatus = c.D(1);
}

void decAmbientControl(Dec& c) {
  if (c.Has(0, 1)) c.R.Setup.AmbientControl = c.D(0);
}

void decAmbientValue(Dec& c) {
  if (c.Has(0, 5)) c.R.Setup.AmbientValue = c.T(c.D(0), c.F(1));
}

void decWriteProtect(Dec& c) {
  if (c.Has(0, 1)) c.R.Control.WriteProtect = c.D(0);
}

// Alarm and hold status, then both temperatures in one unit.
void decSigDynamic(Dec& c) {
  TJVDynamic& dy = c.R.Dynamic;
  decAlarmHoldStatus(c);
  if (c.Has(2, 5)) dy.TempTarget = c.T(c.D(2), c.F(3));
  if (c.Has(2, 9)) dy.TempIntern = c.T(c.D(2), c.F(7));
}

void decSigDynVariables(Dec& c) {
  decSigDynamic(c);
  c.NewDynamicData = true;
}

void decAllDynVariables(Dec& c) {
  TJVDynamic& dy = c.R.Dynamic;
  decSigDynamic(c);
  // The first revision carries two more bytes before the current.
  const size_t o = c.R.Identity.DevRev == 1 && c.Data.size() + 2 >= 20 ? 13 : 11;
  if (c.Has(o, 4)) dy.Current = c.F(o);
  // The percent that follows the current is not taken: it is computed from
  // the range values.
  const TJVSetup& s = c.R.Setup;
  const float span = s.PVupperRange - s.PVlowerRange;
  dy.Percent = span > 0 ? (dy.TempTarget - s.PVlowerRange) * 100.0f / span : 0.0f;
  c.NewDynamicData = true;
}

void decFailSafe(Dec& c) {
  if (c.Has(0, 1)) c.R.Setup.FailSafeMode = c.D(0);
}

void decSpecialCode(Dec& c) {
  if (c.Has(0, 1)) c.R.Identity.SpecialChar = c.D(0);
  if (c.Has(1, 2)) c.R.Identity.SpecialNumber = static_cast<uint16_t>(c.D(1) + 256 * c.D(2));
}

void decErrorCode(Dec& c) {
  if (c.Has(0, 1)) c.R.Control.ErrorCode = c.D(0);
}

void decHoldTrigger(Dec& c) {
  TJVSetup& s = c.R.Setup;
  if (c.Has(0, 5)) s.HoldTriggerTemp = c.T(c.D(0), c.F(1));
  // The hysteresis is a difference of temperatures.
  if (c.Has(0, 9)) s.HoldHysterese = c.Diff(c.D(0), c.F(5));
}

// ---------------------------------------------------------------- encoders

std::string encByte(const TJVWriteData& v) { return std::string(1, static_cast<char>(v.Byte)); }

std::string encFloat(const TJVWriteData& v) {
  std::string out;
  JVPutFloat(out, v.Value);
  return out;
}

std::string encMessage(const TJVWriteData& v) { return JVPackAscii(v.Text, 24); }

std::string encTagDesDate(const TJVWriteData& v) {
  std::string out = JVPackAscii(v.Text, 6) + JVPackAscii(v.Text2, 12);
  JVPutDate(out, v.Date, v.DateBytes);
  return out;
}

std::string encUnitTwoFloats(const TJVWriteData& v) {
  std::string out(1, static_cast<char>(v.Unit));
  JVPutFloat(out, v.Value);
  JVPutFloat(out, v.Value2);
  return out;
}

std::string encModeFloat(const TJVWriteData& v) {
  std::string out = encByte(v);
  JVPutFloat(out, v.Value);
  return out;
}

std::string encModeUnitTwoFloats(const TJVWriteData& v) {
  std::string out = encByte(v);
  out += static_cast<char>(v.Unit);
  JVPutFloat(out, v.Value);
  JVPutFloat(out, v.Value2);
  return out;
}

std::string encUnitFloat(const TJVWriteData& v) {
  std::string out(1, static_cast<char>(v.Unit));
  JVPutFloat(out, v.Value);
  return out;
}

std::string encFinalAssNumber(const TJVWriteData&) { throw EJVEncodeError("WrFinalAssNumber not implemented yet"); }
std::string encProtectControl(const TJVWriteData&) { throw EJVEncodeError("WrProtectControl not implemented yet"); }

constexpr THartCommandDef Table[JVCommandCount] = {
    {0, "ReadUniqueID", decIdentity, nullptr, 12},
    {1, "ReadPV", decPV, nullptr, 5},
    {2, "ReadPVcurrent", decPVcurrent, nullptr, 8},
    {3, "ReadDynVar", decDynVar, nullptr, 8},
    {6, "WritePollAddr", decPollAddr, encByte, 1},
    {11, "ReadUniqueIDwithTag", decIdentity, nullptr, 12},
    {12, "ReadMessage", decMessage, nullptr, 24},
    {13, "ReadTagDesDate", decTagDesDate, nullptr, 20},
    {14, "ReadPVsensorInfo", decSensorInfo, nullptr, 16},
    {15, "ReadPVoutputInfo", decOutputInfo, nullptr, 17},
    {16, "ReadFinalAssNumber", decFinalAssNumber, nullptr, 3},
    {17, "WriteMessage", decMessage, encMessage, 24},
    {18, "WriteTagDesDate", decTagDesDate, encTagDesDate, 20},
    {19, "WriteFinalAssNumber", decFinalAssNumber, encFinalAssNumber, 3},
    {34, "WritePVdampingValue", decDamping, encFloat, 4},
    {35, "WritePVrangeValues", decRange, encUnitTwoFloats, 9},
    {38, "ResConfigChangedFlag", decNone, nullptr, 0},
    {39, "EEPROMcontrol", decEEPROM, encByte, 1},
    {40, "PVfixedCurrentMode", decCurrent, encFloat, 4},
    {41, "PerformSelfTest", decNone, nullptr, 0},
    {42, "PerformMasterReset", decNone, nullptr, 0},
    {44, "WritePVunit", decUnit, encByte, 0},
    {45, "TrimPVDACzero", decCurrent, encFloat, 4},
    {46, "TrimPVDACgain", decCurrent, encFloat, 4},
    {57, "ReadUnitTagDesDate", decUnitTagDesDate, nullptr, 20},
    {59, "WriteNumberOfPreamb", decPreambles, encByte, 1},
    {108, "WriteBurstModeCmd", decBurstCmd, encByte, 0},
    {109, "WriteBurstModeCtrl", decBurstCtrl, encByte, 0},
    {128, "ReadEmissivity", decEmissivity, nullptr, 4},
    {129, "WriteEmissivity", decEmissivity, encFloat, 4},
    {130, "ReadTransmissivity", decTransmissivity, nullptr, 4},
    {131, "WriteTransmissivity", decTransmissivity, encFloat, 4},
    {132, "ReadHoldValue", decHold, nullptr, 5},
    {133, "WriteHoldValue", decHold, encModeFloat, 5},
    {134, "ReadAlarmValues", decAlarm, nullptr, 10},
    {135, "WriteAlarmValues", decAlarm, encModeUnitTwoFloats, 10},
    {136, "ReadAlarmHoldStatus", decAlarmHoldStatus, nullptr, 2},
    {137, "ReadAmbientControl", decAmbientControl, nullptr, 1},
    {138, "WriteAmbientControl", decAmbientControl, encByte, 1},
    {139, "ReadAmbientValue", decAmbientValue, nullptr, 5},
    {140, "WriteAmbientValue", decAmbientValue, encUnitFloat, 5},
    {141, "WriteProtoctControl", decWriteProtect, encProtectControl, 1},
    {142, "ReadSigDynVariables", decSigDynVariables, nullptr, 11},
    {143, "ReadAllDynVariables", decAllDynVariables, nullptr, 19},
    {144, "ReadFailSafeMode", decFailSafe, nullptr, 1},
    {145, "WriteFailSafeMode", decFailSafe, encByte, 1},
    {146, "ReadSpecialCode", decSpecialCode, nullptr, 3},
    {147, "ReadErrorCode", decErrorCode, nullptr, 1},
    {148, "ReadHoldTriggerTemp", decHoldTrigger, nullptr, 9},
    {149, "WriteHoldTriggerTemp", decHoldTrigger, encUnitTwoFloats, 9},
};

}  // namespace

const THartCommandDef& JVCommand(int index) { return Table[index]; }

int JVCommandIndex(uint8_t number) {
  for (int i = 0; i < JVCommandCount; ++i)
    if (Table[i].Number == number) return i;
  return -1;
}
