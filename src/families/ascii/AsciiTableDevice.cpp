#include "families/ascii/AsciiTableDevice.h"

#include "families/ProgressEnd.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "bus/BusThreads.h"
#include "bus/DeviceSetupFile.h"
#include "recording/NameCompare.h"
#include "recording/NexTracks.h"
#include "recording/ValueToStr.h"
#include "serial/NexComport.h"
#include "serial/UiDispatcher.h"

namespace {

constexpr uint32_t FrameTooShort = 0x100000;
constexpr uint32_t AddressNoNumber = 0x10000;

std::string threeDigits(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(v));
  return buf;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// File order of the sections: identity, setup, dynamic, control.
constexpr TAsciiSection FileBlocks[SetupBlockCount] = {TAsciiSection::Identity, TAsciiSection::Setup,
                                                       TAsciiSection::Dynamic, TAsciiSection::Control};

}  // namespace

TAsciiTableDevice::TAsciiTableDevice(TNexComSocket* socket, int dynamicValueCount, const TAsciiFamilyInfo& info)
    : TCustomASCIIdevice(socket, dynamicValueCount), Record(info.Sizes), info_(info), table_(info.Table) {
  DevFamily = info.Code;
  HelpPrefix = info.Code;
  SetupHeader.Ident = SetupFileIdent(info.Code);
  SetupHeader.Version = 1;
  SetupFileExt = ".ds";
  for (char c : info.Code) SetupFileExt += FoldedChar(c);
}

TAsciiTableDevice::~TAsciiTableDevice() = default;

void TAsciiTableDevice::ResizeDynamicValues() {
  // A burst item the frame did not carry shows this until it comes.
  constexpr float BurstTypeDefaultValue = -99.9f;
  const size_t n = static_cast<size_t>(GetDynamicValueCount());
  DynValues.resize(n, 0.0f);
  SubstituteValues.assign(n, BurstTypeDefaultValue);
  RangeMin.resize(n, DefaultDynRangeMin);
  RangeMax.resize(n, DefaultDynRangeMax);
  ValueFormatters.resize(n, ValueToStrOf(DefaultValueFormatter));
  const size_t old = GroupIndexMap.size();
  GroupIndexMap.resize(n);
  for (size_t i = old; i < n; ++i) GroupIndexMap[i] = static_cast<int>(i);
}

void TAsciiTableDevice::PutInstrumentsOf(TNexComSocket& line, int count, TDeviceClass family, int baudIndex) {
  line.SetProtocolName(AsciiProtocolName);
  line.SetDeviceCount(0);
  line.SetDeviceCount(count);
  for (int i = 0; i < count; ++i) {
    TNexCustomDevice* generic = line.Devices(i);
    generic->SetDevAddrNo(i);
    if (TNexCustomDevice* d = line.ChangeDevice(generic, family)) d->SetDevBaudRate(baudIndex);
    line.FreeReplacedDevice();
  }
}

void TAsciiTableDevice::SetDevAddrNo(int64_t address) {
  TCustomASCIIdevice::SetDevAddrNo(address);
  if (!info_.AddressField.Valid() || Connected() || address < 0 || address > INT32_MAX) return;
  {
    std::lock_guard<std::mutex> lock(RecordLock);
    Record.SetNumber(info_.AddressField, static_cast<double>(address));
  }
  if (Simulation()) Simulation()->SetAddress(address);
}

void TAsciiTableDevice::SetDevBaudRate(int baudIndex) {
  TCustomASCIIdevice::SetDevBaudRate(baudIndex);
  if (!info_.BaudRateField.Valid()) return;
  const auto bps = static_cast<int>(BaudrateValue(static_cast<TBaudrate>(baudIndex)));
  {
    std::lock_guard<std::mutex> lock(RecordLock);
    Record.SetNumber(info_.BaudRateField, bps);
  }
  if (Simulation()) {
    // The simulated instrument reports the rate it answers at.
    Simulation()->SetNumber(info_.BaudRateField, bps);
    Simulation()->SetBaudRate(bps);
  }
}

// ---------------------------------------------------------------- record

double TAsciiTableDevice::Number(const TAsciiField& field, int element) const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return Record.Number(field, element);
}

