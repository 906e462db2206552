/*
 * Builds a unified diff of two texts by splitting both into lines that keep their line ends and
 * trimming the common leading and trailing lines. Myers' greedy search then finds a shortest edit
 * script for the middle; past kMaxEdits, every old middle line is deleted and then every new one
 * added. The script is a flat list of Keep, Del and Add steps. Running counts of old and new lines
 * over it give the hunk ranges, and changes close together share one hunk.
 */
#include "batch/UnifiedDiff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr int kContext = 3;
constexpr long kMaxEdits = 2000;

// Each element ends just after its '\n', so only the last one may lack it; an empty text gives no
// lines, and "a\nb" gives "a\n" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

enum class Op { Keep, Del, Add };
struct Edit {
  Op op;
  std::size_t line;  // index into the old lines (Keep, Del) or the new lines (Add)
};

// Myers' greedy algorithm over a[lo..), b[lo..) with a and b trimmed of their common ends by
// the caller. Returns false when more than kMaxEdits edits would be needed.
bool Myers(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
           std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1,
           std::vector<Edit>& script) {
  const long n = static_cast<long>(a1 - a0), m = static_cast<long>(b1 - b0);
  // Capping d bounds the time and the trace, which grows by 2d+1 entries each round.
  const long max = std::min(n + m, kMaxEdits);
  const long offset = max + 1;
  std::vector<long> v(static_cast<std::size_t>(2 * max + 3), 0);
  // trace[d] keeps v[-d..d] as it was before round d: all the backtrack needs of that round.
  std::vector<std::vector<long>> trace;
  auto at = [&](std::vector<long>& vec, long k) -> long& {
    return vec[static_cast<std::size_t>(k + offset)];
  };
  auto was = [&](long d, long k) { return trace[static_cast<std::size_t>(d)][static_cast<std::size_t>(k + d)]; };
  for (long d = 0; d <= max; ++d) {
    trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    for (long k = -d; k <= d; k += 2) {
      // Step down (an Add) from diagonal k+1 at the lower edge or when k+1 got further than k-1;
      // otherwise step right (a Del) from k-1.
      long x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      long y = x - k;
      while (x < n && y < m && a[a0 + static_cast<std::size_t>(x)] == b[b0 + static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      at(v, k) = x;
      if (x >= n && y >= m) {
        // Walk the trace back to build the script.
        std::vector<Edit> rev;
        long cx = n, cy = m;
        for (long dd = d; dd > 0; --dd) {
          long ck = cx - cy;
          // Repeats the forward choice on the saved values of round dd to find the diagonal this
          // point came from; px is how far that diagonal had got.
          long pk = (ck == -dd || (ck != dd && was(dd, ck - 1) < was(dd, ck + 1))) ? ck + 1 : ck - 1;
          long px = was(dd, pk), py = px - pk;
          while (cx > px && cy > py) {
            --cx;
            --cy;
            rev.push_back({Op::Keep, a0 + static_cast<std::size_t>(cx)});
          }
          // If cx is still px after the snake, the step was down, so a new line was added;
          // otherwise an old one was deleted.
          if (cx == px) rev.push_back({Op::Add, b0 + static_cast<std::size_t>(--cy)});
          else rev.push_back({Op::Del, a0 + static_cast<std::size_t>(--cx)});
        }
        while (cx > 0 && cy > 0) {
          --cx;
          --cy;
          rev.push_back({Op::Keep, a0 + static_cast<std::size_t>(cx)});
        }
        script.insert(script.end(), rev.rbegin(), rev.rend());
        return true;
      }
    }
  }
  return false;
}

void AppendLine(std::string& out, char mark, std::string_view line) {
  out.push_back(mark);
  out.append(line);
  if (line.empty() || line.back() != '\n') out.append("\n\\ No newline at end of file\n");
}

std::string Range(std::size_t start, std::size_t count) {
  // Unified diff ranges are 1-based; an empty range names the line before it.
  std::string s = std::to_string(count == 0 ? start : start + 1);
  // Start 4 with count 0 gives "4,0", count 1 gives "5", and count 3 gives "5,3".
  if (count != 1) s += "," + std::to_string(count);
  return s;
}

}  // namespace

std::string UnifiedDiff(std::string_view oldText, std::string_view newText,
                        const std::string& oldName, const std::string& newName) {
  // Identical texts give an empty string, without even the header lines.
  if (oldText == newText) return {};
  std::vector<std::string_view> a = SplitLines(oldText), b = SplitLines(newText);
  std::size_t pre = 0;
  while (pre < a.size() && pre < b.size() && a[pre] == b[pre]) ++pre;
  std::size_t suf = 0;
  // Bounding suf by the lines left after the prefix keeps the two trimmed ends from overlapping:
  // old "x" against new "x x" gives pre 1, suf 0 and a middle of one Add.
  while (suf < a.size() - pre && suf < b.size() - pre &&
         a[a.size() - 1 - suf] == b[b.size() - 1 - suf])
    ++suf;

  std::vector<Edit> script;
  for (std::size_t i = 0; i < pre; ++i) script.push_back({Op::Keep, i});
  // On failure, the fallback still keeps the script's order: prefix, then deletions, then
  // additions, then suffix.
  if (!Myers(a, b, pre, a.size() - suf, pre, b.size() - suf, script)) {
    for (std::size_t i = pre; i < a.size() - suf; ++i) script.push_back({Op::Del, i});
    for (std::size_t i = pre; i < b.size() - suf; ++i) script.push_back({Op::Add, i});
  }
  for (std::size_t i = a.size() - suf; i < a.size(); ++i) script.push_back({Op::Keep, i});

  std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
  // Positions in both files before each edit, to number the hunks.
  std::vector<std::size_t> oldPos(script.size() + 1), newPos(script.size() + 1);
  for (std::size_t i = 0; i < script.size(); ++i) {
    // For Keep, Del, Add the counts run 0,1,2,2 in the old file and 0,1,1,2 in the new.
    oldPos[i + 1] = oldPos[i] + (script[i].op != Op::Add);
    newPos[i + 1] = newPos[i] + (script[i].op != Op::Del);
  }
  std::size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && script[i].op == Op::Keep) ++i;
    if (i == script.size()) break;
    std::size_t begin = i >= kContext ? i - kContext : 0;
    // Extend the hunk while the next change is within twice the context.
    std::size_t end = i;
    for (;;) {
      while (end < script.size() && script[end].op != Op::Keep) ++end;
      std::size_t keep = end;
      while (keep < script.size() && script[keep].op == Op::Keep) ++keep;
      // A gap of at most six Keeps would leave the trailing and leading context touching or
      // overlapping, so both changes join one hunk; a Keep run reaching the end stops the hunk.
      if (keep < script.size() && keep - end <= 2 * kContext) {
        end = keep;
        continue;
      }
      end = std::min(end + kContext, script.size());
      break;
    }
    out += "@@ -" + Range(oldPos[begin], oldPos[end] - oldPos[begin]) + " +" +
           Range(newPos[begin], newPos[end] - newPos[begin]) + " @@\n";
    for (std::size_t j = begin; j < end; ++j) {
      const Edit& e = script[j];
      if (e.op == Op::Keep) AppendLine(out, ' ', a[e.line]);
      else if (e.op == Op::Del) AppendLine(out, '-', a[e.line]);
      else AppendLine(out, '+', b[e.line]);
    }
    i = end;
  }
  return out;
}
