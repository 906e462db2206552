#pragma once
// CJournalLock - one run or undo at a time on an undo journal.
//
// A run and an undo that both worked on the journal would interleave: an undo would restore
// half of a run still writing, two runs over one tree would each report files whose change the
// other overwrote. So whatever works on the journal holds an exclusive lock (flock) on the file
// "lock" in its folder for as long as it works; the lock goes with the process, so a killed run
// never leaves it held. The holder writes its process id into the file for the message a second
// comer gets.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CJournalLock {
public:
  // Called once, with a sentence naming the holder, before waiting for a busy lock.
  using WaitNotice = std::function<void(const std::string& message)>;

  // Takes the lock of the journal in `folder`. When another process holds it: with a notice,
  // waits until it is free; without one, refuses (nothing, with the reason in *error and *busy
  // set).
  static std::unique_ptr<CJournalLock> Acquire(const std::filesystem::path& folder,
                                               const WaitNotice& notice, std::string* error,
                                               bool* busy = nullptr);
  ~CJournalLock();
  CJournalLock(const CJournalLock&) = delete;
  CJournalLock& operator=(const CJournalLock&) = delete;

private:
  explicit CJournalLock(int fd) : fd_(fd) {}
  int fd_;
};

// How a caller gets at a journal, and what it learns on the way.
struct JournalAccess {
  CJournalLock::WaitNotice notice;  // given: wait for a busy journal (see Acquire)
  bool busy = false;                // refused: another run or undo holds the journal
  std::vector<std::string> notes;   // what cleaning up after killed runs did, one sentence each
};
