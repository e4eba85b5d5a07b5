#include "views/controls/QtTextMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

QColor ToQColor(TColor c) {
  if (IsSystemColor(c)) {
    const QPalette pal = QApplication::palette();
    switch (SystemColorIndex(c)) {
      case 5: return pal.color(QPalette::Base);
      case 8: return pal.color(QPalette::Text);
      case 15: return pal.color(QPalette::Button);
      default: return pal.color(QPalette::Window);
    }
  }
  return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

QFont ToQFont(const TFontRecord& f) {
  QFont q(ToQString(f.Name));
  if (f.PixelHeight > 0)
    q.setPixelSize(f.PixelHeight);
  else
    q.setPointSize(std::max(f.Size, 1));
  q.setBold(f.Style & TFontRecord::fsBold);
  q.setItalic(f.Style & TFontRecord::fsItalic);
  q.setUnderline(f.Style & TFontRecord::fsUnderline);
  q.setStrikeOut(f.Style & TFontRecord::fsStrikeOut);
  return q;
}

TFontRecord FromQFont(const QFont& q, const TFontRecord& base) {
  TFontRecord f = base;
  f.Name = ToStdString(q.family());
  f.Size = q.pointSize() > 0 ? q.pointSize() : base.Size;
  f.PixelHeight = 0;
  f.Style = (q.bold() ? TFontRecord::fsBold : 0) | (q.italic() ? TFontRecord::fsItalic : 0) |
            (q.underline() ? TFontRecord::fsUnderline : 0) | (q.strikeOut() ? TFontRecord::fsStrikeOut : 0);
  return f;
}

QFontMetrics TQtTextMetrics::Metrics(const TFontRecord& font) const {
  return FDevice ? QFontMetrics(ToQFont(font), FDevice) : QFontMetrics(ToQFont(font));
}

int TQtTextMetrics::TextWidth(const TFontRecord& font, const std::string& text) const {
  return Metrics(font).horizontalAdvance(ToQString(text));
}

int TQtTextMetrics::TextHeight(const TFontRecord& font) const { return Metrics(font).height(); }
