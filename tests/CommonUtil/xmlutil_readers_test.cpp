/*
 * Checks the XML readers against one command element that is parsed anew before each test. Field
 * readers take the val attribute of a named child, and attribute readers look at the command
 * itself. Integer readers store the default and return false when the value is missing, but text
 * that is not a number counts as found and gives 0. Empty text is not treated alike: the narrow
 * buffer reader for fields accepts it, while the field readers for string objects and wide buffers
 * return false.
 */
#include <gtest/gtest.h>

#include <string>

#include "CommonUtil/XMLUtil.h"

using commonutil::XMLUtil;

namespace {

// The Mode field holds 7, so kMany can be told apart from both the initial kNone and the default
// kOne.
enum class Mode { kNone = 0, kOne = 1, kMany = 7 };

// A command with the fields and attributes the readers are tried on.
class XmlReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The escaped bytes are UTF-8: E4 B8 AD is U+4E2D and F0 9F 98 80 is U+1F600, the
        // characters the wide tests expect.
        const char* text =
            "<cmd id=\"5\" Count=\" -12\" Big=\"300\" Name=\"\xE4\xB8\xAD\" Blank=\"\">"
            "<Num val=\"42\"/><Neg val=\"-8\"/><Byte val=\"300\"/><Blanks val=\"  +9x\"/>"
            "<Text val=\"abc\"/><Empty val=\"\"/><NotNumber val=\"abc\"/><NoVal/>"
            "<Wide val=\"a\xE4\xB8\xAD\xF0\x9F\x98\x80\"/><Huge val=\"4294967298\"/><Mode val=\"7\"/>"
            "</cmd>";
        // A fatal failure in SetUp keeps the test body from running on a command that was not
        // parsed.
        ASSERT_NE(nullptr, WXmlParser_LoadCommand(cmd_, text, 1));
    }
    TiXmlElement cmd_{"x"};
};

}  // namespace

TEST_F(XmlReaderTest, IntegerFieldTable) {
    // Blanks and a sign may come before the digits, and reading stops at the first other
    // character, so "  +9x" gives 9. Huge is 2^32 + 2, of which the low 32 bits are kept, giving
    // 2. A child without val is treated like a missing child.
    struct {
        const char* field;
        bool found;
        int value;
    } cases[] = {
        {"Num", true, 42},  {"Neg", true, -8}, {"Blanks", true, 9},    {"NotNumber", true, 0},
        {"Empty", true, 0}, {"Huge", true, 2}, {"Missing", false, -1}, {"NoVal", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // 1234 is neither an expected value nor the default, so the check on v also shows that the
        // call wrote to it, found or not.
        int v = 1234;
        EXPECT_EQ(c.found, XMLUtil::GetXmlFieldValue(&cmd_, c.field, &v, -1));
        EXPECT_EQ(c.value, v);
    }
}

TEST_F(XmlReaderTest, ConversionToNarrowTypesAndEnumerations) {
    unsigned char b = 0;
    EXPECT_TRUE(XMLUtil::GetXmlFieldValue(&cmd_, "Byte", &b, 0));
    EXPECT_EQ(44, b);  // low 8 bits of 300
    // The default need not have the output's type: true is converted and stored as 1.
    EXPECT_FALSE(XMLUtil::GetXmlFieldValue(&cmd_, "Missing", &b, true));
    EXPECT_EQ(1, b);
    unsigned int u = 0;
    EXPECT_TRUE(XMLUtil::GetXmlFieldValue(&cmd_, "Neg", &u, 0u));
    // The negative number wraps modulo 2^32 to 4294967288 and still counts as found.
    EXPECT_EQ(static_cast<unsigned int>(-8), u);
    Mode m = Mode::kNone;
    EXPECT_TRUE(XMLUtil::GetXmlFieldValue(&cmd_, "Mode", &m, Mode::kOne));
    EXPECT_EQ(Mode::kMany, m);
    EXPECT_FALSE(XMLUtil::GetXmlFieldValue(&cmd_, "Missing", &m, Mode::kOne));
    EXPECT_EQ(Mode::kOne, m);
    int v = 5;
    // A null element behaves like a missing field: default and false.
    EXPECT_FALSE(XMLUtil::GetXmlFieldValue(nullptr, "Num", &v, 3));
    EXPECT_EQ(3, v);
}

TEST_F(XmlReaderTest, AttributeValues) {
    int v = 0;
    EXPECT_TRUE(XMLUtil::GetXmlAttrValue(&cmd_, "Count", &v, 1));
    EXPECT_EQ(-12, v);
    EXPECT_FALSE(XMLUtil::GetXmlAttrValue(&cmd_, "Missing", &v, 77));
    EXPECT_EQ(77, v);
    unsigned char b = 0;
    EXPECT_TRUE(XMLUtil::GetXmlAttrValue(&cmd_, "Big", &b, static_cast<unsigned char>(1)));
    EXPECT_EQ(44, b);
    // A null element is a missing attribute: default and false.
    unsigned int u = 0;
    EXPECT_FALSE(XMLUtil::GetXmlAttrValue(nullptr, "Count", &u, 9u));
    EXPECT_EQ(9u, u);
}

// The size includes the terminator: abc needs 4, so a size of 3 is refused and the text is not cut
// short.
TEST_F(XmlReaderTest, NarrowTextTable) {
    struct {
        const char* field;
        unsigned size;
        bool ok;
        const char* text;
    } cases[] = {
        {"Text", 4, true, "abc"},  {"Text", 3, false, ""},  {"Empty", 4, true, ""},
        {"Missing", 4, false, ""}, {"NoVal", 4, false, ""}, {"Text", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.size));
        char buf[8] = {};
        EXPECT_EQ(c.ok, XMLUtil::GetXmlFieldToStringA(&cmd_, c.field, buf, c.size));
        // After a refusal nothing is claimed about the contents of the buffer.
        if (c.ok) {
            EXPECT_STREQ(c.text, buf);
        }
    }
    std::string s = "stale";
    EXPECT_TRUE(XMLUtil::GetXmlFieldToStringA(&cmd_, "Text", &s));
    EXPECT_EQ("abc", s);
    // A false result also empties the string, so the text of an earlier field cannot be taken for
    // this one.
    EXPECT_FALSE(XMLUtil::GetXmlFieldToStringA(&cmd_, "Empty", &s));
    EXPECT_EQ("", s);
    s = "stale";
    EXPECT_FALSE(XMLUtil::GetXmlFieldToStringA(&cmd_, "Missing", &s));
    EXPECT_EQ("", s);
    s = "stale";
    EXPECT_FALSE(XMLUtil::GetXmlFieldToStringA(nullptr, "Text", &s));
    EXPECT_EQ("", s);
}

