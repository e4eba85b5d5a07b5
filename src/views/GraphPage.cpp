#include "views/GraphPage.h"

#include <algorithm>
#include <cmath>

namespace {

int MmToDots(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }

void PreparePageAxis(TCustomAxis& a, const TPageSizes& s) {
  auto page = [&s](auto t) {
    t.Font = PageFont(t.Font);
    t.Offset = s.TextOffset;
    return t;
  };
  a.SetAxisName(page(a.AxisName()));
  a.SetScaleTxt(page(a.ScaleTxt()));
  a.SetScaleUnit(page(a.ScaleUnit()));
  a.SetScaleExpTxt(page(a.ScaleExpTxt()));
  a.SetTicLength(s.TicLength);
  a.SetSpaceEndVal(s.FromScreen(a.SpaceEndVal()));
  a.SetAutoAdjust(true);  // as thick as its texts at the page's resolution
  a.SetTransparent(true);  // on the paper
}

// The end labels stay on the page: the end spaces take what sticks out.
bool WidenEndSpaces(TCustomAxis& x, TCustomAxis& y) {
  bool widened = false;
  for (TCustomAxis* a : {&x, &y})
    if (const int over = a->EndOverhang(); over > a->SpaceEndVal()) {
      a->SetSpaceEndVal(over);
      widened = true;
    }
  return widened;
}

}  // namespace

TPageSizes PageSizesFor(int dpi) {
  TPageSizes s;
  s.Dpi = std::max(dpi, 1);
  s.Margin = MmToDots(5.0, s.Dpi);
  s.TicLength = MmToDots(1.5, s.Dpi);
  s.TextOffset = MmToDots(1.5, s.Dpi);
  s.TitleOffset = MmToDots(2.0, s.Dpi);
  return s;
}

int TPageSizes::PenWidth(int screenWidth) const { return std::max(MmToDots(0.15 * screenWidth, Dpi), 1); }

int TPageSizes::FromScreen(int pixels) const { return (pixels * Dpi + 48) / 96; }

TFontRecord PageFont(TFontRecord f) {
  f.Size = f.PointSize();
  f.PixelHeight = 0;
  return f;
}

TGraphPage LayoutGraphPage(int pageWidth, int pageHeight, int dpi, int titleTextHeight,
                           const std::function<int(int width)>& legendHeight, TCustomAxis& x, TCustomAxis& y) {
  TGraphPage page;
  page.Sizes = PageSizesFor(dpi);
  const int m = page.Sizes.Margin;
  page.Left = m;
  page.Top = m;
  page.Width = std::max(pageWidth - 2 * m, 1);
  page.Height = std::max(pageHeight - 2 * m, 1);
  page.LegendHeight = std::clamp(legendHeight ? legendHeight(page.Width) : 0, 0, page.Height / 2);
  page.LegendTop = page.Top + page.Height - page.LegendHeight;
  PreparePageAxis(x, page.Sizes);
  PreparePageAxis(y, page.Sizes);
  const int title = titleTextHeight > 0 ? titleTextHeight + page.Sizes.TitleOffset : 0;
  page.Graph = LayoutAxes(x, y, page.Width, page.Height - page.LegendHeight, title);
  for (int pass = 0; pass < 2 && WidenEndSpaces(x, y); ++pass)
    page.Graph = LayoutAxes(x, y, page.Width, page.Height - page.LegendHeight, title);
  return page;
}
