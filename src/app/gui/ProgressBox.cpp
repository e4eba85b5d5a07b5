#include "app/gui/ProgressBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

TProgressBox::TProgressBox(QWidget* parent, TMsClock clock)
    : TIniLngDialog("ProgressBox", "Communication Progress", parent), clock_(clock), state_(std::move(clock)) {
  line_ = new QLabel(this);
  device_ = new QLabel(this);
  action_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  abortPanel_ = new QFrame(this);
  abortPanel_->setObjectName("pnlAbort");
  abort_ = new QPushButton("Abort", abortPanel_);
  abort_->setObjectName("AbortBtn");
  auto* panelLayout = new QHBoxLayout(abortPanel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addStretch();
  panelLayout->addWidget(abort_);
  panelLayout->addStretch();
  connect(abort_, &QPushButton::clicked, this, [this] {
    state_.Abort();
    Refresh();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(line_);
  layout->addWidget(device_);
  layout->addWidget(action_);
  layout->addWidget(bar_);
  layout->addWidget(abortPanel_);
  setMinimumWidth(380);

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &TProgressBox::CheckTimers);
  Refresh();
}

template <class F>
void TProgressBox::Post(F&& f) {
  QMetaObject::invokeMethod(
      this,
      [this, f = std::forward<F>(f)]() mutable {
        f();
        Refresh();
      },
      Qt::QueuedConnection);
}

void TProgressBox::Start(int steps) {
  Post([this, steps] { state_.Start(steps); });
}

void TProgressBox::Step(int count) {
  Post([this, count] { state_.Step(count); });
}

void TProgressBox::End() {
  Post([this] { state_.End(); });
}

void TProgressBox::ShowProgress(const QString& lineText, const QString& deviceText, int steps, int position,
                                const QString& actionText) {
  Post([=, this] {
    state_.ShowProgress(lineText.toStdString(), deviceText.toStdString(), steps, position,
                        actionText.toStdString());
  });
}

void TProgressBox::OnProgressInit(const QString& lineText, const QString& deviceText, const QString& name,
                                  int number) {
  Post([=, this] {
    state_.ProgressInit(lineText.toStdString(), deviceText.toStdString(), name.toStdString(), number);
  });
}

void TProgressBox::OnProgress(int count) { Step(count); }

void TProgressBox::SetAbortHandler(std::function<void()> handler) {
  // Posted like the start before it, which would otherwise clear it again.
  Post([this, handler = std::move(handler)]() mutable { state_.SetAbortHandler(std::move(handler)); });
}

void TProgressBox::SetScanRunning(bool on) {
  Post([this, on] { state_.SetScanRunning(on); });
}

void TProgressBox::CheckTimers() {
  state_.Tick();
  Refresh();
}

void TProgressBox::Refresh() {
  line_->setText(QString::fromStdString(state_.LineText()));
  device_->setText(QString::fromStdString(state_.DeviceText()));
  action_->setText(QString::fromStdString(state_.ActionText()));
  bar_->setRange(0, std::max(state_.Maximum(), 1));
  bar_->setValue(state_.Position());
  bar_->setVisible(state_.BarVisible());
  abortPanel_->setVisible(state_.AbortPanelVisible());
  abort_->setEnabled(state_.AbortEnabled());

  // Without a nested event loop: the caller of the posted start carries on.
  const Qt::WindowModality modality = state_.ScanRunning() ? Qt::NonModal : Qt::WindowModal;
  if (state_.Visible() && isVisible() && windowModality() != modality) hide();  // taken at show
  if (state_.Visible() && !isVisible()) {
    setWindowModality(modality);
    show();
  } else if (!state_.Visible() && isVisible()) {
    done(QDialog::Rejected);
  }

  timer_->stop();
  if (std::optional<int64_t> next = state_.NextDeadline()) {
    const int64_t wait = std::clamp<int64_t>(*next - clock_(), 0, INT_MAX);
    timer_->start(static_cast<int>(wait));
  }
}
