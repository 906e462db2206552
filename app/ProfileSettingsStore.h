#pragma once
// The frame's settings in the settings file.

#include <filesystem>

#include "app/MainFrame.h"

class CProfileSettingsStore : public IFrameSettingsStore {
public:
  explicit CProfileSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}
  const std::filesystem::path& File() const { return file_; }

  // A file that exists but cannot be read gives the defaults and is then never written over,
  // so one bad read does not cost the user every stored list.
  QuillmorphSettings Load() override;
  bool Save(const QuillmorphSettings& settings) override;

private:
  std::filesystem::path file_;
  bool readFailed_ = false;
};
