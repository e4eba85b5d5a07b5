#pragma once

#include <QWidget>
#include <functional>

#include "views/controls/Colors.h"
#include "views/controls/RangerModel.h"

// The two-thumb range slider beside a graph's axes.
class TRanger : public QWidget {
  Q_OBJECT
public:
  explicit TRanger(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

  TRangerModel& Model() { return FModel; }
  const TRangerModel& Model() const { return FModel; }
  void SetMargins(int left, int top, int right, int bottom);
  void SetScaleVisible(bool b);
  void SetColorText(TColor c);
  Qt::Orientation Orientation() const { return FOrientation; }

  std::function<void()> OnChange;
  std::function<void()> OnMoveEnter;
  std::function<void()> OnMoveExit;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  static constexpr int ThumbSize = 10;
  void UpdateTrack();
  // The track pixel under a widget position, and back.
  int TrackPixel(const QPoint& p) const;
  int TrackStart() const;
  QRect ThumbRect(double value) const;

  TRangerModel FModel;
  Qt::Orientation FOrientation;
  int FLeft = 3, FTop = 3, FRight = 3, FBottom = 3;
  bool FScaleVisible = false;
  TColor FColorText = clBlack;
};
