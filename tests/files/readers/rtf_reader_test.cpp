#include "files/readers/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// A formatted-text box as the rich-edit control of older versions wrote it.
const std::string OldBox =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs20 Pump \\b inlet\\b0 :\\tab #1T1 \\par\r\n"
    "\\pard\\qc\\cf1\\i\\f1\\fs28 caf\\'e9 \\'80 \\u8486?x\\cf2\\ul done\\ulnone\\i0\\par\r\n"
    "}\r\n";

TEST(RtfReader, ReadsTheFormatsOfOlderBoxes) {
  std::string html;
  ASSERT_TRUE(RtfToHtml(OldBox, html));
  // Paragraphs with their alignment; the text of the first with its font, size and bold run.
  EXPECT_NE(html.find("<p style=\"margin:0; white-space:pre-wrap;\"><span style=\"font-family:'Arial'; "
                      "font-size:10pt; font-weight:400\">Pump </span><span style=\"font-family:'Arial'; "
                      "font-size:10pt; font-weight:700\">inlet</span>"),
            std::string::npos)
      << html;
  // A tab stays a tab, and the inserted-variable markup stays as typed.
  EXPECT_NE(html.find(":\t#1T1 </span></p>"), std::string::npos) << html;
  EXPECT_NE(html.find("text-align:center;"), std::string::npos);
  // Italic 14 pt Times in red; \'e9 and \'80 are Windows-1252 bytes; \u8486 (Ohm) is not in the code page
  // and its fallback "?" is skipped.
  EXPECT_NE(html.find("font-family:'Times New Roman'; font-size:14pt; font-weight:400; font-style:italic; "
                      "color:#ff0000\">caf\xE9 \x80 &#8486;x</span>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("text-decoration:underline; color:#0000ff\">done</span>"), std::string::npos) << html;
  // The generator's text and the tables show nowhere; two paragraphs, no empty third one.
  EXPECT_EQ(html.find("Msftedit"), std::string::npos);
  EXPECT_EQ(html.find("Arial;"), std::string::npos);
  std::size_t paragraphs = 0;
  for (std::size_t at = html.find("<p "); at != std::string::npos; at = html.find("<p ", at + 1)) ++paragraphs;
  EXPECT_EQ(paragraphs, 2u);
}

TEST(RtfReader, EscapesSymbolsAndRaisedText) {
  struct TCase {
    const char* rtf;
    const char* expected;  // a part of the HTML
  };
  const TCase cases[] = {
      {"{\\rtf1 a<b & c>d}", "a&lt;b &amp; c&gt;d"},
      {"{\\rtf1 \\{x\\}\\\\}", "{x}\\"},
      {"{\\rtf1 x\\~y\\_z\\-w}", "x\xA0y-zw"},
      {"{\\rtf1 \\lquote q\\rquote \\emdash \\bullet}", "\x91q\x92\x97\x95"},
      {"{\\rtf1 m\\up6 3\\up0  s\\dn6 1}", "vertical-align:super\">3"},
      {"{\\rtf1 m\\up6 3\\up0  s\\dn6 1}", "vertical-align:sub\">1"},
      {"{\\rtf1 \\uc2\\u945 AB\\u946\\'41\\'42c}", "&#945;&#946;c"},
      {"{\\rtf1 \\u-3913 ?}", "&#61623;"},
      {"{\\rtf1 line\\line next}", "line<br />next"},
      {"{\\rtf1 {\\*\\unknowndest hidden}{\\pict 0a0b}shown}", ">shown<"},
  };
  for (const TCase& c : cases) {
    std::string html;
    ASSERT_TRUE(RtfToHtml(c.rtf, html)) << c.rtf;
    EXPECT_NE(html.find(c.expected), std::string::npos) << c.rtf << "\n" << html;
  }
}

TEST(RtfReader, RefusesMalformedInputAndLeavesTheOutputAlone) {
  const char* bad[] = {
      "",
      "plain text",
      "{\\rtf1 open",              // never closed
      "{\\rtf1 x}}",               // closed twice
      "{\\rtf1 x} trailing",       // text after the document
      "{\\rtf1 \\'4}",             // one hex digit
      "{\\rtf1 \\'zz}",            // no hex digits
      "{\\rtf1 \\",                // a backslash at the end
      "{\\rtf1 \\fs12345678901}",  // a number longer than RTF allows
      "{\\rtf1 \\abcdefghijabcdefghijabcdefghijabc x}",  // a word of 33 letters
      "{\\rtf1 \\fs- x}",          // a sign without digits
  };
  for (const char* rtf : bad) {
    std::string html = "kept";
    EXPECT_FALSE(RtfToHtml(rtf, html)) << rtf;
    EXPECT_EQ(html, "kept");
  }
  // Nesting far deeper than any document is refused, not recursed into.
  std::string deep = "{\\rtf1 " + std::string(100000, '{') + std::string(100000, '}') + "}";
  std::string html;
  EXPECT_FALSE(RtfToHtml(deep, html));
  // Blanks and the zero byte a control leaves after the document are accepted.
  EXPECT_TRUE(RtfToHtml(std::string("{\\rtf1 x}\r\n\0", 12), html));
}

TEST(RtfReader, EveryCutOfADocumentIsRefusedWithoutHarm) {
  std::string html;
  const std::size_t end = OldBox.rfind('}') + 1;
  for (std::size_t n = 0; n < OldBox.size(); ++n) {
    const bool read = RtfToHtml(OldBox.substr(0, n), html);
    EXPECT_EQ(read, n >= end) << n;
  }
}

}  // namespace
}  // namespace qor
