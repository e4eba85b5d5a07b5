#pragma once
// The common machinery of the table-driven ASCII families: the data record,
// the command table, cached reads (each command once per initialisation),
// changed-value writes, the frame decoder (answers, burst strings, raw
// converter-word bursts, "*" error reports, address checks), background
// writers, the device setup file and the simulated instrument. A family
// describes itself with a TAsciiFamilyInfo and a few overrides.
//
// Threads: getters, setters and initialisation run on whichever thread asks
// and block in SendCommand; the decoder runs on the line's dispatch or
// transfer thread. The record is guarded by one lock that is never held
// while a command is sent or the user-interface thread is waited for; what
// a frame means for the tracks and the status is done on the user-interface
// thread through the frame's post-processing.

#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "families/ascii/AsciiCommandTable.h"
#include "families/ascii/AsciiRecord.h"
#include "families/ascii/AsciiSimulation.h"
#include "families/ascii/CustomASCIIdevice.h"

// A burst of raw converter words: marker, then 4-digit hexadecimal groups
// separated by one character; group i goes to element i of Words and to
// dynamic value i.
struct TAsciiWordBurst {
  char Marker = 0;
  TAsciiField Words;
  std::string LogText;  // logged with the burst, after the family prefix
};

// The texts the shared frame handling and commands log; a family gives
// each its prefix (its catalogue of numbered texts, say) or leaves it out.
enum class TAsciiLogText : uint8_t {
  Command,       // "C:" + command of the frame
  Received,      // "R:" + frame
  FrameLength,   // "Frame Length Error:" + count
  CommError,     // "CommError:" + code + " at " + position
  AddressError,  // "Address Error:"
  WrongDevice,   // "Wrong Device " + address + "<>" + own address
  EntryName,     // the name of each decoded entry
  Exception,     // "======>>>>>>> Exception"
  NotInList,     // "Command " + text + " not in List"
  Dynamic,       // "ProcessFrame: Nun wirds dynamisch"
  Leave,         // "Leave ProcessFrame"
  ReadCommand,   // "ReadCommand: " + code + " " + name, before the read
  ReadReady,     // "ReadCommand:" + code + " ready"
  WriteCommand,  // "WriteCommand:" + code + " " + name
  WriteReady,    // "WriteCommand:" + code + " ready"
  WordBurst,     // a raw converter-word burst's own text + frame
};

struct TAsciiFamilyInfo {
  std::string Code;          // "QJ"
  std::string LogPrefix;     // "QJ: "
  std::string ErrorCaption;  // caption of the instrument's error messages
  const TAsciiCommandTable* Table = nullptr;
  TAsciiSectionSizes Sizes{};  // by TAsciiSection
  TAsciiField Identifier;      // the model string (setup files must match it)
  std::vector<TAsciiWordBurst> WordBursts;
  // Items of an answer: false, the first entry whose code begins the item;
  // true, "X" and one more character, else one character, equal to a code.
  bool ExactCodes = false;
  // An answer without address is for any address (false: only for 0).
  bool AnswersWithoutAddress = false;
  // Characters after the address that begin an answer; any other begins
  // unsolicited data.
  std::string_view AnswerMarkers = "!# ";
  // "*" + text is a refusal told to the operator; otherwise "*" is decoded
  // as an item (which no table has).
  bool ReportsRefusals = true;
  // Milliseconds between two reads of the same dynamic value.
  uint32_t RefreshMs = 1200;
  // A write waits at least this long (ms) for the instrument's echo.
  int WriteTimeOutFloor = 0;
  // Record fields that mirror the line address and speed (bits per second)
  // while not connected, so the simulated instrument answers there; an
  // invalid field is not mirrored.
  TAsciiField AddressField{};
  TAsciiField BaudRateField{};
  // The bus address of a frame is exactly its first three characters when
  // the device has one, and absent at address 0 (false: the leading run of
  // digits). Digits after it belong to the first item.
  bool FixedAddressField = false;
  // The model limits and the span that ReadTempDataAgain reads again (the
  // instrument reports them in its current unit).
  TAsciiField UpperLimitField{};
  TAsciiField LowerLimitField{};
  TAsciiField MinSpanField{};
  // Markers of frames the family ignores: the marker alone or after "!"
  // (frame result 2, nothing decoded).
  std::string_view IgnoredMarkers = "";
};

class TAsciiTableDevice : public TCustomASCIIdevice {
public:
  TAsciiTableDevice(TNexComSocket* socket, int dynamicValueCount, const TAsciiFamilyInfo& info);
  ~TAsciiTableDevice() override;

