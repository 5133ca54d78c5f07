/*
 * Holds the helpers a compile shares: recording an error with its text range, switching the unit,
 * changing letter case in Windows-1252 text, and the pool of old equation records. The pool keeps
 * records in slots in their old order; a hash of the text leads to the first and last slot of
 * equal texts, and nextSame_ links those between. Assign fills it, Take empties slots one by one,
 * and DropMarked rebuilds it, since positions change.
 */
#include "compiler/compile_state.h"

#include <array>
#include <cstring>

#include "core/services.h"
#include "core/text_helpers.h"

namespace qor {

// Overwrites the statement's own range, so the error is marked at the given part; CompileLineCount
// stays as it was.
void TCompileState::SetErrorAt(TMessageId id, std::int32_t start, std::int32_t end, const std::string& p1,
                               const std::string& p2, const std::string& p3, const std::string& p4) {
  StatementPosition = start;
  StatementEnd = end;
  SetError(id, p1, p2, p3, p4);
}

void EnterUnit(TCompileState& state, TModuleRecord* unit) {
  state.Unit = unit;
}

std::string UpperText(const std::string& text) {
  // Every byte through a table: ASCII letters by their case, the bytes from 0x80 as UpperChar1252 gives
  // them, the rest unchanged.
  static const std::array<char, 256> upper = [] {
    std::array<char, 256> table{};
    for (int u = 0; u < 256; ++u) {
      const auto c = static_cast<char>(u);
      table[static_cast<std::size_t>(u)] =
          u >= 'a' && u <= 'z' ? static_cast<char>(u - 32) : (u >= 0x80 ? UpperChar1252(c) : c);
    }
    return table;
  }();
  std::string result(text);
  // The cast matters where char is signed: bytes from 0x80 would otherwise give a negative index.
  for (char& c : result) c = upper[static_cast<unsigned char>(c)];
  return result;
}

// Works on bytes by their distance in Windows-1252: 0xC4 becomes 0xE4, 0x8A becomes 0x9A. 0xD7 is
// the multiplication sign and stays. Working marks are not spared: NegateChar (192) would become
// 224.
std::string LowerText(const std::string& text) {
  std::string result = text;
  for (char& ch : result) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') {
      ch = static_cast<char>(c + 32);
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      ch = static_cast<char>(c + 32);
    } else if (c == 0x8A || c == 0x8C || c == 0x8E) {
      ch = static_cast<char>(c + 16);
    } else if (c == 0x9F) {
      ch = static_cast<char>(0xFF);
    }
  }
  return result;
}

// ---- The working lists of the compile that runs ------------------------------------------------------



// ---- Records of the previous compile ----------------------------------------------------------------

void TReusableEquations::Index(std::size_t position) {
  const TEquationRecord* record = records_[position].get();
  const std::string_view key(record->Text);
  auto found = byText_.find(key);
  if (found == byText_.end()) {
    byText_.emplace(key, std::make_pair(position, position));
  } else {
    // For texts A, B, A in slots 0, 1, 2, A's entry goes from (0, 0) to (0, 2) and nextSame_[0]
    // becomes 2.
    nextSame_[found->second.second] = position;
    found->second.second = position;
  }
}

void TReusableEquations::Assign(std::unique_ptr<TEquationRecord> chain) {
  while (chain) {
    // Detached first, so that each stored record has an empty Next and owns no other.
    std::unique_ptr<TEquationRecord> rest = std::move(chain->Next);
    records_.push_back(std::move(chain));
    nextSame_.push_back(std::string::npos);
    ++remaining_;
    Index(records_.size() - 1);
    chain = std::move(rest);
  }
}

std::unique_ptr<TEquationRecord> TReusableEquations::Take(const std::string& text) {
  auto found = byText_.find(std::string_view(text));
  if (found == byText_.end()) return nullptr;
  const std::size_t position = found->second.first;
  const std::size_t next = nextSame_[position];
  if (next == std::string::npos) {
    byText_.erase(found);
  } else {
    found->second.first = next;
  }
  // The slot stays, empty, so other positions remain valid; hence remaining_, not records_.size(),
  // counts what is left.
  std::unique_ptr<TEquationRecord> record = std::move(records_[position]);
  --remaining_;
  return record;
}

void TReusableEquations::DropMarked() {
  std::vector<std::unique_ptr<TEquationRecord>> kept;
  kept.reserve(records_.size());
  for (auto& record : records_)
    if (record && !(record->Text.size() > 0 && record->Text[0] == '~')) kept.push_back(std::move(record));
  // Dropped records are freed here; the survivors are indexed again.
  records_.clear();
  nextSame_.clear();
  byText_.clear();
  remaining_ = 0;
  for (auto& record : kept) {
    records_.push_back(std::move(record));
    nextSame_.push_back(std::string::npos);
    ++remaining_;
    Index(records_.size() - 1);
  }
}

void TReusableEquations::Clear() {
  // The keys are views into the records' Text, so the index goes before the records.
  byText_.clear();
  nextSame_.clear();
  // Records are freed one at a time (each record's Next is already empty).
  for (auto& record : records_) record.reset();
  records_.clear();
  remaining_ = 0;
}

}  // namespace qor
