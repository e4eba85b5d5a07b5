#pragma once

#include <filesystem>
#include <string>

// Shows help pages in the desktop's web browser. The page is handed over as
// a file URL through the desktop services, never through a shell.
class TDesktopHelpViewer {
public:
  explicit TDesktopHelpViewer(std::filesystem::path helpFile = {}) : FHelpFile(std::move(helpFile)) {}

  // False when the topic's page does not exist or could not be opened.
  bool ShowTopic(const std::string& topic) const;

private:
  std::filesystem::path FHelpFile;
};
