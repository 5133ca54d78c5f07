/*
 * Breaks a stream of printed lines into pages and decides which of them reach the device.
 * BeginPrintJob opens the document, computes the metrics and prints the first header; after that
 * AdvancePrintLines moves PrintLine and starts a new page when the body is full. Each header that
 * is printed counts its page and tests it against the range, which sets PageIsSelected and so
 * opens or closes the drawing gate. Sheets are started late, through sheetKept_, and EndPrintJob
 * counts the last one.
 */
#include "window_kit/print_job.h"

#include <algorithm>
#include <cctype>

#include "commands/settings_changes.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor::results {

namespace {
// The preferences' byte of the Print dialog's "Print in color".
constexpr std::size_t PrintInColorByte = 144;
}  // namespace

// The gate keeps a reference to PageIsSelected, so a change of that flag takes effect on the next
// drawing call without telling the gate.
TPrintJob::TPrintJob(TPrintDevice& device) : device_(device), gate_(device, PageIsSelected) {
  PrinterFontSize = std::clamp<std::int32_t>(Preferences.Word(commands::prefs::PrinterFontSize), 0, 6);
  PrintLineSpacing = std::clamp<std::int32_t>(Preferences.Word(commands::prefs::PrintLineSpacing), 0, 2);
  // "Print in color" of the Print dialog, as the last print left it
  PrintInColor = Preferences.Byte(PrintInColorByte) != 0;
}

bool TPrintJob::BeginPrintJob(const std::string& title, std::int32_t copies) {
  PrintJobTitle = title;
  PrintCopies = copies < 1 ? 1 : copies;
  // Zero makes SetupPrintPage read the page size and margins from the device; a call with a
  // positive count keeps the ones it has.
  PrintLinesPerPage = 0;
  PreviewCommand = PreviewNone;
  SheetsOut = 0;
  sheetKept_ = false;
  if (!device_.BeginDocument(title, PrintCopies)) {
    PrintJobOpen = false;
    return false;
  }
  PrintJobOpen = true;
  SetupPrintPage();
  PrintPageNumber = 0;
  PrintPageHeader();
  bodyTop_ = PrintLine;
  return true;
}

void TPrintJob::SetupPrintPage() {
  PrinterPixelsPerInch = device_.PixelsPerInch();
  PrintDotsPerInch = PrinterPixelsPerInch;
  // The font height has to be set before the line height and character width are asked for below,
  // as both are measured from the printer font.
  device_.SetFontHeight(PrinterFontHeight(PrinterFontSize, PrinterPixelsPerInch));
  gate_.SetFont(ResultFont(FontNormal));
  if (PrintLinesPerPage <= 0) {
    PageWidth = device_.PageWidth();
    PageHeight = device_.PageHeight();
    PrintLeftMargin = PrintRightMargin = static_cast<std::int32_t>(0.5 * PrinterPixelsPerInch + 0.5);
  }
  const std::int32_t h = device_.FontLineHeight();
  // A font line height of 50 gives 60 pixels by default, 75 for spacing 1 and 100 for spacing 2.
  switch (PrintLineSpacing) {
    case 1: PrintLineHeight = h + h / 2; break;
    case 2: PrintLineHeight = 2 * h; break;
    default: PrintLineHeight = static_cast<std::int32_t>(1.2 * h + 0.5); break;
  }
  PrintCharWidth = device_.AverageCharWidth();
  // A height of zero would make the division below fail.
  if (PrintLineHeight <= 0) PrintLineHeight = ScreenLineHeight > 0 ? ScreenLineHeight : 16;
  PrintLinesPerPage = std::max(PageHeight / PrintLineHeight, MinLinesPerPage);
  PrintLine = 1;
}

void TPrintJob::PrintPageHeader() {
  if (HeaderOff) {
    // Passes the same three lines a printed header takes, so the body starts at the same line
    // either way.
    StartSheetIfKept();
    AdvancePrintLines(3);
    return;
  }
  // The page's number and range first: a page outside the range goes on the sheet of the last page
  // printed, which is wiped and drawn over.
  ++PrintPageNumber;
  PageIsSelected = PrintAllPages ? true : PageSelected(PrintPageNumber);
  StartSheetIfKept();
  TCanvas& t = gate_;
  t.SetFont(ResultFont(FontNormal));
  t.SetTextColor(TRgb{0, 0, 0});
  AdvancePrintLines(1);
  std::string left = "File: " + (DistributableText.empty() ? PrintJobTitle : DistributableText);
  if (left.size() > 101) left.resize(101);
  t.Text(PrintLeftMargin, LineY(), left);
  // Calling an empty std::function throws, so without DateText the date is left blank.
  const std::string date = DateText ? DateText() : std::string();
  const std::string right = date + "  Page " + std::to_string(PrintPageNumber);
  t.Text(PageWidth - PrintRightMargin - t.TextWidth(right), LineY(), right);
  AdvancePrintLines(1);
  const std::string version = "QOR Ver. " + ProgramVersion;
  // Centred between the margins: page width 5100, margins 300 and text width 900 give x = 300 +
  // 3600 / 2 = 2100.
  t.Text(PrintLeftMargin + (PageWidth - PrintLeftMargin - PrintRightMargin - t.TextWidth(version)) / 2,
             LineY(), version);
  AdvancePrintLines(1);
}

