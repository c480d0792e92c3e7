/*
 * Checks how a chat message is written to XML and how its font and proxy users are read back. The
 * writer takes the whole message, but the readers used here are separate: one returns the font,
 * one fills both proxy users, and the text and colour are fetched as plain fields. The main round
 * trip therefore assembles its result piece by piece before writing it again. Other tests cover
 * when the optional parts are left out or refused.
 */
#include <cstring>

#include "CodecTestUtil.h"
#include "CommonUtil/XMLUtil.h"
#include "protocol/codec/ChatCodec.h"

namespace mc = meetingcore;
using codectest::Print;
using codectest::Xml;

namespace {

std::shared_ptr<const LOGFONT> Font(const char* name) {
    auto font = std::make_shared<LOGFONT>();
    // make_shared zeroes the structure, so copying at most LF_FACESIZE - 1 characters leaves the
    // name terminated.
    std::strncpy(font->lfFaceName, name, LF_FACESIZE - 1);
    font->lfHeight = -12;
    font->lfWidth = 0;
    font->lfWeight = 700;
    font->lfItalic = 1;
    font->lfUnderline = 1;
    font->lfStrikeOut = 0;
    font->lfCharSet = 134;
    return font;
}

// The text mixes multibyte UTF-8 with markup characters to exercise escaping, and the colour has
// its top bit set to exercise the signed form on the wire.
mc::ChatMsgInfo SampleMsg() {
    mc::ChatMsgInfo m;
    m.src_user_id = 7;
    m.dst_user_id = 0;
    m.color = 0xFF0000FFu;
    m.msg = "\xE4\xBD\xA0\xE5\xA5\xBD <b>&";
    m.font = Font("Microsoft YaHei");
    m.src_real_user = {3, 9001, "Live guest"};
    m.dst_real_user = {2, 9002, "not carried"};
    return m;
}

}  // namespace

TEST(ChatCodec, WriterGoldenWithFontAndProxyUsers) {
    TiXmlElement e("cmd");
    mc::SetChatMsg(&e, SampleMsg());
    // The colour 0xFF0000FF is printed as the signed number -16776961. The destination user has a
    // type and an id but no name element, unlike the source.
    EXPECT_EQ(Print(e),
              "<cmd><SrcUserID val=\"7\" /><DstUserID val=\"0\" /><Color val=\"-16776961\" />"
              "<Text val=\"\xE4\xBD\xA0\xE5\xA5\xBD &lt;b&gt;&amp;\" />"
              "<Font Name=\"Microsoft YaHei\" Width=\"0\" Height=\"-12\" Weight=\"700\" Underline=\"1\" "
              "StrikeOut=\"0\" CharSet=\"134\" Italic=\"1\" />"
              "<SrcUserType val=\"3\" /><SrcLiveUserId val=\"9001\" /><SrcLiveUserName val=\"Live guest\" />"
              "<DstUserType val=\"2\" /><DstLiveUserId val=\"9002\" /></cmd>");
}

