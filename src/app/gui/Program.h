#pragma once
// The program around its main window: the process-wide set-up (number and
// date formats, the UI-thread dispatcher, message boxes, the instrument
// families), the main window with the windows that live as long as it, and
// a clean close when the session ends the process (SIGTERM, SIGINT).
// Needs the application object.

#include <memory>
#include <string>
#include <vector>

#include "app/Folders.h"

class QSocketNotifier;
class TMainForm;

// Registers the instrument families the program knows (once per process).
void RegisterProgramFamilies();

class TProgram {
public:
  // args: the command line without the program name.
  TProgram(TFolders folders, std::vector<std::string> args);
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  TMainForm& MainForm() { return *form_; }
  // Shows the main window; its first activation loads the configuration.
  void Show();

private:
  std::unique_ptr<TMainForm> form_;
  QSocketNotifier* signals_ = nullptr;
};
