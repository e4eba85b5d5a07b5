#include "bus/NexComSocket.h"

#include <cstdio>
#include <mutex>

#include "bus/BusThreads.h"
#include "bus/DispatchThread.h"
#include "bus/NexCustomDevice.h"
#include "bus/ReceiveFraming.h"
#include "bus/TransferThread.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

std::mutex systemReportMutex;
std::function<std::string()>& systemReport() {
  static std::function<std::string()> report;
  return report;
}

std::string nowText() {
  const TFormatProfile& fp = TFormatProfile::Current();
  return FormatDateTime(fp.ShortDateFormat + " " + fp.LongTimeFormat, DateTimeNow());
}

std::string padLeft(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// A line of the log that is kept while the file cannot be written; the
// oldest lines give way once this many wait.
constexpr size_t MaxPendingLogLines = 100000;

}  // namespace

// ---------------------------------------------------------------- lifecycle

TNexComSocket::TNexComSocket(TNexComponent* owner)
    : TNexComPort(),
      TNexComponent(owner),
      TThreadListOwner(),
      CriticalSection(PortLock()),
      AccessControl("AccessControl" + nowText() + " " + std::to_string(reinterpret_cast<uintptr_t>(this))),
      BlockAccessCtrl("BlockAccessCtrl" + nowText() + " " + std::to_string(reinterpret_cast<uintptr_t>(this))),
      ThreadList(this, &CriticalSection) {
  SetComponentName("ComSocket1");
  framePool_.push_back(std::make_unique<TFrameMsg>());
  const auto protocols = ProtocolRegistry();
  if (!protocols.empty()) {
    protocolName_ = protocols.front().Name;
    deviceClass_ = protocols.front().DeviceClass;
  }
}

TNexComSocket::~TNexComSocket() {
  if (LogAbove(0)) WriteLog("Socket Destroy");
  try {
    SetOpen(false);
  } catch (...) {
  }
  WaitForStragglers();
  try {
    SetTrackList(nullptr);
  } catch (...) {
  }
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    replacedDevice_.reset();
  }
  SetDeviceCount(0);
}

void TNexComSocket::OpenPort() {
  CheckMainThread("OpenCom");
  const int port = ComNumber();
  if (CommSimulationSelected()) {
    RegisterSimAnswer(port, [this](const uint8_t* written, uint8_t* answer, int baud, int& delay, int& length) {
      return SimulateAnswer(written, answer, baud, delay, length);
    });
    if (LogEnabled())
      RegisterSimLog(port, [this](const std::string& text) { WriteLog(text); });
    else
      RegisterSimLog(port, nullptr);
  }
  if (LogEnabled()) WriteLog("OpenCOM" + std::to_string(port) + " BaudRate:" + std::to_string(BaudRateBps()));
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    lineLost_ = false;
    lineLostText_.clear();
  }
  TNexComPort::OpenPort();
  if (OnOpenCom) OnOpenCom(this);
  if (RemoteSimulation) {
    if (auto d = DispatchThreadRef()) {
      d->SendFrame("Remote Ready\r\n");
      d->SetTransmitOnly(false);
    }
  }
}

void TNexComSocket::ClosePort() {
  CheckMainThread("CloseCom");
  SetPollDynamicData(false);
  for (const auto& d : DeviceSnapshot()) {
    if (d->Initialized() && !d->CommMalfunction()) {
      try {
        d->SetInitialized(false);  // lets the family send its closing command
      } catch (const ETransferError&) {
      }
    }
  }
  if (OnCloseCom) OnCloseCom(this);
  const int port = ComNumber();
  TNexComPort::ClosePort();
  if (CommSimulationSelected()) {
    RegisterSimAnswer(port, nullptr);
    RegisterSimLog(port, nullptr);
  }
}

