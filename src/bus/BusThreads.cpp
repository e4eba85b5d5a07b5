#include "bus/BusThreads.h"

#include <sstream>

#include "bus/BusTexts.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"

namespace {

// A poll cycle that sent nothing (no device initialised, line closed, burst
// mode) waits this long before the next one instead of spinning.
constexpr uint32_t PollIdleMs = 50;

std::string pointerText(const void* p) {
  std::ostringstream s;
  s << reinterpret_cast<uintptr_t>(p);
  return s.str();
}

// What the line does when a scan is over: groups, views, statistics and the
// full-duplex flag follow the devices now on the line.
void afterScan(TNexComSocket* socket) {
  socket->BuildDynGroupList();
  if (TTrackList* list = socket->TrackList()) list->NotifyViewUpdate();
  socket->ResetStatistics();
  const auto devices = socket->DeviceSnapshot();
  bool full = !devices.empty();
  for (const auto& d : devices) full = full && d->SupportsFullDuplex();
  socket->FullDuplex = full;
}

}  // namespace

// ---------------------------------------------------------------- TBlockThread

TBlockThread::TBlockThread(TNexComSocket* socket, TAction action, std::string name)
    : Socket(socket), Name(std::move(name)), action_(std::move(action)) {
  if (!action_) throw std::invalid_argument("ExecuteAction=nil");
}

TBlockThread::~TBlockThread() = default;

void TBlockThread::SetAction(TAction action) { action_ = std::move(action); }

void TBlockThread::Log(int above, const char* text) const {
  if (LogAbove(above)) WriteLog(text);
}

bool TBlockThread::LogAbove(int above) const { return Socket->LogLevel() > above; }

void TBlockThread::WriteLog(const std::string& text) const { Socket->WriteLog(text); }

void TBlockThread::Register() {
  Log(8, [&] { return Name + " created"; });
  Socket->ThreadList.AddItem(Name, shared_from_this());
}

void TBlockThread::Kill() {
  Log(8, [&] { return "Kill " + Name; });
  Killed = true;
  // Stopped first, so that no new transfer is granted to it, then the one it
  // waits for is abandoned; only then wait for the end.
  Terminate();
  KillEvent.Set();
  Socket->AbortTransfersOf(ThreadID());
  TNexThread::Kill();
}

void TBlockThread::Execute() {
  bool terminate = false;
  do {
    const int r = WaitForAny({&KillEvent, &Socket->AccessControl.FreeEvent(), &Socket->BlockAccessCtrl.FreeEvent()},
                             INFINITE_WAIT);
    if (r <= 0) {
      Log(8, "KillEvent");
      terminate = true;
      break;
    }
    Socket->BlockAccessCtrl.Access(true);
    Log(8, "entering ExecuteAction");
    bool result = false;
    try {
      result = action_();
    } catch (...) {
      // A step that raised is not repeated: it would raise again.
      HandleException(std::current_exception());
      terminate = true;
    }
    Result = result;
    Log(8, [&] { return std::string("left ExecuteAction, result: ") + (result ? "1" : "0"); });
    Socket->BlockAccessCtrl.Access(false);
    if (OnFinished) RunOnUiThread(this, [this] { OnFinished(this); });
    // Nothing more can be done on a line that has gone.
  } while (!terminate && !Result && !Terminated() && !Socket->LineLost());
  Log(8, "leave Execute");
}

void TBlockThread::DoTerminate() {
  try {
    Leaving();
  } catch (...) {
  }
  Log(8, "Destroy");
  // The last touch of the bus master: once the registry is empty it may go.
  Socket->ThreadList.DeleteID(ThreadID());
}

// ---------------------------------------------------------------- TPollThread

TPollThread::TPollThread(TNexComSocket* socket) : TBlockThread(socket, [this] { return PollStep(); }, "PollThrd ") {}

