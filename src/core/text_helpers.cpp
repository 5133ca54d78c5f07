/*
 * Byte-wise helpers for trimming, upper-casing, splitting file names and escaping text for HTML.
 * The trimming functions share two loops that take the blank test as a function pointer, so the
 * variants differ only in that test and in which ends they treat. The loops work on views, and the
 * functions returning std::string copy the result at the end.
 */
#include "core/text_helpers.h"

#include <filesystem>

#include "core/services.h"

namespace qor {

// Accented letters lie 32 above their capitals, so 0xE9 becomes 0xC9. The switch must come first:
// 0xFF would otherwise turn into 0xDF, which is not its capital.
char UpperChar1252(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u < 0x80) return c;
  switch (u) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: break;
  }
  if (u >= 0xE0 && u != 0xF7) return static_cast<char>(u - 32);
  return c;
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeadingIf(std::string_view text, bool (*blank)(char)) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimTrailingIf(std::string_view text, bool (*blank)(char)) {
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsSpace(char c) { return c == ' '; }

}  // namespace

// The result points into the caller's characters, so it must not outlive them. Text of blanks only
// gives an empty view.
std::string_view TrimBlanksView(std::string_view text) { return TrimTrailingIf(TrimLeadingIf(text, IsSpace), IsSpace); }

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

std::string TrimLeadingBlanks(std::string_view text) { return std::string(TrimLeadingIf(text, IsSpace)); }

std::string TrimTrailingBlanks(std::string_view text) { return std::string(TrimTrailingIf(text, IsSpace)); }

std::string TrimBlanksAndTabs(std::string_view text) {
  return std::string(TrimTrailingIf(TrimLeadingIf(text, IsBlankOrTab), IsBlankOrTab));
}

std::string TrimLeadingBlanksAndTabs(std::string_view text) { return std::string(TrimLeadingIf(text, IsBlankOrTab)); }

std::string UpperExtension(const std::string& path, std::size_t maxLength) {
  return UpperCase1252(std::filesystem::path(path).extension().string()).substr(0, maxLength);
}

std::string UpperNameExtension(const std::string& name, std::size_t maxLength) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder: "a.b/c" has its dot at 1 and its slash at
  // 3, so the result is empty. Unlike UpperExtension, ".profile" gives ".PROFILE".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return UpperCase1252(name.substr(dot)).substr(0, maxLength);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A single pass over the input, so the "&" of an entity just written is not escaped again.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace qor
