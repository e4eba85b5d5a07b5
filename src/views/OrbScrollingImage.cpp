#include "views/OrbScrollingImage.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include "views/controls/Axis.h"
#include "views/controls/JpegFile.h"

namespace {

QList<QRgb> ColorTable() {
  QList<QRgb> table;
  for (TColor c : ProfilePalette())
    table.push_back(qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)));
  return table;
}

}  // namespace

TOrbScrollingImage::TOrbScrollingImage(TViewHost* host, QWidget* parent, TMsClock clock)
    : QFrame(parent), FAxis(new TAxis("AxisLeft", this)) {
  setObjectName("ScrollingImage");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  // The background is filled around the image only (paintEvent): a new
  // row repaints nothing but the image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FAxis->setObjectName("AxisLeft");
  FLogic = std::make_unique<TCustomScrollingImage>(FAxis->Logic(), &FMetrics, host, std::move(clock));
  // 236 rows: index 235 on top.
  FColorTable = ColorTable();
  FColorBar = QImage(1, ProfileColorCount, QImage::Format_Indexed8);
  FColorBar.setColorTable(FColorTable);
  for (int i = 0; i < ProfileColorCount; ++i)
    FColorBar.setPixel(0, i, static_cast<uint>(ProfileColorCount - 1 - i));
  FLogic->OnChange = [this] { Place(); };
  FLogic->OnRowAdded = [this] { update(DrawingRect()); };
  ChooseFile = [](QWidget* parent, const QString& folder) {
    QFileDialog dlg(parent, QString(), folder, "JPEG-Grafikdatei (*.jpg)");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("jpg");
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().front()
                                                                             : QString();
  };
  Place();
}

TOrbScrollingImage::~TOrbScrollingImage() {
  FLogic->OnChange = nullptr;
  FLogic->OnRowAdded = nullptr;
  FLogic.reset();
}

QRect TOrbScrollingImage::DrawingRect() const {
  const TScrollingImageLayout& l = FLogic->Layout();
  return QRect(l.Left, l.Top, std::max(l.Width(), 0), std::max(l.Height(), 0));
}

QImage TOrbScrollingImage::IndexImage() const {
  const TCustomScrollingImage& g = *FLogic;
  if (g.PixelCount() == 0)
    return {};
  QImage img(g.ImageBits(), g.PixelCount(), TCustomScrollingImage::Rows, g.Stride(), QImage::Format_Indexed8);
  img.setColorTable(FColorTable);
  return img;
}

// After every layout of the logic.
void TOrbScrollingImage::Place() {
  if (!FLogic)
    return;
  const TScrollingImageLayout& l = FLogic->Layout();
  FAxis->setGeometry(l.AxisX, l.AxisY, FLogic->Axis().Width(), l.AxisHeight);
  update();
}

void TOrbScrollingImage::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  FLogic->SetSize(e->size().width(), e->size().height());
}

void TOrbScrollingImage::PaintImage(QPainter& p) const {
  const TScrollingImageLayout& l = FLogic->Layout();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (l.BarHeight > 0)
    p.drawImage(QRect(l.BarLeft, l.BarTop, l.BarWidth, l.BarHeight), FColorBar);
  const QRect r = DrawingRect();
  if (r.isEmpty() || FLogic->PixelCount() == 0)
    return;
  std::lock_guard lock(FLogic->Lock());
  p.drawImage(r, IndexImage());
}

void TOrbScrollingImage::paintEvent(QPaintEvent* e) {
  {
    QPainter bg(this);
    QRegion around = e->region();
    if (FLogic->PixelCount() > 0)
      around -= DrawingRect();
    for (const QRect& r : around)
      bg.fillRect(r, palette().window());
  }
  QFrame::paintEvent(e);
  QPainter p(this);
  PaintImage(p);
  const TCustomScrollingImage& g = *FLogic;
  const std::vector<std::string>& labels = g.Labels();
  if (!g.LegendVisible() || labels.empty() || !e->rect().intersects(QRect(0, DrawingRect().bottom(), width(), height())))
    return;
  p.setFont(ToQFont(g.LabelFont()));
  p.setPen(ToQColor(g.LabelFont().Color));
  const int base = height() - 3;
  const QFontMetrics fm = p.fontMetrics();
  for (int i = 0; i < static_cast<int>(labels.size()) && i < g.PixelCount(); ++i) {
    if (labels[static_cast<size_t>(i)].empty())
      continue;
    const QString text = ToQString(labels[static_cast<size_t>(i)]);
    const int w = fm.horizontalAdvance(text);
    const double x = g.ColumnCentre(i);
    if (!g.Layout().RotatedLabels) {
      p.drawText(QPointF(x - w / 2.0, base - fm.descent()), text);
      continue;
    }
    // Upwards from the bottom edge, centred on the column.
    p.save();
    p.translate(x, base - w / 2.0);
    p.rotate(-90);
    p.drawText(QPointF(-w / 2.0, (fm.ascent() - fm.descent()) / 2.0), text);
    p.restore();
  }
}

QImage TOrbScrollingImage::RenderImage() const {
  const QRect r = DrawingRect();
  QImage out(std::max(r.width(), 1), std::max(r.height(), 1), QImage::Format_RGB888);
  out.fill(Qt::black);
  if (!r.isEmpty() && FLogic->PixelCount() > 0) {
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    std::lock_guard lock(FLogic->Lock());
    p.drawImage(out.rect(), IndexImage());
  }
  return out;
}

QString TOrbScrollingImage::SaveImage(const QString& folder, QString& error) {
  error.clear();
  const QString name = ChooseFile ? ChooseFile(this, folder) : QString();
  if (name.isEmpty())
    return {};
  const QImage img = RenderImage();
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(img.width()) * img.height() * 3);
  for (int y = 0; y < img.height(); ++y) {
    const uchar* line = img.constScanLine(y);
    rgb.insert(rgb.end(), line, line + img.width() * 3);
  }
  std::string why;
  // The file dialog asked before an existing file is replaced.
  if (!WriteJpegFile(name.toStdString(), rgb, img.width(), img.height(), 100, TJpegWriteMode::Overwrite, why)) {
    error = ToQString(why);
    return {};
  }
  return name;
}

void TOrbScrollingImage::CopyImage() const { QApplication::clipboard()->setImage(RenderImage()); }
