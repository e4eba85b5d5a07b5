#include "views/NexGraph.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "recording/TrackList.h"
#include "views/ViewHost.h"
#include "views/controls/Ranger.h"

namespace {

constexpr double Second = 1.0 / 86400;

Qt::PenStyle QtPenStyle(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

QPoint ToQPoint(const TPlotPoint& p) { return {p.X, p.Y}; }

}  // namespace

// The legend's names on a paint device, in a strip `width` wide: their
// boxes and their painting. unit: one screen pixel in the device's pixels
// (padding and shadow).
class TLegendNames {
public:
  TLegendNames(const TGraphPlot& plot, const TFontRecord& font, const QPaintDevice* device, int width, int unit)
      : FPlot(plot), FFont(ToQFont(font)), FUnit(unit), FShadow(plot.LegendText.Shadow * unit) {
    const QFontMetrics fm(FFont, device);
    for (int i = 0; i < plot.Pens().Count(); ++i)
      FWidths.push_back(fm.horizontalAdvance(ToQString(plot.Pens()[i].Name())) + FShadow + 4 * unit);
    FLayout = LayoutLegend(FWidths, width);
    FRowHeight = fm.height() + FShadow + 2 * unit;
  }
  int Height() const { return FLayout.Rows > 0 ? FLayout.Rows * FRowHeight + 4 * FUnit : 0; }
  QRect NameRect(int i) const {
    if (i < 0 || i >= static_cast<int>(FWidths.size()))
      return {};
    const size_t k = static_cast<size_t>(i);
    return {FLayout.X[k], 2 * FUnit + FLayout.Row[k] * FRowHeight, FWidths[k], FRowHeight};
  }
  int PenAt(const QPoint& p) const {
    for (int i = 0; i < static_cast<int>(FWidths.size()); ++i)
      if (NameRect(i).contains(p))
        return i;
    return -1;
  }
  // Names in their pens' colours, a hidden pen's grey on silver; the
  // highlighted one framed.
  void Paint(QPainter& p, int highlighted) const {
    p.setFont(FFont);
    for (int i = 0; i < FPlot.Pens().Count(); ++i) {
      const TTrackPen& pen = FPlot.Pens()[i];
      const QRect r = NameRect(i);
      const QString name = ToQString(pen.Name());
      const QRect text = r.adjusted(2 * FUnit, FUnit, -2 * FUnit - FShadow, -FUnit - FShadow);
      if (!pen.Visible()) {
        p.fillRect(r, ToQColor(clSilver));
        p.setPen(ToQColor(clGray));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
      } else {
        if (FShadow > 0) {
          p.setPen(ToQColor(clGray));
          p.drawText(text.translated(FShadow, FShadow), Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        p.setPen(ToQColor(pen.Color()));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
      }
      if (i == highlighted) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
      }
    }
  }

private:
  const TGraphPlot& FPlot;
  QFont FFont;
  int FUnit, FShadow;
  std::vector<int> FWidths;
  TLegendLayout FLayout;
  int FRowHeight = 0;
};

// ---- TNexCustomGraph -------------------------------------------------------------

TNexCustomGraph::TNexCustomGraph(QWidget* parent)
    : QWidget(parent),
      FXAxis(new TGraphAxis("XAxis", orHorizontal, this)),
      FYAxis(new TGraphAxis("YAxis", orVertical, this)),
      FDrain(this, [this] { FPlot.Drain(); }),
      FPlot(FXAxis->Logic(), FYAxis->Logic(), FDrain) {
  FPlot.OnPaint = [this](bool shifted) {
    FDirty = true;
    update();
    if (OnPlotPainted)
      OnPlotPainted(shifted);
  };
  connect(FXAxis, &TGraphAxis::SizeChanged, this, [this] { Layout(); });
  connect(FYAxis, &TGraphAxis::SizeChanged, this, [this] { Layout(); });
  FXAxis->Logic().SetScaleMode(smTimeAbsolute);
}

TNexCustomGraph::~TNexCustomGraph() { FPlot.SetTrackList(nullptr); }

int TNexCustomGraph::TitleHeight() const {
  const TGraphText& t = FPlot.Title;
  if (!FPlot.TitleVisible || t.Caption.empty())
    return 0;
  return QFontMetrics(ToQFont(t.Font)).height() + t.Offset;
}

void TNexCustomGraph::Layout() {
  if (FLayingOut)
    return;
  FLayingOut = true;
  FPlot.SetSize(width(), height(), TitleHeight());
  const TGraphRects& r = FPlot.Rects();
  const TCustomAxis& y = FYAxis->Logic();
  const TCustomAxis& x = FXAxis->Logic();
  FYAxis->setGeometry(0, r.TitleHeight, y.Width(), y.Height());
  FXAxis->setGeometry(0, r.XAxisTop, x.Width(), x.Height());
  FLayingOut = false;
  FDirty = true;
  update();
}

QRect TNexCustomGraph::PlotRect() const {
  const TGraphRects& r = FPlot.Rects();
  return {r.PlotLeft, r.PlotTop, r.PlotWidth, r.PlotHeight};
}

void TNexCustomGraph::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

void TNexCustomGraph::PaintPlot(QImage& image) const {
  const TGraphRects& r = FPlot.Rects();
  if (image.width() != r.PlotWidth || image.height() != r.PlotHeight)
    image = QImage(r.PlotWidth, r.PlotHeight, QImage::Format_RGB32);
  image.fill(ToQColor(FPlot.ColPlotArea));
  QPainter p(&image);
  const int w = r.PlotWidth, h = r.PlotHeight;
  const TCustomAxis& x = FXAxis->Logic();
  const TCustomAxis& y = FYAxis->Logic();
  if (FPlot.ShowSubGrid) {
    p.setPen(ToQColor(FPlot.ColSubGrid));
    for (int px : x.SubTicks())
      p.drawLine(px, 0, px, h - 1);
    for (int py : y.SubTicks())
      p.drawLine(0, py, w - 1, py);
  }
  if (FPlot.ShowGrid) {
    p.setPen(ToQColor(FPlot.ColGrid));
    for (const auto& t : x.MainTicks())
      p.drawLine(t.Pixel, 0, t.Pixel, h - 1);
    for (const auto& t : y.MainTicks())
      p.drawLine(0, t.Pixel, w - 1, t.Pixel);
  }
  p.setPen(ToQColor(FPlot.ColPlotFrame));
  p.drawLine(w - 1, 0, w - 1, h - 1);
  p.drawLine(0, 0, w - 1, 0);

  const TPenList& pens = FPlot.Pens();
  FLayers.resize(static_cast<size_t>(pens.Count()));
  for (int i = 0; i < pens.Count(); ++i) {
    const TTrackPen& pen = pens[i];
    if (!pen.Visible() || pen.Points().empty() || pen.Style() == TTrackPen::psClear)
      continue;
    TPenLayer& layer = FLayers[static_cast<size_t>(i)];
    if (layer.Image.size() != image.size() || layer.Serial != pen.Serial() ||
        layer.Version != pen.PointsVersion() || layer.Color != pen.Color() || layer.Style != pen.Style() ||
        layer.Width != pen.Width())
      PaintLayer(layer, pen, image.size());
    p.drawImage(0, 0, layer.Image);
  }
}

void TNexCustomGraph::PaintLayer(TPenLayer& layer, const TTrackPen& pen, const QSize& size) const {
  if (layer.Image.size() != size)
    layer.Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  layer.Image.fill(Qt::transparent);
  layer.Serial = pen.Serial();
  layer.Version = pen.PointsVersion();
  layer.Color = pen.Color();
  layer.Style = pen.Style();
  layer.Width = pen.Width();
  QPainter p(&layer.Image);
  const QColor color = ToQColor(pen.Color());
  if (pen.Points().size() == 1) {
    const int half = std::max(pen.Width() / 2, 1);
    const QPoint c = ToQPoint(pen.Points().front());
    p.fillRect(QRect(c.x() - half / 2, c.y() - half / 2, half, half), color);
    return;
  }
  std::vector<QPoint> line(pen.Points().size());
  std::transform(pen.Points().begin(), pen.Points().end(), line.begin(), ToQPoint);
  const Qt::PenStyle style = QtPenStyle(pen.Style());
  p.setPen(QPen(color, 1, style));
  // A solid line's vertical runs (most of a dense recording) are filled:
  // Qt strokes them at twice the cost.
  std::vector<QRect> runs;
  std::vector<QLine> slanted;
  if (style == Qt::SolidLine)
    for (size_t i = 1; i < line.size(); ++i) {
      const QPoint a = line[i - 1], b = line[i];
      if (a.x() == b.x())
        runs.emplace_back(a.x(), std::min(a.y(), b.y()), 1, std::abs(a.y() - b.y()) + 1);
      else
        slanted.emplace_back(a, b);
    }
  const int shifts[] = {0, 1, -1};
  for (int k = 0; k < std::min(pen.Width(), 3); ++k) {
    p.save();
    p.translate(0, shifts[k]);
    if (style != Qt::SolidLine) {
      p.drawPolyline(line.data(), static_cast<int>(line.size()));
    } else {
      for (const QRect& r : runs)
        p.fillRect(r, color);
      p.drawLines(slanted.data(), static_cast<int>(slanted.size()));
    }
    // the column still open shows its span
    if (pen.ColumnMax() > pen.ColumnMin())
      p.drawLine(pen.ColumnX(), pen.ColumnMin(), pen.ColumnX(), pen.ColumnMax());
    p.restore();
  }
}

void TNexCustomGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(FPlot.ColBackGround));
  if (FDirty) {
    PaintPlot(FImage);
    FDirty = false;
  }
  p.drawImage(PlotRect().topLeft(), FImage);
  if (const int th = TitleHeight(); th > 0) {
    p.setFont(ToQFont(FPlot.Title.Font));
    p.setPen(ToQColor(FPlot.Title.Font.Color));
    p.drawText(QRect(0, 0, width(), th), Qt::AlignCenter, ToQString(FPlot.Title.Caption));
  }
}

