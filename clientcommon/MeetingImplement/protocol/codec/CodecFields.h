#pragma once
// Field helpers shared by the record codecs: a field is a child element whose
// attribute "val" holds the value. Integers go out as signed 32-bit text, so
// a u32 above 0x7FFFFFFF is written negative and read back with its bits.
#include <tinyxml.h>

#include <string>

#include "CommonUtil/XMLUtil.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace meetingcore {
namespace codec {

// The value of child `name` into *out, or def when the child or its value is
// missing (a u8 keeps the low 8 bits). Returns whether the value was there.
template <typename T, typename D>
inline bool ReadInt(TiXmlElement* e, const char* name, T* out, const D& def) {
    return commonutil::XMLUtil::GetXmlFieldValue(e, name, out, def);
}

// The same for an attribute of e itself.
template <typename T, typename D>
inline bool ReadAttr(TiXmlElement* e, const char* attr, T* out, const D& def) {
    return commonutil::XMLUtil::GetXmlAttrValue(e, attr, out, def);
}

// Empty when the child or its value is missing.
inline void ReadString(TiXmlElement* e, const char* name, std::string* out) {
    commonutil::XMLUtil::GetXmlFieldToStringA(e, name, out);
}

// True when child `name` exists and carries "val".
inline bool HasValue(TiXmlElement* e, const char* name) {
    TiXmlElement* child = e != nullptr ? e->FirstChildElement(name) : nullptr;
    return child != nullptr && child->Attribute("val") != nullptr;
}

template <typename T>
inline void AddInt(TiXmlElement* e, const char* name, T value) {
    WXmlParser_AddFieldValue(e, name, static_cast<RV_INT32>(value));
}

inline void AddString(TiXmlElement* e, const char* name, const std::string& value) {
    WXmlParser_AddFieldValue(e, name, value.c_str());
}

// Appends an empty child `name` and returns it.
inline TiXmlElement* AddChild(TiXmlElement* e, const char* name) {
    TiXmlElement child(name);
    return e->InsertEndChild(child)->ToElement();
}

}  // namespace codec
}  // namespace meetingcore
