// Command framing: the pack-type byte, compression above 256 bytes, the
// 0xFFFF limits and the checks of a received frame.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "CXmlMsgIOPack.h"
#include "TamblinTestEnv.h"
#include "tinyxml.h"

namespace {

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// Gives each test its own transport and a pack initialised on it. The asserts in SetUp stop a test
// before it uses a pack that has no buffers.
class Framing : public ::testing::Test {
protected:
    void SetUp() override {
        *m_tamblin.out() = tamtest::CreateTamblin();
        ASSERT_NE(nullptr, m_tamblin.get());
        ASSERT_TRUE(m_pack.Init(m_tamblin.get(), 1));
    }

    // A text of `length` bytes: compressible, or random bytes that zlib cannot shrink.
    static std::string Text(size_t length, bool random) {
        std::string s(length, 'a');
        if (random) {
            // Seeding with the length makes the random text the same on every run, so a failing
            // size can be reproduced.
            std::mt19937 gen(static_cast<unsigned>(length));
            for (char& c : s) c = static_cast<char>(gen());
        }
        return s;
    }

    // Copies the frame out of the pointer that Pack hands back, so it can still be compared after
    // m_pack is used again. An empty vector stands for a refusal, since an accepted frame has at
    // least its type byte.
    std::vector<RV_UINT8> Frame(const std::string& text) {
        RV_UINT8* frame = nullptr;
        RV_UINT32 length = 0;
        if (!m_pack.Pack(reinterpret_cast<const RV_UINT8*>(text.data()), static_cast<RV_UINT32>(text.size()), frame,
                         length))
            return {};
        return std::vector<RV_UINT8>(frame, frame + length);
    }

    // Builds a compressed frame without going through Pack, which makes it possible to produce
    // frames that Pack itself would refuse, such as one holding 0x10000 bytes of text.
    static std::vector<RV_UINT8> Compressed(const std::string& text) {
        std::vector<RV_UINT8> out(compressBound(text.size()) + 1);
        // compress reads n as the room available and writes back the size used. One byte is held
        // back because the stream starts after the type byte.
        uLongf n = out.size() - 1;
        EXPECT_EQ(Z_OK, compress(out.data() + 1, &n, reinterpret_cast<const Bytef*>(text.data()), text.size()));
        out[0] = XML_PACK_ZLIB;
        out.resize(n + 1);
        return out;
    }

