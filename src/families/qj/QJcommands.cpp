#include "families/qj/QJcommands.h"

namespace {

using R = TQJRecord;
using C = TAsciiConv;

// Character of each ordinal of the enumerations (see TQJdevice).
constexpr std::string_view AmbControlChars = "012";      // ac_int, ac_ext, ac_AnalogInp
constexpr std::string_view EmissModeChars = "IED";       // em_Int, em_Ext, em_Dig
constexpr std::string_view RelayModeChars = "0123457";   // rm_off .. rm_Hnc, rm_HdAmb
constexpr std::string_view OutputModeChars = "04569";    // om_0to20, om_4to20, om_TCJ, om_TCK, om_mV
constexpr std::string_view TriggerModeChars = "TH";      // tm_Trigger, tm_Hold

constexpr bool RO = true;  // read only

}  // namespace

const TAsciiCommandTable& QJCommandTable() {
  static const TAsciiCommandTable table({
      {"", "No Command Entry"},
      {"$", "BurstStringFormat", R::BurstStringFormat, &C::TextRest, 255, 0},
      {"AA", "AdvHoldAvgTime", R::AdvHoldAvgTime, &C::Real, 5, 1},
      {"AC", "AmbientControl", R::AmbientControl, &C::CharMap, 1, 0, AmbControlChars},
      {"A", "AmbientCorrection", R::AmbientCorrection, &C::PointReal, 5, 1},
      {"CC", "CaliEnable", R::CaliMode, &C::ServiceFlag, 255, 0},
      {"C", "HoldThreshold", R::HoldThreshold, &C::PointReal, 5, 1},
      {"DG", "DeviceAdjGain", R::DeviceAdjGain, &C::Real, 5, 3},
      {"DO", "DeviceAdjOffset", R::DeviceAdjOffset, &C::Integer, 4, 0},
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
      {"O", "OutputCurrent", R::OutputCurrent, &C::Real, 5, 2},
      {"P", "PeakHoldTime", R::PeakHoldTime, &C::Real, 5, 1},
      {"Q", "Power", R::Power, &C::Integer, 5, 0, {}, RO},
      {"RT", "QJTableRead", R::QJTableRead, &C::MemDump, 50, 0},
      {"SV", "AlarmTableData", R::EpsTableData, &C::Real, 5, 1},
      {"T", "TempTarget", R::TempTarget, &C::Temperature, 5, 1},
      {"U", "TempUnit", R::TempUnit, &C::TempUnit, 1, 0},
      {"V", "BurstMode", R::BurstMode, &C::LetterPair, 3, 0},
      {"X$", "BurstStrContents"},
      {"XA", "VindrelAddress", R::VindrelAddress, &C::BusAddress, 3, 0},
      {"XB", "LowerLimit", R::LowerLimit, &C::PointReal, 5, 1, {}, RO},
      {"XC", "AmbientControl", R::AmbientControl, &C::CharMap, 1, 0, AmbControlChars},
      {"XE", "ExtEmissivityInp", R::ExtEmissivityInp, &C::CharMap, 1, 0, EmissModeChars},
      {"XF", "RestoreDefaults"},
      {"XG", "Transmissivity", R::Transmissivity, &C::Real, 5, 3},
      {"XH", "UpperLimit", R::UpperLimit, &C::PointReal, 5, 1, {}, RO},
      {"XI", "SensorInit", R::SensorInit, &C::SensorInit, 0, 0},
      {"XJ", "BoxTemp", R::BoxTemp, &C::Temperature, 5, 1},
      {"XN", "TriggerMode", R::TriggerMode, &C::CharMap, 1, 1, TriggerModeChars},
      {"XO", "OutputMode", R::OutputMode, &C::CharMap, 1, 0, OutputModeChars},
      {"XR", "RevisionCode", R::RevisionCode, &C::Real, 8, 6},
      {"XS", "UpperSetpoint", R::UpperSetpoint, &C::PointReal, 5, 1},
      {"XT", "Trigger", R::Trigger, &C::LetterPair, 0, 0, {}, RO},
      {"XU", "Identifier", R::Identifier, &C::Identifier, 13, 0},
      {"XV", "SerialNumber", R::SerialNumber, &C::TextFixed, 10, 0},
      {"XY", "HoldHysteresis", R::HoldHysteresis, &C::PointReal, 5, 1},
      {"XZ", "HeadCaliRdWr", R::HeadCaliRdWr, &C::HexWords, 0, 0},
      {"%BA", "ADCBurst"},
      {"%BK", "FTCBurst"},
      {"%BT", "TempBurst"},
      {"%CB", "StoreBoxCali"},
      {"%CK", "StoreKorrTab"},
      {"%CT", "StoreMainTab"},
      {"%C", "CaliRdWr", R::CaliRdWr, &C::MemDump, 0, 0},
      {"%DA", "SetDacTarget"},
      {"%DB", "SetDacHead"},
      {"%EE", "EraseEEProm"},
      {"%E", "EERdWr", R::EERdWr, &C::MemDump, 0, 0},
      {"%ID", "BurnID", R::BurnID, &C::TextFixedRest, 6, 0},
      {"%M", "MemRdWr", R::MemRdWr, &C::MemDump, 0, 0},
      {"%RS", "ResetFirmWare"},
  });
  return table;
}

const TAsciiFamilyInfo& QJFamilyInfo() {
  static const TAsciiFamilyInfo info = [] {
    TAsciiFamilyInfo i{
        "QJ",
        "QJ: ",
        "QJ-Errormessage",
        &QJCommandTable(),
        TQJRecord::Sizes,
        TQJRecord::Identifier,
        {{'~', TQJRecord::AdcWords, "ProcessADC: "}, {'&', TQJRecord::FtcWords, "ProcessFTC: "}},
    };
    i.AddressField = TQJRecord::VindrelAddress;
    return i;
  }();
  return info;
}
