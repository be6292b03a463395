#include "IniFile.h"
TIniFile::TIniFile(const std::string&) {}
TIniFile::TIniFile(TStream&) {}
std::string TIniFile::ReadString(const std::string&, const std::string&, const std::string& def) const { return def; }
int TIniFile::ReadInteger(const std::string&, const std::string&, int def) const { return def; }
bool TIniFile::ReadBool(const std::string&, const std::string&, bool def) const { return def; }
TRGB TIniFile::ReadRGB(const std::string&, const std::string&, uint8_t r, uint8_t g, uint8_t b) const { return {r, g, b}; }
std::string TIniFile::ReadListItem(const std::string&, int) const { return {}; }
int TIniFile::ListItemCount(const std::string&) const { return 0; }
int TIniFile::SectionKind(const std::string&) const { return -1; }
