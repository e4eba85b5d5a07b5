#include "families/wq/WQcommands.h"

#include <cmath>

namespace {

using R = TWQRecord;
using C = TAsciiConv;

// Character of each ordinal of the enumerations (see TWQDevice).
constexpr std::string_view AmbControlChars = "012";  // ac_int, ac_ext, ac_AnalogInp
constexpr std::string_view EmissModeChars = "IED";   // em_Int, em_Ext, em_Dig
constexpr std::string_view RelayModeChars = "012345";  // rm_off .. rm_Hnc
constexpr std::string_view OutputModeChars = "04569";  // om_0to20, om_4to20, om_TCJ, om_TCK, om_mV
constexpr std::string_view TriggerModeChars = "THL";   // tm_Trigger, tm_Hold, tm_Laser
constexpr std::string_view LaserChars = "01NH";        // LaserOff, LaserOn, NoLaser, LaserOverheat

constexpr bool RO = true;  // read only

// The laser is read as one of four states but only switched off or on.
void parseLaser(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  C::CharMap.Parse(c, text, ctx);
}
std::optional<std::string> formatLaser(const TAsciiCommand&, const TAsciiValue& v) {
  const double* n = std::get_if<double>(&v);
  return std::string(n && std::lround(*n) == 1 ? "1" : "0");
}
// The instrument reports all four states.
std::optional<std::string> answerLaser(const TAsciiCommand& c, const TAsciiRecord& r, const TAsciiAnswerContext&) {
  const auto ordinal = static_cast<size_t>(r.Number(c.Field));
  if (ordinal >= c.Chars.size()) return std::nullopt;
  return std::string(1, c.Chars[ordinal]);
}
const TAsciiConverter LaserConv{&parseLaser, &formatLaser, &answerLaser};

std::vector<TAsciiCommand> entries(bool oldFirmware) {
  return {
      {"", "No Command Entry"},
      {"$", "BurstStringFormat", R::BurstStringFormat, &C::TextRest, 255, 0},
      {"AA", "AdvHoldAvgTime", R::AdvHoldAvgTime, &C::Real, 5, 1},
      {"AC", "AmbientControl", R::AmbientControl, &C::CharMap, 1, 0, AmbControlChars},
      {"A", "AmbientCorrection", R::AmbientCorrection, &C::PointReal, 5, 1},
      {"CC", "CaliEnable", R::CaliMode, &C::ServiceFlag, 255, 0},
      {"C", "HoldThreshold", R::HoldThreshold, &C::PointReal, 5, 1},
      {"DG", "DeviceAdjGain", R::DeviceAdjGain, &C::Real, 5, 3},
      {"DO", "DeviceAdjOffset", R::DeviceAdjOffset, &C::Real, oldFirmware ? 3 : 5, oldFirmware ? 0 : 1},
      {"DS", "SpecialStr", R::SpecialStr, &C::TextFixedRest, 3, 0},
      {"EC", "ErrorCode", R::ErrorCode, &C::ErrorBits, 5, 0},
      {"EP", "EpsTablePointer", R::EpsTablePointer, &C::Integer, 1, 0},
      {"ES", "ExtEmissivityInp", R::ExtEmissivityInp, &C::CharMap, 1, 0, EmissModeChars},
      {"EV", "EpsTableData", R::EpsTableData, &C::Real, 5, 3},
      {"E", "Emissivity", R::Emissivity, &C::Real, 5, 3},
      {"F", "ValleyHoldTime", R::ValleyHoldTime, &C::Real, 5, 1},
      {"G", "AverageTime", R::AverageTime, &C::Real, 5, 1},
      {"H", "UpperRange", R::UpperRange, &C::PointReal, 5, 1},
      {"I", "HeadAmbient", R::HeadAmbient, &C::Temperature, 5, 1},
      {"J", "PanelLock", R::PanelLock, &C::LetterPair, 2, 0},
      {"K", "RelayControl", R::RelayControl, &C::CharMap, 1, 0, RelayModeChars},
      {"L", "LowerRange", R::LowerRange, &C::PointReal, 5, 1},
      {"O", "OutputCurrent", R::OutputCurrent, &C::Integer, 4, 0},
      {"P", "PeakHoldTime", R::PeakHoldTime, &C::Real, 5, 1},
      {"Q", "Power", R::Power, &C::Integer, 5, 0, {}, RO},
      {"SV", "AlarmTableData", R::EpsTableData, &C::Real, 5, 1},
      {"T", "TempTarget", R::TempTarget, &C::Temperature, 5, 1},
      {"U", "TempUnit", R::TempUnit, &C::TempUnit, 1, 0},
      {"V", "BurstMode", R::BurstMode, &C::LetterPair, 3, 0},
      {"X$", "BurstStrContents"},
      {"XA", "VindrelAddress", R::VindrelAddress, &C::BusAddress, 3, 0},
      {"XB", "LowerLimit", R::LowerLimit, &C::PointReal, 5, 1, {}, RO},
      {"XF", "RestoreDefaults"},
      {"XG", "Transmissivity", R::Transmissivity, &C::Real, 5, 3},
      {"XH", "UpperLimit", R::UpperLimit, &C::PointReal, 5, 1, {}, RO},
      {"XI", "SensorInit", R::SensorInit, &C::SensorInit, 0, 0},
      {"XJ", "BoxTemp", R::BoxTemp, &C::Temperature, 5, 1},
      {"XL", "LaserCtrl", R::LaserCtrl, &LaserConv, 1, 0, LaserChars},
      {"XN", "TriggerMode", R::TriggerMode, &C::CharMap, 1, 1, TriggerModeChars},
      {"XO", "OutputMode", R::OutputMode, &C::CharMap, 1, 0, OutputModeChars},
      {"XR", "RevisionCode", R::RevisionCode, &C::Real, 8, 6},
      {"XS", "UpperSetpoint", R::UpperSetpoint, &C::PointReal, 5, 1},
      {"XT", "Trigger", R::Trigger, &C::LetterPair, 0, 0, {}, RO},
      {"XU", "Identifier", R::Identifier, &C::Identifier, 13, 0},
      {"XV", "SerialNumber", R::SerialNumber, &C::TextFixed, 10, 0},
      {"XY", "HoldHysteresis", R::HoldHysteresis, &C::PointReal, 5, 1},
      {"%BA", "ADCBurst"},
      {"%BK", "FTCBurst"},
      {"%BT", "TempBurst"},
      {"%C", "CaliRdWr", R::CaliRdWr, &C::MemDump, 0, 0},
      {"%DA", "SetDacTarget"},
      {"%DB", "SetDacHead"},
      {"%ID", "BurnID", R::BurnID, &C::TextFixedRest, 6, 0},
      {"%RS", "ResetFirmWare"},
  };
}

}  // namespace

