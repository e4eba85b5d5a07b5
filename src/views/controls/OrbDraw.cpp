#include "views/controls/OrbDraw.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "views/controls/QtTextMetrics.h"

namespace {

QRect ToQRect(const TRectMM& r, double dpiX, double dpiY) {
  const TOrbDrawPage::TDeviceRect d = TOrbDrawPage::ToDevice(r, dpiX, dpiY);
  return QRect(d.Left, d.Top, d.Width, d.Height);
}

QImage ToQImage(const TBitmapData& b) {
  if (b.Width <= 0 || b.Height <= 0 || b.Pixels.size() < static_cast<size_t>(b.Width) * b.Height)
    return {};
  QImage img(b.Width, b.Height, QImage::Format_ARGB32);
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x)
      img.setPixel(x, y, b.Pixels[static_cast<size_t>(y) * b.Width + x]);
  return img;
}

}  // namespace

TOrbDraw::TOrbDraw(QWidget* parent) : QWidget(parent) {
  FPage.OnChange = [this] { update(); };
}

void TOrbDraw::PaintPage(QPainter& p, double dpiX, double dpiY) const {
  for (const auto& obj : FPage.Objects()) {
    const QRect r = ToQRect(obj->Rect, dpiX, dpiY);
    QPen pen(ToQColor(obj->PenColor));
    pen.setWidthF(std::max(TOrbDrawPage::MMToPixels(obj->PenWidth, dpiX), 1.0));
    p.setPen(pen);
    p.setBrush(obj->Filled ? QBrush(ToQColor(obj->BrushColor)) : Qt::NoBrush);
    if (const auto* t = dynamic_cast<const TMyText*>(obj.get())) {
      QFont f(ToQString(t->Font.Name));
      // points are 1/72 inch on every device
      f.setPixelSize(std::max(1, static_cast<int>(t->Font.Size * dpiY / 72.0 + 0.5)));
      f.setBold(t->Font.Style & TFontRecord::fsBold);
      f.setItalic(t->Font.Style & TFontRecord::fsItalic);
      f.setUnderline(t->Font.Style & TFontRecord::fsUnderline);
      p.setFont(f);
      p.setPen(ToQColor(t->Font.Color));
      const int align = t->Alignment == taRightJustify ? Qt::AlignRight
                        : t->Alignment == taCenter     ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
      p.drawText(r, align | Qt::AlignVCenter | Qt::TextDontClip, ToQString(t->Text));
    } else if (const auto* i = dynamic_cast<const TMyImage*>(obj.get())) {
      const QImage img = ToQImage(i->Bitmap);
      const TRectMM& s = i->SourceRect;
      const QRect source = s.Width() > 0 && s.Height() > 0
                               ? QRect(static_cast<int>(s.Left), static_cast<int>(s.Top), static_cast<int>(s.Width()),
                                       static_cast<int>(s.Height()))
                               : img.rect();
      if (!img.isNull())
        p.drawImage(r, img, source);
    } else if (dynamic_cast<const TMyLine*>(obj.get())) {
      p.drawLine(r.topLeft(), r.bottomRight());
    } else if (dynamic_cast<const TMyElli*>(obj.get())) {
      p.drawEllipse(r);
    } else {
      p.drawRect(r);
    }
  }
}

void TOrbDraw::Print(QPrinter& printer) {
  printer.setFullPage(true);
  QPainter p(&printer);
  PaintPage(p, printer.logicalDpiX(), printer.logicalDpiY());
  p.end();
}

void TOrbDraw::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // the page scaled to the control, keeping its proportions
  const double scale = std::min(width() / FPage.PageWidth, height() / FPage.PageHeight);
  const double dpi = scale * 25.4;
  p.setPen(Qt::gray);
  p.drawRect(QRectF(0, 0, FPage.PageWidth * scale, FPage.PageHeight * scale));
  PaintPage(p, dpi, dpi);
}
