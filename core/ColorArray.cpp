/*
 * Stores one colour per element in the cheapest of three forms, and moves to a richer form only
 * when a write cannot be kept in the current one. Set and Insert go through Prepare, which turns a
 * uniform array into an indexed one, and an indexed one into a wide one when the palette cannot
 * take another colour. Readers switch on form_ and never change it. Each public method takes the
 * recursive mutex, so Resize can call Insert while holding it; the private helpers assume the
 * caller holds it.
 */
#include "core/ColorArray.h"

#include <algorithm>
#include <array>

using Guard = std::lock_guard<std::recursive_mutex>;

size_t CColorArray::size() const {
  Guard g(mutex_);
  return size_;
}

size_t CColorArray::BytesPerElement() const {
  Guard g(mutex_);
  return form_ == Form::Uniform ? 0 : form_ == Form::Indexed ? 1 : 4;
}

uint32_t CColorArray::Get(size_t pos) const {
  Guard g(mutex_);
  if (pos >= size_) return 0;
  switch (form_) {
    case Form::Uniform: return uniform_;
    case Form::Indexed: return palette_[index_[pos]];
    case Form::Wide: break;
  }
  return values_[pos];
}

size_t CColorArray::Read(size_t from, size_t count, uint32_t* out) const {
  Guard g(mutex_);
  if (from >= size_) return 0;
  count = std::min(count, size_ - from);
  if (form_ == Form::Uniform) std::fill_n(out, count, uniform_);
  else if (form_ == Form::Indexed)
    for (size_t k = 0; k < count; ++k) out[k] = palette_[index_[from + k]];
  else std::copy_n(values_.begin() + static_cast<ptrdiff_t>(from), count, out);
  return count;
}

// A linear search of at most 256 entries. When the palette is full, Compact first drops colours
// that no element still uses; -1 comes only when all 256 are still in use.
int CColorArray::IndexOf(uint32_t color) {
  for (size_t k = 0; k < palette_.size(); ++k)
    if (palette_[k] == color) return static_cast<int>(k);
  if (palette_.size() >= 256) Compact();
  if (palette_.size() >= 256) return -1;
  palette_.push_back(color);
  return static_cast<int>(palette_.size() - 1);
}

// Keeps the colours still in use in their old order and renumbers the index to match. With palette
// {A,B,C} and only indices 0 and 2 in use, remap maps 0→0 and 2→1, and the palette becomes {A,C}.
void CColorArray::Compact() {
  std::array<bool, 256> used{};
  for (uint8_t i : index_) used[i] = true;
  std::array<uint8_t, 256> remap{};
  std::vector<uint32_t> kept;
  for (size_t k = 0; k < palette_.size(); ++k) {
    if (!used[k]) continue;
    remap[k] = static_cast<uint8_t>(kept.size());
    kept.push_back(palette_[k]);
  }
  if (kept.size() == palette_.size()) return;
  for (uint8_t& i : index_) i = remap[i];
  palette_ = std::move(kept);
}

// Index 0 is the old uniform colour and every index byte is zero, so each element reads back the
// colour it had.
void CColorArray::MakeIndexed() {
  palette_.assign(1, uniform_);
  index_.AssignZeros(size_);
  form_ = Form::Indexed;
}

// Each element's colour is copied out of the palette before the index and the palette are
// released.
void CColorArray::Widen() {
  values_.resize(size_);
  for (size_t k = 0; k < size_; ++k) values_[k] = palette_[index_[k]];
  index_.Clear();
  std::vector<uint32_t>().swap(palette_);
  form_ = Form::Wide;
}

int CColorArray::Prepare(uint32_t color) {
  if (form_ == Form::Uniform) MakeIndexed();
  if (form_ == Form::Indexed) {
    int i = IndexOf(color);
    if (i >= 0) return i;
    Widen();
  }
  return -1;
}

void CColorArray::Set(size_t from, size_t count, uint32_t color) {
  Guard g(mutex_);
  if (from >= size_ || count == 0) return;
  count = std::min(count, size_ - from);
  // Writing the colour the array already has, or overwriting every element, keeps the array
  // uniform with no per-element storage.
  if (form_ == Form::Uniform && (color == uniform_ || (from == 0 && count == size_))) {
    uniform_ = color;
    return;
  }
  int i = Prepare(color);
  if (i >= 0) std::fill_n(index_.begin() + from, count, static_cast<uint8_t>(i));
  else std::fill_n(values_.begin() + static_cast<ptrdiff_t>(from), count, color);
}

void CColorArray::Insert(size_t pos, size_t count, uint32_t color) {
  Guard g(mutex_);
  if (count == 0) return;
  pos = std::min(pos, size_);
  // An empty uniform array simply takes on the new colour.
  if (form_ == Form::Uniform && (color == uniform_ || size_ == 0)) {
    uniform_ = color;
    size_ += count;
    return;
  }
  int i = Prepare(color);
  if (i >= 0) index_.Insert(pos, count, static_cast<uint8_t>(i));
  else values_.insert(values_.begin() + static_cast<ptrdiff_t>(pos), count, color);
  size_ += count;
}

void CColorArray::Erase(size_t pos, size_t count) {
  Guard g(mutex_);
  if (pos >= size_) return;
  count = std::min(count, size_ - pos);
  // A uniform array stores nothing per element, so only size_ changes.
  if (form_ == Form::Indexed) {
    index_.Erase(pos, count);
  } else if (form_ == Form::Wide) {
    const auto at = static_cast<ptrdiff_t>(pos), end = static_cast<ptrdiff_t>(pos + count);
    values_.erase(values_.begin() + at, values_.begin() + end);
  }
  size_ -= count;
}

void CColorArray::Resize(size_t n, uint32_t color) {
  Guard g(mutex_);
  // Growing is an Insert at the end; the recursive mutex lets Insert lock again.
  if (n > size_) {
    Insert(size_, n - size_, color);
    return;
  }
  if (form_ == Form::Indexed) index_.Shrink(n);
  else if (form_ == Form::Wide) values_.resize(n);
  size_ = n;
}

void CColorArray::Reset(size_t n, uint32_t color) {
  Guard g(mutex_);
  form_ = Form::Uniform;
  uniform_ = color;
  size_ = n;
  index_.Clear();
  std::vector<uint32_t>().swap(palette_);
  std::vector<uint32_t>().swap(values_);
}
