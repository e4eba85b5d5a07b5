#include "views/DesktopHelpViewer.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "app/Language.h"
#include "views/HelpTopic.h"

std::filesystem::path TDesktopHelpViewer::Page(const std::string& topic) const {
  return HelpTopicPage(FHelpFile, topic);
}

TDesktopHelpViewer::TResult TDesktopHelpViewer::ShowTopic(const std::string& topic) const {
  const std::filesystem::path page = Page(topic);
  std::error_code ec;
  if (page.empty() || !std::filesystem::is_regular_file(page, ec))
    return TResult::Missing;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string()))) ? TResult::Shown
                                                                                                : TResult::NotOpened;
}

bool TDesktopHelpViewer::ShowTopicOrTell(const std::string& topic, const TIniFile* lng) const {
  const TResult result = ShowTopic(topic);
  if (result == TResult::Shown) return true;
  const std::string page = Page(topic).string();
  if (result == TResult::Missing)
    ShowMessage(lng, "HelpPageMissing", "The help page # is missing.", mbOK, "Warning", page);
  else
    ShowMessage(lng, "HelpPageNotOpened", "No program could show the help page #.", mbOK, "Warning", page);
  return false;
}