bool TPollThread::PollStep() {
  const int count = Socket->DeviceCount();
  const int transfersBefore = Socket->TransferCount;
  if (count > 0 && !Terminated()) {
    int index = pollIndex_ + 1;
    if (index >= count) index = 0;
    pollIndex_ = index;
    Log(8, [&] { return "Device " + std::to_string(index); });
    if (auto device = Socket->DeviceRef(index); device && device->Initialized()) {
      try {
        device->RequestDynamicData();
      } catch (const ETransferError&) {
        Log(0, [&] { return "Polling failed! Device" + std::to_string(index); });
      } catch (...) {
        HandleException(std::current_exception());
      }
    }
    Log(8, [&] { return "Ready " + std::to_string(index); });
  }
  if (Socket->TransferCount == transfersBefore) {
    // Nothing went out: no spinning while there is nothing to poll.
    if (++idleSteps_ >= std::max(count, 1)) {
      idleSteps_ = 0;
      WaitFor(KillEvent, PollIdleMs);
    }
  } else {
    idleSteps_ = 0;
  }
  return false;
}

void TPollThread::Leaving() {
  {
    std::lock_guard<TPadlock> lock(Socket->PortLock());
    if (Socket->PollThread.get() == this) Socket->PollThread.reset();
  }
  Socket->PollDone.Set();
}

// ---------------------------------------------------------------- TScanThread

TScanThread::TScanThread(TNexComSocket* socket, TOnScanStatus onScanStatus, TScanMode mode)
    : TBlockThread(socket, [this] { return ScanStep(); }, "ScanThrd "),
      Mode(mode),
      onScanStatus_(std::move(onScanStatus)) {
  if (Mode == smFindFirst || Mode == smFindAll) {
    Socket->SetDeviceCount(0);
    Socket->SetDeviceCount(1);
  }
}

void TScanThread::SetStatus(TScanStatus status, int devIdx, int pollIdx) {
  lastStatus_ = status;
  lastDevIdx_ = devIdx;
  lastPollIdx_ = pollIdx;
  Log(7, [&] { return "SetStatus: " + ScanStatusText(status) + " DevIdx:" + std::to_string(devIdx); });
  Socket->Notify([&] {
    Log(7, [&] { return ScanStatusText(status) + " DevIdx:" + std::to_string(devIdx); });
    if (status == ScanReady) afterScan(Socket);
    if (onScanStatus_) onScanStatus_(Socket, status, devIdx, pollIdx);
  });
}

bool TScanThread::ScanDevice() {
  const int di = devIdx_;
  auto device = Socket->DeviceRef(di);
  if (!device) return false;
  if (Mode == smFindFirst || Mode == smFindAll) device->SetDevAddrNo(pollIdx_);
  Log(8, [&] {
    return "Scan Start Device " + std::to_string(di) + " DevAddrNo:" + std::to_string(device->DevAddrNo());
  });
  SetStatus(ScanDevCheck, di, pollIdx_);
  for (int failures = 0; !Terminated();) {
    try {
      device->SetConnected(true);
      break;
    } catch (const ETransferError&) {
      if (Terminated() || !device->NextScanBaudRate()) throw;
      SetStatus(ScanDevCheck, di, pollIdx_);
    } catch (...) {
      HandleException(std::current_exception());
      // A fault that is no silence on the line would repeat for ever.
      if (++failures >= MaxConnectAttempts) break;
    }
  }
  // Stopped: a transfer refused to a stopped thread raises nothing, so the
  // setup would seem read when it was not.
  if (Terminated()) return device->Connected();
  if (device->Connected()) SetStatus(ScanDevFound, di, pollIdx_);
  device->SetInitialized(device->Connected());
  device->SetupChanged = false;
  if (device->Initialized()) SetStatus(ScanDevFound, di, pollIdx_);
  return device->Connected();
}

bool TScanThread::ScanStep() {
  bool finished = Socket->DeviceCount() == 0 || devIdx_ >= Socket->DeviceCount();
  if (!finished) {
    try {
      if (!ScanDevice() && Socket->ReplacedDevice()) {
        // The placeholder learnt its family and was replaced: scan the new object.
        Log(8, "Scan Device changed");
        Socket->Notify([this] { Socket->FreeReplacedDevice(); });
        ScanDevice();
      }
    } catch (const ETransferError&) {
      if (auto device = Socket->DeviceRef(devIdx_)) {
        try {
          device->SetConnected(false);
        } catch (...) {
        }
      }
      Log(8, "Scan Device disconnected");
    } catch (...) {
      HandleException(std::current_exception());
    }
    if (Terminated()) return true;

    switch (Mode) {
      case smFindFirst:
      case smFindAll: {
        ++pollIdx_;
        if (pollIdx_ > Socket->MaxScanIdx || devIdx_ > Socket->MaxScanIdx) {
          finished = true;
        } else if (auto device = Socket->DeviceRef(devIdx_); device && device->Initialized()) {
          if (Mode == smFindFirst) {
            finished = true;
          } else {
            Socket->Notify([this] { Socket->CreateNewDevice(); });
            devIdx_ = Socket->DeviceCount() - 1;
          }
        }
        break;
      }
      default:
        ++devIdx_;
        finished = devIdx_ >= Socket->DeviceCount();
        break;
    }
  }
  // Nothing more answers on a line that has gone: the scan ends (and says
  // so), removing no device, since those not reached were never asked.
  const bool lost = Socket->LineLost();
  if (lost) finished = true;
  if (finished) {
    if (Mode != smScanDefined && !lost) Socket->Notify([this] { Socket->DestroyUninitializedDevices(); });
    SetStatus(ScanReady, Socket->DeviceCount() - 1, pollIdx_);
  }
  return finished;
}

