#include "views/controls/MySpinEdit.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "views/controls/QtTextMetrics.h"

TMySpinEdit::TMySpinEdit(QWidget* parent)
    : QFrame(parent), FEdit(new QLineEdit(this)), FCaption(new QLabel(this)), FUp(new QToolButton(this)),
      FDown(new QToolButton(this)) {
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  FEdit->setFont(QFont("Arial", 10));
  FCaption->setFont(QFont("Arial", 8));
  for (QToolButton* b : {FUp, FDown}) {
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(1000);
    b->setAutoRepeatInterval(250);
    b->setFocusPolicy(Qt::NoFocus);
  }
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  buttons->addWidget(FUp);
  buttons->addWidget(FDown);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->addWidget(FEdit, 1);
  row->addWidget(FCaption);
  row->addLayout(buttons);

  connect(FUp, &QToolButton::clicked, this, [this] { FModel.Spin(1); });
  connect(FDown, &QToolButton::clicked, this, [this] { FModel.Spin(-1); });
  connect(FEdit, &QLineEdit::editingFinished, this, [this] {
    if (!FModel.SetText(ToStdString(FEdit->text())))
      ShowPosition();  // no number: back to what it was
  });
  FModel.OnChange = [this] {
    ShowPosition();
    if (OnChange)
      OnChange();
  };
  FEdit->installEventFilter(this);
  ShowPosition();
  ShowFrame(false);
}

void TMySpinEdit::ShowPosition() { FEdit->setText(ToQString(FModel.Text())); }

void TMySpinEdit::SetCaption(const QString& unit) { FCaption->setText(unit); }

void TMySpinEdit::SetSpinButtonsVisible(bool b) {
  FUp->setVisible(b);
  FDown->setVisible(b);
}

void TMySpinEdit::SetColorFocus(TColor c) {
  FColorFocus = c;
  ShowFrame(FEdit->hasFocus());
}

void TMySpinEdit::SetColorNoFocus(TColor c) {
  FColorNoFocus = c;
  ShowFrame(FEdit->hasFocus());
}

void TMySpinEdit::ShowFrame(bool focus) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(focus ? FColorFocus : FColorNoFocus));
  setPalette(pal);
}

bool TMySpinEdit::eventFilter(QObject* o, QEvent* e) {
  if (o != FEdit)
    return QFrame::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::FocusIn: ShowFrame(true); break;
    case QEvent::FocusOut: ShowFrame(false); break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        FDragging = true;
        FLastY = static_cast<int>(static_cast<QMouseEvent*>(e)->globalPosition().y());
        FModel.BeginDrag();
      }
      break;
    case QEvent::MouseButtonRelease: FDragging = false; break;
    case QEvent::MouseMove: {
      if (!FDragging)
        break;
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint global = m->globalPosition().toPoint();
      FModel.DragBy(FLastY - global.y(), m->modifiers() & Qt::ShiftModifier, m->modifiers() & Qt::ControlModifier);
      FLastY = global.y();
      // The cursor wraps at the top and bottom of the screen so that a drag
      // can go on.
      if (const QScreen* s = FEdit->screen()) {
        const QRect g = s->geometry();
        if (global.y() <= g.top() || global.y() >= g.bottom()) {
          const int y = global.y() <= g.top() ? g.bottom() - 1 : g.top() + 1;
          QCursor::setPos(global.x(), y);
          FLastY = y;
        }
      }
      return true;
    }
    default: break;
  }
  return QFrame::eventFilter(o, e);
}
