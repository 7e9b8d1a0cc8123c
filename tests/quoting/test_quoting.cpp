// How messages quote texts: escaped for a terminal, whole or cut by one rule.
#include "quoting/Quoting.h"
#include "tests/support/Fixtures.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>

using namespace quoting;

namespace {

// Bytes from files reach a terminal escaped, and long texts are cut.
struct EscapedForTheTerminalRow {
    std::string name;
    std::string bytes;
    std::string shown;
};

std::vector<EscapedForTheTerminalRow> escapedForTheTerminal_rows() {
    std::vector<EscapedForTheTerminalRow> rows;
    // Even plain text comes back inside double quotes; the rows below show which bytes get
    // rewritten.
    rows.push_back({"plain", std::string("Big league bat"), "\"Big league bat\""});
    rows.push_back({"UTF-8 letters", std::string("Störe ü"), "\"Störe ü\""});
    // ESC (0x1b) becomes the octal escape \033, so no raw control byte reaches the terminal.
    rows.push_back({"escape sequence", std::string("\x1b[31mred"), "\"\\033[31mred\""});
    // The source splits "\0" from "7" because "\07" would be one octal character, and the length 2
    // keeps a NUL that a C string would end at; the expected \0007 shows the NUL always takes
    // three octal digits, so the 7 reads as its own character.
    rows.push_back({"NUL before a digit",
                    std::string("\0"
                                "7",
                                2),
                    "\"\\0007\""});
    // Tab keeps its short form \t, while NUL and DEL take three-digit octal.
    rows.push_back({"NUL, tab, DEL", std::string("a\0\t\x7f", 4), "\"a\\000\\t\\177\""});
    rows.push_back({"quote and backslash", std::string("\"\\"), "\"\"\\\\\""});
    // Bytes that form no valid UTF-8 sequence are each shown as \x with two upper-case hex digits.
    rows.push_back({"invalid UTF-8", std::string("\x80\xff\xC3"), "\"\\x80\\xFF\\xC3\""});
    // In this row and the three after it, a lead byte is followed by continuation bytes, yet each
    // byte is still escaped on its own.
    rows.push_back({"a C1 control", std::string("\xC2\x9B"), "\"\\xC2\\x9B\""});
    rows.push_back({"an overlong form", std::string("\xC0\xAF"), "\"\\xC0\\xAF\""});
    rows.push_back({"a surrogate's bytes", std::string("\xED\xA0\x80"), "\"\\xED\\xA0\\x80\""});
    rows.push_back({"past U+10FFFF", std::string("\xF4\x90\x80\x80"), "\"\\xF4\\x90\\x80\\x80\""});
    rows.push_back({"line ends", std::string("a\nb\rc"), "\"a\\nb\\rc\""});
    rows.push_back({"a right-to-left override", std::string("evil\xE2\x80\xAEtxt.smc"),
                    "\"evil\\u202Etxt.smc\""});
    rows.push_back({"an isolate, a zero-width space, a byte order mark",
                    std::string("a\xE2\x81\xA6"
                                "b\xE2\x80\x8B"
                                "c\xEF\xBB\xBF"),
                    "\"a\\u2066b\\u200Bc\\uFEFF\""});
    // The expected text spells the same two letters with universal character names, so these bytes
    // pass through unchanged.
    rows.push_back(
        {"letters beside them stay", std::string("\xD7\xA9\xD7\x9C"), "\"\u05E9\u05DC\""});
    // 41 characters are cut to the first 40, then an ellipsis inside the quotes and the full
    // length after them; the 40-character row below stays whole.
    rows.push_back({"41 characters", std::string(41, 'x'),
                    "\"" + std::string(40, 'x') + "…\" (a text of 41 characters)"});
    rows.push_back({"40 characters", std::string(40, 'x'), "\"" + std::string(40, 'x') + "\""});
    return rows;
}

TEST_CASE("escapedForTheTerminal") {
    for (const EscapedForTheTerminalRow& row : escapedForTheTerminal_rows()) {
        INFO(row.name);
        const std::string bytes = row.bytes;
        const std::string shown = row.shown;
        REQUIRE_EQ(quotedForTerminal(bytes), shown);
    }
}

// Every format character that reorders or hides text is escaped, at both ends of
// each range of them; the characters just outside each range are shown.
TEST_CASE("everyHidingCharacterIsEscaped") {
    // Each range is listed by its first and last code point; a range of one appears once.
    const char32_t hiding[] = {0x00AD, 0x061C, 0x180E, 0x200B, 0x200F,
                               0x2028, 0x202E, 0x2060, 0x206F, 0xFEFF};
    // Each neighbour sits one below or one above a hiding range; for example, 0x200A and 0x2010
    // bracket 0x200B to 0x200F.
    const char32_t shown[] = {0x00AC, 0x00AE, 0x061B, 0x061D, 0x180D, 0x180F, 0x200A,
                              0x2010, 0x2027, 0x202F, 0x205F, 0x2070, 0xFEFE, 0xFF00};
    // UTF-8 by hand, two or three bytes.
    const auto utf8 = [](char32_t code) {
        std::string bytes;
        // Every code point here lies between 0x80 and 0xFFFF, so two or three bytes suffice; for
        // 0x00AD the lead is 0xC0|2 = 0xC2 and the last byte is 0x80|0x2D = 0xAD.
        if (code < 0x800) {
            bytes += char(0xC0 | (code >> 6));
        } else {
            // For 0x200B the lead is 0xE0|0x2 = 0xE2, the middle 0x80|(0x80&0x3F) = 0x80 and the
            // last 0x80|0x0B = 0x8B, the same bytes as the zero-width space in the rows above.
            bytes += char(0xE0 | (code >> 12));
            bytes += char(0x80 | ((code >> 6) & 0x3F));
        }
        return bytes + char(0x80 | (code & 0x3F));
    };
    for (const char32_t code : hiding)
        REQUIRE_EQ(escaped(utf8(code)), fixtures::rowName("\\u%04X", unsigned(code)));
    for (const char32_t code : shown)
        REQUIRE_EQ(escaped(utf8(code)), utf8(code));
}

// A window and a terminal cut a long text by the same rule, at a character's
// edge, and escape it alike; a file name is quoted whole.
struct QuotedByOneRuleRow {
    std::string name;
    std::string bytes;
    bool cut;
    std::string window;
    std::string terminal;
};

std::vector<QuotedByOneRuleRow> quotedByOneRule_rows() {
    std::vector<QuotedByOneRuleRow> rows;
    const std::string cutX = "\"" + std::string(40, 'x') + "…\" (a text of 41 characters)";
    rows.push_back({"41 letters", std::string(41, 'x'), true, cutX, cutX});
    // 41 of these two-byte letters take 82 bytes but count as 41 characters.
    const auto eAcute = [](int count) {
        std::string letters;
        for (int i = 0; i < count; ++i)
            letters += "\u00E9";
        return letters;
    };
    // The cut keeps 40 whole letters, 80 bytes, and the note counts characters, so a cut never
    // splits a letter.
    const std::string cutE = "\"" + eAcute(40) + "…\" (a text of 41 characters)";
    rows.push_back({"41 two-byte letters", eAcute(41), true, cutE, cutE});
    const std::string whole = "\"" + std::string(60, 'x') + "\"";
    // With Length::Whole even 60 characters are quoted in full.
    rows.push_back({"a long file name, whole", std::string(60, 'x'), false, whole, whole});
    // Marked Cut, these texts are too short to be cut and are only escaped, the same way in a
    // window as on a terminal.
    rows.push_back({"a control byte", std::string("a\x1b"), true, "\"a\\033\"", "\"a\\033\""});
    rows.push_back({"a NUL", std::string("a\0b", 3), true, "\"a\\000b\"", "\"a\\000b\""});
    rows.push_back({"a right-to-left override", "x\u202Etxt.exe", false, "\"x\\u202Etxt.exe\"",
                    "\"x\\u202Etxt.exe\""});
    return rows;
}

TEST_CASE("quotedByOneRule") {
    for (const QuotedByOneRuleRow& row : quotedByOneRule_rows()) {
        INFO(row.name);
        const std::string bytes = row.bytes;
        const bool cut = row.cut;
        const std::string window = row.window;
        const std::string terminal = row.terminal;
        const std::string_view text(bytes);
        const Length length = cut ? Length::Cut : Length::Whole;
        REQUIRE_EQ(quotedForWindow(text, length), window);
        REQUIRE_EQ(quotedForTerminal(text, length), terminal);
    }
}

} // namespace
