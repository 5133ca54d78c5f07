/*
 * Checks the units of equations by running their postfix code on a stack whose entries carry a
 * trial value, a conversion factor, dimension exponents, a units text and a text for messages.
 * TUnitCheck::Run steps through the code and sends words at or below zero to Operand and positive
 * ones to Function, which passes the operators on to Operator. A problem is left in the shared
 * ErrorNumber, MessageParams and MessageText and stops the walk. The stack is shared by the checks
 * of a thread, so one check must be finished before the next is constructed. CheckModuleUnits
 * walks an equation without texts first and repeats the walk with texts when a problem turns up.
 */
#include "compiler/unit_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/constants_list.h"
#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/property_object.h"
#include "core/property_units.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/unit_expressions.h"
#include "core/variable_lookup.h"
#include "tables/table_model.h"

namespace qor {

namespace {

constexpr TNumberFormat CheckNumberFormat{StyleAutomatic, 4};
constexpr std::size_t CutUnitsLength = 30;
constexpr char DegreeSign = static_cast<char>(176);
constexpr Extended DimensionTolerance = 1E-4L;
constexpr Extended FactorTolerance = 1E-4L;
// Function arguments are held to a factor tolerance ten times tighter than the two operands of a
// sum or an equation, which use FactorTolerance.
constexpr Extended InputFactorTolerance = 1E-5L;
constexpr std::int32_t HelpUnits = 182;
constexpr std::int32_t HelpFunctionUnits = 259;
constexpr std::int32_t HelpCondition = 150;
constexpr std::int32_t HelpLookupTable = 8;

// Parsed unit texts and number texts, kept while CheckModuleUnits checks the equations of a unit (the
// unit table and the unit settings cannot change during it).
struct TParsedUnits {
  Extended Factor = 1;
  TDimensionVector Exponents{};
};
struct TCheckCache {
  // The key is the units text exactly as written, so "kJ" and "KJ" get separate entries. Texts
  // that fail to parse are not entered, and their error is therefore raised again at each use.
  std::unordered_map<std::string, TParsedUnits> Units;
  std::unordered_map<Extended, std::string> Numbers;
};

// The text of a number in a message, through the cache when there is one.
std::string NumberText(TCheckCache* cache, Extended value) {
  if (cache == nullptr) return FormatNumber(CheckNumberFormat, value);
  // try_emplace searches and inserts in one step; a new key gets an empty string first, which is
  // formatted right after.
  auto [it, inserted] = cache->Numbers.try_emplace(value);
  if (inserted) it->second = FormatNumber(CheckNumberFormat, value);
  return it->second;
}

std::string Cut(const std::string& text, std::size_t n) { return text.size() > n ? text.substr(0, n) : text; }

// Whether text holds one of chars outside parentheses.
bool HoldsOutsideParentheses(const std::string& text, const char* chars) {
  // For "(a*b)" the product sign is at depth 1 and does not count; for "(a)*(b)" it is at depth 0
  // and does.
  std::int32_t depth = 0;
  for (const char c : text) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && std::strchr(chars, c) != nullptr) return true;
  }
  return false;
}

// text := ParenthesizeSum(text) + op + ParenthesizeSum(right), cut to 255 characters. A divisor that is
// itself a product or a quotient keeps its parentheses: P*V/(R*T) is not P*V/R*T.
void AppendProduct(std::string& text, const std::string& right, char op) {
  // A "+" or "-" at any depth is enough for parentheses: "a+b" times "c" becomes "(a+b)*c". The
  // right side gets them for the same reason, or when it is a product or quotient used as a
  // divisor.
  if (text.find_first_of("+-") != std::string::npos) {
    text.insert(text.begin(), '(');
    text += ')';
  }
  text += op;
  const bool sum = right.find_first_of("+-") != std::string::npos ||
                   (op == '/' && HoldsOutsideParentheses(right, "*/"));
  if (sum) text += '(';
  text += right;
  if (sum) text += ')';
  if (text.size() > MaxTextLength) text.resize(MaxTextLength);
}

// A units text that says "dimensionless" (letter case and surrounding blanks ignored).
bool IsDimensionlessText(const std::string& units) { return UpperCase1252(TrimBlanks(units)) == "DIMENSIONLESS"; }

bool IsZeroVector(const TDimensionVector& v) {
  for (const Extended e : v)
    if (e != 0) return false;
  return true;
}

TRoutineRecord* RoutineAt(std::int32_t n) {
  // Routine numbers start at 1. A number out of range gives null, so callers have a single
  // condition to test.
  if (n < 1 || n > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(n)].get();
}

const char* const BesselNames[] = {"", "I0", "I1", "J0", "J1", "K0", "K1", "Y0", "Y1"};

std::string QuantityKindName(std::int32_t kind) {
  switch (kind) {
    case 1: return "temperature";
    case 2: return "pressure";
    case 3: return "enthalpy";
    case 4: return "internal energy";
    case 5: return "Entropy";
    case 6: return "volume";
    case 7: return "quality";
    case 11: return "wetbulb";
    case 12: return "dewpoint";
    case 13: return "humidity ratio";
    case 14: return "relative humidity";
    case 18: return "sound speed";
    default: return "an input ";
  }
}

// The walk of one equation.
class TUnitCheck {
 public:
  // The equation is one of the unit (its variables are the unit's; nil: none is known). The cache, when
  // given, is that of the unit whose equations are being checked (not owned).
  TUnitCheck(const TModuleRecord* unit, TEquationRecord& eq, std::int32_t help, std::int32_t routine, bool insert,
             TCheckCache* cache = nullptr)
      : unit_(unit), eq_(eq), help_(help), routine_(routine), insert_(insert), cache_(cache), stack_(Stack()) {
    // Every entry starts with value 1, factor 1, no units and no dimension; only the slots the last
    // check used need setting back.
    for (std::int32_t i = 1; i <= UsedSlots(); ++i) stack_[static_cast<std::size_t>(i)] = Entry{};
    // Push raises this mark again as entries are used, so the next check resets just the slots
    // this one touched.
    UsedSlots() = 0;
  }
  ~TUnitCheck() = default;
  TUnitCheck(const TUnitCheck&) = delete;
  TUnitCheck& operator=(const TUnitCheck&) = delete;
  // The walk without the texts of the sub-expressions, which only messages show: the constants and
  // the arithmetic operators build none, and a comparison of operand units that fails reports its
  // problem (ErrorNumber 100) without the message. Whether the equation has a problem comes out the
  // same; a caller that needs the message walks the equation again with the texts.
  void WithoutTexts() { texts_ = false; }
  void Run();

 private:
  // The walk of an equation whose operands all lack units, carrying values only; true when it finds
  // nothing (see the definition).
  bool PlainWalkFindsNothing() const;

  using Entry = TUnitCheckEntry;

  // Depth 0 is the top entry. Callers make sure with Need, or with a test of top_, that the stack
  // is deep enough before they reach down.
  Entry& At(std::int32_t depth) { return stack_[static_cast<std::size_t>(top_ - depth)]; }
  Entry& Top() { return At(0); }
  // The next free slot; false ends the check without a problem (expression too deep).
  Entry* Push();
  // Popping more than there is leaves an empty stack and not a negative index. The slots are not
  // cleared, so a reference or a value in a popped slot stays readable until a later Push reuses
  // it.
  void Pop(std::int32_t n = 1) { top_ = top_ - n >= 0 ? top_ - n : 0; }
  // Sets the error and returns false when fewer than n entries are there; the caller returns at
  // once and the loop in Run then stops.
  bool Need(std::int32_t n) {
    if (top_ >= n) return true;
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return false;
  }
  // Used where the units cannot be judged: it clears an error already set, and ended_ makes Run
  // skip its final test for exactly one remaining entry.
  void EndWithoutProblem() {
    ended_ = true;
    ErrorNumber = 0;
  }
  void SetPlain(Entry& e, bool known) {
    e.Value = 1;
    e.Factor = 1;
    e.Exponents = {};
    e.Units.clear();
    e.Text.clear();
    e.Known = known;
  }
  // Parses the units of an entry into its factor and exponents; false with ErrorNumber set when they
  // do not parse.
  bool ParseUnits(Entry& e) {
    // The reset comes first, so blank units mean dimensionless with factor 1, and so does a text
    // that fails to parse. Callers that clear the error and go on rely on this.
    e.Exponents = {};
    e.Factor = 1;
    if (TrimBlanks(e.Units).empty()) return true;
    if (cache_ != nullptr) {
      const auto it = cache_->Units.find(e.Units);
      if (it != cache_->Units.end()) {
        e.Factor = it->second.Factor;
        e.Exponents = it->second.Exponents;
        return true;
      }
    }
    TDimensionVector exps{};
    const Extended f = ParseUnitExpression(e.Units, exps);
    if (HasError()) return false;
    e.Factor = f;
    e.Exponents = exps;
    if (cache_ != nullptr) cache_->Units.emplace(e.Units, TParsedUnits{f, exps});
    return true;
  }
  // A variable's units that do not parse end the check with the variable named in the message.
  void ReportVariableUnits(const std::string& name) {
    // The variable's name is appended to what MessageParams[1] already holds, and the message is
    // built afterwards because its text is filled in from the parameters.
    MessageHelpContext = HelpUnits;
    MessageParams[1] = Cut(MessageParams[1] + " appearing in variable " + name, MessageParamLength);
    MessageText = MessageTextOf(ErrorNumber);
  }

  void Operand(std::int32_t word);
  void PushVariable(const TVariableInfo& v, std::int32_t routineForText);
  void PushLocal(std::int32_t number);
  void Operator(std::int32_t op);
  void Function(std::int32_t token);

  void CompareOperandUnits(Entry& a, Entry& b);
  void InsertConvertCorrection(const Entry& a, const Entry& b);
  void ReportArgumentUnits(const std::string& name, const std::string& expected, const std::string& actual,
                           std::int32_t help);
  // The dimensionless check of a one-argument function.
  void DimensionlessCheck(const std::string& name, const Entry& arg, std::int32_t help464, std::int32_t helpFactor,
                          bool factorReport = true);
  void SetFunctionResult(Entry& e, const std::string& name, const std::string& argText);
  // A one-argument function whose argument must be dimensionless: the check, then the result entry
  // (no units, the text name(argument)). False when the check reported a problem.
  bool DimensionlessFunction(const std::string& name, std::int32_t help464, std::int32_t helpFactor);

