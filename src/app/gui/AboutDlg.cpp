#include "app/gui/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutDlg::TAboutDlg(QWidget* parent) : TIniLngDialog("AboutDlg", "About", parent) {
  auto* layout = new QVBoxLayout(this);
  for (QLabel*& l : texts_) {
    l = new QLabel(this);
    l->setAlignment(Qt::AlignCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(l);
  }
  QFont f = texts_[0]->font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  texts_[0]->setFont(f);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
}

void TAboutDlg::SetTexts(const QString& productTitle, const QString& descriptor, const QString& version,
                         const QString& further) {
  const QString t[] = {productTitle, descriptor, version, further};
  for (size_t i = 0; i < texts_.size(); ++i) texts_[i]->setText(t[i]);
}

QString TAboutDlg::Text(int i) const { return texts_.at(static_cast<size_t>(i))->text(); }
