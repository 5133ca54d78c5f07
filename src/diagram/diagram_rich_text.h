// Rich-text boxes of the Diagram window and the variables inserted in their text. A box keeps its text
// as a template (the rich-text source the control saves, HTML here) in which a markup "#", a digit 1 to
// 4 and a variable's name stands for the variable's value, value and units, name and value, or units.
// In run mode the box shows the template with every markup of a known variable replaced; names are
// shown in the variable-name notation (subscripts after "_", superscripts after "^" or "|", and a
// leading DELTA as the capital delta). In edit mode it shows the template itself.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QTextDocument;

namespace qor::diagram {

// The character that starts a marked run in an expanded text, and the one that stands before the "D"
// of a leading DELTA.
inline constexpr char RunMarker = '\x01';
inline constexpr char DeltaMarker = '\x02';
// Room of one expansion for marked runs, and the longest text of one run (marker included).
inline constexpr std::size_t MaxMarkedRuns = 20;
inline constexpr std::size_t MaxRunText = 31;
// A name is recognised when it has at most this many characters.
inline constexpr std::size_t MaxInsertedNameLength = 29;

enum TRunKind : std::uint8_t { SubscriptRun = 1, SuperscriptRun = 2 };

// A part of an expanded text to be lowered or raised: its text begins with RunMarker.
struct TMarkedRun {
  TRunKind Kind = SubscriptRun;
  std::string Text;
};

struct TRichExpansion {
  std::string Text;                   // the template with the known markups replaced
  bool HasInsertedVariables = false;  // a markup (known or not) was met
  bool AnyKnown = false;              // a markup named a known variable: Text replaces the content
  std::vector<TMarkedRun> Runs;
};

// Marks the sub- and superscript runs of a units text or of a name-and-value text (a blank is appended
// first and trailing blanks are removed at the end); the runs are appended to runs (at most
// MaxMarkedRuns; later ones stay as plain text).
std::string MarkRuns(const std::string& text, std::vector<TMarkedRun>& runs);

// The shown text of one markup of a known variable (main program, 1-based number): 1 value, 2 value and
// units, 3 name=value [units], 4 [units]. Runs are marked in the units part (2) or the whole text (3, 4).
std::string InsertedText(std::int32_t type, std::int32_t variable, std::vector<TMarkedRun>& runs);

// Expands the markups of a template. Tags of the source (between "<" and ">") are copied as they stand;
// a name ends at a delimiter, "\", "<" or the end of the text.
TRichExpansion ExpandInsertedVariables(const std::string& source);

// The markup the Insert Variable command puts in place of the selection.
std::string InsertedVariableMarkup(std::int32_t type, const std::string& name);

// Loads a box's template into a document: in run mode expanded (runs lowered or raised, the delta
// shown), in edit mode as it stands. A template in the RTF form of older files is read into HTML first;
// when it is damaged the document says so instead. False when the source could not be shown as text.
bool LoadRichDocument(QTextDocument& document, const std::string& source, bool runMode);

// The document's content as the template a box keeps. The HTML form does not carry the paragraphs'
// tab stops: they are kept in a meta element of the head ("qor-tab-stops", content "block:points,...;"
// for each paragraph that has stops), which LoadRichDocument reads back.
std::string RichSourceOf(const QTextDocument& document);

// Tab stops of a paragraph, in points, and the document's positions (pixels at 96 per inch).
inline constexpr double DocumentUnitsPerPoint = 96.0 / 72.0;
// The tab stops kept in a template: for each paragraph (0-based block number) its stops in points.
// Entries that do not parse, block numbers below 0 and stops outside 0 .. 32767 points are left out.
std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> TabStopsOfSource(const std::string& source);

// Draws a box's text into its rectangle inset by 5 pixels (times scale), clipped to it.
void DrawRichTextBox(QPainter& painter, const std::string& source, const QRect& bounds, bool runMode, double scale);

// The bounds of a new rich-text box at topLeft: across the window to 20 pixels from its right edge (a
// window of width windowWidth), as high as its text needs at that width, so that it covers no more of
// the diagram below than its text.
QRect NewRichBoxBounds(const std::string& source, QPoint topLeft, int windowWidth);

}  // namespace qor::diagram