void TNexComSocket::StartEventThread() {
  if (LogAbove(6)) WriteLog("CreateThreads");
  auto dispatch = TDispatchThread::Launch(
      this, [this](TComEventThread* thread, uint32_t events) { EventDispatcher(thread, events); });
  auto burst = TBurstDispatchThread::Launch(this);
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    dispatchThread_ = dispatch;
    burstThread_ = burst;
  }
  dispatch->Start();
  WaitForAny({&dispatch->Ready, &dispatch->FinishedEvent()}, TNexThread::KillWaitMs);
}

void TNexComSocket::StopEventThread() {
  SetScan(smScanOff);
  SetPollDynamicData(false);
  // Setup writers and the unit-code thread end before the threads that carry
  // their transfers.
  StopActionThreads(this);
  if (ComHandle() != INVALID_HANDLE) CommOps.SetCommMask(ComHandle(), 0);
  std::vector<std::shared_ptr<TNexThread>> threads;
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    for (int i = ThreadList.Count() - 1; i >= 0; --i)
      if (auto t = ThreadList.Thread(i)) threads.push_back(t);
  }
  // Last registered first; each Kill waits for its thread while the UI
  // thread keeps serving the calls workers wait for.
  for (auto& t : threads) t->Kill();
  if (LogAbove(6)) WriteLog("Waiting for Termination of all Threads. ThreadCount:" + std::to_string(ThreadList.Count()));
  WaitForAny({&ThreadList.ListEmpty}, TNexThread::KillWaitMs);
  if (LogAbove(6)) WriteLog("Termination done. ThreadCount:" + std::to_string(ThreadList.Count()));
  std::lock_guard<TPadlock> lock(CriticalSection);
  for (auto& t : threads)
    if (!t->Finished()) stragglers_.push_back(t);
}

void TNexComSocket::WaitForStragglers() {
  // A worker that did not end in time still uses this object: it may not
  // be freed before the worker is gone.
  for (;;) {
    std::shared_ptr<TNexThread> t;
    {
      std::lock_guard<TPadlock> lock(CriticalSection);
      while (!stragglers_.empty() && stragglers_.back()->Finished()) stragglers_.pop_back();
      if (stragglers_.empty()) return;
      t = stragglers_.back();
    }
    t->Kill();
    if (!t->Finished() && LogAbove(0)) WriteLog("Waiting for a thread to end");
  }
}

void TNexComSocket::SetTimeouts() {
  const uint32_t gap = CharsToMs(static_cast<uint32_t>(MaxCharGap.load()));
  TCommTimeouts t;
  t.ReadIntervalTimeout = gap;
  t.ReadTotalTimeoutMultiplier = gap;
  t.ReadTotalTimeoutConstant = static_cast<uint32_t>(ReadTimeout);
  t.WriteTotalTimeoutMultiplier = gap;
  t.WriteTotalTimeoutConstant = static_cast<uint32_t>(WriteTimeout);
  if (!CommOps.SetCommTimeouts(ComHandle(), &t))
    throw EComError("Error updating ComTimeouts", static_cast<int>(CommOps.GetLastError()));
}

// ---------------------------------------------------------------- properties

bool TNexComSocket::SetupChanged() const {
  if (setupChanged_) return true;
  for (const auto& d : DeviceSnapshot())
    if (d->SetupChanged) return true;
  return false;
}

void TNexComSocket::SetSetupChanged(bool value) {
  setupChanged_ = value;
  for (const auto& d : DeviceSnapshot()) d->SetupChanged = value;
}

void TNexComSocket::SetProtocolName(const std::string& name) {
  if (name == protocolName_) return;
  TProtocolRegistryEntry entry;
  if (!FindProtocolEntry(name, &entry)) throw std::runtime_error("ProtocolName " + name + " not registered!");
  const int count = DeviceCount();
  SetDeviceCount(0);
  LineConfigured = false;
  protocolName_ = name;
  deviceClass_ = entry.DeviceClass;
  CreateDevices(count);
}

void TNexComSocket::SetLogLevel(int n) {
  if (n == logLevel_) return;
  logLevel_ = n;
  SetLogEnabled(LogEnabled() || n > 0);
}

