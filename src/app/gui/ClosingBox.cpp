#include "app/gui/ClosingBox.h"

#include "app/gui/LngTexts.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

TClosingBox::TClosingBox(QWidget* parent) : TIniLngDialog("ClosingBox", "", parent) {
  text_ = new QLabel("Closing...", this);
  text_->setAlignment(Qt::AlignCenter);
  QFont f = text_->font();
  f.setPointSizeF(f.pointSizeF() * 1.5);
  f.setBold(true);
  text_->setFont(f);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  setMinimumSize(260, 90);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &TClosingBox::Tick);
}

int TClosingBox::Execute(const TIniFile* lng, const QString& section, std::vector<std::function<void()>> steps) {
  text_->setText(LngText(lng, section, "Closing", "Closing..."));
  steps_ = std::move(steps);
  next_ = 0;
  timer_->start(FirstDelay);
  const int r = exec();
  timer_->stop();
  return r;
}

void TClosingBox::Tick() {
  // Stopped while a step runs: a step that reports an error opens a message
  // box, whose event loop must not start the next step.
  timer_->stop();
  if (next_ >= steps_.size()) {
    accept();
    return;
  }
  std::function<void()> step = steps_[next_++];
  try {
    step();
  } catch (const std::exception& e) {
    ShowMessage(nullptr, "", e.what(), mbOK, "Error");
  }
  timer_->start(StepDelay);
}

QString TClosingBox::Text() const { return text_->text(); }
