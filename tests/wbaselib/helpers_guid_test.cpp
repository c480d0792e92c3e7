/*
 * Checks the conversion of _GUID values to braced text and back, in char and wchar_t form. Writing
 * is compared with a fixed text, and the round trip feeds written text back into the parser. The
 * parsing tests preset their target to kOther, so that a write, or the lack of one, can be seen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wbaselib/WGuidUtil.h"

using namespace WBASELIB;

namespace {
// All sixteen bytes differ, so a swapped pair shows up in the text. The first three fields are
// written as numbers and the last eight bytes in array order, split two and six.
const _GUID kGuid = {0x0123abcd, 0x4567, 0x89ef, {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}};
const char kText[] = "{0123abcd-4567-89ef-fedc-ba9876543210}";
// Differs from every value the tests parse.
const _GUID kOther = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
}  // namespace

TEST(GuidTextTest, WritesLowerCaseBracedText) {
    // Two braces, four hyphens and 32 digits make 38 characters, and the terminator makes 39. The
    // returned count leaves the terminator out.
    char out[39];
    EXPECT_EQ(38, StringFromGUID2(kGuid, out, 39));
    EXPECT_STREQ(kText, out);
    wchar_t wout[39];
    EXPECT_EQ(38, StringFromGUID2(kGuid, wout, 39));
    EXPECT_STREQ(L"{0123abcd-4567-89ef-fedc-ba9876543210}", wout);
}

TEST(GuidTextTest, RefusesBufferWithoutRoomForTerminator) {
    char out[39] = "untouched";
    // One byte short: the call returns 0 and writes nothing, not even a shortened text.
    EXPECT_EQ(0, StringFromGUID2(kGuid, out, 38));
    EXPECT_STREQ("untouched", out);
    EXPECT_EQ(0, StringFromGUID2(kGuid, static_cast<char*>(nullptr), 39));
    wchar_t wout[39];
    EXPECT_EQ(0, StringFromGUID2(kGuid, wout, 38));
}

TEST(GuidTextTest, RoundTripsBothForms) {
    const _GUID samples[] = {kGuid, GUID_NULL, {0xffffffff, 0xffff, 0xffff, {255, 255, 255, 255, 255, 255, 255, 255}}};
    for (const _GUID& g : samples) {
        char text[39];
        ASSERT_EQ(38, StringFromGUID2(g, text, 39));
        _GUID back = kOther;
        EXPECT_EQ(S_OK, GUIDFromString(text, &back));
        EXPECT_EQ(g, back);
        wchar_t wide[39];
        ASSERT_EQ(38, StringFromGUID2(g, wide, 39));
        // Preset again, or the value from the narrow parse would hide a wide parse that writes
        // nothing.
        back = kOther;
        EXPECT_EQ(S_OK, GUIDFromString(wide, &back));
        EXPECT_EQ(g, back);
    }
}

TEST(GuidTextTest, UpperCaseParsesAndIsLowerCasedInPlace) {
    // The wide parser changes the text it is given, so this must be a writable array.
    wchar_t text[] = L"{0123ABCD-4567-89EF-FEDC-BA9876543210}";
    _GUID g = kOther;
    EXPECT_EQ(S_OK, GUIDFromString(text, &g));
    EXPECT_EQ(kGuid, g);
    EXPECT_STREQ(L"{0123abcd-4567-89ef-fedc-ba9876543210}", text);
}

// Fault: a 38-character text with bad characters used to count as parsed.
TEST(GuidTextTest, MalformedTextsLeaveTheGuidUnchanged) {
    // A length other than 38 gives S_FALSE. A text of 38 characters with a wrong brace, separator,
    // digit or hyphen position gives E_INVALIDARG. The sign and the space are there because number
    // parsers such as strtoul would skip or accept them.
    struct {
        const char* text;
        HRESULT result;
    } cases[] = {
        {"{0123abcd-4567-89ef-fedc-ba987654321}", S_FALSE},    // 37 characters
        {"{0123abcd-4567-89ef-fedc-ba98765432100}", S_FALSE},  // 39
        {"", S_FALSE},
        {"0123abcd-4567-89ef-fedc-ba9876543210ab", E_INVALIDARG},  // no braces
        {"{0123abcd-4567-89ef-fedc-ba9876543210)", E_INVALIDARG},
        {"{0123abcd_4567-89ef-fedc-ba9876543210}", E_INVALIDARG},
        {"{0123abcg-4567-89ef-fedc-ba9876543210}", E_INVALIDARG},
        {"{0123abcd-4567-89ef-fedc-ba98765432 0}", E_INVALIDARG},
        {"{+123abcd-4567-89ef-fedc-ba9876543210}", E_INVALIDARG},
        {"{0123abcd-4567-89ef-fedcb-a9876543210}", E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        _GUID g = kOther;
        EXPECT_EQ(c.result, GUIDFromString(c.text, &g));
        EXPECT_EQ(kOther, g);
    }
}

TEST(GuidTextTest, NullAndUnconvertibleArguments) {
    _GUID g = kOther;
    EXPECT_EQ(E_INVALIDARG, GUIDFromString(static_cast<const char*>(nullptr), &g));
    EXPECT_EQ(E_INVALIDARG, GUIDFromString(kText, nullptr));
    EXPECT_EQ(E_INVALIDARG, GUIDFromString(static_cast<wchar_t*>(nullptr), &g));
    std::string tooLong(64, 'a');
    // 64 characters give a different result from the 39 characters above, which were merely
    // S_FALSE.
    EXPECT_EQ(E_OUTOFMEMORY, GUIDFromString(tooLong.c_str(), &g));
    // The byte 0xFF cannot occur in valid UTF-8, so this text has no wide form.
    EXPECT_EQ(E_OUTOFMEMORY, GUIDFromString("{\xFF}", &g));
    EXPECT_EQ(kOther, g);
}
