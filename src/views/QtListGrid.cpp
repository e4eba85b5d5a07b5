#include "views/QtListGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "views/ListStringGrid.h"
#include "views/controls/QtTextMetrics.h"

TQtListGrid::TQtListGrid(TListStringGrid& grid, QWidget* parent) : QAbstractScrollArea(parent), FGrid(grid) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (!FUpdating)
      FGrid.ScrollTo(v);
    viewport()->update();
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
}

int TQtListGrid::RowHeight() const {
  return FGrid.DefaultRowHeight() > 0 ? FGrid.DefaultRowHeight() : fontMetrics().height() + 4;
}

void TQtListGrid::Changed() {
  const int rh = RowHeight();
  FUpdating = true;
  FGrid.SetVisibleRows(std::max(1, (viewport()->height() - FGrid.FixedRows() * rh) / rh));
  QScrollBar* v = verticalScrollBar();
  v->setRange(FGrid.FixedRows(), std::max(FGrid.FixedRows(), FGrid.RowCount() - FGrid.VisibleRows()));
  v->setPageStep(FGrid.VisibleRows());
  v->setValue(FGrid.TopRow());
  int width = 0;
  for (int c = 0; c < FGrid.ColCount(); ++c)
    width += FGrid.ColWidth(c);
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  FUpdating = false;
  viewport()->update();
}

int TQtListGrid::RowTop(int r) const {
  const int rh = RowHeight();
  if (r < FGrid.FixedRows())
    return r * rh;
  if (r < FGrid.TopRow())
    return -1;
  const int top = (FGrid.FixedRows() + r - FGrid.TopRow()) * rh;
  return top < viewport()->height() ? top : -1;
}

int TQtListGrid::ColLeft(int c) const {
  int x = 0;
  for (int i = 0; i < c; ++i)
    x += FGrid.ColWidth(i);
  return c < FGrid.FixedCols() ? x : x - horizontalScrollBar()->value();
}

QRect TQtListGrid::CellRect(int c, int r) const {
  const int top = RowTop(r);
  if (top < 0 || c < 0 || c >= FGrid.ColCount())
    return {};
  return {ColLeft(c), top, FGrid.ColWidth(c), RowHeight()};
}

bool TQtListGrid::CellAt(const QPoint& p, int& c, int& r) const {
  for (r = 0; r < FGrid.RowCount(); ++r)
    for (c = 0; c < FGrid.ColCount(); ++c)
      if (CellRect(c, r).contains(p))
        return true;
  return false;
}

void TQtListGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), ToQColor(FGrid.DefaultCellColor));
  const int margin = FGrid.CellColorMargin;
  for (int r = 0; r < FGrid.RowCount(); ++r) {
    if (RowTop(r) < 0)
      continue;
    for (int c = 0; c < FGrid.ColCount(); ++c) {
      const QRect cell = CellRect(c, r);
      if (cell.right() < 0 || cell.left() > viewport()->width() || FGrid.GroupAt(c, r))
        continue;
      const TCellColors colors = FGrid.CellColors(c, r);
      const bool fixed = c < FGrid.FixedCols() || r < FGrid.FixedRows();
      QRect back = cell;
      if (!fixed && FGrid.HasColorObject(c, r) && 2 * margin < cell.width() && 2 * margin < cell.height()) {
        p.fillRect(cell, ToQColor(FGrid.DefaultCellColor));
        back = cell.adjusted(margin, margin, -margin, -margin);
      }
      p.fillRect(back, ToQColor(colors.Back));
      p.setPen(QColor(192, 192, 192));
      p.drawRect(cell.adjusted(0, 0, -1, -1));
      p.setPen(ToQColor(colors.Font));
      p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromStdString(FGrid.Cell(c, r)));
    }
  }
  DrawGroups(p);
}

void TQtListGrid::DrawGroups(QPainter& p) {
  for (const TGridGroup& g : FGrid.Groups()) {
    QRect area;
    for (int r = g.TopRow; r <= g.BottomRow; ++r)
      for (int c = g.LeftCol; c <= g.RightCol; ++c)
        area = area.united(CellRect(c, r));
    area = area.intersected(viewport()->rect());
    if (area.isEmpty())
      continue;
    const bool fixed = g.TopRow < FGrid.FixedRows() || g.LeftCol < FGrid.FixedCols();
    p.fillRect(area, ToQColor(fixed ? FGrid.FixedColor : FGrid.DefaultCellColor));
    p.setPen(QColor(160, 160, 160));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setBold(g.Style & TFontRecord::fsBold);
    f.setItalic(g.Style & TFontRecord::fsItalic);
    p.setFont(f);
    p.setPen(ToQColor(FGrid.FontColor));
    const QString text = QString::fromStdString(g.Caption);
    const bool fits = QFontMetrics(f).horizontalAdvance(text) + 4 <= area.width();
    p.drawText(area.adjusted(2, 0, -2, 0), Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft), text);
    p.setFont(font());
  }
}

void TQtListGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  FGrid.SpreadColumns(viewport()->width());
  Changed();
}

void TQtListGrid::mousePressEvent(QMouseEvent* e) {
  int c = 0, r = 0;
  if (OnCellClicked && CellAt(e->position().toPoint(), c, r))
    OnCellClicked(c, r);
  QAbstractScrollArea::mousePressEvent(e);
}