    tamtest::Ref<ITamblin2> m_tamblin;
    CXmlMsgIOPack m_pack;
};

// The type is compared for accepted texts alone, so the 0 in the refused row is a filler.
struct PackCase {
    const char* what;
    size_t length;
    bool random;
    bool accepted;
    RV_UINT8 type;
};

TEST_F(Framing, TextSizesDecideTypeAndLimit) {
    const PackCase cases[] = {
        {"one byte", 1, false, true, XML_PACK_PLAIN},
        {"256 bytes plain", 256, false, true, XML_PACK_PLAIN},
        {"257 bytes compressed", 257, false, true, XML_PACK_ZLIB},
        {"0xFFFF compressible", 0xFFFF, false, true, XML_PACK_ZLIB},
        {"0xFFFF that does not shrink goes plain", 0xFFFF, true, true, XML_PACK_PLAIN},
        {"0x10000 refused", 0x10000, false, false, 0},
    };
    for (const PackCase& c : cases) {
        std::string text = Text(c.length, c.random);
        std::vector<RV_UINT8> frame = Frame(text);
        if (!c.accepted) {
            EXPECT_TRUE(frame.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(frame.empty()) << c.what;
        EXPECT_EQ(c.type, frame[0]) << c.what;
        // A plain frame is the type byte followed by the text, so 256 bytes give 257 and 0xFFFF
        // bytes give 0x10000. The size of a compressed frame depends on zlib and is checked
        // against the buffer limit alone.
        if (c.type == XML_PACK_PLAIN) {
            EXPECT_EQ(c.length + 1, frame.size()) << c.what;
        }
        EXPECT_LE(frame.size(), XML_PACK_BUFFER) << c.what;
        RV_UINT8* back = nullptr;
        RV_UINT32 back_length = 0;
        ASSERT_TRUE(m_pack.UnPack(frame.data(), static_cast<RV_UINT32>(frame.size()), back, back_length)) << c.what;
        EXPECT_EQ(text, std::string(reinterpret_cast<char*>(back), back_length)) << c.what;
        // UnPack puts a zero after the text and does not count it in the length, so the result can
        // also be read as a C string.
        EXPECT_EQ(0, back[back_length]) << c.what;
    }
}

TEST_F(Framing, ReceiveRefusesBadFrames) {
    std::vector<RV_UINT8> corrupt = Compressed(Text(1000, false));
    corrupt[corrupt.size() / 2] ^= 0x5A;
    // A zlib stream ends with a checksum of the text, so changing the last byte makes the stream
    // invalid even if the altered middle still inflates.
    corrupt[corrupt.size() - 1] ^= 0xFF;
    // One type byte and 0x10000 bytes of body, which is one byte more than the limit of 0xFFFF.
    std::vector<RV_UINT8> plain_too_long(0x10001, 'a');
    plain_too_long[0] = XML_PACK_PLAIN;
    struct Case {
        const char* what;
        std::vector<RV_UINT8> frame;
    };
    // The two bombs arrive as small frames, because a run of one letter compresses very well. The
    // limit must therefore hold for the inflated size: the first goes over it by one byte, the
    // second inflates to 1 MiB.
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {XML_PACK_PLAIN}},
        {"unknown type", {2, '<', 'c', '>'}},
        {"type 0xFF", {0xFF, '<'}},
        {"corrupt zlib", corrupt},
        {"truncated zlib", std::vector<RV_UINT8>(corrupt.begin(), corrupt.begin() + 6)},
        {"zlib bomb over 0xFFFF", Compressed(Text(0x10000, false))},
        {"zlib bomb far over", Compressed(Text(1 << 20, false))},
        {"plain body over 0xFFFF", plain_too_long},
    };
    for (const Case& c : cases) {
        RV_UINT8* text = nullptr;
        RV_UINT32 length = 0;
        EXPECT_FALSE(m_pack.UnPack(c.frame.empty() ? nullptr : c.frame.data(), static_cast<RV_UINT32>(c.frame.size()),
                                   text, length))
            << c.what;
    }
}

// The shortest frame that is accepted; a type byte with nothing after it is refused in the test
// above.
TEST_F(Framing, TwoByteFrameYieldsOneByteText) {
    const RV_UINT8 frame[] = {XML_PACK_PLAIN, 'x'};
    RV_UINT8* text = nullptr;
    RV_UINT32 length = 0;
    ASSERT_TRUE(m_pack.UnPack(frame, 2, text, length));
    EXPECT_EQ(1u, length);
    EXPECT_EQ('x', text[0]);
    EXPECT_EQ(0, text[1]);
}

TEST_F(Framing, InputAcceptsOnlyWellFormedCmd) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // The last row is longer than 256 bytes and so passes through zlib before it is parsed, while
    // the others travel plain.
    const Case cases[] = {
        {"cmd", "<cmd id=\"6601\"><Result val=\"0\" /></cmd>", true},
        {"root msg", "<msg id=\"6601\" />", false},
        {"not closed", "<cmd id=\"6601\"><Result val=\"0\" />", false},
        {"not xml", "hello", false},
        {"long cmd compressed", "<cmd id=\"1\">" + std::string(2000, ' ') + "</cmd>", true},
    };
    for (const Case& c : cases) {
        std::vector<RV_UINT8> frame = Frame(c.text);
        // Pack frames raw bytes without parsing them, so even hello gets a frame and the refusal
        // has to come from Input.
        ASSERT_FALSE(frame.empty()) << c.what;
        TiXmlElement cmd("");
        EXPECT_EQ(c.accepted, m_pack.Input(frame.data(), static_cast<RV_UINT32>(frame.size()), cmd)) << c.what;
        if (c.accepted) {
            EXPECT_STREQ("cmd", cmd.Value()) << c.what;
        }
    }
}

