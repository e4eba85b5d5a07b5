#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/AlarmColors.h"

class TIniFile;
class TNexComSocket;
class TTrackList;

// What view windows need from the main window that holds them. The main
// window implements it; tests supply their own.
class TViewHost {
public:
  virtual ~TViewHost() = default;

  // The access check of the main window's commands (rights of AccessLock.h:
  // arViews for view changes, arSensorSetup for an instrument's setup).
  virtual bool CheckAccess(std::uint8_t right) = 0;
  // Shows a topic of the application's help ("4853").
  virtual void ShowHelpTopic(const std::string& topic) = 0;

  // The configuration's track lists, in order; new views bind the first.
  virtual std::vector<TTrackList*> TrackLists() const = 0;
  virtual const TAlarmColors& AlarmColors() const = 0;
  // The language file (nullptr: built-in texts).
  virtual const TIniFile* LanguageFile() const = 0;

  // Where record lists put files given without a folder.
  virtual std::string RecordingsFolder() const { return {}; }
  // A file name read from a configuration, kept inside the data folder: one
  // outside it becomes the same name in the recordings folder.
  virtual std::string ConfinedFileName(const std::string& stored) const { return stored; }

  // A line for the program log (a record list's file that cannot be written).
  virtual void WriteLog(const std::string&) {}

  // The configuration's lines, in order.
  virtual std::vector<TNexComSocket*> Lines() const { return {}; }
  // The data folder (logs) and its folder for pictures.
  virtual std::string DataFolder() const { return {}; }
  virtual std::string ImagesFolder() const { return {}; }
  // The program's settings file (nullptr: none), for what a window keeps
  // beyond a configuration (the last folder a picture was saved in).
  virtual TIniFile* SettingsFile() const { return nullptr; }

  // A track list by component name (case ignored), or nullptr.
  TTrackList* FindTrackList(const std::string& name) const;
};
