#pragma once
// Field helpers shared by the command writers and readers. A field is a child
// element whose attribute "val" holds the value; a group is a plain child
// element; a sub-message is a child "msg" whose attribute "id" is its number.
// Integers of every width travel as signed 32-bit decimal text, so a u32 from
// 2147483648 up is written negative and read back with the same bits.
#include <tinyxml.h>

#include <string>

#include "protocol/codec/CodecFields.h"
#include "wbaselib/WGuidUtil.h"
#include "wbaselib/guiddef.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace meetingcore {
namespace cmdfield {

using codec::AddInt;   // any integer or unscoped enum, as signed 32-bit text
using codec::ReadInt;  // *out = def and false when the field or its value is missing
inline void AddText(TiXmlElement* e, const char* name, const std::string& value) { codec::AddString(e, name, value); }

// Lowercase braced 38-character text.
inline void AddGuid(TiXmlElement* e, const char* name, const GUID& value) { WXmlParser_AddFieldValue(e, name, value); }

// A new empty child element.
inline TiXmlElement* AddGroup(TiXmlElement* e, const char* name) { return codec::AddChild(e, name); }

// A new child "msg" with attribute "id".
inline TiXmlElement* AddSubMsg(TiXmlElement* e, RV_UINT16 id) {
    TiXmlElement* msg = AddGroup(e, "msg");
    if (msg) msg->SetAttribute("id", id);
    return msg;
}

// Sets the command's id (and "ver" when given); false for a null element.
inline bool SetCommand(TiXmlElement* cmd, RV_UINT16 id, const char* version = nullptr) {
    if (!cmd) return false;
    WXmlParser_SetCommand(cmd, id);
    if (version) WXmlParser_SetVersion(cmd, version);
    return true;
}

// Integer attribute of e itself.
template <class T, class D>
inline bool ReadAttrInt(TiXmlElement* e, const char* name, T* out, const D& def) {
    return codec::ReadAttr(e, name, out, def);
}

// The "val" text of field name, null when the field or its value is missing.
inline const char* FieldText(TiXmlElement* e, const char* name) {
    if (!e || !name) return nullptr;
    return WXmlParser_GetFieldValue(e, name, static_cast<CHAR*>(nullptr), 0);
}

inline bool HasField(TiXmlElement* e, const char* name) { return codec::HasValue(e, name); }

// Text field into *out (empty when missing); true when present, even empty.
inline bool ReadText(TiXmlElement* e, const char* name, std::string* out) {
    const char* text = FieldText(e, name);
    out->assign(text ? text : "");
    return text != nullptr;
}

// Text field; true only when present and not empty.
inline bool ReadNonEmpty(TiXmlElement* e, const char* name, std::string* out) {
    return ReadText(e, name, out) && !out->empty();
}

// GUID field: stored when it is a well-formed GUID (any case); true when the
// text is present and not empty, whatever its form.
inline bool ReadGuid(TiXmlElement* e, const char* name, GUID* out) {
    const char* text = FieldText(e, name);
    if (!text || !*text) return false;
    GUID parsed = GUID_NULL;
    if (WBASELIB::GUIDFromString(text, &parsed) == S_OK) *out = parsed;
    return true;
}

// Text attribute of e itself; true when present.
inline bool ReadAttrText(TiXmlElement* e, const char* name, std::string* out) {
    const char* text = e ? e->Attribute(name) : nullptr;
    out->assign(text ? text : "");
    return text != nullptr;
}

}  // namespace cmdfield
}  // namespace meetingcore
