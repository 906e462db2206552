// CRegEngine: compiling patterns (two passes over one grammar), the search hints, and the
// entry points of the matcher. Tests: tests/regex/RegCompileTest.cpp, MatchTest.cpp.

#include "regex/RegEngine.h"

#include <algorithm>

#include "regex/CharClass.h"
#include "regex/RegCompiler.h"
#include "regex/RegFirstUnits.h"
#include "regex/RegLiteralPrefixes.h"
#include "regex/RegMatcher.h"
#include "regex/RegValidator.h"

using namespace qmregex;

CRegEngine::CRegEngine() { Compile(u""); }

CRegEngine::~CRegEngine() = default;

bool CRegEngine::RaiseError(int code) {
  errorCode_ = code;
  errorText_ = std::u16string(RegErrorMessage(code));
  return false;
}

void CRegEngine::ClearError() {
  errorCode_ = kRegOk;
  errorText_.clear();
}

bool CRegEngine::ClassSet::Contains(char16_t u) const {
  if (u < 128) return (ascii[u >> 6] >> (u & 63)) & 1;
  return std::binary_search(others.begin(), others.end(), u);
}

std::u16string_view CRegEngine::PureLiteral() const {
  if (literalAlternatives_.size() != 1 || program_.empty()) return {};
  return StringAt(program_.data(), literalAlternatives_[0]);
}

bool CRegEngine::Compile(const char16_t* pattern) {
  program_.clear();
  classSets_.clear();
  classSetOfNode_.clear();
  runBits_.clear();
  regstart_ = 0;
  regmust_ = 0;
  regmlen_ = 0;
  groupCount_ = 0;
  firstUnits_.bits.clear();
  literalPrefixes_.Clear();
  fixedLead_.Clear();
  straightLine_.Clear();
  mustFailure_.clear();
  lineAnchored_ = false;
  leadingRun_ = false;
  leadNode_ = 1 + kHeaderWords;
  hasBackRefs_ = false;
  literalAlternatives_.clear();
  scanOffset_ = 0;
  scanUnit_ = 0;
  runLiteral_ = 0;
  runOperand_ = 0;
  runMin_ = 0;
  compileError_ = kRegOk;
  startp_.fill(nullptr);
  endp_.fill(nullptr);
  if (pattern == nullptr) {
    compileError_ = kRegNullArgument;
    return RaiseError(kRegNullArgument);
  }
  CRegValidator validator;
  if (!validator.Run(pattern)) {
    compileError_ = validator.ErrorCode();
    if (compileError_ == kRegTooBig) RaiseError(kRegTooBig);
    return false;
  }
  if (validator.WordCount() >= kMaxProgramWords) {
    compileError_ = kRegTooBig;
    return RaiseError(kRegTooBig);
  }
  Program program(static_cast<std::size_t>(validator.WordCount()), 0);
  program[0] = kMagic;
  CRegCompiler compiler(program.data(), static_cast<int>(program.size()));
  if (!compiler.Run(pattern) || compiler.WritePosition() != static_cast<int>(program.size())) {
    compileError_ = compiler.Failed() ? compiler.ErrorCode() : kRegTooBig;
    return RaiseError(kRegTooBig);
  }
  program_ = std::move(program);
  groupCount_ = compiler.GroupCount();
  startp_.fill(nullptr);  // the matcher writes only the pattern's own groups
  endp_.fill(nullptr);
  BuildClassSets();
  ComputeHints(compiler.TopFlags());
  if (regstart_ == 0) {
    CollectFirstUnits(program_.data(), firstUnits_);
    // With a single leading literal regstart already leads the search, and better: it scans
    // for the literal's rarest unit.
    std::vector<std::u16string> prefixes;
    if (CollectLiteralPrefixes(program_.data(), prefixes)) literalPrefixes_.Build(std::move(prefixes));
  }
  FindRunLiteral();
  FindLiteralAlternatives();
  // A pattern of literals alone is compared at once: a lead would only test it twice.
  if (literalAlternatives_.empty()) fixedLead_.Build(program_.data());
  if (!fixedLead_.Useful()) fixedLead_.Clear();
  // Literals alone are compared at once; a leading unbounded run is walked for the stretch of
  // starts it rules out (CoverLeadRun), which the line does not track.
  if (literalAlternatives_.empty() && !leadingRun_) straightLine_.Build(program_.data());
  return true;
}

