#include "views/ListStringGrid.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/LineFile.h"

namespace {
constexpr int DefaultColWidth = 64;
const std::string Empty;
}  // namespace

TListStringGrid::TListStringGrid(const TTextMetrics* metrics, const TFontRecord& font)
    : DateTimeFormatStr(TFormatProfile::Current().LongTimeFormat), Now(DateTimeNow), FMetrics(metrics), FFont(font) {
  FMinSpace = TextWidth(" ");
  FRowHeight = metrics ? metrics->TextHeight(font) + 4 : 0;
  FontColor = font.Color;
  SaveTimeStampColor = font.Color;
  SetColCount(5);
  SetRowCount(5);
}

// ------------------------------------------------------------------ dimensions

void TListStringGrid::Resize() {
  const size_t cols = FWidths.size();
  for (TRow& row : FRows) {
    row.Cells.resize(cols);
    row.Colors.resize(cols);
  }
  FHeld.resize(cols);
  FCurrent = std::min(FCurrent, RowCount() - 1);
  FLastWritten = std::min(FLastWritten, RowCount() - 1);
  std::erase_if(FGroups, [&](const TGridGroup& g) { return g.RightCol >= ColCount() || g.BottomRow >= RowCount(); });
}

void TListStringGrid::SetColCount(int n) {
  n = std::max(n, FFixedCols + 1);
  FWidths.resize(static_cast<size_t>(n), DefaultColWidth);
  FFixed.resize(static_cast<size_t>(n), 0);
  Resize();
}

void TListStringGrid::SetRowCount(int n) {
  // The rows in their order again, then resized.
  std::vector<TRow> rows;
  rows.reserve(FRows.size());
  for (int i : FOrder)
    rows.push_back(std::move(FRows[static_cast<size_t>(i)]));
  rows.resize(static_cast<size_t>(std::max(n, FFixedRows + 2)));
  FRows = std::move(rows);
  FOrder.resize(FRows.size());
  std::iota(FOrder.begin(), FOrder.end(), 0);
  Resize();
  SetTopRow(FTopRow);
}

void TListStringGrid::SetFixedCols(int n) {
  FFixedCols = std::max(n, 0);
  if (ColCount() <= FFixedCols)
    SetColCount(FFixedCols + 1);
}

void TListStringGrid::SetFixedRows(int n) {
  FFixedRows = std::max(n, 0);
  if (RowCount() < FFixedRows + 2)
    SetRowCount(FFixedRows + 2);
  if (FFirstLine)
    FCurrent = FFixedRows;
  SetTopRow(FTopRow);
}

// ------------------------------------------------------------------ cells


const std::string& TListStringGrid::Cell(int c, int r) const {
  return Valid(c, r) ? Row(r).Cells[static_cast<size_t>(c)] : Empty;
}

void TListStringGrid::SetCell(int c, int r, std::string text) {
  if (Valid(c, r))
    Row(r).Cells[static_cast<size_t>(c)] = std::move(text);
}

TCellColors TListStringGrid::Defaults(int c, int r) const {
  return {FontColor, c < FFixedCols || r < FFixedRows ? FixedColor : DefaultCellColor};
}

TCellColors TListStringGrid::CellColors(int c, int r) const {
  if (Valid(c, r))
    if (const auto& own = Row(r).Colors[static_cast<size_t>(c)])
      return *own;
  return Defaults(c, r);
}

bool TListStringGrid::HasColorObject(int c, int r) const {
  return Valid(c, r) && Row(r).Colors[static_cast<size_t>(c)].has_value();
}

void TListStringGrid::ChangeColors(int c, int r, TColor TCellColors::*part, TColor color) {
  if (!Valid(c, r))
    return;
  const TCellColors def = Defaults(c, r);
  auto& slot = Row(r).Colors[static_cast<size_t>(c)];
  TCellColors colors = slot.value_or(def);
  colors.*part = color;
  if (colors.Font == def.Font && colors.Back == def.Back)
    slot.reset();
  else
    slot = colors;
}

