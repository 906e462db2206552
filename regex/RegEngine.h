#pragma once
// CRegEngine: the program's own regular-expression engine for UTF-16 text. One object holds
// one compiled pattern, one compiled replacement template, the group positions of the last
// match and the ten lookup tables of the plain replace lists. Share it through CRegHandle.
//
// Pattern language, program format and compiler: RegProgram.h, RegCompilerBase.cpp.
// Matcher (backtracking on an explicit heap stack, no recursion): RegMatcher.cpp.
// Templates, Expand and LookUp: RegEngineTemplate.cpp. ReplaceAll: ReplaceAll.cpp.
//
// Texts are NUL-terminated char16_t strings; every comparison is by single code units.
// An engine is used by one thread at a time; only the cancellation flag may be set from
// another thread.
//
// Language decisions worth knowing when writing help or list files:
//   a{2,}      a comma with nothing after it means no upper bound; a negative minimum is 0.
//   \1* \1+    a repeated back-reference repeats the group's text; an empty or unset group
//              matches the empty string, however often.
//   {...}x     a plain braced template part is followed by the rest of the template.
//   \T0{...}   looks up in table 10 (the tenth plain list), as key 0 stands for 10.
//   \C{5       a counter without its closing brace keeps the tokens read; the template ends.
//   x\         a lone backslash ending a template is a literal backslash.
//   counters   formats hold at most one integer conversion (CounterFormat.h); the text is cut
//              at 127 code units; the value wraps around at the ends of the 32-bit range.
//   groups     a back-reference sees only group positions of the path being tried; positions
//              of abandoned alternatives are forgotten.
//   (a|\1)*    a pass through a repeated group that takes nothing (only a back-reference to
//              an empty or unset group can) ends the loop; the group reports that pass.
//   templates  a template that fails to compile (too big, braces nested too deeply) makes
//              ReplaceAll refuse to run instead of deleting every match.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regex/LiteralPrefixScan.h"
#include "regex/LookupTable.h"
#include "regex/RegError.h"
#include "regex/RegFixedLead.h"
#include "regex/RegProgram.h"
#include "regex/RegStraightLine.h"
#include "regex/UnitScan.h"

class CRegEngine {
public:
  static constexpr int kGroupSlots = 100;  // group 0 (the whole match) and groups 1 to 99
  static constexpr int kTableCount = 10;   // lookup tables 1 to 10, one per plain list
  // Default budget of the matcher's backtracking stack, in 32-bit words (256 MB).
  static constexpr std::size_t kDefaultBacktrackWords = std::size_t{64} << 20;

  // ReplaceAll results besides a length.
  static constexpr std::int64_t kReplaceRejected = -1;  // CheckPattern refused the pattern
  static constexpr std::int64_t kReplaceAborted = -2;   // stopped early; ErrorCode() says why

  CRegEngine();
  ~CRegEngine();
  CRegEngine(const CRegEngine&) = delete;
  CRegEngine& operator=(const CRegEngine&) = delete;

  // ---- Patterns ---------------------------------------------------------------------------

  // Compiles a NUL-terminated pattern, replacing the previous program, and computes the
  // search hints. After a failure the engine holds no program and every search fails with
  // "corrupted regexp". The failing pass's own error is in CompileErrorCode/Text (the
  // engine's error text receives only codes 10 and 11).
  bool Compile(const char16_t* pattern);
  bool Compile(const std::u16string& pattern) { return Compile(pattern.c_str()); }
  bool HasProgram() const { return !program_.empty(); }
  int CompileErrorCode() const { return compileError_; }
  std::u16string_view CompileErrorText() const { return qmregex::RegErrorMessage(compileError_); }
  // The literal when the whole pattern is one (no group, class, anchor or repetition): its
  // matches are then exactly that text's occurrences, and callers may search for them by other
  // means. Empty otherwise.
  std::u16string_view PureLiteral() const;
  // Whether a match may hold a line feed (U+000A). When it cannot, no match crosses a line
  // end, and a text searched in pieces cut after line feeds gives the same matches as the
  // whole text: the line-start and word tests at a piece's start see what they would see
  // after a line feed. Defined in RegLineFeed.cpp.
  bool MatchMayHoldLineFeed() const;
  // Whether a match may be the empty string (true too where the walk of the program cannot
  // tell). Defined in RegWindowChecks.cpp, as is the next.
  bool MatchMayBeEmpty() const;
  // A literal every match holds, the longest the search hints know of (empty: none known).
  // Lines without it hold no match of a pattern whose matches hold no line feed.
  std::u16string_view RequiredLiteral() const;

