#include "app/gui/SystemSetupDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/AccessLock.h"
#include "app/ConfigHost.h"
#include "app/Language.h"
#include "bus/NexComSocket.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "views/ListStringGrid.h"
#include "views/QtListGrid.h"
#include "views/controls/QtTextMetrics.h"

namespace {

constexpr int DeviceHeadRows = 2;
constexpr int MaxCommentChars = 1000;
enum { mcNo, mcInterval, mcName, mcComments, mcButton, mcRecBtn, ModuleCols };
const char* const ColorStatusNames[5] = {"Low Alarm:", "Low Warning:", "", "High Warning:", "High Alarm:"};

QString Qs(const std::string& s) { return QString::fromStdString(s); }

// A caption with its language key.
template <class W>
W* Named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}
QLabel* Caption(const QString& name, const char* text) { return Named(new QLabel(text), name); }

void PaintColorButton(QPushButton* b, uint32_t color) {
  b->setStyleSheet(QString("background-color: %1; border: 1px solid gray; min-height: 18px")
                       .arg(ToQColor(static_cast<TColor>(color)).name()));
}

std::vector<std::string> CommentLines(const QString& text) {
  std::vector<std::string> out;
  for (const QString& l : text.split('\n')) out.push_back(l.toStdString());
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

TSystemSetupDlg::TSystemSetupDlg(TNexComSocket& line, TConfigHost& host, TAccessLock& lock,
                                 std::filesystem::path dataFolder, std::function<void(TTrackList*)> freeList,
                                 bool showFamilyCodes, QWidget* parent)
    : TIniLngDialog("SystemSetupDlg", "System Setup ", parent),
      line_(line),
      host_(host),
      lock_(lock),
      dataFolder_(std::move(dataFolder)),
      freeList_(std::move(freeList)),
      plan_(PlanDevicesGrid(line, showFamilyCodes)) {
  edits_.LoopName = line.Caption;
  edits_.BusGap = line.BusGap;
  for (int s = 0; s < 5; ++s) edits_.AlarmColors[s] = host.AlarmColor(s);
  edits_.Modules = ReadModuleRows(line, host);
  edits_.HoldSeconds = static_cast<double>(lock.Hold().HoldTime()) / 1000.0;
  for (int level = 1; level < TAccessLock::LevelCount; ++level)
    edits_.OperatorRights[level - 1] = static_cast<uint8_t>(lock.Rights(level));

  tabs_ = new QTabWidget;
  tabs_->setObjectName("pcSystemSetup");
  const char* names[] = {"Connection", "Statistic Modules", "Passwords"};
  const char* objects[] = {"tsConnection", "tsStatisticModules", "tsPasswords"};
  for (int t = 0; t < 3; ++t) {
    auto* page = new QWidget;
    page->setObjectName(objects[t]);
    tabs_->addTab(page, names[t]);
  }
  BuildConnection(tabs_->widget(tabConnection));
  BuildModules(tabs_->widget(tabModules));
  BuildPasswords(tabs_->widget(tabPasswords));
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { TabChanging(i); });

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
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  setMaximumSize(900, 500);
  resize(900, 500);
}

TSystemSetupDlg::~TSystemSetupDlg() = default;

