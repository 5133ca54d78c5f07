#include "properties/substance_factory.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "core/builtin_substances.h"
#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/variable_lookup.h"
#include "properties/substance_classes.h"

namespace qor {

namespace {

// Rows above this one take no help context from the table.
constexpr std::int32_t LastRowWithHelpContext = 64;

// Marks the built-in row whose object is the NBS steam object with its ice flag set.
struct TIceOfSteamNBS;

template <class T>
TPropertyObject* NewObjectOf() {
  return new (std::nothrow) T;
}

template <>
TPropertyObject* NewObjectOf<TIceOfSteamNBS>() {
  TSteamNBS* ice = new (std::nothrow) TSteamNBS;
  if (ice != nullptr) ice->IceFlag = true;
  return ice;
}

// The makers of the built-in rows, in row order, from the same list as the substance table.
using TObjectMaker = TPropertyObject* (*)();
constexpr TObjectMaker BuiltInObjectMakers[] = {
#define QOR_SUBSTANCE_MAKER(name, kind, help, objectClass) &NewObjectOf<objectClass>,
    QOR_BUILT_IN_SUBSTANCES(QOR_SUBSTANCE_MAKER)
#undef QOR_SUBSTANCE_MAKER
};
static_assert(std::size(BuiltInObjectMakers) == BuiltInSubstanceCount + 1, "one maker per built-in row");

// A new object of the class that the row selects; nullptr when memory runs out.
TPropertyObject* NewObjectOfRow(std::int32_t row) {
  if (row >= 0 && row <= BuiltInSubstanceCount) return BuiltInObjectMakers[row]();
  // User property files.
  const std::int32_t kind = SubstanceTable[row].Kind;
  if (kind == 2 || kind == -2) return new (std::nothrow) TMHEFileFluid(row);
  return new (std::nothrow) TIDGFileGas(row);
}

// The text without leading and trailing blanks and control characters.
std::string TrimControls(const std::string& text) {
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::unique_ptr<TPropertyObject> CreateSubstanceObject(std::int32_t row) {
  if (row < 0 || row >= SubstanceTableRows) {
    SetError(msg::ErrorOccurredWhileAllocating);
    return nullptr;
  }
  std::unique_ptr<TPropertyObject> object(NewObjectOfRow(row));
  if (object == nullptr) {
    SetError(msg::NotEnoughMemoryComplete);
    return nullptr;
  }
  object->SubstanceRow = row;
  object->HelpContext = row <= LastRowWithHelpContext ? SubstanceTable[row].HelpContext : 0;
  object->Next = nullptr;
  return object;
}

void ResolveSubstance(std::int32_t nameIndex, TEquationRecord& equation, TPropertyObject*& current) {
  std::string name;
  if (nameIndex < 1 || static_cast<std::size_t>(nameIndex) > StringValues.size()) {
    GetStringValue(nameIndex, name);  // reports the index that is not a string value
    return;
  }
  GetStringValue(nameIndex, name);
  name = UpperCase1252(TrimControls(name));

  const int row = FindSubstanceRow(name);
  if (row == 0) {
    MessageParams[1] = name.substr(0, MessageParamLength);
    ErrorNumber = msg::NotRecognizedSubstanceName;
    MessageHelpContext = 360;
    return;
  }

  // The link that points to the current object: the list head or the previous object's next link.
  TPropertyObject** link = &equation.PropertyObjects;
  while (*link != nullptr && *link != current) link = &(*link)->Next;
  if (*link == nullptr) {
    SetError(msg::ErrorOccurredWhileAllocating);
    return;
  }

  TPropertyObject* fresh = CreateSubstanceObject(row).release();
  if (fresh == nullptr) return;
  fresh->Token = current->Token;
  fresh->CheckOnly = current->CheckOnly;
  fresh->InputCount = current->InputCount;
  fresh->InputKinds = current->InputKinds;
  fresh->Next = current->Next;
  fresh->NameIndex = nameIndex;
  fresh->SubstanceRow = row;
  *link = fresh;
  delete current;
  current = fresh;
}

void CheckPropertyCall(TPropertyObject& object, std::int32_t token, std::int32_t subCode) {
  const TPropertyInputs ones{1, 1, 1};
  object.CheckOnly = 1;
  switch (token) {
    case 209: object.Temperature(ones); break;
    case 210: object.Pressure(ones); break;
    case 211: object.Enthalpy(ones); break;
    case 212: object.IntEnergy(ones); break;
    case 213: object.Entropy(ones); break;
    case 214: object.Volume(ones); break;
    case 215: object.Quality(ones); break;
    case 216:
      if (subCode == 1) object.SpecHeat(ones);
      if (subCode == 2) object.Viscosity(ones);
      if (subCode == 3) object.Conductivity(ones);
      if (subCode == 4) object.Prandtl(ones);
      break;
    case 217:
      if (subCode == 1) object.MolarMass();
      if (subCode == 2) object.T_crit();
      if (subCode == 3) object.P_crit();
      if (subCode == 4) object.v_crit();
      break;
    case 223: object.Volume(ones); break;
    default: break;
  }
  object.CheckOnly = 0;
}

bool PropertyCallAccepted(std::int32_t row, std::int32_t token, std::int32_t subCode,
                          const std::vector<std::int32_t>& inputKinds) {
  const TKeptErrorState kept;
  ErrorNumber = 0;
  bool accepted = false;
  std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
  if (ErrorNumber < 0) ErrorNumber = 0;  // a warning about the substance does not refuse the call
  if (object != nullptr && !HasError() && inputKinds.size() <= object->InputKinds.size()) {
    object->InputCount = static_cast<std::int32_t>(inputKinds.size());
    for (std::size_t i = 0; i < inputKinds.size(); ++i) object->InputKinds[i] = inputKinds[i];
    CheckPropertyCall(*object, token, subCode);
    accepted = !HasError();
    if (accepted && token == 216 && subCode >= 5) {
      // The compile leaves these properties to the run: the object is asked once in check-only mode,
      // and refuses a call it can never answer (the property is not one of its kind's, or the inputs
      // named do not fix the state). Any other failure there belongs to the stand-in inputs, not the
      // call.
      const TPropertyInputs ones{1, 1, 1};
      object->CheckOnly = 1;
      switch (subCode) {
        case 5: object->SoundSpeed(ones); break;
        case 6: object->SurfaceTension(ones); break;
        case 7: object->VolExpCoef(ones); break;
        case 8: object->SpecHeat(ones); break;
        case 9: object->Cv(ones); break;
        case 10: object->Fugacity(ones); break;
        default: break;
      }
      object->CheckOnly = 0;
      const std::int32_t refusal = ErrorNumber;
      accepted = refusal != msg::FunctionNotImplementedPsychrometrics && refusal != msg::TwoIndependentVariablesSupplied &&
                 refusal != msg::DataNotAvailableSubstance;
      ErrorNumber = 0;
    }
    if (accepted && token == 217) {
      // a constant of the substance needs no state: the call itself shows whether the object has it
      // (the compile leaves AcentricFactor to the run)
      Extended value = NotAvailable;
      switch (subCode) {
        case 1: value = object->MolarMass(); break;
        case 2: value = object->T_crit(); break;
        case 3: value = object->P_crit(); break;
        case 4: value = object->v_crit(); break;
        case 5: value = object->IsIdealGas(); break;
        case 6: value = object->AcentricFactor(); break;
        default: break;
      }
      accepted = !HasError() && value != NotAvailable && std::isfinite(static_cast<double>(value));
    }
  }
  return accepted;
}

}  // namespace qor
