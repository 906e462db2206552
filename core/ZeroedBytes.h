#pragma once
// A growable byte array made zero-filled by calloc: a large one comes straight from the kernel
// as untouched zero pages, so making it costs nothing until its pages are written. The colour
// arrays use it for their one-byte palette index, where index 0 is the colour the array had
// throughout: the first colour written into a 100 MB text then costs the pages it touches,
// not 100 MB of writes.
//
// Invariant: data_ holds capacity_ bytes (null when 0), of which the first size_ are in use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

class ZeroedBytes {
public:
  ZeroedBytes() = default;
  ~ZeroedBytes() { std::free(data_); }
  ZeroedBytes(const ZeroedBytes&) = delete;
  ZeroedBytes& operator=(const ZeroedBytes&) = delete;
  ZeroedBytes(ZeroedBytes&& o) noexcept { Swap(o); }
  ZeroedBytes& operator=(ZeroedBytes&& o) noexcept {
    ZeroedBytes(std::move(o)).Swap(*this);
    return *this;
  }

  size_t size() const { return size_; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  uint8_t& operator[](size_t i) { return data_[i]; }
  uint8_t operator[](size_t i) const { return data_[i]; }
  uint8_t* begin() { return data_; }
  uint8_t* end() { return data_ + size_; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }

  // n zero bytes, replacing the contents.
  void AssignZeros(size_t n) {
    ZeroedBytes fresh;
    if (n > 0) {
      fresh.data_ = static_cast<uint8_t*>(std::calloc(n, 1));
      if (!fresh.data_) throw std::bad_alloc();
      fresh.capacity_ = fresh.size_ = n;
    }
    Swap(fresh);
  }
  // count bytes of `value` at pos (pos <= size).
  void Insert(size_t pos, size_t count, uint8_t value) {
    Reserve(size_ + count);
    std::memmove(data_ + pos + count, data_ + pos, size_ - pos);
    std::memset(data_ + pos, value, count);
    size_ += count;
  }
  // Removes [pos, pos + count), both within the array.
  void Erase(size_t pos, size_t count) {
    std::memmove(data_ + pos, data_ + pos + count, size_ - pos - count);
    size_ -= count;
  }
  // Cuts the array to n <= size bytes.
  void Shrink(size_t n) { size_ = n; }
  void Clear() { ZeroedBytes().Swap(*this); }

private:
  void Reserve(size_t n) {
    if (n <= capacity_) return;
    const size_t grown = std::max(n, capacity_ + capacity_ / 2);
    auto* p = static_cast<uint8_t*>(std::realloc(data_, grown));
    if (!p) throw std::bad_alloc();
    data_ = p;
    capacity_ = grown;
  }
  void Swap(ZeroedBytes& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