void TListStringGrid::SetCellColor(int c, int r, TColor back) { ChangeColors(c, r, &TCellColors::Back, back); }

void TListStringGrid::SetCellFontColor(int c, int r, TColor font) { ChangeColors(c, r, &TCellColors::Font, font); }

void TListStringGrid::ClearColors() {
  for (TRow& row : FRows)
    std::fill(row.Colors.begin(), row.Colors.end(), std::nullopt);
}

const TGridGroup* TListStringGrid::GroupAt(int c, int r) const {
  for (const TGridGroup& g : FGroups)
    if (g.Contains(c, r))
      return &g;
  return nullptr;
}

// ------------------------------------------------------------------ line logging

void TListStringGrid::WriteCell(int c, std::string text) {
  if (c < 0 || c >= ColCount())
    return;
  if (FHolding) {
    if (!FHeld[static_cast<size_t>(c)].empty() && FLastCol >= c)
      FlushHeldLine();
  } else if (FFirstLine || (CellAutoScroll && !Cell(c, FCurrent).empty() && FLastCol >= c)) {
    NewLine();
  }
  if (FHolding) {
    FHeld[static_cast<size_t>(c)] = std::move(text);
  } else {
    Widen(c, text);
    Row(FCurrent).Cells[static_cast<size_t>(c)] = std::move(text);
  }
  FLastCol = c;
}

void TListStringGrid::NewLine() {
  if (FPaused) {
    if (!FHolding) {
      FHolding = true;
      FHeld.assign(static_cast<size_t>(ColCount()), std::string());
      if (!FFirstLine) {
        FLine.clear();
        LineText(FCurrent, FLine);
        Complete(FLine, FCurrentWritten);
        FLastWritten = FSaving ? FCurrent : FLastWritten;
      }
      FCurrentWritten = false;
      if (AutoTimeStamps)
        FHeld[static_cast<size_t>(TimeStampCol)] = FormatDateTime(DateTimeFormatStr, Clock());
      if (!FFirstLine && OnNewLine)
        OnNewLine();
    } else if (AutoTimeStamps) {
      FHeld[static_cast<size_t>(TimeStampCol)] = FormatDateTime(DateTimeFormatStr, Clock());
    }
    return;
  }
  const bool completes = !FFirstLine;
  const bool written = FCurrentWritten;
  FLine.clear();
  if (completes)
    LineText(FCurrent, FLine);
  Advance();
  if (completes) {
    if (FSaving && !written)
      FLastWritten = FCurrent - 1;
    Complete(FLine, written);
  }
  StampTime(FCurrent);
  if (completes && OnNewLine)
    OnNewLine();
}

void TListStringGrid::Advance() {
  if (FFirstLine || FCounter < FFixedRows) {
    FCounter = FCurrent = FFixedRows;
    FFirstLine = false;
  } else if (++FCounter < RowCount()) {
    FCurrent = static_cast<int>(FCounter);
  } else {
    FCurrent = RowCount() - 1;
    std::rotate(FOrder.begin() + FFixedRows, FOrder.begin() + FFixedRows + 1, FOrder.end());
    TRow& recycled = Row(FCurrent);
    for (std::string& cell : recycled.Cells)
      cell.clear();
    std::fill(recycled.Colors.begin(), recycled.Colors.end(), std::nullopt);
    if (!FSaving && FLastWritten > FFixedRows)
      --FLastWritten;
  }
  FCurrentWritten = false;
  if (GridAutoScroll && FVisibleRows > 0 && FCurrent - FTopRow >= FVisibleRows)
    SetTopRow(FCurrent - FVisibleRows + 1);
}

