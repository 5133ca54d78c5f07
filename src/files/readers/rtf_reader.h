// Rich text in the RTF form that older problem files keep for formatted-text boxes, read into the HTML
// the boxes keep today. What is read: paragraphs and line breaks, paragraph alignment, the font table
// and font switches, sizes, bold, italic, underline, raised and lowered text, the colour table and text
// colours, tabs, \'xx escapes (Windows-1252) and \u characters (with their \uc fallback skipped), and
// the named punctuation symbols. Destinations that hold no text of the box (pictures, style sheets,
// document information, "\*" groups) are skipped.
//
// The HTML is Windows-1252 text like every other text of the engine: a character outside that code page
// is written as a numeric character reference.
#pragma once

#include <string>

namespace qor {

// True when the bytes begin as an RTF document ("{\rtf").
bool IsRtfText(const std::string& bytes);

// Reads an RTF document into HTML. False, with html untouched, when the bytes are no well-formed RTF
// document: not beginning with "{\rtf", groups not closed or closed too often, groups nested deeper than
// the reader takes, a control word or number longer than RTF allows, a "\'" without two hexadecimal
// digits, or anything but blanks and zero bytes after the document's last brace.
bool RtfToHtml(const std::string& rtf, std::string& html);

}  // namespace qor
