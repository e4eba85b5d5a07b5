// The simulated instruments' answers. The first byte chooses the family:
//  QJ: bit 1 set and enough bytes: the next 304 are the instrument's state
//      (identity, setup, dynamic, control, as in its setup file); the rest
//      are frames, one per CR. Afterwards every entry is asked once.
//  JV: requests of [length][address kind][command][data]; bit 2: the
//      length's bytes go out as they are.
// Every answer must be text for QJ (a numeric entry's field holding a
// number of its width) and a whole HART answer frame for JV.

#include "../tests/families/ascii/AnswerCheck.h"
#include "FuzzSupport.h"
#include "families/jv/JVcodec.h"
#include "families/jv/JVsimulation.h"
#include "families/qj/QJcommands.h"
#include "families/qj/QJsimulation.h"

namespace {

using R = TQJRecord;

void checkQJ(const TAsciiCommandTable& t, const std::string& command, const std::string& answer) {
  if (answer.empty()) return;  // heard at another rate
  if (command.starts_with("?")) {
    const int i = t.FindCode(command.substr(1));
    if (i > 0 && t[i].HasField()) {
      const std::string fault = AsciiAnswerFault(t[i], answer, 1);
      fuzz::Check(fault.empty(), command + " -> " + answer + ": " + fault);
      return;
    }
  }
  const std::string fault = AsciiAnswerFault(TAsciiCommand{}, answer, 1);
  fuzz::Check(fault.empty() || fault == "not the entry's answer", command + ": " + fault);
}

void qj(const uint8_t* data, size_t size, bool withState) {
  TQJSimulation sim;
  sim.Seed(1);
  const TAsciiCommandTable& t = QJCommandTable();
  constexpr size_t sizes[] = {64, 196, 32, 12};
  constexpr TAsciiSection order[] = {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                                     TAsciiSection::Control};
  if (withState && size >= 304) {
    for (int k = 0; k < 4; ++k) {
      sim.SetSection(order[k], std::span<const uint8_t>(data, sizes[k]));
      data += sizes[k];
      size -= sizes[k];
    }
  }
  const std::string rest = fuzz::Bytes(data, size);
  size_t from = 0;
  while (from < rest.size()) {
    size_t end = rest.find('\r', from);
    if (end == std::string::npos) end = rest.size();
    const std::string frame = rest.substr(from, end - from);
    from = end + 1;
    if (const auto answer = sim.Answer(frame + "\r", 0)) {
      const bool plain = !frame.empty() && (frame[0] == '?' || frame[0] == 'X' || frame[0] > '9');
      checkQJ(t, plain ? frame : std::string(), *answer);
    }
  }
  sim.SetAddress(0);
  if (sim.Address() != 0) {
    TAsciiRecord r = sim.Record();
    r.SetNumber(R::VindrelAddress, 0);
    sim.SetSection(TAsciiSection::Setup, r.Section(TAsciiSection::Setup));
  }
  for (int i = 1; i < t.Count(); ++i) {
    const std::string command = "?" + std::string(t[i].Code);
    const auto answer = sim.Answer(command + "\r", 0);
    fuzz::Check(answer.has_value(), command + " not answered");
    checkQJ(t, command, *answer);
  }
}

void checkHart(const std::string& a) {
  size_t i = 0;
  while (i < a.size() && static_cast<uint8_t>(a[i]) == 0xFF) ++i;
  fuzz::Check(i > 0 && i < a.size(), "HART answer without preambles or frame");
  const uint8_t delim = static_cast<uint8_t>(a[i]);
  fuzz::Check(delim == 0x06 || delim == 0x86, "HART answer delimiter");
  const size_t addrLen = delim == 0x86 ? 5 : 1;
  fuzz::Check(i + addrLen + 3 <= a.size(), "HART answer cut short");
  const size_t count = static_cast<uint8_t>(a[i + 2 + addrLen]);
  fuzz::Check(count >= 2, "HART answer without its status bytes");
  fuzz::Check(i + addrLen + 3 + count + 1 == a.size(), "HART answer byte count");
  fuzz::Check(JVCheckByte(std::string_view(a).substr(i)) == 0, "HART answer check byte");
}

void jv(const uint8_t* data, size_t size, bool raw) {
  TJVSimulation sim(0);
  size_t at = 0;
  while (at < size) {
    const size_t n = std::min<size_t>(data[at], size - at - 1);
    const std::string chunk = fuzz::Bytes(data + at + 1, n);
    at += 1 + n;
    std::string request;
    if (raw) {
      request = chunk;
    } else if (chunk.size() >= 2) {
      TJVAddress to;
      to.PollAddr = static_cast<uint8_t>(chunk[0] & 0x0F);
      if (chunk[0] & 0x80) to.Long = sim.LongAddress();
      request = JVBuildRequest(to, static_cast<uint8_t>(chunk[1]), chunk.substr(2));
    } else {
      continue;
    }
    if (const auto answer = sim.Answer(request)) checkHart(*answer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  if (mode & 1)
    jv(data + 1, size - 1, (mode & 4) != 0);
  else
    qj(data + 1, size - 1, (mode & 2) != 0);
  return 0;
}