void TNexComSocket::SetLogEnabled(bool value) {
  logEnabled_ = value;
  if (value) WriteLogHead();
}

bool TNexComSocket::ScanRunning() const { return Scan() != smScanOff; }

uint32_t TNexComSocket::EffectiveBusGap() const {
  const int gap = BusGap;
  if (gap >= 0) return static_cast<uint32_t>(gap);
  return CommSimulationSelected() ? DefaultSimulatedBusGap : DefaultRealBusGap;
}

// ---------------------------------------------------------------- commands

bool TNexComSocket::SendCommand(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
                                const std::string& SendFrame) {
  if (!Open() || Closing()) {
    if (LogAbove(0)) WriteLog(Closing() ? "SendCommand call when closing" : "SendCommand call when not open");
    return false;
  }
  if (LineLost()) RaiseTransferError(Device, LineLostText());
  std::shared_ptr<TTransferThread> t = GetTransferThread();
  if (!t) return false;
  if (isUiThread()) {
    t->StartTransfer(Device, Cmd, CheckStr, SendFrame);
    if (LogAbove(9)) WriteLog("SendCommand: Transfer left");
    // The wait keeps serving the calls the transfer makes.
    WaitForAny({&t->TransferReady, &t->FinishedEvent()}, INFINITE_WAIT);
  } else {
    // A worker waits anyway: it runs the transfer itself.
    t->RunTransfer(Device, Cmd, CheckStr, SendFrame);
  }
  if (LogAbove(9)) WriteLog("SendCommand: Transfer Ready");
  if (LogAbove(8)) WriteLog("AccessControl=false");
  if (t->GateTaken.exchange(false)) AccessControl.Access(false);
  const TTransferState state = t->TransferReady.IsSet() ? t->State.load() : StateNone;
  const TWaitResult result = t->WaitResult;
  const bool abandoned = t->Aborted || t->Terminated() || result == TWaitResult::Abandoned;
  // Back to the pool, also after an abandoned transfer.
  t->InUse = false;
  if (abandoned) return false;
  if (state == StateReady) return true;
  // A transfer that the loss of the line broke off says so.
  if (LineLost()) RaiseTransferError(Device, LineLostText());
  RaiseTransferError(Device, "Result :  " + WaitResultLngText(result) + "\r\nState  :  " + TransferStateText(state));
}

void TNexComSocket::RaiseTransferError(TNexCustomDevice* Device, const std::string& reason) {
  std::string msg = "Command transfer";
  if (Device) msg += " to Device '" + DeviceDisplayName(Device) + "'";
  msg += " failed.\r\n" + reason;
  if (LogEnabled()) WriteLog("Exception raised:\r\n" + msg);
  throw ETransferError(msg);
}

std::string TNexComSocket::LineLostText() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return lineLostText_;
}

void TNexComSocket::SetLineLost(const std::string& text) {
  std::lock_guard<TPadlock> lock(CriticalSection);
  lineLostText_ = text;
  lineLost_ = true;
  if (LogAbove(0)) WriteLog(text);
}

std::shared_ptr<TTransferThread> TNexComSocket::GetTransferThread() {
  if (RemoteSimulation) return nullptr;
  std::lock_guard<TPadlock> lock(CriticalSection);
  if (!isUiThread()) {
    auto worker = ThreadList.FindIDEntry(GetCurrentThreadId());
    if (!worker || worker->Terminated()) {
      if (LogAbove(8)) WriteLog("GetTransferThread denied");
      return nullptr;
    }
  }
  for (auto& t : transferThreads_) {
    bool expected = false;
    if (t->InUse.compare_exchange_strong(expected, true)) return t;
  }
  auto t = TTransferThread::Launch(this);
  t->InUse = true;
  transferThreads_.push_back(t);
  return t;
}

void TNexComSocket::AbortTransfersOf(uint32_t requesterId) {
  std::vector<std::shared_ptr<TTransferThread>> threads;
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    threads = transferThreads_;
  }
  for (auto& t : threads) t->AbandonFor(requesterId);
}

