#pragma once

#include <QAbstractScrollArea>
#include <functional>

class TListStringGrid;

// Draws a line-logging grid and scrolls its data rows under the fixed rows.
// Scrolling the current line out of view pauses the grid's update.
class TQtListGrid : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TQtListGrid(TListStringGrid& grid, QWidget* parent = nullptr);

  TListStringGrid& Grid() const { return FGrid; }
  // After the grid changed: scroll range and picture follow.
  void Changed();
  // The cell under a point of the viewport; false when there is none.
  bool CellAt(const QPoint& p, int& c, int& r) const;
  // Where a cell is drawn in the viewport (empty when out of view).
  QRect CellRect(int c, int r) const;
  int RowHeight() const;

  std::function<void(int c, int r)> OnCellClicked;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

private:
  int RowTop(int r) const;  // -1 when out of view
  int ColLeft(int c) const;
  void DrawGroups(class QPainter& p);

  TListStringGrid& FGrid;
  bool FUpdating = false;
};