std::string TAsciiTableDevice::Text(const TAsciiField& field) const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return Record.Text(field);
}

std::vector<uint8_t> TAsciiTableDevice::Section(TAsciiSection section) const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return Record.CopySection(section);
}

void TAsciiTableDevice::SetSection(TAsciiSection section, std::span<const uint8_t> data) {
  std::lock_guard<std::mutex> lock(RecordLock);
  Record.SetSection(section, data);
}

TAsciiRecord TAsciiTableDevice::RecordCopy() const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return Record;
}

void TAsciiTableDevice::ClearRecord() {
  std::lock_guard<std::mutex> lock(RecordLock);
  Record.Clear();
}

std::string TAsciiTableDevice::LastErrorMessage() const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return lastError_;
}

// ---------------------------------------------------------------- read set

void TAsciiTableDevice::StartReadSet() {
  std::lock_guard<std::mutex> lock(RecordLock);
  readSet_.reset();
  readSetActive_ = true;
}

void TAsciiTableDevice::SubstituteRangeBits(TAsciiRecord& r, const TAsciiField& errorCode, const TAsciiField& target,
                                            const TAsciiField& intern) {
  const auto bits = static_cast<uint32_t>(r.Number(errorCode));
  if (bits & 0x1)
    r.SetNumber(target, 9999.0);
  else if (bits & 0x2)
    r.SetNumber(target, -999.0);
  if (bits & 0x4)
    r.SetNumber(intern, 9999.1);
  else if (bits & 0x8)
    r.SetNumber(intern, -999.1);
}

void TAsciiTableDevice::ReportServiceBits(uint32_t bits, uint32_t serviceBits, std::string (*callService)(),
                                          TAsciiParseContext& ctx, std::optional<std::string>& statusText) {
  if ((bits & serviceBits) == 0) return;
  char code[16];
  std::snprintf(code, sizeof code, "%04X ", bits & 0xFFFFu);
  statusText = code + callService();
  ctx.Post = TAsciiPost::DevMalFunctionOn;
}

void TAsciiTableDevice::ReadAllData(const std::function<void()>& reads) {
  TProgressEnd end(*this);
  StartReadSet();
  try {
    reads();
  } catch (...) {
    ClearReadSet();
    throw;
  }
  initialized_ = true;
}

void TAsciiTableDevice::ClearReadSet() {
  std::lock_guard<std::mutex> lock(RecordLock);
  readSet_.reset();
  readSetActive_ = false;
}

bool TAsciiTableDevice::ReadSetActive() const {
  std::lock_guard<std::mutex> lock(RecordLock);
  return readSetActive_;
}

void TAsciiTableDevice::ForgetRead(const TAsciiField& field) {
  const int index = FindCommand(field);
  std::lock_guard<std::mutex> lock(RecordLock);
  if (index > 0 && index < static_cast<int>(readSet_.size())) readSet_.reset(static_cast<size_t>(index));
}

void TAsciiTableDevice::TouchDynamic() {
  lastDynamic_ = TimeGetTime();
  dynamicSeen_ = true;
}

// ---------------------------------------------------------------- log

std::optional<std::string> TAsciiTableDevice::LogPrefixOf(TAsciiLogText which) const {
  if (which == TAsciiLogText::FrameLength) return std::string();
  return info_.LogPrefix;
}

void TAsciiTableDevice::logCatalogued(int above, TAsciiLogText which, const std::string& text) const {
  if (!LogEnabled() || (above >= 0 && LogLevel() <= above)) return;
  if (const auto prefix = LogPrefixOf(which)) WriteLog(*prefix + text);
}

// ---------------------------------------------------------------- commands

int TAsciiTableDevice::FindCommand(const TAsciiField& field) {
  const int cached = lastCommand_;
  if (cached > 0 && cached < Table().Count() && Table()[cached].Field == field) return cached;
  const int index = Table().FindField(field);
  if (index > 0) lastCommand_ = index;
  return index;
}

