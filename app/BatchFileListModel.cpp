/*
 * Collects files by folder and masks into a file array, with a parallel vector of tick flags at
 * the same indexes. The model then answers the dialog's questions about them: the ticked count and
 * its text, the ticked paths in order, and unticking by path. Collect sets the flags to match the
 * files after every walk. CollectProblemText turns a result into the message shown to the user.
 */
#include "app/BatchFileListModel.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/Utf.h"

std::u16string CollectProblemText(CollectProblem problem, const std::u16string& folder,
                                  const std::u16string& masks) {
  switch (problem) {
    case CollectProblem::None: return {};
    case CollectProblem::NoMask: return u"No file name mask was given (for example *.txt).";
    case CollectProblem::NoFolder: return u"The folder " + folder + u" does not exist or cannot be read.";
    case CollectProblem::NothingFound: return u"No file in " + folder + u" matches " + masks + u".";
    case CollectProblem::Cancelled: return u"The search for files was cancelled; the files found so far are listed.";
  }
  return {};
}

CollectProblem CBatchFileListModel::Collect(const std::filesystem::path& folder, const std::u16string& masks,
                                            bool recurse, std::atomic<int>* found,
                                            const std::atomic<bool>* cancel) {
  files_.clear();
  ticked_.clear();
  // A mask text made only of ';', spaces and tabs counts as no mask; for example, "; ;" gives
  // NoMask. Both containers were cleared first, so every early problem return leaves an empty
  // list.
  if (masks.find_first_not_of(u"; \t") == std::u16string::npos) return CollectProblem::NoMask;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return CollectProblem::NoFolder;
  // This catches a folder that exists but whose entries cannot be listed, and reports it as
  // NoFolder too.
  if (std::filesystem::directory_iterator(folder, ec); ec) return CollectProblem::NoFolder;
  // A file matched by two masks is listed twice, as each mask is collected in turn.
  files_.AddDirMasks(folder, Utf16ToUtf8(masks), recurse, found, cancel);
  // Every file starts ticked. The flags are set after a cancelled walk too, so the partial list is
  // also ticked.
  ticked_.assign(files_.size(), 1);
  if (cancel && cancel->load()) return CollectProblem::Cancelled;
  return files_.empty() ? CollectProblem::NothingFound : CollectProblem::None;
}

void CBatchFileListModel::TickAll(bool ticked) { std::fill(ticked_.begin(), ticked_.end(), ticked ? 1 : 0); }

std::size_t CBatchFileListModel::TickedCount() const {
  // A flag counts only when it is exactly 1; both TickAll and SetTicked store only 0 or 1.
  return static_cast<std::size_t>(std::count(ticked_.begin(), ticked_.end(), 1));
}

std::u16string CBatchFileListModel::CountText() const {
  return Utf8ToUtf16(std::to_string(TickedCount()) + " count choosed");
}

std::vector<std::filesystem::path> CBatchFileListModel::TickedPaths() const {
  std::vector<std::filesystem::path> paths;
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (ticked_[i]) paths.push_back(files_[i].path);
  return paths;
}

// Building a set makes each lookup logarithmic. A path listed twice is unticked at both rows.
void CBatchFileListModel::Untick(const std::vector<std::filesystem::path>& paths) {
  const std::set<std::filesystem::path> drop(paths.begin(), paths.end());
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (drop.count(files_[i].path)) ticked_[i] = 0;
}
