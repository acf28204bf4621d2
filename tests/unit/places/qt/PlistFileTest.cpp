/*
 * Exercises PlistFile, which writes a list of strings as an XML property list and reads one back
 * as a StringArrayFile: a state of Missing, Array or NotAnArray, plus the items. Writes replace
 * the target whole and create missing folders. Reads accept only a plist or bare array of string
 * elements in UTF-8, within a byte limit given to the constructor. Anything else, including
 * internal subsets, attributes and oversized files, reads as NotAnArray with no items. One
 * PlistFile per fixture is reused across reads to show that each read goes back to disk.
 */
#include "backends/qt/system/PlistFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>

namespace terrabo {
namespace {

using namespace std::string_literals;
using State = StringArrayFile::State;

// Gives each test a fresh temporary folder, removed with the fixture, and one PlistFile shared by
// its writes and reads.
class PlistFileTest : public ::testing::Test {
  protected:
    std::string path(const char* name = "name.plist") const {
        return dir_.filePath(name).toStdString();
    }
    void put(const std::string& file, const std::string& content) const {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), static_cast<qint64>(content.size()));
    }
    std::string contents(const std::string& file) const {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
    }

    QTemporaryDir dir_;
    PlistFile plist_;
};

// The standard property-list prologue, an XML declaration and a document type line. The writer
// must start with it, and wrap puts it before fixture bodies.
const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

TEST_F(PlistFileTest, NoFileIsMissing) {
    EXPECT_EQ(plist_.readStringArray(path()).state, State::Missing);
}

// Covers the empty list, empty strings and text that XML would alter: markup characters, a closing
// CDATA marker, surrounding spaces, tabs and bare or paired CR. A reader turns a raw CR LF into
// LF, so the writer must escape CR for these lists to come back equal.
TEST_F(PlistFileTest, WrittenListsReadBackUnchanged) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"Paris", "48.85|2.35|Paris%2C%20France"},
        {"", "<&>\"'", "]]>", "  spaces around  ", "line\nbreak", "cr\r\nlf\r", "tab\there",
         "Z\xC3\xBCrich \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\x8D", "</string><string>x"},
    };
    for (const auto& list : lists) {
        ASSERT_TRUE(plist_.writeStringArrayAtomically(path(), list));
        const StringArrayFile read = plist_.readStringArray(path());
        EXPECT_EQ(read.state, State::Array);
        EXPECT_EQ(read.items, list);
    }
}

TEST_F(PlistFileTest, TextXmlCannotCarryStillLeavesAReadableFile) {
    const std::string r = "\xEF\xBF\xBD";
    // The literals are split after \x01 and \xFF because a hex escape consumes every following hex
    // digit, so \x01b would be one character. The s suffix keeps the embedded NUL inside the
    // string.
    ASSERT_TRUE(plist_.writeStringArrayAtomically(path(), {"a\x01"
                                                           "b",
                                                           "a\0b"s,
                                                           "a\xFF"
                                                           "b"}));
    const StringArrayFile read = plist_.readStringArray(path());
    ASSERT_EQ(read.state, State::Array);
    // The control character, the NUL and the stray byte each become the three bytes of r, and the
    // file still reads as an Array instead of failing to parse.
    EXPECT_EQ(read.items, (std::vector<std::string>{"a" + r + "b", "a" + r + "b", "a" + r + "b"}));
}

TEST_F(PlistFileTest, WriterEmitsAStandardPropertyList) {
    ASSERT_TRUE(plist_.writeStringArrayAtomically(path(), {"a&b"}));
    const std::string text = contents(path());
    // rfind from position 0 can only match at the start, so this checks that the file begins with
    // the header.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u) << text;
    EXPECT_NE(text.find("<plist version=\"1.0\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<string>a&amp;b</string>"), std::string::npos) << text;
}

TEST_F(PlistFileTest, WriterMakesTheFolderAndReplacesTheFileWhole) {
    const std::string nested = dir_.filePath("docs/deeper/name.plist").toStdString();
    ASSERT_TRUE(plist_.writeStringArrayAtomically(nested, {"old", "1|2|old"}));
    ASSERT_TRUE(plist_.writeStringArrayAtomically(nested, {"new", "3|4|new"}));
    EXPECT_EQ(plist_.readStringArray(nested).items, (std::vector<std::string>{"new", "3|4|new"}));
    // Listing hidden files too shows that no temporary file was left beside the target.
    EXPECT_EQ(QDir(dir_.filePath("docs/deeper")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"name.plist"})
        << "no temporary file left behind";
}

