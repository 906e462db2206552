#pragma once
// OrderedOutput: what several workers print about a list of files, in the order of the list
// whatever order they finish in. The file being printed (the first one not done) writes
// straight through, so a big file's output streams; what later files print waits in memory
// until their turn. Workers keep within a window of the file being printed, which bounds
// that memory.
//
// Standard output and standard error stay in order with each other: standard output is
// flushed before anything goes to standard error.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class OrderedOutput {
public:
  enum Stream { Out, Err };

  OrderedOutput(std::size_t files, std::size_t window);

  // Waits until file i is within the window; false when the output has been stopped.
  bool WaitForTurn(std::size_t i);
  // Prints `text` for file i now or in its turn; `text` is left empty.
  void Write(std::size_t i, Stream stream, std::string& text);
  // File i has printed all it will.
  void Done(std::size_t i);
  // No more waiting: WaitForTurn returns false from now on. Buffered output is dropped.
  void Stop();

  // The errno of the first write to standard output that failed, or 0.
  int Failure() const;

private:
  void Emit(Stream stream, const std::string& text);  // under mutex_

  struct Pending {
    std::vector<std::pair<Stream, std::string>> pieces;
    bool done = false;
  };
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  std::vector<Pending> files_;
  std::size_t head_ = 0;  // the file being printed
  std::size_t window_;
  bool stopped_ = false;
  int failure_ = 0;
};
