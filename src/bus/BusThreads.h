#pragma once
// Action threads of a bus master: the cyclic poll, the scan, background setup
// writes and the unit-code propagation. Each runs one action step after
// another; steps of different action threads of a line never overlap (they
// take turns at the line's BlockAccessCtrl gate) and send their commands
// through SendCommand.
//
// The bus master's Scan, SetScan, PollDynamicData, SetPollDynamicData,
// SetDeviceUnitCodes and DispatchWriteSetupActive are defined in
// BusThreads.cpp, next to the threads they drive.

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <string>

#include "bus/BusTypes.h"
#include "serial/ThreadAccess.h"

class TNexComSocket;
class TNexCustomDevice;

class TBlockThread : public TNexThread {
public:
  // One action step; true when the action is finished.
  using TAction = std::function<bool()>;

  // Builds T(args...), registers it with its bus master and starts it unless
  // createSuspended. T's constructor takes the bus master first.
  template <class T, class... A>
  static std::shared_ptr<T> Create(bool createSuspended, A&&... args) {
    auto t = std::make_shared<T>(std::forward<A>(args)...);
    t->Register();
    if (!createSuspended) t->Start();
    return t;
  }

  // An empty action raises "ExecuteAction=nil".
  TBlockThread(TNexComSocket* socket, TAction action, std::string name);
  ~TBlockThread() override;

  // Stops the thread and abandons the transfer it is waiting for.
  void Kill() override;

  TNexComSocket* const Socket;
  const std::string Name;
  std::atomic<bool> Result{false};
  std::atomic<bool> Killed{false};
  // Run on the UI thread after every step.
  std::function<void(TBlockThread*)> OnFinished;

protected:
  void Execute() override;
  // Runs on the worker when Execute is over; the last thing it does with the
  // bus master is to unregister, after which the bus master may be freed.
  void DoTerminate() override;
  // What a subclass must do before it is unregistered (forget itself in the
  // bus master, signal its done event).
  virtual void Leaving() {}
  void SetAction(TAction action);
  // Writes a log line when the line's log level is above `above`. A line that
  // has to be put together is given as a function, built only then.
  void Log(int above, const char* text) const;
  template <std::invocable F>
  void Log(int above, F&& text) const {
    if (LogAbove(above)) WriteLog(text());
  }
  bool LogAbove(int above) const;
  void WriteLog(const std::string& text) const;

private:
  void Register();

  TAction action_;
};

// Polls the initialised devices one after another until it is stopped.
class TPollThread : public TBlockThread {
public:
  explicit TPollThread(TNexComSocket* socket);
  int PollIndex() const { return pollIndex_; }

protected:
  void Leaving() override;

private:
  bool PollStep();
  std::atomic<int> pollIndex_{-1};
  int idleSteps_ = 0;
};

// Finds and identifies the devices of a line (see TScanMode).
class TScanThread : public TBlockThread {
public:
  TScanThread(TNexComSocket* socket, TOnScanStatus onScanStatus, TScanMode mode);

  const TScanMode Mode;
  int DevIdx() const { return devIdx_; }
  int PollIdx() const { return pollIdx_; }
  // A connect attempt that keeps failing with something other than a
  // transfer error is given up after this many tries.
  static constexpr int MaxConnectAttempts = 3;

protected:
  void Leaving() override;

private:
  bool ScanStep();
  bool ScanDevice();
  void SetStatus(TScanStatus status, int devIdx, int pollIdx);

  std::atomic<int> devIdx_{0};
  std::atomic<int> pollIdx_{0};
  TScanStatus lastStatus_ = ScanDevCheck;
  int lastDevIdx_ = 0;
  int lastPollIdx_ = 0;
  TOnScanStatus onScanStatus_;
};

// Writes a device's setup in the background. The action is the family's; an
// action that raises ends the thread (the error is reported once).
class TWriteSetupThread : public TBlockThread {
public:
  TWriteSetupThread(std::shared_ptr<TNexCustomDevice> device, TAction action);

  // Creates the writer for device and starts it unless createSuspended.
  static std::shared_ptr<TWriteSetupThread> Launch(std::shared_ptr<TNexCustomDevice> device, bool createSuspended,
                                                   TAction action);

  TNexCustomDevice* Device() const { return device_.get(); }

protected:
  void Leaving() override;

private:
  std::shared_ptr<TNexCustomDevice> device_;
};

// The name of a setup writer: "WrSetup" + counter + " " (counter 0..9 per line).
std::string NextWriteSetupName(TNexComSocket* socket);

// Stops every action thread of the line, last started first, and waits for
// each (UI thread). A line being closed does this before it stops the
// transfer and receive threads, so that no action starts a transfer on a
// line that can no longer carry it.
void StopActionThreads(TNexComSocket* socket);
