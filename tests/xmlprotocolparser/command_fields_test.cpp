/*
 * Checks how commands are built, printed, parsed and read back as TinyXML elements, where a field
 * is a child element whose text sits in its val attribute. Writers turn numbers, wide text and
 * GUIDs into that text, and overloaded readers convert it again, chosen by the type of the output
 * argument. A reader's null result means that the field was refused or absent, while a non-null
 * one doesn't promise that the text converted. The tests share only constants; each builds its own
 * element, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "XmlTestUtil.h"
#include "wbaselib/WGuidUtil.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace {

using xmltest::kGuid;
using xmltest::Print;
// Differs from kGuid in every part, so an output that a reader left alone can't pass for a parsed
// one.
const _GUID kOther = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
// Three characters of three UTF-8 bytes each, written as escapes so that the source file's
// encoding doesn't matter.
const char kChinese[] = "\xE4\xBC\x9A\xE8\xAE\xAE\xE5\xAE\xA4";  // meeting room

}  // namespace

TEST(CommandRoundTripTest, EveryValueTypeSurvivesPrintAndLoad) {
    TiXmlElement cmd("cmd");
    ASSERT_TRUE(WXmlParser_SetCommand(&cmd, 6506));
    ASSERT_TRUE(WXmlParser_SetVersion(&cmd, "2.0"));
    ASSERT_TRUE(WXmlParser_SetSeqnum(&cmd, -7));
    ASSERT_TRUE(WXmlParser_AddFieldValue(&cmd, "RoomName", kChinese));
    ASSERT_TRUE(WXmlParser_AddFieldValue(&cmd, "Escaped", "&<>\"'"));
    ASSERT_TRUE(WXmlParser_AddFieldValue(&cmd, "Wide", L"\u4e2d & \U0001F600"));
    // Written as a subtraction because 2147483648 doesn't fit a 32-bit int: with a plain minus
    // sign the argument would have a wider type and no longer match the integer overload exactly.
    ASSERT_TRUE(WXmlParser_AddFieldValue(&cmd, "UserID", -2147483647 - 1));
    ASSERT_TRUE(WXmlParser_AddFieldValue(&cmd, "Offset", -42));
    ASSERT_TRUE(WXmlParser_AddFieldValue(&cmd, "RoomGuid", kGuid));

    std::string text = Print(cmd);
    TiXmlElement loaded("x");
    // The length here leaves out the terminating null, whereas the root name table counts it in;
    // the loader has to accept both.
    ASSERT_NE(nullptr, WXmlParser_LoadCommand(loaded, text.c_str(), static_cast<RV_INT32>(text.size()))) << text;

    RV_UINT16 id = 0;
    ASSERT_NE(nullptr, WXmlParser_GetCommand(&loaded, id));
    EXPECT_EQ(6506, id);
    EXPECT_STREQ("2.0", WXmlParser_GetVersion(&loaded));
    RV_INT32 seq = 0;
    ASSERT_NE(nullptr, WXmlParser_GetSeqnum(&loaded, seq));
    EXPECT_EQ(-7, seq);

    char buf[64];
    ASSERT_NE(nullptr, WXmlParser_GetFieldValue(&loaded, "RoomName", buf, sizeof(buf)));
    EXPECT_STREQ(kChinese, buf);
    ASSERT_NE(nullptr, WXmlParser_GetFieldValue(&loaded, "Escaped", buf, sizeof(buf)));
    EXPECT_STREQ("&<>\"'", buf);
    wchar_t wide[16];
    ASSERT_NE(nullptr, WXmlParser_GetFieldValue(&loaded, "Wide", wide, 16));
    EXPECT_STREQ(L"\u4e2d & \U0001F600", wide);
    RV_INT32 value = 0;
    ASSERT_NE(nullptr, WXmlParser_GetFieldValue(&loaded, "UserID", value));
    EXPECT_EQ(-2147483647 - 1, value);
    ASSERT_NE(nullptr, WXmlParser_GetFieldValue(&loaded, "Offset", value));
    EXPECT_EQ(-42, value);
    _GUID g = kOther;
    ASSERT_NE(nullptr, WXmlParser_GetFieldValue(&loaded, "RoomGuid", g));
    EXPECT_EQ(kGuid, g);
    // With a null buffer and size 0 the reader copies nothing and returns the attribute's text.
    // The cast picks the narrow overload, as a bare nullptr would fit the wide one too.
    EXPECT_STREQ("{0123abcd-4567-89ef-fedc-ba9876543210}",
                 WXmlParser_GetFieldValue(&loaded, "RoomGuid", static_cast<char*>(nullptr), 0));
}

TEST(CommandShapeTest, FieldsAreChildElementsWithVal) {
    TiXmlElement cmd("cmd");
    WXmlParser_SetCommand(&cmd, 6506);
    WXmlParser_AddFieldValue(&cmd, "UserID", 1001);
    EXPECT_EQ("<cmd id=\"6506\"><UserID val=\"1001\" /></cmd>", Print(cmd));
}

// The root must be exactly "cmd", in lower case and properly closed. A declaration or blanks may
// precede it, and the id attribute isn't required.
TEST(CommandLoadTest, RootNameTable) {
    struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"<cmd id=\"1\"/>", true},
        {"<cmd id=\"1\"><A val=\"2\"/></cmd>", true},
        {"<?xml version=\"1.0\"?><cmd id=\"1\"/>", true},
        {"  <cmd/>", true},
        {"<cmdx id=\"1\"/>", false},
        {"<Cmd id=\"1\"/>", false},
        {"<cm id=\"1\"/>", false},
        {"<command/>", false},
        {"<cmd id=\"1\">", false},  // not closed
        {"<cmd id=\"1></cmd>", false},
        {"plain text", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TiXmlElement e("x");
        // Adding 1 counts the terminating null, so the empty text arrives with length 1 and is
        // refused for its content, not by the zero length check.
        const char* end = WXmlParser_LoadCommand(e, c.text, static_cast<RV_INT32>(std::strlen(c.text)) + 1);
        EXPECT_EQ(c.accepted, end != nullptr);
        if (c.accepted) {
            // The element began as "x", so this shows that loading replaced its name.
            EXPECT_STREQ("cmd", e.Value());
        }
    }
}

TEST(CommandLoadTest, RefusesNullTextZeroLengthAndDeepNesting) {
    TiXmlElement e("x");
    EXPECT_EQ(nullptr, WXmlParser_LoadCommand(e, nullptr, 10));
    EXPECT_EQ(nullptr, WXmlParser_LoadCommand(e, "<cmd/>", 0));
    std::string deep = "<cmd>";
    // TinyXML parses child elements recursively, so nesting of this depth must be refused before
    // it can exhaust the call stack.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    EXPECT_EQ(nullptr, WXmlParser_LoadCommand(e, deep.c_str(), static_cast<RV_INT32>(deep.size())));
    std::string nested = "<cmd>";
    // The quoted value holds both "/>" and ">", so a depth check that ignored quotes would take
    // these tags for closed ones. Twenty levels below the root are still accepted.
    for (int i = 0; i < 20; ++i) nested += "<g a=\"/>\">";
    for (int i = 0; i < 20; ++i) nested += "</g>";
    nested += "</cmd>";
    EXPECT_NE(nullptr, WXmlParser_LoadCommand(e, nested.c_str(), static_cast<RV_INT32>(nested.size())));
}

TEST(CommandAttributesTest, MissingOnesLeaveTheCallersValues) {
    TiXmlElement cmd("cmd");
    // Start values that the failed reads below must leave in place, so a caller can preset a
    // default.
    RV_UINT16 id = 77;
    RV_INT32 seq = 55;
    EXPECT_EQ(nullptr, WXmlParser_GetCommand(&cmd, id));
    EXPECT_EQ(nullptr, WXmlParser_GetSeqnum(&cmd, seq));
    EXPECT_EQ(nullptr, WXmlParser_GetVersion(&cmd));
    EXPECT_EQ(77, id);
    EXPECT_EQ(55, seq);
    EXPECT_EQ(nullptr, WXmlParser_GetCommand(nullptr, id));
    EXPECT_EQ(nullptr, WXmlParser_GetVersion(nullptr));
    EXPECT_FALSE(WXmlParser_SetCommand(nullptr, 1));
    EXPECT_FALSE(WXmlParser_SetVersion(&cmd, nullptr));
    EXPECT_FALSE(WXmlParser_SetVersion(nullptr, "1"));
    EXPECT_FALSE(WXmlParser_SetSeqnum(nullptr, 1));
}

// The size counts the terminating null: "abc" fits in 4, "abcd" is refused at 4 and fits in 5.
// Nothing is cut short to make it fit. Size 0 with a real buffer is refused, unlike the null
// buffer used in the round trip test.
TEST(FieldReaderTest, TextBufferTable) {
    TiXmlElement cmd("cmd");
    WXmlParser_AddFieldValue(&cmd, "Three", "abc");
    WXmlParser_AddFieldValue(&cmd, "Four", "abcd");
    WXmlParser_AddFieldValue(&cmd, "Empty", "");
    TiXmlElement noVal("NoVal");
    cmd.InsertEndChild(noVal);
    struct {
        const char* field;
        RV_UINT32 size;
        const char* result;  // null: refused
    } cases[] = {
        {"Three", 4, "abc"},     {"Four", 4, nullptr},  {"Four", 5, "abcd"},   {"Empty", 1, ""},
        {"Missing", 8, nullptr}, {"NoVal", 8, nullptr}, {"Three", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.size));
        char buf[8];
        // The filler makes a missing terminator visible. Rows may not ask for more than these 8
        // bytes.
        std::memset(buf, 'z', sizeof(buf));
        const char* got = WXmlParser_GetFieldValue(&cmd, c.field, buf, c.size);
        if (c.result == nullptr) {
            EXPECT_EQ(nullptr, got);
        } else {
            ASSERT_NE(nullptr, got);
            EXPECT_STREQ(c.result, buf);
            // From the end of the text up to the given size the buffer must be zero; for "abc" in
            // 4 bytes that is index 3 alone.
            for (RV_UINT32 i = static_cast<RV_UINT32>(std::strlen(c.result)); i < c.size; ++i) EXPECT_EQ(0, buf[i]);
        }
    }
}

// Parsing skips leading blanks, stops at the first character that isn't a digit and gives 0 when
// there are no digits. Larger numbers keep their low 32 bits: 4294967297 is 2^32 + 1 and
// -4294967295 is -2^32 + 1, so both give 1.
TEST(FieldReaderTest, IntegerTable) {
    TiXmlElement cmd("cmd");
    const char* texts[][2] = {{"Plain", "123"},       {"Negative", "-45"},     {"Blanks", "  +17"},
                              {"Trailing", "12abc"},  {"NotNumber", "abc"},    {"Empty", ""},
                              {"Wide", "4294967297"}, {"Low32", "-4294967295"}};
    for (auto& t : texts) WXmlParser_AddFieldValue(&cmd, t[0], t[1]);
    // A child without a val attribute differs from a missing child: both return null, but this one
    // sets the output to 0 while the missing one leaves it at 99.
    TiXmlElement noVal("NoVal");
    cmd.InsertEndChild(noVal);
    struct {
        const char* field;
        bool found;
        RV_INT32 value;
    } cases[] = {
        {"Plain", true, 123},   {"Negative", true, -45}, {"Blanks", true, 17}, {"Trailing", true, 12},
        {"NotNumber", true, 0}, {"Empty", true, 0},      {"Wide", true, 1},    {"Low32", true, 1},
        {"Missing", false, 99}, {"NoVal", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        RV_INT32 v = 99;
        EXPECT_EQ(c.found, WXmlParser_GetFieldValue(&cmd, c.field, v) != nullptr);
        EXPECT_EQ(c.value, v);
    }
}

TEST(FieldReaderTest, WideAndGuidReaders) {
    TiXmlElement cmd("cmd");
    // Five UTF-8 bytes but three wide characters, so 4 elements suffice with the terminator; the
    // wide reader's size counts elements, not bytes.
    WXmlParser_AddFieldValue(&cmd, "Name", "ab\xE4\xB8\xAD");
    WXmlParser_AddFieldValue(&cmd, "Upper", "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
    WXmlParser_AddFieldValue(&cmd, "Short", "{0123abcd-4567-89ef-fedc-ba987654321}");
    WXmlParser_AddFieldValue(&cmd, "BadChars", "{0123abcd-4567-89ef-fedc-ba987654321x}");
    wchar_t wide[4];
    EXPECT_NE(nullptr, WXmlParser_GetFieldValue(&cmd, "Name", wide, 4));
    EXPECT_STREQ(L"ab\u4e2d", wide);
    EXPECT_EQ(nullptr, WXmlParser_GetFieldValue(&cmd, "Name", wide, 3));  // one short
    EXPECT_EQ(nullptr, WXmlParser_GetFieldValue(&cmd, "Name", wide, 0));
    EXPECT_EQ(nullptr, WXmlParser_GetFieldValue(&cmd, "Missing", wide, 4));

    _GUID g = kOther;
    EXPECT_NE(nullptr, WXmlParser_GetFieldValue(&cmd, "Upper", g));
    EXPECT_EQ(kGuid, g);
    // Reset before each bad text, since the reader returns non-null for these too and only the
    // unchanged value shows that nothing was stored. "Short" has 37 characters; "BadChars" has 38,
    // but one isn't a hex digit.
    g = kOther;
    EXPECT_NE(nullptr, WXmlParser_GetFieldValue(&cmd, "Short", g));
    EXPECT_EQ(kOther, g);
    EXPECT_NE(nullptr, WXmlParser_GetFieldValue(&cmd, "BadChars", g));
    EXPECT_EQ(kOther, g);  // stored only when all 38 characters have the braced form
    EXPECT_EQ(nullptr, WXmlParser_GetFieldValue(&cmd, "Missing", g));
}

// Set changes the first child of that name and never creates one, whereas Add appends even when
// the name is already there. Values are stored as text, so Set may change a field to another type.
TEST(FieldWriterTest, SetNeedsTheChildAndAddAppends) {
    TiXmlElement cmd("cmd");
    EXPECT_FALSE(WXmlParser_SetFieldValue(&cmd, "A", 1));
    EXPECT_FALSE(WXmlParser_SetFieldValue(&cmd, "A", "x"));
    EXPECT_FALSE(WXmlParser_SetFieldValue(&cmd, "A", L"x"));
    EXPECT_FALSE(WXmlParser_SetFieldValue(&cmd, "A", kGuid));
    EXPECT_EQ(nullptr, cmd.FirstChild());
    EXPECT_TRUE(WXmlParser_AddFieldValue(&cmd, "A", 1));
    EXPECT_TRUE(WXmlParser_AddFieldValue(&cmd, "A", 2));
    EXPECT_EQ("<cmd><A val=\"1\" /><A val=\"2\" /></cmd>", Print(cmd));
    EXPECT_TRUE(WXmlParser_SetFieldValue(&cmd, "A", L"\u00e9"));
    EXPECT_STREQ("\xC3\xA9", cmd.FirstChildElement("A")->Attribute("val"));
    EXPECT_TRUE(WXmlParser_SetFieldValue(&cmd, "A", kGuid));
    EXPECT_STREQ("{0123abcd-4567-89ef-fedc-ba9876543210}", cmd.FirstChildElement("A")->Attribute("val"));
    EXPECT_TRUE(WXmlParser_SetFieldValue(&cmd, "A", -3));
    EXPECT_STREQ("-3", cmd.FirstChildElement("A")->Attribute("val"));
    // The second "A" keeps its value through all the Set calls above.
    EXPECT_STREQ("2", cmd.FirstChildElement("A")->NextSiblingElement("A")->Attribute("val"));
}

TEST(FieldWriterTest, NullArgumentsAppendNothing) {
    TiXmlElement cmd("cmd");
    EXPECT_FALSE(WXmlParser_AddFieldValue(nullptr, "A", 1));
    EXPECT_FALSE(WXmlParser_AddFieldValue(&cmd, nullptr, 1));
    // The casts choose between the narrow and the wide overload.
    EXPECT_FALSE(WXmlParser_AddFieldValue(&cmd, "A", static_cast<const char*>(nullptr)));
    EXPECT_FALSE(WXmlParser_AddFieldValue(&cmd, "A", static_cast<const wchar_t*>(nullptr)));
    const wchar_t bad[] = {0xD800, 0};  // a lone surrogate does not convert
    EXPECT_FALSE(WXmlParser_AddFieldValue(&cmd, "A", bad));
    // A failed Add must leave no half-made child behind, so arguments and conversion have to be
    // settled before anything is appended.
    EXPECT_EQ(nullptr, cmd.FirstChild());
}

// Fault: characters outside the basic plane take four UTF-8 bytes and were
// refused for want of buffer.
TEST(FieldWriterTest, WideTextOfEmojiIsNotRefused) {
    // Three characters give 12 bytes. Where wchar_t has 32 bits, three bytes per element would
    // allow only 9.
    TiXmlElement cmd("cmd");
    EXPECT_TRUE(WXmlParser_AddFieldValue(&cmd, "E", L"\U0001F600\U0001F601\U0001F602"));
    EXPECT_STREQ("\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82", cmd.FirstChildElement("E")->Attribute("val"));
    // The shortest case: one wide element already needs four bytes plus the terminator.
    EXPECT_TRUE(WXmlParser_AddFieldValue(&cmd, "One", L"\U0001F600"));
    EXPECT_STREQ("\xF0\x9F\x98\x80", cmd.FirstChildElement("One")->Attribute("val"));
}
