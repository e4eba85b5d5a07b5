#pragma once

#include <QFrame>
#include <QImage>
#include <functional>
#include <memory>

#include "views/CustomScrollingImage.h"
#include "views/controls/QtTextMetrics.h"

class TAxis;
class TViewHost;

// The thermo profile control: the temperature axis with its colour bar on
// the left, the palette image stretched into the drawing rectangle and the
// column labels below it. A new row repaints only the image.
class TOrbScrollingImage : public QFrame {
  Q_OBJECT
public:
  explicit TOrbScrollingImage(TViewHost* host, QWidget* parent = nullptr, TMsClock clock = SteadyMilliseconds);
  ~TOrbScrollingImage() override;

  TCustomScrollingImage& Logic() { return *FLogic; }
  const TCustomScrollingImage& Logic() const { return *FLogic; }
  TAxis* AxisLeft() const { return FAxis; }
  QRect DrawingRect() const;

  // The drawing rectangle as it shows the image, in 24-bit colour.
  QImage RenderImage() const;
  // Asks for a file (starting in folder) and saves RenderImage there as a
  // JPEG of quality 100. The chosen name, or empty when cancelled or the
  // picture could not be written (error tells why).
  QString SaveImage(const QString& folder, QString& error);
  // RenderImage to the clipboard.
  void CopyImage() const;
  // The file chooser (a file dialog; tests answer it themselves).
  std::function<QString(QWidget* parent, const QString& folder)> ChooseFile;

  // The palette image and the colour bar into p (what paintEvent draws).
  void PaintImage(QPainter& p) const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void Place();
  // The logic's image as it is now (over its memory: take the lock first).
  QImage IndexImage() const;

  TQtTextMetrics FMetrics;
  TAxis* FAxis;
  std::unique_ptr<TCustomScrollingImage> FLogic;
  QList<QRgb> FColorTable;
  QImage FColorBar;
};