  void Trig(std::int32_t token);
  void MinMax();
  void ArrayElement();
  void UserFunction();
  void Property(std::int32_t token);
  bool CheckPropertyInputs(const std::string& name, const TPropertyObject& obj);
  void Mixed247();
  void Mixed249();
  void Mixed250();
  void Integral();
  void Convert();
  void Condition();
  void TableFunction(std::int32_t token);

  const TModuleRecord* unit_;
  TEquationRecord& eq_;
  std::int32_t help_;
  std::int32_t routine_;
  // When set, a pure factor difference between two operands also rewrites the equation's line in
  // the editor with a convert call.
  bool insert_;
  TCheckCache* cache_;
  using TStack = std::array<Entry, UnitCheckStackSize + 1>;
  // The stack is kept between checks (one per thread) so that a check does not build 51 entries anew.
  static TStack& Stack() {
    thread_local TStack stack{};
    return stack;
  }
  static std::int32_t& UsedSlots() {
    thread_local std::int32_t used = 0;
    return used;
  }
  TStack& stack_;
  std::int32_t top_ = 0;
  // The index of the current word in the equation's code, counted from 1. Setting it to CodeCount
  // + 1 ends the walk but leaves the balance test in force, unlike ended_.
  std::int32_t pos_ = 0;
  // Constants and integer operands are kept in lists of their own, in the order the code uses
  // them. Each cursor is advanced before it is read, because the lists are indexed from 1.
  std::int32_t constantCursor_ = 0;
  std::int32_t intCursor_ = 0;
  bool ended_ = false;  // a token ended the check early (no balance test)
  bool texts_ = true;   // the sub-expressions' texts are built (WithoutTexts)
  // The property object expected next. It moves on with each property token that gets past the
  // start of Property, so two calls of the same function in one equation find their own objects.
  TPropertyObject* propertyCursor_ = nullptr;
  // The units of the two top entries, cut to 30 characters, as they were when Function received
  // the current word. The product and quotient rules build their units text from them.
  std::string aUnits30_, bUnits30_;
};

TUnitCheckEntry* TUnitCheck::Push() {
  // An expression too deep for the stack is given up without a message; the null result tells the
  // caller to return at once.
  if (top_ >= UnitCheckStackSize) {
    EndWithoutProblem();
    return nullptr;
  }
  // A slot used earlier in the same check still holds its old contents, so the caller has to set
  // the fields it needs.
  ++top_;
  if (top_ > UsedSlots()) UsedSlots() = top_;
  return &stack_[static_cast<std::size_t>(top_)];
}

void TUnitCheck::PushVariable(const TVariableInfo& v, std::int32_t routineForText) {
  Entry* e = Push();
  if (e == nullptr) return;
  e->Known = false;
  e->Text = v.Name;
  // For a string variable the value is the number of its string, and that string is tried as a
  // units text. Most texts need not be units, so a failed parse is cleared and the entry stays
  // dimensionless.
  if (v.IsString != 0) {
    e->Value = v.Value;
    e->Units = GetStringValue(std::lround(static_cast<double>(v.Value)));
    if (!ParseUnits(*e)) ErrorNumber = 0;
    return;
  }
  // Units that end in "$" are the name of a string variable holding the real units text, which is
  // fetched first.
  if (!v.Units.empty() && v.Units.back() == '$') {
    std::string units;
    StringVariableText(unit_, v.Units, routineForText, units);
    e->Units = TrimBlanks(units);
  } else {
    e->Units = TrimBlanks(v.Units);
  }
  // The value matters mainly as an exponent or a sub-code. A variable with UnknownNo -1 supplies
  // its Value, any other its Guess.
  e->Value = v.UnknownNo == -1 ? v.Value : v.Guess;
  if (!ParseUnits(*e)) ReportVariableUnits(v.Name);
}

void TUnitCheck::PushLocal(std::int32_t number) {
  // A negative number refers to a variable of the main program: -7 is its variable 7. Its value is
  // then set to 1, as for a true local, so a local used as an exponent counts as 1.
  if (number < 0) {
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-number) : nullptr;
    if (v == nullptr) {
      ended_ = false;
      pos_ = eq_.CodeCount + 1;  // ends the walk; the balance test applies
      return;
    }
    PushVariable(*v, 0);
    if (top_ > 0 && NoError()) Top().Value = 1;
    return;
  }
  TRoutineRecord* routine = RoutineAt(routine_);
  TLocalVariable* local = routine != nullptr ? LocalByLink(*routine, number) : nullptr;
  if (local == nullptr) {
    pos_ = eq_.CodeCount + 1;
    return;
  }
  Entry* e = Push();
  if (e == nullptr) return;
  e->Value = 1;
  e->Known = false;
  e->Text = local->Name;
  e->Units.clear();
  // A string local gets no units, so its entry is dimensionless.
  if (local->IsString == 0) {
    std::string units;
    StringVariableText(unit_, local->Units, routine_, units);
    e->Units = TrimBlanks(units);
  }
  if (!ParseUnits(*e)) {
    if (local->IsString != 0)
      ErrorNumber = 0;
    else
      ReportVariableUnits(local->Name);
  }
}

void TUnitCheck::Operand(std::int32_t word) {
  switch (word) {
    case CodeEnd:
      // Places the position past the last word, which ends the loop in Run after its increment.
      pos_ = eq_.CodeCount + 1;
      return;
    case CodeConstant: {
      // Tested before the cursor moves: with three constants the cursor may be 0, 1 or 2 here, and
      // the element read is 1, 2 or 3.
      if (constantCursor_ >= eq_.ConstantCount) {
        ErrorNumber = msg::SyntaxErrorErrorOccur;
        return;
      }
      Entry* e = Push();
      if (e == nullptr) return;
      SetPlain(*e, true);
      e->Value = eq_.Constants[++constantCursor_];
      if (texts_) e->Text = NumberText(cache_, e->Value);
      return;
    }
    case CodeVariable: {
      // The variable's index is the word after this one, so the code must not end here. Reading it
      // advances pos_, which keeps the index from being taken for a code word.
      if (pos_ + 1 > eq_.CodeCount) {
        ErrorNumber = msg::SyntaxErrorErrorOccur;
        return;
      }
      const std::int32_t index = eq_.Code[++pos_];
      const TVariableInfo* v = unit_ != nullptr ? unit_->Variable(index) : nullptr;
      if (v == nullptr) {
        ErrorNumber = msg::SyntaxErrorErrorOccur;
        return;
      }
      PushVariable(*v, 0);
      return;
    }
    case CodeLocal: {
      if (pos_ + 1 > eq_.CodeCount) {
        ErrorNumber = msg::SyntaxErrorErrorOccur;
        return;
      }
      PushLocal(eq_.Code[++pos_]);
      return;
    }
    case CodeIntOperand: {
      if (intCursor_ >= eq_.IntOperandCount) {
        ErrorNumber = msg::SyntaxErrorErrorOccur;
        return;
      }
      Entry* e = Push();
      if (e == nullptr) return;
      e->Value = static_cast<Extended>(eq_.IntOperands[++intCursor_]);
      e->Units.clear();
      e->Factor = 1;
      e->Exponents = {};
      // Counts, sub-codes and similar numbers enter as known, so they are not compared when they
      // are a right operand.
      e->Known = true;
      return;
    }
    case CodeTableRun:
    case CodeTableName: {
      Entry* e = Push();
      if (e == nullptr) return;
      SetPlain(*e, true);
      e->Text = word == CodeTableRun ? "TableRun#" : "TableName$";
      return;
    }
    case CodeNamedConstant: {
      if (pos_ + 1 > eq_.CodeCount) {
        ErrorNumber = msg::SyntaxErrorErrorOccur;
        return;
      }
      const std::int32_t c = eq_.Code[++pos_];
      // Unlike the code and the constants of an equation, this list is indexed from 0, so 0 is a
      // valid number here.
      if (c < 0 || static_cast<std::size_t>(c) >= ConstantsList.size()) {
        ErrorNumber = msg::SyntaxErrorErrorOccur;
        return;
      }
      const TConstantRecord& k = ConstantsList[static_cast<std::size_t>(c)];
      // A named constant has a value and a units text for each of the two unit systems; both have
      // to be taken from the same index.
      const std::size_t system = UnitSettings.UnitSystem == ConstantEnglish ? 1 : 0;
      Entry* e = Push();
      if (e == nullptr) return;
      e->Value = k.Value[system];
      e->Units = TrimBlanks(k.Units[system]);
      e->Text = k.Name;
      e->Known = true;
      ParseUnits(*e);  // a failure ends the walk at the next word
      return;
    }
    default:
      // A word without a rule pushes nothing, but its operand still has to be stepped over, or the
      // next pass would read that operand as a code word.
      if (CodeTakesOperand(word)) ++pos_;
      return;
  }
}

// ---- Operators ----------------------------------------------------------------------------------

void TUnitCheck::CompareOperandUnits(Entry& a, Entry& b) {
  if (top_ < 2) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  // How many times larger a's unit is than b's. A zero factor in b gives 1, which counts as no
  // difference in size.
  const Extended ratio = b.Factor != 0 ? a.Factor / b.Factor : 1;
  // The parameters are built when a problem is to be reported, not for each comparison.
  auto params = [&]() {
    MessageParams[1] = a.Text + " [" + UnitsOrDimensionless(a.Units) + "]";
    MessageParams[2] = b.Text + " [" + UnitsOrDimensionless(b.Units) + "]";
  };
  for (int d = 0; d < DimensionCount; ++d) {
    if (std::fabs(a.Exponents[d] - b.Exponents[d]) <= DimensionTolerance) continue;
    // An angle exponent may differ in two cases: when the factors agree, so that radians match a
    // plain number, or when both sides have some angle dimension.
    if (d == DimAngle && (std::fabs(ratio - 1) <= InputFactorTolerance ||
                          (a.Exponents[d] != 0 && b.Exponents[d] != 0)))
      continue;
    if (!texts_) {  // the walk with the texts decides, with the exception below
      ErrorNumber = msg::TextInMessageText;
      return;
    }
    params();
    MessageHelpContext = help_;
    ErrorNumber = msg::TextInMessageText;
    MessageText = WholeMessageTextOf(msg::DimensionsInconsistent);
    std::string_view stored = eq_.Text;
    if (!stored.empty() && stored.front() == '~') stored.remove_prefix(1);
    // A plain 0 on the left has no units, so an equation stored as "0=..." must not be reported
    // for it. The test needs the texts; a walk without them reports such an equation, and the
    // second walk in CheckModuleUnits clears it here.
    if (MessageParams[1] == "0 [dimensionless]" && stored.starts_with("0=")) {
      ErrorNumber = 0;
      MessageHelpContext = 0;
    }
    return;
  }
  // The dimensions agree at this point and only the sizes can differ: a ratio of 1000 is reported,
  // while 1.00005 is within the tolerance.
  if (std::fabs(ratio - 1) > FactorTolerance) {
    if (!texts_) {
      ErrorNumber = msg::TextInMessageText;
      return;
    }
    params();
    MessageParams[3] = NumberText(cache_, ratio);
    if (insert_) InsertConvertCorrection(a, b);
    MessageHelpContext = help_;
    ErrorNumber = msg::TextInMessageText;
    MessageText = WholeMessageTextOf(msg::UnitsDifferFactor);
  }
}

