// The problem model: program units (TModuleRecord) with their variables (TVariableInfo) and name hash,
// compiled equations (TEquationRecord) with their code and pools, user routines (TRoutineRecord) and their
// locals (TLocalVariable), argument lists (TArgumentList) and the smaller chained records; the code words
// of the postfix code; the default variable information by initial letter; the program-wide lists of
// units and routines.
//
// Ownership: every record is owned by exactly one owner through unique_ptr (ModuleList owns the units, a
// unit its variables and equation list, an equation its pools, argument lists, sum records, integral
// terms, duplicate information and property objects, a routine its statements and locals). Chains are
// freed iteratively, so long lists never recurse. Links that do not own (ProblemEquation, JumpTargets,
// the locals index of a routine) are plain pointers and are cleared by whoever frees their target.
//
// Indexing: arrays keep the bounds that the records are described with. Variables, parameters, groups,
// slots, pools and the Unknowns and SortedVariables lists count from 1 (element 0 is present and unused),
// the name hash holds slots 0..14000 of which 1..14000 are used.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/extended.h"
#include "core/postfix_code.h"
#include "core/number_text.h"
#include "core/services.h"

namespace qor {

class TPropertyObject;
struct TEquationRecord;

// ---- Limits ------------------------------------------------------------------------------------
inline constexpr std::int32_t MaxVariablesLimit = 10000;  // array room per program unit
inline constexpr std::int32_t NameHashSlots = 14000;       // slots 1..14000 of NameHash
inline constexpr std::int32_t MaxRoutines = 300;           // RoutineTable entries 1..300
inline constexpr std::int32_t MaxParameters = 300;
inline constexpr std::int32_t MaxArgumentGroups = 300;
inline constexpr std::int32_t MaxIntegrationSlots = 6;
inline constexpr std::size_t MaxNameLength = 30;
inline constexpr std::size_t MaxTextLength = 255;

// Pool sizes in bytes, as the growth arithmetic counts them (an extended entry counts 10 bytes).
inline constexpr std::int32_t CodeStep = 200;
inline constexpr std::int32_t ConstantStep = 50;
inline constexpr std::int32_t IntOperandStep = 20;
inline constexpr std::int32_t ArgumentStep = 200;
inline constexpr std::int32_t ExtendedEntrySize = 10;
inline constexpr std::int32_t Int32EntrySize = 4;

// Arrays-table row of a variable that has none; BlockNo of an equation solved at compile time.
inline constexpr std::int16_t NoArrayRow = -32766;
inline constexpr std::int32_t SolvedAtCompileBlock = -32766;
// UncertaintyVar of a variable that is not part of the current uncertainty choice.
inline constexpr std::int16_t NoUncertaintyVar = -32760;

// ---- Small shared types ------------------------------------------------------------------------
struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

using TStringList = std::vector<std::string>;

// Frees a singly linked chain owned through unique_ptr<T>::Next one record at a time (no recursion).
template <class T>
void FreeChain(std::unique_ptr<T>& head) {
  while (head) {
    std::unique_ptr<T> next = std::move(head->Next);
    head = std::move(next);
  }
}

// A pool of trivially copyable entries (code words, constants, operands, argument entries). The record
// that holds it keeps the count and the capacity in bytes; the pool holds the storage, allocated with
// AllocBlock so that running out of memory is reported with message 75. Entries count from 1.
template <class T>
class TPool {
 public:
  TPool() = default;
  TPool(const TPool&) = delete;
  TPool& operator=(const TPool&) = delete;
  TPool(TPool&& other) noexcept : data_(other.data_), slots_(other.slots_) {
    other.data_ = nullptr;
    other.slots_ = 0;
  }
  TPool& operator=(TPool&& other) noexcept;
  ~TPool() { Release(); }

  // Entry n (1 .. Slots(); checked in debug builds).
  T& operator[](std::int32_t n) {
    assert(n >= 1 && n <= slots_);
    return data_[n - 1];
  }
  const T& operator[](std::int32_t n) const {
    assert(n >= 1 && n <= slots_);
    return data_[n - 1];
  }
  // Number of entries the storage holds.
  std::int32_t Slots() const { return slots_; }
  // Replaces the storage by a block of the given number of entries holding the first `keep` entries.
  // Returns false (storage unchanged, ErrorNumber 75) when memory runs out.
  bool Reallocate(std::int32_t slots, std::int32_t keep);
  void Release();