void TSystemSetupDlg::BuildConnection(QWidget* page) {
  auto* com = Named(new QGroupBox("COM Settings"), "gbCom");
  auto* comForm = new QFormLayout(com);
  // The number is no text of a language: no key.
  auto* number = new QLabel(QString::number(line_.ComNumber()));
  comForm->addRow(Caption("lblComNumber", "COM Number:"), number);
  loopName_ = new QLineEdit(Qs(edits_.LoopName));
  loopName_->setObjectName("edLoopName");
  connect(loopName_, &QLineEdit::textEdited, this, [this] { changed_ = true; });
  comForm->addRow(Caption("lblLoopName", "Loop Name:"), loopName_);
  busGap_ = new QSpinBox;
  busGap_->setObjectName("seBusGap");
  busGap_->setRange(-1, 1000);
  busGap_->setSpecialValueText("default");
  busGap_->setSuffix(" ms");
  busGap_->setValue(edits_.BusGap);
  connect(busGap_, &QSpinBox::valueChanged, this, [this] { changed_ = true; });
  comForm->addRow(Caption("lblBusGap", "Bus Gap:"), busGap_);

  auto* colors = Named(new QGroupBox("Central Alarm Colors"), "gbAlarmColors");
  auto* colorForm = new QFormLayout(colors);
  for (int s : {0, 1, 3, 4}) {
    auto* b = new QPushButton;  // shows the colour, no text
    PaintColorButton(b, edits_.AlarmColors[s]);
    connect(b, &QPushButton::clicked, this, [this, b, s] {
      const QColor c = QColorDialog::getColor(ToQColor(static_cast<TColor>(edits_.AlarmColors[s])), this);
      if (!c.isValid()) return;
      edits_.AlarmColors[s] = static_cast<uint32_t>(FromQColor(c));
      PaintColorButton(b, edits_.AlarmColors[s]);
      changed_ = true;
    });
    colorButtons_[s] = b;
    colorForm->addRow(Caption(QString("lblAlarmColor%1").arg(s), ColorStatusNames[s]), b);
  }

  devices_ = std::make_unique<TListStringGrid>();
  devices_->CellAutoScroll = false;
  devices_->SetColCount(plan_.ColumnCount());
  devices_->SetFixedRows(DeviceHeadRows);
  devices_->SetRowCount(std::max<int>(DeviceHeadRows + 2, DeviceHeadRows + static_cast<int>(plan_.Rows.size())));
  FillDevices();
  auto* devicesBox = Named(new QGroupBox("Devices"), "gbDevices");
  devicesView_ = new TQtListGrid(*devices_, devicesBox);
  devicesView_->setObjectName("sgDevices");
  devicesView_->OnCellClicked = [this](int c, int r) { EditCell(devicesView_, c, r); };
  (new QVBoxLayout(devicesBox))->addWidget(devicesView_);

  auto* left = new QVBoxLayout;
  left->addWidget(com);
  left->addWidget(colors);
  left->addStretch();
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(left);
  layout->addWidget(devicesBox, 1);
}

void TSystemSetupDlg::FillDevices() {
  TListStringGrid& g = *devices_;
  const char* heads[] = {"No", "Type", "Addr", "Software Device Name"};
  for (int c = 0; c < DeviceFixedColumns; ++c) g.SetCell(c, 0, heads[c]);
  g.ClearGroups();
  for (size_t b = 0; b < plan_.GroupCaptions.size(); ++b) {
    const int first = DeviceFixedColumns + 4 * static_cast<int>(b);
    g.AddGroup({first, 0, first + 3, 0, 0, plan_.GroupCaptions[b]});
    for (int i = 0; i < 4; ++i) g.SetCell(first + i, 1, texts_.LimitHeads[i]);
  }
  for (size_t d = 0; d < plan_.Rows.size(); ++d) {
    const TSetupDeviceRow& row = plan_.Rows[d];
    const int r = DeviceHeadRows + static_cast<int>(d);
    g.SetCell(0, r, std::to_string(d + 1));
    g.SetCell(1, r, row.Type);
    g.SetCell(2, r, row.Addr);
    g.SetCell(3, r, row.Name);
    for (size_t b = 0; b < row.Blocks.size(); ++b)
      for (int i = 0; row.Blocks[b] && i < 4; ++i)
        g.SetCell(DeviceFixedColumns + 4 * static_cast<int>(b) + i, r, LimitText((*row.Blocks[b])[i]));
  }
}