void TUnitCheck::InsertConvertCorrection(const Entry& a, const Entry& b) {
  TEquationEditor* editor = CurrentNeighbours().Editor;
  // Equation lines count from 1 and editor lines from 0, hence the -1 below. Without an editor or
  // a line number there is nothing to correct.
  if (editor == nullptr || eq_.Line < 1) return;
  std::string line = editor->Line(eq_.Line - 1);
  if (ConvertCorrectionLine(line, a.Text, b.Text, b.Units, a.Units, ArgumentSeparator))
    editor->ReplaceLine(eq_.Line - 1, line);
}

void TUnitCheck::Operator(std::int32_t op) {
  if (op == OpNegate) {
    // Negation works in place: the sign matters for a later exponent, while units, factor and
    // dimensions stay as they are.
    if (top_ >= 1) Top().Value = -Top().Value;
    return;
  }
  if (op < OpPlus || op > OpPower) return;
  if (!Need(2)) return;
  // a is the left operand and b the right one. The result is built in a's slot, and the Pop at the
  // end drops b.
  Entry& a = At(1);
  Entry& b = At(0);
  switch (op) {
    case OpPlus:
    case OpMinus:
    case OpEquals: {
      const char sign = op == OpPlus ? '+' : op == OpMinus ? '-' : '=';
      // The equals sign subtracts like a minus, so its entry holds the difference between the two
      // sides.
      a.Value = op == OpPlus ? a.Value + b.Value : a.Value - b.Value;
      const bool known = a.Known && b.Known;
      // A known right operand is not compared: x+3 passes whatever the units of x are. In 3+x the
      // right operand is a variable, so the comparison is made.
      if (!b.Known) CompareOperandUnits(a, b);
      if (ErrorNumber == 0 && texts_) {
        a.Text += sign;
        a.Text += b.Text;
        if (a.Text.size() > MaxTextLength) a.Text.resize(MaxTextLength);
        if (op == OpEquals) a.Text = ParenthesizeUnits(a.Text);
      }
      a.Known = known;
      break;
    }
    case OpTimes:
    case OpDivide: {
      const bool times = op == OpTimes;
      // A "dimensionless" operand (what ^ makes of a base without units) adds nothing to the product's
      // units, as an empty one does: (x^2)*(y^2) is dimensionless, not dimensionless*dimensionless.
      if (bUnits30_.empty() || IsDimensionlessText(bUnits30_))
        a.Units = ParenthesizeUnits(aUnits30_);
      else if (aUnits30_.empty() || IsDimensionlessText(aUnits30_))
        a.Units = times ? ParenthesizeUnits(bUnits30_) : "1/" + ParenthesizeUnits(bUnits30_);
      else
        a.Units = ParenthesizeUnits(aUnits30_) + (times ? "*" : "/") + ParenthesizeUnits(bUnits30_);
      if (times) {
        a.Value *= b.Value;
        a.Factor *= b.Factor;
        // Factor and exponents are combined from the operands and not parsed from the units text,
        // so cutting that text to 30 characters does not change the outcome.
        for (int d = 0; d < DimensionCount; ++d) a.Exponents[d] += b.Exponents[d];
      } else {
        // A zero value or factor in the divisor leaves the left side unchanged; dividing by it
        // would carry an infinity into later values and exponents.
        if (b.Value != 0) a.Value /= b.Value;
        if (b.Factor != 0) a.Factor /= b.Factor;
        for (int d = 0; d < DimensionCount; ++d) a.Exponents[d] -= b.Exponents[d];
      }
      a.Known = a.Known && b.Known;
      if (texts_) AppendProduct(a.Text, b.Text, times ? '*' : '/');
      break;
    }
    case OpPower: {
      const std::string bUnits = TrimBlanks(b.Units);
      // The exponent is judged by its units text: it has to be empty or say "dimensionless". Its
      // dimensions are not looked at here.
      if (!bUnits.empty() && UpperCase1252(bUnits) != "DIMENSIONLESS") {
        MessageParams[1] = Cut(b.Units, MessageParamLength);
        ErrorNumber = msg::TextInMessageText;
        MessageText = MessageTextOf(msg::ExponentUnitsButDimensionless);
        break;
      }
      const Extended p = b.Value;
      a.Known = a.Known && b.Known;
      // Anything to the power 0 is the number 1, without units and with zero exponents.
      if (p == 0) {
        a.Units.clear();
        a.Value = 1;
        a.Factor = 1;
        a.Exponents = {};
        break;
      }
      // Units "m/s" with the exponent text "2" become "(m/s)^2", and each dimension exponent is
      // doubled, so a time exponent of -1 becomes -2. An exponent text "-1" is put in parentheses
      // because it starts with a minus.
      const std::string pText = ParenthesizeUnits(NumberText(cache_, p));
      a.Units = a.Units.empty() || IsDimensionlessText(a.Units) ? "dimensionless"
                                                                 : Cut(ParenthesizeUnits(a.Units) + "^" + pText, MaxTextLength);
      a.Value = RealPower(a.Value, p);
      a.Factor = RealPower(a.Factor, p);
      for (int d = 0; d < DimensionCount; ++d) a.Exponents[d] *= p;
      if (texts_) a.Text = Cut(Parenthesize(a.Text) + "^" + pText, MaxTextLength);
      break;
    }
    default: break;
  }
  // Reached after a reported problem as well; the walk stops then, so the half-built entry in a is
  // not used.
  Pop();
}

// ---- Functions ----------------------------------------------------------------------------------

void TUnitCheck::ReportArgumentUnits(const std::string& name, const std::string& expected, const std::string& actual,
                                     std::int32_t help) {
  MessageParams[1] = Cut(name, MessageParamLength);
  MessageParams[2] = Cut(UnitsOrDimensionless(expected), MessageParamLength);
  MessageParams[3] = Cut(UnitsOrDimensionless(actual), MessageParamLength);
  MessageHelpContext = help;
  ErrorNumber = msg::TextInMessageText;
  MessageText = WholeMessageTextOf(msg::ArgumentButUnits);
}

void TUnitCheck::DimensionlessCheck(const std::string& name, const Entry& arg, std::int32_t help464,
                                    std::int32_t helpFactor, bool factorReport) {
  // Each exponent has to be exactly zero, the angle included, so an argument in an angle unit with
  // a dimension of its own is reported here.
  if (!IsZeroVector(arg.Exponents)) {
    ReportArgumentUnits(name, "dimensionless", arg.Units, help464);
    return;
  }
  // Units can cancel in dimension but not in size: m/cm has no dimension, yet its factor is not 1.
  // Callers that accept this pass false for factorReport.
  if (factorReport && std::fabs(arg.Factor - 1) > InputFactorTolerance) {
    MessageParams[1] = Cut(name, MessageParamLength);
    MessageParams[2] = arg.Text;
    MessageParams[3] = FormatNumber(ScratchNumberFormat, arg.Factor);
    MessageHelpContext = helpFactor;
    ErrorNumber = msg::TextInMessageText;
    MessageText = WholeMessageTextOf(msg::ArgumentFunctionUnitsDiffer);
  }
}

bool TUnitCheck::DimensionlessFunction(const std::string& name, std::int32_t help464, std::int32_t helpFactor) {
  if (!Need(1)) return false;
  // A copy is needed: SetFunctionResult clears the entry before it builds the new text, and a
  // reference would lose the argument's text with it.
  const Entry arg = Top();
  DimensionlessCheck(name, arg, help464, helpFactor);
  if (HasError()) return false;
  SetFunctionResult(Top(), name, arg.Text);
  return true;
}

void TUnitCheck::SetFunctionResult(Entry& e, const std::string& name, const std::string& argText) {
  SetPlain(e, false);
  e.Text = Cut(name + "(" + argText + ")", MaxTextLength);
}

void TUnitCheck::Trig(std::int32_t token) {
  static const char* const names[] = {"sin", "cos", "tan"};
  // Relies on the tokens for sin, cos and tan being consecutive and in this order.
  const std::string name = names[token - TokenSin];
  Entry& arg = Top();
  // A known argument such as the 30 in sin(30) is taken to be in the angle unit of the settings
  // and is not checked.
  if (!arg.Known) {
    const std::string expected = UnitSettings.AngleUnit == 0 ? "deg" : "rad";
    TDimensionVector expExps{};
    const Extended expFactor = ParseUnitExpression(expected, expExps);
    if (HasError()) return;
    // An argument without units passes this test, since a missing angle exponent is accepted. It
    // is then judged by its factor of 1 against the factor of the expected unit.
    if (!SameDimensionsForInput(expExps, arg.Exponents)) {
      ReportArgumentUnits(name, expected, arg.Units, HelpFunctionUnits);
      return;
    }
    if (arg.Factor != expFactor && std::fabs(arg.Factor / expFactor - 1) > 1E-12L) {
      ReportArgumentUnits(name, expected, arg.Units, HelpUnits);
      return;
    }
  }
  // Saved first, because SetPlain empties the entry's text.
  const std::string text = arg.Text;
  SetPlain(arg, false);
  arg.Text = Cut(name + Parenthesize(text), MaxTextLength);
}