std::pair<int, int> TAsciiTableDevice::FindHeadCommand(const TAsciiField& field) {
  const int index = FindCommand(field);
  if (index > 0 || field.Count != 1) return {index, 0};
  for (int i = 1; i < Table().Count(); ++i) {
    const TAsciiField& f = Table()[i].Field;
    if (!Table()[i].PerHead || f.Count < 2 || f.Stride == 0 || f.Section != field.Section || f.Type != field.Type ||
        f.Size != field.Size || field.Offset < f.Offset || (field.Offset - f.Offset) % f.Stride != 0)
      continue;
    const int element = (field.Offset - f.Offset) / f.Stride;
    if (element < f.Count) return {i, element};
  }
  return {0, 0};
}

void TAsciiTableDevice::ReadCommand(int index, int head) {
  if (index <= 0 || index >= Table().Count()) return;
  const TAsciiCommand& e = Table()[index];
  const std::string code = (e.PerHead ? HeadCode(head) : std::string()) + std::string(e.Code);
  logCatalogued(4, TAsciiLogText::ReadCommand, "ReadCommand: " + code.substr(0, 20) + " " + std::string(e.Name));
  if (ComSocket()) ComSocket()->SendCommand(this, code, BuildAnswerPrefix(code), BuildReadFrame(code));
  logCatalogued(4, TAsciiLogText::ReadReady, "ReadCommand:" + code + " ready");
}

void TAsciiTableDevice::WriteCommand(const TAsciiField& field, const TAsciiValue& value) {
  const auto [index, head] = FindHeadCommand(field);
  WriteCommandAt(index, value, head);
}

void TAsciiTableDevice::WriteCommandAt(int index, const TAsciiValue& value, int head) {
  if (index < 0 || index >= Table().Count()) return;
  const TAsciiCommand& e = Table()[index];
  const std::string code = (e.PerHead ? HeadCode(head) : std::string()) + std::string(e.Code);
  logCatalogued(4, TAsciiLogText::WriteCommand, "WriteCommand:" + code + " " + std::string(e.Name));
  SetupChanged = true;
  if (index > 0 && e.Writable()) {
    if (const auto text = e.Conv->Format(e, value)) {
      // An empty value is still a set frame, not an action.
      const std::string frame = text->empty() ? AddressPrefix() + code + "=\r" : BuildWriteFrame(code, *text);
      if (ComSocket()) {
        // A setter that raised the time-out itself keeps its own.
        const int timeOut = AnswerTimeOut;
        const bool raise = timeOut < info_.WriteTimeOutFloor;
        if (raise) AnswerTimeOut = info_.WriteTimeOutFloor;
        try {
          ComSocket()->SendCommand(this, code, BuildAnswerPrefix(code), frame);
        } catch (...) {
          if (raise) AnswerTimeOut = timeOut;
          throw;
        }
        if (raise) AnswerTimeOut = timeOut;
      }
    } else {
      Log(-1, LogText("WriteCommand:") + code + " value not sent");
    }
  }
  logCatalogued(4, TAsciiLogText::WriteReady, "WriteCommand:" + code + " ready");
}

void TAsciiTableDevice::SendAction(const std::string& code) {
  if (ComSocket()) ComSocket()->SendCommand(this, code, BuildAnswerPrefix(code), BuildWriteFrame(code, ""));
}

void TAsciiTableDevice::ReadField(const TAsciiField& field) {
  const auto [index, head] = FindHeadCommand(field);
  ReadFieldAt(index, head);
}

void TAsciiTableDevice::ReadFieldAt(int index, int head) {
  if (ComSocket() && ComSocket()->RemoteSimulation) return;
  bool send = false;
  {
    std::lock_guard<std::mutex> lock(RecordLock);
    send = readSetActive_ && index > 0 && index < Table().Count() && !readSet_[static_cast<size_t>(index)];
  }
  if (send) {
    ReadCommand(index, head);
    const bool complete = !Table()[index].PerHead || IsLastHead(head);
    std::lock_guard<std::mutex> lock(RecordLock);
    if (complete) readSet_.set(static_cast<size_t>(index));
  }
  DoProgress();
}

bool TAsciiTableDevice::DynamicFresh() const {
  return info_.RefreshMs > 0 && dynamicSeen_ && TimeGetTime() - lastDynamic_ <= info_.RefreshMs;
}

void TAsciiTableDevice::ReadDynamicField(const TAsciiField& field) {
  if (!ReadSetActive() || DynamicFresh()) return;
  TouchDynamic();
  ReadCommand(FindCommand(field));
}

