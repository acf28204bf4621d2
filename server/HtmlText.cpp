/*
 * Escapes text for HTML, quotes included, through the XML escaper.
 */
#include "server/HtmlText.h"

#include "base/XmlText.h"

namespace terrabo::server {

std::string escapeHtml(std::string_view text) {
    return xml::escaped(text, {.quotes = true});
}

} // namespace terrabo::server