  const TAsciiFamilyInfo& Family() const { return info_; }
  // The device's command table: the family's, or one its firmware needs.
  const TAsciiCommandTable& Table() const { return *table_.load(); }

  // ---- device operations
  bool ProcessFrame(TFrameMsg& frame) override;
  int SimulateAnswer(const std::string& written, std::string& answer, int baud, int& answerDelay) override;
  void LoadConfig(TIniFile& ini, const std::string& section) override;
  void SaveConfig(TIniFile& ini, const std::string& section) override;
  // Writes the setup of the device's own setup file to the instrument: 0
  // started, 1 no file, 2 no file of this family, 3 unreadable or without a
  // complete identity and setup, 4 a file of another model.
  int WriteSetupFromFile() override;
  void SetDevAddrNo(int64_t address) override;
  void SetDevBaudRate(int baudIndex) override;

  // Writes a setup section to the instrument (each changed value).
  virtual void WriteSetup(const std::vector<uint8_t>& setup) = 0;

  // ---- commands
  // The entry of a field (the last one found is remembered); 0 when none.
  int FindCommand(const TAsciiField& field);
  // The entry of a field and the head it asks: one element of a per-head
  // entry's field (AsciiElement) is that head's value, so the typed helpers
  // below read and write one head through it.
  std::pair<int, int> FindHeadCommand(const TAsciiField& field);
  // Sends the query of entry index and waits until its answer is decoded;
  // a per-head entry asks the head with index `head`.
  void ReadCommand(int index, int head = 0);
  // Sends the set frame of the field's entry with value (nothing when the
  // value cannot be formatted). The field changes when the echo arrives.
  void WriteCommand(const TAsciiField& field, const TAsciiValue& value);
  void WriteCommandAt(int index, const TAsciiValue& value, int head = 0);
  // Sends a set frame without value (an action) expecting "!" + code.
  void SendAction(const std::string& code);
  // Cached read: the query goes out once per initialisation. A device that
  // has not begun an initialisation sends nothing.
  void ReadField(const TAsciiField& field);
  // A per-head entry counts as read once its last head has been read.
  void ReadFieldAt(int index, int head = 0);
  // Reads a dynamic value at most every RefreshMs of the family.
  void ReadDynamicField(const TAsciiField& field);
  // The field is read again by the next cached read.
  void ForgetRead(const TAsciiField& field);

  // Typed property helpers: cached read, then the record's value; setters
  // write only a value that differs from the record's, then count one
  // progress step.
  double GetNumber(const TAsciiField& field);
  void SetNumber(const TAsciiField& field, double value);
  std::string GetText(const TAsciiField& field);
  void SetText(const TAsciiField& field, const std::string& text);

  // ---- the record as it is (no transfer)
  double Number(const TAsciiField& field, int element = 0) const;
  std::string Text(const TAsciiField& field) const;
  std::vector<uint8_t> Section(TAsciiSection section) const;
  void SetSection(TAsciiSection section, std::span<const uint8_t> data);
  TAsciiRecord RecordCopy() const;

  // ---- device setup files: blocks identity, setup, dynamic, control
  bool SaveSetupFile(const std::string& fileName);
  // Only the setup block (the setup dialog's Save).
  bool SaveSetupBlock(const std::string& fileName, std::span<const uint8_t> setup);
  // Reads a file of this family into record (the blocks it holds);
  // fileHeader (optional) gets its header.
  TSetupFileResult LoadSetupFile(const std::string& fileName, TAsciiRecord& record,
                                 TSetupFileHeader* fileHeader = nullptr) const;

  // ---- the simulated instrument (null for a family without one)
  TAsciiSimulation* Simulation() const { return simulation_.get(); }

  // ---- the model limits after a change of the unit
  // Reads the family's UpperLimitField and LowerLimitField again on a block
  // worker "ReadTempDataAgain" and sets MinSpanField to 20; then
  // OnReadTempDataAgainFinished runs on the user-interface thread, also
  // after a failed read (which is reported as workers' failures are).
  void ReadTempDataAgain();
  std::function<void(TNexCustomDevice*)> OnReadTempDataAgainFinished;

  // ---- errors reported by the instrument ("*" answers)
  std::atomic<bool> AllowShowErrorMessages{true};
  std::string LastErrorMessage() const;

protected:
  // Makes the line an ASCII line of `count` devices of family at the
  // addresses 0 .. count-1, each at baudIndex.
  static void PutInstrumentsOf(TNexComSocket& line, int count, TDeviceClass family, int baudIndex);
  // Sizes the per-value lists to the dynamic value count: new values get
  // the default range and formatter and a group of their own index, and
  // every substitute value is reset. UI thread.
  void ResizeDynamicValues();