void TSystemSetupDlg::LanguageApplied() {
  const TSetupTexts builtIn;
  const TIniFile* lng = LngFile();
  texts_.MustBeLower = MessageText(lng, "MustBeLower", builtIn.MustBeLower);
  texts_.MustBeGreater = MessageText(lng, "MustBeGreater", builtIn.MustBeGreater);
  texts_.InvalidInp = MessageText(lng, "InvalidInp", builtIn.InvalidInp);
  const char* keys[] = {"LoAlarm", "LoWarn", "HiWarn", "HiAlarm"};
  for (int i = 0; i < 4; ++i)
    texts_.LimitHeads[i] = lng ? lng->ReadString("SystemSetupDlg", keys[i], builtIn.LimitHeads[i]) : builtIn.LimitHeads[i];
  FillDevices();
  devicesView_->Changed();
}

void TSystemSetupDlg::BuildModules(QWidget* page) {
  moduleCount_ = new QSpinBox;
  moduleCount_->setObjectName("seModuleCount");
  moduleCount_->setRange(1, MaxStatisticModules);
  moduleCount_->setValue(std::max<int>(1, static_cast<int>(edits_.Modules.size())));
  connect(moduleCount_, &QSpinBox::valueChanged, this, [this](int n) {
    if (!CommitEditor()) return;
    ResizeModuleRows(edits_.Modules, n, loopName_->text().toStdString(), StatisticWords().Stat);
    changed_ = true;
    FillModules();
  });
  modules_ = std::make_unique<TListStringGrid>();
  modules_->CellAutoScroll = false;
  modules_->SetColCount(ModuleCols);
  const char* heads[] = {"No ", "Interval ", "Module Name     ", "Comments for File Recording", "Button Text", "Rec.Btn "};
  modules_->SetRowCount(MaxStatisticModules + 1);
  for (int c = 0; c < ModuleCols; ++c) modules_->SetCell(c, 0, heads[c]);
  FillModules();
  modulesView_ = new TQtListGrid(*modules_);
  modulesView_->setObjectName("sgModules");
  modulesView_->OnCellClicked = [this](int c, int r) { EditCell(modulesView_, c, r); };
  auto* form = new QFormLayout;
  form->addRow(Caption("lblModuleCount", "Number of Statistic Modules:"), moduleCount_);
  auto* box = Named(new QGroupBox("Modules"), "gbModules");
  (new QVBoxLayout(box))->addWidget(modulesView_);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addWidget(box, 1);
}

void TSystemSetupDlg::FillModules() {
  for (int i = 0; i < MaxStatisticModules; ++i) {
    const bool used = i < static_cast<int>(edits_.Modules.size());
    const TModuleRow empty;
    const TModuleRow& m = used ? edits_.Modules[i] : empty;
    modules_->SetCell(mcNo, i + 1, used ? std::to_string(i + 1) : "");
    modules_->SetCell(mcInterval, i + 1, m.Interval);
    modules_->SetCell(mcName, i + 1, m.Name);
    modules_->SetCell(mcComments, i + 1, CommentsCellText(m.Comments));
    modules_->SetCell(mcButton, i + 1, m.ButtonText);
    modules_->SetCell(mcRecBtn, i + 1, used ? (m.RecButton ? "yes" : "no") : "");
  }
  if (modulesView_) modulesView_->Changed();
}

