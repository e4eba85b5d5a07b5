#include "views/vfBarGraph.h"

#include <QMdiArea>
#include <QVBoxLayout>

#include "app/Language.h"
#include "bus/NexCustomDevice.h"
#include "recording/TrackList.h"
#include "views/BarGraphSetupDlg.h"
#include "views/NexBarGraph.h"
#include "views/ViewHost.h"

namespace {

const char* const kTitle = "Bargraph";
const char* const kSection = "Bargraph";

}  // namespace

TvfBarGraph::TvfBarGraph(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FGraph(new TNexBarGraph(host, ViewPanel())) {
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGraph);
  SetDescriptor(kTitle);
  setWindowTitle(kTitle);
  TCustomBarGraph& g = FGraph->Logic();
  TGraphText name = g.AxisLeft().AxisName();
  name.Caption = FDefaultAxisName;
  g.AxisLeft().SetAxisName(name);
  // A fixed view has no caption: the graph shows its title instead.
  g.SetTitleVisible(false);
  OnChangeFrame = [this] { FGraph->Logic().SetTitleVisible(!WindowFrame()); };
}

void TvfBarGraph::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  FGraph->Logic().ReadFromIni(ini, section);
  FGraph->Logic().SetTitleVisible(!WindowFrame());
}

void TvfBarGraph::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  FGraph->Logic().WriteToIni(ini, section);
}

void TvfBarGraph::ShowSetup() {
  if (!MayChangeViews())
    return;
  TBarGraphSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfBarGraph::LoadLanguage() {
  TViewForm::LoadLanguage();
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  const QString old = Descriptor();
  SetDescriptor(QString::fromStdString(ReadText(lng, kSection, "Title", kTitle)));
  if (windowTitle() == old)
    setWindowTitle(Descriptor());
  TCustomAxis& axis = FGraph->Logic().AxisLeft();
  const std::string text = ReadText(lng, kSection, "Temperature", "Temperature");
  if (axis.AxisName().Caption == FDefaultAxisName) {
    TGraphText name = axis.AxisName();
    name.Caption = text;
    axis.SetAxisName(name);
  }
  FDefaultAxisName = text;
}

void TvfBarGraph::SaveLanguage(TIniFile* lng) {
  WriteText(lng, kSection, "Title", kTitle);
  WriteText(lng, kSection, "Temperature", "Temperature");
}

TvfBarGraph* TvfBarGraph::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfBarGraph(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  if (!lists.empty() && lists.front()) {
    view->BarGraph()->Logic().SetupNew(lists.front(), [](const TTracks& set) {
      TBarSourceRanges r;
      if (const auto* d = dynamic_cast<const TNexCustomDevice*>(set.RootSource())) {
        r.RangeMin = d->RangeMin;
        r.RangeMax = d->RangeMax;
        r.ScaleStr = d->ScaleStr();
      }
      return r;
    });
    view->SetSetupChanged(true);
  }
  view->show();
  return view;
}
