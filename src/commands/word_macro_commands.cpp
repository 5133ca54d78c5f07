/*
 * Carries out the WORD lines of a macro on a single OpenDocument text held in memory between
 * calls. MacroWord drops the first four characters of the line, searches the upper-cased rest for
 * sub-command words in a fixed order, and runs the first branch that matches. A document has to be
 * created or opened before the paste, insert, save, show, hide and quit commands are accepted.
 * Clipboard contents and the desktop's file opener come from the platform services, whose hooks
 * may be unset. MacroWord returns nothing, so failures are reported through the log's LogError.
 */
#include "commands/word_macro_commands.h"

#include <filesystem>
#include <memory>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "files/odt_document.h"
#include "platform/services.h"

namespace qor::commands {

namespace {

// Null means that no document is open; Ready tests for this.
std::unique_ptr<TOdtDocument> g_document;

std::string LeftTrimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Removes tabs and carriage returns as well, while LeftTrimmed takes off blanks only.
std::string RightTrimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
  return text;
}

// A relative file name taken in the run's folder (the macro file's); as written without one.
std::string InRunFolder(const TWordMacroLog& log, const std::string& name) {
  const std::filesystem::path written(NativePath(name));
  if (log.Folder.empty() || name.empty() || written.is_absolute()) return name;
  // The ".." parts are resolved in the text of the path, without looking at the disk: ../out.odt
  // in /jobs/run becomes /jobs/out.odt.
  return (std::filesystem::path(log.Folder) / written).lexically_normal().string();
}

std::string WithoutQuotes(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\'') out += c;
  return out;
}

// The file name of a FILEOPEN or FILESAVEAS line: the text after the first "(" (or after the
// command), without a final ")" and without single quotes, in the letter case it was written in.
std::string FileNameOf(const std::string& rest) {
  // For " ('My File.odt')" the blank goes first, then "(", then ")", and last the quotes, which
  // leaves My File.odt.
  std::string name = RightTrimmed(LeftTrimmed(rest));
  if (!name.empty() && name.front() == '(') name.erase(0, 1);
  name = RightTrimmed(name);
  if (!name.empty() && name.back() == ')') name.pop_back();
  return RightTrimmed(LeftTrimmed(WithoutQuotes(name)));
}

// Logs the error itself, so a caller just returns on false.
bool Ready(const TWordMacroLog& log) {
  if (g_document != nullptr) return true;
  log.LogError("WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be accepted.");
  return false;
}

// An unset hook gives an empty picture, which the callers treat like a clipboard without one.
platform::Services::ClipboardPicture ClipboardPicture() {
  platform::Services& s = platform::CurrentServices();
  return s.clipboardPicture ? s.clipboardPicture() : platform::Services::ClipboardPicture{};
}

std::string ClipboardText() {
  platform::Services& s = platform::CurrentServices();
  return s.clipboardText ? s.clipboardText() : std::string();
}

bool PasteText(const TWordMacroLog& log) {
  const std::string text = ClipboardText();
  if (text.empty()) {
    log.LogError("The clipboard holds no text to paste into the document.");
    return false;
  }
  g_document->InsertText(text);
  return true;
}

// Needs an open document, so Ready comes first. An empty clipboard and a picture the document
// refuses give the same message.
bool PastePicture(const TWordMacroLog& log) {
  const platform::Services::ClipboardPicture p = ClipboardPicture();
  if (p.Png.empty() || !g_document->InsertPicture(p.Png, p.Width, p.Height)) {
    log.LogError("The clipboard holds no picture to paste into the document.");
    return false;
  }
  return true;
}

}  // namespace

void ResetWordDocument() { g_document.reset(); }
// The document stays owned here: the pointer is no longer valid once a document is created or
// opened in its place, or after .QUIT or ResetWordDocument.
const TOdtDocument* WordDocument() { return g_document.get(); }

