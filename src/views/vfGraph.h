#pragma once

#include <memory>

#include "views/ViewForm.h"

class QMdiArea;
class TNexGraph;
class TTrackList;

// The graph view window.
class TvfGraph : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfGraph";

  TvfGraph(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);
  ~TvfGraph() override;

  TNexGraph* Graph() const { return FGraph; }
  QAction* PrintItem() const { return FPrint; }
  QAction* CopyItem() const { return FCopy; }

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;
  void PrintGraph();
  void CopyGraph();

  // A loaded recording: the window owns its list and frees it on closing;
  // the list belongs to no configuration, so its name is never written.
  TTrackList* OwnedTrackList() const { return FOwnedList.get(); }

  // Opens a graph for a list (or none) over from..to: pens, legend, Y range
  // and unit from the list's tracks.
  static TvfGraph* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset, TTrackList* list, double from,
                             double to);
  // A graph over a loaded recording's span first..last, titled with the
  // list's caption; the window owns the list.
  static TvfGraph* OpenRecording(QMdiArea* area, TViewHost* host, int yCtrlOffset, std::unique_ptr<TTrackList> list,
                                 double first, double last);

private:
  TNexGraph* FGraph;
  QAction* FPrint;
  QAction* FCopy;
  std::unique_ptr<TTrackList> FOwnedList;
  // The axis names the language gave last: only names still equal to them
  // follow a new language.
  std::string FXNameDefault = "Time";
  std::string FYNameDefault = "Temperature";
};
