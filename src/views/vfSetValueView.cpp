#include "views/vfSetValueView.h"

#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

#include "app/Language.h"
#include "recording/TrackList.h"
#include "views/OrbSetValueBar.h"
#include "views/SetValueViewSetupDlg.h"
#include "views/SourceDevice.h"
#include "views/ViewHost.h"
#include "views/ViewNames.h"
#include "views/controls/Axis.h"

namespace {

const char* const kSection = "SetValueView";
const char* const kCaption = "Set Value View";

}  // namespace

TvfSetValueView::TvfSetValueView(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FBar(new TOrbSetValueBar(host, ViewPanel())) {
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FBar);
  SetDescriptor(kCaption);
  setWindowTitle(kCaption);
  TCustomAxis& axis = FBar->Logic().Axis();
  TGraphText name = axis.AxisName();
  name.Caption = "Temperature";
  axis.SetAxisName(name);
  FResetHold = PopupMenu1()->addAction("Reset Hold Function");
  FResetHold->setObjectName("pmResetHold");
  connect(FResetHold, &QAction::triggered, this, [this] { FBar->Logic().ResetHold(); });
  FSensorSetup = AddSensorSetupItem(*this, [this] { return FBar->Logic().Binding().BoundSet(); });
}

void TvfSetValueView::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  FBar->Logic().ReadFromIni(ini, section, TOrbSetValueBar::ComponentName);
}

void TvfSetValueView::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  FBar->Logic().WriteToIni(ini, section, TOrbSetValueBar::ComponentName);
}

void TvfSetValueView::ShowSetup() {
  if (!MayChangeViews())
    return;
  TSetValueViewSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfSetValueView::LoadLanguage() {
  TViewForm::LoadLanguage();
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  const QString text = QString::fromStdString(ReadText(lng, kSection, "Caption", kCaption));
  SetDescriptor(text);
  setWindowTitle(text);
  TCustomAxis& axis = FBar->Logic().Axis();
  TGraphText name = axis.AxisName();
  name.Caption = ReadText(lng, kSection, "Temperature", "Temperature");
  axis.SetAxisName(name);
}

void TvfSetValueView::SaveLanguage(TIniFile* lng) { WriteText(lng, kSection, "Caption", kCaption); }

TvfSetValueView* TvfSetValueView::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfSetValueView(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  TCustomSetValueBar& bar = view->Bar()->Logic();
  bar.SetScaleStr("\xC2\xB0" "C");
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  if (!lists.empty() && lists.front()) {
    TTrackList* list = lists.front();
    const int p = InitialSetIndex(view->ComponentName().toStdString(), list->ListCount());
    bar.Binding().SetListIdx(p);
    bar.Binding().SetEntryIdx(0);
    bar.Binding().SetTrackList(list);
    // A track without a recorded range (or an inverted one) keeps the axis.
    if (const TTracks* set = list->Sets(p))
      if (const std::optional<TValueLimits> r = UsableLimits(set->DynRangeMin(0), set->DynRangeMax(0))) {
        bar.SetDelta(r->Hi - r->Lo);
        bar.SetSetValue((r->Lo + r->Hi) / 2);
      }
    view->SetSetupChanged(true);
  }
  view->show();
  return view;
}