void TUnitCheck::MinMax() {
  if (!Need(1)) return;
  const Extended countValue = Top().Value;
  // The stack holds the sub-code, then the n values, then their count. The count is checked
  // against the stack size before it is converted; Min(a,b,c) has n = 3 and needs five entries,
  // with the sub-code at depth 4.
  const std::int32_t n = countValue >= 0 && countValue < UnitCheckStackSize ? static_cast<std::int32_t>(countValue) : -1;
  if (n < 1 || top_ < n + 2) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  Entry& sub = At(n + 1);
  const std::int32_t code = static_cast<std::int32_t>(sub.Value);
  static const char* const names[] = {"", "Min( )", "Max( )", "Average( )", "Sum( )"};
  const std::string name = code >= 1 && code <= 4 ? names[code] : "Sum( )";
  Pop();  // the count
  // Values come off the stack from the last argument to the first, so "first" is the last one
  // written. The others are compared with it in their dimensions; their factors are not compared.
  // When it is a known number, no comparison is made.
  const Entry first = Top();
  Extended lo = 9.99E3998L, hi = -9.99E3998L, sum = 0;
  std::string lastBad;
  bool bad = false;
  for (std::int32_t i = 0; i < n; ++i) {
    const Entry& e = Top();
    if (i > 0 && !first.Known && !SameDimensionsForInput(first.Exponents, e.Exponents)) {
      bad = true;
      // Overwritten at each mismatch, so the message shows the mismatching argument that comes
      // earliest in the call.
      lastBad = Cut(e.Units, CutUnitsLength);
    }
    lo = std::min(lo, e.Value);
    hi = std::max(hi, e.Value);
    sum += e.Value;
    Pop();
  }
  if (bad) {
    ReportArgumentUnits(name, first.Units, lastBad, HelpUnits);
    return;
  }
  // After the values are popped the sub-code's slot is on top, and the result replaces it with the
  // units of the argument taken first.
  Entry& r = Top();
  r.Value = code == layout::SubCodeMin ? lo : code == layout::SubCodeMax ? hi : code == layout::SubCodeAverage ? sum / n : sum;
  r.Units = first.Units;
  r.Factor = first.Factor;
  r.Exponents = first.Exponents;
  r.Text = name;
}

void TUnitCheck::ArrayElement() {
  if (!Need(1)) return;
  const std::int32_t count = static_cast<std::int32_t>(std::lround(static_cast<double>(Top().Value)));
  // The count on top includes the array name, so A[2,3] has count 3 and n = 2. The count, the
  // indices, the name and the slot for the result make n + 3 entries.
  const std::int32_t n = count - 1;
  if (n < 1) {
    EndWithoutProblem();
    return;
  }
  if (top_ < n + 3) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  std::string indices;
  for (std::int32_t k = 1; k <= n; ++k) {  // call order: the first index lies deepest
    // For n = 2 the first index is at depth 2 and the second at depth 1, which gives the text "2",
    // the separator, "3" in the order of the call.
    const Entry& e = At(n - k + 1);
    if (k > 1) indices += ArgumentSeparator;
    indices += std::to_string(std::lround(static_cast<double>(e.Value)));
  }
  const Entry& nameEntry = At(n + 1);
  const std::string name =
      UpperCase1252(GetStringValue(std::lround(static_cast<double>(nameEntry.Value))) + "[" + indices + "]");
  Pop(n + 2);  // count, indices and the name
  Entry& r = Top();
  if (routine_ == 0) {
    const std::int32_t index = unit_ != nullptr ? LookupVariable(*unit_, name) : 0;
    const TVariableInfo* v = index > 0 ? unit_->Variable(index) : nullptr;
    if (v == nullptr) {
      // An error already set by the search is kept; without one, the message says that the element
      // is not defined.
      if (NoError()) {
        MessageParams[1] = Cut(name, MessageParamLength);
        ErrorNumber = msg::NotDefined;
      }
      return;
    }
    std::string units;
    StringVariableText(unit_, v->Units, 0, units);
    r.Value = v->UnknownNo == -1 ? v->Value : v->Guess;
    r.Units = TrimBlanks(units);
    r.Text = v->Name;
    if (!ParseUnits(r)) ReportVariableUnits(v->Name);
    return;
  }
  // Inside a routine the element is looked for in the list of locals. The loop has no break, so
  // the last local with this name is taken.
  TRoutineRecord* routine = RoutineAt(routine_);
  TLocalVariable* local = nullptr;
  if (routine != nullptr)
    for (TLocalVariable* l = routine->FirstLocal.get(); l != nullptr; l = l->Next.get())
      if (l->UpperName == name) local = l;
  if (local == nullptr) {
    EndWithoutProblem();
    return;
  }
  // A negative link leads to a main program variable, whose value and units are used in place of
  // the local's own.
  if (local->Link < 0 && MainModule != nullptr && MainModule->Variable(-local->Link) != nullptr) {
    const TVariableInfo* v = MainModule->Variable(-local->Link);
    r.Value = v->Value;
    r.Units = TrimBlanks(v->Units);
    r.Text = v->Name;
  } else {
    std::string units;
    StringVariableText(unit_, local->Units, routine_, units);
    r.Value = local->Value;
    r.Units = TrimBlanks(units);
    r.Text = local->Name;
  }
  if (!ParseUnits(r)) {
    ReportVariableUnits(r.Text);
    return;
  }
  // An unset element is a problem when other entries lie below it, as on the right of an
  // assignment. As the first operand, the target on the left, it may still be unset.
  if (r.Value == LocalUnset && top_ > 1 && NoError()) {
    MessageParams[1] = Cut(name, MessageParamLength);
    ErrorNumber = msg::RightHandSideEquations;
  }
}

void TUnitCheck::UserFunction() {
  if (!Need(1)) return;
  // The top entry holds the routine's number and lies above its inputs. Popping one entry for each
  // input leaves the lowest slot of the call, which takes the result.
  const std::int32_t index = static_cast<std::int32_t>(std::lround(static_cast<double>(Top().Value)));
  TRoutineRecord* routine = RoutineAt(index);
  if (routine == nullptr) {
    pos_ = eq_.CodeCount + 1;  // ends the walk
    return;
  }
  for (std::int32_t i = 0; i < routine->InputCount && top_ > 1; ++i) Pop();
  // A routine with outputs of its own has no single result to judge, so the check ends.
  if (routine->OutputCount > 0) {
    EndWithoutProblem();
    return;
  }
  // The routine's first local supplies the result: its units, resolved inside the called routine
  // and not the calling one, are the units of the call.
  const TLocalVariable* result = routine->FirstLocal.get();
  if (result == nullptr) return;
  std::string units;
  StringVariableText(unit_, result->Units, index, units);
  units = TrimBlanks(units);
  // The units are still the name of a string variable and no current solution can supply its text,
  // so nothing can be said about them.
  if (!units.empty() && units.back() == '$' && !SolutionCurrent) {
    EndWithoutProblem();
    return;
  }
  Entry& r = Top();
  r.Units = units;
  r.Value = result->Value;
  r.Text = result->Name;
  r.Known = false;
  if (!ParseUnits(r)) ReportVariableUnits(result->Name);
}

bool TUnitCheck::CheckPropertyInputs(const std::string& name, const TPropertyObject& obj) {
  Pop();  // the substance
  // The clamp keeps the index into InputKinds within the array whatever count the object holds.
  const std::int32_t count = std::clamp<std::int32_t>(obj.InputCount, 0, layout::MaxPropertyInputs);
  for (std::int32_t i = 1; i <= count; ++i) {
    if (top_ < 1) {
      ErrorNumber = msg::SyntaxErrorErrorOccur;
      return false;
    }
    Entry& input = Top();
    // The inputs come off the stack last to first while the kinds are stored in call order: with
    // two inputs the first pass reads element 1 and the second element 0.
    const std::int32_t kind = obj.InputKinds[static_cast<std::size_t>(count - i)];
    std::string expected = UpperCase1252(UnitsText(kind));
    if (kind == KindTemperature) {
      // The degree sign is taken off both texts, so that a temperature written with it matches one
      // written without it.
      if (!expected.empty() && expected.front() == DegreeSign) expected.erase(0, 1);
      if (!input.Units.empty() && input.Units.front() == DegreeSign) input.Units.erase(0, 1);
    }
    TDimensionVector expExps{};
    Extended expFactor = 1;
    if (!expected.empty()) {
      expFactor = ParseUnitExpression(expected, expExps);
      if (HasError()) {
        ErrorNumber = 0;  // an expected text the unit table lacks is not the user's problem
        Pop();
        continue;
      }
    }
    bool report = false;
    if (!input.Known) {
      if (!SameDimensionsForInput(expExps, input.Exponents))
        report = true;
      else if (kind == KindTemperature && UpperCase1252(TrimBlanks(input.Units)) != expected)
        report = true;
      else if (expFactor != 0 && std::fabs(input.Factor / expFactor - 1) > InputFactorTolerance)
        report = true;
    }
    if (report) {
      MessageHelpContext = help_;
      ErrorNumber = msg::TextInMessageText;
      MessageParams[1] = Cut(name, MessageParamLength);
      MessageParams[2] = QuantityKindName(kind);
      MessageParams[3] = Cut(UnitsOrDimensionless(expected), MessageParamLength);
      MessageParams[4] = Cut(UnitsOrDimensionless(input.Units), MessageParamLength);
      MessageText = Cut(MessageTextOf(msg::ExpectsInputUnitsBut), MaxTextLength);
      return false;
    }
    Pop();
  }
  // Everything the call pushed above its sub-code is gone by now; this takes one slot back for the
  // result, with leftover contents that Property overwrites.
  Entry* e = Push();
  return e != nullptr;
}

