#pragma once
// The user-interface thread dispatcher.
//
// Workers never touch windows, tracks or devices' user data directly: they ask
// the UI thread to run a call and block until it has run. The UI thread serves
// queued calls from its event loop (the Qt build wakes it through the wake
// hook) and from every blocking wait it makes, so a worker waiting for the UI
// thread can never deadlock a UI thread waiting for that worker.

#include <functional>

// Marks the calling thread as the UI thread. The first thread that uses the
// dispatcher is taken as the UI thread if none was set.
void setUiThread();
bool isUiThread();

// Runs fn on the UI thread and returns when it has run. On the UI thread it
// runs at once. An exception thrown by fn is rethrown in the caller.
void runOnUiThread(const std::function<void()>& fn);

// Runs every call queued so far (UI thread only). Returns how many ran.
int serviceCalls();

// A file descriptor that is readable while calls are queued; waits on the UI
// thread sleep on it.
int uiCallFd();

// Makes uiCallFd readable without queuing a call: ends a wait of the UI
// thread so that it looks at its events again.
void wakeUiThread();

// Called (from the worker's thread) whenever a call is queued; the Qt build
// uses it to wake its event loop. Pass an empty function to remove it.
void setUiWakeHook(std::function<void()> hook);

// Run by the UI thread's blocking waits every UiWaitHookMs while they sleep
// (UI thread only; empty: none). The Qt build paints and runs its timers
// there, so that windows keep updating while the UI thread waits for a
// transfer. A wait made inside the hook does not run it again.
constexpr int UiWaitHookMs = 10;
void setUiWaitHook(std::function<void()> hook);
// Milliseconds until the hook is due (0: now), or -1 when there is none to
// run (none set, or running already).
int uiWaitHookDueInMs();
void runUiWaitHook();
// Whether the UI thread is inside the hook, that is inside a wait.
bool insideUiWaitHook();
