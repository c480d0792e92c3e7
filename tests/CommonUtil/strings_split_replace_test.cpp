/*
 * Pins the splitting and replacing helpers with tables of inputs, checking both the count returned
 * and the text left in the caller's output. Splitting keeps empty pieces and overwrites the
 * output, except that an empty text returns 0 and leaves the output as it was. ReplaceAll edits in
 * place and returns a count, whereas ReplaceString returns the new text and can match again where
 * a replacement has helped to form the old text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonUtil/StringUtil.h"

using namespace commonutil;

TEST(SplitStringTest, NarrowTable) {
    struct {
        const char* in;
        const char* sp;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a|b||c|", "|", {"a", "b", "", "c", ""}},
        {"abc", "|", {"abc"}},
        {"|", "|", {"", ""}},
        {"1920x1080", "x", {"1920", "1080"}},
        {"a, b", ", ", {"a", " b"}},  // a piece starts one character after
                                      // the separator's start
        {"k:v:w", ":", {"k", "v", "w"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The stale entry shows that old contents are dropped and not appended to.
        std::vector<std::string> out = {"stale"};
        EXPECT_EQ(c.pieces.size(), SplitString(std::string(c.in), std::string(c.sp), &out));
        EXPECT_EQ(c.pieces, out);
    }
}

TEST(SplitStringTest, WideFormAndUntouchedOutputs) {
    std::vector<std::wstring> out;
    EXPECT_EQ(3u, SplitString(std::wstring(L"\u4e2d;b;"), std::wstring(L";"), &out));
    EXPECT_EQ((std::vector<std::wstring>{L"\u4e2d", L"b", L""}), out);

    std::vector<std::string> narrow;
    EXPECT_EQ(2u, SplitString(std::string("a;b"), ";", &narrow));  // literal separator

    std::vector<std::wstring> kept = {L"keep"};
    EXPECT_EQ(0u, SplitString(std::wstring(), std::wstring(L";"), &kept));
    EXPECT_EQ(std::vector<std::wstring>{L"keep"}, kept);
    // A null output returns 0, even though the text itself would give two pieces.
    EXPECT_EQ(0u,
              SplitString(std::wstring(L"a;b"), std::wstring(L";"), static_cast<std::vector<std::wstring>*>(nullptr)));
}

TEST(ReplaceAllTest, Table) {
    struct {
        const char* text;
        const char* pattern;
        const char* with;
        int count;
        const char* result;
    } cases[] = {
        {"aaa", "a", "aa", 3, "aaaaaa"}, {"a.b.c", ".", "/", 2, "a/b/c"}, {"abcabc", "abc", "", 2, ""},
        {"none", "x", "y", 0, "none"},   {"abc", "", "x", 0, "abc"},      {"", "a", "b", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string s = c.text;
        // Inserted text is not searched again: aaa with a replaced by aa counts 3 and ends at six
        // letters. An empty pattern matches nothing.
        EXPECT_EQ(c.count, ReplaceAll(&s, c.pattern, c.with));
        EXPECT_EQ(c.result, s);
    }
}

TEST(ReplaceStringTest, Table) {
    struct {
        const char* src;
        const char* oldText;
        const char* newText;
        const char* result;
    } cases[] = {
        {"abb", "ab", "a", "a"},  // the second ab is formed by the replacement
        {"hello", "xyz", "q", "hello"},
        {"ab", "abcdef", "q", "ab"},  // old longer than the text
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        // Fault: a shorter new text at the start wrapped the unsigned search
        // position and left the later occurrences in place.
        {"ababab", "ab", "", ""},
        {"xyzxyz", "xyz", "", ""},
        {"abcabc", "abc", "a", "aa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.src) + " / " + c.oldText + " -> " + c.newText);
        // For abb with ab replaced by a, the first step gives ab, which matches again and becomes
        // a. A growing replacement does not feed itself, so aaa still ends at six letters.
        EXPECT_EQ(c.result, ReplaceString(c.src, c.oldText, c.newText));
    }
}

// A null new text is not a deletion, as an empty one is: the source comes back unchanged.
TEST(ReplaceStringTest, NullArgumentsGiveTheSourceOrEmpty) {
    EXPECT_EQ("", ReplaceString(nullptr, "a", "b"));
    EXPECT_EQ("abc", ReplaceString("abc", nullptr, "b"));
    EXPECT_EQ("abc", ReplaceString("abc", "a", nullptr));
}