void TUnitCheck::Property(std::int32_t token) {
  if (token == 218) return;
  TPropertyObject* obj = nullptr;
  // The cursor is tried first because it tells apart several calls with the same token. If its
  // token does not fit, the first object with this token is used.
  if (propertyCursor_ != nullptr && propertyCursor_->Token == token) {
    obj = propertyCursor_;
  } else {
    for (TPropertyObject* o = eq_.PropertyObjects; o != nullptr; o = o->Next)
      if (o->Token == token) {
        obj = o;
        break;
      }
  }
  if (propertyCursor_ != nullptr) propertyCursor_ = propertyCursor_->Next;
  if (obj == nullptr) {
    EndWithoutProblem();
    return;
  }
  const bool si = UnitSettings.UnitSystem == 0;
  const bool english = UnitSettings.UnitSystem == 1;
  const bool molar = UnitSettings.MolarUnits != 0;
  std::string text;
  std::string units;
  bool known = false;
  bool keepUnits = false;
  if (token == 217) {
    if (!Need(2)) return;
    // Here the stack holds a code with the substance above it; the code's slot becomes the result.
    Pop();  // the substance
    Entry& r = Top();
    const std::int32_t code = static_cast<std::int32_t>(r.Value);
    switch (code) {
      case 1: text = "MolarMass"; units = si ? "g/gmol" : "lbm/lbmol"; break;
      case 2: text = "T_Crit"; units = UnitsText(KindTemperature); break;
      case 3: text = "P_Crit"; units = UnitsText(KindPressure); break;
      case 4: text = "V_Crit"; units = UnitsText(KindSpecificVolume); break;
      default: return;  // unchanged
    }
    r.Units = units;
    if (!r.Units.empty() && r.Units.front() == DegreeSign) r.Units.erase(0, 1);
    r.Text = text;
    r.Known = false;
    if (!ParseUnits(r)) ErrorNumber = 0;
    return;
  }
  std::int32_t subCode = 0;
  if (token == 216) {
    // The sub-code lies under the inputs and the substance. With two inputs the substance is at
    // depth 0, the inputs at 1 and 2 and the sub-code at 3, so four entries are needed.
    const std::int32_t depth = obj->InputCount + 1;
    if (top_ < depth + 1) {
      ErrorNumber = msg::SyntaxErrorErrorOccur;
      return;
    }
    subCode = static_cast<std::int32_t>(At(depth).Value);
  }
  switch (token) {
    case 209: text = "Temperature"; units = UnitsText(KindTemperature); break;
    case 210: text = "Pressure"; units = UnitsText(KindPressure); break;
    case 211: text = "Enthalpy"; units = UnitsText(KindEnthalpy); break;
    case 212: text = "IntEnergy"; units = UnitsText(KindEnthalpy); break;
    case 213: text = "Entropy"; units = UnitsText(KindEntropy); break;
    case 214: text = "Volume"; units = UnitsText(KindSpecificVolume); break;
    // Results marked known, such as the quality, are not compared when they stand on the right of
    // a sum or an equation.
    case 215: text = "Quality"; known = true; break;
    case 219: text = "WetBulb"; units = UnitsText(KindTemperature); break;
    case 220: text = "DewPt"; units = UnitsText(KindTemperature); break;
    case 221: text = "HumRat"; known = true; break;
    case 222: text = "RelHum"; known = true; break;
    case 223: text = "Density"; units = UnitsText(KindDensity); break;
    case 216: {
      const bool joule = UnitSettings.EnergyUnit == 0;
      keepUnits = !si && !english;
      switch (subCode) {
        case 1: case 8: case 9:
          text = subCode == 9 ? "Cv" : "SpecHeat";
          units = si ? (molar ? (joule ? "J/kmol-K" : "kJ/kmol-K") : (joule ? "J/kg-K" : "kJ/kg-K"))
                     : (molar ? "Btu/lbmol-R" : "Btu/lbm-R");
          break;
        case 2: text = "Viscosity"; units = si ? "kg/m-s" : "lb_m/ft-hr"; break;
        case 3: text = "Conductivity"; units = si ? "W/m-K" : "Btu/hr-ft-R"; break;
        case 4: text = "Prandtl"; keepUnits = false; break;
        case 5: text = "SoundSpeed"; units = si ? "m/s" : "ft/s"; break;
        case 6: text = "SurfaceTension"; units = si ? "N/m" : "lbf/ft"; break;
        case 7: text = "VolExpCoef"; units = si ? "1/K" : "1/R"; break;
        case 10: {
          text = "Fugacity";
          const int p = UnitSettings.PressureUnit;
          units = si ? (p == 2 ? "Pa" : p == 3 ? "MPa" : p == 1 ? "bar" : "kPa") : (p == 1 ? "atm" : "psia");
          break;
        }
        default: text = "Property"; keepUnits = true; break;
      }
      break;
    }
    default: return;
  }
  // The inputs are checked after the switch because the messages need the function's name. On
  // success the arguments are gone and a result slot is on top.
  if (!CheckPropertyInputs(text, *obj)) return;
  // Drops the slot just pushed, so that the sub-code's slot below it takes the result and the
  // stack stays balanced.
  if (token == 216) Pop();  // the result takes the sub-code's place
  Entry& r = Top();
  r.Value = 1;
  if (!keepUnits) {
    r.Units = units;
    if (!r.Units.empty() && r.Units.front() == DegreeSign) r.Units.erase(0, 1);
    if (!ParseUnits(r)) {
      ErrorNumber = 0;
      r.Factor = 1;
      r.Exponents = {};
    }
  }
  r.Text = text;
  r.Known = known;
}

void TUnitCheck::Mixed247() {
  if (!Need(2)) return;
  // The argument is copied and popped, which leaves the sub-code's slot on top to become the
  // result.
  const Entry arg = Top();
  Pop();
  Entry& sub = Top();
  const std::int32_t code = static_cast<std::int32_t>(sub.Value);
  switch (code) {
    case 3: case 4: case 5: case 8: case 9: {
      static const char* const names[] = {"", "", "", "ArcCosh", "ArcSinh", "ArcTanh", "", "", "Erf", "Erfc"};
      // More lenient than DimensionlessCheck: an angle exponent of 1 is accepted, and the factor
      // is not tested.
      if (!SameDimensionsForInput(TDimensionVector{}, arg.Exponents)) {
        ReportArgumentUnits(names[code], "dimensionless", arg.Units, HelpFunctionUnits);
        return;
      }
      sub.Units.clear();
      return;
    }
    case 6: case 7: case 10: case 11: case 12: case 13: case 14:
      SetPlain(sub, true);
      return;
    case 15:
      DimensionlessCheck("GAMMA_", arg, help_, help_, false);
      return;
    default: return;  // round, trunc: the sub-code's entry is the result
  }
}

void TUnitCheck::Mixed249() {
  if (!Need(3)) return;
  // Copies, because the result is written into the slot of the sub-code below them while their
  // values, units and texts are still needed.
  const Entry b = At(0);
  const Entry a = At(1);
  Pop(2);
  Entry& r = Top();
  const std::int32_t code = static_cast<std::int32_t>(r.Value);
  switch (code) {
    case 1: case 2:
      SetPlain(r, true);
      return;
    case 3: case 4:
      r.Value = 1;
      r.Factor = 1;
      r.Units.clear();
      r.Exponents = {};
      return;
    case 5:
      // The remainder with the sign of the first argument: for 7 and 3 the quotient is cut to 2
      // and 7 - 3 * 2 leaves 1. A zero divisor returns the first argument. The units are those of
      // the first argument.
      r.Value = b.Value != 0 ? a.Value - b.Value * std::trunc(a.Value / b.Value) : a.Value;
      r.Units = a.Units;
      r.Factor = a.Factor;
      r.Exponents = a.Exponents;
      r.Text = Cut("MOD(" + a.Text + "," + b.Text + ")", MaxTextLength);
      r.Known = false;
      return;
    case 6:
      r.Value = 0;
      // An uncertainty is measured in the same units as the quantity it belongs to.
      r.Units = a.Units;
      r.Factor = a.Factor;
      r.Exponents = a.Exponents;
      r.Text = Cut("UNCERTAINTYOF(" + a.Text + ")", MaxTextLength);
      r.Known = false;
      return;
    default: return;
  }
}

void TUnitCheck::Mixed250() {
  if (!Need(4)) return;
  const Entry second = At(1);
  Pop(3);
  Entry& r = Top();
  const std::int32_t code = static_cast<std::int32_t>(r.Value);
  if (code != 1 && code != 2) return;
  r.Value = 1;
  r.Factor = 1;
  r.Exponents = {};
  r.Units.clear();
  if (code == 1) return;
  r.Text.clear();
  // A string argument arrives as RaiseUnitText plus the number of the string: RaiseUnitText + 12
  // stands for string 12. That text gives the units of the result.
  if (second.Value > layout::RaiseUnitText) {
    r.Units = GetStringValue(std::lround(static_cast<double>(second.Value - layout::RaiseUnitText)));
    r.Text = "ConvertTemp";
    r.Known = false;
    if (!ParseUnits(r)) ErrorNumber = 0;
  }
}

void TUnitCheck::Integral() {
  auto isKey = [](Extended v) { return v > 88880 && v <= layout::IntegralLastKey; };
  if (!Need(1)) return;
  // The key marks which integral term the call belongs to. The table form has it on top; the form
  // with limits has it under the lower limit, the upper limit and the step, at depth 3.
  Extended marker = 0;
  if (isKey(Top().Value))
    marker = Top().Value;
  else if (top_ >= 4 && isKey(At(3).Value))
    marker = At(3).Value;
  const TIntegralTerm* term = nullptr;
  for (const TIntegralTerm* t = eq_.IntegralTerms.get(); t != nullptr; t = t->Next.get())
    if (static_cast<Extended>(t->Key) == marker) {
      term = t;
      break;
    }
  // Without a matching term the entries cannot be told apart. The error is set together with
  // ended_, so the walk stops and the balance test does not replace the message.
  if (term == nullptr) {
    ErrorNumber = msg::IntegralsImproperlyNestedCheck;
    ended_ = true;
    return;
  }
  const std::int32_t words = term->TableBased != 0 ? layout::IntegralTable::Words : layout::IntegralLimits::Words;
  if (top_ < words) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  const std::int32_t keyDepth = term->TableBased != 0 ? 0 : 3;
  // In both forms the number of the integration variable lies directly under the key, and the
  // integrand directly under that.
  const std::int32_t varIndex = static_cast<std::int32_t>(std::lround(static_cast<double>(At(keyDepth + 1).Value)));
  const Entry integrand = At(keyDepth + 2);
  // The limits and the step as typed (a step the call left out is the automatic step the compiler put in),
  // so that the quoted call is the whole expression.
  std::string limits;
  if (term->TableBased == 0) {
    limits = "," + ParenthesizeSum(At(2).Text) + "," + ParenthesizeSum(At(1).Text);
    if (!(At(0).Value == layout::IntegralAutomaticStep && TrimBlanks(At(0).Text) == std::to_string(layout::IntegralAutomaticStep)))
      limits += "," + ParenthesizeSum(At(0).Text);
  }
  const TVariableInfo* v = unit_ != nullptr ? unit_->Variable(varIndex) : nullptr;
  if (v == nullptr) {
    EndWithoutProblem();
    return;
  }
  // A separate entry, so that the variable's units can be parsed without taking a place on the
  // stack.
  Entry var;
  std::string units;
  StringVariableText(unit_, v->Units, 0, units);
  var.Units = TrimBlanks(units);
  if (!ParseUnits(var)) {
    ReportVariableUnits(v->Name);
    return;
  }
  Pop(words - 1);
  Entry& r = Top();
  const std::string iu = Cut(integrand.Units, CutUnitsLength);
  const std::string vu = Cut(var.Units, CutUnitsLength);
  if (vu.empty())
    r.Units = ParenthesizeUnits(iu);
  else if (iu.empty())
    r.Units = ParenthesizeUnits(vu);
  else
    r.Units = ParenthesizeUnits(iu) + "*" + ParenthesizeUnits(vu);
  r.Factor = var.Factor * integrand.Factor;
  r.Value = r.Value * integrand.Value;
  // An integral has the units of the integrand times those of the variable: kg/s over a time in s
  // gives a time exponent of -1 + 1 = 0, which leaves kg.
  for (int d = 0; d < DimensionCount; ++d) r.Exponents[d] = var.Exponents[d] + integrand.Exponents[d];
  r.Text = Cut("Integral" + Parenthesize(ParenthesizeSum(integrand.Text) + "," + ParenthesizeSum(v->Name) + limits),
               MaxTextLength);
  r.Known = false;
}

