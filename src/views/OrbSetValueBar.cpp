#include "views/OrbSetValueBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

#include "views/ValueText.h"
#include "views/controls/Axis.h"

namespace {

// The bar between the set value and the value, hold and centre lines.
class TSetValueArea : public QWidget {
public:
  TSetValueArea(const std::function<const TCustomSetValueBar*()>& logic, QWidget* parent)
      : QWidget(parent), FLogic(logic) {
    setObjectName("PaintArea");
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const TCustomSetValueBar* bar = FLogic();
    if (!bar)
      return;
    const TCustomSetValueBar::TStyle& s = bar->Style();
    const TSetValueRows r = bar->Rows(height());
    QPainter p(this);
    const QColor back = ToQColor(s.Back);
    p.fillRect(rect(), back);
    const int x0 = 2, w = std::max(width() - 4, 0);
    p.fillRect(QRect(x0, r.Y1, w, r.Y2 + 1 - r.Y1 + 1), ToQColor(r.Fill));
    auto line = [&](int y, int width, TColor c, int left, int right) {
      p.fillRect(QRect(left, y - width / 2, right - left, width), ToQColor(c));
    };
    if (r.HoldMaxY)
      line(*r.HoldMaxY, s.HoldLineWidth, s.UpperBar, 0, width());
    if (r.HoldMinY)
      line(*r.HoldMinY, s.HoldLineWidth, s.LowerBar, 0, width());
    line(r.CenterY, s.CenterLineWidth, s.CenterLine, 0, width());
  }

private:
  std::function<const TCustomSetValueBar*()> FLogic;
};

// Caption and legend, centred, on the panel's colour.
class TCaptionPanel : public QWidget {
public:
  TCaptionPanel(const std::function<const TCustomSetValueBar*()>& logic, QWidget* parent)
      : QWidget(parent), FLogic(logic) {
    setObjectName("CaptionPanel");
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const TCustomSetValueBar* bar = FLogic();
    if (!bar)
      return;
    QPainter p(this);
    const QColor back = ToQColor(bar->CaptionColor());
    p.fillRect(rect(), back);
    // Readable on any alarm colour: outlined where the two are too alike.
    const QFont font = ToQFont(bar->LegendFont());
    const QColor color = ToQColor(bar->LegendFont().Color);
    const int h = QFontMetrics(font).height();
    PaintValueText(p, QRect(0, 0, width(), h), ToQString(bar->Caption()), font, color, back);
    PaintValueText(p, QRect(0, h * 11 / 10, width(), h), ToQString(bar->Legend()), font, color, back);
  }

private:
  std::function<const TCustomSetValueBar*()> FLogic;
};

}  // namespace

TOrbSetValueBar::TOrbSetValueBar(TViewHost* host, QWidget* parent)
    : QFrame(parent), FTimer(TTrackBinding::RefreshDelayMs, [this] { FLogic->Refresh(); }),
      FAxis(new TAxis("AxisLeft", this)) {
  setObjectName(ComponentName);
  setFrameStyle(QFrame::NoFrame);
  FAxis->setObjectName("AxisLeft");
  auto logic = [this]() -> const TCustomSetValueBar* { return FLogic.get(); };
  FArea = new TSetValueArea(logic, this);
  FCaption = new TCaptionPanel(logic, this);
  FLogic = std::make_unique<TCustomSetValueBar>(FAxis->Logic(), FTimer, host);
  FAxis->installEventFilter(this);
  FLogic->OnBarChanged = [this] {
    FArea->update();
    FArea->setToolTip(ToQString(FLogic->Hint()));
  };
  FLogic->OnCaptionChanged = [this] { ShowCaption(); };
  FAxis->Logic().OnNewRange = [this] { FArea->update(); };
  resize(200, 200);
  ShowCaption();
}

TOrbSetValueBar::~TOrbSetValueBar() {
  // The logic's callbacks reach the widgets: it goes first.
  FAxis->removeEventFilter(this);
  FLogic->OnBarChanged = nullptr;
  FLogic->OnCaptionChanged = nullptr;
  FAxis->Logic().OnNewRange = nullptr;
  FLogic.reset();
}

void TOrbSetValueBar::ShowCaption() {
  TCustomAxis& axis = FAxis->Logic();
  if (axis.ColBackGround() != FLogic->Style().Back)
    axis.SetColBackGround(FLogic->Style().Back);
  Place();
  FCaption->update();
  FArea->update();
}

// The caption panel 2.3 lines of the legend font high at the bottom; the
// axis as wide as it needs at the left, the bar area beside it.
void TOrbSetValueBar::Place() {
  if (!FLogic)
    return;
  const int captionH = QFontMetrics(ToQFont(FLogic->LegendFont())).height() * 23 / 10;
  const int h = std::max(height() - captionH, 0);
  FCaption->setGeometry(0, h, width(), captionH);
  const int axisW = std::min(FAxis->Logic().Width(), width());
  if (FAxis->geometry() != QRect(0, 0, axisW, h))
    FAxis->setGeometry(0, 0, axisW, h);
  FArea->setGeometry(FAxis->width(), 0, std::max(width() - FAxis->width(), 0), h);
}

void TOrbSetValueBar::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  Place();
}

bool TOrbSetValueBar::eventFilter(QObject* watched, QEvent* e) {
  // The axis widened itself to its texts: the area makes room.
  if (watched == FAxis && e->type() == QEvent::Resize && FLogic)
    FArea->setGeometry(FAxis->width(), 0, std::max(width() - FAxis->width(), 0), FAxis->height());
  return QFrame::eventFilter(watched, e);
}
