#pragma once

#include <string>
#include <vector>

class TIniFile;

struct TViewRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  // True when the two share at least one pixel.
  bool Intersects(const TViewRect& o) const;
  bool operator==(const TViewRect&) const = default;
};

// The keys every view window stores in its section, in this order.
struct TViewWindowKeys {
  enum : int { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

  TViewRect Bounds{0, 0, 200, 150};
  std::string Caption = "ViewForm";
  bool WindowFrame = true;
  int WindowState = wsNormal;

  // Missing keys give the defaults above, not the current values.
  static TViewWindowKeys Read(const TIniFile& ini, const std::string& section);
  void Write(TIniFile& ini, const std::string& section) const;
};

// A fixed view's panel lies on the main window where its window was, moved
// down by the tool bar area (yCtrlOffset) and by 2 pixels right and down.
TViewRect FixedPanelBounds(const TViewRect& window, int yCtrlOffset);

// Unfixing a view also unfixes every other fixed view whose window overlaps
// it, and so on from each of those. Returns the views to unfix, `start`
// first, in the order they unfix.
std::vector<int> UnfixOrder(const std::vector<TViewRect>& windows, const std::vector<bool>& fixed, int start);
