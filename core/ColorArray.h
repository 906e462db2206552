#pragma once
// One 32-bit colour (COLORREF, 0x00BBGGRR) per code unit of a text, stored compactly.
//
// Three forms, each reading back every colour exactly as it was written:
//   uniform: every element has one colour (a text just loaded): no storage per element;
//   indexed: a one-byte index per element into a palette of at most 256 colours (a document
//            uses a handful), so the text and both colour arrays cost at most 4 bytes per unit;
//            made from a uniform array without writing it (index 0 is the old colour, and the
//            index starts as zero pages), so colouring a window of a huge text is cheap;
//   wide:    plain 32-bit values, once more than 256 colours are in use at the same time (the
//            palette is first compacted to the colours still in use).
// An array starts uniform and moves to the next form only when a write needs it; Reset makes it
// uniform again.
//
// Every operation takes the array's own lock; Lock/Unlock let a caller group several. The text
// store takes an array's lock only inside its text lock, never the other way round.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/ZeroedBytes.h"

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

  // Bytes of storage per element now in use: 0 uniform, 1 indexed, 4 wide.
  size_t BytesPerElement() const;

  void Lock() const { mutex_.lock(); }
  void Unlock() const { mutex_.unlock(); }

private:
  enum class Form { Uniform, Indexed, Wide };
  // The palette index of the colour, adding it if needed; -1 when the palette cannot take it.
  int IndexOf(uint32_t color);
  void Compact();
  void MakeIndexed();
  void Widen();
  // Brings the array to a form that can hold the colour; returns its palette index, or -1 when
  // the array is now wide.
  int Prepare(uint32_t color);

  mutable std::recursive_mutex mutex_;
  Form form_ = Form::Uniform;
  size_t size_ = 0;                // in every form
  uint32_t uniform_ = 0;           // while Uniform
  ZeroedBytes index_;              // while Indexed; palette_[0] is the colour it was made from
  std::vector<uint32_t> palette_;  // while Indexed
  std::vector<uint32_t> values_;   // while Wide
};
