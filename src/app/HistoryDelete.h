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

// The folder of a configuration's own device setup files: its name without
// extension + "_devices", beside it (as saving names it).
std::filesystem::path OwnSetupFolder(const std::filesystem::path& cfgFile);

class THistoryDelete {
public:
  // recent: the recent configuration files; inUse: the device setup folders
  // of the configuration that is loaded (never deleted).
  THistoryDelete(std::vector<std::string> recent, std::vector<std::string> inUse = {});

  const std::vector<std::string>& Entries() const { return entries_; }

  // Called with the file name when a configuration file cannot be deleted;
  // its entry then stays in the list and its device setup files stay too.
  std::function<void(const std::string& file)> OnCantDelete;

  // What Delete(selected) removes, in its order: each configuration file,
  // each followed by its device setup folder when that goes too.
  std::vector<std::string> WhatGoes(std::vector<size_t> selected) const;

  // Deletes the entries at the given indexes, from the last to the first:
  // the configuration file, then in its own setup folder (OwnSetupFolder)
  // every device setup file, then the folder when it is empty. The folder is
  // left alone when the loaded configuration or another entry of the list
  // names it ("DevSetupPath" of "ComSocket1"): a copied configuration still
  // names its original's folder. Deleted entries leave the list.
  void Delete(std::vector<size_t> selected);

private:
  // The setup folder that goes with entry i, or empty when it stays.
  std::filesystem::path FolderToDelete(const std::vector<std::string>& entries, size_t i) const;

  std::vector<std::string> entries_;
  std::vector<std::string> inUse_;
};
