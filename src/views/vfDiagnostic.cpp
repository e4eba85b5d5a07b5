#include "views/vfDiagnostic.h"

#include <QMdiArea>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <filesystem>

#include "app/Language.h"
#include "recording/FormatProfile.h"
#include "views/Diagnostic.h"
#include "views/ListStringGrid.h"
#include "views/QtListGrid.h"
#include "views/ViewHost.h"

namespace {

const char* const kTitle = "Diagnostic";

std::string LogPath(TViewHost* host, double now) {
  const std::string folder = host ? host->DataFolder() : std::string();
  const std::string name = TDiagnostic::LogFileName(now);
  return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

}  // namespace

TvfDiagnostic::TvfDiagnostic(const QString& componentName, TViewHost* host, QWidget* parent,
                             std::function<double()> now)
    : TViewForm(componentName, host, parent), FGrid(std::make_unique<TListStringGrid>(&FMetrics)) {
  if (!now)
    now = [] { return DateTimeNow(); };
  FGrid->CellAutoScroll = false;
  FGrid->SetFixedRows(0);
  FGrid->SetFixedCols(1);
  FGridWidget = new TQtListGrid(*FGrid, ViewPanel());
  FGridWidget->setObjectName("Grid");
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGridWidget);
  FLogic = std::make_unique<TDiagnostic>(*FGrid, LogPath(host, now()), now, [host](const std::string& line) {
    if (host)
      host->WriteLog(line);
  });
  SetDescriptor(kTitle);
  setWindowTitle(kTitle);
  ViewPropertiesItem()->setVisible(false);  // nothing to set up
  FTimer.setInterval(TDiagnostic::IntervalMs);
  connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
  FTimer.start();
  FitColumns();
}

TvfDiagnostic::~TvfDiagnostic() { FTimer.stop(); }

void TvfDiagnostic::Tick() {
  TViewHost* host = Host();
  FLogic->Tick(TakeDiagnosticSnapshot(host ? host->Lines() : std::vector<TNexComSocket*>(),
                                      host ? host->TrackLists() : std::vector<TTrackList*>()));
  FitColumns();
}

void TvfDiagnostic::resizeEvent(QResizeEvent* e) {
  TViewForm::resizeEvent(e);
  FitColumns();
}

void TvfDiagnostic::FitColumns() {
  FGrid->AutoSizeColumns();
  FGrid->SpreadColumns(FGridWidget->viewport()->width());
  FGridWidget->Changed();
}

void TvfDiagnostic::LoadLanguage() {
  TViewForm::LoadLanguage();
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  const QString old = Descriptor();
  SetDescriptor(QString::fromStdString(ReadText(lng, kTitle, "Title", kTitle)));
  if (windowTitle() == old)
    setWindowTitle(Descriptor());
}

void TvfDiagnostic::SaveLanguage(TIniFile* lng) { WriteText(lng, kTitle, "Title", kTitle); }

TvfDiagnostic* TvfDiagnostic::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfDiagnostic(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  view->resize(320, 520);
  view->show();
  return view;
}
