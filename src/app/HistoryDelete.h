#pragma once
// Deleting configuration files from the recent list, with the device setup
// files that belong to them.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// True when file is a device setup file: its header carries the
// identification "<family>-Device Structure File" + chars 26 and 0 with a
// family code, version 1, and blocks that the file holds in full.
bool IsDeviceSetupFile(const std::filesystem::path& file);

class THistoryDelete {
public:
  // recent: the recent configuration files; dataPath: the program's data
  // folder.
  THistoryDelete(std::vector<std::string> recent, std::filesystem::path dataPath);

  const std::vector<std::string>& Entries() const { return entries_; }

  // Called with the file name when a configuration file cannot be deleted;
  // its entry then stays in the list and its device setup files stay too.
  std::function<void(const std::string& file)> OnCantDelete;

  // Deletes the entries at the given indexes, from the last to the first:
  // the configuration file, then in its device setup folder ("DevSetupPath"
  // of "ComSocket1") every device setup file, then the folder when it is
  // empty. A device setup folder is only touched when it lies below the
  // configuration's folder or the data folder and is neither the
  // configuration's folder nor holds it, so that a configuration file cannot
  // steer the deletion elsewhere. Deleted entries leave the list.
  void Delete(std::vector<size_t> selected);

private:
  void DeleteDeviceSetups(const std::filesystem::path& cfgFile, const std::string& devSetupPath);

  std::vector<std::string> entries_;
  std::filesystem::path dataPath_;
};
