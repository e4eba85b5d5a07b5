#pragma once
// YW: two-colour ratio pyrometers (ratio and one-colour temperature, signal
// attenuation with its alarms, slope); XW: a YW variant.

#include "families/yvyw/CustomYVYWdevice.h"

class TYWdevice : public TCustomYVYWdevice {
public:
  explicit TYWdevice(TNexComSocket* socket);
  // Registers the family ("YW", type "YW7P", 38400 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // The line holds `count` YW instruments at the addresses 0 .. count-1.
  static void PutInstruments(TNexComSocket& line, int count);

  int GetDynamicValueCount() const override { return 5; }
  std::string GetDynamicValueName(int i) override;
  std::string GetDynamicValueShort(int i) override;
  int GetDynamicValueGroup(int i) override;
  void ReadLanguage(const TIniFile& lngFile, const std::string& section) override;
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;

  float Slope();
  void SetSlope(float v);
  // Attenuation alarm and shut-down thresholds in %.
  float RelayAtt();
  void SetRelayAtt(float v);
  float FailsafeAtt();
  void SetFailsafeAtt(float v);

  float TempWide();
  float TempNarrow();
  float NarrowPower();
  float Attenuation();

protected:
  TYWdevice(TNexComSocket* socket, const std::string& code, const std::string& simIdentifier);
  std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const override;
  int SetupReadSteps() const override { return 24; }
  void ReadFamilySetup() override;
  void WriteFamilySetup(const TAsciiRecord& image) override;
  void SetRanges(float lower, float upper, int unitCode) override;
};

class TXWdevice : public TYWdevice {
public:
  explicit TXWdevice(TNexComSocket* socket);
  // Registers the family ("XW", type "XW7", 38400 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  static void PutInstruments(TNexComSocket& line, int count);
};