  // ---- Matching ---------------------------------------------------------------------------

  // The start of the whole text the subjects belong to; line-start and word-start tests
  // never look before it. A null base, or one after the subject, counts as the subject.
  void SetMatchBase(const char16_t* base) { matchBase_ = base; }
  const char16_t* MatchBase() const { return matchBase_; }

  // Searches forward from subject (up to and including its terminating NUL).
  bool Exec(const char16_t* subject);
  // Searches for a match starting at subject + index or before it, down to subject.
  // An index past the subject's end counts as its end; a negative index finds nothing.
  bool ExecBackward(const char16_t* subject, std::ptrdiff_t index);

  // Results of the last successful search: group 0 is the whole match. Null where a group
  // did not take part or n is out of range.
  const char16_t* GroupStart(int n) const;
  const char16_t* GroupEnd(int n) const;
  // The text of group n; empty when it did not take part or n is above 99.
  std::u16string GroupText(int n) const;
  // Groups the compiled pattern has (the highest group number).
  int GroupCount() const { return groupCount_; }

  // ---- Errors -----------------------------------------------------------------------------

  // The last error the engine itself raised (codes 1, 2, 10, 11 and the abort codes 25-29).
  int ErrorCode() const { return errorCode_; }
  const std::u16string& ErrorText() const { return errorText_; }
  void ClearError();

  // ---- Interruption -----------------------------------------------------------------------

  // A flag another thread may set to stop the running search or ReplaceAll: the search then
  // fails with kRegInterrupted within a few thousand matcher steps. Null: no flag. The flag
  // must outlive its use; the engine only reads it. Filter engines share it.
  void SetCancelFlag(const std::atomic<bool>* flag);
  // Steps one search call may take before it fails with kRegStepLimit; 0 means no limit.
  void SetStepLimit(std::uint64_t steps) { stepLimit_ = steps; }
  // Steps the last search call took, as the step limit counts them.
  std::uint64_t StepsTaken() const { return stepsTaken_; }
  // Words the backtracking stack may grow to before a search fails with kRegBacktrackLimit.
  void SetBacktrackLimit(std::size_t words) { backtrackLimit_ = words; }
  // Whether searches of a pattern whose every match begins with one of a few literals look
  // for those literals first and attempt a match only where one begins (on by default). The
  // results are the same either way; off is for measuring and checking the prefilter.
  void SetLiteralPrefilter(bool on) { literalPrefilter_ = on; }
  // Whether a pattern that is one straight line (RegStraightLine.h) is attempted by its own loop
  // instead of the walk of the program (on by default). Results, errors and the steps charged
  // are the same either way; off is for measuring and checking the loop.
  void SetStraightLines(bool on) { straightLines_ = on; }

  // ---- Replacement templates --------------------------------------------------------------

  // Compiles a NUL-terminated template, replacing the previous one. Only a null text (10),
  // a program too big (11) or braces nested too deeply (29) fail; the engine then holds no
  // template, Expand gives nothing and ReplaceAll refuses to run.
  bool CompileTemplate(const char16_t* tmpl);
  bool CompileTemplate(const std::u16string& tmpl) { return CompileTemplate(tmpl.c_str()); }
  bool HasTemplate() const { return !template_.empty(); }
  // Whether the template's expansion of a match depends on that match alone and changes nothing
  // beside it: no counter, no line-joining mark. False without a template.
  bool TemplateStandsAlone() const;

