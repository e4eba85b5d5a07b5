#include "views/SourceChoosers.h"

#include <QComboBox>
#include <QSignalBlocker>

void FillChooser(QComboBox* box, const std::vector<std::string>& items, int selected) {
  const QSignalBlocker block(box);
  box->clear();
  for (const std::string& s : items)
    box->addItem(QString::fromStdString(s));
  box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : -1);
}