// ---- TLegend -------------------------------------------------------------------

TLegend::TLegend(TGraphPlot& plot, QWidget* parent) : QWidget(parent), FPlot(plot) {
  setMouseTracking(true);
  FHighlightTimer.setSingleShot(true);
  FHighlightTimer.setInterval(2000);
  connect(&FHighlightTimer, &QTimer::timeout, this, [this] {
    FHighlighted = -1;
    update();
  });
}

TLegendNames TLegend::Names(int width) const { return {FPlot, FPlot.LegendText.Font, this, width, 1}; }

int TLegend::NeededHeight(int width) const { return Names(width).Height(); }

QRect TLegend::NameRect(int i) const { return Names(width()).NameRect(i); }

int TLegend::PenAt(const QPoint& p) const { return Names(width()).PenAt(p); }

void TLegend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(FPlot.LegendText.ColBackground));
  Names(width()).Paint(p, FHighlighted);
}

void TLegend::Highlight(int i) {
  if (i == FHighlighted)
    return;
  FHighlighted = i;
  update();
  if (i >= 0)
    FHighlightTimer.start();
  if (OnHighlightLegend)
    OnHighlightLegend(i >= 0, i);
}

void TLegend::mouseMoveEvent(QMouseEvent* e) { Highlight(PenAt(e->position().toPoint())); }

