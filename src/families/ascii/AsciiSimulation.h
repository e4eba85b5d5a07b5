#pragma once
// A simulated instrument of a table-driven ASCII family. It keeps its own
// record and answers the family's command set from it: a query with
// "!" CODE and the field as the instrument renders it, a set frame by
// storing the value (through the entry's own parse converter) and answering
// like a query, "XF" by going back to its factory values, and anything it
// does not know with "*" (also a set frame whose value its field cannot
// hold: the instrument keeps what it had). Every answer ends with CR LF and
// carries the address the frame came with.
//
// Its dynamic readings follow a bounded random walk, advanced whenever they
// are queried. With a fixed seed the walk is the same in every run.

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "families/ascii/AsciiCommandTable.h"
#include "families/ascii/AsciiRecord.h"

class TAsciiSimulation {
public:
  // addressField: where the instrument keeps its bus address.
  TAsciiSimulation(const TAsciiCommandTable& table, const TAsciiSectionSizes& sizes, TAsciiField addressField);
  virtual ~TAsciiSimulation() = default;
  TAsciiSimulation(const TAsciiSimulation&) = delete;
  TAsciiSimulation& operator=(const TAsciiSimulation&) = delete;

  // Seeds every simulated instrument created from now on (nullopt: a seed
  // from the system).
  static void SetDefaultSeed(std::optional<uint32_t> seed);
  void Seed(uint32_t seed);

  // The answer to a written frame: nullopt when it is not addressed to this
  // instrument; "" when it is but the rates differ (baud 0: any rate).
  std::optional<std::string> Answer(const std::string& written, int baud);

  // Address 0 takes frames without an address.
  int64_t Address() const;
  // The setters refuse (false, nothing changes) a value that the
  // instrument could not send back in its field.
  bool SetAddress(int64_t address);
  void SetBaudRate(int bitsPerSecond);

  // The state as a whole (setup files, remote simulation).
  TAsciiRecord Record() const;
  std::vector<uint8_t> Section(TAsciiSection s) const;
  void SetSection(TAsciiSection s, std::span<const uint8_t> data);
  double Number(const TAsciiField& f, int element = 0) const;
  bool SetNumber(const TAsciiField& f, double value, int element = 0);
  void SetText(const TAsciiField& f, const std::string& text);

  // Factory values (the family's); the address and baud rate stay.
  void Restore();

protected:
  // All below run with the state locked.
  virtual void Defaults(TAsciiRecord& record) = 0;
  virtual TAsciiAnswerContext AnswerContext(const TAsciiRecord& record) const = 0;
  // Commands the table alone cannot answer: true with the answer (without
  // address and line end) when handled.
  virtual bool Special(const std::string& /*command*/, std::string& /*answer*/) { return false; }
  // A query of entry `index` is about to be answered.
  virtual void Advance(int /*index*/) {}
  // Multi-head instruments: takes the head address off the front of a
  // command's code into headText and gives the head's index (-1: no such
  // head). Without an address: 0.
  virtual int TakeHead(std::string& /*code*/, std::string& /*headText*/) const { return 0; }
  // The table the instrument answers with in this state (a firmware's
  // variant of the family's); the indexes are those of Table.
  virtual const TAsciiCommandTable& TableOf(const TAsciiRecord& /*record*/) const { return Table; }

  // "!" [head] CODE and the field, or "*".
  std::string QueryAnswer(int index, int head = 0, const std::string& headText = {});
  // A step of the random walk: value moved by up to ±step, kept in [lo, hi].
  double Walk(double value, double step, double lo, double hi);
  // The items the burst string format in `format` lists, separated by
  // blanks, as the instrument sends them («T0123.4 I025.0»).
  std::string BurstItems(const TAsciiField& format) const;
  // The instrument answers at this rate from its next frame on.
  void ChangeBaudRate(int bitsPerSecond) { baud_ = bitsPerSecond; }

  const TAsciiCommandTable& Table;
  TAsciiRecord State;

private:
  std::string answerCommand(const std::string& command);
  // True when entry index can answer its field as record holds it.
  bool answerable(int index, const TAsciiRecord& record, int head = 0) const;
  // The entry of code, when the head address fits it (given exactly for a
  // per-head entry); 0 otherwise.
  int entryFor(std::string code, int& head, std::string& headText) const;
  bool setNumberLocked(const TAsciiField& f, double value, int element = 0);
  void restoreLocked();

  const TAsciiField addressField_;
  mutable std::mutex mutex_;
  std::mt19937 rng_;
  int baud_ = 9600;
};
