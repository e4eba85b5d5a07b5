#pragma once
// Serves the calls that workers queue for the UI thread (runOnUiThread) from
// the Qt event loop.

// Marks the calling thread, which must be the thread of the application
// object, as the UI thread and lets its event loop run the queued calls as
// soon as a worker queues one; its blocking waits paint and run timers.
// Call once the application object exists; calling it again does nothing
// more.
void installQtUiDispatcher();
