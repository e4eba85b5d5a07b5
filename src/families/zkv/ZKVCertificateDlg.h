#pragma once
// The certificate dialog ("Print Certificate"): the "Final Test Report" of
// the heads whose calibration data was read, previewed for the current
// head and printed for it or for every listed head, one page each. It
// needs a printer: without a default printer (and none given) it says so
// and does not open.

#include <memory>
#include <vector>

#include "families/gui/CustomDeviceDialog.h"

class QComboBox;
class QPrinter;
class TOrbDraw;
class TOrbDrawPage;
struct TZKVCertificate;
class TZKVdevice;

class TZKVCertificateDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  explicit TZKVCertificateDlg(QWidget* parent = nullptr);
  ~TZKVCertificateDlg() override;

  void LoadFromDevice() override;
  // The head shown first (an index of the box's list); a head without
  // certificate leaves the first listed one.
  void SelectHead(int head);
  // The printer to use instead of the default printer (it stays the caller's).
  void SetPrinter(QPrinter* printer);

  int exec() override;

  // The listed heads (indexes) and the one previewed.
  const std::vector<int>& Heads() const { return heads_; }
  int CurrentHead() const;
  TOrbDraw* Preview() const { return preview_; }
  // "Print Current Head ..." and "Print All Heads ...".
  void PrintCurrent();
  void PrintAll();

  // The report laid out on a page, in "Courier New".
  static void LayOut(TOrbDrawPage& page, const TZKVCertificate& certificate);

private:
  void ShowCurrent();
  void Print(const std::vector<int>& heads);
  QPrinter* Printer();

  TZKVdevice* zkv_ = nullptr;
  std::vector<int> heads_;
  QComboBox* headList_;
  TOrbDraw* preview_;
  QPushButton *print_, *printAll_;
  QPrinter* givenPrinter_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
};