void TListStringGrid::Complete(const std::string& line, bool alreadyWritten) {
  ++FCompleted;
  if (FSaving) {
    if (!alreadyWritten)
      Append(line);
    if (NewFileAtNewDay && std::floor(Clock()) > FSavingDay) {
      SetSaving(false);
      try {
        StartSaving(true);
      } catch (const EListGridError& e) {
        if (OnFileError)
          OnFileError(e.what());
      }
    }
  } else if (KeptLineLimit > 0 && !alreadyWritten) {
    FKept.push_back(line);
    while (static_cast<int>(FKept.size()) > KeptLineLimit)
      FKept.pop_front();
  }
}

void TListStringGrid::StampTime(int row) {
  if (!AutoTimeStamps)
    return;
  std::string text = FormatDateTime(DateTimeFormatStr, Clock());
  Widen(TimeStampCol, text);
  SetCell(TimeStampCol, row, std::move(text));
  SetCellFontColor(TimeStampCol, row, FSaving ? SaveTimeStampColor : FontColor);
}

void TListStringGrid::FlushHeldLine() {
  std::string line;
  JoinCells(FHeld, false, line);
  Complete(line, FCurrentWritten);
  FCurrentWritten = false;
  FHeld.assign(static_cast<size_t>(ColCount()), std::string());
  if (AutoTimeStamps)
    FHeld[static_cast<size_t>(TimeStampCol)] = FormatDateTime(DateTimeFormatStr, Clock());
  if (OnNewLine)
    OnNewLine();
}

void TListStringGrid::SetUpdatePaused(bool on) {
  if (on == FPaused)
    return;
  FPaused = on;
  if (!on && FHolding) {
    // The held line becomes the grid's current line; the line before it was
    // completed when holding began.
    FHolding = false;
    const bool written = FCurrentWritten;
    Advance();
    FCurrentWritten = written;
    for (int c = 0; c < ColCount(); ++c) {
      SetCell(c, FCurrent, FHeld[static_cast<size_t>(c)]);
      Widen(c, FHeld[static_cast<size_t>(c)]);
    }
    if (AutoTimeStamps)
      SetCellFontColor(TimeStampCol, FCurrent, FSaving ? SaveTimeStampColor : FontColor);
    FHeld.assign(static_cast<size_t>(ColCount()), std::string());
  }
  if (OnPausedChanged)
    OnPausedChanged();
}

void TListStringGrid::ClearData() {
  for (int r = FFixedRows; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      SetCell(c, r, std::string());
  FHeld.assign(static_cast<size_t>(ColCount()), std::string());
  FHolding = false;
  FFirstLine = true;
  FCounter = 0;
  FCurrent = FFixedRows;
  FLastWritten = -1;
  FLastCol = -1;
  FCurrentWritten = false;
  FKept.clear();
  SetTopRow(FFixedRows);
}

bool TListStringGrid::LineFull(const std::vector<std::string>& cells) const {
  return std::none_of(cells.begin(), cells.end(), [](const std::string& s) { return s.empty(); });
}

// ------------------------------------------------------------------ the file

void TListStringGrid::SetFileName(const std::string& name) {
  if (name == FFileName)
    return;
  if (FSaving)
    throw EListGridError("Change not allowed while saving");
  FFileName = name;
}

std::string TListStringGrid::ActualFileName() const {
  const std::string name = NameInFolder(FFileName, Folder);
  return NewFileAtNewDay ? DatedFileName(name, Clock()) : name;
}

void TListStringGrid::JoinCells(const std::vector<std::string>& cells, bool skipFirst, std::string& out) const {
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c)
      out += FileSeparator;
    if (c != 0 || !skipFirst)
      out += cells[c];
  }
  out += LineEnd;
}

void TListStringGrid::LineText(int row, std::string& out) const { JoinCells(Row(row).Cells, row == 0, out); }

void TListStringGrid::SetSaving(bool on) {
  if (on == FSaving)
    return;
  if (on) {
    StartSaving(false);
    return;
  }
  const bool started = FHolding || !FFirstLine;
  if (started && !FCurrentWritten) {
    if (FHolding && LineFull(FHeld)) {
      std::string line;
      JoinCells(FHeld, false, line);
      Append(line);
      FCurrentWritten = true;
    } else if (!FHolding && LineFull(Row(FCurrent).Cells)) {
      WriteLine(FCurrent);
      FCurrentWritten = true;
    }
  }
  FSaving = false;
  FKept.clear();
}

