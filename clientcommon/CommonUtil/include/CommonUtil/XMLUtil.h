#pragma once
// Typed readers of protocol-command fields ("val" of a child element) and of
// an element's own attributes.
#include <tinyxml.h>

#include <string>

#include "xmlprotocolparser/WXmlParser.h"

namespace commonutil {

class XMLUtil {
public:
    // Decimal "val" of the first child `field` (leading blanks and a sign
    // allowed, low 32 bits kept, converted to T as a plain integer). Missing
    // element, child or value: *out = def and false.
    template <typename T, typename D>
    static bool GetXmlFieldValue(TiXmlElement* element, const char* field, T* out, const D& def) {
        if (out == nullptr) return false;
        RV_INT32 value = 0;
        if (element != nullptr && WXmlParser_GetFieldValue(element, field, value) != nullptr) {
            *out = static_cast<T>(value);
            return true;
        }
        *out = static_cast<T>(def);
        return false;
    }

    // The same for the attribute `attr` of element itself; a null element
    // counts as a missing attribute.
    template <typename T, typename D>
    static bool GetXmlAttrValue(TiXmlElement* element, const char* attr, T* out, const D& def) {
        if (out == nullptr) return false;
        *out = static_cast<T>(def);
        if (element == nullptr || attr == nullptr) return false;
        const char* text = element->Attribute(attr);
        if (text == nullptr) return false;
        *out = static_cast<T>(WBASELIB::XmlTextToInt32(text));
        return true;
    }

    // out cleared, then given the value; true when it is not empty.
    static bool GetXmlFieldToStringA(TiXmlElement* element, const char* field, std::string* out);
    // true when the value was found and is shorter than size.
    static bool GetXmlFieldToStringA(TiXmlElement* element, const char* field, char* out, unsigned size);
    // out cleared, then given the wide form; true when it is not empty.
    static bool GetXmlFieldToStringW(TiXmlElement* element, const char* field, std::wstring* out);
    // true when the wide form of a non-empty value fitted into size characters.
    static bool GetXmlFieldToStringW(TiXmlElement* element, const char* field, wchar_t* out, unsigned size);

    static bool GetXmlAttrToStringA(TiXmlElement* element, const char* attr, std::string* out);
    static bool GetXmlAttrToStringA(TiXmlElement* element, const char* attr, char* out, unsigned size);
    static bool GetXmlAttrToStringW(TiXmlElement* element, const char* attr, std::wstring* out);
    static bool GetXmlAttrToStringW(TiXmlElement* element, const char* attr, wchar_t* out, unsigned size);
};

}  // namespace commonutil
