#include "views/vfDigitView.h"

#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

#include "app/AccessLock.h"
#include "app/Language.h"
#include "bus/NexCustomDevice.h"
#include "recording/TrackList.h"
#include "views/DigitViewSetupDlg.h"
#include "views/NexDigitView.h"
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
  FSensorSetup = PopupMenu1()->addAction("Sensor Setup");
  FSensorSetup->setObjectName("pmSensorSetup");
  connect(FSensorSetup, &QAction::triggered, this, [this] { SensorSetup(); });
  // Enabled only where there is a dialog to open.
  connect(PopupMenu1(), &QMenu::aboutToShow, this, [this] {
    const TNexCustomDevice* device = SourceDevice();
    FSensorSetup->setEnabled(device && TDeviceDialogs::Has(device->DevFamily, TDeviceDialogKind::Setup));
  });
}

TNexCustomDevice* TvfDigitView::SourceDevice() const {
  const TTracks* set = FDigit->Logic().BoundSet();
  return dynamic_cast<TNexCustomDevice*>(set ? set->RootSource() : nullptr);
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

void TvfDigitView::SensorSetup() {
  if (!Host() || !Host()->CheckAccess(arSensorSetup))
    return;
  if (TNexCustomDevice* device = SourceDevice())
    device->ShowSetupDialog(CfgFile(), Host()->LanguageFile());
}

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