void TUnitCheck::Convert() {
  if (!Need(3)) return;
  auto text = [](Extended v) {
    // The number of the string may come with RaiseUnitText added or plain; both forms end up as
    // the plain number.
    if (v > layout::RaiseUnitText) v -= layout::RaiseUnitText;
    return GetStringValue(std::lround(static_cast<double>(v)));
  };
  const std::string to = text(At(0).Value);
  const std::string from = text(At(1).Value);
  Pop(2);
  Entry& r = Top();
  Extended factor = 1;
  std::string factorText = ParenthesizeUnits(to);
  ConvertUnits(from, to, factor, factorText);
  if (HasError()) {
    MessageParams[1] = Cut(factorText, MessageParamLength);
    ErrorNumber = msg::UnexpectedErrorWhileEvaluating;
    return;
  }
  // The call is treated as a number with units "to" over "from", so multiplying a quantity by it
  // cancels the old unit and leaves the new one.
  r.Units = ParenthesizeUnits(to) + "/" + ParenthesizeUnits(from);
  if (factor != 0) {
    // From ft to in with a conversion factor of 12, an entry factor of 1 becomes 1/12, which is
    // the size of in/ft. The dimensions need no change, because those of the two units cancel.
    r.Factor /= factor;
    r.Value /= factor;
  }
  r.Text = factorText;
  r.Known = false;
}

void TUnitCheck::Condition() {
  // Outside a routine the condition leaves the stack as it is.
  if (routine_ == 0) return;
  if (top_ < 3) {
    MessageHelpContext = HelpCondition;
    ErrorNumber = msg::UnrecognizedBooleanOperatorStatement;
    return;
  }
  // The two sides of the comparison are judged like the operands of a sum, and a known right side
  // is skipped here too. The Pop leaves one entry for the whole condition.
  if (!At(0).Known) CompareOperandUnits(At(1), At(0));
  Pop(2);
}

// Tables: the argument at depth `depth` names a table; resolves it as the run-time table functions do.
// Returns the table identifier and sets file (a lookup file) or leaves it nil; false with ErrorNumber
// set when there is no such table. A string variable outside routines is one of unit.
bool ResolveCheckTable(const TUnitCheckEntry& arg, std::int32_t routine, const TModuleRecord* unit, std::int32_t& table,
                       TLookupFile*& file) {
  file = nullptr;
  Extended id = arg.Value;
  if (id > layout::TableIdByVariable) {
    std::string name = GetStringValue(std::lround(static_cast<double>(id - layout::TableIdByVariable)));
    table = FindLookupTable(unit, name, routine, nullptr, file);
    return NoError();
  }
  // Three kinds remain: the Parametric table, a Lookup window table for zero and negative numbers,
  // and a lookup file for positive ones. Each is tested for existence, since reading its columns
  // depends on it.
  table = static_cast<std::int32_t>(std::lround(static_cast<double>(id)));
  if (table == layout::TableIdParametric) {
    if (TableForm(1) == nullptr) {
      MessageParams[1] = "Parametric";
      ErrorNumber = msg::TableExistUseCommand;
      return false;
    }
    return true;
  }
  if (table <= 0) {
    if (TableForm(2) == nullptr) {
      MessageHelpContext = HelpLookupTable;
      ErrorNumber = msg::LookupTableExistOrder;
      return false;
    }
    return true;
  }
  file = LookupFileAt(table);
  if (file == nullptr) {
    MessageHelpContext = HelpLookupTable;
    ErrorNumber = msg::LookupTableExistOrder;
    return false;
  }
  // Done before any column is read, so that the column names and units come from the file as it is
  // now. It can fail, hence the test in the return.
  ReloadChangedLookupFile(*file);
  return NoError();
}

// The units of a column of a table: a lookup file's column record (empty for a string column), the
// Parametric column's variable, the header of a Lookup-window column after its line break. A text in
// "[" ... "]" loses its brackets. A units text held by a string variable is one of unit's.
std::string TableColumnUnits(std::int32_t column, std::int32_t table, const TLookupFile* file, const TModuleRecord* unit) {
  std::string units;
  if (file != nullptr) {
    for (const TLookupColumn* c = file->FirstColumn.get(); c != nullptr; c = c->Next.get())
      if (c->Number == column) {
        if (c->IsString == 0) units = c->Units;
        break;
      }
  } else if (table == layout::TableIdParametric) {
    if (column >= 1 && column <= static_cast<std::int32_t>(ParametricColumnVars.size()) && MainModule != nullptr) {
      // Columns count from 1 and the list from 0. A Parametric column has no units of its own; it
      // takes those of the variable it shows.
      const TVariableInfo* v = MainModule->Variable(ParametricColumnVars[static_cast<std::size_t>(column - 1)]);
      if (v != nullptr) StringVariableText(unit, v->Units, 0, units);
    }
  } else if (TTableForm* form = TableForm(2); form != nullptr) {
    // The whole header: the cell access's header row answers the name alone, cut at the line break
    // before the units.
    const std::int32_t tableNo = table < 0 ? -table : 0;
    if (const TTableColumn* c = FindColumn(form->ColumnsOf(tableNo), column); c != nullptr) {
      // A header "Temp", a line break and "[C]" gives "[C]" here and "C" once the brackets are
      // removed. A header without a line break has no units.
      const std::size_t lineEnd = c->Header.find_first_of("\r\n");
      if (lineEnd != std::string::npos) {
        std::size_t start = lineEnd;
        while (start < c->Header.size() && (c->Header[start] == '\r' || c->Header[start] == '\n')) ++start;
        units = c->Header.substr(start);
      }
    }
  }
  units = TrimBlanks(units);
  if (!units.empty() && units.front() == '[' && units.size() >= 2) units = units.substr(1, units.size() - 2);
  return units;
}

