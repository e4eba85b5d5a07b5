#include "families/qj/QJEmissTransmDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/NexComSocket.h"
#include "families/DeviceDialogRules.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJdialogTexts.h"
#include "recording/FormatProfile.h"
#include "serial/ThreadAccess.h"
#include "views/controls/FEdit.h"

namespace {

using R = TQJRecord;

// Hold times while the approximation runs: a short average, no holds.
constexpr float ApproximationAverageTime = 0.5f;

}  // namespace

TQJEmissTransmDlg::TQJEmissTransmDlg(TMode mode, QWidget* parent)
    : TCustomDeviceDialog(QJEmissTransmDlgTexts, parent), mode_(mode) {
  device_ = ValueLabel();
  valueLabel_ = Label("LabelValue");
  value_ = ValueLabel();
  reference_ = new TFEdit;
  reference_->setObjectName("EditTemperature");
  reference_->SetDecimals(1);
  status_ = ValueLabel();
  approx_ = Button("ButtonApprox");
  ok_ = Button("ButtonOK");
  cancel_ = Button("ButtonCancel");
  QPushButton* help = Button("ButtonHelp");

  auto* form = new QFormLayout;
  form->addRow(Label("LabelDevice"), device_);
  form->addRow(valueLabel_, value_);
  form->addRow(Label("LabelTemperature"), reference_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {approx_, ok_, cancel_, help}) buttons->addWidget(b);
  auto* main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addWidget(status_);
  main->addLayout(buttons);

  connect(approx_, &QPushButton::clicked, this, [this] { StartApproximation(); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [this] { ShowHelp(mode_ == Emissivity ? QJEmissivityHelpTopic : QJTransmissivityHelpTopic); });
  LanguageApplied();
}

TQJEmissTransmDlg::~TQJEmissTransmDlg() {
  // Closed without done() (its parent went first): the worker must not
  // outlive the dialog it reports to.
  closing_ = true;
  if (thread_ && !thread_->Finished()) thread_->Kill();
}

void TQJEmissTransmDlg::LanguageApplied() {
  if (mode_ == Transmissivity) {
    setWindowTitle(Text("Caption2"));
    valueLabel_->setText(Text("Transmissivity"));
  }
}

void TQJEmissTransmDlg::SetDevice(TNexCustomDevice& device) {
  qj_ = &dynamic_cast<TQJdevice&>(device);
  rememberedValue_ = mode_ == Emissivity ? qj_->Emissivity() : qj_->Transmissivity();
  rememberedAverage_ = qj_->AverageTime();
  rememberedPeak_ = qj_->PeakHoldTime();
  rememberedValley_ = qj_->ValleyHoldTime();
  TCustomDeviceDialog::SetDevice(device);
}

void TQJEmissTransmDlg::LoadFromDevice() {
  if (!qj_) return;
  device_->setText(QString::fromStdString(qj_->Caption()));
  ShowValue(mode_ == Emissivity ? qj_->Emissivity() : qj_->Transmissivity());
  reference_->SetMin(-1e9);
  reference_->SetMax(1e9);
  qj_->ReadDynamic();
  reference_->SetValue(qj_->Number(R::TempTarget));
  reference_->SetMin(qj_->Number(R::LowerLimit));
  reference_->SetMax(qj_->Number(R::UpperLimit));
}

void TQJEmissTransmDlg::ShowValue(double v) {
  shownValue_ = v;
  value_->setText(QString::fromStdString(FormatFixed(v, 3)));
}

QString TQJEmissTransmDlg::StatusText() const { return status_->text(); }

bool TQJEmissTransmDlg::Running() const { return thread_ && !thread_->Finished() && !thread_->State().Done(); }

void TQJEmissTransmDlg::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{approx_, ok_, cancel_, reference_}) w->setEnabled(!busy);
}

void TQJEmissTransmDlg::StartApproximation() {
  if (!qj_ || Running()) return;
  SetBusy(true);
  status_->clear();
  const double reference = reference_->Value();
  try {
    qj_->ReadDynamic();
    const double head = qj_->Number(R::HeadAmbient);
    const bool fahrenheit = qj_->GetUnitCode() == UnitFahrenheit;
    if (!TApproximation::CanStart(reference, head, fahrenheit)) {
      status_->setText(Text(QJMessageTexts, IsInstrumentErrorCode(head) ? "InstrumentErrorCode" : "RefIsHeadTemp"));
      SetBusy(false);
      return;
    }
    qj_->SetAverageTime(ApproximationAverageTime);
    qj_->SetPeakHoldTime(0);
    qj_->SetValleyHoldTime(0);
    const double value = mode_ == Emissivity ? qj_->Emissivity() : qj_->Transmissivity();
    TApproximation approximation(reference, head, fahrenheit, value,
                                 mode_ == Emissivity ? EmissivityLimits : TransmissivityLimits);
    TQJdevice* qj = qj_;
    const bool emissivity = mode_ == Emissivity;
    TApproximationIo io{[qj] {
                          qj->ReadDynamic();
                          return qj->Number(R::TempTarget);
                        },
                        [qj, emissivity](double v) {
                          if (emissivity)
                            qj->SetEmissivity(static_cast<float>(v));
                          else
                            qj->SetTransmissivity(static_cast<float>(v));
                        }};
    started_ = true;
    thread_ = TApproximationThread::Launch(qj_->ComSocket(), approximation, std::move(io),
                                           [this](TApproximationThread& t) { Stepped(t); });
  } catch (const std::exception& e) {
    SetBusy(false);
    ShowException(e.what());
  }
}

void TQJEmissTransmDlg::Stepped(TApproximationThread& thread) {
  if (closing_) return;
  ShowValue(thread.State().Value());
  if (!thread.State().Done()) {
    status_->clear();
    return;
  }
  Finished(thread);
}

void TQJEmissTransmDlg::Finished(const TApproximationThread& thread) {
  const TApproximation& a = thread.State();
  const bool failed = a.End() == TApproximationEnd::Failed;
  status_->setText(QString::fromStdString(failed ? thread.Error() : a.StatusText(QJApproximationTexts(LngFile()))));
  SetBusy(false);
  if (failed) ShowException(thread.Error());
}

void TQJEmissTransmDlg::Restore(bool keepValue) {
  if (restored_ || !qj_) return;
  restored_ = true;
  ShowGuarded([&] {
    qj_->SetAverageTime(static_cast<float>(rememberedAverage_));
    qj_->SetPeakHoldTime(static_cast<float>(rememberedPeak_));
    qj_->SetValleyHoldTime(static_cast<float>(rememberedValley_));
    // Written even when the record agrees: a worker stopped during its
    // write leaves the record behind what the instrument took.
    if (!keepValue && started_)
      qj_->WriteCommand(mode_ == Emissivity ? R::Emissivity : R::Transmissivity, rememberedValue_);
  });
}

void TQJEmissTransmDlg::done(int result) {
  // A running worker is stopped first: what it would still write must not
  // come after the values put back.
  closing_ = true;
  if (thread_ && !thread_->Finished()) thread_->Kill();
  Restore(result == QDialog::Accepted);
  TCustomDeviceDialog::done(result);
}
