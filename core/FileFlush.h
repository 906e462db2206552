#pragma once
// CFileFlush - brings a chosen set of files and folders to disk together.
//
// A durable write of many files wants each file's bytes on disk before the file is put in
// place. Flushing the whole file system (syncfs) does that in one call but also waits for every
// other program's pending writes; flushing the files one after another waits for the disk once
// per file. Here the write-back of every file is started first, then the flushes are waited for
// from a few threads at once, so the disk sees one batch and concurrent flushes share the
// emptying of its write cache; nothing outside the set is flushed. Observers and Done callbacks
// run on the calling thread. A folder is flushed after the files, which makes the
// names created, renamed or removed in it durable.
// Files are flushed by name: the caller keeps them where they are until Run returns.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CFileFlush {
public:
  // Told every path that reached the disk, in order (tests follow the flushes with it).
  using Observer = std::function<void(const std::filesystem::path&)>;
  // Called once the item is on disk.
  using Done = std::function<void()>;

  explicit CFileFlush(Observer observer = {}) : observer_(std::move(observer)) {}

  // Both return the item's index for Error. A file that `mayBeGone` (one another thread may
  // remove meanwhile) is no error when it no longer exists.
  std::size_t AddFile(const std::filesystem::path& file, Done done = {}, bool mayBeGone = false);
  std::size_t AddFolder(const std::filesystem::path& folder, Done done = {});
  std::size_t Size() const { return items_.size(); }

  // Flushes every item; false when any could not be flushed (each one's Error says why).
  bool Run();
  // Empty for an item that is on disk, else a message naming the path and the reason.
  const std::string& Error(std::size_t index) const { return items_[index].error; }

private:
  struct Item {
    std::filesystem::path path;
    bool folder = false;
    bool mayBeGone = false;
    Done done;
    std::string error;
  };
  void Finish(Item& item, int fd, int err);

  Observer observer_;
  std::vector<Item> items_;
};
