#include "app/gui/PasswordDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDlg::TPasswordDlg(QWidget* parent) : TIniLngDialog("PasswordDlg", "Password Dialog", parent) {
  auto* label = new QLabel("Enter password:", this);
  label->setObjectName("lblPassword");
  edit_ = new QLineEdit(this);
  edit_->setObjectName("edPassword");
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setStyleSheet("lineedit-password-character: 42");  // "*"
  label->setBuddy(edit_);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
}

std::optional<std::string> TPasswordDlg::Execute(const TIniFile* lng) {
  SetLngFile(lng);
  edit_->clear();
  edit_->setFocus();
  const bool confirmed = exec() == QDialog::Accepted;
  std::optional<std::string> entered;
  if (confirmed) entered = edit_->text().toStdString();
  edit_->clear();
  return entered;
}

TPasswordPrompt TPasswordDlg::Prompt(const TIniFile* const* lng) {
  return [this, lng] { return Execute(lng ? *lng : nullptr); };
}