void TSystemSetupDlg::BuildPasswords(QWidget* page) {
  auto* layout = new QGridLayout(page);
  const char* titles[] = {"Administrator:", "Operator 1:", "Operator 2:", "Operator 3:"};
  for (int level = 0; level < TAccessLock::LevelCount; ++level) {
    auto* box = new QGroupBox(titles[level]);
    box->setObjectName(QString("gbUser%1").arg(level));
    // The administrator's row spans the page above the three operators.
    QBoxLayout* v = level == 0 ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    auto* edit = new QLineEdit;  // starts empty: stored passwords are never shown
    edit->setObjectName(QString("edPassword%1").arg(level));
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(lock_.HasPassword(level) ? "(unchanged)" : "(none)");
    auto* remove = new QCheckBox("Remove password");
    remove->setObjectName(QString("cbRemovePassword%1").arg(level));
    remove->setEnabled(lock_.HasPassword(level));
    connect(edit, &QLineEdit::textEdited, this, [this] {
      changed_ = true;
      UpdateOperatorPanels();
    });
    connect(remove, &QCheckBox::toggled, this, [this] {
      changed_ = true;
      UpdateOperatorPanels();
    });
    passwords_[level] = edit;
    removes_[level] = remove;
    v->addWidget(edit);
    v->addWidget(remove);
    if (level == 0) {
      holdTime_ = new QDoubleSpinBox;
      holdTime_->setObjectName("seHoldTime");
      holdTime_->setRange(0, 86400);
      holdTime_->setDecimals(1);
      holdTime_->setSuffix(" sec");
      holdTime_->setValue(edits_.HoldSeconds);
      connect(holdTime_, &QDoubleSpinBox::valueChanged, this, [this] { changed_ = true; });
      auto* form = new QFormLayout;
      form->addRow(Caption("lblHoldTime", "Password Hold Time:"), holdTime_);
      v->addLayout(form);
    } else {
      const std::array<bool, 7> boxes = RightBoxes(edits_.OperatorRights[level - 1]);
      for (size_t i = 0; i < boxes.size(); ++i) {
        auto* cb = new QCheckBox(OperatorRightBoxes[i].Text);
        cb->setObjectName(QString("cbRight%1_%2").arg(level).arg(i));
        cb->setChecked(boxes[i]);
        connect(cb, &QCheckBox::toggled, this, [this] { changed_ = true; });
        rights_[level - 1][i] = cb;
        v->addWidget(cb);
      }
      operatorPanels_[level - 1] = box;
    }
    v->addStretch();
    if (level == 0)
      layout->addWidget(box, 0, 0, 1, 3);
    else
      layout->addWidget(box, 1, level - 1);
  }
  UpdateOperatorPanels();
}

void TSystemSetupDlg::UpdateOperatorPanels() {
  const bool admin =
      !passwords_[0]->text().isEmpty() || (lock_.HasPassword(0) && !removes_[0]->isChecked());
  for (QWidget* panel : operatorPanels_) panel->setEnabled(admin);
}

void TSystemSetupDlg::TabChanging(int index) {
  // Leaving the statistic modules is free; the passwords always need the administrator.
  const bool needsAdmin = index == tabPasswords || tab_ != tabModules;
  if (!CommitEditor() || (needsAdmin && !lock_.CheckAccess(arAdministrator))) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(tab_);
    return;
  }
  tab_ = index;
  if (index == tabModules) edits_.ModulesVisited = true;
  if (index == tabPasswords) edits_.PasswordsVisited = true;
}

std::array<std::string, 4> TSystemSetupDlg::Block(int row, int block) const {
  std::array<std::string, 4> cells;
  for (int i = 0; i < 4; ++i) cells[i] = devices_->Cell(DeviceFixedColumns + 4 * block + i, row);
  return cells;
}

void TSystemSetupDlg::EditCell(TQtListGrid* view, int c, int r) {
  if (!CommitEditor()) return;
  const bool devices = view == devicesView_;
  if (devices) {
    const int d = r - DeviceHeadRows;
    if (d < 0 || d >= static_cast<int>(plan_.Rows.size()) || c == 0 || c == 1 || c == 2) return;
    const int block = BlockOfColumn(c);
    if (block >= 0 && !plan_.Rows[d].Blocks[block]) return;
  } else {
    const int m = r - 1;
    if (m < 0 || m >= static_cast<int>(edits_.Modules.size()) || c == mcNo) return;
    if (c == mcRecBtn) {
      edits_.Modules[m].RecButton = !edits_.Modules[m].RecButton;
      changed_ = true;
      FillModules();
      return;
    }
  }
  const QRect cell = view->CellRect(c, r);
  if (!devices && c == mcComments) {
    auto* memo = new QPlainTextEdit(view->viewport());
    QStringList lines;
    for (const std::string& l : edits_.Modules[r - 1].Comments) lines << Qs(l);
    memo->setPlainText(lines.join('\n'));
    connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
      if (memo->toPlainText().size() > MaxCommentChars) memo->setPlainText(memo->toPlainText().left(MaxCommentChars));
    });
    memo->setGeometry(cell.left(), cell.top(), cell.width(), std::max(cell.height() * 5, 80));
    editor_ = memo;
  } else {
    auto* edit = new QLineEdit(view->viewport());
    if (!devices && c == mcInterval) edit->setInputMask("90:00:00;_");
    edit->setText(Qs(view->Grid().Cell(c, r)));
    edit->setGeometry(cell);
    // Only while it is the editor: a committed one still loses the focus to
    // the next and would otherwise commit that one at once.
    connect(edit, &QLineEdit::editingFinished, &editorContext_, [this, edit] {
      if (edit == editor_) CommitEditor();
    });
    editor_ = edit;
  }
  editorView_ = view;
  editorCol_ = c;
  editorRow_ = r;
  editor_->show();
  editor_->setFocus();
}

