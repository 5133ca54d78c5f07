// The WORD commands on the program's own .odt document: a document built from typed text and what
// the clipboard holds, saved and read back as a zip (by the program's reader and by unzip when it is
// installed), the order of the sub-command search, the refused lines and the show step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/macro_interpreter.h"
#include "commands/word_macro_commands.h"
#include "core/error_state.h"
#include "driver/engine.h"
#include "files/odt_document.h"
#include "platform/headless.h"
#include "../child_process.h"

namespace qor::commands {
namespace {

namespace fs = std::filesystem;

// A PNG image of 2 x 1 pixels.
const std::string TinyPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\x00\x04\xff\x01\x07\x00\x01\xff"
    "\xe2\x23\x9e\x59\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string EntryOf(const std::vector<TZipEntry>& entries, const std::string& name) {
  for (const TZipEntry& e : entries)
    if (e.Name == name) return e.Data;
  return {};
}

class WordMacro : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    headless_ = &platform::Headless();
    folder_ = fs::temp_directory_path() / ("qor_word_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    ResetWordDocument();
    fs::remove_all(folder_);
  }
  TMacroOutcome Run(const std::vector<std::string>& lines, bool windowRun = false) {
    log_.str("");
    TMacroRun run;
    run.SourceName = "word.qmf";
    run.WindowRun = windowRun;
    run.Log = &log_;
    return RunMacroLines(lines, run);
  }
  void PutText(const std::string& text) {
    headless_->clipboard = text;
    headless_->clipboardPng.clear();
  }
  void PutPicture() {
    headless_->clipboard.clear();
    headless_->clipboardPng = TinyPng;
    headless_->clipboardPictureWidth = 192;
    headless_->clipboardPictureHeight = 96;
  }
  platform::HeadlessState* headless_ = nullptr;
  fs::path folder_;
  std::ostringstream log_;
};

TEST_F(WordMacro, ADocumentOfTextAndPicturesIsSavedAsOpenDocumentText) {
  const fs::path file = folder_ / "Pump Report.odt";
  // The lines are run one by one so that the clipboard can change between them, as COPY changes it.
  ASSERT_TRUE(Run({"WORD.FILENEW", "WORD.INSERT('Pump <Report> & Results')"}).Completed) << log_.str();
  const TOdtDocument* doc = WordDocument();
  ASSERT_NE(doc, nullptr);
  TMacroRun run;
  run.Log = &log_;
  PutText("T1=25 [C]\r\nP1=101.3 [kPa]\r\n");
  ASSERT_TRUE(DoMacroCommand("WORD.PASTESPECIAL(TEXT)", run).Ok) << MessageText;
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  PutPicture();
  ASSERT_TRUE(DoMacroCommand("word.paste", run).Ok);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  ASSERT_TRUE(DoMacroCommand("WORD.FILESAVEAS('" + file.string() + "')", run).Ok);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  EXPECT_EQ(doc->PictureCount(), 1);
  EXPECT_EQ(doc->Paragraphs(), (std::vector<std::string>{"Pump <Report> & Results", "T1=25 [C]", "P1=101.3 [kPa]", "", "", ""}));

  // the file keeps the letter case of its name
  ASSERT_TRUE(fs::exists(file));
  std::vector<TZipEntry> entries;
  std::string problem;
  ASSERT_TRUE(ReadStoredZip(ReadWhole(file), entries, &problem)) << problem;
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().Name, "mimetype");
  EXPECT_EQ(entries.front().Data, "application/vnd.oasis.opendocument.text");
  const std::string content = EntryOf(entries, "content.xml");
  EXPECT_NE(content.find("<text:p>Pump &lt;Report&gt; &amp; Results</text:p>"), std::string::npos) << content;
  EXPECT_NE(content.find("<text:p>T1=25 [C]</text:p><text:p>P1=101.3 [kPa]</text:p>"), std::string::npos);
  EXPECT_NE(content.find("xlink:href=\"Pictures/picture1.png\""), std::string::npos);
  EXPECT_NE(content.find("svg:width=\"2.000in\" svg:height=\"1.000in\""), std::string::npos);
  EXPECT_EQ(EntryOf(entries, "Pictures/picture1.png"), TinyPng);
  EXPECT_NE(EntryOf(entries, "META-INF/manifest.xml").find("Pictures/picture1.png"), std::string::npos);

  // An outside reader agrees when one is installed.
  if (test_support::RunShell("unzip -v >/dev/null 2>&1").status == 0) {
    const fs::path out = folder_ / "unzipped";
    const std::string command = "unzip -q -o \"" + file.string() + "\" -d \"" + out.string() + "\"";
    ASSERT_EQ(test_support::RunShell(command).status, 0);
    EXPECT_NE(ReadWhole(out / "content.xml").find("Pump &lt;Report&gt;"), std::string::npos);
    EXPECT_EQ(ReadWhole(out / "Pictures" / "picture1.png"), TinyPng);
  }

  ASSERT_TRUE(Run({"WORD.FILENEW", "WORD.QUIT", "WORD.INSERT('after the end')"}, true).Message.find("WORD must be opened") !=
              std::string::npos);
  EXPECT_EQ(WordDocument(), nullptr);
}