 private:
  T* data_ = nullptr;
  std::int32_t slots_ = 0;
};

template <class T>
TPool<T>& TPool<T>::operator=(TPool&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    slots_ = other.slots_;
    other.data_ = nullptr;
    other.slots_ = 0;
  }
  return *this;
}

template <class T>
bool TPool<T>::Reallocate(std::int32_t slots, std::int32_t keep) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (slots < 1) return false;
  void* block = AllocBlock(static_cast<std::size_t>(slots) * sizeof(T));
  if (block == nullptr) return false;
  T* fresh = static_cast<T*>(block);
  for (std::int32_t i = 0; i < slots; ++i) fresh[i] = T{};
  if (keep > slots) keep = slots;
  if (keep > slots_) keep = slots_;
  for (std::int32_t i = 0; i < keep; ++i) fresh[i] = data_[i];
  FreeBlock(data_);
  data_ = fresh;
  slots_ = slots;
  return true;
}

template <class T>
void TPool<T>::Release() {
  FreeBlock(data_);
  data_ = nullptr;
  slots_ = 0;
}

// ---- Smaller records reached from equations -----------------------------------------------------

// The jump record of an IF condition in a routine body: the statement to continue with when the
// condition holds and when it does not. Neither link owns its statement.
struct TJumpTargets {
  TEquationRecord* IfTrue = nullptr;
  TEquationRecord* IfFalse = nullptr;
  // Set on the jump record of an IF condition (IfTrue and IfFalse are its branches); a GOTO keeps its
  // target in IfTrue.
  std::uint8_t Condition = 0;
  // The statement that follows a THEN statement (the one after the IF and its ELSE statement).
  TEquationRecord* Successor = nullptr;
};

// One SUM or PRODUCT call of an equation.
struct TSumRecord {
  std::string Expression;  // the first argument as written (255)
  std::string LowText;     // limits as written (30)
  std::string HighText;
  std::string IndexName;   // lower case (30)
  std::unique_ptr<TSumRecord> Next;
  ~TSumRecord() { FreeChain(Next); }
};

// One expanded SUM or PRODUCT term waiting for the translator.
struct TSumTerm {
  std::string Text;
  std::unique_ptr<TSumTerm> Next;
  ~TSumTerm() { FreeChain(Next); }
};

// One loop of the chain of a DUPLICATE body.
struct TDuplicateLoop {
  std::string IndexName;  // 30
  std::string LowText;    // 255
  std::string HighText;   // 255
  std::uint8_t IndexOccurs = 0;
};

// The loop description attached to the first-pass equation of a DUPLICATE body statement: the template
// record (the statement compiled once from its text with the index names) and the loops of the chain.
struct TDuplicateInfo {
  std::unique_ptr<TEquationRecord> Template;
  // The names of the variables the template's code refers to, by their number (element 0 unused): the
  // template is compiled in a unit of its own, so its names stay out of the problem's variable table.
  // Empty when the template is kept as its text only.
  std::vector<std::string> TemplateNames;
  std::vector<TDuplicateLoop> Loops;
  ~TDuplicateInfo();
};

// One Integral call of an equation (created when the call is compiled, freed with the equation).
struct TIntegralTerm {
  std::int32_t Key = 0;           // 88881.. identifier of the call inside its equation
  std::int32_t VarIndex = 0;      // the integration variable
  std::int32_t TableColumn = 0;   // table-based form: Parametric column of the variable
  void* ColumnRecord = nullptr;   // table-based form: that column (not owned)
  Extended PreviousIntegrand = 0;
  Extended CurrentIntegrand = 0;
  Extended Step = 0;
  Extended RunningIntegral = 0;
  std::unique_ptr<TIntegralTerm> Next;
  std::uint8_t TableBased = 0;
  std::uint8_t AutomaticStep = 0;
  std::int32_t Slot = 0;
  std::int32_t StepCount = 0;
  Extended ErrorEstimate = 0;
  Extended SavedIntegral = 0;
  Extended OneStepIncrement = 0;
  Extended TwoStepIncrement = 0;
  std::int32_t CheckState = 0;
  std::int32_t NumberInSlot = 0;
  std::int32_t EvaluationCount = 0;
  std::int32_t StepsSinceCheck = 100;
  Extended StepStart = 0;
  Extended IntervalStartIntegrand = 0;  // integrand at the start of the interval under a step-size check
  ~TIntegralTerm() { FreeChain(Next); }
};

