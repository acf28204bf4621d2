#pragma once

#include <string>
#include <string_view>

// Text inside XML and HTML documents, shared by the history file and
// terrabo-server's pages.
namespace terrabo::xml {

struct Escapes {
    // " and ' as well, for quoted attribute values.
    bool quotes = false;
    // A bare CR as a reference: a reader turns a literal one into LF.
    bool carriageReturn = false;
};

// Appends text with &, < and > (and what `escapes` adds) written as
// references; every other byte as it is.
void appendEscaped(std::string& out, std::string_view text, Escapes escapes = {});
std::string escaped(std::string_view text, Escapes escapes = {});

} // namespace terrabo::xml
