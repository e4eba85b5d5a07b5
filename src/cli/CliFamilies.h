#pragma once
// The instrument families vindrel-cli knows: how to put K of its
// instruments on a line and how to read its firmware.

#include <cstdint>
#include <string>
#include <vector>

class TNexComSocket;
class TNexCustomDevice;

struct TCliFamily {
  const char* Code;          // family code in the device registry: "QJ"
  const char* ProtocolName;  // "ASCII"
  int MaxInstruments;        // the addresses a line of the family has
  // The line holds `count` instruments of the family at the addresses
  // 0 .. count-1 (on a simulated or remote-simulation line each plays its
  // own instrument).
  void (*PutInstruments)(TNexComSocket& line, int count);
  // The simulated instrument of a device answers at this rate.
  void (*SetSimulationBaud)(TNexCustomDevice& device, uint32_t bitsPerSecond);
  // The firmware revision as the instrument reports it ("" when unknown).
  std::string (*Firmware)(TNexCustomDevice& device);
};

// Registers every family the program knows, in their matching order (once
// per process).
void RegisterCliFamilies();
// only: of the families of its protocol, only this one is recognised (and
// answers on a simulated line); otherwise all of them are.
void EnableCliFamily(const TCliFamily& family, bool only);
const std::vector<TCliFamily>& CliFamilies();
// A protocol name (the first family of the table that speaks it) or a
// family code, ignoring case; nullptr when neither.
const TCliFamily* FindCliFamily(const std::string& protocolOrCode);
// The family of a device found on a line; nullptr when the table lacks it.
const TCliFamily* CliFamilyOf(const TNexCustomDevice& device);
// "ASCII, HART, QJ, ZQ, JV" for messages.
std::string CliFamilyChoices();