  // The family's log text: prefix + text.
  virtual std::string LogText(const std::string& text) const { return info_.LogPrefix + text; }
  // The prefix of a text of the shared handling; nullopt: not written.
  // By default the family prefix ("Frame Length Error:" stands alone).
  virtual std::optional<std::string> LogPrefixOf(TAsciiLogText which) const;
  // The items of a frame that delivers dynamic values have all been
  // decoded (the values are taken from the record next). Record locked.
  virtual void ItemsDecoded(TAsciiRecord&) {}
  // Extra characters of temperature items (firmware); record locked.
  virtual int TemperatureExtraWidth(const TAsciiRecord&) const { return 0; }
  // An error-bits item was decoded: set ctx.Post and, where the bits say
  // so, the device's new status text. Record locked.
  virtual void ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) = 0;
  // For families that report out-of-range readings as error bits: bits 1/2
  // (target above/below) and 4/8 (internal) put the instrument error codes
  // into those readings, so the tracks show them. Record locked.
  static void SubstituteRangeBits(TAsciiRecord& r, const TAsciiField& errorCode, const TAsciiField& target,
                                  const TAsciiField& intern);
  // A service bit among bits: "XXXX " + callService() as the status text,
  // and a malfunction.
  static void ReportServiceBits(uint32_t bits, uint32_t serviceBits, std::string (*callService)(),
                                TAsciiParseContext& ctx, std::optional<std::string>& statusText);
  // The dynamic values a burst string or a dynamic answer delivers.
  // Record locked.
  virtual std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const = 0;
  // The instrument reported an initialised sensor.
  virtual void SensorInitDecoded() {}
  // Multi-head instruments. Before each item of a frame is decoded: takes
  // the head's address off the front of items and sets ctx.Head (and
  // ctx.HeadLabel). Record locked.
  virtual void ItemHead(std::string& /*items*/, TAsciiParseContext& /*ctx*/) {}
  // What precedes the code of a per-head entry for the head with this
  // index. Record not locked.
  virtual std::string HeadCode(int /*head*/) const { return {}; }
  // True when head is the last one a per-head read asks. Record not locked.
  virtual bool IsLastHead(int /*head*/) const { return true; }
  // May rewrite a received frame (cut at CR LF) before it is decoded;
  // addressDigits: the length of its address field, command: what the
  // frame answers. Record not locked.
  virtual void RewriteFrame(std::string& /*text*/, size_t /*addressDigits*/, const std::string& /*command*/) {}

  // From now on the device decodes and sends with this table (firmware
  // variants of the family's; it must live as long as the device).
  void UseTable(const TAsciiCommandTable& table) { table_ = &table; }

  // An initialisation: reads (the family's identity, control and setup
  // reads in their order) inside a read set, the progress ended on every
  // path; a half read leaves the device uninitialised, with no cached
  // reads until the next try.
  void ReadAllData(const std::function<void()>& reads);
  // Begins the read set of an initialisation / forgets it.
  void StartReadSet();
  void ClearReadSet();
  bool ReadSetActive() const;
  // Record back to zeros.
  void ClearRecord();
  // Time of the last dynamic update (ms).
  void TouchDynamic();
  // True while the dynamic values are younger than the family's RefreshMs.
  bool DynamicFresh() const;

  // Runs action on a background setup writer; wait: returns when it ended
  // (the user-interface thread keeps serving calls meanwhile).
  void RunSetupWriter(std::function<void()> action, bool wait);

  mutable std::mutex RecordLock;
  TAsciiRecord Record;  // guarded by RecordLock
  std::unique_ptr<TAsciiSimulation> simulation_;

private:
  // Writes prefix + text when the family logs that text and the line's
  // level is above `above` (-1: whenever the log is on).
  void logCatalogued(int above, TAsciiLogText which, const std::string& text) const;
  bool decodeWordBurst(const TAsciiWordBurst& burst, const std::string& text, TFrameMsg& frame);
  void reportError(const std::string& message);

  void readTempDataAgainStep();
  void readTempDataAgainDone();

  const TAsciiFamilyInfo& info_;
  std::atomic<const TAsciiCommandTable*> table_;
  std::atomic<int> lastCommand_{0};
  std::bitset<256> readSet_;       // guarded by RecordLock
  bool readSetActive_ = false;     // guarded by RecordLock
  std::atomic<uint32_t> lastDynamic_{0};
  std::atomic<bool> dynamicSeen_{false};
  std::string lastError_;          // guarded by RecordLock
  std::optional<std::string> shownError_;  // the refusal last told; guarded by RecordLock
};