double TAsciiTableDevice::GetNumber(const TAsciiField& field) {
  ReadField(field);
  return Number(field);
}

void TAsciiTableDevice::SetNumber(const TAsciiField& field, double value) {
  if (TAsciiRecord::Stored(field, value) != Number(field)) WriteCommand(field, value);
  DoProgress();
}

std::string TAsciiTableDevice::GetText(const TAsciiField& field) {
  ReadField(field);
  return Text(field);
}

void TAsciiTableDevice::SetText(const TAsciiField& field, const std::string& text) {
  if (text.substr(0, field.Size) != Text(field)) WriteCommand(field, text);
  DoProgress();
}

// ---------------------------------------------------------------- frames

bool TAsciiTableDevice::ProcessFrame(TFrameMsg& frame) {
  frame.Result = 2;
  const bool log = LogEnabled();
  const std::string raw = frame.Str();
  if (log) {
    logCatalogued(-1, TAsciiLogText::Command, "C:" + FrameToText(frame.Cmd));
    logCatalogued(-1, TAsciiLogText::Received, "R:" + FrameToText(raw));
  }
  if (frame.Count < 3) {
    logCatalogued(-1, TAsciiLogText::FrameLength, "Frame Length Error:" + std::to_string(frame.Count));
    frame.CommErrors = FrameTooShort;
    return true;
  }
  if (TakeCharError(frame, LogPrefixOf(TAsciiLogText::CommError).value_or(""))) return true;
  std::string text = CutAtCrLf(raw);

  // The address field is the leading run of digits; the marker follows it.
  size_t digits = 0;
  if (info_.FixedAddressField)
    digits = DevAddrNo() > 0 ? std::min<size_t>(3, text.size()) : 0;
  else
    while (digits + 1 < text.size() && isDigit(text[digits])) ++digits;
  RewriteFrame(text, digits, frame.Cmd);
  const char marker = digits < text.size() ? text[digits] : '\0';
  const char next = digits + 1 < text.size() ? text[digits + 1] : '\0';
  if (marker != '*') {
    // An answer: a refusal that comes again after it is told again.
    std::lock_guard<std::mutex> lock(RecordLock);
    shownError_.reset();
  }
  if (!info_.IgnoredMarkers.empty() && marker != '\0') {
    const char shown = marker == '!' ? next : marker;
    if (shown != '\0' && info_.IgnoredMarkers.find(shown) != std::string_view::npos) return true;
  }
  for (const auto& burst : info_.WordBursts) {
    if (marker == '!' && next == burst.Marker) return decodeWordBurst(burst, text.substr(digits + 2), frame);
    if (marker == burst.Marker) return decodeWordBurst(burst, text.substr(digits + 1), frame);
  }
  if (marker == '*' && info_.ReportsRefusals) {
    // The instrument refuses the command: final, sending it again would
    // only repeat the refusal.
    // Its text is shown as the log shows it: control bytes from the line
    // must not drive the operator's terminal.
    const std::string message = FrameToText(text.substr(digits + 1));
    bool repeated;
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      lastError_ = message;
      // A refusal that repeats with every poll is told once.
      repeated = message == shownError_;
      shownError_ = message;
    }
    frame.Final = true;
    if (!repeated) reportError(message);
    return true;
  }
  const bool unsolicited = info_.AnswerMarkers.find(marker) == std::string_view::npos;
  const size_t itemStart = unsolicited ? digits : digits + 1;
  if (digits == 0 && !unsolicited && info_.AnswersWithoutAddress) {
    frame.DevAddrNo = DevAddrNo();
  } else if (itemStart > 0) {
    int64_t address = 0;
    if (digits > 0 && !AsciiParseInteger(std::string_view(text).substr(0, digits), address)) {
      frame.CommErrors = AddressNoNumber;
      logCatalogued(-1, TAsciiLogText::AddressError, "Address Error:" + text.substr(0, 3));
      return true;
    }
    frame.DevAddrNo = address;
    if (address != DevAddrNo()) {
      frame.Result = 1;
      logCatalogued(-1, TAsciiLogText::WrongDevice,
                    "Wrong Device " + threeDigits(address) + "<>" + threeDigits(DevAddrNo()));
      return false;
    }
  }

  std::string items = text.substr(itemStart);
  std::vector<std::string> logs;
  auto note = [&](TAsciiLogText which, const std::string& line) {
    if (const auto prefix = LogPrefixOf(which)) logs.push_back(*prefix + line);
  };
  auto flushLogs = [&] {
    for (const auto& line : logs) WriteLog(line);
    logs.clear();
  };
  bool dynamic = false;
  std::vector<float> values;
  std::optional<std::string> status;
  TAsciiPost post = TAsciiPost::None;
  // What the error bits say of the device, apart from the values the frame
  // carries: both reach the device.
  std::optional<bool> malfunction;
  bool connected = false, sensorInit = false;
  std::optional<int64_t> address;
  std::optional<int> unit, baudIndex;
  try {
    std::lock_guard<std::mutex> lock(RecordLock);
    TAsciiParseContext ctx(Record);
    ctx.TemperatureExtra = TemperatureExtraWidth(Record);
    frame.Result = 0;
    bool complete = true;
    while (!items.empty()) {
      ItemHead(items, ctx);
      const int i = info_.ExactCodes ? Table().FindCode(std::string_view(items).substr(0, items[0] == 'X' ? 2 : 1))
                                     : Table().Match(items);
      if (i < 0) {
        if (log) note(TAsciiLogText::NotInList, "Command " + items + " not in List");
        frame.Result = 3;
        complete = false;
        break;
      }
      const TAsciiCommand& e = Table()[i];
      items.erase(0, e.Code.size());
      if (log) note(TAsciiLogText::EntryName, ctx.HeadLabel + std::string(e.Name));
      if (e.HasField()) {
        try {
          e.Conv->Parse(e, items, ctx);
        } catch (...) {
          if (log) note(TAsciiLogText::Exception, "======>>>>>>> Exception");
          throw;
        }
      }
      if (ctx.ErrorBits) {
        const TAsciiPost before = ctx.Post;
        ErrorBitsDecoded(*ctx.ErrorBits, ctx, status);
        ctx.ErrorBits.reset();
        if (ctx.Post == TAsciiPost::DevMalFunctionOn || ctx.Post == TAsciiPost::DevMalFunctionOff) {
          malfunction = ctx.Post == TAsciiPost::DevMalFunctionOn;
          ctx.Post = before;
        }
      }
    }
    dynamic = complete && (unsolicited || ctx.Post == TAsciiPost::NewDynamicData);
    if (dynamic) {
      ItemsDecoded(Record);
      values = DynamicValuesOf(Record);
    }
    post = ctx.Post;
    connected = ctx.Connected;
    sensorInit = ctx.SensorInit;
    address = ctx.Address;
    unit = ctx.UnitCode;
    baudIndex = ctx.BaudIndex;
  } catch (...) {
    flushLogs();
    throw;
  }
  flushLogs();

  if (connected) MarkConnected();
  if (address) SetDevAddrNo(*address);
  if (unit) SetScaleStr(*unit == 33 ? "\xC2\xB0" "F" : "\xC2\xB0" "C");
  if (sensorInit) SensorInitDecoded();
  if (baudIndex) SetDevBaudRate(*baudIndex);
  if (dynamic) {
    logCatalogued(7, TAsciiLogText::Dynamic, "ProcessFrame: Nun wirds dynamisch");
    TouchDynamic();
  }
  // A frame that stopped at an unknown item delivers no values: the tracks
  // would get the previous ones again.
  if (post == TAsciiPost::NewDynamicData && !dynamic) post = TAsciiPost::None;
  if (dynamic || status || malfunction || post != TAsciiPost::None) {
    frame.PostProcess = [this, dynamic, values, status, malfunction, post] {
      if (status) StatusText = *status;
      if (dynamic)
        for (size_t i = 0; i < values.size() && i < DynValues.size(); ++i) DynValues[i] = values[i];
      if (malfunction) {
        if (*malfunction)
          DevMalFunctionOn();
        else
          DevMalFunctionOff();
      } else if (dynamic && post != TAsciiPost::DevMalFunctionDynData) {
        // Good values end a malfunction; the values still reach the tracks.
        DevMalFunctionOff();
      }
      switch (post) {
        case TAsciiPost::NewDynamicData: NewDynamicData(); break;
        case TAsciiPost::DevMalFunctionDynData: DevMalFunctionDynData(); break;
        case TAsciiPost::DevMalFunctionOn: DevMalFunctionOn(); break;
        case TAsciiPost::DevMalFunctionOff: DevMalFunctionOff(); break;
        case TAsciiPost::None: break;
      }
    };
  }
  logCatalogued(7, TAsciiLogText::Leave, "Leave ProcessFrame");
  return true;
}

