#pragma once

#include <QWidget>

#include "views/controls/OrbDrawPage.h"

class QPainter;
class QPrinter;

// A page of drawing objects in millimetres: shown scaled to the control
// (the preview) and printed on a printer's page.
class TOrbDraw : public QWidget {
  Q_OBJECT
public:
  explicit TOrbDraw(QWidget* parent = nullptr);

  TOrbDrawPage& Page() { return FPage; }
  const TOrbDrawPage& Page() const { return FPage; }

  // Paints every object in list order; millimetres become pixels of a
  // device with the given resolution, from the painter's origin (the page's
  // top left corner).
  void PaintPage(QPainter& p, double dpiX, double dpiY) const;
  // One page on the printer (the whole paper is the page).
  void Print(QPrinter& printer);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  TOrbDrawPage FPage;
};
