#pragma once
// LiteralByteSearch: the matches of one literal in a file, found in the file's bytes without
// decoding them. For text the decoder would read unchanged as UTF-8 (or as ASCII) a literal
// occurs in the decoded text exactly where its UTF-8 bytes occur in the file, UTF-8 being
// self-synchronising; line and column come from counting line feeds and lead bytes. Decoding
// a big file costs several times the search itself (its UTF-16 text is twice the bytes of
// fresh memory), so a search for a plain word skips it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LiteralByteSearch {
public:
  // literal must not be empty and must hold no NUL.
  explicit LiteralByteSearch(std::u16string_view literal);

  // True when decoding `bytes` with the encoding detected (nothing forced) gives each byte's
  // own character (UnchangedTextCheck.h).
  static bool Applies(std::string_view bytes);

  // Calls visit(line, column) for each occurrence, left to right without overlap, until it
  // returns false. Lines and columns count from 1; a column counts characters.
  void Search(std::string_view bytes,
              const std::function<bool(std::size_t line, std::size_t column)>& visit) const;

  struct Place {
    std::size_t line = 1, column = 1;
    void Pass(const char* p, const char* q);
  };
  struct FileOutcome {
    bool applies = false;  // false: search the file the usual way (nothing was printed)
    int error = 0;         // the errno of a failed read
    std::size_t count = 0;
    std::vector<Place> places;  // the first `keep` of them
  };
  // Search of an open file, read from where it stands to its end a block at a time, so that a
  // file of any size costs a block of memory. Whether the search applies (Applies of the whole
  // file) is known only at the end, so the places are handed back rather than visited.
  FileOutcome SearchFile(int fd, std::size_t keep, std::size_t block = std::size_t{1} << 20) const;

private:
  std::string needle_;
};
