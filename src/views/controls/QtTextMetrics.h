#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "views/controls/Colors.h"
#include "views/controls/FontRecord.h"
#include "views/controls/TextMetrics.h"

class QPaintDevice;
class QPalette;

// Stored colours and fonts to Qt and back. Desktop palette colours resolve
// through the application's palette.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
QFont ToQFont(const TFontRecord& f);
// Keeps the charset of `base` (Qt has none); the colour is not part of a QFont.
TFontRecord FromQFont(const QFont& f, const TFontRecord& base);

inline QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string ToStdString(const QString& s) { return s.toStdString(); }

// Text measurement through Qt's font metrics, for the screen or for a
// paint device of another resolution (a printer).
class TQtTextMetrics : public TTextMetrics {
public:
  explicit TQtTextMetrics(const QPaintDevice* device = nullptr) : FDevice(device) {}
  int TextWidth(const TFontRecord& font, const std::string& text) const override;
  int TextHeight(const TFontRecord& font) const override;

private:
  QFontMetrics Metrics(const TFontRecord& font) const;

  const QPaintDevice* FDevice;
};
