#include "core/ColorArray.h"

#include <algorithm>
#include <array>

using Guard = std::lock_guard<std::recursive_mutex>;

size_t CColorArray::size() const {
  Guard g(mutex_);
  return wide_ ? values_.size() : index_.size();
}

size_t CColorArray::BytesPerElement() const {
  Guard g(mutex_);
  return wide_ ? 4 : 1;
}

uint32_t CColorArray::Get(size_t pos) const {
  Guard g(mutex_);
  if (wide_) return pos < values_.size() ? values_[pos] : 0;
  return pos < index_.size() ? palette_[index_[pos]] : 0;
}

size_t CColorArray::Read(size_t from, size_t count, uint32_t* out) const {
  Guard g(mutex_);
  size_t n = wide_ ? values_.size() : index_.size();
  if (from >= n) return 0;
  count = std::min(count, n - from);
  for (size_t k = 0; k < count; ++k)
    out[k] = wide_ ? values_[from + k] : palette_[index_[from + k]];
  return count;
}

int CColorArray::IndexOf(uint32_t color) {
  for (size_t k = 0; k < palette_.size(); ++k)
    if (palette_[k] == color) return static_cast<int>(k);
  if (palette_.size() >= 256) Compact();
  if (palette_.size() >= 256) return -1;
  palette_.push_back(color);
  return static_cast<int>(palette_.size() - 1);
}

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

void CColorArray::Widen() {
  values_.resize(index_.size());
  for (size_t k = 0; k < index_.size(); ++k) values_[k] = palette_[index_[k]];
  std::vector<uint8_t>().swap(index_);
  std::vector<uint32_t>().swap(palette_);
  wide_ = true;
}

void CColorArray::Set(size_t from, size_t count, uint32_t color) {
  Guard g(mutex_);
  size_t n = wide_ ? values_.size() : index_.size();
  if (from >= n || count == 0) return;
  count = std::min(count, n - from);
  if (!wide_) {
    int i = IndexOf(color);
    if (i >= 0) {
      std::fill_n(index_.begin() + static_cast<ptrdiff_t>(from), count, static_cast<uint8_t>(i));
      return;
    }
    Widen();
  }
  std::fill_n(values_.begin() + static_cast<ptrdiff_t>(from), count, color);
}

void CColorArray::Insert(size_t pos, size_t count, uint32_t color) {
  Guard g(mutex_);
  if (count == 0) return;
  if (!wide_) {
    pos = std::min(pos, index_.size());
    int i = IndexOf(color);
    if (i >= 0) {
      index_.insert(index_.begin() + static_cast<ptrdiff_t>(pos), count, static_cast<uint8_t>(i));
      return;
    }
    Widen();
  }
  pos = std::min(pos, values_.size());
  values_.insert(values_.begin() + static_cast<ptrdiff_t>(pos), count, color);
}

void CColorArray::Erase(size_t pos, size_t count) {
  Guard g(mutex_);
  if (wide_) {
    if (pos >= values_.size()) return;
    count = std::min(count, values_.size() - pos);
    values_.erase(values_.begin() + static_cast<ptrdiff_t>(pos),
                  values_.begin() + static_cast<ptrdiff_t>(pos + count));
  } else {
    if (pos >= index_.size()) return;
    count = std::min(count, index_.size() - pos);
    index_.erase(index_.begin() + static_cast<ptrdiff_t>(pos),
                 index_.begin() + static_cast<ptrdiff_t>(pos + count));
  }
}

void CColorArray::Resize(size_t n, uint32_t color) {
  Guard g(mutex_);
  size_t have = wide_ ? values_.size() : index_.size();
  if (n <= have) {
    if (wide_) values_.resize(n);
    else index_.resize(n);
    return;
  }
  Insert(have, n - have, color);
}

void CColorArray::Reset(size_t n, uint32_t color) {
  Guard g(mutex_);
  wide_ = false;
  std::vector<uint32_t>().swap(values_);
  palette_.assign(1, color);
  // assign() keeps the capacity, so a rebuild of a big text allocates nothing new.
  index_.assign(n, 0);
  if (index_.capacity() > n + n / 2 + 4096) index_.shrink_to_fit();
}
