#include "views/ValueText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "views/ReadableText.h"

namespace {

TRgb Rgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

}  // namespace

void PaintValueText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
                    const QColor& background) {
  p.fillRect(rect, background);
  const std::optional<TRgb> outline = TextOutline(Rgb(color), Rgb(background));
  if (!outline) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  const QFontMetricsF m(font);
  const QPointF baseline(rect.center().x() + 0.5 - m.horizontalAdvance(text) / 2,
                         rect.center().y() + 0.5 + (m.ascent() - m.descent()) / 2);
  QPainterPath path;
  path.addText(baseline, font, text);
  const double width = std::max(2.0, m.height() / 12);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(rect);
  p.strokePath(path, QPen(QColor(outline->R, outline->G, outline->B), width, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
  p.fillPath(path, color);
  p.restore();
}
