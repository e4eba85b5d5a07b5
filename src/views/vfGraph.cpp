#include "views/vfGraph.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "app/Language.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "views/GraphSetup.h"
#include "views/GraphSetupDlg.h"
#include "views/NexGraph.h"
#include "views/ViewHost.h"

namespace {

constexpr double Minute = 1.0 / 1440;

void SetAxisName(TCustomAxis& axis, const std::string& name) {
  TGraphText t = axis.AxisName();
  t.Caption = name;
  axis.SetAxisName(t);
}

}  // namespace

TvfGraph::TvfGraph(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FGraph(new TNexGraph(ViewPanel())) {
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGraph);
  TGraphPlot& plot = FGraph->Plot();
  plot.SetShiftModeX(true);
  TCustomAxis& x = plot.XAxis();
  x.SetScaleMode(smTimeAbsolute);
  const double now = DateTimeNow();
  x.SetRange(now + 3 * Minute, now);
  SetAxisName(x, FXNameDefault);
  SetAxisName(plot.YAxis(), FYNameDefault);
  SetDescriptor("Graph");
  setWindowTitle("Graph");
  plot.Title.Caption = "Graph";
  // A fixed view has no caption: the graph shows its title instead.
  plot.TitleVisible = false;
  OnChangeFrame = [this] {
    FGraph->Plot().TitleVisible = !WindowFrame();
    FGraph->ApplySettings();
  };
  FPrint = PopupMenu1()->addAction("Print Graph");
  FPrint->setObjectName("pmPrintGraph");
  FCopy = PopupMenu1()->addAction("Copy Graph");
  FCopy->setObjectName("pmCopyGraph");
  connect(FPrint, &QAction::triggered, this, [this] { PrintGraph(); });
  connect(FCopy, &QAction::triggered, this, [this] { CopyGraph(); });
  FGraph->ApplySettings();
}

TvfGraph::~TvfGraph() {
  // The graph lets go of a list it owns before the list goes.
  FGraph->Plot().SetTrackList(nullptr);
  FOwnedList.reset();
}

void TvfGraph::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  FGraph->ReadFromIni(ini, section, Host());
}

void TvfGraph::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  FGraph->WriteToIni(ini, section, !FOwnedList);
}

void TvfGraph::ShowSetup() {
  if (!MayChangeViews())
    return;
  TGraphSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfGraph::LoadLanguage() {
  TViewForm::LoadLanguage();
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  const QString oldDescriptor = Descriptor();
  const std::string title = ReadText(lng, "Graph", "Title", "Graph");
  SetDescriptor(QString::fromStdString(title));
  TGraphPlot& plot = FGraph->Plot();
  if (windowTitle() == oldDescriptor) {
    setWindowTitle(QString::fromStdString(title));
    plot.Title.Caption = title;
  }
  // A name the operator gave stays; only the language's own follows.
  const std::string yName = ReadText(lng, "Graph", "Temperature", "Temperature");
  const std::string xName = ReadText(lng, "Graph", "Time", "Time");
  if (plot.YAxis().AxisName().Caption == FYNameDefault)
    SetAxisName(plot.YAxis(), yName);
  if (plot.XAxis().AxisName().Caption == FXNameDefault)
    SetAxisName(plot.XAxis(), xName);
  FYNameDefault = yName;
  FXNameDefault = xName;
  FGraph->ApplySettings();
}

void TvfGraph::SaveLanguage(TIniFile* lng) {
  TViewForm::SaveLanguage(lng);
}

void TvfGraph::PrintGraph() {
  QPrinter printer(QPrinter::HighResolution);
  FGraph->Print(printer);
}

void TvfGraph::CopyGraph() {
  // Pending paints first, so the picture shows the graph as it stands.
  QApplication::processEvents();
  FGraph->Copy();
}

TvfGraph* TvfGraph::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset, TTrackList* list, double from,
                              double to) {
  for (TViewForm* v : Views(area))
    v->SetWindowFrame(true);
  auto* view = new TvfGraph(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  OpenGraphFor(view->Graph()->Plot(), list, from, to);
  view->Graph()->ApplySettings();
  view->SetSetupChanged(true);
  view->show();
  return view;
}

TvfGraph* TvfGraph::OpenRecording(QMdiArea* area, TViewHost* host, int yCtrlOffset, std::unique_ptr<TTrackList> list,
                                  double first, double last) {
  // A recording of one instant still gets a range to show it in.
  TvfGraph* view = CreateNew(area, host, yCtrlOffset, list.get(), first, std::max(last, first + 1.0 / 86400));
  // A time axis starts at a whole second (minute, hour): the range grows
  // until the last entry is in view again.
  TCustomAxis& x = view->FGraph->Plot().XAxis();
  if (x.DataEnd() < last)
    x.SetRange(x.EndVal() + (last - x.DataEnd()), x.Origin());
  view->FGraph->Plot().Title.Caption = list->GetCaption();
  view->FGraph->ApplySettings();
  view->FOwnedList = std::move(list);
  return view;
}