void TLegend::leaveEvent(QEvent*) { Highlight(-1); }

void TLegend::contextMenuEvent(QContextMenuEvent* e) {
  if (PenAt(e->pos()) >= 0)
    e->accept();
  else
    e->ignore();
}

void TLegend::mousePressEvent(QMouseEvent* e) {
  const int i = PenAt(e->position().toPoint());
  if (i < 0)
    return;
  if (e->button() == Qt::LeftButton)
    FPlot.Pens().LeftClick(i);
  else if (e->button() == Qt::RightButton)
    FPlot.Pens().RightClick(i);
  update();
}

// ---- TNexGraph -------------------------------------------------------------------

TNexGraph::TNexGraph(QWidget* parent)
    : QWidget(parent),
      FGraph(new TNexCustomGraph(this)),
      FLegend(new TLegend(FGraph->Plot(), this)),
      FRangerX(new TRanger(Qt::Horizontal, this)),
      FRangerY(new TRanger(Qt::Vertical, this)) {
  resize(300, 200);
  FRangerX->SetMargins(3, 3, 10, 3);
  FRangerX->Model().SetMinDelta(10 * Second);
  FRangerY->SetMargins(3, 10, 3, 10);
  FRangerY->Model().SetMinDelta(10.0);
  TGraphPlot& plot = Plot();
  plot.OnNewRangeX = [this] { RenewSliderX(); };
  plot.OnNewRangeY = [this] { RangeYChanged(); };
  FGraph->OnPlotPainted = [this](bool shifted) {
    if (shifted)
      RenewSliderX();
    FLegend->update();
  };
  plot.Pens().OnChange = [this, previous = plot.Pens().OnChange](bool redraw) {
    previous(redraw);
    LayoutParts();  // names may need another row
  };
  FRangerX->OnChange = [this] { RangeXChanged(); };
  FRangerY->OnChange = [this] {
    if (!FSyncing)
      Plot().YAxis().SetRange(FRangerY->Model().Pos2(), FRangerY->Model().Pos1());
  };
  // Dragging the time slider must not be undone by the next new value.
  FRangerX->OnMoveEnter = [this] {
    FShiftBeforeDrag = Plot().ShiftModeX();
    Plot().SetShiftModeX(false);
  };
  FRangerX->OnMoveExit = [this] { Plot().SetShiftModeX(FShiftBeforeDrag); };
  RenewSliderX();
  RangeYChanged();
}