TEST_F(WordMacro, SubCommandsAndRefusedLines) {
  // a .doc name is written as OpenDocument text under the .odt name, and the log says so
  const fs::path doc = folder_ / "report.doc";
  ASSERT_TRUE(Run({"WORD.FILENEW", "WORD.INSERT('Mixed Case')", "WORD.INSERT()", "WORD.FILESAVEAS('" + doc.string() + "')"})
                  .Completed)
      << log_.str();
  EXPECT_FALSE(fs::exists(doc));
  EXPECT_TRUE(fs::exists(folder_ / "report.odt"));
  EXPECT_NE(log_.str().find("saved as"), std::string::npos);
  ASSERT_NE(WordDocument(), nullptr);
  EXPECT_EQ(WordDocument()->Paragraphs(), (std::vector<std::string>{"Mixed Case", "", ""}));
  // ".NEW" anywhere in the line is taken first: this INSERT starts a new document
  ASSERT_TRUE(Run({"WORD.FILENEW", "WORD.INSERT('x'), WORD.INSERT('see WORD.NEW')"}).Completed);
  EXPECT_EQ(WordDocument()->Paragraphs(), (std::vector<std::string>{""}));

  struct TCase {
    std::vector<std::string> Lines;
    const char* Message;
  };
  PutText("only text");
  const TCase cases[] = {
      {{"WORD.PASTE"}, "WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be accepted."},
      {{"WORD.FILENEW", "WORD.FROB"}, "Unrecognized WORD command"},
      {{"WORD.FILEOPEN"}, "Illegal WORD filename .FILEOPEN"},
      {{"WORD.FILEOPEN('nowhere/missing.odt')"}, "File nowhere/missing.odt was not found."},
      {{"WORD.FILENEW", "WORD.SHOW"}, "WORD.SHOW: no program of the desktop opens OpenDocument text"},
      // a paste type the clipboard cannot give pastes nothing: the line fails
      {{"WORD.FILENEW", "WORD.PASTESPECIAL(PICTURE)"}, "Unrecognized PASTESPECIAL type or format not available on clipboard"},
  };
  headless_->documentOpener = false;
  for (const TCase& c : cases) {
    const TMacroOutcome out = Run(c.Lines, true);
    EXPECT_FALSE(out.Completed) << c.Lines.back();
    EXPECT_NE(out.Message.find(c.Message), std::string::npos) << out.Message;
    EXPECT_EQ(out.ErrorLine, static_cast<int>(c.Lines.size()) - 1) << c.Lines.back();
  }
  // in a file run the paste that could not be made is logged, the run goes on and ends without success
  const TMacroOutcome pasted = Run({"WORD.FILENEW", "WORD.PASTESPECIAL(PICTURE)", "WORD.FILENEW"});
  EXPECT_NE(log_.str().find("Unrecognized PASTESPECIAL type or format not available on clipboard"), std::string::npos);
  EXPECT_FALSE(pasted.LoggedErrors.empty());
  // in a file run the message is a log line and the run goes on
  EXPECT_TRUE(Run({"WORD.PASTE", "WORD.FILENEW"}).Completed);
  EXPECT_NE(log_.str().find("WORD must be opened"), std::string::npos);
  // a new run never reuses the document of an earlier one
  EXPECT_TRUE(Run({"WORD.FILENEW"}).Completed);
  EXPECT_FALSE(Run({"WORD.INSERT('x')"}, true).Completed);

  // SHOW hands a copy to the desktop's program for .odt files
  headless_->documentOpener = true;
  headless_->openedDocuments.clear();
  ASSERT_TRUE(Run({"WORD.FILENEW", "WORD.INSERT('shown')", "WORD.SHOW", "WORD.HIDE"}, true).Completed) << log_.str();
  ASSERT_EQ(headless_->openedDocuments.size(), 1u);
  EXPECT_TRUE(headless_->openedDocuments[0].ends_with(".odt"));
}