void TListStringGrid::ResumeSaving() {
  if (!FSaving)
    StartSaving(true);
}

void TListStringGrid::StartSaving(bool append) {
  if (FFileName.empty())
    throw EListGridError("FileName empty");
  const double now = Clock();
  const std::string name = ActualFileName();
  std::error_code ec;
  const bool exists = std::filesystem::exists(name, ec);
  if (exists && (append || AppendMode)) {
    if (!std::filesystem::is_regular_file(name, ec))
      throw EListGridError(name + ": not a regular file");
  } else {
    FileCreating(now);
    std::string header;
    for (int r = 0; r < FFixedRows; ++r)
      LineText(r, header);
    std::string error;
    if (!CreateLineFile(name, header, error))
      throw EListGridError(error);
  }
  FSaving = true;
  FSavingDay = std::floor(now);
  FSavingName = name;
  FFileFailing = false;
}

void TListStringGrid::Append(const std::string& line) {
  std::string error;
  if (AppendToLineFile(FSavingName, line, error)) {
    FFileFailing = false;
  } else if (!FFileFailing) {
    // Told once per run of failures; each line still tries again.
    FFileFailing = true;
    if (OnFileError)
      OnFileError(error);
  }
}

void TListStringGrid::WriteLine(int row) {
  if (!FSaving || row < 0 || row >= RowCount())
    return;
  std::string line;
  LineText(row, line);
  Append(line);
  FLastWritten = row;
}

void TListStringGrid::WriteKeptLines(int n) {
  n = std::min(n, KeptLineCount());
  if (FSaving) {
    for (auto it = FKept.end() - n; it != FKept.end(); ++it)
      Append(*it);
    for (int k = 1; k <= n && FCurrent - k >= FFixedRows; ++k)
      SetCellFontColor(TimeStampCol, FCurrent - k, SaveTimeStampColor);
  }
  FKept.clear();
}

// ------------------------------------------------------------------ columns

int TListStringGrid::TextWidth(const std::string& text) const {
  return FMetrics ? FMetrics->TextWidth(FFont, text) : 0;
}

void TListStringGrid::Widen(int c, const std::string& text) {
  if (!FAutoColWiden || !FMetrics || FFixed[static_cast<size_t>(c)] != 0)
    return;
  int& w = FWidths[static_cast<size_t>(c)];
  w = std::max(w, TextWidth(text) + FMinSpace);
}

void TListStringGrid::SetAutoColWiden(bool on) {
  FAutoColWiden = on;
  if (on)
    AutoSizeColumns();
}

int TListStringGrid::ColWidth(int c) const {
  return c >= 0 && c < ColCount() ? FWidths[static_cast<size_t>(c)] : 0;
}

void TListStringGrid::SetColWidth(int c, int w) {
  if (c >= 0 && c < ColCount())
    FWidths[static_cast<size_t>(c)] = std::max(w, 0);
}

int TListStringGrid::FixedWidth(int c) const {
  return c >= 0 && c < ColCount() ? FFixed[static_cast<size_t>(c)] : 0;
}

void TListStringGrid::SetFixedWidth(int c, int w) {
  if (c < 0 || c >= ColCount())
    return;
  FFixed[static_cast<size_t>(c)] = std::max(w, HiddenWidth);
  if (w != 0)
    FWidths[static_cast<size_t>(c)] = std::max(w, 0);
}

