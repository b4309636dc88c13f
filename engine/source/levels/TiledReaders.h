#pragma once
#include "levels/TiledFile.h"

#include <string>

// The two formats' readers behind ReadMapFile and its siblings (TiledFormats.cpp
// picks one by the file's first character).
namespace Tovel::tld {

MapFile ReadJsonMap(const std::string& path, const std::string& text);
TileSetFile ReadJsonTileSet(const std::string& path, const std::string& text);
TemplateFile ReadJsonTemplate(const std::string& path, const std::string& text);

MapFile ReadXmlMap(const std::string& path, const std::string& text);
TileSetFile ReadXmlTileSet(const std::string& path, const std::string& text);
TemplateFile ReadXmlTemplate(const std::string& path, const std::string& text);

} // namespace Tovel::tld
