#include "app/gui/HistoryDeleteDlg.h"

#include "app/HistoryDelete.h"
#include "app/gui/LngTexts.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

THistoryDeleteDlg::THistoryDeleteDlg(QWidget* parent)
    : TIniLngDialog("HistoryDeleteDlg", "Delete Configuration Files", parent) {
  list_ = new QListWidget(this);
  list_->setObjectName("lbFiles");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* del = new QPushButton("Delete", this);
  del->setObjectName("DeleteBtn");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("CloseBtn");
  close->setDefault(true);
  connect(del, &QPushButton::clicked, this, &THistoryDeleteDlg::DeleteSelected);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(del);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  resize(560, 320);
}

THistoryDeleteDlg::~THistoryDeleteDlg() = default;

std::vector<std::string> THistoryDeleteDlg::Execute(const std::vector<std::string>& recent,
                                                    const std::vector<std::string>& inUse) {
  deleter_ = std::make_unique<THistoryDelete>(recent, inUse);
  deleter_->OnCantDelete = [this](const std::string& file) {
    ShowLngMessage(LngFile(), "CantDeleteFile", "Can't delete File #", mbOK, "File I/O Error",
                   QString::fromStdString(file));
  };
  Fill();
  exec();
  std::vector<std::string> remaining = deleter_->Entries();
  deleter_.reset();
  return remaining;
}

void THistoryDeleteDlg::DeleteSelected() {
  if (!deleter_) return;
  std::vector<size_t> selected;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) selected.push_back(static_cast<size_t>(i));
  if (selected.empty()) return;
  QString goes;
  for (const std::string& f : deleter_->WhatGoes(selected)) goes += "\\n" + QString::fromStdString(f);
  if (ShowLngMessage(LngFile(), "DeleteCfgFiles", "Delete these files and folders?#", mbYesNo, "Confirmation",
                     goes) != idYes)
    return;
  deleter_->Delete(selected);
  Fill();
}

void THistoryDeleteDlg::Fill() {
  list_->clear();
  for (const std::string& f : deleter_->Entries()) list_->addItem(QString::fromStdString(f));
  if (list_->count() > 0) {
    list_->setCurrentRow(0);
    list_->item(0)->setSelected(true);
  }
}