void TUnitCheck::TableFunction(std::int32_t token) {
  auto reportColumnUnits = [&](std::int32_t column) {
    MessageHelpContext = HelpUnits;
    MessageParams[1] = Cut(MessageParams[1] + " appearing in column " + std::to_string(column) + " of the table",
                           MessageParamLength);
    MessageText = MessageTextOf(ErrorNumber);
  };
  // Returns 0 on failure, so callers test HasError and not the number.
  auto columnOf = [&](const Entry& arg, const TLookupFile* file, std::int32_t table) -> std::int32_t {
    const Extended c = ResolveColumnArg(static_cast<std::int32_t>(std::lround(static_cast<double>(arg.Value))), file, table);
    return HasError() ? 0 : static_cast<std::int32_t>(std::lround(static_cast<double>(c)));
  };
  std::int32_t table = 0;
  TLookupFile* file = nullptr;
  if (token == TokenInterpolate) {
    using L = layout::Interpolate;
    if (!Need(L::Words)) return;
    const Entry swap = At(layout::DepthFromTop(L::Words, L::Swap));
    const Entry indep = At(layout::DepthFromTop(L::Words, L::IndependentColumn));
    const Entry dep = At(layout::DepthFromTop(L::Words, L::DependentColumn));
    // The table comes first, because a column given by name can be resolved only in a known table.
    // The arguments were copied above, as the result will overwrite the call's lowest slot.
    if (!ResolveCheckTable(At(layout::DepthFromTop(L::Words, L::Table)), routine_, unit_, table, file)) return;
    std::int32_t depColumn = columnOf(dep, file, table);
    if (HasError()) return;
    std::int32_t indepColumn = columnOf(indep, file, table);
    if (HasError()) return;
    Pop(L::Words - 1);
    Entry& r = Top();
    const std::int32_t code = static_cast<std::int32_t>(r.Value);
    // A negative swap value exchanges the two columns for Differentiate, so that the quotient of
    // units has the right one on top. Interpolate needs no exchange, as the dependent column is
    // already in its place.
    if (swap.Value < 0 && code >= 4) std::swap(depColumn, indepColumn);
    const std::string du = TableColumnUnits(depColumn, table, file, unit_);
    r.Value = 1;
    r.Known = false;
    if (code < 4) {
      r.Units = du;
      r.Text = "Interpolate()";
    } else {
      const std::string iu = TableColumnUnits(indepColumn, table, file, unit_);
      // A derivative has the units of the dependent column over those of the independent one, for
      // example "(kJ)/(kg)".
      r.Units = "(" + du + ")/(" + iu + ")";
      r.Text = Cut("Differentiate(" + du + ", " + iu + ")", MaxTextLength);
    }
    if (!ParseUnits(r)) reportColumnUnits(depColumn);
    return;
  }
  if (token == TokenLookup) {
    using L = layout::Lookup;
    if (!Need(L::Words)) return;
    const Entry byName = At(layout::DepthFromTop(L::Words, L::ByName));
    const Entry columnArg = At(layout::DepthFromTop(L::Words, L::Column));
    if (!ResolveCheckTable(At(layout::DepthFromTop(L::Words, L::Table)), routine_, unit_, table, file)) return;
    Extended column = columnArg.Value;
    // A positive flag means that the column argument is a text to be resolved; otherwise its value
    // is the column number itself.
    if (byName.Value > 0) {
      column = static_cast<Extended>(columnOf(columnArg, file, table));
      if (HasError()) return;
    }
    Pop(L::Words - 1);
    Entry& r = Top();
    r.Value = 1;
    r.Text = "Lookup()";
    r.Known = false;
    const Extended whole = std::round(column);
    // A column such as 2.5 lies between two columns, which may have different units, so the result
    // is taken as known and without units. A value within one millionth of a whole number counts
    // as that column.
    if (std::fabs(column - whole) <= 1E-6L) {
      const std::int32_t c = static_cast<std::int32_t>(whole);
      r.Units = TableColumnUnits(c, table, file, unit_);
      if (!ParseUnits(r)) reportColumnUnits(c);
    } else {
      r.Units.clear();
      r.Factor = 1;
      r.Exponents = {};
      r.Known = true;
    }
    return;
  }
  if (token == TokenLookupCol || token == TokenLookupRow) {
    const std::int32_t words = token == TokenLookupCol ? layout::LookupCol::Words : layout::LookupRow::Words;
    const std::int32_t tableIndex = token == TokenLookupCol ? layout::LookupCol::Table : layout::LookupRow::Table;
    if (!Need(words)) return;
    if (!ResolveCheckTable(At(layout::DepthFromTop(words, tableIndex)), routine_, unit_, table, file)) return;
    Pop(words - 1);
    Entry& r = Top();
    // A row or column number has no units, but it is not marked known, so comparing it with a
    // quantity that has units is reported.
    SetPlain(r, false);
    r.Text = token == TokenLookupCol ? "LookupCol()" : "LookupRow()";
    return;
  }
  // TableValue(table, row, column)
  using L = layout::TableValue;
  if (!Need(L::Words)) return;
  TTableForm* form = TableForm(1);
  if (form == nullptr) {
    ErrorNumber = msg::ParametricTableExistOrder;
    return;
  }
  const Entry columnArg = At(0);
  const Entry row = At(1);
  std::int32_t column = 0;
  // A column named by text arrives as RaiseTableValueColumn plus the number of the string; smaller
  // values are the column number itself.
  if (columnArg.Value >= layout::RaiseTableValueColumn) {
    const std::string name =
        UpperCase1252(GetStringValue(std::lround(static_cast<double>(columnArg.Value - layout::RaiseTableValueColumn))));
    for (std::int32_t c = 1; c <= static_cast<std::int32_t>(ParametricColumnVars.size()) && MainModule != nullptr; ++c) {
      const TVariableInfo* v = MainModule->Variable(ParametricColumnVars[static_cast<std::size_t>(c - 1)]);
      if (v == nullptr) break;
      // The name is upper-cased above so that it can be compared directly with the stored
      // upper-case name.
      if (v->UpperName == name) {
        column = c;
        break;
      }
    }
    if (column == 0) {
      MessageParams[1] = Cut(name, MessageParamLength);
      ErrorNumber = msg::LastArgumentTablevalueFunction;
      return;
    }
  } else {
    column = static_cast<std::int32_t>(std::lround(static_cast<double>(columnArg.Value)));
  }
  Pop(2);
  Entry& r = Top();
  std::string cellText;
  std::uint8_t status = 0;
  const Extended value = form->GetMyCell(0, static_cast<std::int32_t>(std::lround(static_cast<double>(row.Value))),
                                         column, cellText, MaxTextLength, status, 0);
  // A cell that cannot be read is no units problem, so the error is dropped; an empty cell counts
  // as 1.
  if (HasError()) ErrorNumber = 0;
  r.Value = value == NoValue ? 1 : value;
  r.Units = TableColumnUnits(column, layout::TableIdParametric, nullptr, unit_);
  r.Text = "TableValue( )";
  r.Known = false;
  if (!ParseUnits(r)) reportColumnUnits(column);
}

void TUnitCheck::Function(std::int32_t token) {
  // Taken before the dispatch, while both operands are untouched; Operator reads these copies when
  // it builds the units of a product or a quotient.
  aUnits30_ = top_ >= 2 ? Cut(At(1).Units, CutUnitsLength) : std::string();
  bUnits30_ = top_ >= 1 ? Cut(At(0).Units, CutUnitsLength) : std::string();
  if (token >= OpEndMark && token <= LastOperatorWord) {
    Operator(token);
    return;
  }
  switch (token) {
    // These calls give results whose units are not derived here, so the check ends without a
    // verdict on the equation.
    case TokenErrorWarning:
    case TokenInterpolate2D:
    case TokenModuleCall:
    case TokenExternalProcedure:
    case TokenExternalFunction:
      EndWithoutProblem();
      return;
    case TokenCondition: Condition(); return;
    case TokenBessel: {
      if (!Need(2)) return;
      const Entry arg = Top();
      // The code that selects the function lies directly under its argument, and its slot takes
      // the result.
      const std::int32_t code = static_cast<std::int32_t>(At(1).Value);
      const std::string name = code >= 1 && code <= 8 ? BesselNames[code] : "Bessel";
      DimensionlessCheck(name, arg, HelpUnits, help_);
      if (HasError()) return;
      Pop();
      SetFunctionResult(Top(), name, arg.Text);
      return;
    }
    case TokenConvert: Convert(); return;
    case TokenIf: {
      if (!Need(5)) return;
      const Extended a = At(4).Value, b = At(3).Value;
      // The five arguments are the two values to compare and the results for less, equal and
      // greater. With a = b the entry at depth 1 is chosen, and the units of the other two are not
      // judged.
      const Entry chosen = a < b ? At(2) : a == b ? At(1) : At(0);
      Pop(4);
      Top() = chosen;
      return;
    }
    case TokenUserFunction: UserFunction(); return;
    case TokenExp:
    case TokenLog10:
    case TokenLn: {
      static const char* const names[] = {"exp", "log10", "ln"};
      DimensionlessFunction(names[token - TokenExp], help_, help_);
      return;
    }
    case TokenSin:
    case TokenCos:
    case TokenTan:
      if (Need(1)) Trig(token);
      return;
    case TokenSqrt: {
      if (!Need(1)) return;
      Entry& e = Top();
      if (!e.Units.empty()) e.Units = Cut("sqrt(" + e.Units + ")", MaxTextLength);
      e.Value = std::sqrt(std::fabs(e.Value));
      e.Factor = std::sqrt(std::fabs(e.Factor));
      // Halving the exponents matches the root: an area with length exponent 2 becomes a length
      // with exponent 1. The absolute values keep the roots of value and factor real.
      for (Extended& x : e.Exponents) x /= 2;
      return;
    }
    case TokenAbs:
      if (Need(1)) Top().Value = std::fabs(Top().Value);
      return;
    case TokenMinMaxAverage: MinMax(); return;
    case TokenArrayElement: ArrayElement(); return;
    case TokenArcsin:
    case TokenArccos:
    case TokenArctan: {
      static const char* const names[] = {"arcsin", "arccos", "arctan"};
      if (!DimensionlessFunction(names[token - TokenArcsin], HelpUnits, HelpUnits)) return;
      Entry& r = Top();
      // Degrees get an angle exponent and the factor from the settings. Radians keep factor 1 and
      // no exponent, which the comparison accepts against a plain number because the factors
      // agree.
      if (UnitSettings.AngleUnit == 0) {
        r.Units = "deg";
        r.Exponents[DimAngle] = 1;
        r.Factor = UnitSettings.AngleFactor;
      } else {
        r.Units = "rad";
      }
      return;
    }
    case TokenSinh:
    case TokenCosh:
    case TokenTanh: {
      static const char* const names[] = {"sinh", "cosh", "tanh"};
      DimensionlessFunction(names[token - TokenSinh], HelpFunctionUnits, HelpFunctionUnits);
      return;
    }
    case TokenInterpolate:
    case TokenLookup:
    case TokenLookupCol:
    case TokenLookupRow:
    case TokenTableValue:
      TableFunction(token);
      return;
    case TokenMixed247: Mixed247(); return;
    case TokenUnitSystem: {
      if (!Need(1)) return;
      SetPlain(Top(), true);
      return;
    }
    case TokenMixed249: Mixed249(); return;
    case TokenMixed250: Mixed250(); return;
    case TokenIntegral: Integral(); return;
    default:
      if (token >= FirstPropertyToken && token <= LastPropertyToken) Property(token);
      return;  // tokens without a rule leave the stack unchanged
  }
}

std::int32_t CountVariableOperands(const TEquationRecord& eq, bool routine, bool& unitSensitive) {
  std::int32_t count = 0;
  unitSensitive = false;
  for (std::int32_t i = 1; i <= eq.CodeCount; ++i) {
    const std::int32_t w = eq.Code[i];
    if (w < 0) {
      if ((w == CodeVariable && !routine) || (w == CodeLocal && routine)) ++count;
      // The word after such a code is its operand, an index for example, and must not be counted
      // as a code word.
      if (CodeTakesOperand(w)) ++i;
      continue;
    }
    // These tokens bring units of their own or expect certain units, so one of them is reason
    // enough to walk an equation with fewer than two variables.
    if ((w >= 208 && w <= 223) || w == 241 || (w >= 244 && w <= 246) || w == 252) unitSensitive = true;
  }
  return count;
}

