#pragma once
// The line-logging string grid: text cells in columns and rows under fixed
// header rows and columns. Data enters through WriteCell; a full line starts
// the next one, the oldest lines recycle at the top, and completed lines can
// be appended to a text file. Also the plain table of other windows. The
// widget (TQtListGrid) draws what this holds. User-interface thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "views/controls/Colors.h"
#include "views/controls/FontRecord.h"
#include "views/controls/TextMetrics.h"

class TIniFile;

class EListGridError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TCellColors {
  TColor Font;
  TColor Back;
};

// A caption panel over a cell rectangle (fixed or data area).
struct TGridGroup {
  int LeftCol = 0, TopRow = 0, RightCol = 0, BottomRow = 0;
  int Style = 0;  // TFontRecord::fs* bits
  std::string Caption;
  bool Contains(int c, int r) const { return c >= LeftCol && c <= RightCol && r >= TopRow && r <= BottomRow; }
};

class TListStringGrid {
public:
  // metrics may be null (no widths are measured then).
  explicit TListStringGrid(const TTextMetrics* metrics = nullptr, const TFontRecord& font = {});
  virtual ~TListStringGrid() = default;
  TListStringGrid(const TListStringGrid&) = delete;
  TListStringGrid& operator=(const TListStringGrid&) = delete;

  // ---- dimensions (shrinking drops the cells and colours that disappear)
  int ColCount() const { return static_cast<int>(FWidths.size()); }
  virtual void SetColCount(int n);
  int RowCount() const { return static_cast<int>(FRows.size()); }
  // At least FixedRows + 2: a current line and one to scroll through.
  void SetRowCount(int n);
  int FixedCols() const { return FFixedCols; }
  int FixedRows() const { return FFixedRows; }
  void SetFixedCols(int n);
  void SetFixedRows(int n);

  // ---- cells (positions outside the grid read empty and write nothing)
  const std::string& Cell(int c, int r) const;
  void SetCell(int c, int r, std::string text);
  // Colours as drawn: the cell's own or the defaults of its area.
  TCellColors CellColors(int c, int r) const;
  bool HasColorObject(int c, int r) const;
  void SetCellColor(int c, int r, TColor back);
  void SetCellFontColor(int c, int r, TColor font);
  void ClearColors();

  const std::vector<TGridGroup>& Groups() const { return FGroups; }
  void AddGroup(const TGridGroup& g) { FGroups.push_back(g); }
  void ClearGroups() { FGroups.clear(); }
  // The group covering a cell, or nullptr.
  const TGridGroup* GroupAt(int c, int r) const;

  // ---- line logging
  void WriteCell(int c, std::string text);
  void NewLine();
  // Empties every data cell; the next write starts at the first data row.
  void ClearData();
  int CurrentLine() const { return FCurrent; }
  int LastWrittenLine() const { return FLastWritten; }
  // Lines completed since construction (held lines included).
  std::int64_t CompletedLines() const { return FCompleted; }
  // While paused, lines are collected off-screen (the held line); completed
  // ones still reach the file. Resuming shows the held line as current line.
  bool UpdatePaused() const { return FPaused; }
  void SetUpdatePaused(bool on);
  bool Holding() const { return FHolding; }
  const std::vector<std::string>& HeldTexts() const { return FHeld; }
  // Raised for every completed line, after it was written.
  std::function<void()> OnNewLine;

