#pragma once
// The batch dialog's file list without a window: the collected files in collection order,
// each ticked or not, and the count text under the list.

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/FileInfoArray.h"

// Why a collection found nothing worth running on.
enum class CollectProblem {
  None,
  NoMask,         // the mask text holds no mask
  NoFolder,       // the folder does not exist or is not a folder
  NothingFound,   // the folder holds no file matching the masks
  Cancelled,      // stopped by the user; what was found so far is listed
};

// The message that explains a problem to the user (empty for None).
std::u16string CollectProblemText(CollectProblem problem, const std::u16string& folder,
                                  const std::u16string& masks);

class CBatchFileListModel {
public:
  // Replaces the list with the files of `folder` matching any of `masks` (';'-separated), in
  // collection order (subfolders first, when `recurse`), every one ticked. `found` counts the
  // files as they are found and `cancel` stops the walk; both may be null.
  CollectProblem Collect(const std::filesystem::path& folder, const std::u16string& masks, bool recurse,
                         std::atomic<int>* found = nullptr, const std::atomic<bool>* cancel = nullptr);

  std::size_t Size() const { return files_.size(); }
  const CFileInfo& File(std::size_t i) const { return files_[i]; }
  bool Ticked(std::size_t i) const { return ticked_[i] != 0; }
  void SetTicked(std::size_t i, bool ticked) { ticked_[i] = ticked ? 1 : 0; }
  void TickAll(bool ticked);
  std::size_t TickedCount() const;
  // "%d count choosed" with the number of ticked files.
  std::u16string CountText() const;
  // The ticked files, in list order.
  std::vector<std::filesystem::path> TickedPaths() const;
  // Unticks every listed file whose path is in `paths`.
  void Untick(const std::vector<std::filesystem::path>& paths);

private:
  CFileInfoArray files_;
  std::vector<char> ticked_;
};
