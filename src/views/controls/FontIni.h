#pragma once

#include <string>

#include "views/controls/FontSpec.h"

class TIniFile;

// Fonts in configuration files: the prefix followed by "Charset", "Name",
// "Color", "Size" and "Style", in this order. Missing keys give the fixed
// defaults of TFontSpec, not the font's current values.
TFontSpec ReadFontFromIni(const TIniFile& ini, const std::string& section, const std::string& prefix);
void WriteFontToIni(TIniFile& ini, const std::string& section, const std::string& prefix, const TFontSpec& font);