void TScanThread::Leaving() {
  {
    std::lock_guard<TPadlock> lock(Socket->PortLock());
    if (Socket->ScanThread.get() == this) Socket->ScanThread.reset();
  }
  Socket->ScanDone.Set();
}

// ---------------------------------------------------------------- TWriteSetupThread

std::string NextWriteSetupName(TNexComSocket* socket) {
  std::lock_guard<TPadlock> lock(socket->PortLock());
  socket->WriteSetupCounter = (socket->WriteSetupCounter + 1) % 10;
  return "WrSetup" + std::to_string(socket->WriteSetupCounter) + " ";
}

TWriteSetupThread::TWriteSetupThread(std::shared_ptr<TNexCustomDevice> device, TAction action)
    : TBlockThread(device->ComSocket(), std::move(action), NextWriteSetupName(device->ComSocket())),
      device_(std::move(device)) {
  Log(7, [&] { return "Create  " + Name + " for " + device_->Caption(); });
  ++device_->ActiveSetupWriters;
  Socket->DispatchWriteSetupActive();
}

std::shared_ptr<TWriteSetupThread> TWriteSetupThread::Launch(std::shared_ptr<TNexCustomDevice> device,
                                                             bool createSuspended, TAction action) {
  return TBlockThread::Create<TWriteSetupThread>(createSuspended, std::move(device), std::move(action));
}

void TWriteSetupThread::Leaving() {
  Log(7, [&] { return "WriteSetupThread.Destroy " + device_->Caption(); });
  int n = device_->ActiveSetupWriters;
  while (n > 0 && !device_->ActiveSetupWriters.compare_exchange_weak(n, n - 1)) {
  }
  Socket->DispatchWriteSetupActive();
  device_.reset();
}

void StopActionThreads(TNexComSocket* socket) {
  std::vector<std::shared_ptr<TBlockThread>> threads;
  {
    std::lock_guard<TPadlock> lock(socket->PortLock());
    for (int i = socket->ThreadList.Count() - 1; i >= 0; --i)
      if (auto t = std::dynamic_pointer_cast<TBlockThread>(socket->ThreadList.Thread(i))) threads.push_back(t);
  }
  for (auto& t : threads) t->Kill();
}

// ---------------------------------------------------------------- the bus master's side

TScanMode TNexComSocket::Scan() const {
  std::lock_guard<TPadlock> lock(const_cast<TNexComSocket*>(this)->PortLock());
  return ScanThread ? static_cast<TScanThread*>(ScanThread.get())->Mode : smScanOff;
}

bool TNexComSocket::PollDynamicData() const {
  std::lock_guard<TPadlock> lock(const_cast<TNexComSocket*>(this)->PortLock());
  return PollThread != nullptr;
}

namespace {

// Stops a poll or scan thread and waits for its done event.
void stopActionThread(TNexComSocket* socket, std::shared_ptr<TNexThread>& slot, TWin32Event& done,
                      const std::string& what) {
  socket->CheckMainThread("Kill " + what);
  std::shared_ptr<TNexThread> t;
  {
    std::lock_guard<TPadlock> lock(socket->PortLock());
    t = slot;
  }
  if (!t) return;
  t->Kill();
  if (socket->LogLevel() > 7) socket->WriteLog("Wait for " + what + "=nil. " + what + "=" + pointerText(t.get()));
  WaitForAny({&done}, TNexThread::KillWaitMs);
  const void* left;
  {
    std::lock_guard<TPadlock> lock(socket->PortLock());
    left = slot.get();
  }
  if (socket->LogLevel() > 7) socket->WriteLog("Kill " + what + " done. " + what + "=" + pointerText(left));
}

}  // namespace