TEST_F(PlistFileTest, FailedWriteLeavesTheOldFile) {
    put(path("blocker"), "a file where a folder should be");
    // A regular file sits where the parent folder must go, so the folder cannot be made; the write
    // returns false and the existing file keeps its bytes.
    EXPECT_FALSE(plist_.writeStringArrayAtomically(path("blocker") + "/name.plist", {"x"}));
    EXPECT_EQ(contents(path("blocker")), "a file where a folder should be");
}

struct FixtureCase {
    const char* what;
    std::string content;
    // When nullopt, the read must give NotAnArray with no items.
    std::optional<std::vector<std::string>> items; // nullopt: not an array
};

// Reuses the fixture's folder, reader and helpers, with a FixtureCase as the parameter.
class PlistFixture : public PlistFileTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(PlistFixture, ReadsOnlyAnArrayOfStrings) {
    const FixtureCase& c = GetParam();
    put(path(), c.content);
    const StringArrayFile read = plist_.readStringArray(path());
    if (c.items) {
        EXPECT_EQ(read.state, State::Array) << c.what;
        EXPECT_EQ(read.items, *c.items) << c.what;
    } else {
        EXPECT_EQ(read.state, State::NotAnArray) << c.what;
        EXPECT_TRUE(read.items.empty()) << c.what;
    }
}

std::string wrap(const std::string& body) {
    // Puts the header and a plist element around body; the s suffix makes the concatenation start
    // from a std::string.
    return kHeader + "<plist version=\"1.0\">\n"s + body + "\n</plist>\n";
}

// Builds n distinct attributes, a0="x" a1="x" and so on, each preceded by a space.
std::string attributes(int n) {
    std::string list;
    for (int i = 0; i < n; ++i)
        list += " a" + std::to_string(i) + "=\"x\"";
    return list;
}

// Each level from b to j holds ten references to the level before, and a is ten characters, so &j;
// would expand to ten to the tenth power characters. The reader must refuse it rather than expand
// it.
std::string entityBomb() {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (char level = 'b'; level <= 'j'; ++level) {
        doc += "<!ENTITY "s + level + " \"";
        for (int k = 0; k < 10; ++k)
            doc += "&"s + static_cast<char>(level - 1) + ";";
        doc += "\">\n";
    }
    return doc + "]>\n<plist><array><string>&j;</string></array></plist>\n";
}

