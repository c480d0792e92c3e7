/*
 * Checks text conversion between UTF-8, ANSI, wide and 16-bit strings, along with small helpers
 * for case, replacement and length. The conversions are driven by a table: Conv wraps a converter
 * and its input in a function of one common signature, so converters with different unit types fit
 * in the same array. A single loop then runs each row and compares the returned count, the leading
 * output bytes and the guard area behind the buffer. The other tests call the functions directly,
 * for arguments and results that the table does not cover.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "wbaselib/WCharset.h"

using namespace WBASELIB;

namespace {

using Bytes = std::vector<unsigned char>;

// Runs one conversion into a buffer of `capacity` units followed by guard
// units, and returns the first `want` bytes; `guardOk` tells whether the
// conversion stayed inside its capacity.
template <typename In, typename Out>
std::function<RV_INT32(int, size_t, Bytes*, bool*)> Conv(RV_INT32 (*fn)(const In*, Out*, RV_INT32),
                                                         std::vector<In> input) {
    // The input is captured by value because the vector passed to Conv is gone by the time the row
    // runs.
    return [fn, input](int capacity, size_t want, Bytes* got, bool* guardOk) {
        std::vector<In> in = input;
        // The converters take no input length, so the terminator that Narrow, Wide and U16 leave
        // out is added here.
        in.push_back(0);
        const int kGuard = 4;
        std::vector<Out> buf(static_cast<size_t>(capacity + kGuard));
        // A non-zero fill shows two things: a changed byte behind the capacity is an overrun, and
        // a zero in the result was really written by the converter.
        std::memset(buf.data(), 0xA5, buf.size() * sizeof(Out));
        RV_INT32 n = fn(in.data(), buf.data(), capacity);
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(buf.data());
        // `want` counts bytes, not units, and must not exceed the whole buffer including its guard
        // units.
        got->assign(raw, raw + want);
        *guardOk = true;
        // Capacity is in output units, so it is scaled to bytes. For 2 wide units of 4 bytes,
        // bytes 8 to 23 must still hold the fill.
        for (size_t i = static_cast<size_t>(capacity) * sizeof(Out); i < buf.size() * sizeof(Out); ++i) {
            if (raw[i] != 0xA5) *guardOk = false;
        }
        return n;
    };
}

std::vector<char> Narrow(const char* s) { return std::vector<char>(s, s + std::strlen(s)); }
std::vector<wchar_t> Wide(std::initializer_list<wchar_t> w) { return std::vector<wchar_t>(w); }
std::vector<unsigned short> U16(std::initializer_list<unsigned short> u) { return std::vector<unsigned short>(u); }

// One table row. `capacity` is in output units and includes room for the terminator, `count` is
// the expected return value, and the length of `bytes` decides how much output is compared.
struct ConversionCase {
    const char* what;
    std::function<RV_INT32(int, size_t, Bytes*, bool*)> run;
    int capacity;
    RV_INT32 count;
    Bytes bytes;  // leading output bytes, terminator included
};

}  // namespace

TEST(CharsetConversionTest, TableOfConversions) {
    // Expected bytes assume little-endian order and a 4-byte wchar_t: 0x1F600 appears as 00 F6 01
    // 00. The "one short" rows pin the room for the terminator: 0xE9 becomes two UTF-8 bytes, so
    // capacity 3 succeeds and 2 returns 0 with zeros at the start. Empty input returns 1, which
    // keeps it apart from failure. ANSI or UTF-8 to 16-bit counts the leading mark, so "ab" gives
    // 3, while wide to 16-bit drops it unless the text is empty.
    const ConversionCase cases[] = {
        {"utf8->wide empty", Conv(ConvertUtf8ToUnicode, Narrow("")), 4, 1, {0, 0, 0, 0}},
        {"utf8->wide accented", Conv(ConvertUtf8ToUnicode, Narrow("\xC3\xA9")), 2, 1, {0xE9, 0, 0, 0, 0, 0, 0, 0}},
        {"utf8->wide one short", Conv(ConvertUtf8ToUnicode, Narrow("\xC3\xA9")), 1, 0, {0, 0, 0, 0}},
        {"utf8->wide emoji",
         Conv(ConvertUtf8ToUnicode, Narrow("\xF0\x9F\x98\x80")),
         2,
         1,
         {0x00, 0xF6, 0x01, 0, 0, 0, 0, 0}},
        {"utf8->wide malformed", Conv(ConvertUtf8ToUnicode, Narrow("a\xFF")), 8, 0, {0, 0, 0, 0}},
        {"wide->utf8 empty", Conv(ConvertUnicodeToUtf8, Wide({})), 4, 1, {0}},
        {"wide->utf8 accented", Conv(ConvertUnicodeToUtf8, Wide({0xE9})), 8, 2, {0xC3, 0xA9, 0}},
        {"wide->utf8 exact fit", Conv(ConvertUnicodeToUtf8, Wide({0xE9})), 3, 2, {0xC3, 0xA9, 0}},
        {"wide->utf8 one short", Conv(ConvertUnicodeToUtf8, Wide({0xE9})), 2, 0, {0, 0}},
        {"wide->utf8 emoji exact", Conv(ConvertUnicodeToUtf8, Wide({0x1F600})), 5, 4, {0xF0, 0x9F, 0x98, 0x80, 0}},
        {"wide->utf8 emoji short", Conv(ConvertUnicodeToUtf8, Wide({0x1F600})), 4, 0, {0, 0, 0, 0}},
        {"utf8->ansi chinese",
         Conv(ConvertUtf8ToAnsi, Narrow("\xE4\xB8\xAD\xE6\x96\x87")),
         5,
         4,
         {0xD6, 0xD0, 0xCE, 0xC4, 0}},
        {"utf8->ansi one short", Conv(ConvertUtf8ToAnsi, Narrow("\xE4\xB8\xAD\xE6\x96\x87")), 4, 0, {0, 0, 0, 0}},
        {"ansi->wide chinese",
         Conv(ConvertAnsiToUnicode, Narrow("\xD6\xD0\xCE\xC4")),
         3,
         2,
         {0x2D, 0x4E, 0, 0, 0x87, 0x65, 0, 0, 0, 0, 0, 0}},
        {"ansi->wide one short", Conv(ConvertAnsiToUnicode, Narrow("\xD6\xD0\xCE\xC4")), 2, 0, {0, 0, 0, 0}},
        {"ansi->utf8 ascii", Conv(ConvertAnsiToUtf8, Narrow("abc")), 4, 3, {'a', 'b', 'c', 0}},
        {"ansi->utf8 high byte", Conv(ConvertAnsiToUtf8, Narrow("a\xC3\xA9")), 8, 0, {0}},
        {"wide->ansi ascii", Conv(ConvertUnicodeToAnsi, Wide({'a', 'b'})), 3, 2, {'a', 'b', 0}},
        {"wide->ansi accented", Conv(ConvertUnicodeToAnsi, Wide({0xE9})), 8, 0, {0}},
        {"ansi->u16 with mark", Conv(ConvertAnsiToUnicode16, Narrow("ab")), 4, 3, {0xFF, 0xFE, 'a', 0, 'b', 0, 0, 0}},
        {"ansi->u16 one short", Conv(ConvertAnsiToUnicode16, Narrow("ab")), 3, 0, {0, 0}},
        {"utf8->u16 with mark", Conv(ConvertUtf8ToUnicode16, Narrow("ab")), 8, 3, {0xFF, 0xFE, 'a', 0, 'b', 0, 0, 0}},
        {"utf8->u16 empty", Conv(ConvertUtf8ToUnicode16, Narrow("")), 2, 1, {0, 0}},
        {"u16->utf8 mark read", Conv(ConvertUnicode16ToUtf8, U16({0xFEFF, 0x4E2D})), 4, 3, {0xE4, 0xB8, 0xAD, 0}},
        {"u16->utf8 no mark", Conv(ConvertUnicode16ToUtf8, U16({0x4E2D})), 4, 3, {0xE4, 0xB8, 0xAD, 0}},
        {"u16->utf8 one short", Conv(ConvertUnicode16ToUtf8, U16({0x4E2D})), 3, 0, {0, 0, 0}},
        {"u16->ansi ascii", Conv(ConvertUnicode16ToAnsi, U16({'a', 'b'})), 3, 2, {'a', 'b', 0}},
        {"wide->u16 mark dropped", Conv(ConvertUnicodeToUnicode16, Wide({'a', 'b'})), 8, 2, {'a', 0, 'b', 0, 0, 0}},
        {"wide->u16 exact fit", Conv(ConvertUnicodeToUnicode16, Wide({'a', 'b'})), 3, 2, {'a', 0, 'b', 0, 0, 0}},
        {"wide->u16 one short", Conv(ConvertUnicodeToUnicode16, Wide({'a', 'b'})), 2, 0, {0, 0, 0, 0}},
        {"wide->u16 empty keeps mark", Conv(ConvertUnicodeToUnicode16, Wide({})), 2, 1, {0xFF, 0xFE, 0, 0}},
        {"wide->u16 emoji", Conv(ConvertUnicodeToUnicode16, Wide({0x1F600})), 8, 0, {0, 0}},
        {"u16->wide mark read", Conv(ConvertUnicode16ToUnicode, U16({0xFEFF, 'a'})), 2, 1, {'a', 0, 0, 0, 0, 0, 0, 0}},
        {"u16->wide one short", Conv(ConvertUnicode16ToUnicode, U16({0xFEFF, 'a'})), 1, 0, {0, 0, 0, 0}},
    };
    for (const ConversionCase& c : cases) {
        // Names the row in any failure, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        Bytes got;
        bool guardOk = false;
        EXPECT_EQ(c.count, c.run(c.capacity, c.bytes.size(), &got, &guardOk));
        EXPECT_EQ(c.bytes, got);
        EXPECT_TRUE(guardOk) << "wrote past its capacity";
    }
}

// Failure is reported as 0 in every case here. The check on s[0] also covers the null-input call
// made earlier with capacity 4, so it stands before the StringConvert calls that are given the
// same buffer.
TEST(CharsetConversionTest, NullPointersAndZeroCapacityFail) {
    wchar_t w[4];
    char s[4] = "xyz";
    EXPECT_EQ(0, ConvertUtf8ToUnicode(nullptr, w, 4));
    EXPECT_EQ(0, ConvertUnicodeToUtf8(nullptr, s, 4));
    EXPECT_EQ(0, ConvertUtf8ToUnicode("abc", nullptr, 4));
    EXPECT_EQ(0, ConvertUtf8ToUnicode("abc", w, 0));
    EXPECT_EQ(0, ConvertUnicodeToUtf8(L"", s, 0));
    EXPECT_EQ('x', s[0]);  // nothing written into a zero-sized buffer
    EXPECT_EQ(0, StringConvert(nullptr, "utf-8", "a", 1, s, 4));
    EXPECT_EQ(0, StringConvert("no-such-set", "utf-8", "a", 1, s, 4));
}

// The output is exactly as long as the text, leaving no room for a terminator, hence memcmp and
// not a string comparison. Four bytes into three return 0, not a partial count.
TEST(CharsetConversionTest, RawConvertFillsAndDoesNotTerminate) {
    char out[3];
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(3, StringConvert("utf-8", "ascii", "abc", 3, out, 3));
    EXPECT_EQ(0, std::memcmp(out, "abc", 3));
    EXPECT_EQ(0, StringConvert("utf-8", "ascii", "abcd", 4, out, 3));
}

// The functions return the pointer they were given, so calls can be nested, and pass null through.
// The text is a local array because it is changed in place.
TEST(CaseAndReplaceTest, NarrowCaseChangesInPlace) {
    char text[] = "Hello, World 1";
    EXPECT_EQ(text, _strupr(text));
    EXPECT_STREQ("HELLO, WORLD 1", text);
    EXPECT_STREQ("hello, world 1", _strlwr(text));
    EXPECT_EQ(nullptr, _strupr(nullptr));
    EXPECT_EQ(nullptr, _strlwr(nullptr));
}

TEST(CaseAndReplaceTest, WideCaseChangesAsciiAndLeavesOtherTextAlone) {
    // The braces sit directly beyond the letters in ASCII, so they catch a range check that is off
    // by one.
    wchar_t ascii[] = L"MiXeD {AB}";
    EXPECT_STREQ(L"mixed {ab}", _wcslwr(ascii));
    EXPECT_STREQ(L"MIXED {AB}", _wcsupr(ascii));
    wchar_t accented[] = L"Ab\u00e9";
    // One accented character leaves the whole string as it was: even the plain b is not raised.
    EXPECT_STREQ(L"Ab\u00e9", _wcsupr(accented));
    std::wstring longText(300, L'a');
    std::vector<wchar_t> buf(longText.begin(), longText.end());
    buf.push_back(0);
    _wcsupr(buf.data());
    // A text of 300 letters also comes back unchanged, so callers cannot count on a case change
    // for long strings.
    EXPECT_EQ(longText, std::wstring(buf.data()));
    EXPECT_EQ(nullptr, _wcsupr(nullptr));
}

TEST(CaseAndReplaceTest, ReplacesEveryCharacter) {
    char path[] = "a\\b\\c";
    EXPECT_STREQ("a/b/c", strreplace(path, '\\', '/'));
    wchar_t wide[] = L"x.y.z";
    EXPECT_STREQ(L"x_y_z", wcsreplace(wide, L'.', L'_'));
}

// The lead byte decides how many bytes belong to a character, but counting must stop at the
// terminator: E4 announces three bytes, only two are there, and the result is 1. FE and FF are no
// valid lead bytes and count as one each.
TEST(TextLengthTest, Utf8CharactersByLeadByte) {
    struct {
        const char* text;
        size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC3\xA9\xE4\xB8\xAD", 3},  // a, e-acute, zhong
        {"\xF0\x9F\x98\x80x", 2},
        {"\xE4\xB8", 1},  // cut short by the end
        {"a\xF0", 2},
        {"\xFE\xFF", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.count, utf8strlen(c.text));
    }
}

// Units are counted, not visible characters, so the leading mark 0xFEFF is included and the result
// is 3.
TEST(TextLengthTest, Units16BeforeTerminator) {
    const unsigned short text[] = {0xFEFF, 'a', 0x4E2D, 0};
    EXPECT_EQ(3u, u16strlen(text));
    const unsigned short empty[] = {0};
    EXPECT_EQ(0u, u16strlen(empty));
}