// One integration variable of a program unit.
struct TIntegrationSlot {
  std::int32_t VarIndex = 0;
  std::int32_t FirstBlock = 0;  // range of blocks that depend on the variable; 32766 none yet
  std::int32_t LastBlock = 0;
  std::uint8_t FixedStep = 0;
  std::uint8_t RedoStep = 0;
  Extended Current = 0;
  Extended Previous = 0;
  Extended Step = 0;
  Extended Start = 0;
  Extended Stop = 0;
  Extended StepFraction = 0;
  std::int32_t TableVarCount = 0;
  std::array<std::int16_t, 501> TableVars{};  // entry 0 the integration variable, 1..count listed
  Extended OutputInterval = 0;
  std::int32_t TableRow = 0;
  std::uint8_t TableDone = 0;
  std::uint8_t StepReduced = 0;
  std::int32_t TermCount = 0;
  Extended LastStart = 0;
  Extended LastStop = 0;
  Extended RedoFrom = 0;       // with RedoStep: the point the stepping goes on from
  std::uint8_t AccuracyShort = 0;  // a step was accepted at the smallest step without its accuracy
};

// One pair (equation row, unknown column) of the block structure of the main program. Nodes are taken
// from the unit's OccurrenceNodes and freed with them, never one by one; each is in exactly one row
// list and one column list, or in none once it is taken out of the lists.
struct TOccurrenceNode {
  std::int32_t Row = 0;
  std::int32_t Column = 0;
  Extended Derivative = 0;
  TOccurrenceNode* NextInRow = nullptr;
  TOccurrenceNode* NextInColumn = nullptr;
  std::int32_t VarIndex = 0;
  TEquationRecord* Equation = nullptr;
};

// A block of occurrence nodes, aligned to a cache line: a node of 64 bytes lies on a line of its own
// (the nodes are trivially destructible: the block is released as raw storage).
inline constexpr std::size_t OccurrenceNodeAlignment = 64;
struct TOccurrenceBlockRelease {
  void operator()(TOccurrenceNode* nodes) const;
};
using TOccurrenceBlock = std::unique_ptr<TOccurrenceNode[], TOccurrenceBlockRelease>;
// count fresh nodes in one block; empty without memory.
TOccurrenceBlock NewOccurrenceBlock(std::size_t count);

// The storage of a unit's occurrence nodes: blocks, from the last of which fresh nodes are taken one
// after the other (a new block, larger each time up to a bound, when it is full). The nodes of a
// unit's lists lie together in the order they were made, without the allocator's headers between them.
class TOccurrenceStore {
 public:
  // A fresh node; nullptr without memory.
  TOccurrenceNode* Take();
  // Keeps a block whose nodes are given out already; the next node taken comes from a new block.
  void Keep(TOccurrenceBlock block);
  // Frees every block: none of their nodes may be in a list any more.
  void Release();
  std::size_t Blocks() const { return blocks_.size(); }

 private:
  static constexpr std::size_t FirstBlockNodes = 256, LargestBlockNodes = 4096;
  std::vector<TOccurrenceBlock> blocks_;
  std::size_t used_ = 0, room_ = 0;  // of the last block, while nodes are taken from it
};

// One comment of the Equations text.
struct TCommentItem {
  std::int32_t StartOffset = 0;  // the first character after the opening delimiter
  std::int32_t EndOffset = 0;
  std::uint8_t Kind = 0;         // 0 brace comment, 1 quoted comment
  std::uint8_t Selected = 0;
  TRect DrawnRect;
  std::int32_t Checksum = 0;
  std::int32_t PlacedX = 0;  // placed position in the Formatted Equations window; 0 0 when not placed
  std::int32_t PlacedY = 0;
  std::uint8_t BangMark = 0;  // the comment's first character is "!"
  std::int16_t Extra = 0;
};

// ---- Argument lists ----------------------------------------------------------------------------

