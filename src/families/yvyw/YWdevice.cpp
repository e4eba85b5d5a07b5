#include "families/yvyw/YWdevice.h"

#include "families/yvyw/YVYWdialogTexts.h"
#include "recording/ValueToStr.h"

namespace {

using R = TYVYWRecord;
constexpr int Groups[5] = {0, 10, 20, 300, 400};

TAsciiDynTexts& texts() {
  static TAsciiDynTexts t({"Object Temperature", "1C-Object Temperature", "Intern Temperature", "Attenuation",
                          "Trigger Input"},
                         {"T2C", "T1C", "Tint", "Att", "Trg"});
  return t;
}

}  // namespace

TYWdevice::TYWdevice(TNexComSocket* socket) : TYWdevice(socket, "YW", "YW7P") {}

TYWdevice::TYWdevice(TNexComSocket* socket, const std::string& code, const std::string& simIdentifier)
    : TCustomYVYWdevice(socket, 5, YVYWFamilyInfo(code), code, simIdentifier, true) {
  HelpPrefix = "YWXW";
  UseSetupFilesOf("YW");
  RangeMin = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  RangeMax = {3000.0f, 3000.0f, 70.0f, 100.0f, 1.0f};
  ValueFormatters[3] = ValueToStrOf(1);
  ValueFormatters[4] = ValueToStrOf(1);
}

void TYWdevice::Register() { RegisterOnce("YW", "YW7P", &TYWdevice::New); }
TNexCustomDevice* TYWdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TYWdevice>(socket); }
void TYWdevice::PutInstruments(TNexComSocket& line, int count) { PutFamilyInstruments(line, count, &TYWdevice::New); }

TXWdevice::TXWdevice(TNexComSocket* socket) : TYWdevice(socket, "XW", "XW7") {}
void TXWdevice::Register() { RegisterOnce("XW", "XW7", &TXWdevice::New); }
TNexCustomDevice* TXWdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TXWdevice>(socket); }
void TXWdevice::PutInstruments(TNexComSocket& line, int count) { PutFamilyInstruments(line, count, &TXWdevice::New); }

std::string TYWdevice::GetDynamicValueName(int i) { return texts().Name(i); }
std::string TYWdevice::GetDynamicValueShort(int i) { return texts().Short(i); }
int TYWdevice::GetDynamicValueGroup(int i) { return i >= 0 && i < 5 ? Groups[i] : -1; }
void TYWdevice::ReadLanguage(const TIniFile& lngFile, const std::string& section) { texts().Read(lngFile, section); }
void TYWdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  texts().Write(lngFile, section);
  WriteYVYWDialogTexts(lngFile);
}

std::vector<float> TYWdevice::DynamicValuesOf(const TAsciiRecord& r) const {
  return {static_cast<float>(r.Number(R::TempTarget)), static_cast<float>(r.Number(R::TempWide)),
          static_cast<float>(r.Number(R::TempIntern)), static_cast<float>(r.Number(R::Attenuation)),
          r.Number(R::Trigger) != 0.0 ? 1.0f : 0.0f};
}

float TYWdevice::Slope() { return Setting(R::Slope); }
void TYWdevice::SetSlope(float v) { SetSetting(R::Slope, v); }
float TYWdevice::RelayAtt() { return Setting(R::RelayAtt); }
void TYWdevice::SetRelayAtt(float v) { SetSetting(R::RelayAtt, v); }
float TYWdevice::FailsafeAtt() { return Setting(R::FailsafeAtt); }
void TYWdevice::SetFailsafeAtt(float v) { SetSetting(R::FailsafeAtt, v); }

void TYWdevice::ReadFamilySetup() {
  Slope();
  RelayAtt();
  FailsafeAtt();
}

void TYWdevice::WriteFamilySetup(const TAsciiRecord& img) {
  SetSlope(static_cast<float>(img.Number(R::Slope)));
  SetRelayAtt(static_cast<float>(img.Number(R::RelayAtt)));
  SetFailsafeAtt(static_cast<float>(img.Number(R::FailsafeAtt)));
}

float TYWdevice::TempWide() {
  ReadDynamicField(R::TempWide);
  return static_cast<float>(Number(R::TempWide));
}

float TYWdevice::TempNarrow() {
  ReadDynamicField(R::TempNarrow);
  return static_cast<float>(Number(R::TempNarrow));
}

float TYWdevice::NarrowPower() {
  ReadDynamicField(R::NarrowPower);
  return static_cast<float>(Number(R::NarrowPower));
}

float TYWdevice::Attenuation() {
  ReadDynamicField(R::Attenuation);
  return static_cast<float>(Number(R::Attenuation));
}

void TYWdevice::SetRanges(float lower, float upper, int unitCode) {
  const float intern = InUnit(70.0f, unitCode);
  Notify([this, lower, upper, intern] {
    for (size_t i = 0; i < 2; ++i) {
      RangeMin[i] = lower;
      RangeMax[i] = upper;
    }
    RangeMax[2] = intern;
  });
}
