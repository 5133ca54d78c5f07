/*
 * Turns a stored template into a document to show, measure or draw, and a document back into a
 * template. LoadRichDocument converts RTF to HTML and, in run mode, has ExpandInsertedVariables
 * replace markups such as #1T by values. Subscripts, superscripts and a leading DELTA pass through
 * the HTML as marker characters, which are found again in the finished document and replaced by
 * formatting or the Greek letter. Tab stops travel beside the HTML in a meta tag that RichSourceOf
 * writes and TabStopsOfSource reads.
 */
#include "diagram/diagram_rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRect>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "files/readers/rtf_reader.h"
#include "core/variable_lookup.h"
#include "core/text_helpers.h"
#include "platform/text_codec.h"

namespace qor::diagram {

namespace {

// Font switches of the RTF form that may stand between "#" and the digit.
constexpr char FontSwitch1 = '\x03', FontSwitch2 = '\x04';
// The markers in a document (private-use characters: the rich-text control keeps them as text).
constexpr char16_t DocRunMarker = 0xE001, DocDeltaMarker = 0xE002;

// A backslash starts an RTF control word and '<' an HTML tag, so formatting right behind a name
// ends it: in #1T<br> the name is T.
bool IsNameEnd(char c) {
  return Delimiters.find(c) != std::string::npos || c == '\\' || c == '<';
}

std::string UnitsOf(const TVariableInfo& v) { return v.Units; }

// Only the text is converted to capitals, so word must be given in capitals. Text that ends inside
// the word does not match.
bool StartsWithNoCase(const std::string& text, std::size_t at, const char* word) {
  for (std::size_t k = 0; word[k] != 0; ++k) {
    if (at + k >= text.size()) return false;
    if (std::toupper(static_cast<unsigned char>(text[at + k])) != word[k]) return false;
  }
  return true;
}

}  // namespace

std::string MarkRuns(const std::string& text, std::vector<TMarkedRun>& runs) {
  // The added blank stands behind a run that reaches the end of the text. Trailing blanks are cut
  // again below, including those the text came with.
  const std::string s = text + " ";
  std::string out;
  int open = 0;  // 0 none, SubscriptRun, SuperscriptRun
  std::size_t runStart = 0;
  bool marked = false;  // the open run carries a marker (room was left)
  // The run's text begins with its marker. Cutting it to MaxRunText limits what is raised or
  // lowered later, not what is shown.
  const auto close = [&](std::size_t end) {
    if (marked) {
      TMarkedRun run;
      run.Kind = static_cast<TRunKind>(open);
      run.Text = out.substr(runStart, std::min(end - runStart, MaxRunText));
      runs.push_back(std::move(run));
    }
    open = 0;
    marked = false;
  };
  for (std::size_t k = 0; k < s.size(); ++k) {
    const char c = s[k];
    if (c == '_' && open != SuperscriptRun) {
      // A further underscore does not open a new run: x_a_b has one subscript, with a separator
      // between a and b.
      if (open == SubscriptRun) {
        out += ArgumentSeparator;
        continue;
      }
      if (StartsWithNoCase(s, k + 1, "DOT") || StartsWithNoCase(s, k + 1, "BAR") || StartsWithNoCase(s, k + 1, "HAT")) {
        // Skips the underscore and the three letters, then copies the next character without
        // examining it: Q_dot=5 becomes Q=5.
        k += 4;
        if (k < s.size()) out += s[k];
        continue;
      }
      open = SubscriptRun;
      // The caller's list may already hold runs of earlier insertions, so the limit counts across
      // calls. Beyond it the underscore is still dropped, but without a marker the text stays on
      // the line.
      marked = runs.size() < MaxMarkedRuns;
      runStart = out.size();
      if (marked) out += RunMarker;
      continue;
    }
    // For T^2 the output is T, the marker and 2, and the recorded run is the marker and 2. Inside
    // an open run these characters start nothing new.
    if ((c == '^' || c == '|') && open == 0) {
      open = SuperscriptRun;
      marked = runs.size() < MaxMarkedRuns;
      runStart = out.size();
      if (marked) out += RunMarker;
      continue;
    }
    // Closed before the delimiter is added, so the delimiter itself stands on the line.
    if (open != 0 && DelimiterChars.find(c) != std::string::npos) close(out.size());
    out += c;
  }
  if (open != 0) close(out.size());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A run closed by the appended blank ends at the text's last character.
  for (TMarkedRun& run : runs)
    while (!run.Text.empty() && run.Text.size() > 1 && run.Text.back() == ' ') run.Text.pop_back();
  return out;
}

std::string InsertedText(std::int32_t type, std::int32_t variable, std::vector<TMarkedRun>& runs) {
  const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(variable) : nullptr;
  if (v == nullptr) return {};
  const std::string value = DisplayNumber(v->Format, v->Value);
  const std::string units = UnitsOf(*v);
  switch (type) {
    case 1: return value;
    case 2: return units.empty() ? value : value + MarkRuns(" [" + units + "]", runs);
    case 3: {
      std::string s = MarkRuns(v->Name + "=" + value + (units.empty() ? std::string() : " [" + units + "]"), runs);
      // DELTAT=5 becomes the marker, D and T=5, which LoadRichDocument shows as the Greek letter
      // and T=5. The runs are not disturbed, as they lie behind the five letters replaced.
      if (StartsWithNoCase(s, 0, "DELTA")) s = std::string(1, DeltaMarker) + "D" + s.substr(5);
      return s;
    }
    case 4: return MarkRuns("[" + units + "]", runs);
    default: return {};
  }
}

TRichExpansion ExpandInsertedVariables(const std::string& source) {
  TRichExpansion e;
  // The font switches of the RTF form become single characters, so that "#\f1 1T" is still a markup.
  std::string work = source;
  for (const auto& [from, to] : {std::pair{"\\f1 ", FontSwitch1}, {"\\f2 ", FontSwitch2}}) {
    for (std::size_t at = work.find(from); at != std::string::npos; at = work.find(from, at + 1))
      work.replace(at, 4, 1, to);
  }
  std::string& out = e.Text;
  // The inserted names are variables of the main program.
  const auto lookup = [](const std::string& name) { return MainModule != nullptr ? LookupVariable(*MainModule, name) : 0; };
  std::size_t k = 0;
  while (k < work.size()) {
    const char c = work[k];
    if (c == '<') {
      // A tag of the source stands as it is.
      const std::size_t end = work.find('>', k);
      // A '#' inside a tag, such as a colour value, must not be read as a markup. A '<' that is
      // never closed takes the rest of the text with it.
      const std::size_t stop = end == std::string::npos ? work.size() : end + 1;
      out.append(work, k, stop - k);
      k = stop;
      continue;
    }
    if (c != '#') {
      out += c;
      ++k;
      continue;
    }
    std::size_t d = k + 1;
    while (d < work.size() && (work[d] == FontSwitch1 || work[d] == FontSwitch2)) ++d;
    // Without a digit from 1 to 4 the '#' is ordinary text. Only the '#' is consumed here, so font
    // switches behind it are copied by the next passes.
    if (d >= work.size() || work[d] < '1' || work[d] > '4') {
      out += c;
      ++k;
      continue;
    }
    e.HasInsertedVariables = true;
    const std::int32_t type = work[d] - '0';
    // Up to 30 characters are examined, the delimiter counted.
    std::size_t n = d + 1;
    std::size_t examined = 0;
    bool delimited = false;
    while (n < work.size() && examined < MaxInsertedNameLength + 1) {
      ++examined;
      if (IsNameEnd(work[n])) {
        delimited = true;
        break;
      }
      ++n;
    }
    // n: the delimiter, the last examined character, or the end of the text.
    std::size_t nameEnd = n;
    // With no delimiter among the 30 characters, the last one is given back: the name has 29
    // characters and the 30th is read again as text. When the text ends sooner, the name runs to
    // its end.
    if (!delimited && examined == MaxInsertedNameLength + 1) nameEnd = n - 1;
    std::string name = work.substr(d + 1, nameEnd - (d + 1));
    const std::string asWritten = name;
    name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
    std::int32_t found = name.empty() ? 0 : lookup(name);
    std::string after;
    // A full stop may belong to the sentence and not to the name. The name is tried with it first,
    // then without it, and the stop is put back behind the value.
    if (found <= 0 && name.size() > 1 && name.back() == '.') {
      found = lookup(name.substr(0, name.size() - 1));
      if (found > 0) after = ".";
    }
    // An unknown name loses its '#' and any font switches but keeps the digit: #1Foo shows as
    // 1Foo. This is seen only when another name in the box is known, since otherwise
    // LoadRichDocument shows the source itself.
    if (found <= 0) {
      out += work[d];
      out += asWritten;
    } else {
      e.AnyKnown = true;
      // Names and units may hold characters such as '<' that HTML would take for markup. The runs
      // stay unescaped, because they are searched for in the document's plain text.
      out += EscapeHtml(InsertedText(type, found, e.Runs)) + after;
    }
    // Scanning goes on at the character that ended the name.
    k = nameEnd;
  }
  for (const auto& [from, to] : {std::pair{FontSwitch1, "\\f1 "}, {FontSwitch2, "\\f2 "}}) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + 4)) out.replace(at, 1, to);
  }
  return e;
}

