#pragma once
// A graph laid out on a printed page: sizes in millimetres at the printer's
// resolution and where title, axes, plot and legend go. The widget paints.

#include <functional>

#include "views/GraphPlot.h"

// Lengths on a page of dpi dots per inch, in its pixels.
struct TPageSizes {
  int Dpi = 96;
  int Margin = 0;       // 5 mm all round
  int TicLength = 0;    // 1.5 mm
  int TextOffset = 0;   // 1.5 mm between a text and what it labels
  int TitleOffset = 0;  // 2 mm below the title
  // A pen `screenWidth` pixels wide on the screen: 0.15 mm per pixel, at
  // least one dot.
  int PenWidth(int screenWidth) const;
  // A length the screen gives in its pixels (96 per inch), for the spaces
  // at the axes' ends and the legend's padding.
  int FromScreen(int pixels) const;
};
TPageSizes PageSizesFor(int dpi);

// A font for a page: one fitted to a window in pixels is taken in points,
// so that it keeps its size on paper.
TFontRecord PageFont(TFontRecord f);

// Where the parts of a printed graph lie, in page pixels.
struct TGraphPage {
  TPageSizes Sizes;
  // Inside the margins; title, axes and plot in Graph from (Left, Top).
  int Left = 0, Top = 0, Width = 1, Height = 1;
  TGraphRects Graph;
  // The legend strip at the bottom, Width wide.
  int LegendTop = 0, LegendHeight = 0;
};

// Lays a page of pageWidth × pageHeight pixels out at dpi: the title
// (titleTextHeight plus its offset, none without text) above the axes and
// the plot, the legend below (the height it needs at the width inside the
// margins, at most half the height). x and y are copies
// of the screen's axes: they take the page's tick length, text offsets,
// end spaces and fonts, and are laid out as on the screen.
TGraphPage LayoutGraphPage(int pageWidth, int pageHeight, int dpi, int titleTextHeight,
                           const std::function<int(int width)>& legendHeight, TCustomAxis& x, TCustomAxis& y);