  // The expansion of the sequence at node (a word index into the template program; 1 is the
  // whole template) for the current match. Node 0, or an index where no node starts, gives
  // the empty string.
  std::u16string Expand(int node);
  std::u16string ExpandTemplate() { return Expand(1); }
  // Line-joining marks set by \d and \b during the last expansions.
  bool DeleteAfter() const { return deleteAfter_; }
  bool DeleteBefore() const { return deleteBefore_; }
  void ClearDeleteFlags() { deleteAfter_ = deleteBefore_ = false; }

  // ---- Lookup tables (plain lists 1 to 10) ------------------------------------------------

  // Looks key up in table t (1..10; 0 names table 10, as in \T0{...}) in the current
  // direction and applies the table's filter templates.
  std::u16string LookUp(int table, std::u16string_view key);
  // Stores table t's filter texts and compiles the pattern into its filter engine.
  void SetFilter(int table, std::u16string pattern, std::u16string found,
                 std::u16string notFound);
  // Table insertion: adds the pair (side A, side B) to table t.
  void InsertPair(int table, std::u16string a, std::u16string b);
  void ClearTable(int table);
  // Table t (1..10, 0 = 10); null for any other number.
  const CLookupTable* Table(int table) const;
  // The application-wide direction setting: 0 maps side A to side B, 1 side B to side A.
  // The engine reads *setting at every lookup; null restores an internal 0.
  void SetDirectionSetting(const int* setting) { direction_ = setting ? setting : &ownDirection_; }
  int Direction() const { return *direction_; }

  // ---- Applying one rule to a whole text --------------------------------------------------

  // ReplaceAll(text, nullptr, pattern, tmpl) is the counting run: it checks the pattern
  // (CheckPattern, whose message the user sees) and returns the result's length without
  // its NUL, or kReplaceRejected / kReplaceAborted. ReplaceAll(text, out, ...) is the
  // writing run into a buffer of at least length + 1 units. Both runs compile afresh, so
  // counters start again. On kReplaceAborted out holds an empty string: keep the old text.
  std::int64_t ReplaceAll(const char16_t* text, char16_t* out, const char16_t* pattern,
                          const char16_t* tmpl);
  // The writing run with the buffer's size in code units: never writes past it.
  std::int64_t ReplaceAll(const char16_t* text, char16_t* out, std::size_t outSize,
                          const char16_t* pattern, const char16_t* tmpl);

  struct ReplaceResult {
    std::int64_t status = 0;    // the result's length, kReplaceRejected or kReplaceAborted
    std::u16string text;        // the new text; empty unless status >= 0
    std::int64_t replaced = 0;  // matches replaced
  };
  // Both runs in one: checks the pattern, then builds the new text in one pass. The text
  // ends at its first NUL, as every text of the engine does.
  ReplaceResult ReplaceAllText(const std::u16string& text, const std::u16string& pattern,
                               const std::u16string& tmpl);

  // ---- Inspection (dumps, tests) ----------------------------------------------------------

  const qmregex::Program& PatternProgram() const { return program_; }
  const qmregex::Program& TemplateProgram() const { return template_; }
  // Search hints: regstart (0 = none) and the word index and length of regmust (0 = none).
  char16_t RegStart() const { return regstart_; }
  int RegMust() const { return regmust_; }
  int RegMLen() const { return regmlen_; }
  // The literals every match begins with, when the pattern has such a set (else empty).
  const qmregex::LiteralPrefixScan& LiteralPrefixes() const { return literalPrefixes_; }
  // The pattern read as one straight line; empty (not Applies()) when it is none.
  const qmregex::StraightLine& PatternLine() const { return straightLine_; }

private:
  friend class CRegHandle;
  friend class RegMatcher;
  struct ReplaceSink;