// Accepted: tabs as layout, empty arrays and strings, comments, references, CDATA, a bare array
// and a leading byte-order mark, while one inside text is kept. Rejected: other roots or entry
// types, nesting, misplaced markup or text, a second value, truncation, trailing elements, binary
// lists, and references to control characters or surrogates. Also rejected: any internal subset,
// undeclared entities, attributes, bytes that are not UTF-8 and other declared encodings.
INSTANTIATE_TEST_SUITE_P(
    Files, PlistFixture,
    ::testing::Values(
        FixtureCase{"indented with tabs",
                    wrap("<array>\n\t<string>Paris</string>\n\t<string>1|2|x</string>\n</array>"),
                    std::vector<std::string>{"Paris", "1|2|x"}},
        FixtureCase{"empty array", wrap("<array/>"), std::vector<std::string>{}},
        FixtureCase{"empty string element", wrap("<array><string/><string></string></array>"),
                    std::vector<std::string>{"", ""}},
        FixtureCase{"comments and references",
                    wrap("<array><!-- kept --><string>a&#x20;&lt;b</string></array>"),
                    std::vector<std::string>{"a <b"}},
        FixtureCase{"bare array", "<array><string>x</string></array>",
                    std::vector<std::string>{"x"}},
        FixtureCase{"dictionary root", wrap("<dict><key>a</key><string>b</string></dict>"),
                    std::nullopt},
        FixtureCase{"string root", wrap("<string>Paris</string>"), std::nullopt},
        FixtureCase{"number entry", wrap("<array><string>a</string><integer>1</integer></array>"),
                    std::nullopt},
        FixtureCase{"nested array", wrap("<array><array><string>a</string></array></array>"),
                    std::nullopt},
        FixtureCase{"markup inside a string", wrap("<array><string>a<b/></string></array>"),
                    std::nullopt},
        FixtureCase{"loose text in the array", wrap("<array>hello<string>a</string></array>"),
                    std::nullopt},
        FixtureCase{"two values", wrap("<array/><array/>"), std::nullopt},
        FixtureCase{"unclosed element", wrap("<array><string>a</array>"), std::nullopt},
        FixtureCase{"cut off", kHeader + "<plist><array><string>a</string>"s, std::nullopt},
        FixtureCase{"trailing garbage", wrap("<array/>") + "<x/>", std::nullopt},
        FixtureCase{"empty file", "", std::nullopt},
        FixtureCase{"binary property list", "bplist00\xA1\x01\x51\x61\x08\x0A"s, std::nullopt},
        FixtureCase{"control character reference", wrap("<array><string>&#1;</string></array>"),
                    std::nullopt},
        FixtureCase{"entity expansion bomb", entityBomb(), std::nullopt},
        FixtureCase{"internal subset without entities",
                    "<!DOCTYPE plist [ <!ELEMENT plist ANY> ]>" + wrap("<array/>"), std::nullopt},
        FixtureCase{"undeclared entity", wrap("<array><string>&nbsp;</string></array>"),
                    std::nullopt},
        FixtureCase{"attribute on a string",
                    wrap("<array><string lang=\"en\">Paris</string></array>"), std::nullopt},
        FixtureCase{"attribute on the array", wrap("<array id=\"1\"><string>a</string></array>"),
                    std::nullopt},
        FixtureCase{"attribute flood on a string",
                    wrap("<array><string" + attributes(80'000) + ">Paris</string></array>"),
                    std::nullopt},
        FixtureCase{"attribute flood on the root",
                    std::string(kHeader) + "<plist" + attributes(9) + "><array/></plist>",
                    std::nullopt},
        FixtureCase{"leading byte-order mark of the file", "\xEF\xBB\xBF" + wrap("<array/>"),
                    std::vector<std::string>{}},
        FixtureCase{"byte-order mark as text",
                    wrap("<array><string>\xEF\xBB\xBFParis</string></array>"),
                    std::vector<std::string>{"\xEF\xBB\xBFParis"}},
        FixtureCase{"CDATA and character references",
                    wrap("<array><string><![CDATA[<a&b>]]>&#x1F30D;&#13;</string></array>"),
                    std::vector<std::string>{"<a&b>\xF0\x9F\x8C\x8D\r"}},
        FixtureCase{"line ends as XML reads them",
                    wrap("<array><string>a\r\nb\rc</string></array>"),
                    std::vector<std::string>{"a\nb\nc"}},
        FixtureCase{"invalid UTF-8", wrap("<array><string>Z\xFCrich</string></array>"),
                    std::nullopt},
        FixtureCase{"other encoding declared",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><array/>", std::nullopt},
        FixtureCase{"surrogate reference", wrap("<array><string>&#xD800;</string></array>"),
                    std::nullopt}));

TEST_F(PlistFileTest, FileOverSixteenMebibytesIsNotReadAtAll) {
    // Each entry is 1017 bytes, and the loop stops once the body exceeds 16 << 20 = 16,777,216
    // bytes, so the file is just over 16 MiB and the default limit refuses it.
    const std::string entry = "<string>" + std::string(1000, 'x') + "</string>";
    std::string body;
    while (body.size() <= (std::size_t{16} << 20))
        body += entry;
    put(path(), wrap("<array>" + body + "</array>"));
    EXPECT_EQ(plist_.readStringArray(path()).state, State::NotAnArray);
}

// Any list written comes back equal; pieces chosen where writers and readers
// of XML usually slip.
TEST_F(PlistFileTest, EveryWrittenListReadsBackExactly) {
    // Pieces include line endings, whitespace, markup and reference fragments, multi-byte UTF-8
    // sequences and the byte-order mark. They are joined at random, so escaping must hold wherever
    // two of them meet.
    const std::vector<std::string> pieces = {"\xEF\xBB\xBF",
                                             "\r",
                                             "\r\n",
                                             "\n",
                                             "\t",
                                             " ",
                                             "  ",
                                             "]]>",
                                             "<",
                                             ">",
                                             "&",
                                             "&amp;",
                                             "&#13;",
                                             "<!--",
                                             "-->",
                                             "<?x?>",
                                             "\"",
                                             "'",
                                             "Paris",
                                             "a",
                                             "|",
                                             "%20",
                                             "\xC3\xA9",
                                             "e\xCC\x81",
                                             "\xF0\x9F\x8C\x8D",
                                             "\xEF\xBF\xBD",
                                             "\xE2\x80\xA8",
                                             "\x7F",
                                             "\xEF\xBF\xBC",
                                             "</string>",
                                             "<string>",
                                             "N|N|N"};
    // A fixed seed keeps the 300 rounds the same on every run.
    std::mt19937 random(20261211);
    for (int round = 0; round < 300; ++round) {
        // Each list has 0 to 5 items and each item 0 to 7 pieces, so empty lists and empty strings
        // occur too.
        std::vector<std::string> list(random() % 6);
        for (std::string& item : list)
            for (unsigned n = random() % 8; n > 0; --n)
                item += pieces[random() % pieces.size()];
        ASSERT_TRUE(plist_.writeStringArrayAtomically(path(), list));
        // A fresh reader and the writer's own reader must agree, so no state carried between calls
        // may change the result.
        EXPECT_EQ(PlistFile().readStringArray(path()).items, list) << "fresh reader";
        EXPECT_EQ(plist_.readStringArray(path()).items, list) << "the writer's own reader";
    }
}

TEST_F(PlistFileTest, EveryReadSeesWhatIsOnDiskNow) {
    const std::string file = path();
    const std::string other = path("other.plist");
    // Writes other with a separate PlistFile, gives it file's access and modification times, then
    // renames it over file. Size and times then match the old file and only the content differs.
    const auto sameSizeAndTime = [&](const std::vector<std::string>& items) {
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        ASSERT_TRUE(PlistFile().writeStringArrayAtomically(other, items));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
        ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        State state;
        std::vector<std::string> items;
    } cases[] = {
        {"another program replaced it, same size and time",
         [&] {
             // Lyon and 1|2|b have the lengths of Oslo and 1|2|a, so the file size stays the same.
             sameSizeAndTime({"Lyon", "1|2|b"});
         },
         State::Array,
         {"Lyon", "1|2|b"}},
        {"rewritten in place, same size and time",
         [&] {
             struct stat before {};
             ::stat(file.c_str(), &before);
             std::string bytes = contents(file);
             // A same-length replacement in the same file, with the old times restored afterwards,
             // so only reading the bytes again can notice it.
             bytes.replace(bytes.find("Oslo"), 4, "Rome");
             put(file, bytes);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         },
         State::Array,
         {"Rome", "1|2|a"}},
        {"damaged", [&] { put(file, "<plist><array><string>"); }, State::NotAnArray, {}},
        {"removed", [&] { QFile::remove(QString::fromStdString(file)); }, State::Missing, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from Oslo, read once so the shared reader has seen the old content
        // before the change.
        ASSERT_TRUE(plist_.writeStringArrayAtomically(file, {"Oslo", "1|2|a"}));
        ASSERT_EQ(plist_.readStringArray(file).items, (std::vector<std::string>{"Oslo", "1|2|a"}));
        c.change();
        const StringArrayFile read = plist_.readStringArray(file);
        EXPECT_EQ(read.state, c.state) << c.what;
        EXPECT_EQ(read.items, c.items) << c.what;
    }
}

TEST_F(PlistFileTest, DirectoryOrOversizedFileIsNotAnArray) {
    // A directory at the path reads as NotAnArray, not Missing.
    QDir(dir_.path()).mkdir("folder.plist");
    EXPECT_EQ(plist_.readStringArray(path("folder.plist")).state, State::NotAnArray);

    // Two hundred entries take well over 1024 bytes but far less than 1 MiB, so the constructor's
    // byte limit alone decides the outcome.
    ASSERT_TRUE(plist_.writeStringArrayAtomically(path(), std::vector<std::string>(200, "Paris")));
    EXPECT_EQ(PlistFile(1024).readStringArray(path()).state, State::NotAnArray);
    EXPECT_EQ(PlistFile(1 << 20).readStringArray(path()).state, State::Array);
}

} // namespace
} // namespace terrabo
