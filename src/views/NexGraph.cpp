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
  FXAxis->setGeometry(0, std::max(height() - x.Height(), 0), x.Width(), x.Height());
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
  std::vector<QPoint> line;
  for (int i = 0; i < pens.Count(); ++i) {
    const TTrackPen& pen = pens[i];
    if (!pen.Visible() || pen.Points().empty() || pen.Style() == TTrackPen::psClear)
      continue;
    const QColor color = ToQColor(pen.Color());
    if (pen.Points().size() == 1) {
      const int half = std::max(pen.Width() / 2, 1);
      const QPoint c = ToQPoint(pen.Points().front());
      p.fillRect(QRect(c.x() - half / 2, c.y() - half / 2, half, half), color);
      continue;
    }
    line.resize(pen.Points().size());
    std::transform(pen.Points().begin(), pen.Points().end(), line.begin(), ToQPoint);
    p.setPen(QPen(color, 1, QtPenStyle(pen.Style())));
    const int shifts[] = {0, 1, -1};
    for (int k = 0; k < std::min(pen.Width(), 3); ++k) {
      p.save();
      p.translate(0, shifts[k]);
      p.drawPolyline(line.data(), static_cast<int>(line.size()));
      // the column still open shows its span
      if (pen.ColumnMax() > pen.ColumnMin())
        p.drawLine(pen.ColumnX(), pen.ColumnMin(), pen.ColumnX(), pen.ColumnMax());
      p.restore();
    }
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

int TLegend::RowHeight() const {
  return QFontMetrics(ToQFont(FPlot.LegendText.Font)).height() + FPlot.LegendText.Shadow + 2;
}

TLegendLayout TLegend::Layout(int width) const {
  const QFontMetrics fm(ToQFont(FPlot.LegendText.Font));
  std::vector<int> widths;
  for (int i = 0; i < FPlot.Pens().Count(); ++i)
    widths.push_back(fm.horizontalAdvance(ToQString(FPlot.Pens()[i].Name())) + FPlot.LegendText.Shadow + 4);
  return LayoutLegend(widths, width);
}

int TLegend::NeededHeight(int width) const {
  const int rows = Layout(width).Rows;
  return rows > 0 ? rows * RowHeight() + 4 : 0;
}

QRect TLegend::NameRect(int i) const {
  const TLegendLayout l = Layout(width());
  if (i < 0 || i >= static_cast<int>(l.X.size()))
    return {};
  const QFontMetrics fm(ToQFont(FPlot.LegendText.Font));
  const int w = fm.horizontalAdvance(ToQString(FPlot.Pens()[i].Name())) + FPlot.LegendText.Shadow + 4;
  return {l.X[static_cast<size_t>(i)], 2 + l.Row[static_cast<size_t>(i)] * RowHeight(), w, RowHeight()};
}

int TLegend::PenAt(const QPoint& p) const {
  for (int i = 0; i < FPlot.Pens().Count(); ++i)
    if (NameRect(i).contains(p))
      return i;
  return -1;
}

void TLegend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(FPlot.LegendText.ColBackground));
  p.setFont(ToQFont(FPlot.LegendText.Font));
  const int shadow = FPlot.LegendText.Shadow;
  for (int i = 0; i < FPlot.Pens().Count(); ++i) {
    const TTrackPen& pen = FPlot.Pens()[i];
    const QRect r = NameRect(i);
    const QString name = ToQString(pen.Name());
    const QRect text = r.adjusted(2, 1, -2 - shadow, -1 - shadow);
    if (!pen.Visible()) {
      p.fillRect(r, ToQColor(clSilver));
      p.setPen(ToQColor(clGray));
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
      if (shadow > 0) {
        p.setPen(ToQColor(clGray));
        p.drawText(text.translated(shadow, shadow), Qt::AlignLeft | Qt::AlignVCenter, name);
      }
      p.setPen(ToQColor(pen.Color()));
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    if (i == FHighlighted) {
      p.setPen(Qt::black);
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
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
  // Sizes in millimetres of the printer: 5 mm margins all round.
  const double dotsPerMm = printer.resolution() / 25.4;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int margin = static_cast<int>(5 * dotsPerMm);
  const QRect target(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
  const double scale = std::min(target.width() / static_cast<double>(width()),
                                target.height() / static_cast<double>(height()));
  p.translate(target.topLeft());
  p.scale(scale, scale);
  render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  p.end();
}

void TNexGraph::Copy() { QApplication::clipboard()->setImage(grab().toImage()); }