TEST_F(Framing, ElementTextIsTinyXmlCompactStreamForm) {
    TiXmlElement cmd("cmd");
    cmd.SetAttribute("id", 6612);
    cmd.SetAttribute("ver", "2.0");
    auto* msg = new TiXmlElement("Msg");
    // A value containing a double quote is written by TinyXML between single quotes, with the
    // inner quotes as entities. The prefix check further down expects that form.
    msg->SetAttribute("val", "a \"quoted\" <b> & 'c'");
    cmd.LinkEndChild(msg);
    auto* leaf = new TiXmlElement("Text");
    leaf->LinkEndChild(new TiXmlText("x < y & z"));
    cmd.LinkEndChild(leaf);
    auto* nested = new TiXmlElement("List");
    auto* item = new TiXmlElement("Item");
    // Bytes above 127, to show that both printers write them alike.
    item->SetAttribute("val", "\xE4\xBC\x9A");
    nested->LinkEndChild(item);
    nested->LinkEndChild(new TiXmlComment(" note "));
    auto* cdata = new TiXmlText("raw <data>");
    cdata->SetCDATA(true);
    nested->LinkEndChild(cdata);
    cmd.LinkEndChild(nested);

    std::string expected;
    // TinyXML's own stream output serves as the reference for PrintCompact.
    expected << cmd;
    std::string ours;
    CXmlMsgIOPack::PrintCompact(cmd, &ours);
    EXPECT_EQ(expected, ours);
    EXPECT_EQ(std::string::npos, ours.find('\n'));
    EXPECT_EQ(0u, ours.find("<cmd id=\"6612\" ver=\"2.0\"><Msg val='a &quot;quoted&quot;"));

    RV_UINT8* frame = nullptr;
    RV_UINT32 length = 0;
    ASSERT_TRUE(m_pack.Pack(cmd, frame, length));
    // Holds because this text stays within 256 bytes and is sent plain. If the tree grew past
    // that, the frame would be compressed and both comparisons would fail.
    EXPECT_EQ(ours.size() + 1, length);
    EXPECT_EQ(ours, std::string(reinterpret_cast<char*>(frame + 1), length - 1));
}

// Takes one pack through its states: never initialised, initialised with a count of 0, usable, and
// released. It refuses work in all of them but the usable one.
TEST(FramingWithoutBuffers, RefusesEverything) {
    CXmlMsgIOPack pack;
    RV_UINT8* out = nullptr;
    RV_UINT32 length = 0;
    const RV_UINT8 text[] = {'<', 'c', '/', '>'};
    const RV_UINT8 frame[] = {XML_PACK_PLAIN, '<', 'c', '/', '>'};
    EXPECT_FALSE(pack.Init(nullptr, 1));
    EXPECT_FALSE(pack.Pack(text, sizeof(text), out, length));
    EXPECT_FALSE(pack.UnPack(frame, sizeof(frame), out, length));
    tamtest::Ref<ITamblin2> tamblin(tamtest::CreateTamblin());
    // A count of 0 is accepted by Init, yet Pack and UnPack still fail afterwards, so a true
    // result from Init alone does not mean that the pack can be used.
    ASSERT_TRUE(pack.Init(tamblin.get(), 0));
    EXPECT_FALSE(pack.Pack(text, sizeof(text), out, length));
    EXPECT_FALSE(pack.UnPack(frame, sizeof(frame), out, length));
    // Init may be called again on the same pack, and this time it becomes usable.
    ASSERT_TRUE(pack.Init(tamblin.get(), 1));
    EXPECT_TRUE(pack.Pack(text, sizeof(text), out, length));
    pack.Release();
    EXPECT_FALSE(pack.Pack(text, sizeof(text), out, length));
}

}  // namespace
