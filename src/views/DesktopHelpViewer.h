#pragma once

#include <filesystem>
#include <string>

class TIniFile;

// Shows help pages in the desktop's web browser. The page is handed over as
// a file URL through the desktop services, never through a shell.
class TDesktopHelpViewer {
public:
  explicit TDesktopHelpViewer(std::filesystem::path helpFile = {}) : FHelpFile(std::move(helpFile)) {}

  // The topic's page (HelpTopicPage); empty for a topic without one.
  std::filesystem::path Page(const std::string& topic) const;
  enum class TResult { Shown, Missing, NotOpened };
  TResult ShowTopic(const std::string& topic) const;
  // Shows the page, or tells the operator (language texts of lng) why it was
  // not shown; true when shown.
  bool ShowTopicOrTell(const std::string& topic, const TIniFile* lng) const;

private:
  std::filesystem::path FHelpFile;
};
