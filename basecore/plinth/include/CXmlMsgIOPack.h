#pragma once
// One XML command in one session data packet, and back.
//
// Frame (the body of one transport data packet):
//   offset 0, 1 byte   pack type: XML_PACK_PLAIN 0 = the XML text follows as
//                      it is; XML_PACK_ZLIB 1 = the text compressed by zlib's
//                      compress (RFC 1950 stream); any other value is refused
//   offset 1, n bytes  the text without a terminating NUL, or the zlib stream
// The text is the element in TinyXML's compact stream form: no declaration,
// no whitespace between elements, attributes quoted and escaped as TinyXML
// prints them. Texts above XML_PACK_COMPRESS_ABOVE bytes are compressed when
// the pack allows it and the result fits.
//
// Threads: Output runs on the sending thread, Input on the link's work
// thread; both hold m_lock for their whole run (the transport's Send and the
// XML parse included), so the reused buffers are never shared.
#include <memory>
#include <string>

#include "wbaselib/WLock.h"
#include "wbaselib/wintypes.h"

class TiXmlElement;
struct ITamblin2;

constexpr RV_UINT8 XML_PACK_PLAIN = 0;
constexpr RV_UINT8 XML_PACK_ZLIB = 1;
constexpr RV_UINT32 XML_PACK_COMPRESS_ABOVE = 256;  // texts of this size or less go plain
constexpr RV_UINT32 XML_PACK_MAX_TEXT = 0xFFFF;     // longest XML text of a command
constexpr RV_UINT32 XML_PACK_MAX_BODY = 0xFFFF;     // longest frame body
constexpr RV_UINT32 XML_PACK_BUFFER = 0x10000;      // type byte + longest body; each buffer's size
static_assert(XML_PACK_BUFFER == XML_PACK_MAX_BODY + 1, "a frame is the type byte and its body");

class CXmlMsgIOPack {
public:
    CXmlMsgIOPack();
    ~CXmlMsgIOPack();
    CXmlMsgIOPack(const CXmlMsgIOPack&) = delete;
    CXmlMsgIOPack& operator=(const CXmlMsgIOPack&) = delete;

    // False for a null transport. Pack type 1 allocates both 64 KiB buffers
    // (once) and allows compression; any other type leaves the pack without
    // buffers, and such a pack refuses to pack or unpack.
    bool Init(ITamblin2* transport, int pack_type);
    // Frees both buffers; the pack refuses everything until the next Init.
    void Release();

    // The frame of a text into the output buffer; false for a text over
    // XML_PACK_MAX_TEXT bytes or a pack without buffers. `frame` stays valid
    // until the next Pack on this pack.
    bool Pack(const RV_UINT8* text, RV_UINT32 length, RV_UINT8*& frame, RV_UINT32& frame_length);
    // The element serialised into the reused text stream, then packed.
    bool Pack(TiXmlElement& cmd, RV_UINT8*& frame, RV_UINT32& frame_length);
    // The XML text of a frame into the input buffer, NUL-terminated; false
    // (with a log line) for a null or 1-byte frame, an unknown type, a body or
    // text over 0xFFFF bytes or a broken zlib stream. `text` stays valid until
    // the next UnPack.
    bool UnPack(const RV_UINT8* data, RV_UINT32 length, RV_UINT8*& text, RV_UINT32& text_length);

    // Packs and sends on the session: the transport's result, E_PENDING
    // included (nothing queued here), or E_FAIL when packing failed.
    HRESULT Output(TiXmlElement& cmd, RV_UINT16 session_id);
    // Unpacks and parses into cmd; true only for well-formed XML whose root
    // element is "cmd".
    bool Input(const RV_UINT8* data, RV_UINT32 length, TiXmlElement& cmd);

    // Appends the element in TinyXML's compact stream form to out.
    static void PrintCompact(const TiXmlElement& element, std::string* out);

private:
    ITamblin2* m_pTamblin = nullptr;  // not owned
    WBASELIB::WLock m_lock;
    std::string m_StreamOut;                    // reused text of the command being sent
    std::unique_ptr<RV_UINT8[]> m_pbOutBuffer;  // frame under construction
    std::unique_ptr<RV_UINT8[]> m_pbInBuffer;   // received text, NUL-terminated
    RV_INT32 m_nPackType = 0;                   // 1 = compression allowed
};
