#include "views/vfDigitView.h"

#include <QMdiArea>
#include <QVBoxLayout>

#include "app/Language.h"
#include "recording/TrackList.h"
#include "views/DigitViewSetupDlg.h"
#include "views/NexDigitView.h"
#include "views/SourceDevice.h"
#include "views/ViewHost.h"
#include "views/ViewNames.h"

TvfDigitView::TvfDigitView(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FDigit(new TNexDigitView(host, ViewPanel())) {
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FDigit);
  SetDescriptor("Digital View");
  setWindowTitle("Digital View");
  FDigit->Logic().SetTitleVisible(false);
  // A fixed view has no caption: the control shows its title line instead.
  OnChangeFrame = [this] { FDigit->Logic().SetTitleVisible(!WindowFrame()); };
  FDigit->OnTitleChanged = [this] { setWindowTitle(QString::fromStdString(FDigit->Logic().Title())); };
  FSensorSetup = AddSensorSetupItem(*this, [this] { return FDigit->Logic().BoundSet(); });
}

void TvfDigitView::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  FDigit->Logic().ReadFromIni(ini, section);
}

void TvfDigitView::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  FDigit->Logic().WriteToIni(ini, section);
}

void TvfDigitView::ShowSetup() {
  if (!MayChangeViews())
    return;
  TDigitViewSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfDigitView::LoadLanguage() {
  TViewForm::LoadLanguage();
  SetDescriptor(QString::fromStdString(
      ReadText(Host() ? Host()->LanguageFile() : nullptr, "DigitView", "Title", "Digital View")));
}

void TvfDigitView::SaveLanguage(TIniFile* lng) { WriteText(lng, "DigitView", "Title", "Digital View"); }

TvfDigitView* TvfDigitView::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfDigitView(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  TCustomDigitView& logic = view->DigitView()->Logic();
  logic.SetScaleStr("\xC2\xB0" "C");
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  if (!lists.empty() && lists.front()) {
    logic.SetListIdx(InitialSetIndex(view->ComponentName().toStdString(), lists.front()->ListCount()));
    logic.SetTrackList(lists.front());
    view->SetSetupChanged(true);
  }
  view->show();
  return view;
}
