#include "views/NexBarGraph.h"

#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include "views/controls/Axis.h"

// ---- one bar ----------------------------------------------------------------

TCustomBar::TCustomBar(const TCustomBarGraph& graph, int index, QWidget* parent)
    : QWidget(parent), FGraph(graph), FIndex(index) {
  setObjectName(ToQString(graph.Bar(index).Name));
}

void TCustomBar::RedrawBetween(int fromY, int toY) {
  const int top = std::min(fromY, toY);
  update(QRect(0, top, width(), std::abs(toY - fromY) + 1));
}

void TCustomBar::paintEvent(QPaintEvent*) {
  if (FIndex >= FGraph.BarCount())
    return;
  const TBarState& b = FGraph.Bar(FIndex);
  const TCustomAxis& axis = FGraph.AxisLeft();
  QPainter p(this);
  const int w = width();
  const int top = axis.SpaceEndVal();
  const int l = std::max(axis.UsableLength(), 0);
  const int bottom = top + l;
  p.fillRect(rect(), ToQColor(b.ColBackGround));
  if (b.ShowSubGrid) {
    p.setPen(ToQColor(axis.ColSubGrid()));
    for (int y : axis.SubTicks())
      p.drawLine(0, top + y, w - 1, top + y);
  }
  if (b.ShowGrid) {
    p.setPen(ToQColor(axis.ColGrid()));
    for (const TCustomAxis::TTick& t : axis.MainTicks())
      p.drawLine(0, top + t.Pixel, w - 1, top + t.Pixel);
  }
  if (b.AlarmLineWidth > 0)
    for (const auto* list : {&b.Lines.Upper(), &b.Lines.Lower()})
      for (const TAlarmLine& line : *list) {
        if (line.Pixel < 0 || line.Pixel > l)
          continue;
        const int y = top + line.Pixel - b.AlarmLineWidth / 2 + (b.AlarmLineWidth >= 6 ? 1 : 0);
        p.fillRect(QRect(0, y, w, b.AlarmLineWidth), ToQColor(line.Color));
      }
  p.setPen(ToQColor(axis.ColAxis()));
  p.drawLine(0, bottom, w - 1, bottom);
  const int fillTop = FGraph.TopOf(FIndex, b.Value);
  const int x0 = b.SpaceLeft, x1 = w - b.SpaceRight;
  if (x1 > x0 && bottom > fillTop)
    p.fillRect(QRect(x0, fillTop, x1 - x0, bottom - fillTop), ToQColor(b.FillColor()));

  if (!FGraph.LegendVisible() || b.Legend.Caption.empty())
    return;
  p.setFont(ToQFont(b.Legend.Font));
  p.setPen(ToQColor(b.Legend.Font.Color));
  const QString text = ToQString(b.Legend.Caption);
  const int legendTop = bottom + 1;
  const int legendH = std::max(height() - FGraph.MarginBottom() - legendTop, 0);
  if (!FGraph.Layout().TurnedLegends) {
    p.drawText(QRect(0, legendTop, w, legendH), Qt::AlignHCenter | Qt::AlignTop, text);
    return;
  }
  p.save();
  p.translate(0, legendTop + legendH);
  p.rotate(-90);
  p.drawText(QRect(0, 0, legendH, w), Qt::AlignRight | Qt::AlignVCenter, text);
  p.restore();
}

// ---- the graph --------------------------------------------------------------

TNexBarGraph::TNexBarGraph(TViewHost* host, QWidget* parent)
    : QFrame(parent), FAxisLeft(new TAxis("AxisLeft", this)), FAxisRight(new TAxis("AxisRight", this)),
      FUpdateTimer(TCustomBarGraph::UpdateDelayMs, [this] { FLogic->UpdateTick(); }),
      FFlashTimer(TFlashScheduler::IntervalMs, [this] { FLogic->FlashTick(); }), FTitle(new QLabel(this)) {
  setObjectName("BarGraph");
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(TCustomBarGraph::BevelWidth);
  setAutoFillBackground(true);
  FAxisLeft->setObjectName("AxisLeft");
  FAxisRight->setObjectName("AxisRight");
  FTitle->setObjectName("Title");
  FTitle->setAlignment(Qt::AlignCenter);
  FTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  FLogic = std::make_unique<TCustomBarGraph>(FAxisLeft->Logic(), FAxisRight->Logic(), FUpdateTimer, FFlashTimer,
                                             &FMetrics, host);
  FLogic->OnChange = [this] { Place(); };
  FLogic->OnBarChanged = [this](int i) {
    if (TCustomBar* b = BarWidget(i))
      b->update();
  };
  FLogic->OnBarValue = [this](int i, int from, int to) {
    if (TCustomBar* b = BarWidget(i))
      b->RedrawBetween(from, to);
  };
  Place();
}

TNexBarGraph::~TNexBarGraph() {
  // The logic's callbacks reach the widgets: it goes first.
  FLogic->OnChange = nullptr;
  FLogic->OnBarChanged = nullptr;
  FLogic->OnBarValue = nullptr;
  FLogic.reset();
}

TCustomBar* TNexBarGraph::BarWidget(int i) const {
  return i >= 0 && i < static_cast<int>(FBars.size()) ? FBars[static_cast<size_t>(i)] : nullptr;
}

void TNexBarGraph::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  FLogic->SetSize(e->size().width(), e->size().height());
}

// After every layout of the logic: bar widgets to the bar count, everything
// to its place.
void TNexBarGraph::Place() {
  if (!FLogic)
    return;
  const TCustomBarGraph& g = *FLogic;
  while (static_cast<int>(FBars.size()) > g.BarCount()) {
    delete FBars.back();
    FBars.pop_back();
  }
  while (static_cast<int>(FBars.size()) < g.BarCount()) {
    FBars.push_back(new TCustomBar(g, static_cast<int>(FBars.size()), this));
    FBars.back()->show();
  }
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(g.Color()));
  setPalette(pal);
  const TBarGraphLayout& l = g.Layout();
  FAxisLeft->setVisible(g.AxisLeft().Visible());
  FAxisLeft->setGeometry(l.AxisLeftX, l.AxisTop, g.AxisLeft().Width(), l.AxisHeight);
  FAxisRight->setVisible(FAxisRight->Logic().Visible());
  FAxisRight->setGeometry(l.AxisRightX, l.AxisTop, FAxisRight->Logic().Width(), l.AxisHeight);
  for (int i = 0; i < g.BarCount(); ++i) {
    const TBarState& b = g.Bar(i);
    FBars[static_cast<size_t>(i)]->setGeometry(b.Left, b.Top, b.Width, b.Height);
    FBars[static_cast<size_t>(i)]->update();
  }
  FTitle->setVisible(l.TitleHeight > 0);
  FTitle->setFont(ToQFont(g.Title().Font));
  QPalette tp = FTitle->palette();
  tp.setColor(QPalette::WindowText, ToQColor(g.Title().Font.Color));
  FTitle->setPalette(tp);
  FTitle->setText(ToQString(g.Title().Caption));
  FTitle->setGeometry(l.TitleX, l.AxisTop, l.TitleWidth, l.TitleHeight);
  FTitle->raise();
}
