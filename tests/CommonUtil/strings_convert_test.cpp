/*
 * Checks the text helpers where their results are easy to get wrong: malformed input, tight
 * buffers, irregular GUID text and results kept in shared storage. Out arguments are filled with
 * old content first, so a cleared result can be told from an untouched one. The tests share only
 * two constant GUIDs and do not depend on their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CommonUtil/StringUtil.h"

using namespace commonutil;

namespace {
// The bytes after the third number are printed and parsed in array order, so the digits can be
// compared with the text forms below. kOther marks a GUID that a parse left alone.
const _GUID kGuid = {0x0123abcd, 0x4567, 0x89ef, {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}};
const _GUID kOther = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
}  // namespace

TEST(WideConversionTest, RoundTripsChineseAccentsAndEmoji) {
    // Holds UTF-8 sequences of one, two, three and four bytes.
    const char* utf8 = "\xE4\xB8\xAD\xE6\x96\x87 caf\xC3\xA9 \xF0\x9F\x98\x80";
    std::wstring wide;
    EXPECT_EQ(std::wstring(L"\u4e2d\u6587 caf\u00e9 \U0001F600"), Utf82Unicode(utf8, &wide));
    std::string back;
    EXPECT_EQ(utf8, Unicode2Utf8(wide.c_str(), &back));
    std::string same;
    EXPECT_EQ(utf8, Unicode2String(wide.c_str(), &same));
}

TEST(WideConversionTest, EmptyNullAndMalformedGiveEmpty) {
    std::wstring wide = L"stale";
    EXPECT_TRUE(Utf82Unicode("", &wide).empty());
    wide = L"stale";
    EXPECT_TRUE(Utf82Unicode(nullptr, &wide).empty());
    wide = L"stale";
    // The byte FF never occurs in valid UTF-8. The valid "a" before it is dropped too, so there is
    // no partial result.
    EXPECT_TRUE(Utf82Unicode("a\xFF", &wide).empty());
    std::string narrow = "stale";
    EXPECT_TRUE(Unicode2Utf8(nullptr, &narrow).empty());
}

TEST(AnsiConversionTest, Utf8ToAnsiIsAsciiOnly) {
    char out[16];
    EXPECT_EQ(5, Utf8String2AnsiString("hello", out, sizeof(out)));
    EXPECT_STREQ("hello", out);
    EXPECT_EQ(0, Utf8String2AnsiString("caf\xC3\xA9", out, sizeof(out)));
    // The size includes the terminator: five letters need 6 bytes, and 5 is refused with 0.
    EXPECT_EQ(0, Utf8String2AnsiString("hello", out, 5));  // below strlen + 1
    EXPECT_EQ(5, Utf8String2AnsiString("hello", out, 6));  // exact fit
    char big[32];
    // Size 0 switches the length check off, so the caller must provide a buffer that is large
    // enough.
    EXPECT_EQ(5, Utf8String2AnsiString("hello", big, 0));
    EXPECT_STREQ("hello", big);
}

TEST(AnsiConversionTest, Gb2312ToUtf8) {
    char out[16];
    // Two characters of two bytes each become three bytes each, so 4 bytes turn into 6. The
    // returned length leaves out the terminator.
    EXPECT_EQ(6, AnsiString2Utf8String("\xD6\xD0\xCE\xC4", out, 0 + sizeof(out)));
    EXPECT_STREQ("\xE4\xB8\xAD\xE6\x96\x87", out);
    // The UTF-8 form is longer than the input: 5 bytes do not hold it.
    EXPECT_EQ(0, AnsiString2Utf8String("\xD6\xD0\xCE\xC4", out, 5));
    EXPECT_EQ(0, AnsiString2Utf8String("\xD6\xD0\xCE\xC4", out, 6));  // no room for the terminator
    EXPECT_EQ(6, AnsiString2Utf8String("\xD6\xD0\xCE\xC4", out, 7));
    char big[32];
    // Size 0 means unchecked in this direction too, and here the text grows.
    EXPECT_EQ(6, AnsiString2Utf8String("\xD6\xD0\xCE\xC4", big, 0));
    EXPECT_STREQ("\xE4\xB8\xAD\xE6\x96\x87", big);
}

TEST(GuidStringTest, BothFormsAreLowerCaseBraced) {
    std::string a;
    GUID2String(kGuid, &a);
    EXPECT_EQ("{0123abcd-4567-89ef-fedc-ba9876543210}", a);
    std::wstring w;
    GUID2String(kGuid, &w);
    EXPECT_EQ(L"{0123abcd-4567-89ef-fedc-ba9876543210}", w);
}

// Exactly eleven pieces are needed; ten or twelve leave the GUID alone. Oversized pieces keep
// their low bits: 1ffffffff becomes ffffffff, 12345 becomes 2345 and 100 becomes 0. The unreadable
// zz also counts as 0.
TEST(GuidStringTest, ElevenHexPiecesAndOtherCounts) {
    struct {
        const char* text;
        bool changes;
        _GUID expect;
    } cases[] = {
        {"123abcd,4567,89EF,fe,dc,ba,98,76,54,32,10", true, kGuid},
        {"1ffffffff,12345,1,100,2,3,4,5,6,7,zz", true, {0xffffffff, 0x2345, 1, {0, 2, 3, 4, 5, 6, 7, 0}}},
        {"1,2,3,4,5,6,7,8,9,a", false, kOther},
        {"1,2,3,4,5,6,7,8,9,a,b,c", false, kOther},
        {"", false, kOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        _GUID g = kOther;
        String2GUID(c.text, &g);
        EXPECT_EQ(c.expect, g);
    }
}

TEST(RectStringTest, ShowsEdgesAndExtent) {
    RECT r;
    r.left = 10;
    r.top = -20;
    r.right = 110;
    r.bottom = 30;
    EXPECT_EQ("{l:10,t:-20,r:110,b:30,w:100,h:50}", AStringFromRect(r));
    EXPECT_EQ(L"{l:10,t:-20,r:110,b:30,w:100,h:50}", WStringFromRect(r));
    // The function returns a reference to storage that it reuses, so a caller must copy the text
    // to keep it. The width goes from 110 - 10 = 100 to 11 - 10 = 1.
    const std::string& shared = AStringFromRect(r);
    r.right = 11;
    AStringFromRect(r);
    EXPECT_EQ("{l:10,t:-20,r:11,b:30,w:1,h:50}", shared);  // each call overwrites
}

// All four time functions give empty text, so callers must not expect a timestamp from them.
TEST(TimeStringTest, StaysEmpty) {
    EXPECT_TRUE(AStringFromCurrentTime().empty());
    EXPECT_TRUE(WStringFromCurrentTime().empty());
    EXPECT_TRUE(AStringFromCurrentTime2().empty());
    EXPECT_TRUE(WStringFromCurrentTime2().empty());
}
