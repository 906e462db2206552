#pragma once
// CRegHandle: a shared, reference-counted hold on one CRegEngine. Copying a handle raises the
// engine's count, releasing lowers it, and the release that finds no other owner destroys
// the engine.

#include <string>

#include "regex/RegEngine.h"

class CRegHandle {
public:
  CRegHandle() = default;  // holds no engine
  // A handle on a new engine.
  static CRegHandle Create();

  CRegHandle(const CRegHandle& other);
  CRegHandle& operator=(const CRegHandle& other);
  CRegHandle(CRegHandle&& other) noexcept;
  CRegHandle& operator=(CRegHandle&& other) noexcept;
  ~CRegHandle() { Release(); }

  // Lets go of the engine (destroying it when this was the last owner).
  void Release();

  CRegEngine* get() const { return engine_; }
  CRegEngine* operator->() const { return engine_; }
  CRegEngine& operator*() const { return *engine_; }
  explicit operator bool() const { return engine_ != nullptr; }
  // Owners of the engine, this one included; 0 without an engine.
  int OwnerCount() const;

  // The text of group n of the last match; empty when the group did not take part, n is
  // above 99, or there is no engine (then "NULL regexp" is in ErrorText()).
  std::u16string GroupText(int n);
  const std::u16string& ErrorText() const { return errorText_; }

private:
  explicit CRegHandle(CRegEngine* engine) : engine_(engine) {}
  CRegEngine* engine_ = nullptr;
  std::u16string errorText_;
};
