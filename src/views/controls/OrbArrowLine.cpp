#include "views/controls/OrbArrowLine.h"

#include <QPainter>
#include <QPolygon>

#include "views/controls/QtTextMetrics.h"

TOrbArrowLine::TOrbArrowLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TOrbArrowLine::SetColor(TColor c) {
  FColor = c;
  update();
}

void TOrbArrowLine::SetLineWidth(int w) {
  FLineWidth = std::max(w, 1);
  update();
}

void TOrbArrowLine::SetLineStyle(TLineStyles s) {
  FStyle = s;
  update();
}

void TOrbArrowLine::paintEvent(QPaintEvent*) {
  const TArrowLineShapes s = ArrowLineShapes(width(), height(), FLineWidth, FStyle);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = ToQColor(FColor);
  p.setPen(QPen(color, FLineWidth, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(s.LineFrom.X, s.LineFrom.Y, s.LineTo.X, s.LineTo.Y);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (const auto& t : s.Triangles) {
    QPolygon poly;
    for (const auto& pt : t)
      poly << QPoint(pt.X, pt.Y);
    p.drawPolygon(poly);
  }
  for (const auto& b : s.Squares)
    p.drawRect(b.Left, b.Top, b.Size, b.Size);
  for (const auto& b : s.Circles)
    p.drawEllipse(b.Left, b.Top, b.Size, b.Size);
}
