#include "views/controls/Axis.h"

#include <QPainter>
#include <QResizeEvent>

TAxis::TAxis(const std::string& name, QWidget* parent) : QWidget(parent), FAxis(name) {
  FAxis.SetTextMetrics(&FMetrics);
  FAxis.OnChange = [this] { update(); };
  FAxis.OnSizeChanged = [this] { FollowSize(); };
  FollowSize();
}

// The logic widened the axis to its texts: the widget follows.
void TAxis::FollowSize() {
  if (FResizing || (width() == FAxis.Width() && height() == FAxis.Height()))
    return;
  FResizing = true;
  resize(FAxis.Width(), FAxis.Height());
  FResizing = false;
}

void TAxis::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (FResizing)
    return;
  FResizing = true;
  FAxis.SetSize(e->size().width(), e->size().height());
  FResizing = false;
  FollowSize();
}

namespace {

void DrawText(QPainter& p, const TScaleText& t, const QString& text, const QRect& r, int flags,
              bool rotated = false) {
  if (text.isEmpty())
    return;
  p.setFont(ToQFont(t.Font));
  p.setPen(ToQColor(t.Font.Color));
  if (!rotated) {
    p.drawText(r, flags, text);
    return;
  }
  p.save();
  p.translate(r.left(), r.bottom());
  p.rotate(-90);
  p.drawText(QRect(0, 0, r.height(), r.width()), flags, text);
  p.restore();
}

}  // namespace

void PaintAxis(QPainter& p, const TCustomAxis& a) {
  if (!a.Visible())
    return;
  const int w = a.Width(), h = a.Height();
  if (!a.Transparent())
    p.fillRect(0, 0, w, h, ToQColor(a.ColBackGround()));
  const bool vertical = a.Vertical();
  const int tic = a.TicLength();
  const int l = std::max(a.UsableLength(), 0);
  // where pixel p of the usable length lies along the widget
  auto along = [&](int px) { return vertical ? a.SpaceEndVal() + px : a.SpaceOrigin() + px; };
  // the edge the ticks stand on, and the direction away from it
  const bool farEdge = vertical ? !a.Flip() : a.Flip();  // right or bottom edge
  const int edge = vertical ? (farEdge ? w - 1 : 0) : (farEdge ? h - 1 : 0);
  const int away = farEdge ? -1 : 1;
  auto tick = [&](int px, int len) {
    const int pos = along(px);
    if (vertical)
      p.drawLine(edge, pos, edge + away * len, pos);
    else
      p.drawLine(pos, edge, pos, edge + away * len);
  };

  const QFontMetrics labelFm(ToQFont(a.ScaleTxt().Font), p.device());
  const int labelH = labelFm.height();
  const int labelGap = tic + a.ScaleTxt().Offset;
  for (const auto& t : a.MainTicks()) {
    const QString text = ToQString(t.Label);
    const int pos = along(t.Pixel);
    QRect r;
    if (vertical) {
      const int width = labelFm.horizontalAdvance(text);
      const int x = farEdge ? edge - labelGap - width : edge + labelGap;
      r = QRect(x, pos - labelH / 2, width, labelH);
    } else {
      const int width = labelFm.horizontalAdvance(text);
      const int y = farEdge ? edge - labelGap - labelH : edge + labelGap;
      r = QRect(pos - width / 2, y, width, labelH);
    }
    DrawText(p, a.ScaleTxt(), text, r, Qt::AlignCenter);
  }
  if (a.DrawSubGrid()) {
    p.setPen(ToQColor(a.ColSubGrid()));
    for (int px : a.SubTicks())
      tick(px, tic / 2);
  }
  p.setPen(ToQColor(a.ColGrid()));
  for (const auto& t : a.MainTicks())
    tick(t.Pixel, tic);
  if (a.DrawAxisLine() && l > 0) {
    p.setPen(ToQColor(a.ColAxis()));
    if (vertical)
      p.drawLine(edge, along(0), edge, along(l));
    else
      p.drawLine(along(0), edge, along(l), edge);
  }

  // Unit and exponent marker at the end of the axis, the name along it on
  // the side away from the ticks.
  const QString unit = ToQString(a.UnitText());
  const QString exp = ToQString(a.ExponentText());
  const QString name = ToQString(a.AxisName().Caption);
  const int nameH = name.isEmpty() ? 0 : QFontMetrics(ToQFont(a.AxisName().Font), p.device()).height();
  if (vertical) {
    const QRect end(0, 0, w, a.SpaceEndVal());
    DrawText(p, a.ScaleUnit(), unit, end, (farEdge ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    DrawText(p, a.ScaleExpTxt(), exp, end, (farEdge ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
    const QRect nameRect(farEdge ? 0 : w - nameH, along(0), nameH, l);
    DrawText(p, a.AxisName(), name, nameRect, Qt::AlignCenter, true);
  } else {
    const int textTop = farEdge ? 0 : labelGap + labelH;
    const QRect row(along(0), farEdge ? h - labelGap - 2 * labelH : textTop, l, labelH);
    DrawText(p, a.ScaleUnit(), unit, row, Qt::AlignRight | Qt::AlignVCenter);
    DrawText(p, a.ScaleExpTxt(), exp, row, Qt::AlignLeft | Qt::AlignVCenter);
    const QRect nameRect(along(0), farEdge ? 0 : h - nameH, l, nameH);
    DrawText(p, a.AxisName(), name, nameRect, Qt::AlignCenter);
  }
}

void TAxis::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintAxis(p, FAxis);
}

TGraphAxis::TGraphAxis(const std::string& name, TOrientation orientation, QWidget* parent) : TAxis(name, parent) {
  Logic().SetOrientation(orientation);
  auto previous = Logic().OnSizeChanged;
  Logic().OnSizeChanged = [this, previous] {
    if (previous)
      previous();
    emit SizeChanged();
  };
}
