#include "app/gui/StarterDlg.h"

#include "app/Language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TStarterDlg::TStarterDlg(const QString& productTitle, QWidget* parent)
    : TIniLngDialog("StarterDlg", "Starter", parent), title_(productTitle) {
  welcome_ = new QLabel(this);
  welcome_->setObjectName("pnlWelcome");
  welcome_->setAlignment(Qt::AlignCenter);
  welcome_->setFrameShape(QFrame::Panel);
  welcome_->setMinimumHeight(60);
  QFont f = welcome_->font();
  f.setPointSizeF(f.pointSizeF() * 1.5);
  f.setBold(true);
  welcome_->setFont(f);

  auto* createNew = new QPushButton("Create a New Configuration", this);
  createNew->setObjectName("NewCfgBtn");
  auto* openExisting = new QPushButton("Open an Existing Configuration", this);
  openExisting->setObjectName("OpenCfgBtn");
  openExisting->setDefault(true);
  connect(createNew, &QPushButton::clicked, this, [this] { done(idNo); });
  connect(openExisting, &QPushButton::clicked, this, [this] { done(idYes); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(createNew);
  buttons->addWidget(openExisting);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(welcome_);
  layout->addLayout(buttons);
  ShowWelcome();
}

int TStarterDlg::Execute(const TIniFile* lng) {
  SetLngFile(lng);
  const int r = exec();
  return r == idYes ? idYes : idNo;
}

void TStarterDlg::SetLngFile(const TIniFile* lng) {
  welcome_->setText(welcomeBase_);
  TIniLngDialog::SetLngFile(lng);
  welcomeBase_ = welcome_->text().trimmed();
  ShowWelcome();
}

void TStarterDlg::WriteLanguage(TIniFile* lng) {
  welcome_->setText(welcomeBase_);
  TIniLngDialog::WriteLanguage(lng);
  ShowWelcome();
}

QString TStarterDlg::WelcomeText() const { return welcome_->text(); }

void TStarterDlg::ShowWelcome() { welcome_->setText(welcomeBase_ + " " + title_); }
