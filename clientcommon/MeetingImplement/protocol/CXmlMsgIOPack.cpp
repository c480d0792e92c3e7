/*
 * Turns XML commands into byte frames for the transport and received frames back into XML. A frame
 * is one type byte followed by the text, either plain or compressed with zlib. Output prints,
 * packs and sends a command; Input unpacks a frame and parses it. Both directions work in buffers
 * reused from call to call under one lock, so a returned frame or text pointer holds only until
 * the next call in that direction or Release. Init with pack type 1 has to come first, since only
 * that allocates the buffers.
 */
#include "CXmlMsgIOPack.h"

#include <zlib.h>

#include <cstring>

#include "frameworksdk/CVCLogUtil.h"
#include "tamblin/ITamblin2.h"
#include "tinyxml.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace {

// TinyXML's printer in stream mode, writing into a caller's reused string
// instead of a printer's own buffer.
class CompactPrinter : public TiXmlVisitor {
public:
    explicit CompactPrinter(std::string* out) : m_out(out) {}

    // Leaves the tag open for VisitExit when there are children, and closes it at once when there
    // are none. Returning true lets the walk go on into the children.
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* attribute) override {
        *m_out += '<';
        *m_out += element.Value();
        for (; attribute; attribute = attribute->Next()) {
            *m_out += ' ';
            // With a null FILE the text goes to the string alone; Print also quotes and escapes
            // the value.
            attribute->Print(nullptr, 0, m_out);
        }
        const TiXmlNode* first = element.FirstChild();
        if (!first) {
            *m_out += " />";
        } else {
            *m_out += '>';
            m_simple_text = first->ToText() && element.LastChild() == first && !first->ToText()->CDATA();
        }
        return true;
    }

    bool VisitExit(const TiXmlElement& element) override {
        // VisitEnter has already closed an element without children, so an end tag here would be
        // one too many.
        if (!element.FirstChild()) return true;
        m_simple_text = false;
        *m_out += "</";
        *m_out += element.Value();
        *m_out += '>';
        return true;
    }

    // CDATA goes out raw because its markers already shield it; other text must be escaped, or a
    // stray angle bracket or ampersand would break the XML.
    bool Visit(const TiXmlText& text) override {
        if (text.CDATA()) {
            *m_out += "<![CDATA[";
            *m_out += text.Value();
            *m_out += "]]>";
        } else {
            TiXmlBase::EncodeString(text.ValueTStr(), m_out);
        }
        return true;
    }

    bool Visit(const TiXmlComment& comment) override {
        *m_out += "<!--";
        *m_out += comment.Value();
        *m_out += "-->";
        return true;
    }

    bool Visit(const TiXmlUnknown& unknown) override {
        *m_out += '<';
        *m_out += unknown.Value();
        *m_out += '>';
        return true;
    }

    bool Visit(const TiXmlDeclaration& declaration) override {
        declaration.Print(nullptr, 0, m_out);
        return true;
    }

private:
    std::string* m_out;
    bool m_simple_text = false;
};

}  // namespace

CXmlMsgIOPack::CXmlMsgIOPack() = default;

CXmlMsgIOPack::~CXmlMsgIOPack() { Release(); }

// May be called again: existing buffers are kept and cleared instead of being allocated anew.
bool CXmlMsgIOPack::Init(ITamblin2* transport, int pack_type) {
    if (!transport) return false;
    WBASELIB::WAutoLock guard(&m_lock);
    m_pTamblin = transport;
    m_StreamOut.reserve(XML_PACK_BUFFER);
    if (pack_type == 1) {
        if (!m_pbOutBuffer) m_pbOutBuffer.reset(new RV_UINT8[XML_PACK_BUFFER]);
        if (!m_pbInBuffer) m_pbInBuffer.reset(new RV_UINT8[XML_PACK_BUFFER]);
        std::memset(m_pbOutBuffer.get(), 0, XML_PACK_BUFFER);
        std::memset(m_pbInBuffer.get(), 0, XML_PACK_BUFFER);
        m_nPackType = 1;
    }
    return true;
}

// The transport pointer stays, but without buffers Pack and UnPack return false until the next
// Init.
void CXmlMsgIOPack::Release() {
    WBASELIB::WAutoLock guard(&m_lock);
    m_pbOutBuffer.reset();
    m_pbInBuffer.reset();
}