void TListStringGrid::AutoSizeColumns() {
  for (int c = 0; c < ColCount(); ++c) {
    if (FFixed[static_cast<size_t>(c)] != 0) {
      FWidths[static_cast<size_t>(c)] = std::max(FFixed[static_cast<size_t>(c)], 0);
      continue;
    }
    int w = MinColWidth;
    for (int r = 0; r < RowCount(); ++r)
      if (!GroupAt(c, r))
        w = std::max(w, TextWidth(Cell(c, r)));
    if (AutoTimeStamps && c == TimeStampCol)
      w = std::max(w, TextWidth(FormatDateTime(TFormatProfile::Current().LongTimeFormat, 0.5)));
    FWidths[static_cast<size_t>(c)] = w + FMinSpace;
  }
}

void TListStringGrid::SpreadColumns(int clientWidth) {
  int autos = 0;
  for (int w : FFixed)
    autos += w == 0;
  if (autos == 0)
    return;
  AutoSizeColumns();
  int total = 0;
  for (int w : FWidths)
    total += w;
  const int extra = clientWidth - total;
  if (extra <= 0)
    return;
  const double share = static_cast<double>(extra) / autos;
  double carry = 0;
  int given = 0;
  for (int c = 0; c < ColCount(); ++c) {
    if (FFixed[static_cast<size_t>(c)] != 0)
      continue;
    int add = extra - given;
    if (c < ColCount() - 1) {
      const double want = carry + share;
      add = static_cast<int>(std::lround(want));
      carry = want - add;
    }
    FWidths[static_cast<size_t>(c)] += add;
    given += add;
  }
}

// ------------------------------------------------------------------ scrolling

void TListStringGrid::SetTopRow(int top) {
  top = std::clamp(top, FFixedRows, std::max(FFixedRows, RowCount() - std::max(FVisibleRows, 1)));
  if (top == FTopRow)
    return;
  FTopRow = top;
  if (OnTopRowChanged)
    OnTopRowChanged();
}

void TListStringGrid::SetVisibleRows(int n) {
  FVisibleRows = std::max(n, 0);
  SetTopRow(FTopRow);
}

void TListStringGrid::ScrollTo(int topRow) {
  SetTopRow(topRow);
  const bool inView = FCurrent >= FTopRow && FCurrent < FTopRow + FVisibleRows;
  if (!FFirstLine && !inView)
    SetUpdatePaused(true);
}

// ------------------------------------------------------------------ configuration

void TListStringGrid::ReadFromIni(const TIniFile& ini, const std::string& section, bool headerCells,
                                  bool fixedColCells, bool colWidths, const std::string& p) {
  SetFixedCols(ini.ReadInteger(section, p + "FixedCols", FFixedCols));
  SetFixedRows(ini.ReadInteger(section, p + "FixedRows", FFixedRows));
  SetColCount(ini.ReadInteger(section, p + "ColCount", ColCount()));
  SetRowCount(ini.ReadInteger(section, p + "RowCount", RowCount()));
  MinColWidth = ini.ReadInteger(section, p + "MinColWidth", MinColWidth);
  const int sep = ini.ReadInteger(section, p + "Separator", FileSeparator);
  FileSeparator = sep > 0 && sep < 128 ? static_cast<char>(sep) : '\t';
  SetFileName(ini.ReadString(section, p + "FileName", FFileName));
  FAutoColWiden = ini.ReadBool(section, p + "AutoColWiden", FAutoColWiden);
  AppendMode = ini.ReadBool(section, p + "AppendMode", AppendMode);
  NewFileAtNewDay = ini.ReadBool(section, p + "NewFileAtNewDay", NewFileAtNewDay);
  DateTimeFormatStr = ini.ReadString(section, p + "FormatStr", DateTimeFormatStr);
  if (colWidths)
    for (int c = 0; c < ColCount(); ++c) {
      SetColWidth(c, ini.ReadInteger(section, p + "ColWidth" + std::to_string(c), ColWidth(c)));
      SetFixedWidth(c, ini.ReadInteger(section, p + "FixedWidth" + std::to_string(c), FixedWidth(c)));
    }
  auto key = [&](int c, int r) { return p + "C[" + std::to_string(c) + "," + std::to_string(r) + "]"; };
  if (headerCells)
    for (int r = 0; r < FFixedRows; ++r)
      for (int c = 0; c < ColCount(); ++c)
        SetCell(c, r, ini.ReadString(section, key(c, r), Cell(c, r)));
  if (fixedColCells)
    for (int r = FFixedRows; r < RowCount(); ++r)
      for (int c = 0; c < FFixedCols; ++c)
        SetCell(c, r, ini.ReadString(section, key(c, r), Cell(c, r)));
  FGroups.clear();
  const int groups = ini.ReadInteger(section, p + "GroupCount", 0);
  for (int i = 0; i < groups; ++i) {
    const std::string base = p + "Group" + std::to_string(i);
    TGridGroup g;
    g.Caption = ini.ReadString(section, base);
    g.Style = ini.ReadInteger(section, base + "Style", 0);
    g.LeftCol = ini.ReadInteger(section, base + "LeftCol", 0);
    g.TopRow = ini.ReadInteger(section, base + "TopRow", 0);
    g.RightCol = ini.ReadInteger(section, base + "RightCol", 0);
    g.BottomRow = ini.ReadInteger(section, base + "BottomRow", 0);
    if (g.LeftCol <= g.RightCol && g.TopRow <= g.BottomRow && Valid(g.LeftCol, g.TopRow) &&
        Valid(g.RightCol, g.BottomRow))
      FGroups.push_back(g);
  }
}

