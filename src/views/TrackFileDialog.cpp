#include "views/TrackFileDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "views/controls/QtTextMetrics.h"

TCustomTrackFileDialog::TCustomTrackFileDialog(QWidget* parent, const QString& title, const QString& folder)
    : QFileDialog(parent, title, folder, "Track files (*.trk)"), FName(new QLabel), FInterval(new QLabel),
      FMemo(new QPlainTextEdit) {
  setOption(QFileDialog::DontUseNativeDialog);
  setDefaultSuffix("trk");
  auto* panel = new QWidget(this);
  panel->setObjectName("MemoPanel");
  FMemo->setObjectName("TrackFileMemo");
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* l = new QVBoxLayout(panel);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(FName);
  l->addWidget(FInterval);
  l->addWidget(FMemo, 1);
  // The dialog's own layout is a grid: the panel goes beside the file list.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
}

void TCustomTrackFileDialog::SetMemoLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& s : lines)
    text << ToQString(s);
  FMemo->setPlainText(text.join('\n'));
  FMemo->document()->setModified(false);
}

TOpenTrackFileDialog::TOpenTrackFileDialog(QWidget* parent, const QString& title, const QString& folder)
    : TCustomTrackFileDialog(parent, title, folder) {
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  Memo()->setReadOnly(true);
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { ShowFile(path); });
}

void TOpenTrackFileDialog::ShowFile(const QString& path) {
  TTrackFile file(path.toStdString());
  if (file.ReadHeader() != tfOk) {
    NameLabel()->setText("No valid TrackFile");
    IntervalLabel()->clear();
    SetMemoLines({});
    return;
  }
  file.Close();
  NameLabel()->setText("Name: " + (file.Lines.empty() ? QString("No Name") : ToQString(file.Lines.front())));
  SetMemoLines(file.Lines.size() > 1 ? std::vector<std::string>(file.Lines.begin() + 1, file.Lines.end())
                                     : std::vector<std::string>());
  IntervalLabel()->setText(file.Sets.empty() ? QString("No Tracks")
                                             : "Interval: " + ToQString(DurationToText(file.Sets.front().Interval)));
}

TSaveTrackFileDialog::TSaveTrackFileDialog(const TTrackList& list, QWidget* parent, const QString& title,
                                           const QString& folder)
    : TCustomTrackFileDialog(parent, title, folder) {
  setAcceptMode(QFileDialog::AcceptSave);
  NameLabel()->setText("Name: " + ToQString(list.GetCaption()));
  IntervalLabel()->setText("Interval: " + ToQString(DurationToText(list.Interval())));
  SetMemoLines(list.FileMemo);
}

void TSaveTrackFileDialog::done(int result) {
  FModified = Memo()->document()->isModified();
  FLines.clear();
  if (FModified)
    for (const QString& line : Memo()->toPlainText().split('\n'))
      FLines.push_back(line.toStdString());
  QFileDialog::done(result);
}
