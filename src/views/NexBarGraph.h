#pragma once

#include <QFrame>
#include <QWidget>
#include <memory>
#include <vector>

#include "views/CustomBarGraph.h"
#include "views/QtRefreshTimer.h"
#include "views/controls/QtTextMetrics.h"

class QLabel;
class TAxis;
class TViewHost;

// One bar of the graph, drawn from its state against the graph's left axis.
class TCustomBar : public QWidget {
  Q_OBJECT
public:
  TCustomBar(const TCustomBarGraph& graph, int index, QWidget* parent);
  int Index() const { return FIndex; }
  // Only the rows between the old and the new top are drawn again.
  void RedrawBetween(int fromY, int toY);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  const TCustomBarGraph& FGraph;
  int FIndex;
};

// The bar graph control: a panel with a lowered bevel holding the left axis
// (and its hidden mirror on the right), the bars and the title.
class TNexBarGraph : public QFrame {
  Q_OBJECT
public:
  explicit TNexBarGraph(TViewHost* host, QWidget* parent = nullptr);
  ~TNexBarGraph() override;

  TCustomBarGraph& Logic() { return *FLogic; }
  const TCustomBarGraph& Logic() const { return *FLogic; }
  TAxis* AxisLeft() const { return FAxisLeft; }
  TAxis* AxisRight() const { return FAxisRight; }
  TCustomBar* BarWidget(int i) const;
  QLabel* TitleLabel() const { return FTitle; }

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void Place();

  TQtTextMetrics FMetrics;
  TAxis* FAxisLeft;
  TAxis* FAxisRight;
  TQtRefreshTimer FUpdateTimer;
  TQtRefreshTimer FFlashTimer;
  std::unique_ptr<TCustomBarGraph> FLogic;
  std::vector<TCustomBar*> FBars;
  QLabel* FTitle;
};
