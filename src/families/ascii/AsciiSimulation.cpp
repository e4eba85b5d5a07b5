#include "families/ascii/AsciiSimulation.h"

#include <algorithm>

#include "families/ascii/CustomASCIIdevice.h"

namespace {

std::mutex seedMutex;
std::optional<uint32_t> defaultSeed;

uint32_t nextSeed() {
  std::lock_guard<std::mutex> lock(seedMutex);
  if (defaultSeed) return *defaultSeed;
  return std::random_device{}();
}

}  // namespace

TAsciiSimulation::TAsciiSimulation(const TAsciiCommandTable& table, const TAsciiSectionSizes& sizes,
                                   TAsciiField addressField)
    : Table(table), State(sizes), addressField_(addressField), rng_(nextSeed()) {}

void TAsciiSimulation::SetDefaultSeed(std::optional<uint32_t> seed) {
  std::lock_guard<std::mutex> lock(seedMutex);
  defaultSeed = seed;
}

void TAsciiSimulation::Seed(uint32_t seed) {
  std::lock_guard<std::mutex> lock(mutex_);
  rng_.seed(seed);
}

std::optional<std::string> TAsciiSimulation::Answer(const std::string& written, int baud) {
  int64_t address;
  std::string command;
  TCustomASCIIdevice::SplitSentFrame(written, address, command);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto own = static_cast<int64_t>(State.Number(addressField_));
  if (address < 0 ? own != 0 : address != own) return std::nullopt;
  if (baud != 0 && baud != baud_) return std::string();
  // The answer carries the address the frame came with, also after the
  // frame changed the instrument's address.
  return TCustomASCIIdevice::AddressText(std::max<int64_t>(address, 0)) + answerCommand(command) + "\r\n";
}

std::string TAsciiSimulation::answerCommand(const std::string& command) {
  const TAsciiCommandTable& table = TableOf(State);
  std::string answer;
  if (Special(command, answer)) return answer;
  int head = 0;
  std::string headText;
  if (!command.empty() && command.front() == '?') {
    const int i = entryFor(command.substr(1), head, headText);
    return i > 0 ? QueryAnswer(i, head, headText) : "*";
  }
  const size_t eq = command.find('=');
  if (eq != std::string::npos) {
    const int i = entryFor(command.substr(0, eq), head, headText);
    if (i <= 0 || !table[i].Writable()) return "*";
    std::string value = command.substr(eq + 1);
    TAsciiRecord next = State;
    TAsciiParseContext ctx(next);
    ctx.Head = head;
    table[i].Conv->Parse(table[i], value, ctx);
    if (!answerable(i, next, head)) return "*";
    State = std::move(next);
    return QueryAnswer(i, head, headText);
  }
  const int i = table.FindCode(command);
  if (i <= 0 || table[i].HasField()) return "*";
  if (command == "XF") restoreLocked();
  return "!" + command;
}

int TAsciiSimulation::entryFor(std::string code, int& head, std::string& headText) const {
  head = TakeHead(code, headText);
  const TAsciiCommandTable& table = TableOf(State);
  const int i = table.FindCode(code);
  if (i <= 0 || head < 0 || table[i].PerHead == headText.empty()) return 0;
  return i;
}

bool TAsciiSimulation::answerable(int index, const TAsciiRecord& record, int head) const {
  const TAsciiCommand& e = TableOf(record)[index];
  TAsciiAnswerContext ctx = AnswerContext(record);
  ctx.Head = head;
  return !e.HasField() || !e.Conv->Answer || e.Conv->Answer(e, record, ctx);
}

bool TAsciiSimulation::setNumberLocked(const TAsciiField& f, double value, int element) {
  TAsciiRecord next = State;
  next.SetNumber(f, value, element);
  const int i = Table.FindField(f);
  if (i > 0 && !answerable(i, next)) return false;
  State = std::move(next);
  return true;
}

std::string TAsciiSimulation::QueryAnswer(int index, int head, const std::string& headText) {
  const TAsciiCommand& e = TableOf(State)[index];
  if (!e.HasField() || !e.Conv->Answer) return "*";
  Advance(index);
  TAsciiAnswerContext ctx = AnswerContext(State);
  ctx.Head = head;
  const auto text = e.Conv->Answer(e, State, ctx);
  return text ? "!" + headText + std::string(e.Code) + *text : "*";
}

double TAsciiSimulation::Walk(double value, double step, double lo, double hi) {
  const double u = static_cast<double>(rng_() % 2001) / 1000.0 - 1.0;
  return std::clamp(value + u * step, lo, hi);
}

std::string TAsciiSimulation::BurstItems(const TAsciiField& formatField) const {
  const TAsciiAnswerContext ctx = AnswerContext(State);
  std::string format = State.Text(formatField);
  const TAsciiCommandTable& table = TableOf(State);
  std::string items;
  while (!format.empty()) {
    const int i = table.Match(format);
    if (i <= 0) break;
    const TAsciiCommand& e = table[i];
    format.erase(0, e.Code.size());
    const auto text = e.HasField() && e.Conv->Answer ? e.Conv->Answer(e, State, ctx) : std::nullopt;
    if (!text) break;
    if (!items.empty()) items += ' ';
    items += e.Code;
    items += *text;
  }
  return items;
}

void TAsciiSimulation::restoreLocked() {
  const double address = State.Number(addressField_);
  Defaults(State);
  State.SetNumber(addressField_, address);
}

void TAsciiSimulation::Restore() {
  std::lock_guard<std::mutex> lock(mutex_);
  restoreLocked();
}

int64_t TAsciiSimulation::Address() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(State.Number(addressField_));
}

bool TAsciiSimulation::SetAddress(int64_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  return setNumberLocked(addressField_, static_cast<double>(address));
}

void TAsciiSimulation::SetBaudRate(int bitsPerSecond) {
  std::lock_guard<std::mutex> lock(mutex_);
  baud_ = bitsPerSecond;
}

TAsciiRecord TAsciiSimulation::Record() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return State;
}

std::vector<uint8_t> TAsciiSimulation::Section(TAsciiSection s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return State.CopySection(s);
}

void TAsciiSimulation::SetSection(TAsciiSection s, std::span<const uint8_t> data) {
  std::lock_guard<std::mutex> lock(mutex_);
  State.SetSection(s, data);
}

double TAsciiSimulation::Number(const TAsciiField& f, int element) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return State.Number(f, element);
}

bool TAsciiSimulation::SetNumber(const TAsciiField& f, double value, int element) {
  std::lock_guard<std::mutex> lock(mutex_);
  return setNumberLocked(f, value, element);
}

void TAsciiSimulation::SetText(const TAsciiField& f, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  State.SetText(f, text);
}
