#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "views/controls/Colors.h"
#include "views/controls/FontSpec.h"
#include "views/controls/TextMetrics.h"

class QPalette;

// Stored colours and fonts to Qt and back. Desktop palette colours resolve
// through the application's palette.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
QFont ToQFont(const TFontSpec& f);
// Keeps the charset of `base` (Qt has none); the colour is not part of a QFont.
TFontSpec FromQFont(const QFont& f, const TFontSpec& base);

inline QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string ToStdString(const QString& s) { return s.toStdString(); }

// Text measurement through Qt's font metrics.
class TQtTextMetrics : public TTextMetrics {
public:
  int TextWidth(const TFontSpec& font, const std::string& text) const override;
  int TextHeight(const TFontSpec& font) const override;
};
