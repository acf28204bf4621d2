/*
 * Checks that xml::escaped and xml::appendEscaped give the same output for each escape set.
 * Appending onto "<" proves that the append form extends existing text rather than replacing it.
 */
#include "base/XmlText.h"

#include <gtest/gtest.h>

namespace terrabo {
namespace {

TEST(XmlText, EscapesWhatEachUseAsksFor) {
    // Default Escapes handle only &, < and >. quotes adds &quot; and &#39;, and carriageReturn
    // turns CR into &#13;.
    constexpr xml::Escapes kText{}, kAttribute{.quotes = true}, kStored{.carriageReturn = true};
    const struct {
        const char* in;
        xml::Escapes escapes;
        const char* out;
    } cases[] = {
        {"a & b < c > d", kText, "a &amp; b &lt; c &gt; d"},
        {"\"q\" 'a'\r\n", kText, "\"q\" 'a'\r\n"},
        {"\"q\" 'a'\r\n", kAttribute, "&quot;q&quot; &#39;a&#39;\r\n"},
        {"\"q\" 'a'\r\n", kStored, "\"q\" 'a'&#13;\n"},
        {"&amp;", kText, "&amp;amp;"}, // a reference is text like any other
        {"Z\xC3\xBCrich", kAttribute, "Z\xC3\xBCrich"},
        {"", kAttribute, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(xml::escaped(c.in, c.escapes), c.out);
        std::string appended = "<";
        xml::appendEscaped(appended, c.in, c.escapes);
        EXPECT_EQ(appended, std::string("<") + c.out);
    }
}

} // namespace
} // namespace terrabo