bool TSystemSetupDlg::CommitEditor() {
  if (!editor_) return true;
  if (committing_) return false;  // the message box took the focus and ended the editing again
  committing_ = true;
  const int c = editorCol_, r = editorRow_;
  std::optional<std::string> error;
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor_)) {
    edits_.Modules[r - 1].Comments = CommentLines(memo->toPlainText());
  } else {
    const std::string text = static_cast<QLineEdit*>(editor_)->text().toStdString();
    if (editorView_ == devicesView_) {
      const int block = BlockOfColumn(c);
      devices_->SetCell(c, r, text);
      if (block >= 0) {
        const int limit = LimitOfColumn(c);
        error = CheckLimitCell(Block(r, block), limit, texts_);
        float v = 0;
        if (!error && ReadLimit(text, v)) devices_->SetCell(c, r, LimitText(v));
      }
    } else {
      TModuleRow& m = edits_.Modules[r - 1];
      if (c == mcInterval) {
        const std::string before = m.Interval;
        m.Interval = text;
        error = CheckIntervalCell(edits_.Modules, r - 1, texts_);
        if (error) m.Interval = before;
      } else if (c == mcName) {
        m.Name = text;
      } else if (c == mcButton) {
        m.ButtonText = text;
      }
    }
  }
  if (error) {
    ShowMessage(LngFile(), "", *error, mbOK, "Warning");
    editor_->setFocus();
    committing_ = false;
    return false;
  }
  changed_ = true;
  editor_->deleteLater();
  editor_ = nullptr;
  if (editorView_ == modulesView_) FillModules();
  editorView_->Changed();
  editorView_ = nullptr;
  committing_ = false;
  return true;
}

void TSystemSetupDlg::Accept() {
  if (!CommitEditor()) return;
  if (changed_) {
    edits_.LoopName = loopName_->text().toStdString();
    edits_.BusGap = busGap_->value();
    edits_.DeviceNames.clear();
    edits_.DeviceBlocks.clear();
    for (size_t d = 0; d < plan_.Rows.size(); ++d) {
      const int r = DeviceHeadRows + static_cast<int>(d);
      edits_.DeviceNames.push_back(devices_->Cell(3, r));
      std::vector<std::array<std::string, 4>> blocks;
      for (size_t b = 0; b < plan_.GroupCaptions.size(); ++b) blocks.push_back(Block(r, static_cast<int>(b)));
      edits_.DeviceBlocks.push_back(std::move(blocks));
    }
    edits_.HoldSeconds = holdTime_->value();
    for (int level = 0; level < TAccessLock::LevelCount; ++level)
      edits_.Passwords[level] = {passwords_[level]->text().toStdString(), removes_[level]->isChecked()};
    for (int level = 1; level < TAccessLock::LevelCount; ++level) {
      std::array<bool, 7> boxes{};
      for (size_t i = 0; i < boxes.size(); ++i) boxes[i] = rights_[level - 1][i]->isChecked();
      edits_.OperatorRights[level - 1] = RightsByte(boxes);
    }
    ApplySystemSetup(edits_, line_, host_, lock_, dataFolder_, freeList_);
  }
  accept();
}