// Kinds of argument lists besides a RoutineTable index (a called user FUNCTION).
inline constexpr std::int32_t ArgsRoutineHeader = -1;    // routine parameters, external-procedure CALL
inline constexpr std::int32_t ArgsExternalOrBuiltIn = -3;
inline constexpr std::int32_t ArgsModuleCall = -20;

// The arguments of one call, or the parameters of a routine or unit. An entry >= 0 opens a group of
// size 1; a negative entry (-1) adds one to the size of the current group.
struct TArgumentList {
  std::string Name;  // called name, cut to 30 characters
  std::int32_t Kind = 0;
  std::int32_t ArgumentCount = 0;  // entries when the list was closed
  std::int32_t Reserved = 0;
  std::int32_t Count = 0;          // entries used
  std::int32_t Capacity = ArgumentStep;  // bytes
  TPool<std::int32_t> Entries;
  std::int16_t GroupCount = 0;
  std::array<std::int16_t, MaxArgumentGroups + 1> GroupSizes{};  // groups 1..300
  // A PROCEDURE call made from a CALL statement: the groups up to and including the output-number group
  // (the output groups follow them) and the outputs supplied, ranges expanded. 0 for a FUNCTION call.
  std::int32_t CallGroups = 0;
  std::int32_t CallOutputs = 0;
  std::unique_ptr<TArgumentList> Next;
  ~TArgumentList() { FreeChain(Next); }
};

// ---- Equations ---------------------------------------------------------------------------------

// One compiled equation or routine statement.
// The fields are grouped by size (the long doubles, the pools, the pointers, then the smaller fields),
// so that a record of a large problem carries no padding between them.
struct TEquationRecord {
  std::string Text;  // the statement text after blank removal; empty = none (compile again)
  Extended Residual = NoValue;
  Extended LhsValue = 0;
  Extended RelResidual = NoValue;
  TPool<Extended> Constants;
  TPool<std::int32_t> IntOperands;
  TPool<std::int32_t> Code;
  std::int32_t ConstantCount = 0;
  std::int32_t ConstantCapacity = ConstantStep;  // bytes, 10 per constant
  std::int32_t IntOperandCount = 0;
  std::int32_t IntOperandCapacity = IntOperandStep;  // bytes
  std::int32_t CodeCount = 0;
  std::int32_t CodeCapacity = CodeStep;  // bytes
  TPropertyObject* PropertyObjects = nullptr;  // owned: the chain through TPropertyObject::Next
  std::unique_ptr<TArgumentList> Calls;           // user-function and external-function calls
  std::unique_ptr<TArgumentList> ArrayArguments;  // built-in calls with argument lists
  std::unique_ptr<TIntegralTerm> IntegralTerms;
  std::unique_ptr<TEquationRecord> Next;
  std::unique_ptr<TJumpTargets> JumpTargets;
  std::unique_ptr<TSumRecord> SumRecords;
  std::unique_ptr<TDuplicateInfo> DuplicateInfo;
  std::int32_t TextStart = 0;
  std::int32_t TextEnd = 0;
  std::int32_t Line = 0;
  std::int32_t BlockNo = 0;
  std::int32_t Label = 0;
  std::int32_t FormatLong = 0;
  std::int32_t CalledModule = 0;
  std::int32_t EvalScratch = 0;
  TRect DisplayRect;
  std::int16_t DisplayRow = 0;
  std::int16_t UnitCheckResult = 0;
  std::array<std::int16_t, 2> FormatWords{};
  std::uint8_t SolvedAtCompile = 0;
  std::uint8_t CheckUnits = 1;
  std::uint8_t DuplicateFlag = 0;
  std::uint8_t FromInclude = 0;
  std::uint8_t OneUnknownEligible = 1;
  std::uint8_t ComplexPart = 0;
  std::uint8_t LhsIsRealPart = 0;
  std::uint8_t LhsIsImagPart = 0;

  TEquationRecord() = default;
  TEquationRecord(const TEquationRecord&) = delete;
  TEquationRecord& operator=(const TEquationRecord&) = delete;
  // Frees the property objects and the rest of the chain behind this record.
  ~TEquationRecord();
};

// ---- Variables ---------------------------------------------------------------------------------

