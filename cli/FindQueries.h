#pragma once
// FindQueries: the patterns and plain texts of one `qmorph find`, compiled for one thread (an
// engine is never shared between threads), and the merged search of a text with all of them.
//
// Each query's matches come from its FindCursor; the queries are searched independently and
// their matches merged in text order (the shorter span first, then the earlier query), a span
// found twice being reported once.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/FindCursor.h"

class CRegEngine;

struct FindQuery {
  std::string source;  // as given on the command line, for messages
  bool plain = false;
};

class FindQueries {
public:
  FindQueries();
  ~FindQueries();
  FindQueries(const FindQueries&) = delete;
  FindQueries& operator=(const FindQueries&) = delete;

  // Compiles every query, each engine watching `cancel`; false, with "bad pattern 'P': WHY",
  // when a pattern is refused.
  bool Compile(const std::vector<FindQuery>& queries, std::atomic<bool>* cancel, std::string& error);

  // A search that had to stop: the query and the engine's error code.
  struct Stop {
    std::size_t query;
    int code;
  };
  // Calls visit with each match of `text` in order until it returns false. Returns the stop
  // when a query's search had to stop (cancelled, out of budget) before the end.
  std::optional<Stop> Search(const std::u16string& text,
                             const std::function<bool(const FindHit&)>& visit);

  const std::string& Source(std::size_t query) const { return sources_[query]; }
  // The text searched for when there is one query and it is a plain text or a pattern that is
  // one literal; empty otherwise.
  std::u16string_view SoleLiteral() const;
  // Whether no match of any query can hold a line feed: a text may then be searched a window
  // of lines at a time (LineWindows.h).
  bool LineLocal() const;
  // A text that every match of the sole query holds; empty when there are several queries or
  // the pattern names none.
  std::u16string_view RequiredLiteral() const;

private:
  std::vector<std::unique_ptr<CRegEngine>> engines_;  // null for a plain text
  std::vector<std::u16string> plains_;
  std::vector<std::string> sources_;
};