const TAsciiCommandTable& WQCommandTable() {
  static const TAsciiCommandTable table(entries(false));
  return table;
}

const TAsciiCommandTable& WQOldFirmwareCommandTable() {
  static const TAsciiCommandTable table(entries(true));
  return table;
}

bool WQOldFirmware(double revisionCode) { return std::lround(revisionCode * 1000.0) < 1070; }

const TAsciiFamilyInfo& WQFamilyInfo() {
  static const TAsciiFamilyInfo info = [] {
    TAsciiFamilyInfo i{
        "WQ",
        "WQ: ",
        "WQ-Errormessage",
        &WQCommandTable(),
        TWQRecord::Sizes,
        TWQRecord::Identifier,
        {{'~', TWQRecord::AdcWords, "ProcessADC: "}, {'&', TWQRecord::FtcWords, "ProcessFTC: "}},
    };
    i.AddressField = TWQRecord::VindrelAddress;
    i.UpperLimitField = TWQRecord::UpperLimit;
    i.LowerLimitField = TWQRecord::LowerLimit;
    i.MinSpanField = TWQRecord::MinSpan;
    return i;
  }();
  return info;
}

const TQJVariant& WQVariant() {
  // Every WQ firmware knows ES and AC, sends SpecialStr and wide temperatures.
  static const TQJVariant v{R::DeviceAdjOffset, R::OutputCurrent, R::HeadCaliRdWr, TWQCommand::BurstStrContents};
  return v;
}
