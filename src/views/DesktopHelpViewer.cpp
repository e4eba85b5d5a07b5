#include "views/DesktopHelpViewer.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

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
