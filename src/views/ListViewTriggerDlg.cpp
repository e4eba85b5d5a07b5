#include "views/ListViewTriggerDlg.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/Language.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "views/ListStringGrid.h"
#include "views/ListViewSetupDlg.h"
#include "views/QtListGrid.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewForm.h"
#include "views/vfListView.h"

namespace {

const char* const Conditions[] = {"above", "equal", "below"};
const char* const LogOps[] = {"AND", "OR"};

}  // namespace

TListViewTriggerDlg::TListViewTriggerDlg(QWidget* owner)
    : TIniLngDialog("ListViewTriggerDlg", "Record List Trigger Setup", owner), FSetup(DialogOwner<TListViewSetupDlg>(owner)),
      FPre(new QSpinBox), FPost(new QSpinBox) {
  const char* titles[] = {"Trigger-On Event", "Trigger-Off Event"};
  const char* heads[] = {"No", "Device Sel", " Parameter  ", " Condition ", "  Value  ", " Log.Op. "};
  auto* tables = new QHBoxLayout;
  for (int t = 0; t < 2; ++t) {
    FRows[static_cast<size_t>(t)] = t == 0 ? FSetup->TrgOn : FSetup->TrgOff;
    FRows[static_cast<size_t>(t)].resize(RowCount);
    auto& model = FModels[static_cast<size_t>(t)];
    model = std::make_unique<TListStringGrid>();
    model->SetColCount(6);
    model->SetRowCount(RowCount + 1);
    model->CellAutoScroll = false;
    for (int c = 0; c < 6; ++c) {
      model->SetCell(c, 0, heads[c]);
      model->SetColWidth(c, c == 0 ? 30 : 90);
    }
    for (int r = 0; r < RowCount; ++r)
      ShowRow(t, r);
    auto* box = new QGroupBox(titles[t]);
    auto* grid = new TQtListGrid(*model, box);
    grid->setObjectName(t == 0 ? "sgTriggerOn" : "sgTriggerOff");
    grid->OnCellClicked = [this, t](int c, int r) { EditCell(t, c, r); };
    FGrids[static_cast<size_t>(t)] = grid;
    (new QVBoxLayout(box))->addWidget(grid);
    tables->addWidget(box);
  }
  for (QSpinBox* s : {FPre, FPost})
    s->setRange(0, MaxTriggerLines);
  FPre->setObjectName("sePreLines");
  FPost->setObjectName("sePostLines");
  FPre->setValue(FSetup->PreLines);
  FPost->setValue(FSetup->PostLines);
  for (QSpinBox* s : {FPre, FPost})
    connect(s, &QSpinBox::valueChanged, this, [this] { FChanged = true; });
  auto* form = new QFormLayout;
  form->addRow(new QLabel("No. of Lines before Trigger-On Event:"), FPre);
  form->addRow(new QLabel("No. of Lines after Trigger-Off Event:"), FPost);
  auto* ok = new QPushButton("OK");
  ok->setObjectName("btnOK");
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("btnCancel");
  connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tables, 1);
  layout->addLayout(form);
  layout->addLayout(buttons);
  resize(1100, 560);
  SetLngFile(FSetup->LngFile());
}

TListViewTriggerDlg::~TListViewTriggerDlg() = default;

void TListViewTriggerDlg::ShowRow(int t, int row) {
  const TTriggerEvent& e = FRows[static_cast<size_t>(t)][static_cast<size_t>(row)];
  TListStringGrid& m = *FModels[static_cast<size_t>(t)];
  const int r = row + 1;
  m.SetCell(0, r, std::to_string(r));
  const TTrackList* list = FSetup->ChosenList();
  const TTracks* set = list && e.DevIdx >= 0 ? list->Sets(e.DevIdx) : nullptr;
  std::string device;
  if (e.DevIdx == TTriggerEvent::LineCount)
    device = "Line Count";
  else if (e.DevIdx == TTriggerEvent::Timer)
    device = t == 0 ? "Time Interval" : "Time Length";
  else if (e.DevIdx >= 0)
    device = set ? set->Caption() : std::to_string(e.DevIdx);
  const bool used = e.DevIdx != TTriggerEvent::EmptyRow;
  m.SetCell(colDevice, r, device);
  m.SetCell(colParameter, r, e.DevIdx >= 0 && set ? set->TrackName(e.ParmIdx) : std::string());
  m.SetCell(colCondition, r, e.DevIdx >= 0 ? Conditions[std::min<int>(e.Cond, 2)] : "");
  m.SetCell(colValue, r, used ? TriggerValueText(e) : std::string());
  m.SetCell(colLogOp, r, used ? LogOps[std::min<int>(e.LogOp, 1)] : "");
}

void TListViewTriggerDlg::CloseEditor() {
  if (FEditor)
    FEditor->deleteLater();
  FEditor = nullptr;
}