bool TAsciiTableDevice::decodeWordBurst(const TAsciiWordBurst& burst, const std::string& text, TFrameMsg& frame) {
  std::vector<float> values;
  uint8_t result = 0;
  {
    std::lock_guard<std::mutex> lock(RecordLock);
    for (const double v : Record.Numbers(burst.Words)) values.push_back(static_cast<float>(v));
    for (int i = 0; i < burst.Words.Count; ++i) {
      const size_t pos = static_cast<size_t>(5 * i);
      uint64_t v;
      if (pos + 4 > text.size() || !AsciiParseHex(std::string_view(text).substr(pos, 4), v) || v > 0xFFFF) {
        values[static_cast<size_t>(i)] = 0.0f;
        result = 3;
        break;
      }
      Record.SetNumber(burst.Words, static_cast<double>(v), i);
      values[static_cast<size_t>(i)] = static_cast<float>(v);
    }
  }
  frame.Result = result;
  if (result == 0) logCatalogued(4, TAsciiLogText::WordBurst, burst.LogText + text);
  TouchDynamic();
  frame.PostProcess = [this, values, result] {
    for (size_t i = 0; i < values.size() && i < DynValues.size(); ++i) DynValues[i] = values[i];
    if (result == 0 && DevMalfunction) DevMalFunctionOff();
    NewDynamicData();
  };
  return true;
}

