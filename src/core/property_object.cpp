// Default answers of the property-object root type.
#include "core/property_object.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {

namespace {

// Message 215, "%%1 data are not available for this substance.", naming the property.
Extended NotAvailableWithMessage(const char* property) {
  SetError(msg::DataNotAvailableSubstance, property);
  return NotAvailable;
}

// ---- The blocks of the objects ----

#if defined(__SANITIZE_ADDRESS__)
#define QOR_OBJECT_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_OBJECT_BLOCKS_FROM_HEAP 1
#endif
#endif

// Each block starts with a header holding its size class (0: taken from the heap by itself), and the
// object follows it at the heap's alignment.
constexpr std::size_t BlockHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// Blocks are kept in sizes of whole granules up to the largest class; a larger object is taken from the
// heap by itself. The blocks are cut from slabs taken from the heap, which stay for the program's life.
constexpr std::size_t Granule = 64;
constexpr std::size_t LargestClass = 96;  // 6 KB
constexpr std::size_t SlabBytes = 128 * 1024;

static_assert(BlockHeader >= sizeof(std::size_t) && BlockHeader % alignof(std::max_align_t) == 0);
static_assert(Granule % BlockHeader == 0);

// Every slab, linked by its first word: they stay reachable. A thread cuts its blocks from a slab of its
// own, and takes the lock only to add a slab.
struct TObjectSlabs {
  std::mutex Lock;
  void* Slabs = nullptr;
};

TObjectSlabs& ObjectSlabs() {
  // Never destroyed: objects may be freed by the destructors of other statics at exit.
  static TObjectSlabs* slabs = new TObjectSlabs;
  return *slabs;
}

// What a thread keeps: the freed blocks of each class, linked by their first word (a block made on one
// thread and freed on another serves the second one next), and the part of its newest slab not yet cut.
struct TThreadBlocks {
  std::array<void*, LargestClass + 1> Free;
  char* Next;
  char* End;
};
thread_local TThreadBlocks ThreadBlocks{};

// A block of class c (c granules) from the freed ones or a slab; nullptr when the heap refuses a slab.
[[maybe_unused]] void* TakeBlock(std::size_t c) {  // not used when objects come from the heap
  TThreadBlocks& own = ThreadBlocks;
  if (void* block = own.Free[c]) {
    own.Free[c] = *static_cast<void**>(block);
    return block;
  }
  const std::size_t bytes = c * Granule;
  if (static_cast<std::size_t>(own.End - own.Next) < bytes) {
    char* slab = static_cast<char*>(std::malloc(SlabBytes));
    if (slab == nullptr) return nullptr;
    {
      TObjectSlabs& slabs = ObjectSlabs();
      const std::lock_guard<std::mutex> guard(slabs.Lock);
      *reinterpret_cast<void**>(slab) = slabs.Slabs;
      slabs.Slabs = slab;
    }
    // The rest of the old slab is left uncut; the new one starts after its link.
    own.Next = slab + Granule;
    own.End = slab + SlabBytes;
  }
  void* block = own.Next;
  own.Next += bytes;
  return block;
}

void* NewObjectBlock(std::size_t size) noexcept {
#ifdef QOR_OBJECT_BLOCKS_FROM_HEAP
  return std::malloc(size == 0 ? 1 : size);
#else
  const std::size_t c = (size + BlockHeader + Granule - 1) / Granule;
  char* block = nullptr;
  if (size <= LargestClass * Granule - BlockHeader) {
    block = static_cast<char*>(TakeBlock(c));
  } else {
    block = static_cast<char*>(std::malloc(size + BlockHeader));
  }
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size <= LargestClass * Granule - BlockHeader ? c : 0;
  return block + BlockHeader;
#endif
}

void DeleteObjectBlock(void* object) noexcept {
  if (object == nullptr) return;
#ifdef QOR_OBJECT_BLOCKS_FROM_HEAP
  std::free(object);
#else
  char* block = static_cast<char*>(object) - BlockHeader;
  const std::size_t c = *reinterpret_cast<std::size_t*>(block);
  if (c == 0) {
    std::free(block);
    return;
  }
  TThreadBlocks& own = ThreadBlocks;
  *reinterpret_cast<void**>(block) = own.Free[c];
  own.Free[c] = block;
#endif
}

}  // namespace

void* TPropertyObject::operator new(std::size_t size) {
  void* object = NewObjectBlock(size);
  if (object == nullptr) throw std::bad_alloc();
  return object;
}

void* TPropertyObject::operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewObjectBlock(size); }

void TPropertyObject::operator delete(void* object) noexcept { DeleteObjectBlock(object); }

void TPropertyObject::operator delete(void* object, const std::nothrow_t&) noexcept { DeleteObjectBlock(object); }

Extended TPropertyObject::IsIdealGas() { return 1; }
Extended TPropertyObject::MolarMass() { return NotAvailable; }
Extended TPropertyObject::T_crit() { return NotAvailable; }
Extended TPropertyObject::P_crit() { return NotAvailable; }
Extended TPropertyObject::v_crit() { return NotAvailable; }
Extended TPropertyObject::Temperature(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Pressure(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Enthalpy(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::IntEnergy(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Entropy(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Volume(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Quality(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::SpecHeat(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Cv(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Viscosity(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Conductivity(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::WetBulb(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::DewPoint(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::HumRat(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::RelHum(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Prandtl(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::SoundSpeed(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::SurfaceTension(const TPropertyInputs&) {
  return NotAvailableWithMessage("Surface tension");
}
Extended TPropertyObject::VolExpCoef(const TPropertyInputs&) { return NotAvailableWithMessage("VolExpCoef"); }

void TPropertyObject::PropertyPlotCurves(std::int32_t, std::int32_t&, std::span<Extended, PlotLineValueCount> values,
                                         std::int32_t&, std::vector<Extended>&, std::vector<Extended>&) {
  std::fill(values.begin(), values.end(), Extended{0});
}

Extended TPropertyObject::AcentricFactor() { return NotAvailable; }
Extended TPropertyObject::Fugacity(const TPropertyInputs&) { return NotAvailableWithMessage("Fugacity"); }

const char* TPropertyObject::ClassName() const { return "TPropertyObject"; }

}  // namespace qor
