#include "views/controls/FontIni.h"

#include "recording/IniFile.h"

TFontRecord ReadFontFromIni(const TIniFile& ini, const std::string& section, const std::string& prefix) {
  return ReadFontFromIni(ini, section, prefix, TFontRecord());
}

TFontRecord ReadFontFromIni(const TIniFile& ini, const std::string& section, const std::string& prefix,
                            const TFontRecord& def) {
  TFontRecord f = def;
  f.PixelHeight = 0;
  f.Charset = ini.ReadInteger(section, prefix + "Charset", def.Charset);
  f.Name = ini.ReadString(section, prefix + "Name", def.Name);
  f.Color = ini.ReadInteger(section, prefix + "Color", def.Color);
  f.Size = ini.ReadInteger(section, prefix + "Size", def.PointSize());
  f.Style = ini.ReadInteger(section, prefix + "Style", def.Style) & 0x0F;
  return f;
}

void WriteFontToIni(TIniFile& ini, const std::string& section, const std::string& prefix, const TFontRecord& font) {
  ini.WriteInteger(section, prefix + "Charset", font.Charset);
  ini.WriteString(section, prefix + "Name", font.Name);
  ini.WriteInteger(section, prefix + "Color", font.Color);
  ini.WriteInteger(section, prefix + "Size", font.PointSize());
  ini.WriteInteger(section, prefix + "Style", font.Style);
}