// The form ExpandInsertedVariables reads: type 3 and name T give #3T followed by a blank.
std::string InsertedVariableMarkup(std::int32_t type, const std::string& name) {
  return "#" + std::to_string(type) + name + " ";
}

namespace {

// Used both for the expanded text and for each run searched in it, so the two carry the same
// marker characters.
QString DocumentText(const std::string& text) {
  QString s = platform::FromWindows1252(text);
  s.replace(QChar(RunMarker), QChar(DocRunMarker));
  s.replace(QChar(DeltaMarker), QChar(DocDeltaMarker));
  return s;
}

// Ends with the opening quote, so the list runs from here to the next quote. Writer and reader
// share this text; changing it loses the tab stops of templates already stored.
constexpr const char* TabStopsMeta = "<meta name=\"qor-tab-stops\" content=\"";
// RichSourceOf clamps to this limit because TabStopsOfSource drops a paragraph's whole entry when
// one stop exceeds it.
constexpr std::int32_t MaxTabStopPoints = 32767;

// The kept tab stops given to the document's paragraphs (those beyond its last paragraph are left out).
void ApplyTabStops(QTextDocument& document, const std::string& source) {
  for (const auto& [block, stops] : TabStopsOfSource(source)) {
    if (block >= document.blockCount()) continue;
    QList<QTextOption::Tab> tabs;
    for (const std::int32_t points : stops) tabs.append(QTextOption::Tab(points * DocumentUnitsPerPoint, QTextOption::LeftTab));
    QTextCursor cursor(document.findBlockByNumber(block));
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    cursor.mergeBlockFormat(format);
  }
}

}  // namespace

