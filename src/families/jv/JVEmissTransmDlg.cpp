#include "families/jv/JVEmissTransmDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "families/DeviceDialogRules.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVdialogTexts.h"
#include "families/jv/JVsetupRules.h"
#include "recording/FormatProfile.h"
#include "recording/ValueToStr.h"
#include "views/controls/FEdit.h"

namespace {

// While it runs the reading follows quickly: short damping, no hold.
constexpr float RunDamping = 0.1f;
constexpr uint8_t CmdReadAllDynVariables = 143;

const char* EndKey(TApproximationEnd end) {
  switch (end) {
    case TApproximationEnd::InTolerance: return "InTolerance";
    case TApproximationEnd::Aborted: return "LimitReached";
    case TApproximationEnd::MaxTries: return "MaxTries";
    case TApproximationEnd::InstrumentError: return "InstrumentErrorCode";
    default: return nullptr;
  }
}

}  // namespace

TEmissTransmDlg::TEmissTransmDlg(TMode mode, QWidget* parent)
    : TCustomDeviceDialog(EmissTransmDlgTexts, parent), mode_(mode) {
  device_ = ValueLabel();
  valueLabel_ = Label("LabelValue");
  value_ = ValueLabel();
  reference_ = new TFEdit;
  reference_->setObjectName("EditTemperature");
  reference_->SetDecimals(1);
  status_ = ValueLabel();
  status_->setObjectName("LabelStatus");
  run_ = Button("ButtonRun");
  ok_ = Button("ButtonOK");
  cancel_ = Button("ButtonCancel");
  QPushButton* help = Button("ButtonHelp");

  auto* form = new QFormLayout;
  form->addRow(Label("LabelDevice"), device_);
  form->addRow(valueLabel_, value_);
  form->addRow(Label("LabelTemperature"), reference_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {run_, ok_, cancel_, help}) buttons->addWidget(b);
  auto* main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addWidget(status_);
  main->addLayout(buttons);

  connect(run_, &QPushButton::clicked, this, [this] { Run(); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(EmissTransmHelpTopic); });
  LanguageApplied();
}

TEmissTransmDlg::~TEmissTransmDlg() {
  // Gone without done() (its parent went first): the worker reports to a
  // guarded pointer, and it is stopped.
  if (thread_ && !thread_->Finished()) thread_->Kill();
}

void TEmissTransmDlg::LanguageApplied() {
  if (mode_ == Transmissivity) {
    setWindowTitle(Text("Caption2"));
    valueLabel_->setText(Text("Transmissivity"));
  }
}

float TEmissTransmDlg::Value() const { return mode_ == Emissivity ? jv_->Emissivity() : jv_->Transmissivity(); }

void TEmissTransmDlg::SetDevice(TNexCustomDevice& device) {
  jv_ = &dynamic_cast<TJVdevice&>(device);
  startValue_ = Value();
  savedDamping_ = jv_->PVdampingValue();
  savedHoldMode_ = jv_->HoldMode();
  TCustomDeviceDialog::SetDevice(device);
}

void TEmissTransmDlg::LoadFromDevice() {
  if (!jv_) return;
  device_->setText(QString::fromStdString(jv_->Caption()));
  ShowValue(Value());
  reference_->SetMin(-1e9);
  reference_->SetMax(1e9);
  reference_->SetValue(jv_->Dynamic().TempTarget);
  reference_->SetMin(jv_->PVlowerLimit());
  reference_->SetMax(jv_->PVupperLimit());
}

void TEmissTransmDlg::ShowValue(double v) { value_->setText(QString::fromStdString(FormatFixed(v, 3))); }

QString TEmissTransmDlg::StatusText() const { return status_->text(); }

bool TEmissTransmDlg::Running() const { return running_; }

void TEmissTransmDlg::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{run_, ok_, cancel_, reference_}) w->setEnabled(!busy);
}

void TEmissTransmDlg::Run() {
  if (!jv_ || Running()) return;
  SetBusy(true);
  status_->clear();
  const double target = reference_->Value();
  try {
    jv_->ReadCommand(CmdReadAllDynVariables);
    const double intern = jv_->Dynamic().TempIntern;
    const bool fahrenheit = jv_->GetUnitCode() != UnitCelsius;
    if (!TApproximation::CanStart(target, intern, fahrenheit)) {
      // No ratio comes from a target at the internal temperature.
      status_->setText(Text(IsInstrumentErrorCode(intern) ? "InstrumentErrorCode" : "RefIsIntern"));
      SetBusy(false);
      return;
    }
    jv_->SetPVdampingValue(RunDamping);
    jv_->SetHoldMode(0);
    // Off before the first reading, not with some later write.
    jv_->SendSuspendedWriteCommand();
    TJVdevice* jv = jv_;
    const bool emissivity = mode_ == Emissivity;
    TApproximationIo io{[jv] {
                          // Past the cache: each step needs the reading after its settling wait.
                          jv->ReadCommand(CmdReadAllDynVariables);
                          return static_cast<double>(jv->Dynamic().TempTarget);
                        },
                        [jv, emissivity](double v) {
                          if (emissivity)
                            jv->SetEmissivity(static_cast<float>(v));
                          else
                            jv->SetTransmissivity(static_cast<float>(v));
                        }};
    started_ = running_ = true;
    QPointer<TEmissTransmDlg> self(this);
    thread_ = TApproximationThread::Launch(
        jv_->ComSocket(), TApproximation(target, intern, fahrenheit, Value(), JVApproximationLimits), std::move(io),
        [self](TApproximationThread& t) {
          if (self) self->Stepped(t);
        },
        settleMs_);
  } catch (const std::exception& e) {
    SetBusy(false);
    ShowException(e.what());
  }
}

void TEmissTransmDlg::Stepped(TApproximationThread& thread) {
  const TApproximation& a = thread.State();
  ShowValue(a.Value());
  if (!a.Done()) {
    status_->clear();
    return;
  }
  running_ = false;
  const bool failed = a.End() == TApproximationEnd::Failed;
  const char* key = EndKey(a.End());
  status_->setText(failed ? QString::fromStdString(thread.Error()) : key ? Text(key) : QString());
  SetBusy(false);
  if (failed) ShowException(thread.Error());
}

void TEmissTransmDlg::Restore(bool keepValue) {
  if (!jv_) return;
  ShowGuarded([&] {
    if (!keepValue && started_) {
      if (mode_ == Emissivity)
        jv_->SetEmissivity(startValue_);
      else
        jv_->SetTransmissivity(startValue_);
    }
    jv_->SetPVdampingValue(savedDamping_);
    jv_->SetHoldMode(savedHoldMode_);
    jv_->SendSuspendedWriteCommand();
  });
}

void TEmissTransmDlg::done(int result) {
  // Esc and the close button come here too: a run ends first.
  if (Running()) return;
  Restore(result == QDialog::Accepted);
  TCustomDeviceDialog::done(result);
}
