// The root type of every property object. Each property-function call in an equation owns one object of
// its substance's class; the classes of the ideal gases, air, moist air and steam, the Martin-Hou fluids
// and the Helmholtz-energy fluids derive from TPropertyObject and override the operations they support.
// An operation a class does not override keeps the root's answer: -999, "not available".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "core/extended.h"

namespace qor {

// The input block of a property operation: input 1 first; only the first InputCount values count.
using TPropertyInputs = std::array<Extended, 3>;

// Number of values of the line-value block handed to PropertyPlotCurves.
inline constexpr std::size_t PlotLineValueCount = 10;

class TPropertyObject {
 public:
  // ---- Header (filled by the factory and the compiler) ----
  std::int32_t Token = 0;         // property-function token of the owning call (209..223)
  std::int32_t SubstanceRow = 0;  // substance-table row the object was made for; 0 for DEFER
  std::int32_t HelpContext = 0;   // help context of the substance, passed with messages about it
  // StringValues index of the substance name when a string variable names the substance (the evaluator
  // resolves the substance again when the index it meets differs); 0 when the substance is named directly.
  std::int32_t NameIndex = 0;
  // Set only during the compile-time check call: an operation validates its inputs and raises the
  // errors a real call would, but computes nothing.
  std::uint8_t CheckOnly = 0;
  std::int32_t InputCount = 0;                // inputs of the call, 0..3
  std::array<std::int32_t, 3> InputKinds{};  // quantity kind (TQuantityKind code) of inputs 1..3
  TPropertyObject* Next = nullptr;            // next object of the equation's list

  // Every property call of a compile makes an object of its substance's class (1 to 3 KB for the
  // multiparameter fluids), and an equation compiled again frees its objects and makes new ones: the
  // objects come from blocks kept by size, and a freed block waits for the next object of its size
  // instead of going back to the heap, whose path for blocks of these sizes costs more than the
  // constructor of most fluids. Nothrow new answers nullptr when memory runs out.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;

  // Init: the object of row 0 (DEFER), with substance row and name index 0.
  TPropertyObject() = default;
  TPropertyObject(const TPropertyObject&) = default;
  TPropertyObject& operator=(const TPropertyObject&) = default;

  // ---- Virtual operations, in slot order ----
  // Slot 0, Done: the root does nothing; a class releases here what it allocated for itself.
  virtual ~TPropertyObject() = default;
  virtual Extended IsIdealGas();      // 1
  virtual Extended MolarMass();       // 2
  virtual Extended T_crit();          // 3
  virtual Extended P_crit();          // 4
  virtual Extended v_crit();          // 5
  virtual Extended Temperature(const TPropertyInputs& inputs);     // 6
  virtual Extended Pressure(const TPropertyInputs& inputs);        // 7
  virtual Extended Enthalpy(const TPropertyInputs& inputs);        // 8
  virtual Extended IntEnergy(const TPropertyInputs& inputs);       // 9
  virtual Extended Entropy(const TPropertyInputs& inputs);         // 10
  virtual Extended Volume(const TPropertyInputs& inputs);          // 11
  virtual Extended Quality(const TPropertyInputs& inputs);         // 12
  virtual Extended SpecHeat(const TPropertyInputs& inputs);        // 13
  virtual Extended Cv(const TPropertyInputs& inputs);              // 14
  virtual Extended Viscosity(const TPropertyInputs& inputs);       // 15
  virtual Extended Conductivity(const TPropertyInputs& inputs);    // 16
  virtual Extended WetBulb(const TPropertyInputs& inputs);         // 17
  virtual Extended DewPoint(const TPropertyInputs& inputs);        // 18
  virtual Extended HumRat(const TPropertyInputs& inputs);          // 19
  virtual Extended RelHum(const TPropertyInputs& inputs);          // 20
  virtual Extended Prandtl(const TPropertyInputs& inputs);         // 21
  virtual Extended SoundSpeed(const TPropertyInputs& inputs);      // 22
  virtual Extended SurfaceTension(const TPropertyInputs& inputs);  // 23
  virtual Extended VolExpCoef(const TPropertyInputs& inputs);      // 24
  // Slot 25: the property-plot curve generator. kind is the request code; values are the dialog's line
  // values 1..10 (values[0] is line value 1); point arrays are filled by the object and owned by the
  // caller. The root sets the ten values to 0 and touches nothing else.
  virtual void PropertyPlotCurves(std::int32_t kind, std::int32_t& status,
                                  std::span<Extended, PlotLineValueCount> values, std::int32_t& pointCount,
                                  std::vector<Extended>& xPoints, std::vector<Extended>& yPoints);
  virtual Extended AcentricFactor();                               // 26
  virtual Extended Fugacity(const TPropertyInputs& inputs);        // 27

  // The name of the object's class ("TPropertyObject" for the root).
  virtual const char* ClassName() const;
};

}  // namespace qor
