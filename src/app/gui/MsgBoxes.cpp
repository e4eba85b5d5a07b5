#include "app/gui/MsgBoxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

THistoryBox::THistoryBox(const QString& name, const QString& caption, const std::filesystem::path& reportFile,
                         bool autoPopup, const QString& popupHint, QWidget* parent)
    : TIniLngDialog(name, caption, parent), history_(reportFile) {
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setTabChangesFocus(true);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The window never holds more than the history keeps.
  memo_->setMaximumBlockCount(static_cast<int>(THistory::MaxLines));

  close_ = new QPushButton("Close", this);
  close_->setObjectName("btnClose");
  clear_ = new QPushButton("Clear", this);
  clear_->setObjectName("btnClear");
  autoPopup_ = new QCheckBox("Auto Popup", this);
  autoPopup_->setObjectName("cbAutoPopup");
  autoPopup_->setChecked(autoPopup);
  autoPopup_->setToolTip(popupHint);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(clear_, &QPushButton::clicked, this, [this] {
    history_.Clear();
    memo_->clear();
  });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(close_);
  bottom->addWidget(clear_);
  bottom->addStretch();
  bottom->addWidget(autoPopup_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addLayout(bottom);
  resize(640, 320);
}

void THistoryBox::SetWriteFailedHandler(std::function<void(const std::string&)> handler) {
  history_.OnWriteFailed = std::move(handler);
}

bool THistoryBox::AutoPopup() const { return autoPopup_->isChecked(); }
void THistoryBox::SetAutoPopup(bool on) { autoPopup_->setChecked(on); }

QStringList THistoryBox::ShownLines() const {
  QStringList lines;
  for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  if (lines.size() == 1 && lines.front().isEmpty()) lines.clear();
  return lines;
}

void THistoryBox::Add(const std::string& text, bool popupAllowed, bool highlight) {
  const QString line = QString::fromStdString(history_.AddMessage(text));
  QTextCharFormat format;
  if (highlight) format.setForeground(Qt::red);
  QTextCursor c(memo_->document());
  c.movePosition(QTextCursor::End);
  if (!memo_->document()->isEmpty()) c.insertBlock();
  c.setBlockCharFormat(format);
  c.insertText(line, format);
  memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
  if (popupAllowed && AutoPopup()) RequestPopup();
}

void THistoryBox::RequestPopup() { QMetaObject::invokeMethod(this, &THistoryBox::Popup, Qt::QueuedConnection); }

void THistoryBox::Popup() {
  if (!isVisible()) exec();
}

TAlarmMsgBox::TAlarmMsgBox(const std::filesystem::path& dataPath, QWidget* parent)
    : THistoryBox("AlarmMsgBox", "Alarm History", dataPath / AlarmReportFile, false,
                  "Alarm window pops up with any alarm change", parent) {}

TErrorMsgBox::TErrorMsgBox(const std::filesystem::path& dataPath, QWidget* parent)
    : THistoryBox("ErrorMsgBox", "Communication Errors", dataPath / ErrorReportFile, true,
                  "Error window pops up with any error", parent) {}

TStatusMsgBox::TStatusMsgBox(const std::filesystem::path& dataPath, QWidget* parent)
    : THistoryBox("StatusMsgBox", "Device Status Messages", dataPath / DeviceStatusFile, true,
                  "Error window pops up with any error", parent) {}