void TAsciiTableDevice::reportError(const std::string& message) {
  if (!AllowShowErrorMessages) return;
  const TIniFile* lng = ComSocket() ? ComSocket()->LngFile() : nullptr;
  // The instrument's text is shown as it is: it stands in for "#".
  Notify([lng, message, caption = info_.ErrorCaption] {
    TDeviceDialogs::ShowMessage(TDeviceMessage{lng, "", "#", "", caption, message});
  });
}

// ---------------------------------------------------------------- model limits

void TAsciiTableDevice::ReadTempDataAgain() {
  Log(5, LogText("ReadTempDataAgain"));
  auto self = std::static_pointer_cast<TAsciiTableDevice>(weak_from_this().lock());
  TNexComSocket* socket = ComSocket();
  if (!self || !socket) {
    readTempDataAgainStep();
    readTempDataAgainDone();
    return;
  }
  auto worker = TBlockThread::Create<TBlockThread>(
      true, socket,
      [self] {
        self->readTempDataAgainStep();
        return true;
      },
      std::string("ReadTempDataAgain"));
  worker->OnFinished = [self](TBlockThread*) { self->readTempDataAgainDone(); };
  worker->Start();
}

void TAsciiTableDevice::readTempDataAgainStep() {
  Log(5, LogText("Read_TempDataAgain"));
  for (const TAsciiField& f : {info_.UpperLimitField, info_.LowerLimitField, info_.MinSpanField})
    if (f.Valid()) ForgetRead(f);
  if (info_.UpperLimitField.Valid()) ReadField(info_.UpperLimitField);
  if (info_.LowerLimitField.Valid()) ReadField(info_.LowerLimitField);
  if (info_.MinSpanField.Valid()) {
    std::lock_guard<std::mutex> lock(RecordLock);
    Record.SetNumber(info_.MinSpanField, 20.0);
  }
}

void TAsciiTableDevice::readTempDataAgainDone() {
  Log(5, LogText("ReadTempDataAgainDone"));
  if (OnReadTempDataAgainFinished) OnReadTempDataAgainFinished(this);
}

// ---------------------------------------------------------------- simulation

