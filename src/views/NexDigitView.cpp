#include "views/NexDigitView.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "views/ValueText.h"

namespace {

// The value area: the text centred in a lowered bevel, in the colours of
// the displayed level.
class TDigitValueArea : public QFrame {
public:
  TDigitValueArea(const TCustomDigitView& logic, QWidget* parent) : QFrame(parent), FLogic(logic) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setObjectName("ValueArea");
  }

protected:
  void paintEvent(QPaintEvent* e) override {
    {
      QPainter p(this);
      PaintValueText(p, contentsRect(), ToQString(FLogic.Text()), ToQFont(FLogic.TextFont()),
                     ToQColor(FLogic.ValueColor()), ToQColor(FLogic.ValueBackground()));
    }
    QFrame::paintEvent(e);
  }

private:
  const TCustomDigitView& FLogic;
};

}  // namespace

TNexDigitView::TNexDigitView(TViewHost* host, QWidget* parent)
    : QWidget(parent), FTimer(TCustomDigitView::RefreshDelayMs, [this] {
        ++FRefreshes;
        FLogic->Refresh();
      }),
      FLogic(std::make_unique<TCustomDigitView>(FTimer, &FMetrics, host)), FTitle(new QLabel(this)),
      FValue(new TDigitValueArea(*FLogic, this)) {
  setObjectName("DigitView");
  FTitle->setObjectName("TitleLine");
  FTitle->setAlignment(Qt::AlignCenter);
  FTitle->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FTitle);
  layout->addWidget(FValue, 1);

  FLogic->OnTitleChanged = [this] {
    ShowTitle();
    if (OnTitleChanged)
      OnTitleChanged();
  };
  FLogic->OnTextChanged = [this] { FValue->update(); };
  FLogic->OnColorsChanged = [this] { ShowColors(); };
  FLogic->OnLayoutChanged = [this] { ShowLayout(); };
  ShowTitle();
  ShowLayout();
  ShowColors();
}

void TNexDigitView::ShowTitle() { FTitle->setText(ToQString(FLogic->Title())); }

void TNexDigitView::ShowLayout() {
  const int titleH = FLogic->TitleHeight();
  FTitle->setVisible(titleH > 0);
  FTitle->setFixedHeight(titleH);
  QFont f = ToQFont(FLogic->TitleFont());
  FTitle->setFont(f);
  setMinimumHeight(FLogic->MinimumHeight());
  ShowColors();
}

void TNexDigitView::ShowColors() {
  QPalette pal = FTitle->palette();
  pal.setColor(QPalette::Window, ToQColor(FLogic->ColTitleBackGround()));
  pal.setColor(QPalette::WindowText, ToQColor(FLogic->TitleFont().Color));
  FTitle->setPalette(pal);
  FValue->update();
}

void TNexDigitView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FLogic->SetSize(e->size().width(), e->size().height());
}
