#pragma once

// Has a view's queued work done once on the user-interface thread, however
// often it is asked before that happens: a burst of new data costs one
// drawing pass. The toolkit's queued call in the program, a hand-fired one
// in tests.
class TDrainScheduler {
public:
  virtual ~TDrainScheduler() = default;
  // Asks for one drain; a request while one is pending changes nothing.
  virtual void Request() = 0;
};
