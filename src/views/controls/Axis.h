#pragma once

#include <QWidget>

#include "views/controls/CustomAxis.h"
#include "views/controls/QtTextMetrics.h"

class QPainter;

// Paints the axis in its own area (0, 0, a.Width(), a.Height()), measuring
// its texts on the painter's device.
void PaintAxis(QPainter& p, const TCustomAxis& a);

// An axis drawn beside a plot: the widget shows what its TCustomAxis
// computes and keeps the axis's size and its own in step.
class TAxis : public QWidget {
  Q_OBJECT
public:
  explicit TAxis(const std::string& name = "Axis", QWidget* parent = nullptr);

  TCustomAxis& Logic() { return FAxis; }
  const TCustomAxis& Logic() const { return FAxis; }

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void FollowSize();

  TQtTextMetrics FMetrics;
  TCustomAxis FAxis;
  bool FResizing = false;
};

// The axis of a graph: horizontal at the bottom or vertical at the left,
// announcing size changes so the graph can lay out its plot again.
class TGraphAxis : public TAxis {
  Q_OBJECT
public:
  TGraphAxis(const std::string& name, TOrientation orientation, QWidget* parent = nullptr);

signals:
  void SizeChanged();
};