// ComputeHints - regstart and regmust, for a pattern with a single top-level alternative.
void CRegEngine::ComputeHints(unsigned topFlags) {
  const Word* p = program_.data();
  const int first = 1;
  const int next = NextNode(p, first);
  if (next == 0 || p[next] != END) return;
  const int operand = first + kHeaderWords;
  if (p[operand] == EXACTLY) regstart_ = p[operand + kHeaderWords];
  // A line start gives no single first unit, but limits the attempts to line starts.
  lineAnchored_ = p[operand] == BOL;
  // Groups opened before a leading repetition change nothing about which ends it reaches;
  // they matter only to back-references, so without any they are looked through.
  int leadNode = operand;
  bool throughGroup = false;
  for (int guard = 0; guard < 200 && leadNode != 0; ++guard) {
    if (p[leadNode] == OPEN) {
      leadNode = NextNode(p, leadNode);
      throughGroup = true;
    } else if (p[leadNode] == BRANCH && throughGroup) {
      const int alternative = NextNode(p, leadNode);
      if (alternative != 0 && p[alternative] == BRANCH) break;
      leadNode += kHeaderWords;
    } else {
      break;
    }
  }
  const unsigned lead = leadNode == 0 ? unsigned{END} : p[leadNode];
  leadingRun_ = (lead == STAR || lead == PLUS ||
                 ((lead == BRACE || lead == LAZYBRACE) &&
                  ValueAt(p, leadNode + kHeaderWords + kValueWords) == 0x7FFFFFFF)) &&
                !(throughGroup && hasBackRefs_);
  leadNode_ = leadNode;
  if (regstart_ != 0) ChooseScanUnit(StringAt(p, operand + kHeaderWords));
  if (!(topFlags & kSpStart)) return;
  const std::u16string_view literal = SequenceLiteral(p);
  if (literal.empty()) return;
  regmust_ = static_cast<int>(literal.data() - p);
  regmlen_ = static_cast<int>(literal.size());
  // Knuth-Morris-Pratt failure function of the literal, for a linear search.
  const char16_t* must = StringAt(p, regmust_);
  const auto m = static_cast<std::size_t>(regmlen_);
  mustFailure_.assign(m, 0);
  for (std::size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && must[i] != must[k]) k = mustFailure_[k - 1];
    if (must[i] == must[k]) ++k;
    mustFailure_[i] = k;
  }
}

// ChooseScanUnit - the unit of the leading literal the search scans for. In Japanese text
// hiragana and ASCII lower case are everywhere; a kanji or katakana further on stops the
// scan far less often than a leading particle would.
void CRegEngine::ChooseScanUnit(const char16_t* literal) {
  auto rank = [](char16_t c) {
    if ((c >= 0x3040 && c <= 0x309F) || (c >= u'a' && c <= u'z') || c == u' ' || c == 0x3001 ||
        c == 0x3002) {
      return 0;
    }
    if (c < 0x80 || (c >= 0x30A0 && c <= 0x30FF)) return 1;
    return 2;
  };
  int best = 0;
  for (int i = 1; literal[i] != 0 && i < 64; ++i) {
    if (rank(literal[i]) > rank(literal[best])) best = i;
  }
  scanOffset_ = best;
  scanUnit_ = literal[best];
}

bool CRegEngine::OperandTakes(int operand, char16_t c) const {
  const Word* p = program_.data();
  switch (p[operand]) {
    case ANY: return c != u'\r' && c != u'\n';
    case ANYOF:
    case ANYBUT: {
      const auto& set = classSets_[static_cast<std::size_t>(classSetOfNode_[static_cast<std::size_t>(operand)])];
      return set.Contains(c) == (p[operand] == ANYOF);
    }
    case EXACTLY: return c == p[operand + kHeaderWords];
    case CLASS: {
      const std::uint64_t* bits = runBits_[static_cast<std::size_t>(operand)];
      return bits != nullptr && ((bits[c >> 6] >> (c & 63)) & 1) != 0;
    }
    default: return false;
  }
}

// FindRunLiteral - sets runLiteral_ for a pattern that starts with an unbounded run of a
// one-unit operand followed by a literal the run cannot take. Every match then has the
// literal's first unit right after a run of operand units that starts the match.
void CRegEngine::FindRunLiteral() {
  if (!leadingRun_) return;
  const Word* p = program_.data();
  const int lead = leadNode_;
  const bool counted = p[lead] == BRACE || p[lead] == LAZYBRACE;
  const int operand = lead + (counted ? kBraceOperand : kHeaderWords);
  int next = NextNode(p, lead);
  while (next != 0 && p[next] == CLOSE) next = NextNode(p, next);  // zero-width
  if (next == 0 || p[next] != EXACTLY) return;
  if (p[operand] == CLASS && p[operand + 2] > kClassBackRef) return;  // may take nothing
  if (p[operand] == CLASS && p[operand + 2] == kClassLineEnd) return;  // takes CR LF as one
  const char16_t literal = p[next + kHeaderWords];
  if (OperandTakes(operand, literal)) return;
  runLiteral_ = literal;
  runOperand_ = operand;
  runMin_ = p[lead] == PLUS ? 1 : counted ? ValueAt(p, lead + kHeaderWords) : 0;
}

