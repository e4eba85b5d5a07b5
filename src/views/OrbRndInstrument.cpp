#include "views/OrbRndInstrument.h"

#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>

#include "views/ValueText.h"

namespace {

QFont DialFont(const std::string& name, int height, bool bold) {
  QFont f(ToQString(name));
  f.setPixelSize(DialFontPixels(height));
  f.setBold(bold);
  return f;
}

}  // namespace

void PaintDialPrimitives(QPainter& p, const TDialPrimitives& list, const std::string& fontName) {
  for (const TDialPrimitive& d : list) {
    if (d.Points.empty())
      continue;
    const QPoint at(d.Points[0].X, d.Points[0].Y);
    p.setPen(QPen(ToQColor(d.Pen), d.PenWidth, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(d.Brush ? QBrush(ToQColor(*d.Brush)) : Qt::NoBrush);
    switch (d.Kind) {
      case TDialPrimitive::Circle: p.drawEllipse(at, d.Radius, d.Radius); break;
      case TDialPrimitive::Polyline: {
        QPolygon poly;
        for (const TDialPoint& q : d.Points)
          poly << QPoint(q.X, q.Y);
        p.drawPolyline(poly);
        break;
      }
      case TDialPrimitive::Line:
        if (d.Points.size() == 2)
          p.drawLine(at, QPoint(d.Points[1].X, d.Points[1].Y));
        break;
      case TDialPrimitive::Label: {
        const QFont f = DialFont(fontName, d.FontHeight, d.Bold);
        p.setFont(f);
        const QFontMetrics m(f);
        const QString text = ToQString(d.Text);
        p.drawText(at.x() - m.horizontalAdvance(text) / 2, at.y() - m.descent(), text);
        break;
      }
      case TDialPrimitive::ValueBox: {
        if (d.Points.size() != 2)
          break;
        const QRect box(at, QPoint(d.Points[1].X, d.Points[1].Y));
        PaintValueText(p, box.adjusted(1, 1, 0, 0), ToQString(d.Text), DialFont(fontName, d.FontHeight, true),
                       ToQColor(d.TextColor), ToQColor(d.Brush.value_or(clWhite)));
        p.setPen(QPen(ToQColor(d.Pen), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        break;
      }
    }
  }
}

TOrbRndInstrument::TOrbRndInstrument(TViewHost* host, QWidget* parent)
    : QWidget(parent), FTimer(TTrackBinding::RefreshDelayMs, [this] { FLogic->Refresh(); }),
      FLogic(std::make_unique<TCustomRndInstrument>(FTimer, &FMetrics, host)) {
  setObjectName("OrbRndInstrument");
  resize(200, 200);
  FLogic->OnDialChanged = [this] { update(); };
  FLogic->OnValueChanged = [this] { update(); };
}

void TOrbRndInstrument::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FLogic->SetSize(e->size().width(), e->size().height());
}

void TOrbRndInstrument::paintEvent(QPaintEvent*) {
  const TCustomRndInstrument& in = *FLogic;
  if (FDial.size() != size() || FDialVersion != in.DialVersion()) {
    FDial = QPixmap(size());
    FDial.fill(ToQColor(in.Colors().Back));
    QPainter dp(&FDial);
    dp.setRenderHint(QPainter::Antialiasing);
    PaintDialPrimitives(dp, in.Dial(), in.FontName());
    FDialVersion = in.DialVersion();
    ++FDialPaints;
  }
  QPainter p(this);
  p.drawPixmap(0, 0, FDial);
  p.setRenderHint(QPainter::Antialiasing);
  PaintDialPrimitives(p, in.Needles(), in.FontName());
}
