#pragma once
#include "levels/TiledFile.h"

#include <string>

// The two formats' readers behind ReadMapFile and its siblings (TiledFormats.cpp
// picks one by the file's first character).
namespace Tovel::tld {

[[nodiscard]] MapFile ReadJsonMap(const std::string& path, const std::string& text);
[[nodiscard]] TileSetFile ReadJsonTileSet(const std::string& path, const std::string& text);
[[nodiscard]] TemplateFile ReadJsonTemplate(const std::string& path, const std::string& text);

[[nodiscard]] MapFile ReadXmlMap(const std::string& path, const std::string& text);
[[nodiscard]] TileSetFile ReadXmlTileSet(const std::string& path, const std::string& text);
[[nodiscard]] TemplateFile ReadXmlTemplate(const std::string& path, const std::string& text);

} // namespace Tovel::tld
