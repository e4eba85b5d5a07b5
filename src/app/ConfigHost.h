#pragma once
// What the settings and configuration files need of the main window. The
// main window implements it, and the view windows implement TConfigView, so
// that the readers and writers run without either (tests supply their own).

#include <cstdint>
#include <string>
#include <vector>

class TIniFile;
class TNexComSocket;
class TTrackList;

struct TWindowBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TWindowBounds&) const = default;
};

// A record button of the record-button bar.
struct TStatButtonInfo {
  std::string Name;  // "BtnStatRec" + number
  std::string Text, Hint;
  int ListIdx = -1;  // index of the track list it records
};

// The kinds of view windows a configuration restores.
enum class TViewKind {
  BarGraph,
  ThermoProfile,
  Digital,
  Graph,
  RecordList,
  BusList,
  Instrument,
  SetValue,
  Video,
};

// A view window as the configuration sees it.
class TConfigView {
public:
  virtual ~TConfigView() = default;
  // The component name, which is also the name of its section.
  virtual std::string ViewName() const = 0;
  // The window keys, then the kind's own. The file objects are only lent
  // for the call: the configuration file object of the moment is the main
  // window's (TConfigFile::Ini).
  virtual void ReadFromIni(const TIniFile& ini, const std::string& section) = 0;
  virtual void WriteToIni(TIniFile& ini, const std::string& section) = 0;
  virtual bool SetupChanged() const = 0;
  virtual void SetSetupChanged(bool changed) = 0;
};

class TConfigHost {
public:
  virtual ~TConfigHost() = default;

  // ---- the main window
  virtual TWindowBounds Bounds() const = 0;
  virtual void SetBounds(const TWindowBounds& bounds) = 0;
  // The central alarm colours, one per alarm status code 0 .. 4.
  virtual uint32_t AlarmColor(int status) const = 0;
  virtual void SetAlarmColor(int status, uint32_t color) = 0;
  // The wait cursor while a file is read or written.
  virtual void SetBusy(bool busy) = 0;
  // One line of the program log.
  virtual void WriteProgramLog(const std::string& line) = 0;
  // Stops and frees the whole configuration: lines, track lists, record
  // buttons and view windows.
  virtual void ClearConfig() = 0;

  // ---- the objects of a configuration, in creation order
  virtual std::vector<TTrackList*> TrackLists() const = 0;
  // A new list owned by the main window, named "TrackList" + n.
  virtual TTrackList& NewTrackList() = 0;

  // In bar order.
  virtual std::vector<TStatButtonInfo> StatButtons() const = 0;
  // Removes every record button and hides their bar.
  virtual void RemoveStatButtons() = 0;
  // Makes no button when listIdx names no track list.
  virtual void CreateStatButton(const std::string& text, const std::string& hint, int listIdx) = 0;

  virtual std::vector<TNexComSocket*> ComSockets() const = 0;
  // A new line owned by the main window, named "ComSocket" + n, with the
  // main window's handlers, log level and protocol proposal.
  virtual TNexComSocket& NewComSocket() = 0;

  // In the order of the main window's list of child windows.
  virtual std::vector<TConfigView*> Views() const = 0;
  // A new view window of the kind, owned by the main window, with the given
  // component name, its tool bar offset and the settings file object.
  // nullptr when this program cannot show the kind.
  virtual TConfigView* CreateView(TViewKind kind, const std::string& name) = 0;

  // ---- settings of the main window
  virtual bool ErrorPopup() const = 0;
  virtual void SetErrorPopup(bool on) = 0;
  virtual bool AlarmPopup() const = 0;
  virtual void SetAlarmPopup(bool on) = 0;
  virtual bool ToolBarVisible() const = 0;
  // The "Show Toolbar" command, with its access check.
  virtual void RunShowToolbar() = 0;
  virtual int ToolBarLeft() const = 0;
  virtual int ToolBarTop() const = 0;
  virtual void SetToolBarPosition(int left, int top) = 0;
  // The language file in use; empty while none is open.
  virtual std::string LanguageFile() const = 0;
  // Opens the language file and applies its texts when its identification
  // is right; empty: the built-in English texts.
  virtual void OpenLanguage(const std::string& fileName) = 0;
  virtual void BuildLanguageMenu() = 0;
};