void TNexComSocket::TransferError(TNexCustomDevice* Device, const std::string& text, TTransferState State,
                                  TWaitResult WaitResult) {
  CheckMainThread("TransferError");
  if (LogAbove(6)) WriteLog("Socket OnTransferError: " + TransferStateText(State));
  if (!ScanRunning() && OnTransferError) OnTransferError(this, Device, WaitResult, State, text);
}

// ---------------------------------------------------------------- devices

int TNexComSocket::DeviceCount() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return static_cast<int>(devices_.size());
}

TNexCustomDevice* TNexComSocket::Devices(int i) const { return DeviceRef(i).get(); }

std::shared_ptr<TNexCustomDevice> TNexComSocket::DeviceRef(int i) const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return i >= 0 && i < static_cast<int>(devices_.size()) ? devices_[i] : nullptr;
}

std::vector<std::shared_ptr<TNexCustomDevice>> TNexComSocket::DeviceSnapshot() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return devices_;
}

int TNexComSocket::IndexOfDevice(const TNexCustomDevice* device) const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].get() == device) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<TNexCustomDevice> TNexComSocket::Adopt(TNexCustomDevice* device) {
  // A device is freed on the UI thread, where its tracks and views live,
  // whichever thread lets go of it last.
  return std::shared_ptr<TNexCustomDevice>(device, [](TNexCustomDevice* d) {
    if (isUiThread())
      delete d;
    else
      runOnUiThread([d] { delete d; });
  });
}

void TNexComSocket::SetDeviceCount(int n) {
  if (n < 0) n = 0;
  const int count = DeviceCount();
  if (n < count) {
    std::vector<std::shared_ptr<TNexCustomDevice>> freed;
    {
      std::lock_guard<TPadlock> lock(CriticalSection);
      while (static_cast<int>(devices_.size()) > n) {
        freed.push_back(std::move(devices_.back()));
        devices_.pop_back();
      }
    }
    // Last first, outside the lock.
    for (auto& d : freed) d.reset();
    if (n == 0) {
      LineConfigured = false;
      SetPollDynamicData(false);
    }
  } else if (n > count) {
    CreateDevices(n - count);
  }
}

void TNexComSocket::CreateNewDevice() {
  if (LogAbove(7)) WriteLog("CreateNewDevice");
  SetDeviceCount(DeviceCount() + 1);
}

void TNexComSocket::CreateDevices(int k) {
  if (k <= 0 || !deviceClass_) return;
  const int total = DeviceCount() + k;
  for (int i = 0; i < k; ++i) {
    auto d = Adopt(deviceClass_(this));
    const int number = DeviceCount();
    d->DevIdx = number;
    d->InitSimulation();
    if (CommSimulationSelected() && total > 1) d->SetDevAddrNo(number);
    d->SetComponentName("Device" + std::to_string(number + 1));
    d->SetCaption(BusText("Sensor") + " " + std::to_string(number + 1));
    d->OnProgress = OnProgress;
    d->OnProgressInit = OnProgressInit;
    if (lngFile_) d->ReadLanguage(*lngFile_, d->DevFamily);
    std::lock_guard<TPadlock> lock(CriticalSection);
    devices_.push_back(d);
  }
}

