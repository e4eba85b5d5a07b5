#include "views/ViewFormRules.h"

#include <algorithm>

#include "recording/IniFile.h"

bool TViewRect::Intersects(const TViewRect& o) const {
  return std::max(Left, o.Left) < std::min(Left + Width, o.Left + o.Width) &&
         std::max(Top, o.Top) < std::min(Top + Height, o.Top + o.Height);
}

TViewWindowKeys TViewWindowKeys::Read(const TIniFile& ini, const std::string& section) {
  const TViewWindowKeys def;
  TViewWindowKeys k;
  k.Bounds.Left = ini.ReadInteger(section, "Left", def.Bounds.Left);
  k.Bounds.Top = ini.ReadInteger(section, "Top", def.Bounds.Top);
  k.Bounds.Width = ini.ReadInteger(section, "Width", def.Bounds.Width);
  k.Bounds.Height = ini.ReadInteger(section, "Height", def.Bounds.Height);
  k.Caption = ini.ReadString(section, "Caption", def.Caption);
  k.WindowFrame = ini.ReadBool(section, "WindowFrame", def.WindowFrame);
  k.WindowState = ini.ReadInteger(section, "WindowState", def.WindowState);
  if (k.WindowState < wsNormal || k.WindowState > wsMaximized)
    k.WindowState = wsNormal;
  return k;
}

void TViewWindowKeys::Write(TIniFile& ini, const std::string& section) const {
  ini.WriteInteger(section, "Left", Bounds.Left);
  ini.WriteInteger(section, "Top", Bounds.Top);
  ini.WriteInteger(section, "Width", Bounds.Width);
  ini.WriteInteger(section, "Height", Bounds.Height);
  ini.WriteString(section, "Caption", Caption);
  ini.WriteBool(section, "WindowFrame", WindowFrame);
  ini.WriteInteger(section, "WindowState", WindowState);
}

TViewRect FixedPanelBounds(const TViewRect& window, int yCtrlOffset) {
  return {window.Left + 2, window.Top + yCtrlOffset + 2, window.Width, window.Height};
}

std::vector<int> UnfixOrder(const std::vector<TViewRect>& windows, const std::vector<bool>& fixed, int start) {
  const int n = static_cast<int>(std::min(windows.size(), fixed.size()));
  std::vector<int> order;
  if (start < 0 || start >= n)
    return order;
  std::vector<bool> done(static_cast<size_t>(n), false);
  // Depth first, as each unfixed view passes the unfixing on at once.
  auto visit = [&](auto&& self, int v) -> void {
    done[v] = true;
    order.push_back(v);
    for (int o = 0; o < n; ++o)
      if (!done[o] && fixed[o] && windows[o].Intersects(windows[v]))
        self(self, o);
  };
  visit(visit, start);
  return order;
}
