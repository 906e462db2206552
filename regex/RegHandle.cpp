/*
 * Keeps a shared hold on a CRegEngine. Copies raise the engine's atomic count, moves hand over the
 * pointer without touching it, and Release lowers the count, deleting the engine on the last
 * release.
 */
#include "regex/RegHandle.h"

#include <utility>

#include "regex/RegError.h"

CRegHandle CRegHandle::Create() { return CRegHandle(new CRegEngine()); }

CRegHandle::CRegHandle(const CRegHandle& other) : engine_(other.engine_) {
  if (engine_ != nullptr) engine_->refCount_.fetch_add(1, std::memory_order_relaxed);
}

CRegHandle& CRegHandle::operator=(const CRegHandle& other) {
  if (this != &other) {
    // Copying first raises the count before the old engine is released, so assigning from a handle
    // on the same engine never deletes it.
    CRegHandle copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CRegHandle::CRegHandle(CRegHandle&& other) noexcept
    : engine_(std::exchange(other.engine_, nullptr)) {}

CRegHandle& CRegHandle::operator=(CRegHandle&& other) noexcept {
  if (this != &other) {
    Release();
    engine_ = std::exchange(other.engine_, nullptr);
  }
  return *this;
}

// The count holds the owners besides the first, so the release that finds it at 0 is the
// last one.
void CRegHandle::Release() {
  CRegEngine* engine = std::exchange(engine_, nullptr);
  if (engine == nullptr) return;
  // fetch_sub returns the value before the decrement. With acq_rel, the other owners' writes are
  // visible before delete.
  if (engine->refCount_.fetch_sub(1, std::memory_order_acq_rel) == 0) delete engine;
}

int CRegHandle::OwnerCount() const {
  return engine_ == nullptr ? 0 : engine_->refCount_.load(std::memory_order_relaxed) + 1;
}

std::u16string CRegHandle::GroupText(int n) {
  if (engine_ == nullptr) {
    // With no engine, the error is kept on the handle itself.
    errorText_ = std::u16string(qmregex::RegErrorMessage(qmregex::kRegNullRegexp));
    return {};
  }
  return engine_->GroupText(n);
}