// The length check bounds the plain copy below. On success the frame points into the out buffer
// and is one byte longer than its body, so a plain text of 10 bytes gives a frame of 11.
bool CXmlMsgIOPack::Pack(const RV_UINT8* text, RV_UINT32 length, RV_UINT8*& frame, RV_UINT32& frame_length) {
    WBASELIB::WAutoLock guard(&m_lock);
    if (!text || !m_pbOutBuffer) return false;
    if (length > XML_PACK_MAX_TEXT) {
        CVC_LOG_A("CXmlMsgIOPack::Pack text too long:%u.\n", length);
        return false;
    }
    RV_UINT8* out = m_pbOutBuffer.get();
    if (m_nPackType == 1 && length > XML_PACK_COMPRESS_ABOVE) {
        // Goes in as the room for the body and comes back as the compressed size; compress fails
        // if the result does not fit, and the text then goes plain.
        uLongf packed = XML_PACK_MAX_BODY;
        if (compress(out + 1, &packed, text, length) == Z_OK) {
            out[0] = XML_PACK_ZLIB;
            frame = out;
            frame_length = static_cast<RV_UINT32>(packed) + 1;
            return true;
        }
    }
    // Short texts, and texts that do not shrink into a body, go plain.
    out[0] = XML_PACK_PLAIN;
    std::memcpy(out + 1, text, length);
    frame = out;
    frame_length = length + 1;
    return true;
}

// The lock is taken again in the inner Pack, so it has to be re-entrant for the same thread. The
// string must be cleared first because PrintCompact appends.
bool CXmlMsgIOPack::Pack(TiXmlElement& cmd, RV_UINT8*& frame, RV_UINT32& frame_length) {
    WBASELIB::WAutoLock guard(&m_lock);
    m_StreamOut.clear();
    PrintCompact(cmd, &m_StreamOut);
    return Pack(reinterpret_cast<const RV_UINT8*>(m_StreamOut.data()), static_cast<RV_UINT32>(m_StreamOut.size()),
                frame, frame_length);
}

// A usable frame has the type byte and at least one byte of body. The text handed back lies in the
// in buffer and ends with a zero that text_length does not count.
bool CXmlMsgIOPack::UnPack(const RV_UINT8* data, RV_UINT32 length, RV_UINT8*& text, RV_UINT32& text_length) {
    WBASELIB::WAutoLock guard(&m_lock);
    if (!data || length <= 1) {
        CVC_LOG_A("CXmlMsgIOPack::UnPack frame too short, length:%u.\n", length);
        return false;
    }
    RV_UINT8* in = m_pbInBuffer.get();
    const RV_UINT32 body = length - 1;
    if (data[0] == XML_PACK_ZLIB && in) {
        uLongf unpacked = XML_PACK_BUFFER;
        int rc = uncompress(in, &unpacked, data + 1, body);
        if (rc != Z_OK) {
            CVC_LOG_A("CXmlMsgIOPack::UnPack zlib error:%d, length:%u.\n", rc, length);
            return false;
        }
        // Checked before the terminator is written: a text that filled the whole buffer would put
        // the zero one byte past its end.
        if (unpacked > XML_PACK_MAX_TEXT) {
            CVC_LOG_A("CXmlMsgIOPack::UnPack text too long:%lu.\n", static_cast<unsigned long>(unpacked));
            return false;
        }
        in[unpacked] = 0;
        text = in;
        text_length = static_cast<RV_UINT32>(unpacked);
        return true;
    }
    if (data[0] == XML_PACK_PLAIN && in) {
        if (body > XML_PACK_MAX_TEXT) {
            CVC_LOG_A("CXmlMsgIOPack::UnPack body too long:%u.\n", body);
            return false;
        }
        std::memcpy(in, data + 1, body);
        in[body] = 0;
        text = in;
        text_length = body;
        return true;
    }
    // A known type also ends up here when there is no in buffer.
    CVC_LOG_A("CXmlMsgIOPack::UnPack unknown pack type:%u, length:%u.\n", static_cast<unsigned>(data[0]), length);
    return false;
}

// The lock is held through Send because the frame lies in the shared out buffer, which another
// thread's Pack would overwrite.
HRESULT CXmlMsgIOPack::Output(TiXmlElement& cmd, RV_UINT16 session_id) {
    WBASELIB::WAutoLock guard(&m_lock);
    RV_UINT8* frame = nullptr;
    RV_UINT32 frame_length = 0;
    if (!m_pTamblin || !Pack(cmd, frame, frame_length)) return E_FAIL;
    return m_pTamblin->Send(session_id, frame, frame_length);
}

// Holds the lock until the parser has read the text, which lies in the shared in buffer.
bool CXmlMsgIOPack::Input(const RV_UINT8* data, RV_UINT32 length, TiXmlElement& cmd) {
    WBASELIB::WAutoLock guard(&m_lock);
    RV_UINT8* text = nullptr;
    RV_UINT32 text_length = 0;
    if (!UnPack(data, length, text, text_length)) return false;
    return WXmlParser_LoadCommand(cmd, reinterpret_cast<const char*>(text), static_cast<RV_INT32>(text_length)) !=
           nullptr;
}

// Accept walks the tree depth first, calling VisitEnter before an element's children and VisitExit
// after them.
void CXmlMsgIOPack::PrintCompact(const TiXmlElement& element, std::string* out) {
    if (!out) return;
    CompactPrinter printer(out);
    element.Accept(&printer);
}