TEST_F(WordMacro, FileOpenGoesOnWithADocumentTheProgramWrote) {
  const fs::path first = folder_ / "first.odt", second = folder_ / "second.odt";
  TMacroRun run;
  run.Log = &log_;
  ASSERT_TRUE(Run({"WORD.FILENEW", "WORD.INSERT('  Title  with\tblanks  ')"}).Completed) << log_.str();
  PutPicture();
  ASSERT_TRUE(DoMacroCommand("WORD.PASTE", run).Ok);
  ASSERT_TRUE(DoMacroCommand("WORD.INSERT('after the picture')", run).Ok);
  ASSERT_TRUE(DoMacroCommand("WORD.FILESAVEAS('" + first.string() + "')", run).Ok);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  const std::vector<std::string> written = WordDocument()->Paragraphs();
  const std::string firstBytes = ReadWhole(first);

  // a new run opens it: the paragraphs come back as they were and the text goes on after them
  ASSERT_TRUE(Run({"WORD.FILEOPEN('" + first.string() + "')"}, true).Completed) << log_.str();
  ASSERT_NE(WordDocument(), nullptr);
  EXPECT_EQ(WordDocument()->Paragraphs(), written);
  EXPECT_EQ(WordDocument()->PictureCount(), 1);
  ASSERT_TRUE(DoMacroCommand("WORD.INSERT('more')", run).Ok);
  ASSERT_TRUE(DoMacroCommand("WORD.FILESAVEAS('" + second.string() + "')", run).Ok);
  std::vector<std::string> more = written;
  more.back() = "more";
  more.push_back("");
  EXPECT_EQ(WordDocument()->Paragraphs(), more);
  std::vector<TZipEntry> entries;
  ASSERT_TRUE(ReadStoredZip(ReadWhole(second), entries));
  EXPECT_EQ(EntryOf(entries, "Pictures/picture1.png"), TinyPng);
  // opened, not changed
  EXPECT_EQ(ReadWhole(first), firstBytes);
}

// An .odt of stored entries with the given body of content.xml (and more entries).
std::string OdtWith(const std::string& body, std::vector<TZipEntry> more = {},
                    const std::string& mime = "application/vnd.oasis.opendocument.text") {
  std::vector<TZipEntry> entries{
      {"mimetype", mime},
      {"content.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
       "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
       "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
       "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text>" +
           body + "</office:text></office:body></office:document-content>"}};
  for (TZipEntry& e : more) entries.push_back(std::move(e));
  return StoredZip(entries);
}

