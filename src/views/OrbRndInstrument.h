#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>

#include "views/CustomRndInstrument.h"
#include "views/QtRefreshTimer.h"
#include "views/controls/QtTextMetrics.h"

class QPainter;
class TViewHost;

// Paints drawing primitives of a round instrument in their order.
void PaintDialPrimitives(QPainter& p, const TDialPrimitives& list, const std::string& fontName);

// The round instrument control. The dial is painted once into a picture per
// size and setting; a new value paints the picture, the read-out, the hold
// marks and the needle.
class TOrbRndInstrument : public QWidget {
  Q_OBJECT
public:
  explicit TOrbRndInstrument(TViewHost* host, QWidget* parent = nullptr);

  TCustomRndInstrument& Logic() { return *FLogic; }
  const TCustomRndInstrument& Logic() const { return *FLogic; }
  // How often the dial was painted into its picture (for tests).
  int DialPaints() const { return FDialPaints; }

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  TQtTextMetrics FMetrics;
  TQtRefreshTimer FTimer;
  std::unique_ptr<TCustomRndInstrument> FLogic;
  QPixmap FDial;
  unsigned FDialVersion = 0;
  int FDialPaints = 0;
};
