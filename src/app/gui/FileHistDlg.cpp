#include "app/gui/FileHistDlg.h"

#include "app/gui/LngTexts.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString ChooseWithQt(QWidget* parent, const QString& title, const QString& dir) {
  QFileDialog dlg(parent, title, dir, "Config File (*.cfg);;all files (*.*)");
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setDefaultSuffix("cfg");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

}  // namespace

TFileHistDlg::TFileHistDlg(QWidget* parent)
    : TIniLngDialog("FileHistDlg", "Load Configuration File from History", parent), chooser_(ChooseWithQt) {
  list_ = new QListWidget(this);
  list_->setObjectName("lbHistory");
  status_ = new QLabel(this);
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* browse = new QPushButton("Browse...", this);
  browse->setObjectName("BrowseBtn");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");

  auto take = [this] {
    if (QListWidgetItem* item = list_->currentItem()) {
      fileName_ = item->text().toStdString();
      accept();
    }
  };
  connect(ok, &QPushButton::clicked, this, take);
  connect(list_, &QListWidget::itemDoubleClicked, this, take);
  connect(list_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { status_->setText(item ? item->text() : QString()); });
  connect(browse, &QPushButton::clicked, this, [this] {
    if (Browse()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(browse);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  layout->addWidget(status_);
  resize(560, 320);
}

bool TFileHistDlg::Execute(const std::vector<std::string>& recent) {
  if (recent.size() <= 1) return Browse();
  list_->clear();
  for (const std::string& f : recent) list_->addItem(QString::fromStdString(f));
  list_->setCurrentRow(0);
  fileName_.clear();
  const bool confirmed = exec() == QDialog::Accepted;
  if (fileName_.empty()) fileName_ = recent.front();
  return confirmed;
}

bool TFileHistDlg::Browse() {
  const QString title = LngText(LngFile(), objectName(), "OpenCfgTitle", "Load Configuration File");
  const QString chosen = chooser_(this, title, initialDir_);
  if (chosen.isEmpty()) return false;
  fileName_ = chosen.toStdString();
  return true;
}

QString TFileHistDlg::StatusText() const { return status_->text(); }
