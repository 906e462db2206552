#include "core/FileFlush.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Files held open at once: enough for the write-backs to overlap, well below the usual limit
// of 1024 open files.
constexpr std::size_t kOpenAtOnce = 256;
// Threads waiting for flushes at once; more gained nothing on the disks measured.
constexpr std::size_t kFlushThreads = 8;

std::string Message(const fs::path& path, int err) {
  return "cannot flush " + path.string() + " to disk: " + std::strerror(err);
}

}  // namespace

std::size_t CFileFlush::AddFile(const fs::path& file, Done done, bool mayBeGone) {
  items_.push_back(Item{file, false, mayBeGone, std::move(done), {}});
  return items_.size() - 1;
}

std::size_t CFileFlush::AddFolder(const fs::path& folder, Done done) {
  items_.push_back(Item{folder, true, false, std::move(done), {}});
  return items_.size() - 1;
}

void CFileFlush::Finish(Item& item, int fd, int err) {
  // close reports write-back errors some file systems only notice then.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    item.error = Message(item.path, err);
    return;
  }
  if (observer_) observer_(item.path);
  if (item.done) item.done();
}

bool CFileFlush::Run() {
  // Files first, so a folder's flush finds their metadata already written.
  std::vector<std::size_t> order;
  for (bool folders : {false, true})
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].folder == folders) order.push_back(i);
  bool ok = true;
  for (std::size_t first = 0; first < order.size(); first += kOpenAtOnce) {
    const std::size_t count = std::min(order.size() - first, kOpenAtOnce);
    std::vector<int> fds(count, -1);
    std::vector<int> errs(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
      const Item& item = items_[order[first + k]];
      const int flags = O_RDONLY | O_CLOEXEC | (item.folder ? O_DIRECTORY : O_NOFOLLOW);
      fds[k] = ::open(item.path.c_str(), flags);
      if (fds[k] < 0) {
        errs[k] = errno;
        continue;
      }
      // Starts the write-back and returns; where it is not supported the flush below does it all.
      if (!item.folder) ::sync_file_range(fds[k], 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    // Each flush ends with the disk emptying its write cache. Flushes waiting at the same time
    // share one such emptying, so they are waited for from several threads: one after another,
    // a thousand small files cost several times what flushing the whole file system does.
    std::atomic<std::size_t> next{0};
    auto flushSome = [&] {
      for (std::size_t k; (k = next++) < count;) {
        if (fds[k] < 0) continue;
        const bool folder = items_[order[first + k]].folder;
        if ((folder ? ::fsync(fds[k]) : ::fdatasync(fds[k])) != 0) errs[k] = errno;
      }
    };
    std::vector<std::thread> helpers;
    const std::size_t threads = std::min(kFlushThreads, count);
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(flushSome);
    flushSome();
    for (std::thread& helper : helpers) helper.join();

    for (std::size_t k = 0; k < count; ++k) {
      Item& item = items_[order[first + k]];
      if (fds[k] >= 0)
        Finish(item, fds[k], errs[k]);
      else if (!(item.mayBeGone && errs[k] == ENOENT))
        item.error = Message(item.path, errs[k]);
      ok = ok && item.error.empty();
    }
  }
  return ok;
}
