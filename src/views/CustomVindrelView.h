#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "views/CustomDigitView.h"
#include "views/ListStringGrid.h"

class TIniFile;
class TNexComponent;
class TTrackList;
class TViewHost;

// What the bus list shows of an instrument.
class TVindrelInstrument {
public:
  virtual ~TVindrelInstrument() = default;
  virtual std::string Caption() = 0;
  virtual std::string GetDevType() = 0;
  virtual std::string ScaleStr() = 0;
  virtual bool Initialized() = 0;
  virtual std::string GetDevAddrStr() = 0;
  virtual std::string GetSerialText() = 0;
  virtual int DynamicValueCount() = 0;
  // The value column group of dynamic value i.
  virtual int GroupIndexMap(int i) = 0;
};

// The value column (counted from the first) of a set's track t on a line's
// dynamic groups: the group g of the instrument's value gives column g, on
// a statistics list 3g + t mod 3 (value t div 3); -1 when the value has no group.
int GroupColumn(TVindrelInstrument& dev, int track, bool statistics);

// Where the bus list finds instruments and the line's dynamic groups; the
// program reads devices and bus masters, tests stub it.
class TVindrelSources {
public:
  virtual ~TVindrelSources() = default;
  // The instrument behind a set's root source, or nullptr.
  virtual std::unique_ptr<TVindrelInstrument> Instrument(TNexComponent* root) = 0;
  // The captions of the dynamic groups of the bus master that feeds a list
  // (its root source); nothing when that is no bus master.
  virtual std::optional<std::vector<std::string>> Groups(TNexComponent* listRoot) = 0;
};

// The logic of the bus list: a grid with a row per set of a track list
// (identity cells of its instrument) and a value column per dynamic group of
// the line, so that values of one kind line up whatever instrument gives
// them. The grid never scrolls or logs. The widget draws the grid.
class TCustomVindrelView : public TListStringGrid {
public:
  static constexpr int UpdateDelayMs = 100;
  static constexpr const char* WidthSample = "9999.9";

  TCustomVindrelView(TRefreshTimer& timer, TVindrelSources* sources, const TTextMetrics* metrics, TViewHost* host);
  ~TCustomVindrelView() override;

  // ---- identity columns
  int IndexCol = 0, NameCol = 1, DevTypeCol = 2, AddrCol = 3, IDCol = 4, ScaleCol = 5;
  bool AutoIndex = true;
  // Type texts keep their family prefix.
  bool ShowFamilyCodes = false;

  // ---- rows: data rows shown (the grid keeps a spare row or two)
  int DataRowCount() const { return FDataRows; }
  void SetDataRowCount(int n);

  TTrackList* TrackList() const { return FList; }
  void SetTrackList(TTrackList* list);
  const std::vector<int>& IndexMask() const { return FIndexMask; }
  void SetIndexMask(std::vector<int> mask);
  const std::vector<int>& GroupMask() const { return FGroupMask; }
  void SetGroupMask(std::vector<int> mask);
  bool AlarmEnabled() const { return FAlarmEnabled; }
  void SetAlarmEnabled(bool on);
  // The central colours with the no-alarm slot replaced by DefaultCellColor.
  const std::array<TColor, 5>& AlarmColors() const { return FColors; }

  void RebuildRows();
  // The set a data row shows.
  int RowSet(int row) const;

  // ---- pending updates
  const std::vector<std::pair<int, int>>& Pending() const { return FPending; }
  void AddUpdate(int set, int row);
  // The timer's expiry.
  void ProcessUpdates();

  // The room the columns spread over.
  void SetClientWidth(int w);
  void Spread() { SpreadColumns(FClientWidth); }

  void ReadFromIni(TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;
  void LoadLanguage(const TIniFile* lng, const std::string& section) override;
  void SaveLanguage(TIniFile* lng, const std::string& section) const override;

  // Cells, colours or the layout changed.
  std::function<void()> OnChanged;

private:
  using TListStringGrid::ReadFromIni;
  using TListStringGrid::WriteToIni;
  void Unbind();
  void Bind();
  void LoadColors();
  void ShowValue(const TTracks& set, int track, int col, int row);
  void Changed() const;

  void NewData(TNexComponent* sender, int listIndex, int tag);
  void AlarmLimitsChanged(TNexComponent* sender, int listIndex, int tag);
  void Rebuild(TNexComponent* sender, int listIndex, int tag);
  void ListDestroyed(TNexComponent* sender, int listIndex, int tag);

  TRefreshTimer& FTimer;
  TVindrelSources* FSources;
  TViewHost* FHost;
  TTrackList* FList = nullptr;
  std::vector<int> FIndexMask;
  std::vector<int> FGroupMask;
  bool FAlarmEnabled = true;
  std::array<TColor, 5> FColors{};
  std::vector<std::pair<int, int>> FPending;
  int FDataRows = 3;
  int FClientWidth = 0;
  std::array<std::string, 6> FHeader = {"No", "Name", "Type", "Addr", "DevID", "Scale"};
};