  // ---- the file
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name);
  // Where a bare file name lies.
  std::string Folder;
  char FileSeparator = '\t';
  bool AppendMode = false;
  bool NewFileAtNewDay = false;
  // The file lines go to when saving starts now.
  std::string ActualFileName() const;
  bool Saving() const { return FSaving; }
  const std::string& SavingFileName() const { return FSavingName; }
  // Off writes the current line when all its cells hold text. On creates the
  // file with the header rows unless AppendMode finds it; errors raise
  // EListGridError and leave the grid not saving.
  void SetSaving(bool on);
  // Starts saving by appending to an existing file whatever AppendMode says.
  void ResumeSaving();
  void WriteLine(int row);
  // Completed lines kept while not saving, for a start that writes the lines
  // before it (oldest dropped first).
  int KeptLineLimit = 0;
  int KeptLineCount() const { return static_cast<int>(FKept.size()); }
  // Writes the newest n kept lines in order; the time cells of those still
  // in the grid take SaveTimeStampColor.
  void WriteKeptLines(int n);
  // A line that could not be written (each failure is retried with the next
  // line); and the first line written again after failures.
  std::function<void(const std::string& error)> OnFileError;

  // ---- options
  int MinColWidth = 15;
  bool AutoTimeStamps = false;
  std::string DateTimeFormatStr;
  int TimeStampCol = 0;
  bool CellAutoScroll = true;
  bool GridAutoScroll = true;
  TColor DefaultCellColor = clWindow;
  TColor FixedColor = clBtnFace;
  TColor FontColor = clWindowText;
  TColor SaveTimeStampColor = clWindowText;
  int CellColorMargin = 0;
  // The clock of time stamps, daily files and intervals.
  std::function<double()> Now;

  // ---- columns
  int MinSpace() const { return FMinSpace; }
  int DefaultRowHeight() const { return FRowHeight; }
  bool AutoColWiden() const { return FAutoColWiden; }
  void SetAutoColWiden(bool on);
  int ColWidth(int c) const;
  void SetColWidth(int c, int w);
  // 0: automatic; HiddenWidth: the column is not shown (drawn 0 wide).
  static constexpr int HiddenWidth = -1;
  int FixedWidth(int c) const;
  void SetFixedWidth(int c, int w);
  void AutoSizeColumns();
  // Shares the room right of the columns among the automatic ones.
  void SpreadColumns(int clientWidth);

  // ---- scrolling (rows FixedRows .. RowCount-1 scroll)
  int TopRow() const { return FTopRow; }
  int VisibleRows() const { return FVisibleRows; }
  void SetVisibleRows(int n);
  // The operator scrolled: a current line out of view pauses the update.
  void ScrollTo(int topRow);
  std::function<void()> OnTopRowChanged;
  std::function<void()> OnPausedChanged;

  // ---- configuration: keys behind prefix
  virtual void ReadFromIni(const TIniFile& ini, const std::string& section, bool headerCells, bool fixedColCells,
                           bool colWidths, const std::string& prefix);
  virtual void WriteToIni(TIniFile& ini, const std::string& section, bool headerCells, bool fixedColCells,
                          bool colWidths, const std::string& prefix) const;
  virtual void LoadLanguage(const TIniFile*, const std::string&) {}
  virtual void SaveLanguage(TIniFile*, const std::string&) const {}

protected:
  // Before a new file gets its header rows.
  virtual void FileCreating(double) {}
  // Appends the text of a grid row as a file line (cell 0, 0 holds the
  // owner's status: never written).
  void LineText(int row, std::string& out) const;
  double Clock() const { return Now ? Now() : 0.0; }

private:
  struct TRow {
    std::vector<std::string> Cells;
    std::vector<std::optional<TCellColors>> Colors;
  };
  bool Valid(int c, int r) const { return c >= 0 && c < ColCount() && r >= 0 && r < RowCount(); }
  TRow& Row(int r) { return FRows[static_cast<size_t>(FOrder[static_cast<size_t>(r)])]; }
  const TRow& Row(int r) const { return FRows[static_cast<size_t>(FOrder[static_cast<size_t>(r)])]; }
  // Cells joined by the separator, the first left empty when skipFirst, and
  // the line end, appended to out.
  void JoinCells(const std::vector<std::string>& cells, bool skipFirst, std::string& out) const;
  TCellColors Defaults(int c, int r) const;
  // Sets one part of a cell's colours; colours equal to the defaults keep no
  // object.
  void ChangeColors(int c, int r, TColor TCellColors::*part, TColor color);
  void Resize();
  void Widen(int c, const std::string& text);
  int TextWidth(const std::string& text) const;
  void StartSaving(bool append);
  void Append(const std::string& line);
  // The grid's current line is done: written or kept, counted, announced.
  void Complete(const std::string& line, bool alreadyWritten);
  // Steps to the next grid line, recycling the top data row at the bottom.
  void Advance();
  void StampTime(int row);
  void FlushHeldLine();
  bool LineFull(const std::vector<std::string>& cells) const;
  void SetTopRow(int top);

  const TTextMetrics* FMetrics;
  TFontRecord FFont;
  int FMinSpace = 0;
  int FRowHeight = 0;
  int FFixedCols = 1;
  int FFixedRows = 1;
  // Row r is FRows[FOrder[r]]: lines scroll by rotating the order, not the
  // rows.
  std::vector<TRow> FRows;
  std::vector<int> FOrder;
  std::vector<int> FWidths;
  std::vector<int> FFixed;
  std::vector<TGridGroup> FGroups;
  bool FAutoColWiden = true;

  int FCurrent = 0;
  std::int64_t FCounter = 0;
  std::int64_t FCompleted = 0;
  int FLastWritten = -1;
  bool FFirstLine = true;
  int FLastCol = -1;
  bool FCurrentWritten = false;  // a stop wrote the line still being filled
  bool FPaused = false;
  bool FHolding = false;
  std::vector<std::string> FHeld;

  std::string FFileName;
  bool FSaving = false;
  double FSavingDay = 0;
  std::string FSavingName;
  bool FFileFailing = false;
  std::deque<std::string> FKept;
  std::string FLine;  // the line completed last (kept for its capacity)

  int FTopRow = 1;
  int FVisibleRows = 0;
};

// Appended to every file line.
inline constexpr const char* LineEnd = "\r\n";