void TNexGraph::RangeXChanged() {
  if (FSyncing)
    return;
  Plot().XAxis().SetRange(FRangerX->Model().Pos2(), FRangerX->Model().Pos1());
}

void TNexGraph::RenewSliderX() {
  double lo = 0.0, hi = 0.0;
  Plot().SliderExtentX(lo, hi);
  const TCustomAxis& x = Plot().XAxis();
  FSyncing = true;
  TRangerModel& m = FRangerX->Model();
  m.SetRange(std::max(hi, x.EndVal()), std::min(lo, x.Origin()));
  m.SetPositions(x.EndVal(), x.Origin());
  FSyncing = false;
}

void TNexGraph::RangeYChanged() {
  const TCustomAxis& y = Plot().YAxis();
  TRangerModel& m = FRangerY->Model();
  FSyncing = true;
  // The slider's extent leaves room around the range to move it by hand.
  if (!(y.Origin() >= m.Min() && y.EndVal() <= m.Max() && m.DraggedThumb() != TRangerModel::TThumb::None))
    m.SetRange(y.EndVal() + y.Range() / 2, y.Origin() - y.Range() / 2);
  m.SetPositions(y.EndVal(), y.Origin());
  FSyncing = false;
}

void TNexGraph::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutParts();
}

void TNexGraph::LayoutParts() {
  const TGraphPlot& plot = Plot();
  QRect inner = rect().adjusted(plot.MarginLeft, plot.MarginTop, -plot.MarginRight, -plot.MarginBottom);
  FLegend->setVisible(plot.LegendVisible);
  FRangerX->setVisible(plot.RangerXvisible);
  FRangerY->setVisible(plot.RangerYvisible);
  if (plot.LegendVisible) {
    const int h = std::min(FLegend->NeededHeight(inner.width()), std::max(inner.height() / 2, 0));
    FLegend->setGeometry(inner.left(), inner.bottom() - h + 1, inner.width(), h);
    inner.setBottom(inner.bottom() - h);
  }
  if (plot.RangerXvisible) {
    const int h = FRangerX->sizeHint().height();
    FRangerX->setGeometry(inner.left(), inner.bottom() - h + 1, inner.width(), h);
    inner.setBottom(inner.bottom() - h);
  }
  if (plot.RangerYvisible) {
    const int w = FRangerY->sizeHint().width();
    FRangerY->setGeometry(inner.right() - w + 1, inner.top(), w, std::max(inner.height(), 1));
    inner.setRight(inner.right() - w);
  }
  FGraph->setGeometry(inner.left(), inner.top(), std::max(inner.width(), 1), std::max(inner.height(), 1));
  FGraph->Layout();
}

void TNexGraph::ApplySettings() {
  TGraphPlot& plot = Plot();
  plot.ApplyColors();
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(plot.ColBackGround));
  setPalette(pal);
  LayoutParts();
  plot.Invalidate();
  RenewSliderX();
  RangeYChanged();
  FLegend->update();
  FGraph->update();
}

void TNexGraph::ReadFromIni(TIniFile& ini, const std::string& section, const TViewHost* host) {
  Plot().ReadFromIni(ini, section, [host](const std::string& name) {
    return host && !name.empty() ? host->FindTrackList(name) : nullptr;
  });
  ApplySettings();
}

void TNexGraph::WriteToIni(TIniFile& ini, const std::string& section, bool writeTrackList) const {
  Plot().WriteToIni(ini, section, writeTrackList);
}

void TNexGraph::Print(QPrinter& printer) {
  printer.setPageOrientation(QPageLayout::Landscape);
  QPainter p;
  if (!p.begin(&printer))
    return;
  PaintPage(p, printer.pageLayout().paintRectPixels(printer.resolution()).size());
  p.end();
}

