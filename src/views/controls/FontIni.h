#pragma once

#include <string>

#include "views/controls/FontRecord.h"

class TIniFile;

// Fonts in configuration files: the prefix followed by "Charset", "Name",
// "Color", "Size" and "Style", in this order. Missing keys give the fixed
// defaults of TFontRecord, not the font's current values.
TFontRecord ReadFontFromIni(const TIniFile& ini, const std::string& section, const std::string& prefix);
// Missing keys keep what `def` holds.
TFontRecord ReadFontFromIni(const TIniFile& ini, const std::string& section, const std::string& prefix,
                            const TFontRecord& def);
void WriteFontToIni(TIniFile& ini, const std::string& section, const std::string& prefix, const TFontRecord& font);