// One variable of a program unit.
struct TVariableInfo {
  std::string Name;  // as first written, at most 30 characters
  Extended Value = NoValue;
  Extended Guess = 1;
  Extended Lower = -Infinity;
  Extended Upper = Infinity;
  std::uint8_t OccurrenceMark = 0;
  // 0 not used by an equation; > 0 position in Unknowns; -1 known at compile time; -3 integration
  // variable taken out of the unknowns.
  std::int16_t UnknownNo = 0;
  TNumberFormat Format{StyleAutomatic, 3};
  std::string Units;
  std::int16_t GuessVar = 0, LowerVar = 0, UpperVar = 0;
  // Block that determines the variable; while an inline module call is compiled (and afterwards in a
  // MODULE), the index of the main-program variable that stands for it.
  std::int16_t BlockNo = 0;
  std::int16_t ArrayRow = NoArrayRow;
  std::int16_t ArrayColumn = 0;
  std::int16_t DisplayFormatCode = 1;
  std::string UpperName;  // the hash key
  std::array<std::int16_t, 2> SaveScratch{};
  std::uint8_t IsString = 0;
  std::uint8_t UnitsAutomatic = 0;
  std::int16_t CommonLink = 0;
  TRect DrawnRect;
  Extended Uncertainty = NoValue;
  std::uint8_t RelativeUncertainty = 0;
  std::uint8_t UncertaintyFlag = 0;
  std::int16_t UncertaintyVar = NoUncertaintyVar;
  std::int16_t UncertaintyScratch = 0;
  std::uint8_t IsImaginaryPart = 0;
  std::int16_t PartnerIndex = 0;
  Extended SavedValue = NoValue;
};

// ---- Routines ----------------------------------------------------------------------------------

// One local or parameter of a user routine.
struct TLocalVariable {
  std::string Name;
  std::string UpperName;
  Extended Value = LocalUnset;
  Extended Extra1 = 0, Extra2 = 0;
  std::string Units;
  TNumberFormat Format{StyleAutomatic, 4};
  std::int16_t DisplayFormatCode = 1;
  // Number of the local, emitted after CodeLocal: parameters their position, a FUNCTION's own name 0;
  // negative: minus the index of the main program's variable for a $COMMON variable.
  std::int32_t Link = 0;
  std::int32_t SetAtCompile = 0;  // -1 once given a constant value at compile time
  std::int32_t RoutineNo = 0;
  std::int32_t Reserved = 0;
  std::uint8_t IsString = 0;
  std::uint8_t UnitsUnset = 1;
  std::uint8_t KeptFlag = 0;  // the user set the local's display information
  std::array<std::uint8_t, 3> Flags{};
  TRect DrawnRect;
  std::uint8_t Selected = 0;  // selected in the Solution window (not stored in files)
  std::unique_ptr<TLocalVariable> Next;
  ~TLocalVariable() { FreeChain(Next); }

  TLocalVariable() = default;
  // Copies every field but the link to the next local.
  TLocalVariable(const TLocalVariable& other);
  TLocalVariable& operator=(const TLocalVariable&) = delete;
};

struct TLibraryBookkeeping {
  std::uint8_t Flag = 0;
  std::array<std::int32_t, 2> Values{};
  std::array<std::uint8_t, 8> Bytes{};
};

struct TDisplayBookkeeping {
  std::array<std::uint8_t, 2> Flags{};
  std::array<std::int32_t, 4> Values{};
};