TNexCustomDevice* TNexComSocket::ChangeDevice(TNexCustomDevice* OldDevice, TDeviceClass NewClass) {
  TNexCustomDevice* result = nullptr;
  // Devices, their tracks and their texts belong to the UI thread; a device
  // that learns its family on a worker has the change made there.
  runOnUiThread([&] {
    int index = -1;
    std::shared_ptr<TNexCustomDevice> old;
    {
      std::lock_guard<TPadlock> lock(CriticalSection);
      for (int i = static_cast<int>(devices_.size()) - 1; i >= 0 && index < 0; --i)
        if (devices_[i].get() == OldDevice) index = i;
      if (index < 0) throw std::runtime_error("Can't find Device to change!");
      old = devices_[index];
    }
    std::shared_ptr<TNexCustomDevice> previous;
    {
      std::lock_guard<TPadlock> lock(CriticalSection);
      previous = std::move(replacedDevice_);
    }
    previous.reset();
    auto fresh = Adopt(NewClass(this));
    fresh->DevIdx = old->DevIdx;
    fresh->InitSimulation();
    const std::string name = old->ComponentName();
    old->SetComponentName("old" + name);
    fresh->SetComponentName(name);
    TTracks* tracks = old->Tracks();
    old->SetTracks(nullptr);
    fresh->SetTracks(tracks);
    fresh->TakeOver(*old);
    if (lngFile_) fresh->ReadLanguage(*lngFile_, fresh->DevFamily);
    std::lock_guard<TPadlock> lock(CriticalSection);
    devices_[index] = fresh;
    replacedDevice_ = old;
    result = fresh.get();
  });
  return result;
}

void TNexComSocket::FreeReplacedDevice() {
  std::shared_ptr<TNexCustomDevice> old;
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    old = std::move(replacedDevice_);
  }
}

TNexCustomDevice* TNexComSocket::ReplacedDevice() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return replacedDevice_.get();
}

void TNexComSocket::DestroyUninitializedDevices() {
  CheckMainThread("DestroyUninitializedDevices");
  if (LogAbove(7)) WriteLog("DestroyUninitializedDevices");
  std::vector<std::shared_ptr<TNexCustomDevice>> freed;
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    for (int i = static_cast<int>(devices_.size()) - 1; i >= 0; --i) {
      if (!devices_[i]->Initialized()) {
        freed.push_back(std::move(devices_[i]));
        devices_.erase(devices_.begin() + i);
      }
    }
    for (size_t i = 0; i < devices_.size(); ++i) devices_[i]->DevIdx = static_cast<int>(i);
  }
  for (auto& d : freed) d.reset();
  CustomizeTrackList();
  if (DeviceCount() == 0) {
    LineConfigured = false;
    SetPollDynamicData(false);
  }
}

// ---------------------------------------------------------------- tracks and groups

void TNexComSocket::SetTrackList(TTrackList* list) {
  CheckMainThread("SetTrackList");
  if (list == trackList_) return;
  const auto destroyed = TTrackNotifyEvent::Of<&TNexComSocket::TrackListDestroyed>(this);
  if (trackList_) {
    trackList_->Unsubscribe(tnDestroyTrackList, destroyed);
    trackList_->OnWrLogFile = nullptr;
    trackList_->SetDataSourceList(nullptr);
  }
  trackList_ = list;
  if (!list) return;
  list->Subscribe(tnDestroyTrackList, destroyed);
  list->OnWrLogFile = [this](const std::string& text) { WriteLog(text); };
  list->SetDataSourceList(this);
}

void TNexComSocket::TrackListDestroyed(TNexComponent*, int, int) {
  trackList_ = nullptr;
  for (const auto& d : DeviceSnapshot()) d->SetTracks(nullptr);
}

void TNexComSocket::CustomizeTrackList() {
  CheckMainThread("CustomizeTrackList");
  TTrackList* list = trackList_;
  if (!list) return;
  const auto devices = DeviceSnapshot();
  list->SetListCount(static_cast<int>(devices.size()));
  for (size_t i = 0; i < devices.size(); ++i) {
    TNexCustomDevice& d = *devices[i];
    TTracks* tracks = list->Sets(static_cast<int>(i));
    tracks->SetCaption(d.Caption());
    const int n = d.DynamicValueCount();
    tracks->SetTrackCount(n);
    for (int j = 0; j < n; ++j) {
      tracks->SetTrackName(j, d.GetDynamicValueShort(j));
      tracks->SetScaleStr(j, d.GetDynamicValueUnit(j));
      tracks->SetDynRangeMax(j, d.RangeMax[j]);
      tracks->SetDynRangeMin(j, d.RangeMin[j]);
      tracks->SetValueToStr(j, d.ValueFormatters[j]);
    }
    d.SetTracks(nullptr);
    d.SetTracks(tracks);
  }
  list->SetCaption(Caption);
  list->OnWrLogFile = [this](const std::string& text) { WriteLog(text); };
  list->NotifyViewUpdate();
}

