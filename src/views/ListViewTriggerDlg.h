#pragma once

#include <array>
#include <memory>

#include "app/gui/IniLngDialog.h"
#include "views/ListViewTrigger.h"

class QSpinBox;
class QWidget;
class TListStringGrid;
class TListViewSetupDlg;
class TQtListGrid;

// "Record List Trigger Setup": the trigger-on and trigger-off tables (32
// rows each, edited through a drop-down over the clicked cell) and the lines
// before and after. OK hands them to the setup dialog's copies.
class TListViewTriggerDlg : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr int RowCount = 32;
  enum : int { colDevice = 1, colParameter, colCondition, colValue, colLogOp };

  // owner must be the record list's setup dialog (else EViewDialogError).
  explicit TListViewTriggerDlg(QWidget* owner);
  ~TListViewTriggerDlg() override;

  TQtListGrid* Table(int t) const { return FGrids[static_cast<size_t>(t)]; }
  TListStringGrid& Model(int t) const { return *FModels[static_cast<size_t>(t)]; }
  QSpinBox* PreLines() const { return FPre; }
  QSpinBox* PostLines() const { return FPost; }
  // The editor over a cell (a combo box or a line edit); nullptr when none.
  QWidget* Editor() const { return FEditor; }
  void EditCell(int table, int c, int r);
  // Sets a row's device choice as the drop-down does (index into its items).
  void ChooseDevice(int table, int row, int item);
  void Accept();

private:
  void ShowRow(int table, int row);
  void CloseEditor();

  TListViewSetupDlg* FSetup;
  std::array<TTriggerEvents, 2> FRows;
  std::array<std::unique_ptr<TListStringGrid>, 2> FModels;
  std::array<TQtListGrid*, 2> FGrids{};
  QSpinBox* FPre;
  QSpinBox* FPost;
  QWidget* FEditor = nullptr;
  bool FChanged = false;
};