// One user FUNCTION or PROCEDURE (RoutineTable entries 1..300).
struct TRoutineRecord {
  std::string Name;
  std::string HeaderText;
  std::unique_ptr<TEquationRecord> FirstStatement;
  std::unique_ptr<TLocalVariable> FirstLocal;  // a FUNCTION's own name is the first local
  std::int32_t ParameterCount = 0;
  std::int32_t OutputCount = 0;  // 0 = FUNCTION
  std::int32_t InputCount = 0;
  std::int32_t HeaderCounts = 0;
  std::uint8_t NeedsRecompile = 0;
  std::array<std::int32_t, 4> HeaderPositions{};
  std::unique_ptr<TLocalVariable> CallSnapshot;  // copy of the locals taken at the end of the last call
  std::uint8_t CacheHit = 0;
  std::uint8_t FromLibrary = 0;
  TLibraryBookkeeping LibraryBookkeeping;
  std::string UpperName;
  std::int32_t ColonPosition = 0;
  // The locals index built at END: the locals in order and the locals hash. LocalHash has slots
  // 1..LocalHashSize (element 0 unused); neither owns its locals.
  std::vector<TLocalVariable*> LocalArray;
  std::int32_t LocalCount = 0;
  std::vector<TLocalVariable*> LocalHash;
  std::int32_t LocalHashSize = 0;
  std::uint8_t CompiledMark = 0;
  TDisplayBookkeeping DisplayBookkeeping;
  std::uint8_t UsesTableRun = 0;
  std::uint8_t UsesCommon = 0;
  std::uint8_t IsPrivate = 0;
  std::uint8_t Called = 0;
  std::string CommonText;  // the blank-free list of the routine's last $COMMON statement
  std::unique_ptr<TArgumentList> ArgumentList;
  std::int32_t CallCount = 0;
  std::uint8_t Active = 0;  // the body is running (a call that reaches it again is refused)
};

// ---- Program units -----------------------------------------------------------------------------

// One program unit: the main program (ModuleList entry 0), a MODULE or a SUBPROGRAM.
struct TModuleRecord {
  std::string Name;
  std::uint8_t FromLibrary = 0;
  std::uint8_t Defined = 0;
  std::uint8_t HasColon = 1;
  std::uint8_t CalledByCall = 0;
  std::uint8_t IsSubprogram = 0;
  std::uint8_t IsPrivate = 0;
  std::int16_t ModuleIndex = 0;
  std::int16_t CallingModule = 0;
  std::int16_t InputCount = 0;
  std::int16_t OutputCount = 0;
  std::int16_t EquationCount = 0;
  std::int16_t VariableCount = 0;
  std::int32_t HeaderPosition = 0;
  std::int32_t EndPosition = 0;
  std::array<std::uint8_t, MaxIntegrationSlots + 1> SlotFlags{};    // 1..6
  std::array<std::int16_t, MaxIntegrationSlots + 1> SlotNumbers{};  // 1..6
  std::array<Extended, MaxIntegrationSlots + 1> SlotValues{};       // 1..6
  std::string UpperName;
  std::int32_t SavedGuessSize = 0;
  std::vector<Extended> SavedGuesses;  // empty when none
  std::string Title;
  std::string HeaderText;
  std::unique_ptr<TEquationRecord> FirstEquation;
  TEquationRecord* ProblemEquation = nullptr;  // not owned
  std::int16_t InstanceCount = 0;
  std::array<std::int16_t, 2 * MaxParameters + 1> ParameterVariables{};  // 1..600
  std::vector<std::unique_ptr<TVariableInfo>> Variables;  // 1..10000 (element 0 unused)
  std::vector<std::int16_t> NameHash;                     // 0..14000
  std::int16_t SortedCount = 0;
  std::vector<std::int16_t> SortedVariables;  // 0..10000
  std::int16_t UnknownCount = 0;
  std::vector<std::int16_t> Unknowns;  // 0..10000
  std::int16_t BlockCount = 0;
  std::int16_t DecompositionMark = 0;
  // Block structure: present (non-empty) for the main program only.
  std::vector<TOccurrenceNode*> RowHeads;     // 1..10000
  std::vector<TOccurrenceNode*> ColumnHeads;  // 1..10000
  // The blocks that hold the nodes made together (see TOccurrenceNode); released with the lists.
  TOccurrenceStore OccurrenceNodes;
  std::vector<std::uint8_t> VisitMarks;       // 1..10000
  std::vector<std::int16_t> BlockEnds;        // 0..10000
  std::int16_t RangeFirst = 0;
  std::int16_t RangeLast = 0;
  std::array<Extended, MaxParameters + 1> ParameterValues{};  // 1..300
  std::array<std::int16_t, 2> CallState{};
  std::uint8_t Closed = 0;
  std::uint8_t CountsMismatch = 0;
  std::uint8_t HeaderRead = 0;
  std::array<TIntegrationSlot, MaxIntegrationSlots + 1> IntegrationSlots{};  // 1..6
  std::int32_t IntegrationCount = 0;
  std::uint8_t IsModuleEquation = 0;
  std::int32_t IterationCount = 0;
  Extended LargestResidual = 0;
  Extended PreviousLargestResidual = 0;
  Extended LargestChange = 0;
  std::int32_t RangeSize = 0;
  std::int32_t SolvingBlock = 0;
  std::uint8_t ComplexMode = 0;
  std::unique_ptr<TStringList> CallResults;  // nil in the main program
  std::unique_ptr<TArgumentList> ArgumentList;
  std::int32_t HeaderCompileLine = 0;
  std::unique_ptr<std::vector<std::int16_t>> CallVariables;  // nil in the main program
  std::int32_t CallCount = 0;
  // $COMMON of a MODULE or SUBPROGRAM: its variables that stand for main-program variables (each one's
  // CommonLink holds the main program's index); remade at every compile.
  std::vector<std::int16_t> CommonVariables;

