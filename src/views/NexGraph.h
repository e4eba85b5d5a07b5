#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "views/GraphPage.h"
#include "views/GraphPlot.h"
#include "views/QtDrainScheduler.h"
#include "views/controls/Axis.h"
#include "views/controls/QtTextMetrics.h"

class QPainter;
class QPrinter;
class TLegendNames;
class TRanger;
class TViewHost;

// The plot of a graph: both axes, the plot image with grid, frame and the
// pens' lines, and the title above; drawn from its TGraphPlot.
class TNexCustomGraph : public QWidget {
  Q_OBJECT
public:
  explicit TNexCustomGraph(QWidget* parent = nullptr);
  ~TNexCustomGraph() override;

  TGraphPlot& Plot() { return FPlot; }
  const TGraphPlot& Plot() const { return FPlot; }
  TGraphAxis* XAxis() const { return FXAxis; }
  TGraphAxis* YAxis() const { return FYAxis; }
  // Where the plot image lies in the control.
  QRect PlotRect() const;
  // Paints the plot (background, grid, frame, visible pens) into an image
  // of the plot's size from the pens' buffers alone; a pen's line is
  // painted again only when its points or its looks changed.
  void PaintPlot(QImage& image) const;
  // Lays the axes and the plot out again for the control's size.
  void Layout();

  // After the points were painted; shifted: the X axis scrolled.
  std::function<void(bool shifted)> OnPlotPainted;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  int TitleHeight() const;

  // A pen's line painted alone on a transparent image: hiding or showing
  // a pen, or new data for another set, only composes the lines again.
  struct TPenLayer {
    QImage Image;
    std::uint64_t Serial = 0;
    std::uint64_t Version = 0;
    TColor Color = clBlack;
    int Style = 0;
    int Width = 0;
  };
  void PaintLayer(TPenLayer& layer, const TTrackPen& pen, const QSize& size) const;

  TGraphAxis* FXAxis;
  TGraphAxis* FYAxis;
  TQtDrainScheduler FDrain;
  TGraphPlot FPlot;
  mutable std::vector<TPenLayer> FLayers;
  QImage FImage;
  bool FDirty = true;
  bool FLayingOut = false;
};

// The names of a graph's pens under its plot, in their colours; a hidden
// pen's name grey on silver. Mouse: hover frames a name for 2 s, a left
// click shows or hides the pen, a right click shows it alone (or all).
class TLegend : public QWidget {
  Q_OBJECT
public:
  explicit TLegend(TGraphPlot& plot, QWidget* parent = nullptr);
  // Height the names need at the given width.
  int NeededHeight(int width) const;
  // The pen under a point, or -1.
  int PenAt(const QPoint& p) const;
  QRect NameRect(int i) const;

  std::function<void(bool selection, int index)> OnHighlightLegend;

protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  // A right click belongs to the pens here, not to the view's menu.
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  TLegendNames Names(int width) const;
  void Highlight(int i);

  TGraphPlot& FPlot;
  QTimer FHighlightTimer;
  int FHighlighted = -1;
};

// The graph control: title, plot, legend, two range sliders, margins,
// persistence, printing and copying.
class TNexGraph : public QWidget {
  Q_OBJECT
public:
  explicit TNexGraph(QWidget* parent = nullptr);

  TNexCustomGraph* Graph() const { return FGraph; }
  TGraphPlot& Plot() { return FGraph->Plot(); }
  const TGraphPlot& Plot() const { return FGraph->Plot(); }
  TLegend* Legend() const { return FLegend; }
  TRanger* RangerX() const { return FRangerX; }
  TRanger* RangerY() const { return FRangerY; }

  // Shows what the plot's settings say (after reading or a setup).
  void ApplySettings();
  void ReadFromIni(TIniFile& ini, const std::string& section, const TViewHost* host);
  void WriteToIni(TIniFile& ini, const std::string& section, bool writeTrackList = true) const;
  // The graph on a page in landscape.
  void Print(QPrinter& printer);
  // The graph laid out afresh on a page of the painter's device, `page`
  // pixels from the painter's origin: title, axes, grid, frame, the pens
  // drawn from the recording, the legend. Returns where the parts went.
  TGraphPage PaintPage(QPainter& p, const QSize& page) const;
  // The picture of the control (plot, sliders, legend) to the clipboard.
  void Copy();

  QSize sizeHint() const override { return {300, 200}; }

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void LayoutParts();
  void RangeXChanged();
  void RangeYChanged();
  void RenewSliderX();

  TNexCustomGraph* FGraph;
  TLegend* FLegend;
  TRanger* FRangerX;
  TRanger* FRangerY;
  bool FSyncing = false;
  bool FShiftBeforeDrag = false;
};
