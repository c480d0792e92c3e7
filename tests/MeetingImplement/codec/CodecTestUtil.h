#pragma once
// What the codec tests share: an element parsed from text and an element
// printed as one line.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace codectest {

// The root element of the text; the document lives as long as the result.
class Xml {
public:
    explicit Xml(const std::string& text) {
        doc_.Parse(text.c_str());
        EXPECT_FALSE(doc_.Error()) << doc_.ErrorDesc() << " in " << text;
    }
    TiXmlElement* root() { return doc_.RootElement(); }

private:
    TiXmlDocument doc_;
};

inline std::string Print(const TiXmlElement& e) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.CStr();
}

}  // namespace codectest