  TModuleRecord() = default;
  TModuleRecord(const TModuleRecord&) = delete;
  TModuleRecord& operator=(const TModuleRecord&) = delete;
  // Frees the equation list iteratively and the nodes of the occurrence lists.
  ~TModuleRecord();

  bool IsMainProgram() const { return ModuleIndex == 0; }
  // The variable record of index k (1..VariableCount), or nullptr.
  TVariableInfo* Variable(std::int32_t k) const {
    return (k >= 1 && k <= VariableCount && k < static_cast<std::int32_t>(Variables.size()))
               ? Variables[static_cast<std::size_t>(k)].get()
               : nullptr;
  }
};

// ---- Default variable information --------------------------------------------------------------

// Guess, limits, display format and units that a new variable takes from its initial letter.
struct TDefaultVarInfo {
  Extended Guess = 1;
  Extended Lower = -Infinity;
  Extended Upper = Infinity;
  std::uint8_t Style = StyleAutomatic;
  std::int16_t Digits = 3;
  std::string Units;  // at most 30 characters
  friend bool operator==(const TDefaultVarInfo&, const TDefaultVarInfo&) = default;
};
// Rows 1..26 for A..Z; row 0 is not used.
using TDefaultVarInfoBlock = std::array<TDefaultVarInfo, 27>;
// The in-code defaults: every letter guess 1, limits -Infinity and +Infinity, automatic style with 3
// digits, no units.
TDefaultVarInfoBlock InitialDefaultVarInfo();
// The defaults in force (a problem file or QOR_DFLT.DVI replaces them) and the stored defaults.
inline TDefaultVarInfoBlock DefaultVarInfo = InitialDefaultVarInfo();
inline TDefaultVarInfoBlock StoredDefaultVarInfo = InitialDefaultVarInfo();
// The row for a name: its first letter A..Z after upper-casing (a generated name such as "@1\2.X" takes
// the first letter it holds); 0 when the name holds no letter.
std::int32_t DefaultVarInfoRow(const std::string& name);
// The defaults for a name (the in-code defaults when it holds no letter).
const TDefaultVarInfo& DefaultVarInfoFor(const std::string& name);

// ---- Program-wide problem state ----------------------------------------------------------------
// Every program unit; entry 0 is the main program.
inline std::vector<std::unique_ptr<TModuleRecord>> ModuleList;
inline TModuleRecord* MainModule = nullptr;
// User routines: entries 1..RoutineCount used (entry 0 unused).
inline std::array<std::unique_ptr<TRoutineRecord>, MaxRoutines + 1> RoutineTable;
inline std::int32_t RoutineCount = 0;
// The comments of the Equations text (in text order) and the placed comments of the previous compile.
inline std::vector<TCommentItem> CommentList;
inline std::vector<TCommentItem> PreviousComments;
// Display settings of locals kept from a read file or from removed routines: records in the local
// layout whose UpperName holds the upper-case routine name (the local's name is in Name).
inline std::vector<TLocalVariable> SavedVariableInfo;

// ---- Names -------------------------------------------------------------------------------------
// The first 30 characters of a name.
std::string CutName(const std::string& name);
// The upper-case form of a name (Windows-1252), cut to 30 characters: the lookup key.
std::string UpperName30(const std::string& name);

