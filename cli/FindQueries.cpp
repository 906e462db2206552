/*
 * Compile fills three parallel vectors, one entry per query in the order given: sources_, plains_
 * (the text of a plain query, empty for a pattern) and engines_ (null for a plain query). An index
 * therefore names the same query in each vector and is the query number handed to FindCursor.
 * Search builds fresh cursors on each call and merges their hits, while SoleLiteral,
 * RequiredLiteral and LineLocal only read the vectors.
 */
#include "cli/FindQueries.h"

#include "core/MessageSink.h"
#include "core/Utf.h"
#include "regex/CheckPattern.h"
#include "regex/RegEngine.h"

namespace {

// Keeps the pre-check's message for our own report instead of letting it reach stderr bare.
class CollectingSink : public IMessageSink {
public:
  // Installs itself as the message sink for its scope and puts the previous one back when
  // destroyed.
  CollectingSink() : previous_(SetMessageSink(this)) {}
  ~CollectingSink() override { SetMessageSink(previous_); }
  CollectingSink(const CollectingSink&) = delete;
  CollectingSink& operator=(const CollectingSink&) = delete;
  void Message(std::u16string_view text, MessageIcon) override { last = text; }
  std::u16string last;

private:
  IMessageSink* previous_;
};

}  // namespace

FindQueries::FindQueries() = default;
FindQueries::~FindQueries() = default;

// The vectors are appended to, not cleared, and a refused pattern returns with the queries before
// it already added.
bool FindQueries::Compile(const std::vector<FindQuery>& queries, std::atomic<bool>* cancel,
                          std::string& error) {
  for (const FindQuery& q : queries) {
    std::u16string text = Utf8ToUtf16(q.source);
    sources_.push_back(q.source);
    if (q.plain) {
      engines_.push_back(nullptr);
      plains_.push_back(std::move(text));
      continue;
    }
    plains_.emplace_back();
    std::u16string message;
    auto engine = std::make_unique<CRegEngine>();
    {
      // The message sink is the process's: only the first compile (on the main thread, before
      // any worker starts) can meet a refused pattern.
      CollectingSink sink;
      // A refusal by CheckPattern is reported through the sink. Only a pattern it accepts is
      // compiled, and a compile failure gives the engine's own text.
      if (!CheckPattern(text.c_str())) {
        message = sink.last;
      } else if (!engine->Compile(text)) {
        message = engine->CompileErrorText();
      }
    }
    if (!message.empty()) {
      error = "bad pattern '" + q.source + "': " + Utf16ToUtf8(message);
      return false;
    }
    engine->SetCancelFlag(cancel);
    engines_.push_back(std::move(engine));
  }
  return true;
}

std::u16string_view FindQueries::SoleLiteral() const {
  if (engines_.size() != 1) return {};
  return engines_[0] ? engines_[0]->PureLiteral() : std::u16string_view(plains_[0]);
}

std::u16string_view FindQueries::RequiredLiteral() const {
  if (engines_.size() != 1) return {};
  return engines_[0] ? engines_[0]->RequiredLiteral() : std::u16string_view(plains_[0]);
}

std::optional<FindQueries::Stop> FindQueries::Search(
    const std::u16string& text, const std::function<bool(const FindHit&)>& visit) {
  std::vector<FindCursor> cursors;
  std::vector<std::optional<FindHit>> heads;
  cursors.reserve(engines_.size());
  for (size_t i = 0; i < engines_.size(); ++i) {
    cursors.emplace_back(i, text, engines_[i].get(), engines_[i] ? nullptr : &plains_[i]);
    FindHit hit;
    heads.push_back(cursors.back().Next(hit) ? std::optional<FindHit>(std::move(hit)) : std::nullopt);
  }
  std::optional<FindSpan> last;
  for (;;) {
    std::optional<size_t> best;
    // Picks the earliest start, then the earlier end. Equal spans keep the lower query, since only
    // a strictly smaller one replaces best: with heads q0 [5,9), q1 [5,7) and q2 [5,7), q1 is
    // picked.
    for (size_t i = 0; i < heads.size(); ++i) {
      if (!heads[i]) continue;
      if (!best) {
        best = i;
        continue;
      }
      const FindSpan a = heads[i]->match, b = heads[*best]->match;
      if (a.start < b.start || (a.start == b.start && a.end < b.end)) best = i;
    }
    if (!best) break;
    FindHit& hit = *heads[*best];
    // A span equal to the one just reported is skipped, though its cursor still advances: in the
    // example, q2's [5,7) is dropped.
    if (!last || last->start != hit.match.start || last->end != hit.match.end) {
      last = hit.match;
      if (!visit(hit)) return std::nullopt;
    }
    if (!cursors[*best].Next(hit)) heads[*best].reset();
  }
  // Reached only when every cursor is spent, so when visit stopped the search no Stop is returned.
  // The lowest query with a nonzero code is reported.
  for (size_t i = 0; i < cursors.size(); ++i)
    if (int code = cursors[i].Stopped(); code != 0) return Stop{i, code};
  return std::nullopt;
}

bool FindQueries::LineLocal() const {
  for (std::size_t i = 0; i < engines_.size(); ++i) {
    if (engines_[i] ? engines_[i]->MatchMayHoldLineFeed() : plains_[i].find(u'\n') != std::u16string::npos)
      return false;
  }
  return true;
}