void TListStringGrid::WriteToIni(TIniFile& ini, const std::string& section, bool headerCells, bool fixedColCells,
                                 bool colWidths, const std::string& p) const {
  ini.WriteInteger(section, p + "ColCount", ColCount());
  ini.WriteInteger(section, p + "RowCount", RowCount());
  ini.WriteInteger(section, p + "FixedCols", FFixedCols);
  ini.WriteInteger(section, p + "FixedRows", FFixedRows);
  ini.WriteInteger(section, p + "MinColWidth", MinColWidth);
  ini.WriteInteger(section, p + "Separator", FileSeparator);
  ini.WriteString(section, p + "FileName", FFileName);
  ini.WriteBool(section, p + "AppendMode", AppendMode);
  ini.WriteBool(section, p + "NewFileAtNewDay", NewFileAtNewDay);
  ini.WriteString(section, p + "FormatStr", DateTimeFormatStr);
  if (colWidths)
    for (int c = 0; c < ColCount(); ++c) {
      ini.WriteInteger(section, p + "ColWidth" + std::to_string(c), ColWidth(c));
      ini.WriteInteger(section, p + "FixedWidth" + std::to_string(c), FixedWidth(c));
    }
  auto key = [&](int c, int r) { return p + "C[" + std::to_string(c) + "," + std::to_string(r) + "]"; };
  if (headerCells)
    for (int r = 0; r < FFixedRows; ++r)
      for (int c = 0; c < ColCount(); ++c)
        ini.WriteString(section, key(c, r), Cell(c, r));
  if (fixedColCells)
    for (int r = FFixedRows; r < RowCount(); ++r)
      for (int c = 0; c < FFixedCols; ++c)
        ini.WriteString(section, key(c, r), Cell(c, r));
  ini.WriteInteger(section, p + "GroupCount", static_cast<int>(FGroups.size()));
  for (size_t i = 0; i < FGroups.size(); ++i) {
    const TGridGroup& g = FGroups[i];
    const std::string base = p + "Group" + std::to_string(i);
    ini.WriteString(section, base, g.Caption);
    ini.WriteInteger(section, base + "Style", g.Style);
    ini.WriteInteger(section, base + "LeftCol", g.LeftCol);
    ini.WriteInteger(section, base + "TopRow", g.TopRow);
    ini.WriteInteger(section, base + "RightCol", g.RightCol);
    ini.WriteInteger(section, base + "BottomRow", g.BottomRow);
  }
  ini.WriteBool(section, p + "AutoColWiden", FAutoColWiden);
}