TGraphPage TNexGraph::PaintPage(QPainter& p, const QSize& size) const {
  const TGraphPlot& plot = Plot();
  const QPaintDevice* device = p.device();
  const TQtTextMetrics metrics(device);
  TCustomAxis x, y;
  x.Assign(plot.XAxis());
  y.Assign(plot.YAxis());
  x.SetTextMetrics(&metrics);
  y.SetTextMetrics(&metrics);
  const int dpi = device->logicalDpiY();
  const TPageSizes sizes = PageSizesFor(dpi);
  const TFontRecord titleFont = PageFont(plot.Title.Font);
  const QString title = ToQString(plot.Title.Caption);
  const int titleHeight = title.isEmpty() ? 0 : metrics.TextHeight(titleFont);
  const TGraphPage page = LayoutGraphPage(
      size.width(), size.height(), dpi, titleHeight,
      [&](int width) {
        return plot.LegendVisible ? TLegendNames(plot, PageFont(plot.LegendText.Font), device, width,
                                                 sizes.FromScreen(1)).Height()
                                  : 0;
      },
      x, y);
  const TGraphRects& r = page.Graph;

  p.save();
  p.translate(page.Left, page.Top);
  if (titleHeight > 0) {
    p.setFont(ToQFont(titleFont));
    p.setPen(ToQColor(plot.Title.Font.Color));
    p.drawText(QRect(0, 0, page.Width, titleHeight), Qt::AlignCenter, title);
  }
  p.save();
  p.translate(0, r.TitleHeight);
  PaintAxis(p, y);
  p.restore();
  p.save();
  p.translate(0, r.XAxisTop);
  PaintAxis(p, x);
  p.restore();

  p.save();
  p.translate(r.PlotLeft, r.PlotTop);
  const int w = r.PlotWidth, h = r.PlotHeight;
  p.fillRect(0, 0, w, h, ToQColor(plot.ColPlotArea));
  auto grid = [&](TColor c, const std::vector<int>& xs, const std::vector<int>& ys) {
    p.setPen(QPen(ToQColor(c), 1, Qt::DotLine));
    for (int px : xs)
      p.drawLine(px, 0, px, h - 1);
    for (int py : ys)
      p.drawLine(0, py, w - 1, py);
  };
  auto pixels = [](const std::vector<TCustomAxis::TTick>& ticks) {
    std::vector<int> v;
    for (const auto& t : ticks)
      v.push_back(t.Pixel);
    return v;
  };
  if (plot.ShowSubGrid)
    grid(plot.ColSubGrid, x.SubTicks(), y.SubTicks());
  if (plot.ShowGrid)
    grid(plot.ColGrid, pixels(x.MainTicks()), pixels(y.MainTicks()));
  p.setClipRect(0, 0, w, h);
  std::vector<QPoint> line;
  for (int i = 0; i < plot.Pens().Count(); ++i) {
    const TTrackPen& screen = plot.Pens()[i];
    if (!screen.Visible() || screen.Style() == TTrackPen::psClear)
      continue;
    const TTrackPen pen = plot.PenFromRecording(i, x, y, sizes.PenWidth(screen.Width()));
    if (pen.Points().empty())
      continue;
    line.resize(pen.Points().size());
    std::transform(pen.Points().begin(), pen.Points().end(), line.begin(), ToQPoint);
    p.setPen(QPen(ToQColor(pen.Color()), pen.Width(), QtPenStyle(pen.Style()), Qt::RoundCap, Qt::RoundJoin));
    if (line.size() == 1)
      p.drawPoint(line.front());
    else
      p.drawPolyline(line.data(), static_cast<int>(line.size()));
    if (pen.ColumnMax() > pen.ColumnMin())
      p.drawLine(pen.ColumnX(), pen.ColumnMin(), pen.ColumnX(), pen.ColumnMax());
  }
  p.setClipping(false);
  p.setPen(QPen(ToQColor(plot.ColPlotFrame), 2));
  p.drawRect(0, 0, w - 1, h - 1);
  p.restore();

  if (page.LegendHeight > 0) {
    p.translate(0, page.LegendTop - page.Top);
    TLegendNames(plot, PageFont(plot.LegendText.Font), device, page.Width, sizes.FromScreen(1)).Paint(p, -1);
  }
  p.restore();
  return page;
}

void TNexGraph::Copy() { QApplication::clipboard()->setImage(grab().toImage()); }
