#include "properties/substance_factory.h"

#include <memory>
#include <new>
#include <string>

#include "core/globals.h"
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

// A new object of the class that the row selects; nullptr when memory runs out.
TPropertyObject* NewObjectOfRow(std::int32_t row) {
  switch (row) {
    case 0: return new (std::nothrow) TPropertyObject;
    case 1: return new (std::nothrow) TAir;
    case 2: return new (std::nothrow) TAirH2O;
    case 3: return new (std::nothrow) TAmmonia_mh;
    case 4: return new (std::nothrow) TCH4;
    case 5: return new (std::nothrow) TC2H6;
    case 6: return new (std::nothrow) TC3H8;
    case 7: return new (std::nothrow) TC4H10;
    case 8: return new (std::nothrow) TCO;
    case 9: return new (std::nothrow) TCO2;
    case 10: return new (std::nothrow) TH2;
    case 11: return new (std::nothrow) TH2O;
    case 12: return new (std::nothrow) TN2;
    case 13: return new (std::nothrow) TNO2;
    case 14: return new (std::nothrow) TO2;
    case 15: return new (std::nothrow) TR11;
    case 16: return new (std::nothrow) TR12;
    case 17: return new (std::nothrow) TR123;
    case 18: return new (std::nothrow) TR13;
    case 19: return new (std::nothrow) TR134a_mh;
    case 20: return new (std::nothrow) TR14;
    case 21: return new (std::nothrow) TR22_mh;
    case 22: return new (std::nothrow) TR114;
    case 23: return new (std::nothrow) TR500;
    case 24: return new (std::nothrow) TR502;
    case 25: return new (std::nothrow) TSO2;
    case 26:
    case 30:
    case 36:
    case 42: return new (std::nothrow) TSteamNBS;
    case 27: return new (std::nothrow) TNO;
    case 28: return new (std::nothrow) TNitrogen;
    case 29:
    case 43: return new (std::nothrow) TCarbonDioxide;
    case 31: return new (std::nothrow) TOxygen;
    case 32: return new (std::nothrow) TPropane_mh;
    case 33: return new (std::nothrow) THelium;
    case 34: return new (std::nothrow) TEthylene;
    case 35: return new (std::nothrow) TnPentane;
    case 37: return new (std::nothrow) TR32;
    case 38: return new (std::nothrow) TR141b;
    case 39:
    case 52: return new (std::nothrow) TPropane;
    case 40:
    case 54: return new (std::nothrow) TnButane;
    case 41:
    case 50: return new (std::nothrow) TAmmonia;
    case 44: return new (std::nothrow) TR407C;
    case 45: return new (std::nothrow) TR410A;
    case 46: return new (std::nothrow) TR404A;
    case 47: return new (std::nothrow) TR134a;
    case 48: return new (std::nothrow) TEthane;
    case 49: return new (std::nothrow) TR23;
    case 51: return new (std::nothrow) TMethane;
    case 53: return new (std::nothrow) TIsobutane;
    case 55: return new (std::nothrow) TNeon;
    case 56: return new (std::nothrow) TSteam_IAPWS;
    case 57: return new (std::nothrow) TR22;
    case 58: return new (std::nothrow) TR152a;
    case 59: return new (std::nothrow) TArgon;
    case 60: return new (std::nothrow) TIsopentane;
    case 61: return new (std::nothrow) TPropylene;
    case 62: return new (std::nothrow) TRC318;
    case 63: return new (std::nothrow) TR507A;
    case 64: return new (std::nothrow) TMethanol;
    case 65: return new (std::nothrow) THydrogen;
    case 66: return new (std::nothrow) TC2H4;
    case 67: return new (std::nothrow) TCarbonMonoxide;
    case 68: return new (std::nothrow) TnHexane;
    case 69: return new (std::nothrow) TC2H2;
    case 70: return new (std::nothrow) TC8H18;
    case 71: return new (std::nothrow) TC6H14;
    case 72: return new (std::nothrow) TC2H5OH;
    case 73: return new (std::nothrow) TR125;
    case 74: return new (std::nothrow) TAir_ha;
    case 75: return new (std::nothrow) TXenon;
    case 76: return new (std::nothrow) TR508B;
    case 77: {
      TSteamNBS* ice = new (std::nothrow) TSteamNBS;
      if (ice != nullptr) ice->IceFlag = true;
      return ice;
    }
    case 78: return new (std::nothrow) TCyclohexane;
    default: break;
  }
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
    SetError(353);
    return nullptr;
  }
  std::unique_ptr<TPropertyObject> object(NewObjectOfRow(row));
  if (object == nullptr) {
    SetError(75);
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
    ErrorNumber = 29;
    MessageHelpContext = 360;
    return;
  }

  // The link that points to the current object: the list head or the previous object's next link.
  TPropertyObject** link = &equation.PropertyObjects;
  while (*link != nullptr && *link != current) link = &(*link)->Next;
  if (*link == nullptr) {
    SetError(353);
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

}  // namespace qor