void TListViewTriggerDlg::ChooseDevice(int t, int row, int item) {
  TTriggerEvents& rows = FRows[static_cast<size_t>(t)];
  TTriggerEvent& e = rows[static_cast<size_t>(row)];
  const std::int32_t kinds[] = {TTriggerEvent::EmptyRow, TTriggerEvent::LineCount, TTriggerEvent::Timer};
  const std::int32_t dev = item < 3 ? kinds[std::max(item, 0)] : item - 3;
  if (!KindAllowed(rows, static_cast<size_t>(row), dev)) {
    const bool timer = dev == TTriggerEvent::Timer;
    ShowMessage(LngFile(), timer ? "OneTimerEvent" : "OneCountEvent",
                timer ? "There is only one Timer Event allowed in this table !"
                      : "There is only one Line Count Event allowed in this table !",
                mbOK, "Warning");
    e = TTriggerEvent();
  } else if (dev != e.DevIdx) {
    e = TTriggerEvent();
    e.DevIdx = dev;
  }
  FChanged = true;
  ShowRow(t, row);
  FGrids[static_cast<size_t>(t)]->viewport()->update();
}

void TListViewTriggerDlg::EditCell(int t, int c, int r) {
  CloseEditor();
  const int row = r - 1;
  if (row < 0 || row >= RowCount || c < colDevice)
    return;
  TTriggerEvent& e = FRows[static_cast<size_t>(t)][static_cast<size_t>(row)];
  if (c != colDevice && (e.DevIdx == TTriggerEvent::EmptyRow || (c < colValue && e.DevIdx < 0)))
    return;
  TQtListGrid* grid = FGrids[static_cast<size_t>(t)];
  const TTrackList* list = FSetup->ChosenList();
  auto done = [this, t, row, grid] {
    FChanged = true;
    ShowRow(t, row);
    grid->viewport()->update();
  };
  QWidget* editor = nullptr;
  if (c == colValue) {
    auto* edit = new QLineEdit(grid->viewport());
    edit->setValidator(new QDoubleValidator(edit));
    edit->setText(QString::fromStdString(TriggerValueText(e)));
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, t, row, done] {
      double v = 0;
      if (TextToFloat(edit->text().toStdString(), v))
        FRows[static_cast<size_t>(t)][static_cast<size_t>(row)].Value = v;
      done();
    });
    editor = edit;
  } else {
    auto* box = new QComboBox(grid->viewport());
    QStringList items;
    int current = 0;
    if (c == colDevice) {
      items = {"-------------", "Line Count", t == 0 ? "Time Interval" : "Time Length"};
      for (int s = 0; list && s < list->ListCount(); ++s)
        items << QString::fromStdString(list->Sets(s)->Caption());
      current = e.DevIdx >= 0 ? e.DevIdx + 3 : e.DevIdx == TTriggerEvent::Timer ? 2 : e.DevIdx == TTriggerEvent::LineCount;
    } else if (c == colParameter) {
      const TTracks* set = list ? list->Sets(e.DevIdx) : nullptr;
      for (int k = 0; set && k < set->TrackCount(); ++k)
        items << QString::fromStdString(set->TrackName(k));
      current = e.ParmIdx;
    } else if (c == colCondition) {
      items = {Conditions[0], Conditions[1], Conditions[2]};
      current = e.Cond;
    } else {
      items = {LogOps[0], LogOps[1]};
      current = e.LogOp;
    }
    box->addItems(items);
    box->setCurrentIndex(current);
    connect(box, &QComboBox::activated, this, [this, t, row, c, done](int i) {
      TTriggerEvent& ev = FRows[static_cast<size_t>(t)][static_cast<size_t>(row)];
      if (c == colDevice)
        return ChooseDevice(t, row, i);
      if (c == colParameter)
        ev.ParmIdx = i;
      else if (c == colCondition)
        ev.Cond = static_cast<std::uint8_t>(i);
      else
        ev.LogOp = static_cast<std::uint8_t>(i);
      done();
    });
    editor = box;
  }
  editor->setGeometry(grid->CellRect(c, r));
  editor->show();
  editor->setFocus();
  FEditor = editor;
}

void TListViewTriggerDlg::Accept() {
  CloseEditor();
  if (FChanged) {
    // Into the window at once (also while it saves, when the setup's OK is
    // unavailable) and into the setup's copies, which its OK writes again.
    TListViewTrigger& trigger = FSetup->View()->Trigger();
    const bool enabled = trigger.TriggerEnable();
    trigger.SetTriggerEnable(false);
    for (int t = 0; t < 2; ++t) {
      TTriggerEvents kept;
      for (const TTriggerEvent& e : FRows[static_cast<size_t>(t)])
        if (e.DevIdx != TTriggerEvent::EmptyRow)
          kept.push_back(e);
      (t == 0 ? trigger.TrgOn : trigger.TrgOff) = kept;
      (t == 0 ? FSetup->TrgOn : FSetup->TrgOff) = kept;
    }
    trigger.PreTriggerlines = FSetup->PreLines = FPre->value();
    trigger.PostTriggerlines = FSetup->PostLines = FPost->value();
    trigger.SetTriggerEnable(enabled);
    FSetup->View()->SetSetupChanged(true);
  }
  accept();
}
