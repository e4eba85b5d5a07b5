#include "views/vfVindrelView.h"

#include <QLabel>
#include <QMdiArea>
#include <QVBoxLayout>

#include "app/Language.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/NexVindrelView.h"
#include "views/VindrelViewSetupDlg.h"
#include "views/ViewHost.h"

namespace {

const char* const kTitle = "Vindrel List";
const char* const kSection = "VindrelView";

}  // namespace

TvfVindrelView::TvfVindrelView(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FList(new TNexVindrelView(host, ViewPanel())),
      FTitle(new QLabel(kTitle, ViewPanel())) {
  FTitle->setObjectName("Title");
  FTitle->setAlignment(Qt::AlignCenter);
  FTitle->setFixedHeight(FList->RowHeight());
  FTitle->hide();
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FTitle);
  layout->addWidget(FList, 1);
  SetDescriptor(kTitle);
  setWindowTitle(kTitle);
  // A fixed view has no caption: the title panel stands in for it.
  OnChangeFrame = [this] { FTitle->setVisible(!WindowFrame()); };
}

QString TvfVindrelView::Title() const { return FTitle->text(); }

void TvfVindrelView::SetTitle(const QString& title) {
  FTitle->setText(title);
  setWindowTitle(title);
}

void TvfVindrelView::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  SetTitle(QString::fromStdString(ini.ReadString(section, "Title", Title().toStdString())));
  FTitle->setVisible(ini.ReadBool(section, "TitleVisible", FTitle->isVisible()) && !WindowFrame());
  FList->Logic().ReadFromIni(ini, section);
  FList->Changed();
}

void TvfVindrelView::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  ini.WriteString(section, "Title", Title().toStdString());
  ini.WriteBool(section, "TitleVisible", !FTitle->isHidden());
  FList->Logic().WriteToIni(ini, section);
}

void TvfVindrelView::ShowSetup() {
  if (!MayChangeViews())
    return;
  TVindrelViewSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfVindrelView::LoadLanguage() {
  TViewForm::LoadLanguage();
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  const QString old = Descriptor();
  SetDescriptor(QString::fromStdString(ReadText(lng, kSection, "Title", kTitle)));
  // Title and caption follow while they showed the old descriptor.
  if (Title() == old)
    FTitle->setText(Descriptor());
  if (windowTitle() == old)
    setWindowTitle(Descriptor());
  FList->Logic().LoadLanguage(lng, kSection);
}

void TvfVindrelView::SaveLanguage(TIniFile* lng) {
  WriteText(lng, kSection, "Title", kTitle);
  FList->Logic().SaveLanguage(lng, kSection);
}

TvfVindrelView* TvfVindrelView::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfVindrelView(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  TCustomVindrelView& list = view->VindrelView()->Logic();
  for (int c = list.FixedCols(); c < list.ColCount(); ++c)
    list.SetCell(c, list.FixedRows(), TCustomVindrelView::WidthSample);
  list.AutoSizeColumns();
  list.SetFixedWidth(list.ScaleCol, TListStringGrid::HiddenWidth);
  list.SetFixedWidth(list.DevTypeCol, TListStringGrid::HiddenWidth);
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  if (!lists.empty() && lists.front()) {
    list.SetDataRowCount(lists.front()->ListCount());
    list.SetTrackList(lists.front());
    view->SetSetupChanged(true);
  }
  view->VindrelView()->Changed();
  view->show();
  return view;
}
