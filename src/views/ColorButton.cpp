#include "views/ColorButton.h"

#include <QColorDialog>
#include <QPushButton>

#include "views/controls/QtTextMetrics.h"

void ShowColorButton(QPushButton* b, TColor c) {
  QPalette pal = b->palette();
  pal.setColor(QPalette::Button, ToQColor(c));
  b->setPalette(pal);
  b->setAutoFillBackground(true);
}

void ConnectColorButton(QPushButton* b, QWidget* dialog, std::function<TColor()> current,
                        std::function<void(TColor)> chosen) {
  QObject::connect(b, &QPushButton::clicked, dialog, [=] {
    const QColor c = QColorDialog::getColor(ToQColor(current()), dialog);
    if (!c.isValid())
      return;
    chosen(FromQColor(c));
    ShowColorButton(b, FromQColor(c));
  });
}
