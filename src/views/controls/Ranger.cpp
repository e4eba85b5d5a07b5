#include "views/controls/Ranger.h"

#include <QMouseEvent>
#include <QPainter>

#include "recording/FormatProfile.h"
#include "views/controls/QtTextMetrics.h"

TRanger::TRanger(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), FOrientation(orientation) {
  FModel.OnChange = [this] {
    update();
    if (OnChange)
      OnChange();
  };
  FModel.OnMoveEnter = [this] {
    if (OnMoveEnter)
      OnMoveEnter();
  };
  FModel.OnMoveExit = [this] {
    update();
    if (OnMoveExit)
      OnMoveExit();
  };
  UpdateTrack();
}

QSize TRanger::sizeHint() const {
  const int thick = ThumbSize + 8 + (FScaleVisible ? 40 : 0);
  return FOrientation == Qt::Vertical ? QSize(thick, 200) : QSize(200, thick);
}

void TRanger::SetMargins(int left, int top, int right, int bottom) {
  FLeft = left;
  FTop = top;
  FRight = right;
  FBottom = bottom;
  UpdateTrack();
  update();
}

void TRanger::SetScaleVisible(bool b) {
  FScaleVisible = b;
  updateGeometry();
  update();
}

void TRanger::SetColorText(TColor c) {
  FColorText = c;
  update();
}

void TRanger::resizeEvent(QResizeEvent*) { UpdateTrack(); }

void TRanger::UpdateTrack() {
  const bool vertical = FOrientation == Qt::Vertical;
  const int length = vertical ? height() - FTop - FBottom - ThumbSize : width() - FLeft - FRight - ThumbSize;
  FModel.SetTrack(length, vertical);  // floors at one pixel
}

int TRanger::TrackStart() const {
  return (FOrientation == Qt::Vertical ? FTop : FLeft) + ThumbSize / 2;
}

int TRanger::TrackPixel(const QPoint& p) const {
  return (FOrientation == Qt::Vertical ? p.y() : p.x()) - TrackStart();
}

QRect TRanger::ThumbRect(double value) const {
  const int centre = TrackStart() + FModel.ValueToPixel(value);
  if (FOrientation == Qt::Vertical)
    return QRect(FLeft, centre - ThumbSize / 2, width() - FLeft - FRight - (FScaleVisible ? 40 : 0), ThumbSize);
  return QRect(centre - ThumbSize / 2, FTop, ThumbSize, height() - FTop - FBottom - (FScaleVisible ? 20 : 0));
}

void TRanger::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool vertical = FOrientation == Qt::Vertical;
  const QRect lower = ThumbRect(FModel.Pos1());
  const QRect upper = ThumbRect(FModel.Pos2());
  // the track, and the chosen range between the thumbs
  const QPoint a = vertical ? QPoint(lower.center().x(), TrackStart()) : QPoint(TrackStart(), lower.center().y());
  const QPoint b = vertical ? QPoint(a.x(), TrackStart() + FModel.TrackLength())
                            : QPoint(TrackStart() + FModel.TrackLength(), a.y());
  p.setPen(QPen(palette().color(QPalette::Mid), 3));
  p.drawLine(a, b);
  p.setPen(QPen(palette().color(QPalette::Highlight), 3));
  p.drawLine(lower.center(), upper.center());
  for (const QRect& r : {lower, upper}) {
    p.setPen(palette().color(QPalette::Shadow));
    p.setBrush(palette().color(QPalette::Button));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  if (!FScaleVisible)
    return;
  p.setFont(QFont("Arial", 8));
  p.setPen(ToQColor(FColorText));
  for (double v : {FModel.Min(), FModel.Max()}) {
    const int pos = TrackStart() + FModel.ValueToPixel(v);
    const QString text = ToQString(FormatGeneral(v, 5));
    if (vertical)
      p.drawText(QRect(width() - FRight - 38, pos - 8, 38, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    else
      p.drawText(QRect(pos - 30, height() - FBottom - 18, 60, 18), Qt::AlignCenter, text);
  }
}

void TRanger::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    FModel.BeginDrag(TrackPixel(e->position().toPoint()), ThumbSize);
}

void TRanger::mouseMoveEvent(QMouseEvent* e) {
  if (FModel.DraggedThumb() != TRangerModel::TThumb::None)
    FModel.DragTo(TrackPixel(e->position().toPoint()), e->modifiers() & Qt::ControlModifier);
}

void TRanger::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    FModel.EndDrag();
}
