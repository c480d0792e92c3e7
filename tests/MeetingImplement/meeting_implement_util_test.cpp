// The implement utilities: the sorted list difference and the XML print,
// whose text never carries a secret.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "util/MeetingImplementUtil.h"

using meetingcore::MeetingImplementUtil;

namespace {

using Strings = std::vector<std::string>;

// One call of the list difference. Both input lists are written in ascending order, and expected
// also fixes the return value, which must equal its size.
struct DiffCase {
    Strings left;
    Strings right;
    Strings expected;
};

class FindDiff : public ::testing::TestWithParam<DiffCase> {};

// The output list starts with a leftover entry, so the equality check passes only if the function
// replaces the old contents instead of appending to them.
TEST_P(FindDiff, GivesWhatRightHasAndLeftLacks) {
    DiffCase c = GetParam();
    Strings out = {"stale"};
    EXPECT_EQ(static_cast<RV_INT32>(c.expected.size()),
              MeetingImplementUtil::FindDiffFromRightInLeft(&c.left, &c.right, &out));
    EXPECT_EQ(c.expected, out);
}

// Duplicates are matched one for one: left {a} cancels a single "a" of right {a, a, a}, so two
// remain. What left has in excess is ignored, so {a, a, b} against {a} gives an empty result and
// 0.
INSTANTIATE_TEST_SUITE_P(Lists, FindDiff,
                         ::testing::Values(DiffCase{{"a", "c"}, {"a", "b", "d"}, {"b", "d"}}, DiffCase{{}, {}, {}},
                                           DiffCase{{"a", "b"}, {}, {}}, DiffCase{{}, {"x"}, {"x"}},
                                           DiffCase{{"a"}, {"a", "a", "a"}, {"a", "a"}},
                                           DiffCase{{"a", "a", "b"}, {"a"}, {}}));

// Each of the three pointers is null in turn. Only the return value is checked, not what becomes
// of the list passed as output.
TEST(FindDiffArguments, NullListGivesZero) {
    Strings s = {"a"};
    EXPECT_EQ(0, MeetingImplementUtil::FindDiffFromRightInLeft(nullptr, &s, &s));
    EXPECT_EQ(0, MeetingImplementUtil::FindDiffFromRightInLeft(&s, nullptr, &s));
    EXPECT_EQ(0, MeetingImplementUtil::FindDiffFromRightInLeft(&s, &s, nullptr));
}

// Parses text and hands its root element to the caller. The document owns its nodes and dies on
// return, so the root is cloned and the clone is owned by the returned pointer. The text must
// contain a root element, because a failed EXPECT does not leave the function before RootElement()
// is dereferenced.
std::unique_ptr<TiXmlElement> Command(const char* text) {
    TiXmlDocument doc;
    doc.Parse(text, nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(doc.RootElement()->Clone()));
}

// A command with every secret field in the protocol shape, an element-text
// secret and a secret as an attribute.
const char kSecretCommand[] =
    "<cmd id=\"6501\" ver=\"2.0\">"
    "<UserID val=\"17\"/>"
    "<UserPassword val=\"pw-user-1\"/>"
    "<RoomPassword val=\"pw-room-2\"/>"
    "<ChairPwd val=\"pw-chair-3\"/>"
    "<Token val=\"tok-4\"/>"
    "<CheckCode val=\"chk-5\"/>"
    "<InviteCode val=\"inv-6\"/>"
    "<Group><Token>tok-nested-7</Token></Group>"
    "<Extra Token=\"tok-attr-8\" val=\"visible\"/>"
    "</cmd>";

TEST(PrintXml, MaskedTextShowsNoSecretValue) {
    auto cmd = Command(kSecretCommand);
    const std::string text = MeetingImplementUtil::MaskedXmlText(cmd.get());
    // This list has to match the values in kSecretCommand; a secret added there is not checked
    // until it is added here as well.
    for (const char* secret :
         {"pw-user-1", "pw-room-2", "pw-chair-3", "tok-4", "chk-5", "inv-6", "tok-nested-7", "tok-attr-8"}) {
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret << " in " << text;
    }
    // The names and the other fields stay.
    for (const char* kept : {"UserPassword", "RoomPassword", "ChairPwd", "Token", "CheckCode", "InviteCode",
                             "val=\"17\"", "id=\"6501\"", "visible"}) {
        // "visible" sits in the same element as the Token attribute, so masking has to work per
        // attribute and not blank the whole element.
        EXPECT_NE(std::string::npos, text.find(kept)) << kept << " missing in " << text;
    }
}

// The result is dropped on purpose. Reading pw-room-2 from the tree afterwards shows that masking
// did not write into the caller's element.
TEST(PrintXml, MaskingLeavesTheCommandItselfUntouched) {
    auto cmd = Command(kSecretCommand);
    MeetingImplementUtil::MaskedXmlText(cmd.get());
    TiXmlElement* pwd = cmd->FirstChildElement("RoomPassword");
    ASSERT_NE(nullptr, pwd);
    EXPECT_STREQ("pw-room-2", pwd->Attribute("val"));
}

// The capture is opened first and read last, so it covers all three calls: none of them may log
// anything.
TEST(PrintXml, NullOrNotForcedPrintsNothing) {
    testlog::LogCapture log;
    EXPECT_EQ("", MeetingImplementUtil::MaskedXmlText(nullptr));
    auto cmd = Command(kSecretCommand);
    MeetingImplementUtil::PrintXml(cmd.get(), false);
    MeetingImplementUtil::PrintXml(nullptr, true);
    EXPECT_EQ("", log.Text());
}

// Fault mended: the log line of a whole command carries none of the secret values.
TEST(PrintXml, LoggedCommandShowsNoSecretValue) {
    testlog::LogCapture log;
    auto cmd = Command(kSecretCommand);
    MeetingImplementUtil::PrintXml(cmd.get(), true);
    const std::string text = log.Text();
    // Position 0 means the captured text begins with this prefix, with nothing logged ahead of it.
    EXPECT_EQ(0u, text.find("PrintXml:<cmd")) << text;
    EXPECT_NE(std::string::npos, text.find("</cmd>.\n")) << text;
    for (const char* secret :
         {"pw-user-1", "pw-room-2", "pw-chair-3", "tok-4", "chk-5", "inv-6", "tok-nested-7", "tok-attr-8"}) {
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret << " in " << text;
    }
    // Finding the element name keeps the test from passing merely because the password elements
    // were left out of the log.
    EXPECT_NE(std::string::npos, text.find("<RoomPassword")) << text;
}

}  // namespace
