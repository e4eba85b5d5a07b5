#include "views/vfInstrumentView.h"

#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

#include "app/Language.h"
#include "bus/NexCustomDevice.h"
#include "recording/TrackList.h"
#include "views/InstrumentViewSetupDlg.h"
#include "views/OrbRndInstrument.h"
#include "views/SourceDevice.h"
#include "views/ViewHost.h"
#include "views/ViewNames.h"

namespace {

const char* const kSection = "InstrumentView";
const char* const kCaption = "Instrument View";

}  // namespace

TvfInstrumentView::TvfInstrumentView(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FInstrument(new TOrbRndInstrument(host, ViewPanel())) {
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FInstrument);
  SetDescriptor(kCaption);
  setWindowTitle(kCaption);
  FResetHold = PopupMenu1()->addAction("Reset Hold Function");
  FResetHold->setObjectName("pmResetHold");
  connect(FResetHold, &QAction::triggered, this, [this] { FInstrument->Logic().ResetHold(); });
  FSensorSetup = AddSensorSetupItem(*this, [this] { return FInstrument->Logic().Binding().BoundSet(); });
}

void TvfInstrumentView::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  FInstrument->Logic().ReadFromIni(ini, section);
}

void TvfInstrumentView::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  FInstrument->Logic().WriteToIni(ini, section);
}

void TvfInstrumentView::ShowSetup() {
  if (!MayChangeViews())
    return;
  TInstrumentViewSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfInstrumentView::LoadLanguage() {
  TViewForm::LoadLanguage();
  const QString text =
      QString::fromStdString(ReadText(Host() ? Host()->LanguageFile() : nullptr, kSection, "Caption", kCaption));
  SetDescriptor(text);
  setWindowTitle(text);
}

void TvfInstrumentView::SaveLanguage(TIniFile* lng) { WriteText(lng, kSection, "Caption", kCaption); }

TvfInstrumentView* TvfInstrumentView::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfInstrumentView(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  TCustomRndInstrument& in = view->Instrument()->Logic();
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  if (!lists.empty() && lists.front()) {
    TTrackList* list = lists.front();
    const int p = InitialSetIndex(view->ComponentName().toStdString(), list->ListCount());
    // The unit before the range: the instrument's range is in its own unit.
    const TNexCustomDevice* device = SourceDevice(list->Sets(p));
    if (device)
      in.SetScaleStr(device->ScaleStr());
    in.Binding().SetListIdx(p);
    in.Binding().SetTrackList(list);
    if (device && !device->RangeMin.empty() && !device->RangeMax.empty())
      if (const std::optional<TValueLimits> r = UsableLimits(device->RangeMin[0], device->RangeMax[0]))
        in.SetRange(r->Hi, r->Lo);
    view->SetSetupChanged(true);
  }
  view->show();
  return view;
}