// Reads entries of the form block:stop,stop; with stops in points. The content 0:36,72;2:100;
// gives block 0 the stops 36 and 72 and block 2 the stop 100. A malformed entry is dropped whole,
// while the others are kept.
std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> TabStopsOfSource(const std::string& source) {
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> out;
  const std::size_t at = source.find(TabStopsMeta);
  if (at == std::string::npos) return out;
  const std::size_t start = at + std::strlen(TabStopsMeta);
  const std::size_t end = source.find('"', start);
  if (end == std::string::npos) return out;
  const std::string content = source.substr(start, end - start);
  const auto number = [](const std::string& text, std::int32_t& value) {
    // Six digits at most keep the value within 999999, so the multiplication cannot overflow.
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  std::size_t from = 0;
  while (from < content.size()) {
    std::size_t stop = content.find(';', from);
    if (stop == std::string::npos) stop = content.size();
    const std::string entry = content.substr(from, stop - from);
    from = stop + 1;
    const std::size_t colon = entry.find(':');
    std::int32_t block = 0;
    if (colon == std::string::npos || !number(entry.substr(0, colon), block)) continue;
    std::vector<std::int32_t> stops;
    bool ok = true;
    std::size_t p = colon + 1;
    // p may equal the entry's length: the empty number behind a last comma, as in 0:36, is then
    // examined and rejects the entry.
    while (ok && p <= entry.size()) {
      std::size_t comma = entry.find(',', p);
      if (comma == std::string::npos) comma = entry.size();
      std::int32_t points = 0;
      ok = number(entry.substr(p, comma - p), points) && points <= MaxTabStopPoints;
      if (ok) stops.push_back(points);
      p = comma + 1;
    }
    if (ok && !stops.empty()) out.emplace_back(block, std::move(stops));
  }
  return out;
}

// Returns false only for RTF that cannot be converted, when the document holds a notice instead of
// the box's text; a caller must not store that document back.
bool LoadRichDocument(QTextDocument& document, const std::string& stored, bool runMode) {
  // Text of older files in the RTF form is read into HTML; a damaged one is not shown as text.
  std::string converted;
  if (IsRtfText(stored) && !RtfToHtml(stored, converted)) {
    document.setPlainText(QStringLiteral("The formatted text of this box is damaged RTF and cannot be shown: "
                                         "type it again in this box."));
    return false;
  }
  const std::string& source = converted.empty() ? stored : converted;
  if (!runMode) {
    document.setHtml(platform::FromWindows1252(source));
    // Has to follow setHtml, which replaces the paragraphs that the stops are set on.
    ApplyTabStops(document, source);
    return true;
  }
  const TRichExpansion e = ExpandInsertedVariables(source);
  // With no known name the source is shown unexpanded, so its markups keep their '#'.
  if (!e.AnyKnown) {
    document.setHtml(platform::FromWindows1252(source));
    ApplyTabStops(document, source);
    return true;
  }
  document.setHtml(DocumentText(e.Text));
  ApplyTabStops(document, source);
  for (const TMarkedRun& run : e.Runs) {
    // Each search starts at the top, yet equal runs do not collide: the marker of a handled run is
    // deleted, so the next search finds the following one. This relies on the runs being in text
    // order.
    QTextCursor found = document.find(DocumentText(run.Text), 0, QTextDocument::FindCaseSensitively);
    if (found.isNull()) continue;
    const int p = found.selectionStart();
    QTextCursor cursor(&document);
    cursor.setPosition(p);
    cursor.deleteChar();
    // For a marker and 12 found at position 7, deleting the marker leaves the text at 7 and the
    // selection runs to 7 + 3 - 1 = 9. Bytes count as characters here because Windows-1252 uses
    // one byte for each.
    cursor.setPosition(p + static_cast<int>(run.Text.size()) - 1, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setVerticalAlignment(run.Kind == SubscriptRun ? QTextCharFormat::AlignSubScript
                                                         : QTextCharFormat::AlignSuperScript);
    cursor.mergeCharFormat(format);
  }
  // A leading DELTA shows as the capital delta.
  for (QTextCursor c = document.find(QString(QChar(DocDeltaMarker)) + QLatin1Char('D'));
       !c.isNull(); c = document.find(QString(QChar(DocDeltaMarker)) + QLatin1Char('D'), c))
    c.insertText(QString(QChar(0x0394)));
  return true;
}

std::string RichSourceOf(const QTextDocument& document) {
  std::string html = platform::ToWindows1252(document.toHtml());
  std::string stops;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
    if (tabs.isEmpty()) continue;
    // A first paragraph with stops at 36 and 72 points gives 0:36,72; and paragraphs without stops
    // add nothing. Blocks are numbered from 0, as ApplyTabStops expects.
    stops += std::to_string(block.blockNumber()) + ":";
    for (qsizetype k = 0; k < tabs.size(); ++k) {
      const long points = std::lround(tabs[k].position / DocumentUnitsPerPoint);
      stops += (k > 0 ? "," : "") + std::to_string(std::clamp<long>(points, 0, MaxTabStopPoints));
    }
    stops += ";";
  }
  if (stops.empty()) return html;
  const std::string meta = std::string(TabStopsMeta) + stops + "\" />";
  const std::size_t head = html.find("<head>");
  if (head != std::string::npos)
    html.insert(head + 6, meta);
  else
    html.insert(0, meta);
  return html;
}

void DrawRichTextBox(QPainter& painter, const std::string& source, const QRect& bounds, bool runMode, double scale) {
  QTextDocument document;
  LoadRichDocument(document, source, runMode);
  const int inset = static_cast<int>(5 * scale + 0.5);
  const QRect inner = bounds.normalized().adjusted(inset, inset, -inset, -inset);
  if (inner.width() <= 0 || inner.height() <= 0) return;
  // The text is laid out in unscaled units and enlarged by the painter, so lines break alike on
  // screen and on paper: 300 pixels at scale 3 leave 270 inside the inset, a text width of 90, the
  // same as 100 pixels at scale 1.
  document.setTextWidth(inner.width() / scale);
  painter.save();
  // The clip is set before the painter is moved and scaled, because inner is still in the caller's
  // coordinates.
  painter.setClipRect(inner);
  painter.translate(inner.topLeft());
  painter.scale(scale, scale);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = QRectF(0, 0, inner.width() / scale, inner.height() / scale);
  document.documentLayout()->draw(&painter, context);
  painter.restore();
}

QRect NewRichBoxBounds(const std::string& source, QPoint topLeft, int windowWidth) {
  QTextDocument document;
  LoadRichDocument(document, source, false);
  constexpr int inset = 5;  // as DrawRichTextBox draws it
  // the box reaches to 20 pixels from the window's right edge, so that values inserted into its text
  // (which are longer in run mode than their marks) have room; its height is what the text needs there
  const int width = std::max(40, windowWidth - topLeft.x() - 20);
  // In a window 800 wide with the box at x 100, the box is 680 wide and its text 668. The text
  // must be laid out at this width before its height is read.
  document.setTextWidth(std::max(20, width - 2 * inset - 2));
  const QSizeF text = document.size();
  // The inset counts above and below, with 2 pixels to spare: a text height of 17.2 gives 18 + 10
  // + 2 = 30. Text of 12 pixels or less gets the minimum of 24.
  const int height = std::max(24, static_cast<int>(std::ceil(text.height())) + 2 * inset + 2);
  return QRect(topLeft, QSize(width, height));
}

}  // namespace qor::diagram
