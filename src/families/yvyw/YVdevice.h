#pragma once
// YV: one-colour pyrometers; XV: a YV variant (same commands, YV's setup
// files).

#include "families/yvyw/CustomYVYWdevice.h"

class TYVdevice : public TCustomYVYWdevice {
public:
  explicit TYVdevice(TNexComSocket* socket);
  // Registers the family ("YV", type "YV7P", 38400 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // The line holds `count` YV instruments at the addresses 0 .. count-1.
  static void PutInstruments(TNexComSocket& line, int count);

  int GetDynamicValueCount() const override { return 3; }
  std::string GetDynamicValueName(int i) override;
  std::string GetDynamicValueShort(int i) override;
  int GetDynamicValueGroup(int i) override;
  void ReadLanguage(const TIniFile& lngFile, const std::string& section) override;
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;

  // The ambient temperature the instrument corrects for (0: its own).
  float TempAmbient();
  void SetTempAmbient(float v);

protected:
  TYVdevice(TNexComSocket* socket, const std::string& code, const std::string& simIdentifier);
  std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const override;
  int SetupReadSteps() const override { return 22; }
  void ReadFamilySetup() override;
  void WriteFamilySetup(const TAsciiRecord& image) override;
  void SetRanges(float lower, float upper, int unitCode) override;
};

class TXVdevice : public TYVdevice {
public:
  explicit TXVdevice(TNexComSocket* socket);
  // Registers the family ("XV", type "XV7", 38400 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  static void PutInstruments(TNexComSocket& line, int count);
};