TEST(ChatCodec, RoundTripThroughTheFontAndProxyReaders) {
    const mc::ChatMsgInfo in = SampleMsg();
    TiXmlElement e("cmd");
    mc::SetChatMsg(&e, in);
    // Through text, as the wire carries it.
    Xml xml(Print(e));
    mc::ChatMsgInfo out;
    out.font = mc::GetChatFont(xml.root());
    ASSERT_TRUE(mc::GetChatProxyUser(xml.root(), &out.src_real_user, &out.dst_real_user));
    ASSERT_NE(out.font, nullptr);
    EXPECT_STREQ(out.font->lfFaceName, "Microsoft YaHei");
    EXPECT_EQ(out.font->lfHeight, -12);
    EXPECT_EQ(out.font->lfWeight, 700);
    EXPECT_EQ(out.font->lfItalic, 1);
    EXPECT_EQ(out.font->lfUnderline, 1);
    EXPECT_EQ(out.font->lfStrikeOut, 0);
    EXPECT_EQ(out.font->lfCharSet, 134);
    EXPECT_EQ(out.src_real_user.type, 3u);
    EXPECT_EQ(out.src_real_user.id, 9001u);
    EXPECT_EQ(out.src_real_user.display_name, "Live guest");
    EXPECT_EQ(out.dst_real_user.type, 2u);
    EXPECT_EQ(out.dst_real_user.id, 9002u);
    std::string text;
    commonutil::XMLUtil::GetXmlFieldToStringA(xml.root(), "Text", &text);
    EXPECT_EQ(text, in.msg);
    RV_UINT32 color = 0;
    // Reading -16776961 into an unsigned variable restores the original bits, 0xFF0000FF.
    commonutil::XMLUtil::GetXmlFieldValue(xml.root(), "Color", &color, 0);
    EXPECT_EQ(color, in.color);

    TiXmlElement again("cmd");
    // Neither reader returns the user ids, so they are copied from the input to make the second
    // encoding comparable.
    out.src_user_id = in.src_user_id;
    out.dst_user_id = in.dst_user_id;
    out.color = color;
    out.msg = text;
    mc::SetChatMsg(&again, out);
    EXPECT_EQ(Print(again), Print(e));
}

// The source user decides for both: with its type or its id at 0, the destination is not written
// either, although SampleMsg fills it with type 2 and id 9002.
TEST(ChatCodec, MessageWithoutFontOrWithUnsetProxyCarriesNeither) {
    for (mc::ChatProxyUser src : {mc::ChatProxyUser{0, 9001, "a"}, mc::ChatProxyUser{3, 0, "b"}}) {
        mc::ChatMsgInfo m = SampleMsg();
        m.font.reset();
        m.src_real_user = src;
        TiXmlElement e("cmd");
        mc::SetChatMsg(&e, m);
        EXPECT_EQ(e.FirstChildElement("Font"), nullptr);
        EXPECT_EQ(e.FirstChildElement("SrcUserType"), nullptr);
        EXPECT_EQ(e.FirstChildElement("DstLiveUserId"), nullptr);
    }
}

// A font without a name, or with an empty one, gives null even when other attributes are present.
TEST(ChatCodec, FontReaderNeedsANameAndCutsLongNames) {
    {
        Xml xml("<cmd><Font Height=\"12\"/></cmd>");
        EXPECT_EQ(mc::GetChatFont(xml.root()), nullptr);
    }
    {
        Xml xml("<cmd><Font Name=\"\" Height=\"12\"/></cmd>");
        EXPECT_EQ(mc::GetChatFont(xml.root()), nullptr);
    }
    {
        const std::string longName(40, 'F');
        Xml xml("<cmd><Font Name=\"" + longName + "\" Weight=\"x\"/></cmd>");
        auto font = mc::GetChatFont(xml.root());
        ASSERT_NE(font, nullptr);
        // lfFaceName holds 32 characters including the terminator, so 40 letters are cut to 31.
        // The unreadable weight "x" becomes 0.
        EXPECT_EQ(std::string(font->lfFaceName), std::string(31, 'F'));
        EXPECT_EQ(font->lfWeight, 0);
        EXPECT_EQ(font->lfEscapement, 0);
    }
    EXPECT_EQ(mc::GetChatFont(nullptr), nullptr);
}

// An empty source name makes the reader return false and leave the ids in both outputs alone: src
// keeps 7 rather than taking the 9 from the element.
TEST(ChatCodec, ProxyReaderNeedsASourceName) {
    Xml xml("<cmd><SrcUserType val=\"3\"/><SrcLiveUserId val=\"9\"/><SrcLiveUserName val=\"\"/></cmd>");
    mc::ChatProxyUser src{0, 7, ""};
    mc::ChatProxyUser dst{0, 8, ""};
    EXPECT_FALSE(mc::GetChatProxyUser(xml.root(), &src, &dst));
    EXPECT_EQ(src.id, 7u);
    EXPECT_EQ(dst.id, 8u);
}
