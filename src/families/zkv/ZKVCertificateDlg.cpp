#include "families/zkv/ZKVCertificateDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/LngTexts.h"
#include "families/DeviceDialogRules.h"
#include "families/zkv/ZKVcertificate.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVdialogTexts.h"
#include "views/controls/FontRecord.h"
#include "views/controls/OrbDraw.h"

namespace {

constexpr const char* ReportFont = "Courier New";
constexpr double Left = 20, ValueLeft = 70, ReadingLeft = 105, Right = 190;
constexpr double LineHeight = 5.5;

}  // namespace

TZKVCertificateDlg::TZKVCertificateDlg(QWidget* parent) : TCustomDeviceDialog(ZKVCertificateDlgTexts, parent) {
  headList_ = new QComboBox;
  headList_->setObjectName("cbHead");
  preview_ = new TOrbDraw;
  preview_->setObjectName("Preview");
  // A4 at a readable size.
  preview_->setMinimumSize(420, 594);
  print_ = Button("btnPrint");
  printAll_ = Button("btnPrintAll");
  QPushButton* setup = Button("btnPrinterSetup");
  QPushButton* close = Button("btnClose");

  auto* head = new QHBoxLayout;
  head->addWidget(Label("lbHead"));
  head->addWidget(headList_);
  head->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {print_, printAll_, setup}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* main = new QVBoxLayout(this);
  main->addLayout(head);
  main->addWidget(preview_, 1);
  main->addLayout(buttons);

  connect(headList_, &QComboBox::currentIndexChanged, this, [this] { ShowCurrent(); });
  connect(print_, &QPushButton::clicked, this, [this] { PrintCurrent(); });
  connect(printAll_, &QPushButton::clicked, this, [this] { PrintAll(); });
  connect(setup, &QPushButton::clicked, this, [this] {
    if (QPrinter* p = Printer()) QPageSetupDialog(p, this).exec();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TZKVCertificateDlg::~TZKVCertificateDlg() = default;

void TZKVCertificateDlg::LoadFromDevice() {
  zkv_ = dynamic_cast<TZKVdevice*>(Device());
  heads_ = zkv_ ? ZKVCertificateHeads(*zkv_) : std::vector<int>{};
  const std::vector<int> addresses = zkv_ ? zkv_->Heads() : std::vector<int>{};
  const bool blocked = headList_->blockSignals(true);
  headList_->clear();
  for (int h : heads_)
    headList_->addItem(Text("HeadItem") + QString::number(addresses[static_cast<size_t>(h)]), h);
  headList_->blockSignals(blocked);
  print_->setEnabled(!heads_.empty());
  printAll_->setEnabled(!heads_.empty());
  ShowCurrent();
}

void TZKVCertificateDlg::SelectHead(int head) {
  const int i = headList_->findData(head);
  if (i >= 0) headList_->setCurrentIndex(i);
}

void TZKVCertificateDlg::SetPrinter(QPrinter* printer) { givenPrinter_ = printer; }

int TZKVCertificateDlg::CurrentHead() const { return headList_->currentIndex() >= 0 ? headList_->currentData().toInt() : -1; }

QPrinter* TZKVCertificateDlg::Printer() {
  if (givenPrinter_) return givenPrinter_;
  if (!printer_) {
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (standard.isNull()) return nullptr;
    printer_ = std::make_unique<QPrinter>(standard, QPrinter::HighResolution);
  }
  return printer_.get();
}

int TZKVCertificateDlg::exec() {
  if (!Printer()) {
    ShowLngMessage(LngFile(), "NoStandardPrinter",
                   QString::fromStdString(DialogBuiltInText(ZKVMessageTexts, "NoStandardPrinter")), mbOK, "Error");
    return QDialog::Rejected;
  }
  return TCustomDeviceDialog::exec();
}

void TZKVCertificateDlg::ShowCurrent() {
  preview_->Page().Clear();
  const int head = CurrentHead();
  if (zkv_ && head >= 0) LayOut(preview_->Page(), ZKVCertificateOf(zkv_->RecordCopy(), head));
  preview_->update();
}

void TZKVCertificateDlg::PrintCurrent() {
  if (CurrentHead() >= 0) Print({CurrentHead()});
}

void TZKVCertificateDlg::PrintAll() { Print(heads_); }

void TZKVCertificateDlg::Print(const std::vector<int>& heads) {
  QPrinter* printer = Printer();
  if (!printer || !zkv_ || heads.empty()) return;
  printer->setFullPage(true);
  QPainter p;
  if (!p.begin(printer)) return;
  TOrbDraw page;  // never shown: it paints each head's page
  const TAsciiRecord record = zkv_->RecordCopy();
  for (size_t i = 0; i < heads.size(); ++i) {
    if (i > 0) printer->newPage();
    page.Page().Clear();
    LayOut(page.Page(), ZKVCertificateOf(record, heads[i]));
    page.PaintPage(p, printer->logicalDpiX(), printer->logicalDpiY());
  }
  p.end();
}

void TZKVCertificateDlg::LayOut(TOrbDrawPage& page, const TZKVCertificate& c) {
  const TMyFont title{ReportFont, 14, TFontRecord::fsBold};
  const TMyFont text{ReportFont, 10};
  const TMyFont heading{ReportFont, 10, TFontRecord::fsBold};
  double y = 20;
  auto line = [&](double left, double right, const TMyFont& font, const std::string& s) {
    page.AddText({left, y, right, y + LineHeight}, font, taLeftJustify, s);
  };
  line(Left, Right, title, c.Title);
  y += 2 * LineHeight;
  page.AddLine({Left, y, Right, y});
  y += LineHeight;
  for (const auto& [label, value] : c.Fields) {
    line(Left, ValueLeft, text, label);
    line(ValueLeft, Right, text, value);
    y += LineHeight;
  }
  y += LineHeight;
  line(Left, Right, heading, "Test Results:");
  y += 1.5 * LineHeight;
  for (const TZKVCertificate::TCheck& check : c.Checks) {
    line(Left, ValueLeft, text, "Ambient Temperature:");
    line(ValueLeft, Right, text, check.Ambient);
    y += LineHeight;
    line(Left, ReadingLeft, heading, "Black Body Temperature");
    line(ReadingLeft, Right, heading, "Instrument Reading    ");
    y += LineHeight;
    for (const auto& [blackBody, reading] : check.Rows) {
      line(Left, ReadingLeft, text, blackBody);
      line(ReadingLeft, Right, text, reading);
      y += LineHeight;
    }
    y += LineHeight;
  }
}
