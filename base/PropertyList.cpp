/*
 * Reads and writes an XML property list that holds one array of strings. readStringArray first
 * screens the whole input for size and for UTF-8 that XML can carry, then runs Reader. Reader is a
 * forward-only cursor over a string_view whose methods each consume one construct at i_ and return
 * false on anything outside the small grammar they accept. Reader fills the vector in place, and a
 * failure anywhere discards it whole. writeStringArray emits a fixed header and one <string> per
 * item, escaped so that the reader gives the same items back.
 */
#include "base/PropertyList.h"

#include "base/Utf8.h"
#include "base/XmlText.h"

#include <cstdint>

namespace terrabo::plist {

namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The root may carry version and the odd namespace; a flood of attributes is
// an attack on whoever reads them.
constexpr int kMaxRootAttributes = 8;

// Only XML's four blank characters count; any other byte ends a run of blanks.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Looser than XML's Name: every byte from 0x80 up counts, so a non-ASCII name is taken whole
// without decoding. Names are only compared with ASCII tag names, so an odd one simply fails that
// comparison.
bool isNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == ':' || u == '-' || u == '.' || u >= 0x80;
}

// XML's Char production, for character references.
bool isXmlChar(std::uint32_t cp) {
    if (cp < 0x20)
        return cp == '\t' || cp == '\n' || cp == '\r';
    // Leaves out the surrogates D800–DFFF and FFFE/FFFF, so &#xFFFE; is refused.
    return cp <= 0xD7FF || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Well-formed UTF-8 made only of characters XML allows.
bool isXmlText(std::string_view d) {
    // Bytes from space to 0x7F pass one by one. Anything else, control bytes included, goes
    // through utf8::next, which always moves i past what it read, so the loop progresses.
    for (std::size_t i = 0; i < d.size();) {
        const auto c = static_cast<unsigned char>(d[i]);
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        if (!utf8::xmlCanCarry(utf8::next(d, i)))
            return false;
    }
    return true;
}

// A pull reader over the few constructs a property list of strings needs.
// Every step moves forward or fails, so the work is linear in the input.
class Reader {
  public:
    // Holds only a view, so the document must outlive the Reader; readStringArray's single call
    // keeps that true.
    explicit Reader(std::string_view d) : d_(d) {}

    // Order: optional BOM, optional declaration, blanks and comments, optional doctype, then the
    // root. The root is either <plist> wrapping one <array> or a bare <array>.
    bool document(std::vector<std::string>& items) {
        eat(utf8::kByteOrderMark);
        // The declaration is taken only when '<?xml' is followed by a blank, so '<?xml-stylesheet
        // ...?>' falls through to misc as an ordinary instruction, while '<?xml?>' reaches
        // instruction() and is refused there.
        if (at("<?xml") && i_ + 5 < d_.size() && isSpace(d_[i_ + 5]) && !declaration())
            return false;
        if (!misc())
            return false;
        if (eat("<!DOCTYPE") && (!doctype() || !misc()))
            return false;

        Tag root;
        if (!startTag(root))
            return false;
        // For a root other than plist, array is a copy of root, so the array checks below apply to
        // the root itself.
        const bool wrapped = root.name == "plist";
        Tag array = root;
        // An empty <plist/> holds no array and is refused.
        if (wrapped && (root.empty || !misc() || !startTag(array)))
            return false;
        if (array.name != "array" || array.attributes > 0)
            return false;
        // <array/> gives an empty list without calling strings.
        if (!array.empty && !strings(items))
            return false;
        if (wrapped && (!misc() || !endTag("plist")))
            return false;
        // Only blanks, comments and instructions may follow the root; any other trailing byte
        // fails the i_ == size test.
        return misc() && i_ == d_.size();
    }

  private:
    struct Tag {
        std::string_view name;
        bool empty = false;
        int attributes = 0;
    };

    // With i_ at the end, substr gives an empty view, so at and eat just return false there.
    bool at(std::string_view s) const { return d_.substr(i_).starts_with(s); }
    bool eat(std::string_view s) {
        if (!at(s))
            return false;
        i_ += s.size();
        return true;
    }
    void skipSpace() {
        while (i_ < d_.size() && isSpace(d_[i_]))
            ++i_;
    }

    // May return an empty view; every caller treats that as failure.
    std::string_view name() {
        const std::size_t start = i_;
        while (i_ < d_.size() && isNameChar(d_[i_]))
            ++i_;
        return d_.substr(start, i_ - start);
    }

    // Blanks, comments and processing instructions between elements.
    bool misc() {
        while (true) {
            skipSpace();
            if (eat("<!--")) {
                if (!comment())
                    return false;
            } else if (eat("<?")) {
                if (!instruction())
                    return false;
            } else {
                return true;
            }
        }
    }

    // Called just past '<!--'. The first '--' must be the closing '-->' because XML forbids '--'
    // inside a comment, so '<!-- a -- b -->' is refused.
    bool comment() {
        const std::size_t dashes = d_.find("--", i_);
        if (dashes == std::string_view::npos || d_.substr(dashes, 3) != "-->")
            return false;
        i_ = dashes + 3;
        return true;
    }

    // Called just past '<?'. The target must be a name other than any casing of 'xml'; the rest is
    // skipped unread up to the first '?>'.
    bool instruction() {
        const std::string_view target = name();
        if (target.empty() || (target.size() == 3 && (target[0] | 0x20) == 'x' &&
                               (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l'))
            return false; // the declaration belongs at the very start
        const std::size_t end = d_.find("?>", i_);
        if (end == std::string_view::npos)
            return false;
        i_ = end + 2;
        return true;
    }

    // Either quote may open the value, and only the same one closes it, so "it's" reads as one
    // value.
    bool quotedValue(std::string_view& value) {
        if (i_ >= d_.size() || (d_[i_] != '"' && d_[i_] != '\''))
            return false;
        const std::size_t close = d_.find(d_[i_], i_ + 1);
        if (close == std::string_view::npos)
            return false;
        value = d_.substr(i_ + 1, close - i_ - 1);
        i_ = close + 1;
        // Our files need no references in attributes.
        return value.find_first_of("<&") == std::string_view::npos;
    }

    // Called at '<?xml' with the blank after it already checked. Pseudo-attributes are read like
    // attributes, but only encoding is checked, and four spellings of UTF-8 are allowed.
    bool declaration() {
        i_ += 5;
        while (true) {
            const std::size_t before = i_;
            skipSpace();
            if (eat("?>"))
                return true;
            // Nothing consumed means no blank separated this pair from the one before, or a byte
            // that starts no name; refusing here also means every pass moves forward.
            if (i_ == before)
                return false;
            const std::string_view key = name();
            std::string_view value;
            skipSpace();
            if (key.empty() || !eat("="))
                return false;
            skipSpace();
            if (!quotedValue(value))
                return false;
            if (key == "encoding" && value != "UTF-8" && value != "utf-8" && value != "UTF8" &&
                value != "utf8")
                return false;
        }
    }

    // A name and an external identifier at most: an internal subset is where
    // entities are declared, and those only serve to blow a small file up.
    bool doctype() {
        // Quoted literals are skipped whole, so a '>' inside an identifier does not end the
        // declaration. '[' opens an internal subset and '<' would start markup, so both are
        // refused.
        while (i_ < d_.size()) {
            const char c = d_[i_];
            if (c == '>') {
                ++i_;
                return true;
            }
            if (c == '[' || c == '<')
                return false;
            if (c == '"' || c == '\'') {
                const std::size_t close = d_.find(c, i_ + 1);
                if (close == std::string_view::npos)
                    return false;
                i_ = close + 1;
            } else {
                ++i_;
            }
        }
        return false;
    }

    bool startTag(Tag& tag) {
        if (!eat("<"))
            return false;
        tag.name = name();
        if (tag.name.empty())
            return false;
        // Only the root plist may carry attributes, up to kMaxRootAttributes. An attribute on
        // array or string raises the count to 1, which is above the limit of 0, and fails.
        const int limit = tag.name == "plist" ? kMaxRootAttributes : 0;
        tag.attributes = 0;
        while (true) {
            const std::size_t before = i_;
            skipSpace();
            if (eat("/>")) {
                tag.empty = true;
                return true;
            }
            if (eat(">")) {
                tag.empty = false;
                return true;
            }
            // Attributes must be separated by a blank: in '<plist a="1"b="2">' nothing is consumed
            // before b, so the tag fails.
            if (i_ == before || ++tag.attributes > limit)
                return false;
            std::string_view value;
            // Attribute names and values are read only to be skipped.
            if (name().empty())
                return false;
            skipSpace();
            if (!eat("="))
                return false;
            skipSpace();
            if (!quotedValue(value))
                return false;
        }
    }

    // The name is compared exactly; blanks are allowed before '>' but not after '</'.
    bool endTag(std::string_view expected) {
        if (!eat("</") || name() != expected)
            return false;
        skipSpace();
        return eat(">");
    }

    // The entries of an array, the reader just inside it; ends past </array>.
    bool strings(std::vector<std::string>& items) {
        // Between entries, only blanks, comments and instructions are allowed. Any element but
        // <string> fails, and the closing tag must be </array>.
        while (true) {
            if (!misc())
                return false;
            if (at("</"))
                return endTag("array");
            Tag tag;
            if (!startTag(tag) || tag.name != "string")
                return false;
            // The item is added before its text is read, so <string/> yields an empty string. On
            // failure readStringArray discards the partly filled vector.
            std::string& item = items.emplace_back();
            if (!tag.empty && !text(item))
                return false;
        }
    }

    // Line ends read as XML reads them: CR LF and a lone CR become LF.
    void appendNormalised(std::string& out, std::string_view piece) {
        // For example, "a\r\nb\rc" becomes "a\nb\nc". A CR LF pair is consumed together, so it
        // yields one LF, not two.
        std::size_t from = 0;
        for (std::size_t cr = piece.find('\r'); cr != std::string_view::npos;
             cr = piece.find('\r', from)) {
            out.append(piece.substr(from, cr - from));
            out += '\n';
            from = cr + 1;
            if (from < piece.size() && piece[from] == '\n')
                ++from;
        }
        out.append(piece.substr(from));
    }

    // The content of a <string>, the reader just inside it; ends past </string>.
    bool text(std::string& out) {
        while (true) {
            // Text runs to the next '<' or '&'; input that ends inside a string has neither and
            // fails.
            const std::size_t stop = d_.find_first_of("<&", i_);
            if (stop == std::string_view::npos)
                return false;
            appendNormalised(out, d_.substr(i_, stop - i_));
            i_ = stop;
            if (d_[i_] == '&') {
                if (!reference(out))
                    return false;
            } else if (at("</")) {
                return endTag("string");
            } else if (eat("<!--")) {
                if (!comment())
                    return false;
            } else if (eat("<![CDATA[")) {
                // CDATA content is taken literally, '<' and '&' included, up to the first ']]>',
                // with only its line ends normalised.
                const std::size_t end = d_.find("]]>", i_);
                if (end == std::string_view::npos)
                    return false;
                appendNormalised(out, d_.substr(i_, end - i_));
                i_ = end + 3;
            } else if (eat("<?")) {
                if (!instruction())
                    return false;
            } else {
                return false; // markup inside the text
            }
        }
    }

    // Called at '&'. The name before ';' may be at most 10 bytes, enough for '#x10FFFF'; a longer
    // one is refused.
    bool reference(std::string& out) {
        ++i_; // '&'
        const std::size_t semicolon = d_.find(';', i_);
        if (semicolon == std::string_view::npos || semicolon - i_ > 10)
            return false;
        const std::string_view ref = d_.substr(i_, semicolon - i_);
        i_ = semicolon + 1;
        static constexpr std::pair<std::string_view, char> kPredefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [entity, c] : kPredefined)
            if (ref == entity) {
                out += c;
                return true;
            }
        if (ref.size() < 2 || ref[0] != '#')
            return false; // an entity only a document type could declare
        // Only a lowercase 'x' marks hex, so in '&#X41;' the 'X' is read as a decimal digit and
        // fails.
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
        std::uint32_t cp = 0;
        for (const char c : digits) {
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (v < 0)
                return false;
            // For example, '&#x20AC;' gives 0x2, 0x20, 0x20A, 0x20AC. The check after each digit
            // keeps cp at most 0x10FFFF * 16 + 15, well inside 32 bits.
            cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            if (cp > 0x10FFFF)
                return false;
        }
        if (!isXmlChar(cp))
            return false;
        // Appended as UTF-8 and not normalised, so '&#13;' puts a literal CR into the item.
        utf8::append(out, cp);
        return true;
    }

    std::string_view d_;
    std::size_t i_ = 0;
};

} // namespace

// The size check comes before the scan, so an oversized document is not read at all. isXmlText
// checks the whole text once, so Reader never has to decode UTF-8 itself.
std::optional<std::vector<std::string>> readStringArray(std::string_view document) {
    if (document.size() > kMaxDocumentBytes || !isXmlText(document))
        return std::nullopt;
    std::vector<std::string> items;
    if (!Reader(document).document(items))
        return std::nullopt;
    return items;
}

// The tabs and newlines fall between elements, where the reader skips them as blanks; nothing is
// added inside <string>.
std::string writeStringArray(const std::vector<std::string>& items) {
    std::string out(kHeader);
    out += "<plist version=\"1.0\">\n<array>\n";
    for (const std::string& item : items) {
        out += "\t<string>";
        // storable first replaces what XML cannot hold. A CR is written as &#13; because a literal
        // one would read back as LF: 'a\r\nb' is written 'a&#13;\nb' and comes back unchanged.
        xml::appendEscaped(out, utf8::storable(item), {.carriageReturn = true});
        out += "</string>\n";
    }
    out += "</array>\n</plist>\n";
    return out;
}

} // namespace terrabo::plist