void TNexComSocket::BuildDynGroupList() {
  const auto devices = DeviceSnapshot();
  dynGroupList_.clear();
  for (const auto& d : devices) d->MergeDynGroups(dynGroupList_);
  for (const auto& d : devices) d->MapDynGroups(dynGroupList_);
}

const TDynGroupEntry& TNexComSocket::GetDynGroup(int i) const {
  if (i < 0 || i >= static_cast<int>(dynGroupList_.size())) throw ERangeError("Dynamic Group Index out of bounds");
  return dynGroupList_[i];
}

void TNexComSocket::ResetStatistics() {
  TransferCount = 0;
  RetryCount = 0;
  BurstFrameCount = 0;
  for (const auto& d : DeviceSnapshot()) {
    d->TransferCount = 0;
    d->RetryCount = 0;
  }
}

// ---------------------------------------------------------------- UI thread

void TNexComSocket::CheckMainThread(const std::string& name) {
  if (isUiThread()) return;
  const std::string text = "MainThread Error in " + name + "!  CurrentThread: " + CurrentThreadName();
  WriteLog(text);
  throw EMainThreadError(text);
}

void TNexComSocket::Notify(const std::function<void()>& fn) {
  if (isUiThread()) {
    fn();
    return;
  }
  if (!ThreadList.FindIDEntry(GetCurrentThreadId())) return;
  runOnUiThread(fn);
}

// ---------------------------------------------------------------- frame pool

TFrameMsg* TNexComSocket::GetFrameMsg() {
  std::lock_guard<TPadlock> lock(CriticalSection);
  for (size_t i = 0; i < framePool_.size(); ++i) {
    if (framePool_[i]->Free) {
      framePool_[i]->Clear();
      if (LogAbove(5)) WriteLog("Get FrameMsgs[" + std::to_string(i) + "]");
      return framePool_[i].get();
    }
  }
  framePool_.push_back(std::make_unique<TFrameMsg>());
  framePool_.back()->Clear();
  if (LogAbove(5)) WriteLog("New FrameMsgs[" + std::to_string(framePool_.size() - 1) + "]");
  return framePool_.back().get();
}

void TNexComSocket::ReleaseFrameMsg(TFrameMsg*& msg) {
  if (!msg) return;
  TFrameMsg* m = msg;
  msg = nullptr;
  bool found = false;
  {
    std::lock_guard<TPadlock> lock(CriticalSection);
    for (size_t i = 0; i < framePool_.size() && !found; ++i) {
      if (framePool_[i].get() == m) {
        found = true;
        m->PostProcess = nullptr;
        m->Free = true;
        if (LogAbove(5)) WriteLog("Release FrameMsgs[" + std::to_string(i) + "]");
      }
    }
    if (!found) {
      WriteLog("Can't realease FrameMsg ");
      ++FailedReleaseCount;
    }
  }
  if (!found) throw EReleaseFrameMsgError("Can't realease FrameMsg");
}

int TNexComSocket::FrameMsgPoolSize() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return static_cast<int>(framePool_.size());
}

int TNexComSocket::FrameMsgFreeCount() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  int n = 0;
  for (const auto& m : framePool_) n += m->Free ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------- simulation

int TNexComSocket::SimulateAnswer(const uint8_t* written, uint8_t* answer, int baud, int& answerDelay, int& length) {
  const std::string sent(reinterpret_cast<const char*>(written), static_cast<size_t>(std::max(length, 0)));
  const auto devices = DeviceSnapshot();
  for (size_t i = 0; i < devices.size(); ++i) {
    std::string reply;
    int delay = answerDelay;
    const int result = devices[i]->SimulateAnswer(sent, reply, baud, delay);
    if (LogAbove(7)) WriteLog("SimulateAnswer: Device " + std::to_string(i) + " result:" + std::to_string(result));
    if (result != 0) {
      const size_t n = std::min<size_t>(reply.size(), CommSimBufferSize);
      std::copy(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(n), answer);
      length = static_cast<int>(n);
      answerDelay = delay;
      return static_cast<int>(i);
    }
  }
  answerDelay = 0;
  length = 0;
  return -1;
}

