#pragma once

#include "tools/gazetteer/Json.h"

#include <filesystem>
#include <optional>
#include <string>

// Reading the data packages and writing the index. All but readFile say on
// stderr what went wrong.
namespace terrabo::gazetteer {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

std::optional<std::string> readText(const std::string& path);
std::optional<Json> readJson(const std::string& path);

// Writes `bytes` beside `out` and then renames them over it, so that a
// failed build never leaves half an index behind.
bool replaceFile(const std::filesystem::path& out, const std::string& bytes);

} // namespace terrabo::gazetteer
