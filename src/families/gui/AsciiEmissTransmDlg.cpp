#include "families/gui/AsciiEmissTransmDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/NexComSocket.h"
#include "families/DeviceDialogRules.h"
#include "families/ascii/AsciiTableDevice.h"
#include "recording/FormatProfile.h"
#include "serial/ThreadAccess.h"
#include "views/controls/FEdit.h"

TAsciiEmissTransmDlg::TAsciiEmissTransmDlg(const TAsciiEmissTransmFamily& family, TMode mode, QWidget* parent)
    : TCustomDeviceDialog(family.Texts, parent), family_(family), mode_(mode) {
  caption_ = ValueLabel();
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
  form->addRow(Label("LabelDevice"), caption_);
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
          [this] { ShowHelp(mode_ == Emissivity ? family_.EmissivityHelp : family_.TransmissivityHelp); });
  LanguageApplied();
}

TAsciiEmissTransmDlg::~TAsciiEmissTransmDlg() {
  // Closed without done() (its parent went first): the worker must not
  // outlive the dialog it reports to.
  closing_ = true;
  if (thread_ && !thread_->Finished()) thread_->Kill();
}

void TAsciiEmissTransmDlg::LanguageApplied() {
  if (mode_ == Transmissivity) {
    setWindowTitle(Text("Caption2"));
    valueLabel_->setText(Text(family_.SecondValueKey));
  }
}

void TAsciiEmissTransmDlg::SetDevice(TNexCustomDevice& device) {
  device_ = &dynamic_cast<TAsciiTableDevice&>(device);
  rememberedValue_ = Read(ValueField());
  rememberedAverage_ = Read(family_.AverageTime);
  rememberedPeak_ = Read(family_.PeakHoldTime);
  rememberedValley_ = Read(family_.ValleyHoldTime);
  TCustomDeviceDialog::SetDevice(device);
}

const TAsciiField& TAsciiEmissTransmDlg::ValueField() const {
  return mode_ == Emissivity ? family_.EmissivityField : family_.TransmissivityField;
}

double TAsciiEmissTransmDlg::Read(const TAsciiField& field) { return static_cast<float>(device_->GetNumber(field)); }

// Through float, as the family setters pass their values.
void TAsciiEmissTransmDlg::Write(const TAsciiField& field, double value) {
  device_->SetNumber(field, static_cast<float>(value));
}

void TAsciiEmissTransmDlg::WriteHoldTime(const TAsciiField& field, double remembered, double value) {
  if (remembered >= 0) Write(field, value);
}

void TAsciiEmissTransmDlg::LoadFromDevice() {
  if (!device_) return;
  caption_->setText(QString::fromStdString(device_->Caption()));
  ShowValue(Read(ValueField()));
  reference_->SetMin(-1e9);
  reference_->SetMax(1e9);
  family_.ReadDynamic(*device_);
  reference_->SetValue(device_->Number(TargetField()));
  reference_->SetMin(device_->Number(family_.LowerLimit));
  reference_->SetMax(device_->Number(family_.UpperLimit));
}

void TAsciiEmissTransmDlg::ShowValue(double v) {
  shownValue_ = v;
  value_->setText(QString::fromStdString(FormatFixed(v, 3)));
}

QString TAsciiEmissTransmDlg::StatusText() const { return status_->text(); }

bool TAsciiEmissTransmDlg::Running() const { return thread_ && !thread_->Finished() && !thread_->State().Done(); }

void TAsciiEmissTransmDlg::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{approx_, ok_, cancel_, reference_}) w->setEnabled(!busy);
}

void TAsciiEmissTransmDlg::StartApproximation() {
  if (!device_ || Running()) return;
  SetBusy(true);
  status_->clear();
  const double reference = reference_->Value();
  try {
    family_.ReadDynamic(*device_);
    const double base = device_->Number(family_.Base);
    const bool fahrenheit = device_->GetUnitCode() == UnitFahrenheit;
    if (!TApproximation::CanStart(reference, base, fahrenheit, family_.Rules)) {
      status_->setText(QString::fromStdString(family_.Refused(LngFile(), IsInstrumentErrorCode(base))));
      SetBusy(false);
      return;
    }
    // Hold times while it runs: a short average (or none), no holds.
    WriteHoldTime(family_.AverageTime, rememberedAverage_, family_.RunAverageTime);
    WriteHoldTime(family_.PeakHoldTime, rememberedPeak_, 0);
    WriteHoldTime(family_.ValleyHoldTime, rememberedValley_, 0);
    TApproximation approximation(reference, base, fahrenheit, Read(ValueField()),
                                 mode_ == Emissivity ? family_.Emissivity : family_.Transmissivity, family_.Rules);
    TAsciiTableDevice* device = device_;
    const TAsciiEmissTransmFamily& family = family_;
    const TAsciiField field = ValueField();
    const TAsciiField target = TargetField();
    TApproximationIo io{[device, &family, target] {
                          family.ReadDynamic(*device);
                          return device->Number(target);
                        },
                        [device, field](double v) { device->SetNumber(field, static_cast<float>(v)); }};
    started_ = true;
    thread_ = TApproximationThread::Launch(device_->ComSocket(), approximation, std::move(io),
                                           [this](TApproximationThread& t) { Stepped(t); });
  } catch (const std::exception& e) {
    SetBusy(false);
    ShowException(e.what());
  }
}

void TAsciiEmissTransmDlg::Stepped(TApproximationThread& thread) {
  if (closing_) return;
  ShowValue(thread.State().Value());
  if (!thread.State().Done()) {
    status_->clear();
    return;
  }
  Finished(thread);
}

void TAsciiEmissTransmDlg::Finished(const TApproximationThread& thread) {
  const TApproximation& a = thread.State();
  const bool failed = a.End() == TApproximationEnd::Failed;
  status_->setText(QString::fromStdString(failed ? thread.Error() : family_.Ended(LngFile(), a)));
  SetBusy(false);
  if (failed) ShowException(thread.Error());
}

void TAsciiEmissTransmDlg::Restore(bool keepValue) {
  if (restored_ || !device_) return;
  restored_ = true;
  ShowGuarded([&] {
    WriteHoldTime(family_.AverageTime, rememberedAverage_, rememberedAverage_);
    WriteHoldTime(family_.PeakHoldTime, rememberedPeak_, rememberedPeak_);
    WriteHoldTime(family_.ValleyHoldTime, rememberedValley_, rememberedValley_);
    // Written even when the record agrees: a worker stopped during its
    // write leaves the record behind what the instrument took.
    if (!keepValue && started_) device_->WriteCommand(ValueField(), rememberedValue_);
  });
}

void TAsciiEmissTransmDlg::done(int result) {
  // A running worker is stopped first: what it would still write must not
  // come after the values put back.
  closing_ = true;
  if (thread_ && !thread_->Finished()) thread_->Kill();
  Restore(result == QDialog::Accepted);
  TCustomDeviceDialog::done(result);
}

std::string FixedApproximationEnded(const TIniFile*, const TApproximation& approximation) {
  return approximation.FixedStatusText();
}

std::string FixedRefusedByInternal(const TIniFile*, bool instrumentError) {
  return instrumentError ? FixedInstrumentErrorText
                         : "The object temperature must differ from the internal temperature!";
}

std::string FixedRefusedByHead(const TIniFile*, bool instrumentError) {
  return instrumentError ? FixedInstrumentErrorText : "The object temperature must differ from the head temperature!";
}