// ---------------------------------------------------------------- log

std::string TNexComSocket::LogFileName() const {
  std::string folder = AppDataPath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + ComponentName() + ".log.txt";
}

void TNexComSocket::SetSystemReport(std::function<std::string()> report) {
  std::lock_guard<std::mutex> lock(systemReportMutex);
  systemReport() = std::move(report);
}

void TNexComSocket::WriteLogHead() {
  std::lock_guard<TPadlock> lock(CriticalSection);
  if (logHeadWritten_) return;
  logHeadWritten_ = true;
  std::function<std::string()> report;
  {
    std::lock_guard<std::mutex> l(systemReportMutex);
    report = systemReport();
  }
  if (FILE* f = std::fopen(LogFileName().c_str(), "w")) {
    std::fputs(("Communication LogFile from " + nowText() + "\n").c_str(), f);
    if (report) {
      std::string text = report();
      if (!text.empty() && text.back() != '\n') text += '\n';
      std::fputs(text.c_str(), f);
    }
    std::fclose(f);
  }
}

void TNexComSocket::WriteLog(const std::string& text) {
  if (!LogEnabled()) return;
  std::lock_guard<TPadlock> lock(CriticalSection);
  const uint32_t now = TimeGetTime();
  if (!logStarted_) {
    logStarted_ = true;
    logStartTime_ = now;
    logLastTime_ = now;
  }
  const std::string line = padLeft(std::to_string(now - logStartTime_), 6) + " " +
                           padLeft(std::to_string(now - logLastTime_), 4) + " " +
                           std::to_string(transferThreads_.size()) + " " +
                           std::to_string(AccessControl.WaitingCount()) + " " + CurrentThreadName() + " " + text;
  FILE* f = std::fopen(LogFileName().c_str(), "a");
  if (!f) {
    if (pendingLog_.size() >= MaxPendingLogLines) pendingLog_.erase(pendingLog_.begin());
    pendingLog_.push_back(line);
  } else {
    for (const auto& p : pendingLog_) {
      std::fputs(p.c_str(), f);
      std::fputc('\n', f);
    }
    pendingLog_.clear();
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
  logLastTime_ = now;
}

int TNexComSocket::PendingLogLines() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return static_cast<int>(pendingLog_.size());
}

// ---------------------------------------------------------------- names

std::string TNexComSocket::DisplayName() const {
  const std::string& name = ComponentName();
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  return BusText("Loop") + " " + name.substr(i);
}

std::string TNexComSocket::DeviceDisplayName(const TNexCustomDevice* device) const {
  return BusText("Device") + " " + std::to_string(device->DevIdx + 1);
}

std::string TNexComSocket::CurrentThreadName() {
  if (isUiThread()) return "MainThrd ";
  return ThreadList.FindIDname(GetCurrentThreadId());
}

// ---------------------------------------------------------------- language

void TNexComSocket::LoadLanguage(const TIniFile* lngFile, const std::string& section) {
  if (LogAbove(0)) WriteLog("Socket.LoadLanguage:" + (lngFile ? lngFile->FileName() : std::string()));
  lngFile_ = lngFile;
  LngSection = section;
  if (lngFile) {
    LngFileName = lngFile->FileName();
    LoadBusTexts([&](const std::string& key, const std::string& builtIn) {
      return lngFile->ReadString(section, key, builtIn);
    });
    for (const auto& d : DeviceSnapshot()) d->ReadLanguage(*lngFile, d->DevFamily);
  }
  if (LogAbove(0)) WriteLog("Leave Socket.LoadLanguage");
}

// ---------------------------------------------------------------- line

