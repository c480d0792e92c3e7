/*
 * Exercises the TiXml value helpers, which store typed values as the text of named child elements
 * and read them back. The first test serializes a tree and parses it again before reading, so
 * escaping and UTF-8 conversion are covered too. The others work directly on a built or parsed
 * tree to pin down buffer limits, absent elements, replacement and rejected input. Each test owns
 * its own tree, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "XmlTestUtil.h"
#include "xmlprotocolparser/TiXmlValue.h"

using namespace WBASELIB;

namespace {

using xmltest::kGuid;
using xmltest::Print;

}  // namespace

TEST(ElementTextTest, TypedValuesRoundTrip) {
    TiXmlElement root("Config");
    TiXmlAddElementValue(&root, "Port", -1234);
    TiXmlAddElementValue(&root, "Scale", 1.23456);
    TiXmlAddElementValue(&root, "Id", kGuid);
    TiXmlAddElementValue(&root, "Name", L"\u4e2d\u6587 \U0001F600");
    TiXmlAddElementValue(&root, "Plain", "a&b<c>");

    TiXmlDocument doc;
    std::string text = Print(root);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(doc.Error()) << text;
    TiXmlElement* e = doc.RootElement();

    RV_INT32 port = 0;
    EXPECT_STREQ("-1234", TiXmlGetElementValue(e, "Port", port));
    EXPECT_EQ(-1234, port);
    double scale = 0;
    // Doubles are written with three decimals, so 1.23456 comes back as 1.235 and the comparison
    // must use the rounded value.
    EXPECT_STREQ("1.235", TiXmlGetElementValue(e, "Scale", scale));
    EXPECT_DOUBLE_EQ(1.235, scale);
    _GUID g = {};
    EXPECT_NE(nullptr, TiXmlGetElementValue(e, "Id", g));
    EXPECT_EQ(kGuid, g);
    wchar_t wide[16];
    EXPECT_NE(nullptr, TiXmlGetElementValue(e, "Name", wide, 16));
    EXPECT_STREQ(L"\u4e2d\u6587 \U0001F600", wide);
    EXPECT_STREQ("a&b<c>", TiXmlGetValue(e, "Plain"));
}

TEST(ElementTextTest, CopiesAreBoundedAndTerminated) {
    TiXmlElement root("Config");
    std::string longText(300, 'q');
    TiXmlAddValue(&root, "Long", longText.c_str());
    char buf[256];
    // Filling the buffer with 'z' exposes a missing terminator: 300 characters must be cut to 255
    // plus the null.
    std::memset(buf, 'z', sizeof(buf));
    EXPECT_NE(nullptr, TiXmlGetElementValue(&root, "Long", buf, sizeof(buf)));
    EXPECT_EQ(std::string(255, 'q'), std::string(buf));
    char exact[301];
    // Unlike TiXmlGetElementValue above, this overload refuses to truncate: 300 characters need
    // 301 bytes, so a size of 300 yields null.
    EXPECT_EQ(nullptr, TiXmlGetValue(&root, "Long", exact, 300));
    EXPECT_NE(nullptr, TiXmlGetValue(&root, "Long", exact, 301));
    EXPECT_EQ(longText, exact);
    wchar_t wide[300];
    // The wide overload also returns null instead of a shortened copy.
    EXPECT_EQ(nullptr, TiXmlGetElementValue(&root, "Long", wide, 300));
}

TEST(ElementTextTest, MissingAndEmptyElements) {
    TiXmlDocument doc;
    doc.Parse("<Config><Empty/><A>1</A><B>x</B><A>2</A></Config>");
    TiXmlElement* root = doc.RootElement();
    EXPECT_EQ(nullptr, TiXmlGetValue(root, "Missing"));
    EXPECT_EQ(nullptr, TiXmlGetValue(root, "Empty"));
    RV_INT32 v = 99;
    EXPECT_EQ(nullptr, TiXmlGetElementValue(root, "Missing", v));
    // A failed read leaves the caller's default in place.
    EXPECT_EQ(99, v);
    TiXmlElement* first = root->FirstChildElement("A");
    // The search starts after the given element and skips B, so it finds "2"; from the last A it
    // finds nothing.
    EXPECT_STREQ("2", TiXmlGetNextValue(first, "A"));
    EXPECT_EQ(nullptr, TiXmlGetNextValue(first->NextSiblingElement("A"), "A"));
    EXPECT_EQ(nullptr, TiXmlGetValue(nullptr, "A"));
}

TEST(ElementTextTest, SetReplacesTextOrAppendsIt) {
    TiXmlDocument doc;
    doc.Parse("<Config><Name/><Title>old</Title></Config>");
    TiXmlElement* root = doc.RootElement();
    TiXmlSetValue(root, "Name", "filled");
    TiXmlSetValue(root, "Title", "new");
    TiXmlSetElementValue(root, "Count", 5);
    // The second call must overwrite the Count that the first one appended, not add a duplicate.
    TiXmlSetElementValue(root, "Count", 6);
    EXPECT_EQ("<Config><Name>filled</Name><Title>new</Title><Count>6</Count></Config>", Print(*root));
}

TEST(ElementTextTest, NullArgumentsChangeNothing) {
    TiXmlElement root("Config");
    TiXmlAddValue(nullptr, "A", "x");
    TiXmlAddValue(&root, nullptr, "x");
    TiXmlAddValue(&root, "A", nullptr);
    TiXmlSetElementValue(&root, "A", static_cast<const wchar_t*>(nullptr));
    TiXmlAddElementValue(&root, "Huge", 1e300);  // "%.3f" longer than 255 characters
    std::wstring longWide(1024, L'w');
    TiXmlAddElementValue(&root, "LongWide", longWide.c_str());
    // Rejected values must not leave even an empty element behind.
    EXPECT_EQ(nullptr, root.FirstChild());
}
