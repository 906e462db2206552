#pragma once
// One 32-bit colour (COLORREF, 0x00BBGGRR) per code unit of a text, stored compactly.
//
// A document uses a handful of colours, so each element is a one-byte index into a palette of
// at most 256 colours; the text and both colour arrays then cost 4 bytes per code unit. When a
// 257th colour is needed the palette is first compacted to the colours still in use; if that
// does not make room the array widens to plain 32-bit values. Either way every colour reads back
// exactly as it was written.
//
// Every operation takes the array's own lock; Lock/Unlock let a caller group several. The text
// store takes an array's lock only inside its text lock, never the other way round.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class CColorArray {
public:
  CColorArray() = default;
  CColorArray(const CColorArray&) = delete;
  CColorArray& operator=(const CColorArray&) = delete;

  size_t size() const;
  // The colour at pos; 0 for a position past the end.
  uint32_t Get(size_t pos) const;
  // Copies up to count colours from `from` into out; returns how many were copied.
  size_t Read(size_t from, size_t count, uint32_t* out) const;
  // Sets count colours from `from` (cut at the end).
  void Set(size_t from, size_t count, uint32_t color);
  // Inserts count elements of the colour at pos (cut to the end).
  void Insert(size_t pos, size_t count, uint32_t color);
  // Removes up to count elements from pos.
  void Erase(size_t pos, size_t count);
  // Makes the array n long; elements added get the colour.
  void Resize(size_t n, uint32_t color);
  // Makes the array n long with every element the colour, and starts a fresh palette.
  void Reset(size_t n, uint32_t color);

  // Bytes of storage per element now in use (1 with the palette, 4 once widened).
  size_t BytesPerElement() const;

  void Lock() const { mutex_.lock(); }
  void Unlock() const { mutex_.unlock(); }

private:
  // The palette index of the colour, adding it if needed; -1 when the palette cannot take it.
  int IndexOf(uint32_t color);
  void Compact();
  void Widen();

  mutable std::recursive_mutex mutex_;
  bool wide_ = false;
  std::vector<uint8_t> index_;     // while !wide_
  std::vector<uint32_t> palette_;  // while !wide_
  std::vector<uint32_t> values_;   // once wide_
};