void TNexComSocket::SetBaudRate(TBaudrate value) {
  // A transfer switches the rate while other threads read it.
  std::lock_guard<TPadlock> lock(CriticalSection);
  TNexComPort::SetBaudRate(value);
}

uint32_t TNexComSocket::BaudRateBps() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return BaudrateValue(BaudRate());
}

void TNexComSocket::SetDriverLine(bool transmit) {
  const TDriverMode mode = DriverMode;
  if (mode == dmNone || !Open() || LineLost()) return;
  // The receive thread and the transfers switch the lines.
  std::lock_guard<TPadlock> lock(CriticalSection);
  try {
    switch (mode) {
      case dmNone: break;
      case dmRTS: SetRTS(transmit); break;
      case dmDTR: SetDTR(transmit); break;
      case dmRTSnDTR:
        SetRTS(transmit);
        SetDTR(!transmit);
        break;
      case dmRTSon: SetRTS(true); break;
      case dmRTSDTRon:
        SetDTR(true);
        SetRTS(true);
        break;
      case dmRTSonDTRoff:
        SetRTS(true);
        SetDTR(false);
        break;
    }
  } catch (const EComError&) {
    // A line that has just gone, before its receive thread has told so, has
    // nothing to switch: the port refuses everything then.
    uint32_t mask = 0;
    if (!CommOps.GetCommMask(ComHandle(), &mask)) return;
    throw;
  }
}

uint32_t TNexComSocket::CharsToMs(uint32_t n) const {
  return ::CharsToMs(n, CharTime());
}

// ---------------------------------------------------------------- threads

std::shared_ptr<TDispatchThread> TNexComSocket::DispatchThreadRef() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return dispatchThread_;
}

std::shared_ptr<TBurstDispatchThread> TNexComSocket::BurstThreadRef() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return burstThread_;
}

std::shared_ptr<TTransferThread> TNexComSocket::CurrentTransfer() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return currentTransfer_;
}

void TNexComSocket::SetCurrentTransfer(std::shared_ptr<TTransferThread> t) {
  std::lock_guard<TPadlock> lock(CriticalSection);
  currentTransfer_ = std::move(t);
}

int TNexComSocket::TransferThreadCount() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(CriticalSection));
  return static_cast<int>(transferThreads_.size());
}

TNexComSocket::TCounters TNexComSocket::Counters() const {
  auto& self = const_cast<TNexComSocket&>(*this);
  std::lock_guard<TPadlock> lock(self.CriticalSection);
  TCounters c;
  c.ThreadListCount = self.ThreadList.Count();
  c.TransferThreadCount = static_cast<int>(transferThreads_.size());
  for (const auto& t : transferThreads_) c.ActiveTransferThreads += t->InUse ? 1 : 0;
  c.FrameMsgCount = static_cast<int>(framePool_.size());
  for (const auto& f : framePool_) c.ActiveFrameMsgCount += f->Free ? 0 : 1;
  c.UnreleasedFrameMsgCount = FailedReleaseCount;
  c.TransferCount = TransferCount;
  c.TransferRepeats = RetryCount;
  c.BurstDispatchCount = BurstFrameCount;
  return c;
}

void TNexComSocket::ForgetDispatchThread(const TDispatchThread* t) {
  std::lock_guard<TPadlock> lock(CriticalSection);
  if (dispatchThread_.get() == t) dispatchThread_.reset();
}

void TNexComSocket::ForgetBurstThread(const TBurstDispatchThread* t) {
  std::lock_guard<TPadlock> lock(CriticalSection);
  if (burstThread_.get() == t) burstThread_.reset();
}

void TNexComSocket::RemoveTransferThread(const TTransferThread* t) {
  std::lock_guard<TPadlock> lock(CriticalSection);
  for (auto it = transferThreads_.begin(); it != transferThreads_.end(); ++it)
    if (it->get() == t) {
      transferThreads_.erase(it);
      break;
    }
  if (currentTransfer_.get() == t) currentTransfer_.reset();
}
