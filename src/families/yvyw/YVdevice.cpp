#include "families/yvyw/YVdevice.h"

#include "families/yvyw/YVYWdialogTexts.h"
#include "recording/ValueToStr.h"

namespace {

using R = TYVYWRecord;
constexpr int Groups[3] = {0, 10, 400};

TAsciiDynTexts& texts() {
  static TAsciiDynTexts t({"Object Temperature", "Intern Temperature", "Trigger Input"}, {"Tobj", "Tint", "Trg"});
  return t;
}

}  // namespace

TYVdevice::TYVdevice(TNexComSocket* socket) : TYVdevice(socket, "YV", "YV7P") {}

TYVdevice::TYVdevice(TNexComSocket* socket, const std::string& code, const std::string& simIdentifier)
    : TCustomYVYWdevice(socket, 3, YVYWFamilyInfo(code), code, simIdentifier, false) {
  HelpPrefix = "YVXV";
  UseSetupFilesOf("YV");
  RangeMin = {0.0f, 0.0f, 0.0f};
  RangeMax = {3000.0f, 70.0f, 1.0f};
  ValueFormatters[2] = ValueToStrOf(1);
}

void TYVdevice::Register() { RegisterOnce("YV", "YV7P", &TYVdevice::New); }
TNexCustomDevice* TYVdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TYVdevice>(socket); }
void TYVdevice::PutInstruments(TNexComSocket& line, int count) { PutFamilyInstruments(line, count, &TYVdevice::New); }

TXVdevice::TXVdevice(TNexComSocket* socket) : TYVdevice(socket, "XV", "XV7") {}
void TXVdevice::Register() { RegisterOnce("XV", "XV7", &TXVdevice::New); }
TNexCustomDevice* TXVdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TXVdevice>(socket); }
void TXVdevice::PutInstruments(TNexComSocket& line, int count) { PutFamilyInstruments(line, count, &TXVdevice::New); }

std::string TYVdevice::GetDynamicValueName(int i) { return texts().Name(i); }
std::string TYVdevice::GetDynamicValueShort(int i) { return texts().Short(i); }
int TYVdevice::GetDynamicValueGroup(int i) { return i >= 0 && i < 3 ? Groups[i] : -1; }
void TYVdevice::ReadLanguage(const TIniFile& lngFile, const std::string& section) { texts().Read(lngFile, section); }
void TYVdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  texts().Write(lngFile, section);
  WriteYVYWDialogTexts(lngFile);
}

std::vector<float> TYVdevice::DynamicValuesOf(const TAsciiRecord& r) const {
  return {static_cast<float>(r.Number(R::TempTarget)), static_cast<float>(r.Number(R::TempIntern)),
          r.Number(R::Trigger) != 0.0 ? 1.0f : 0.0f};
}

float TYVdevice::TempAmbient() { return Setting(R::AmbientCorrection); }
void TYVdevice::SetTempAmbient(float v) { SetPresentSetting(R::AmbientCorrection, v); }
void TYVdevice::ReadFamilySetup() { TempAmbient(); }
void TYVdevice::WriteFamilySetup(const TAsciiRecord& img) {
  SetTempAmbient(static_cast<float>(img.Number(R::AmbientCorrection)));
}

void TYVdevice::SetRanges(float lower, float upper, int unitCode) {
  const float intern = InUnit(70.0f, unitCode);
  Notify([this, lower, upper, intern] {
    RangeMin[0] = lower;
    RangeMax[0] = upper;
    RangeMax[1] = intern;
  });
}
