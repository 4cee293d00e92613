/*
 * Converts colour values to text and back through one table of names, with a number as the
 * fallback in both directions. ColorToString looks the value up and otherwise writes hexadecimal;
 * StringToColor looks the name up and otherwise hands the text to StrToInt, whose EConvertError
 * passes to the caller. The eight digits written are read back as a 32-bit pattern, so values with
 * the top bit set survive the round trip.
 */
#include "ColorText.h"

#include "IntText.h"

#include <cstdio>
#include <iterator>

namespace huetap {

namespace {

// Puts the index under a high byte of FF, so the result is negative as int32_t: sys(15) is
// $FF00000F, or -16777201.
constexpr int32_t sys(int32_t index) {
    return static_cast<int32_t>(0xFF000000u) + index;
}

// Each value occurs once, so a name turned into a value comes back as the same name. With a
// repeated value, ColorToString would return only the earlier name.
const ColorIdent kIdents[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", sys(10)},
    {"clActiveCaption", sys(2)},
    {"clAppWorkSpace", sys(12)},
    {"clBackground", sys(1)},
    {"clBtnFace", sys(15)},
    {"clBtnHighlight", sys(20)},
    {"clBtnShadow", sys(16)},
    {"clBtnText", sys(18)},
    {"clCaptionText", sys(9)},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)},
    {"clGrayText", sys(17)},
    {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)},
    {"clHotLight", sys(26)},
    {"clInactiveBorder", sys(11)},
    {"clInactiveCaption", sys(3)},
    {"clInactiveCaptionText", sys(19)},
    {"clInfoBk", sys(24)},
    {"clInfoText", sys(23)},
    {"clMenu", sys(4)},
    {"clMenuBar", sys(30)},
    {"clMenuHighlight", sys(29)},
    {"clMenuText", sys(7)},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", sys(0)},
    {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)},
    {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)},
    {"clWindowText", sys(8)},
};

// Identifiers compare without regard to the case of ASCII letters only.
bool sameIdent(const char* ident, const std::string& text) {
    size_t i = 0;
    for (; ident[i] != '\0'; ++i) {
        if (i >= text.size())
            return false;
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(ident[i]) != lower(text[i]))
            return false;
    }
    // Rejects text that goes on after the identifier: "clMenuBar" agrees with "clMenu" for six
    // characters, but 6 is not 9.
    return i == text.size();
}

} // namespace

const ColorIdent* ColorIdents(int& count) {
    count = static_cast<int>(std::size(kIdents));
    return kIdents;
}

std::string ColorToString(int32_t color) {
    for (const auto& ident : kIdents)
        if (ident.value == color)
            return ident.name;
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<uint32_t>(color));
    return text;
}

int32_t StringToColor(const std::string& text) {
    for (const auto& ident : kIdents)
        if (sameIdent(ident.name, text))
            return ident.value;
    // Leading spaces are accepted only here, before a number; " clRed" matches no name and throws,
    // as does empty text.
    return StrToInt(text);
}

} // namespace huetap