TEST_F(WordMacro, FileOpenReadsOtherWritersTextAndRefusesWhatItWouldNotKeep) {
  const std::string frame =
      "<draw:frame svg:width=\"2.54cm\" svg:height=\"36pt\"><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>";
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Paragraphs;  // empty: refused
    const char* Message;
  };
  std::string compressed = OdtWith("<text:p>x</text:p>");
  compressed[8] = 8;  // the first entry's method: deflate
  const std::string whole = OdtWith("<text:p>x</text:p>");
  const TCase cases[] = {
      {"spans, headings, blanks, tabs and line breaks",
       OdtWith("<text:sequence-decls><text:sequence-decl text:name=\"Table\"/></text:sequence-decls>"
               "<text:h text:outline-level=\"1\">Pump <text:span text:style-name=\"b\">report</text:span></text:h>\n"
               "  <text:p>\n   a  b<text:s text:c=\"2\"/>c<text:tab/>d<text:line-break/>Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D</text:p>"
               "<text:p/>"),
       // a last empty paragraph is the one the text goes on in, as in the program's own files
       {"Pump report", "a b  c\td", "Caf\xE9 \x93q\x94", ""},
       ""},
      {"a picture between texts",
       OdtWith("<text:p>before" + frame + "after</text:p>", {{"Pictures/a.png", TinyPng}}),
       {"before", "after", ""},
       ""},
      {"a table", OdtWith("<table:table><table:table-row/></table:table>"), {}, "it holds table:table"},
      {"a list", OdtWith("<text:list><text:list-item><text:p>x</text:p></text:list-item></text:list>"), {}, "text:list"},
      {"Greek text", OdtWith("<text:p>\xCF\x80</text:p>"), {}, "Windows-1252"},
      {"a picture that is no PNG", OdtWith("<text:p>" + frame + "</text:p>", {{"Pictures/a.png", "GIF89a"}}), {},
       "not a PNG picture"},
      {"a picture that is missing", OdtWith("<text:p>" + frame + "</text:p>"), {}, "Pictures/a.png is missing"},
      {"a spreadsheet", OdtWith("", {}, "application/vnd.oasis.opendocument.spreadsheet"), {}, "no OpenDocument text"},
      {"broken XML", OdtWith("<text:p>x</text:q>"), {}, "no well-formed XML"},
      {"a compressed entry", compressed, {}, "compressed"},
      {"a cut file", whole.substr(0, whole.size() / 2), {}, "runs past the end"},
      {"no zip at all", "plain text\n", {}, "no zip archive"},
  };
  TMacroRun run;
  run.Log = &log_;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path file = folder_ / "in.odt";
    std::ofstream(file, std::ios::binary) << c.Bytes;
    ASSERT_TRUE(Run({"WORD.FILENEW", "WORD.INSERT('kept')"}).Completed);
    const TMacroOutcome out = Run({"WORD.FILENEW", "WORD.INSERT('kept')", "WORD.FILEOPEN('" + file.string() + "')"}, true);
    if (c.Paragraphs.empty()) {
      EXPECT_FALSE(out.Completed);
      EXPECT_NE(out.Message.find("The document " + file.string() + " was not opened: "), std::string::npos) << out.Message;
      EXPECT_NE(out.Message.find(c.Message), std::string::npos) << out.Message;
      // the document held before is as it was, and the file is untouched
      ASSERT_NE(WordDocument(), nullptr);
      EXPECT_EQ(WordDocument()->Paragraphs(), (std::vector<std::string>{"kept", ""}));
      EXPECT_EQ(ReadWhole(file), c.Bytes);
    } else {
      ASSERT_TRUE(out.Completed) << out.Message;
      EXPECT_EQ(WordDocument()->Paragraphs(), c.Paragraphs);
    }
  }
  // the picture read keeps its size (2.54 cm and 36 pt at 96 pixels per inch), and is written back so
  ASSERT_TRUE(Run({"WORD.FILEOPEN('" + (folder_ / "in.odt").string() + "')"}).Completed);
  std::ofstream(folder_ / "in.odt", std::ios::binary) << OdtWith("<text:p>" + frame + "</text:p>", {{"Pictures/a.png", TinyPng}});
  ASSERT_TRUE(Run({"WORD.FILEOPEN('" + (folder_ / "in.odt").string() + "')",
                   "WORD.FILESAVEAS('" + (folder_ / "out.odt").string() + "')"}, true).Completed) << log_.str();
  EXPECT_EQ(WordDocument()->PictureCount(), 1);
  std::vector<TZipEntry> entries;
  ASSERT_TRUE(ReadStoredZip(ReadWhole(folder_ / "out.odt"), entries));
  EXPECT_NE(EntryOf(entries, "content.xml").find("svg:width=\"1.000in\" svg:height=\"0.500in\""), std::string::npos);
}

TEST(StoredZip, RecordsAreBoundsChecked) {
  TOdtDocument doc;
  doc.InsertText("a");
  const fs::path file = fs::temp_directory_path() / ("qor_zip_" + std::to_string(::getpid()) + ".odt");
  ASSERT_TRUE(doc.Save(file.string()));
  const std::string whole = ReadWhole(file);
  fs::remove(file);
  std::vector<TZipEntry> entries;
  ASSERT_TRUE(ReadStoredZip(whole, entries));
  std::string problem;
  for (std::size_t cut : {std::size_t{10}, std::size_t{40}, std::size_t{80}}) {
    EXPECT_FALSE(ReadStoredZip(whole.substr(0, cut), entries, &problem)) << cut;
    EXPECT_FALSE(problem.empty());
  }
  std::string damaged = whole;
  damaged[38 + 8] ^= 0x20;  // a byte of the first entry's data
  EXPECT_FALSE(ReadStoredZip(damaged, entries, &problem));
  EXPECT_NE(problem.find("checksum"), std::string::npos);
  EXPECT_EQ(ZipCrc32("123456789"), 0xCBF43926u);
  EXPECT_FALSE(doc.Save((fs::temp_directory_path() / "no such folder" / "x.odt").string(), &problem));
}

}  // namespace
}  // namespace qor::commands
