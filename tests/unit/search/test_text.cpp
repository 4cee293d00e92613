// Colour text and text-to-integer conversion.
#include "search/ColorText.h"
#include "search/IntText.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace huetap {
namespace {

// Checks conversion between colour values and text, and the strict parsing of 32-bit and 64-bit
// integers. ColorToString prefers an identifier and otherwise writes a dollar sign with eight
// hexadecimal digits, while StringToColor takes either form or a plain number. The two meet in the
// identifier table, where each entry must survive both directions. Text that cannot be converted
// raises EConvertError with the input quoted in its message, except in TryStrToInt, which returns
// false.
TEST(ColorToString, IdentifierFirstThenDollarForm) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "clBlack"},          {0xC0C0C0, "clSilver"},
        {0x808080, "clGray"},    {0x0000FF, "clRed"},
        {0xFF0000, "clBlue"},    {0xA4A0A0, "clMedGray"},
        {0x563412, "$00563412"}, {0xABCDEF, "$00ABCDEF"},
        {-1, "$FFFFFFFF"},       {0x1FFFFFFF, "clNone"},
        {INT_MIN, "$80000000"},  {static_cast<int32_t>(0xFF00000F), "clBtnFace"}};
    for (auto [value, text] : cases)
        EXPECT_EQ(ColorToString(value), text) << value;
}

TEST(ColorIdents, FiftyTwoDistinctValuesThatRoundTrip) {
    int count = 0;
    const ColorIdent* idents = ColorIdents(count);
    ASSERT_EQ(count, 52);
    // The set drops duplicates, so its size of 52 proves the values distinct. Two names sharing a
    // value could not both round-trip, since ColorToString returns one name per value.
    std::set<int32_t> values;
    for (int i = 0; i < count; ++i) {
        values.insert(idents[i].value);
        EXPECT_EQ(ColorToString(idents[i].value), idents[i].name);
        EXPECT_EQ(StringToColor(idents[i].name), idents[i].value);
    }
    EXPECT_EQ(values.size(), 52u);
    EXPECT_STREQ(idents[0].name, "clBlack");
    EXPECT_STREQ(idents[19].name, "clMedGray");
    EXPECT_STREQ(idents[51].name, "clWindowText");
}

// Red sits in the low byte, so clred is 0x0000FF and decimal 16711680, which is 0xFF0000, is blue.
// Eight hexadecimal digits fill the whole int32_t, which makes $FFFFFFFF -1.
TEST(StringToColor, IdentifiersIgnoreCaseAndNumbersAreRead) {
    const std::pair<const char*, int32_t> cases[] = {
        {"clBlack", 0},           {"CLBLACK", 0},
        {"clred", 0x0000FF},      {"16711680", 0xFF0000},
        {"$0000FF", 0x0000FF},    {"$FFFFFFFF", -1},
        {"$00563412", 0x563412},  {"clBtnFace", static_cast<int32_t>(0xFF00000F)},
        {"clDefault", 0x20000000}};
    for (auto [text, value] : cases)
        EXPECT_EQ(StringToColor(text), value) << text;
}

TEST(StringToColor, RejectsOtherText) {
    // An identifier must match in full: a longer word, an inner blank or a blank at either end is
    // refused, not trimmed.
    for (const char* text : {"", "12 ", "clBlackish", "clBlack ", " clBlack", "cl Black"}) {
        try {
            StringToColor(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

// The value is 64 bits wide so that the same row type serves both the StrToInt and the StrToInt64
// tables.
struct Good {
    const char* text;
    int64_t value;
};

// Leading blanks come first, then one optional sign, then an optional $, x or 0x prefix.
// Hexadecimal digits are taken as a 32-bit pattern, so $80000000 is INT_MIN, whereas decimal text
// must fit the signed range. Leading zeros do not count towards the width: $000000001 has nine
// digits and is 1.
TEST(StrToInt, ReadsDecimalAndHexadecimal) {
    const Good cases[] = {{"0", 0},
                          {"123", 123},
                          {"  42", 42},
                          {"+7", 7},
                          {"-7", -7},
                          {"007", 7},
                          {"2147483647", INT_MAX},
                          {"-2147483648", INT_MIN},
                          {"$FF", 255},
                          {"$ff", 255},
                          {"x10", 16},
                          {"X10", 16},
                          {"0x10", 16},
                          {"0X1a", 26},
                          {"$FFFFFFFF", -1},
                          {"$80000000", INT_MIN},
                          {"$000000001", 1},
                          {"-$10", -16},
                          {" -0x10", -16},
                          {"+$7FFFFFFF", INT_MAX}};
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        int32_t v = 0;
        EXPECT_TRUE(TryStrToInt(c.text, v)) << c.text;
    }
}

TEST(StrToInt64, ReadsTheWiderRange) {
    // $FFFFFFFF stays positive here, 4294967295, although StrToInt reads it as -1; the sign bit is
    // now the 64th.
    const Good cases[] = {{"9223372036854775807", LLONG_MAX},
                          {"-9223372036854775808", LLONG_MIN},
                          {"4294967296", 4294967296LL},
                          {"$FFFFFFFFFFFFFFFF", -1},
                          {"$FFFFFFFF", 0xFFFFFFFFLL},
                          {"$7FFFFFFFFFFFFFFF", LLONG_MAX},
                          {" 99", 99},
                          {"-0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt64(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsWithTheConversionMessage) {
    // The near misses matter most: one past either decimal limit, a 33-bit hexadecimal number, a
    // prefix or sign with no digits, a second sign, and a sign or blank after the prefix.
    const char* bad32[] = {"",    " ",   "12 ", "1 2",        "2147483648", "-2147483649", "$",
                           "0x",  "x",   "+",   "-",          "--1",        "$100000000",  "$G",
                           "abc", "1.0", "1e3", "4294967296", "0x-1",       "+-1",         "$ 1"};
    for (const char* text : bad32) {
        int32_t v = 5;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
        // A failed conversion must leave the caller's variable untouched.
        EXPECT_EQ(v, 5);
        EXPECT_THROW(StrToInt(text), EConvertError) << text;
    }
    const char* bad64[] = {
        "", "12 ", "9223372036854775808", "-9223372036854775809", "$10000000000000000", "0x"};
    for (const char* text : bad64)
        EXPECT_THROW(StrToInt64(text), EConvertError) << text;
    try {
        StrToInt("12 ");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12 ' is not a valid integer value");
        // The exception also carries the raw input, without quotes and with its trailing blank
        // kept.
        EXPECT_EQ(e.text(), "12 ");
    }
}

} // namespace
} // namespace huetap
