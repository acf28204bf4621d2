#pragma once

#include <string>
#include <string_view>

namespace terrabo::server {

// Where a JSON string goes: a response of its own, or inside an HTML
// <script>, where '<', '>' and '&' (and the quotes) are written as \u escapes.
enum class JsonIn { Response, Script };

// Appends `text` as a quoted JSON string; control characters as \u escapes.
void appendJsonString(std::string& out, std::string_view text, JsonIn where);

} // namespace terrabo::server