void MacroWord(const std::string& line, const TWordMacroLog& log) {
  const std::string tail = line.size() > 4 ? line.substr(4) : std::string();
  const std::string R = UpperCase1252(tail);
  const std::string T = LeftTrimmed(tail);
  const auto has = [&R](const char* word) { return R.find(word) != std::string::npos; };
  // The text after a sub-command word in its own letter case.
  const auto after = [&](const char* word) {
    // A position found in R is used to cut tail, which relies on upper-casing keeping the length.
    // Call it only for a word that has() has found.
    const std::size_t at = R.find(word);
    return tail.substr(at + std::string(word).size());
  };

  if (has(".NEW") || has(".FILENEW")) {
    // The document held before is dropped without being saved.
    g_document = std::make_unique<TOdtDocument>();
    return;
  }
  if (has(".FILEOPEN") || has(".OPEN")) {
    const std::size_t paren = tail.find('(');
    if (paren == std::string::npos) {
      log.LogError("Illegal WORD filename " + R);
      return;
    }
    const std::string name = FileNameOf(tail.substr(paren));
    std::string found = InRunFolder(log, name);
    std::error_code error;
    // The run's folder is tried first, then FindFileOnPath with the name as written. The
    // error_code form reports a path that cannot be examined as no file instead of throwing.
    if (found.empty() || !std::filesystem::is_regular_file(found, error)) found.clear();
    if (found.empty() && (!FindFileOnPath(name, &found) || found == "CLIPBOARD")) {
      MessageParams[1] = name;
      log.LogError(MessageTextOf(msg::FileNotFound));
      return;
    }
    // a file that cannot be opened leaves the document held (if any) as it was
    auto opened = std::make_unique<TOdtDocument>();
    std::string problem;
    if (!TOdtDocument::Open(found, *opened, &problem)) {
      log.LogError(problem);
      return;
    }
    g_document = std::move(opened);
    return;
  }
  // Has to be tested before .PASTE, which is contained in this word and would match first.
  if (has(".PASTESPECIAL")) {
    // Without a parenthesis the command pastes text. With one, the type must be recognized and,
    // except for RTF, its format present on the clipboard, otherwise type stays 0 and is refused.
    int type = 2;
    const std::size_t paren = R.find('(');
    if (paren != std::string::npos) {
      const std::string word = LeftTrimmed(R.substr(paren + 1));
      const bool text = !ClipboardText().empty();
      const bool picture = !ClipboardPicture().Png.empty();
      type = 0;
      if (word.starts_with("RTF")) type = 1;
      else if (word.starts_with("TEXT") && text) type = 2;
      else if (word.starts_with("PICTURE") && picture) type = 3;
      else if (word.starts_with("BITMAP") && picture) type = 4;
      else if (word.starts_with("DEVICE") && picture) type = 5;
      else if (word.find("ENHANCED") != std::string::npos && picture) type = 9;
      if (type == 0) {
        if (log.LogError) log.LogError("Unrecognized PASTESPECIAL type or format not available on clipboard");
        return;
      }
    }
    if (!Ready(log)) return;
    // the document keeps plain text: RTF is pasted as the clipboard's text
    if (!(type <= 2 ? PasteText(log) : PastePicture(log))) return;
    g_document->EndParagraph();
    return;
  }
  if (has(".PASTE")) {
    if (!Ready(log)) return;
    // A picture is preferred when the clipboard holds both a picture and text.
    if (!(ClipboardPicture().Png.empty() ? PasteText(log) : PastePicture(log))) return;
    g_document->EndParagraph();
    return;
  }
  if (has(".FILESAVEAS")) {
    std::string name = FileNameOf(after(".FILESAVEAS"));
    if (!Ready(log)) return;
    if (name.empty()) {
      log.LogError("Illegal WORD filename " + R);
      return;
    }
    std::filesystem::path path(InRunFolder(log, name));
    // The file is written as .odt whatever extension was given: report.doc becomes report.odt, and
    // a name without an extension gets one.
    if (UpperCase1252(path.extension().string()) != ".ODT") {
      path.replace_extension(".odt");
      if (log.Line) log.Line("The document is OpenDocument text: it is saved as " + path.string());
    }
    std::string problem;
    if (!g_document->Save(path.string(), &problem)) log.LogError(problem);
    return;
  }
  if (has(".INSERT")) {
    // The 7 is the length of ".INSERT". One parenthesis and one quote are taken off at either end,
    // so inner quotes stay, unlike in a file name: ('it's') gives it's.
    std::string text = T.size() > 7 ? T.substr(7) : std::string();
    text = RightTrimmed(LeftTrimmed(text));
    if (!text.empty() && text.front() == '(') text.erase(0, 1);
    if (!text.empty() && text.back() == ')') text.pop_back();
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    if (!Ready(log)) return;
    // Without text the command still ends the paragraph.
    if (!text.empty()) g_document->InsertText(text);
    g_document->EndParagraph();
    return;
  }
  if (has(".SHOW")) {
    if (!Ready(log)) return;
    // The fixed name means that a later .SHOW writes over the file of an earlier one. What the
    // desktop opens is this copy, so text inserted afterwards is not in it until the next .SHOW.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "QORDocument.odt";
    std::string problem;
    if (!g_document->Save(path.string(), &problem)) {
      log.LogError(problem);
      return;
    }
    platform::Services& s = platform::CurrentServices();
    if (!s.openDocument || !s.openDocument(path.string()))
      log.LogError("WORD.SHOW: no program of the desktop opens OpenDocument text (.odt); the document was written to " +
                   path.string() + ".");
    return;
  }
  if (has(".HIDE")) {
    if (!Ready(log)) return;
    if (log.Line) log.Line("WORD.HIDE: the program started by WORD.SHOW is the desktop's; it stays open.");
    return;
  }
  if (has(".QUIT")) {
    if (!Ready(log)) return;
    // Changes not yet saved are lost here.
    g_document.reset();
    return;
  }
  // Also reached by a line of four characters or fewer, whose tail is empty.
  log.LogError("Unrecognized WORD command");
}

}  // namespace qor::commands