// FindLiteralAlternatives - sets literalAlternatives_ when every alternative of the pattern is
// one literal and nothing else. An attempt then only has to compare the literals in order: the
// first that matches is the match, as the walk of the program would find.
void CRegEngine::FindLiteralAlternatives() {
  const Word* p = program_.data();
  std::vector<int> strings;
  int b = 1;
  for (; b != 0 && p[b] == BRANCH; b = NextNode(p, b)) {
    const int operand = b + kHeaderWords;
    const int after = p[operand] == EXACTLY ? NextNode(p, operand) : 0;
    if (after == 0 || p[after] != END) return;
    strings.push_back(operand + kHeaderWords);
  }
  if (b != 0 && p[b] == END) literalAlternatives_ = std::move(strings);
}

// BuildClassSets - a quick membership form for every bracket list of the program.
void CRegEngine::BuildClassSets() {
  const Word* p = program_.data();
  const int size = static_cast<int>(program_.size());
  classSetOfNode_.assign(program_.size(), -1);
  runBits_.assign(program_.size(), nullptr);
  // Nodes are found by walking the program from node to node (NodeWords).
  for (int n = 1; n < size; n += NodeWords(p, n)) {
    const unsigned op = p[n];
    if (op == ANYOF || op == ANYBUT) {
      ClassSet set;
      for (const char16_t* s = StringAt(p, n + kHeaderWords); *s != 0; ++s) {
        if (*s < 128) {
          set.ascii[*s >> 6] |= std::uint64_t{1} << (*s & 63);
        } else {
          set.others.push_back(*s);
        }
      }
      std::sort(set.others.begin(), set.others.end());
      set.others.erase(std::unique(set.others.begin(), set.others.end()), set.others.end());
      classSetOfNode_[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(classSets_.size());
      classSets_.push_back(std::move(set));
    } else if (op == CLASS && p[n + 2] > kClassBackRef) {
      hasBackRefs_ = true;
    } else if (op == CLASS) {
      runBits_[static_cast<std::size_t>(n)] = ClassStepBits(p[n + 2]);
    } else if (op == ANY) {
      runBits_[static_cast<std::size_t>(n)] = ClassStepBits(kClassLineEnd + kClassNegate);
    }
  }
}

bool CRegEngine::CheckProgram(const char16_t* subject) {
  if (subject == nullptr) return RaiseError(kRegNullSubject);
  if (program_.empty() || program_[0] != kMagic) return RaiseError(kRegCorrupted);
  return true;
}

bool CRegEngine::Exec(const char16_t* subject) {
  if (!CheckProgram(subject)) return false;
  RegMatcher matcher(*this, subject);
  const RegMatcher::Outcome outcome = matcher.Forward();
  stepsTaken_ = matcher.Steps();
  if (backtrack_.capacity() > (std::size_t{4} << 20)) std::vector<std::uint32_t>().swap(backtrack_);
  if (outcome == RegMatcher::Outcome::kAbort) return RaiseError(matcher.ErrorCode());
  return outcome == RegMatcher::Outcome::kMatch;
}

bool CRegEngine::ExecBackward(const char16_t* subject, std::ptrdiff_t index) {
  if (!CheckProgram(subject)) return false;
  if (index < 0) return false;
  // Never start past the subject's terminating NUL.
  const char16_t* from = subject;
  for (std::ptrdiff_t i = 0; i < index && *from != 0; ++i) ++from;
  RegMatcher matcher(*this, subject);
  const RegMatcher::Outcome outcome = matcher.Backward(from);
  stepsTaken_ = matcher.Steps();
  if (backtrack_.capacity() > (std::size_t{4} << 20)) std::vector<std::uint32_t>().swap(backtrack_);
  if (outcome == RegMatcher::Outcome::kAbort) return RaiseError(matcher.ErrorCode());
  return outcome == RegMatcher::Outcome::kMatch;
}

const char16_t* CRegEngine::GroupStart(int n) const {
  return n >= 0 && n < kGroupSlots ? startp_[static_cast<std::size_t>(n)] : nullptr;
}

const char16_t* CRegEngine::GroupEnd(int n) const {
  return n >= 0 && n < kGroupSlots ? endp_[static_cast<std::size_t>(n)] : nullptr;
}

std::u16string CRegEngine::GroupText(int n) const {
  const char16_t* s = GroupStart(n);
  const char16_t* e = GroupEnd(n);
  if (s == nullptr || e == nullptr || e <= s) return {};
  return std::u16string(s, static_cast<std::size_t>(e - s));
}

void CRegEngine::SetCancelFlag(const std::atomic<bool>* flag) {
  cancel_ = flag;
  for (auto& filter : filters_) {
    if (filter) filter->SetCancelFlag(flag);
  }
}