// The walk below follows Operand, Function and Operator word by word for equations built from
// numbers, integer operands and variables without units joined by + - * / ^ = and negation. There every
// entry has factor exactly 1 (products and quotients of 1, and 1 to any power is 1) and no dimension, so
// no comparison at + - = can fail and whether an operand is known (which decides only whether to
// compare) does not matter; an entry's units text is empty or "dimensionless" (what ^ gives a base
// without units), and either is accepted as an exponent's. Values serve only as exponents: a value that
// depends on a power is not computed but marked, and such an entry used as an exponent gives up. The walk
// gives up (false) on any other word, on a variable with units or a string variable, on an exponent that
// is not finite (it would make the dimensions NaN) and wherever the full walk would report a problem or
// end early; then the full walk decides. True means the full walk ends with the same
// result: no problem, nothing reported.
bool TUnitCheck::PlainWalkFindsNothing() const {
  struct TPlain {
    Extended Value;
    bool FromPower;  // the value depends on a power (not computed)
  };
  // Left uninitialized on purpose of speed being irrelevant to the result: a slot is written by a
  // push before any operator reads it.
  std::array<TPlain, UnitCheckStackSize + 1> s;
  std::int32_t top = 0;
  std::int32_t constants = 0;
  std::int32_t ints = 0;
  for (std::int32_t pos = 1; pos <= eq_.CodeCount; ++pos) {
    const std::int32_t word = eq_.Code[pos];
    if (word == CodeEnd) break;
    if (word <= 0) {
      if (top >= UnitCheckStackSize) return false;
      Extended value = 1;
      if (word == CodeConstant) {
        if (constants >= eq_.ConstantCount) return false;
        value = eq_.Constants[++constants];
      } else if (word == CodeIntOperand) {
        if (ints >= eq_.IntOperandCount) return false;
        value = static_cast<Extended>(eq_.IntOperands[++ints]);
      } else if (word == CodeVariable) {
        if (pos + 1 > eq_.CodeCount || unit_ == nullptr) return false;
        const TVariableInfo* v = unit_->Variable(eq_.Code[++pos]);
        // Units made up of blanks count as none, just as they do after trimming in the full walk.
        if (v == nullptr || v->IsString != 0 || v->Units.find_first_not_of(' ') != std::string::npos) return false;
        value = v->UnknownNo == -1 ? v->Value : v->Guess;
      } else {
        return false;
      }
      s[static_cast<std::size_t>(++top)] = TPlain{value, false};
      continue;
    }
    if (word == OpNegate) {
      if (top >= 1) s[static_cast<std::size_t>(top)].Value = -s[static_cast<std::size_t>(top)].Value;
      continue;
    }
    if (word < OpPlus || word > OpPower || top < 2) return false;
    TPlain& a = s[static_cast<std::size_t>(top - 1)];
    const TPlain& b = s[static_cast<std::size_t>(top)];
    switch (word) {
      case OpPlus:
        a.Value += b.Value;
        a.FromPower = a.FromPower || b.FromPower;
        break;
      case OpMinus:
      case OpEquals:
        a.Value -= b.Value;
        a.FromPower = a.FromPower || b.FromPower;
        break;
      case OpTimes:
      case OpDivide:
        if (word == OpTimes)
          a.Value *= b.Value;
        else if (b.Value != 0)
          a.Value /= b.Value;
        a.FromPower = a.FromPower || b.FromPower;
        break;
      case OpPower: {
        // The value of this exponent was not computed, so the exponents it would produce are
        // unknown and the full walk has to decide.
        if (b.FromPower) return false;
        const Extended p = b.Value;
        if (p == 0) {
          // The mark is cleared as well: x^0 is exactly 1 whatever x is, so the result may serve
          // as an exponent again.
          a = TPlain{1, false};
          break;
        }
        if (!std::isfinite(p)) return false;
        a.FromPower = true;
        break;
      }
      default: return false;
    }
    --top;
  }
  // The same balance test as in Run: an equation that leaves more or fewer entries goes to the
  // full walk, which reports it.
  return top == 1;
}

void TUnitCheck::Run() {
  bool unitSensitive = false;
  if (eq_.CheckUnits == 0) return;
  if (ErrorNumber == 0 && PlainWalkFindsNothing()) return;
  // With fewer than two variables and no token that involves units there are no two quantities to
  // disagree: x = 5 is accepted as it stands.
  if (CountVariableOperands(eq_, routine_ != 0, unitSensitive) < 2 && !unitSensitive) return;
  propertyCursor_ = eq_.PropertyObjects;
  // Operand and the functions may move pos_ themselves, either over an operand word or past the
  // end. An error or ended_ stops the loop before the next word.
  for (pos_ = 1; pos_ <= eq_.CodeCount && !HasError() && !ended_; ++pos_) {
    const std::int32_t word = eq_.Code[pos_];
    if (word <= 0)
      Operand(word);
    else
      Function(word);
  }
  // A complete equation leaves exactly one entry. Skipped when a token ended the walk early, since
  // the stack is unfinished then.
  if (!ended_ && !HasError() && top_ != 1) ErrorNumber = msg::SyntaxErrorErrorOccur;
}

bool IsWordChar(char c) {
  // The conversion has to come first, because isalnum is undefined for the negative values a plain
  // char can have.
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_' || c == '$' || c == '#' || (u >= 128 && u < 192);
}

// The first whole-word occurrence of word in line, letter case ignored.
std::size_t FindWholeWord(const std::string& line, const std::string& word) {
  if (word.empty()) return std::string::npos;
  const std::string upperLine = UpperCase1252(line);
  const std::string upperWord = UpperCase1252(word);
  for (std::size_t p = upperLine.find(upperWord); p != std::string::npos; p = upperLine.find(upperWord, p + 1)) {
    // A neighbouring word character rules a match out: "T" is not found at the start of "T1*T" but
    // at its last character. Where the searched text itself begins or ends with another character,
    // such as a parenthesis, that side needs no boundary.
    const bool startOk = p == 0 || !IsWordChar(line[p - 1]) || !IsWordChar(word.front());
    const std::size_t end = p + word.size();
    const bool endOk = end >= line.size() || !IsWordChar(line[end]) || !IsWordChar(word.back());
    if (startOk && endOk) return p;
  }
  return std::string::npos;
}

}  // namespace

// ---- Public routines ------------------------------------------------------------------------------

std::string Parenthesize(const std::string& text) { return "(" + text + ")"; }

std::string ParenthesizeUnits(const std::string& text) {
  if (text.empty()) return text;
  // A text that starts with "(" and ends with ")" is returned unchanged; "m/s" becomes "(m/s)" and
  // "m" stays as it is.
  if (text.front() == '(' && text.back() == ')') return text;
  if (text.find_first_of("*/^") != std::string::npos || text.front() == '-') return Parenthesize(text);
  return text;
}

std::string ParenthesizeSum(const std::string& text) {
  return text.find_first_of("+-") != std::string::npos ? Parenthesize(text) : text;
}

std::string UnitsOrDimensionless(const std::string& units) { return units.empty() ? "dimensionless" : units; }

bool SameDimensionsForInput(const TDimensionVector& expected, const TDimensionVector& actual) {
  for (int d = 0; d < DimensionCount; ++d) {
    if (expected[d] == actual[d]) continue;
    // An angle may be given without a unit and a plain number as an angle: exponents 0 and 1 match
    // each other in this dimension. An angle exponent of 2 against 0 still fails.
    if (d == DimAngle && ((expected[d] == 0 && actual[d] == 1) || (expected[d] == 1 && actual[d] == 0))) continue;
    return false;
  }
  return true;
}

bool ConvertCorrectionLine(std::string& line, const std::string& aText, const std::string& bText,
                           const std::string& bUnits, const std::string& aUnits, char separator) {
  auto rewrite = [&](const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t p = FindWholeWord(line, text);
    if (p == std::string::npos) return false;
    // For the line "x=y" with x in m, y in ft and a comma as separator this gives
    // "x=(y)*convert(ft,m)". The name is copied from the line, so its letter case is kept.
    line = line.substr(0, p) + "(" + line.substr(p, text.size()) + ")*convert(" + from + separator + to + ")" +
           line.substr(p + text.size());
    return true;
  };
  // The right operand is tried first, and the left one is changed only when the right one is not
  // found, so a line gets at most one correction.
  return rewrite(bText, bUnits, aUnits) || rewrite(aText, aUnits, bUnits);
}

void CheckEquationUnits(TModuleRecord* unit, TEquationRecord* equation, std::int32_t helpContext, std::int32_t routine,
                        bool insertCorrection) {
  if (equation == nullptr) return;
  // The result is left in ErrorNumber and the message variables, which are not cleared here. No
  // cache is passed, so units and numbers are worked out anew.
  TUnitCheck check(unit, *equation, helpContext, routine, insertCorrection);
  check.Run();
}

std::int32_t CheckModuleUnits(TModuleRecord& module, TUnitProblemSink report, void* context) {
  const TKeptErrorState kept;
  TCheckCache cache;
  std::int32_t problems = 0;
  for (TEquationRecord* e = module.FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    // Skipped equations keep the UnitCheckResult they had.
    if (e->CheckUnits == 0) continue;
    // Cleared for each equation, because an error left from the one before would stop the walk at
    // its first word and be counted again.
    ErrorNumber = 0;
    MessageText.clear();
    for (std::string& p : MessageParams) p.clear();
    // The first walk may change the help context, so the second one starts from the value saved
    // here.
    const std::int32_t help = MessageHelpContext;
    {
      // The inner block ends this check before another is constructed; two live at once would
      // write to the same stack.
      TUnitCheck check(&module, *e, 0, 0, false, &cache);
      check.WithoutTexts();
      check.Run();
    }
    if (ErrorNumber > 0) {
      // A problem: the walk again, with the texts its message shows.
      ErrorNumber = 0;
      MessageText.clear();
      for (std::string& p : MessageParams) p.clear();
      MessageHelpContext = help;
      TUnitCheck check(&module, *e, 0, 0, false, &cache);
      // This walk decides. It can come out without a problem where the first one found one, as for
      // a stored "0=..." equation, so ErrorNumber is tested again below.
      check.Run();
    }
    // The result is stored in 16 bits; clamping keeps a large number from wrapping into a
    // different or negative one.
    e->UnitCheckResult = static_cast<std::int16_t>(std::clamp<std::int32_t>(ErrorNumber, -32768, 32767));
    if (ErrorNumber > 0) {
      ++problems;
      if (report != nullptr) {
        report(*e, TKeptErrorState::InnerText(), context);
      }
    }
  }
  return problems;
}

std::string UnitProblemSummary(std::int32_t count) {
  if (count <= 0) return MessageTextOf(msg::NoUnitConsistencyConversion);
  // The message is built from the shared parameters, so they are saved and put back, and a message
  // waiting to be shown keeps its own.
  const std::array<std::string, 5> saved = MessageParams;
  MessageParams[1] = std::to_string(count);
  // Supplies the plural ending: a count of 1 adds nothing, a count of 3 adds "s".
  MessageParams[2] = count == 1 ? "" : "s";
  std::string text = MessageTextOf(msg::PotentialUnitProblemDetected460);
  MessageParams = saved;
  return text;
}

}  // namespace qor