  bool RaiseError(int code);
  bool CheckProgram(const char16_t* subject);
  void ComputeHints(unsigned topFlags);
  void BuildClassSets();
  void ChooseScanUnit(const char16_t* literal);
  void FindRunLiteral();
  void FindLiteralAlternatives();
  // Whether the simple operand node at operand matches the unit c (never NUL) in one step.
  bool OperandTakes(int operand, char16_t c) const;
  std::int64_t RunReplace(const char16_t* text, ReplaceSink& sink);
  void ExpandInto(int node, std::u16string& out);
  void MarkTemplateNodes();
  std::u16string ExpandFilterTemplate(int table, std::u16string_view tmpl,
                                      std::u16string_view value, bool found);
  int TableIndex(int table) const;

  std::u16string errorText_;
  int errorCode_ = qmregex::kRegOk;
  int compileError_ = qmregex::kRegOk;
  std::array<const char16_t*, kGroupSlots> startp_{};
  std::array<const char16_t*, kGroupSlots> endp_{};
  char16_t regstart_ = 0;
  int regmust_ = 0;
  int regmlen_ = 0;
  int groupCount_ = 0;
  qmregex::Program program_;
  qmregex::Program template_;
  std::vector<bool> templateNodes_;  // true at the word index of every template node
  std::atomic<std::int32_t> refCount_{0};  // extra CRegHandle owners; 0 means one
  const char16_t* matchBase_ = nullptr;
  bool deleteBefore_ = false;
  bool deleteAfter_ = false;
  std::array<CLookupTable, kTableCount> tables_;
  struct FilterTexts {
    std::u16string pattern, found, notFound;
  };
  std::array<FilterTexts, kTableCount> filterTexts_;
  std::array<std::unique_ptr<CRegEngine>, kTableCount> filters_;
  int ownDirection_ = 0;
  const int* direction_ = &ownDirection_;

  // Matcher settings and the compiled form of bracket lists (see RegMatcher.cpp).
  const std::atomic<bool>* cancel_ = nullptr;
  std::uint64_t stepLimit_ = 0;
  std::uint64_t stepsTaken_ = 0;
  std::vector<std::uint32_t> backtrack_;  // the matcher's stack, kept between searches
  qmregex::UnitSet firstUnits_;           // units a match can begin with; empty: any
  qmregex::LiteralPrefixScan literalPrefixes_;  // literals a match begins with; empty: none
  qmregex::FixedLead fixedLead_;          // the first units of every match; empty: unknown
  qmregex::StraightLine straightLine_;    // the pattern read as one line; empty: not one
  bool literalPrefilter_ = true;
  bool straightLines_ = true;
  bool lineAnchored_ = false;             // the single alternative starts with BOL
  bool leadingRun_ = false;               // ... or with an unbounded repetition
  int leadNode_ = 1 + qmregex::kHeaderWords;  // that repetition's node
  bool hasBackRefs_ = false;
  // The pattern is one literal or literals separated by | and nothing else: the word index of
  // each literal's string, in the order they are tried.
  std::vector<int> literalAlternatives_;
  int scanOffset_ = 0;                    // a rarer unit of the leading literal to scan for
  char16_t scanUnit_ = 0;                 // (offset 0: regstart itself)
  // A leading unbounded run followed by a literal whose first unit the run cannot take
  // (url-like \a+://): the literal's unit is scanned for and the run walked back from it.
  char16_t runLiteral_ = 0;
  int runOperand_ = 0;
  std::int32_t runMin_ = 0;
  std::vector<std::size_t> mustFailure_;  // the failure function of regmust's string
  std::size_t backtrackLimit_ = kDefaultBacktrackWords;
  // A bracket list in a form quick to test: a bitmap for ASCII, sorted units beyond it.
  struct ClassSet {
    std::uint64_t ascii[2] = {0, 0};
    std::vector<char16_t> others;
    bool Contains(char16_t u) const;
  };
  std::vector<ClassSet> classSets_;           // one per ANYOF/ANYBUT node
  std::vector<std::int32_t> classSetOfNode_;  // node word index -> classSets_ index, or -1
  // Node word index -> the map of the units one repetition of the node takes (ClassStepBits),
  // for ANY and the one-unit classes; null for every other node. A single ANY also takes a
  // line end, and a single \n a CR LF pair: the map holds what a repetition counts.
  std::vector<const std::uint64_t*> runBits_;
};
