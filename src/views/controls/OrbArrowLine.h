#pragma once

#include <QWidget>

#include "views/controls/ArrowLineShapes.h"
#include "views/controls/Colors.h"

// A line with arrow heads, squares or points at its ends (the start wizard).
class TOrbArrowLine : public QWidget {
  Q_OBJECT
public:
  explicit TOrbArrowLine(QWidget* parent = nullptr);

  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  int LineWidth() const { return FLineWidth; }
  void SetLineWidth(int w);
  TLineStyles LineStyle() const { return FStyle; }
  void SetLineStyle(TLineStyles s);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  TColor FColor = clBlack;
  int FLineWidth = 3;
  TLineStyles FStyle = LineStyleBit(lsBottomRightArrow);
};
