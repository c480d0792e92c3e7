/*
 * Converts chat messages, their fonts and their proxy users to and from XML. Writing goes through
 * SetChatMsg, which adds the optional font and ends with SetChatProxyUser. Reading is split:
 * GetChatFont and GetChatProxyUser each fetch one optional part and report its absence, by null or
 * by false.
 */
#include "protocol/codec/ChatCodec.h"

#include <cstring>

#include "protocol/codec/CodecFields.h"

namespace meetingcore {

using codec::AddInt;
using codec::AddString;
using codec::ReadAttr;
using codec::ReadInt;

void SetChatMsg(TiXmlElement* e, const ChatMsgInfo& msg) {
    if (e == nullptr) return;
    AddInt(e, "SrcUserID", msg.src_user_id);
    AddInt(e, "DstUserID", msg.dst_user_id);
    AddInt(e, "Color", msg.color);
    AddString(e, "Text", msg.msg);
    // Without a font no "Font" element is written here, and GetChatFont gives null when that
    // element is missing.
    if (msg.font) {
        const LOGFONT& font = *msg.font;
        TiXmlElement* node = codec::AddChild(e, "Font");
        // The face name is terminated even when a caller filled all 32 bytes.
        node->SetAttribute("Name", std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE - 1)));
        node->SetAttribute("Width", static_cast<int>(font.lfWidth));
        node->SetAttribute("Height", static_cast<int>(font.lfHeight));
        node->SetAttribute("Weight", static_cast<int>(font.lfWeight));
        node->SetAttribute("Underline", font.lfUnderline);
        node->SetAttribute("StrikeOut", font.lfStrikeOut);
        node->SetAttribute("CharSet", font.lfCharSet);
        node->SetAttribute("Italic", font.lfItalic);
    }
    SetChatProxyUser(e, msg.src_real_user, msg.dst_real_user);
}

void SetChatProxyUser(TiXmlElement* e, const ChatProxyUser& src, const ChatProxyUser& dst) {
    // Only the source decides: a destination whose type or id is 0 is still written.
    if (e == nullptr || src.type == 0 || src.id == 0) return;
    AddInt(e, "SrcUserType", src.type);
    AddInt(e, "SrcLiveUserId", src.id);
    AddString(e, "SrcLiveUserName", src.display_name);
    AddInt(e, "DstUserType", dst.type);
    AddInt(e, "DstLiveUserId", dst.id);
}

std::shared_ptr<const LOGFONT> GetChatFont(TiXmlElement* e) {
    TiXmlElement* node = e != nullptr ? e->FirstChildElement("Font") : nullptr;
    const char* name = node != nullptr ? node->Attribute("Name") : nullptr;
    if (name == nullptr || *name == '\0') return nullptr;
    // Value-initialised, so the LOGFONT members that the XML does not carry are 0.
    auto font = std::make_shared<LOGFONT>();
    // strncpy adds no terminator when the name fills all 31 bytes, hence the next line; a 40-byte
    // name keeps its first 31.
    std::strncpy(font->lfFaceName, name, LF_FACESIZE - 1);
    font->lfFaceName[LF_FACESIZE - 1] = '\0';
    ReadAttr(node, "Width", &font->lfWidth, 0);
    ReadAttr(node, "Height", &font->lfHeight, 0);
    ReadAttr(node, "Weight", &font->lfWeight, 0);
    ReadAttr(node, "Underline", &font->lfUnderline, 0);
    ReadAttr(node, "StrikeOut", &font->lfStrikeOut, 0);
    ReadAttr(node, "CharSet", &font->lfCharSet, 0);
    ReadAttr(node, "Italic", &font->lfItalic, 0);
    return font;
}

bool GetChatProxyUser(TiXmlElement* e, ChatProxyUser* src, ChatProxyUser* dst) {
    if (e == nullptr || src == nullptr || dst == nullptr) return false;
    // Read into a local first, so that src stays unchanged when the name turns out empty.
    std::string name;
    codec::ReadString(e, "SrcLiveUserName", &name);
    if (name.empty()) return false;
    src->display_name = name;
    // From here both records are overwritten, except for dst's display_name, which
    // SetChatProxyUser does not write either.
    ReadInt(e, "SrcLiveUserId", &src->id, 0);
    ReadInt(e, "SrcUserType", &src->type, 0);
    ReadInt(e, "DstLiveUserId", &dst->id, 0);
    ReadInt(e, "DstUserType", &dst->type, 0);
    return true;
}

}  // namespace meetingcore