int TAsciiTableDevice::SimulateAnswer(const std::string& written, std::string& answer, int baud, int&) {
  if (!SimEnabled || !simulation_) return 0;
  const auto reply = simulation_->Answer(written, baud);
  if (!reply) return 0;
  answer = *reply;
  return 1;
}

// ---------------------------------------------------------------- background writers

void TAsciiTableDevice::RunSetupWriter(std::function<void()> action, bool wait) {
  auto self = weak_from_this().lock();
  // A worker that waits for the writer could hold the gate the writer
  // needs: it does the work itself.
  if (!self || !ComSocket() || (wait && !isUiThread())) {
    action();
    return;
  }
  auto writer = TWriteSetupThread::Launch(self, false, [action] {
    action();
    return true;
  });
  if (wait) WaitForAny({&writer->FinishedEvent()}, INFINITE_WAIT);
}

// ---------------------------------------------------------------- setup files

bool TAsciiTableDevice::SaveSetupFile(const std::string& fileName) {
  const TAsciiRecord r = RecordCopy();
  TSetupBlocks blocks;
  for (int i = 0; i < SetupBlockCount; ++i) blocks[static_cast<size_t>(i)] = r.Section(FileBlocks[i]);
  return WriteSetupFile(fileName, blocks);
}

bool TAsciiTableDevice::SaveSetupBlock(const std::string& fileName, std::span<const uint8_t> setup) {
  TSetupBlocks blocks;
  blocks[1] = setup;
  return WriteSetupFile(fileName, blocks);
}

TSetupFileResult TAsciiTableDevice::LoadSetupFile(const std::string& fileName, TAsciiRecord& record,
                                                  TSetupFileHeader* fileHeader) const {
  std::array<std::vector<uint8_t>, SetupBlockCount> data;
  TSetupBuffers buffers;
  for (int i = 0; i < SetupBlockCount; ++i) {
    data[static_cast<size_t>(i)] = record.CopySection(FileBlocks[i]);
    buffers[static_cast<size_t>(i)] = data[static_cast<size_t>(i)];
  }
  const TSetupFileResult result = ReadSetupContainer(fileName, SetupHeader.Ident, buffers, fileHeader);
  if (result == TSetupFileResult::OK)
    for (int i = 0; i < SetupBlockCount; ++i) record.SetSection(FileBlocks[i], data[static_cast<size_t>(i)]);
  return result;
}

int TAsciiTableDevice::WriteSetupFromFile() {
  TAsciiRecord file(info_.Sizes);
  TSetupFileHeader header;
  const TSetupFileResult result = LoadSetupFile(SetupFileName(), file, &header);
  if (result != TSetupFileResult::OK) return static_cast<int>(result);
  // Missing parts of the setup would go to the instrument as zeros.
  if (header.BlockSize[0] != info_.Sizes[static_cast<size_t>(TAsciiSection::Identity)] ||
      header.BlockSize[1] != info_.Sizes[static_cast<size_t>(TAsciiSection::Setup)])
    return static_cast<int>(TSetupFileResult::ReadError);
  if (file.Text(info_.Identifier) != Text(info_.Identifier)) return static_cast<int>(TSetupFileResult::UnitIDError);
  WriteSetup(file.CopySection(TAsciiSection::Setup));
  return static_cast<int>(TSetupFileResult::OK);
}

void TAsciiTableDevice::LoadConfig(TIniFile& ini, const std::string& section) {
  TNexCustomDevice::LoadConfig(ini, section);
  TAsciiRecord file = RecordCopy();
  if (LoadSetupFile(SetupFileName(), file) == TSetupFileResult::OK) {
    {
      std::lock_guard<std::mutex> lock(RecordLock);
      for (TAsciiSection s : FileBlocks) Record.SetSection(s, file.Section(s));
    }
    if (simulation_)
      for (TAsciiSection s : FileBlocks) simulation_->SetSection(s, file.Section(s));
  }
  connected_ = false;
}

void TAsciiTableDevice::SaveConfig(TIniFile& ini, const std::string& section) {
  TNexCustomDevice::SaveConfig(ini, section);
  if (ComSocket() && !ComSocket()->DevSetupPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(ComSocket()->DevSetupPath, ec);
  }
  SaveSetupFile(SetupFileName());
}