void TNexComSocket::SetScan(TScanMode mode) {
  if (mode == Scan()) return;
  stopActionThread(this, ScanThread, ScanDone, "ScanThread");
  if (mode != smScanOff) {
    ScanDone.Reset();
    auto t = TBlockThread::Create<TScanThread>(true, this, OnScanStatus, mode);
    {
      std::lock_guard<TPadlock> lock(PortLock());
      ScanThread = t;
    }
    t->Start();
    return;
  }
  if (!LineLost()) DestroyUninitializedDevices();
  afterScan(this);
  if (OnScanStatus) OnScanStatus(this, ScanReady, DeviceCount(), DeviceCount());
}

void TNexComSocket::SetPollDynamicData(bool value) {
  if (value == PollDynamicData()) return;
  if (!value) {
    stopActionThread(this, PollThread, PollDone, "PollThread");
    return;
  }
  if (TTrackList* list = TrackList()) list->SetStartTime(DateTimeNow());
  PollDone.Reset();
  auto t = TBlockThread::Create<TPollThread>(true, this);
  {
    std::lock_guard<TPadlock> lock(PortLock());
    PollThread = t;
  }
  t->Start();
}

void TNexComSocket::SetDeviceUnitCodes(int code) {
  std::lock_guard<TPadlock> lock(PortLock());
  bool active = false;
  for (int i = 0; i < ThreadList.Count(); ++i) active = active || ThreadList.Name(i) == "UnitCode ";
  if (LogLevel() > 8)
    WriteLog("SetDeviceUnitCodes:" + std::to_string(code) + " active:" + (active ? "1" : "0"));
  if (active) return;
  int differing = 0;
  for (const auto& d : DeviceSnapshot())
    if (d->Initialized() && d->GetUnitCode() != code) ++differing;
  if (differing > 0) {
    UnitCodeToApply = code;
    TBlockThread::Create<TBlockThread>(false, this, [this] {
      const bool progress = OnProgress && OnProgressInit;
      const auto devices = DeviceSnapshot();
      const int unit = UnitCodeToApply;
      if (progress) Notify([&] { OnProgressInit(this, BusText("ChangeUnitCodes"), static_cast<int>(devices.size())); });
      for (size_t i = 0; i < devices.size(); ++i) {
        if (LogLevel() > 8) WriteLog("SetUnitCode of Device " + std::to_string(i));
        // Devices that did not answer or already use the unit are left alone;
        // one that fails (reported by its transfer) does not keep the unit
        // from the others.
        try {
          if (devices[i]->Initialized() && devices[i]->GetUnitCode() != unit) devices[i]->SetUnitCode(unit);
        } catch (const ETransferError&) {
          if (LogLevel() > 0) WriteLog("SetUnitCode failed! Device " + std::to_string(i));
        }
        if (progress) Notify([&] { OnProgress(this, static_cast<int>(i)); });
      }
      if (progress) Notify([&] { OnProgressInit(this, "", 0); });
      return true;
    }, "UnitCode ");
  }
  if (LogLevel() > 8) WriteLog("leaving SetDeviceUnitCodes");
}

void TNexComSocket::DispatchWriteSetupActive() {
  bool active = false;
  for (const auto& d : DeviceSnapshot()) active = active || d->ActiveSetupWriters > 0;
  bool report;
  {
    std::lock_guard<TPadlock> lock(PortLock());
    report = OnWriteSetupActive && active != WriteSetupActive;
    if (LogLevel() > 9)
      WriteLog(std::string("DispatchWriteSetupActive ") + (active ? "1" : "0") + "   assigned:" +
               (OnWriteSetupActive ? "1" : "0") + "   value<>WriteSetupActive:" +
               (active != WriteSetupActive ? "1" : "0"));
    if (report) WriteSetupActive = active;
  }
  if (!report) return;
  if (LogLevel() > 9) WriteLog(std::string("DispatchWriteSetupActive Synchronize ") + (active ? "1" : "0"));
  Notify([this, active] {
    if (LogLevel() > 7) WriteLog(std::string("WriteSetupActiveNotification ") + (active ? "1" : "0"));
    if (OnWriteSetupActive) OnWriteSetupActive(this, active);
  });
}