// ---- Variable-name hash ------------------------------------------------------------------------
// The hash value of a name (upper case; only its first 30 characters count).
std::int32_t VariableNameHash(const std::string& name);
// The slot of NameHash of the unit that holds the name, or the empty slot where it belongs (1..14000);
// 0 only when every slot is taken, which the variable limit prevents.
std::int32_t FindVariableIn(const TModuleRecord& module, const std::string& upperName);

// ---- Variables ---------------------------------------------------------------------------------
// A new variable record with the values a variable is created with: Value NoValue; guess, limits,
// format and units from the default row of its initial letter (a hidden default style makes the
// variable automatic with DisplayFormatCode 0); a string variable (name ending "$" or holding "$[")
// gets style 4 with 0 digits and guess and value 1.
std::unique_ptr<TVariableInfo> NewVariableRecord(const std::string& name);
// Appends a new variable to the unit and enters it in the name hash (the name is expected not to be
// present). Returns its index; 0 after message 70 (help context 17) when the unit already holds
// MaxVariables variables.
std::int32_t AppendVariable(TModuleRecord& module, const std::string& name);

// ---- Growth operations on an equation's code -----------------------------------------------------
// Each returns at once when the equation is nil or an allocation fails (ErrorNumber 75), leaving the
// record unchanged.
void EmitCode(TEquationRecord* equation, std::int32_t word);
void AddConstant(TEquationRecord* equation, Extended value);        // appends to Constants, then emits CodeConstant
void AddIntOperand(TEquationRecord* equation, std::int32_t value);  // appends to IntOperands, then emits CodeIntOperand
// Appends the list at the end of Calls (ArrayArguments) and clears its Next (a chain still behind it is
// freed). A nil list sets ErrorNumber 229.
void AppendCallList(TEquationRecord* equation, std::unique_ptr<TArgumentList> list);
void AppendArrayArgumentList(TEquationRecord* equation, std::unique_ptr<TArgumentList> list);

// ---- Argument lists ----------------------------------------------------------------------------
// A new list (name cut to 30, the given kind, counts 0, an entry block of 200 bytes) pushed in front of
// the chain; returns it. ErrorNumber 229 and nil when it cannot be made.
TArgumentList* NewArgumentList(std::int32_t kind, const std::string& name, std::unique_ptr<TArgumentList>& head);
// Takes the first list off the chain (its Next cleared); nil for an empty chain.
std::unique_ptr<TArgumentList> TakeFirstArgumentList(std::unique_ptr<TArgumentList>& head);
// Appends one entry and keeps the groups. A 301st group is refused with message 14 (the entry is not
// stored). Returns false when the entry was not stored.
bool AddArgument(TArgumentList& list, std::int32_t entry);

// ---- Code scanning -----------------------------------------------------------------------------
// True when the equation's code holds an operator or function token from first to last (operands and
// the index words after CodeEnd are skipped).
bool CodeHoldsToken(const TEquationRecord& equation, std::int32_t first, std::int32_t last);

// ---- Program units -----------------------------------------------------------------------------
// Makes the main program's record as ModuleList entry 0 (units already in ModuleList are freed): "Main", index 0,
// Defined and HeaderRead 1, no CallResults or CallVariables lists, EndPosition 999999, complex mode from
// the preferences. MainModule points to it.
TModuleRecord* CreateMainProgramRecord();
// Appends a new unit record to ModuleList with the values of a new unit (block-structure arrays only
// at position 0).
TModuleRecord* NewModuleRecord();
// A unit made like the main program's but kept out of ModuleList: a scratch variable table for a
// statement compiled only to be shown.
std::unique_ptr<TModuleRecord> NewDetachedUnit(std::uint8_t complexMode);
// The unit of that name (letter case ignored) after the main program, made when absent. A unit found is
// made ready for its header again unless it is a library's and no library is being loaded
// (loadingLibrary); a unit made while a library is loaded is marked as the library's.
TModuleRecord* FindModule(const std::string& name, bool loadingLibrary = false);
// Frees the nodes of one unit's occurrence lists and empties its row and column heads.
void FreeOccurrenceNodes(TModuleRecord& module);
// Frees the nodes of every unit's occurrence lists.
void FreeOccurrenceLists();
// Clears the last-equation link of every unit: a cancelled calculation or compile stopped at no equation,
// whichever unit it was working in and whichever unit a window reads the link of afterwards.
void ClearLastEquationLinks();

}  // namespace qor
