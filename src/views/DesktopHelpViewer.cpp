#include "views/DesktopHelpViewer.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "views/HelpTopic.h"

bool TDesktopHelpViewer::ShowTopic(const std::string& topic) const {
  const std::filesystem::path page = HelpTopicPage(FHelpFile, topic);
  std::error_code ec;
  if (page.empty() || !std::filesystem::is_regular_file(page, ec))
    return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}