TEST_F(XmlReaderTest, WideTextForms) {
    std::wstring w;
    EXPECT_TRUE(XMLUtil::GetXmlFieldToStringW(&cmd_, "Wide", &w));
    EXPECT_EQ(L"a\u4e2d\U0001F600", w);
    EXPECT_FALSE(XMLUtil::GetXmlFieldToStringW(&cmd_, "Empty", &w));
    EXPECT_TRUE(w.empty());
    // Four places hold a, U+4E2D, U+1F600 and the terminator. This relies on a wchar_t that can
    // hold U+1F600 in one unit, as on Linux.
    wchar_t buf[4];
    EXPECT_TRUE(XMLUtil::GetXmlFieldToStringW(&cmd_, "Wide", buf, 4));
    EXPECT_STREQ(L"a\u4e2d\U0001F600", buf);
    EXPECT_FALSE(XMLUtil::GetXmlFieldToStringW(&cmd_, "Wide", buf, 3));  // too long for its buffer
    EXPECT_FALSE(XMLUtil::GetXmlFieldToStringW(&cmd_, "Missing", buf, 4));
    EXPECT_FALSE(XMLUtil::GetXmlFieldToStringW(&cmd_, "Empty", buf, 4));
}

TEST_F(XmlReaderTest, AttributeTextForms) {
    std::string s;
    EXPECT_TRUE(XMLUtil::GetXmlAttrToStringA(&cmd_, "Name", &s));
    EXPECT_EQ("\xE4\xB8\xAD", s);
    EXPECT_FALSE(XMLUtil::GetXmlAttrToStringA(&cmd_, "Blank", &s));
    EXPECT_FALSE(XMLUtil::GetXmlAttrToStringA(&cmd_, "Missing", &s));
    // The same single character needs 3 bytes and a terminator here, but just 2 places in the wide
    // buffer further down. One place less is refused in both forms.
    char buf[4];
    EXPECT_TRUE(XMLUtil::GetXmlAttrToStringA(&cmd_, "Name", buf, 4));
    EXPECT_STREQ("\xE4\xB8\xAD", buf);
    EXPECT_FALSE(XMLUtil::GetXmlAttrToStringA(&cmd_, "Name", buf, 3));
    std::wstring w;
    EXPECT_TRUE(XMLUtil::GetXmlAttrToStringW(&cmd_, "Name", &w));
    EXPECT_EQ(L"\u4e2d", w);
    EXPECT_FALSE(XMLUtil::GetXmlAttrToStringW(&cmd_, "Blank", &w));
    EXPECT_TRUE(w.empty());
    wchar_t wb[2];
    EXPECT_TRUE(XMLUtil::GetXmlAttrToStringW(&cmd_, "Name", wb, 2));
    EXPECT_STREQ(L"\u4e2d", wb);
    EXPECT_FALSE(XMLUtil::GetXmlAttrToStringW(&cmd_, "Name", wb, 1));
}
