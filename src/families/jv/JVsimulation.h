#pragma once
// A simulated JV instrument: answers HART requests as the real transmitter
// does, from its own copy of the four records, with a measured temperature
// that walks about inside its sensor limits (each command 143 is one step).
// With a fixed seed everything it does is the same in every run.
//
// Thread-safe: the simulated line asks it on the user-interface thread while
// the device may set its address from a scan.

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "families/jv/JVcodec.h"
#include "families/jv/JVrecords.h"

class TJVSimulation {
public:
  // The identity and setup of the instrument at deviceIndex on its line.
  explicit TJVSimulation(int deviceIndex = 0);

  // Seeds every simulated instrument set up from now on (nullopt: a seed
  // from the system). Each instrument adds its device index.
  static void SetDefaultSeed(std::optional<uint32_t> seed);

  // Starts over as the instrument at deviceIndex.
  void Init(int deviceIndex);

  // The answer to a request; nullopt when it is not for this instrument.
  std::optional<std::string> Answer(const std::string& request);
  // ms between the request and the answer.
  static constexpr int AnswerDelay = 20;

  TJVRecords Records() const;
  // A date out of range is refused (EJVEncodeError), nothing is changed.
  void SetRecords(const TJVRecords& records);
  void SetSetup(const TJVSetup& setup);
  uint8_t PollAddr() const;
  void SetPollAddr(uint8_t address);
  TJVLongAddress LongAddress() const;
  // Device revision, software revision, hardware revision.
  void SetRevisions(uint8_t devRev, uint8_t softwareRev, uint8_t hardwareRev);
  // Preambles in front of each answer; 0: as many as the request had.
  void SetResponsePreambles(uint8_t count);
  void SetWriteProtect(uint8_t code);
  int Steps() const;

private:
  std::string respond(uint8_t cmd, const std::string& data, uint8_t& code);
  void step();
  bool isWrite(uint8_t cmd) const;
  float fromCelsius(float c) const;
  float toCelsius(float x) const;
  float uniform(float lo, float hi);

  mutable std::mutex mutex_;
  int index_ = 0;
  TJVRecords r_;
  uint8_t status_ = 0;  // device status byte of the answers
  uint8_t responsePreambles_ = 0;
  float fixedCurrent_ = 0;
  // Simulation state, temperatures in °C.
  float temp_ = 0, smoothed_ = 0, tempStep_ = 0;
  float intern_ = 0, drift_ = 0;
  int steps_ = 0;
  std::mt19937 random_;
};