void TPrintJob::AdvancePrintLines(std::int32_t n) {
  PrintLine += n;
  if (PrintJobOpen && PrintLine > LastBodyLine()) {
    // The break resets PrintLine, so n is added again on the new page. With 110 lines per page the
    // last body line is 107: moving on from it by 1 breaks the page, which leaves PrintLine at 5,
    // and the move ends at 6.
    NewPrintPage();
    PrintLine += n;
  }
}

void TPrintJob::NewPrintPage() {
  // After a cancel or Back no further page is begun; PrintLine restarts at 0 so that callers still
  // advancing do not run into a break at every line.
  if (PreviewCommand > PreviewNext) {
    PrintLine = 0;
    return;
  }
  PreviewCommand = PreviewNone;
  if (!PrintJobOpen) return;
  // The sheet of a page in the range is kept; the next sheet starts only when a page in the range
  // follows, so the output never ends with a blank sheet.
  if (PageIsSelected) sheetKept_ = true;
  PrintLine = 1;
  PrintPageHeader();
  AdvancePrintLines(1);
  bodyTop_ = PrintLine;
}

void TPrintJob::StartAnotherCopy() {
  PreviewCommand = PreviewNone;
  if (!PrintJobOpen) return;
  if (PageIsSelected) sheetKept_ = true;
  PrintLine = 1;
  // A printed header counts up from 0, so every copy tests the same page numbers against the
  // range. As in BeginPrintJob, and unlike NewPrintPage, no extra line follows the header.
  PrintPageNumber = 0;
  PrintPageHeader();
  bodyTop_ = PrintLine;
}

void TPrintJob::StartSheetIfKept() {
  if (sheetKept_ && PageIsSelected) {
    device_.NewSheet();
    // Counts the sheet just finished, not the one begun.
    ++SheetsOut;
    sheetKept_ = false;
  }
}

void TPrintJob::EndPrintJob() {
  if (PrintJobOpen) {
    // Adds the sheet still in work. With range 2-3 of five pages, page 3 starts a new sheet (count
    // 1) and pages 4 and 5 start none, so the total becomes 2. A job with no page in range still
    // counts one sheet.
    if (PageIsSelected || sheetKept_ || SheetsOut == 0) ++SheetsOut;
    device_.EndDocument();
    PrintJobOpen = false;
  }
  PrintPreview = false;
}

void TPrintJob::AbortPrintJob() {
  if (PrintJobOpen) device_.AbortDocument();
  PrintJobOpen = false;
  PrintPreview = false;
}

namespace {

// Tests one item of the page range against n; an illegal character sets the error.
bool ItemMatches(std::string item, std::int32_t n) {
  if (!item.empty() && (item[0] == ',' || item[0] == ';')) item.erase(0, 1);
  int hyphens = 0;
  for (char c : item) {
    // Only the first hyphen of an item is legal: "1-2-3" is reported with "-" as the illegal
    // character.
    const bool ok = std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == ';' || (c == '-' && hyphens == 0);
    if (c == '-') ++hyphens;
    if (!ok) {
      MessageParams[1] = std::string(1, c);
      MessageParams[2] = MessageTextOf(msg::PageRangeUseComma);
      MessageParams[3].clear();
      MessageParams[4].clear();
      MessageText = MessageTextOf(msg::IllegalCharacterEncounteredWhile);
      ErrorNumber = msg::IllegalCharacterEncounteredWhile;
      return false;
    }
  }
  auto number = [](const std::string& s, long& v) {
    std::string digits;
    for (char c : s)
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    // Nine digits at most keep the value within a 32-bit long, so stol cannot overflow. An empty
    // item fails here too and matches no page, without an error.
    if (digits.empty() || digits.size() > 9) return false;
    v = std::stol(digits);
    return true;
  };
  const auto dash = item.find('-');
  if (dash == std::string::npos) {
    long v = 0;
    return number(item, v) && v == n;
  }
  // A range open on one side ("3-", "-5") reaches to the end or from the first page.
  long a = 1, b = 0x7fffffff;
  const std::string lo = item.substr(0, dash), hi = item.substr(dash + 1);
  if (!lo.empty() && !number(lo, a)) return false;
  if (!hi.empty() && !number(hi, b)) return false;
  // A lone "-" would otherwise keep the bounds 1 and 0x7fffffff and match every page.
  if (lo.empty() && hi.empty()) return false;
  return a <= n && n <= b;
}

}  // namespace

bool TPrintJob::PageSelected(std::int32_t n) {
  PageIsSelected = true;
  if (PrintAllPages) return true;
  std::string text = PageRangeText;
  const auto first = text.find_first_not_of(' ');
  // A range of blanks only selects every page.
  if (first == std::string::npos) return true;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  bool found = false;
  while (!text.empty() && !found) {
    // Blanks separate items as commas do: "1-3, 5" yields "1-3", an empty item and "5", and the
    // search ends at the first match.
    const auto cut = text.find_first_of(" ,;");
    std::string item = cut == std::string::npos ? text : text.substr(0, cut);
    text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    found = ItemMatches(item, n);
    if (ErrorNumber > 0) {
      PageIsSelected = false;
      return false;
    }
  }
  PageIsSelected = found;
  return found;
}

bool PageRangeAccepted(const std::string& range) {
  std::string text = range;
  while (!text.empty()) {
    const auto cut = text.find_first_of(" ,;");
    const std::string item = cut == std::string::npos ? text : text.substr(0, cut);
    text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    // The page number is arbitrary and the match is ignored; the call is made for the error that
    // an illegal character sets.
    ItemMatches(item, 1);
    if (ErrorNumber > 0) return false;
  }
  return true;
}

}  // namespace qor::results
