#pragma once
// The patterns of the regular-expression benchmark, each in the engine's own syntax and in the
// Perl-style syntax the peers share (PCRE2, Oniguruma's Ruby syntax, ICU, Boost and ECMAScript
// for std::regex), written to find exactly the same matches on the benchmark text.
//
// Translation notes: \d is ASCII digits only, \a ASCII letters, \K katakana U+30A1-U+30FE,
// \c ideographs U+3447-U+9FA5, \j kana U+3041-U+30FE; {-m,n} is the lazy {m,n}?. A repeated
// "." never crosses a line end, like the peers' "." (the text has only LF line ends). The
// peers compile every pattern in multi-line mode, where ^ and $ are line anchors as here.

#include <array>

namespace qmbench {

struct BenchPattern {
  const char* name;
  const char16_t* ours;
  const char16_t* peer;
  // Begins with a literal or carries a required literal: the engine's search hints apply,
  // and it is expected to beat even the JIT-compiled peer there.
  bool literal;
};

// clang-format off
inline constexpr std::array<BenchPattern, 14> kBenchPatterns = {{
  // name            ours                         peers                              literal
  // a frequent katakana word: the first-unit scan stops often
  {"literal-word",   u"データ",                   u"データ",                          true},
  // a rare word led by a rare code unit: nearly all time is the first-unit scan
  {"rare-ascii",     u"Quokka",                   u"Quokka",                          true},
  // a rare phrase led by the commonest code unit of Japanese text
  {"rare-kana",      u"の秘密基地",               u"の秘密基地",                      true},
  // five alternatives with no common first unit: an attempt at every position
  {"alternation",    u"東京|大阪|京都|名古屋|Tokyo", u"東京|大阪|京都|名古屋|Tokyo",   false},
  // English words led by the commonest ASCII letters: the literals are looked for two units
  // at a time, the attempt runs only where one begins
  {"ascii-alt",      u"the|server|support|team|second", u"the|server|support|team|second", false},
  // a class run, many short matches
  {"digits",         u"\\d+",                     u"[0-9]+",                          false},
  // ASCII words: a bracket-like class over the ASCII parts
  {"ascii-words",    u"\\a+",                     u"[A-Za-z]+",                       false},
  // a line anchor tested at every position, then a class run and a literal
  {"line-numbered",  u"^\\d+\\.",                 u"^[0-9]+\\.",                      false},
  // katakana runs: a range class beyond ASCII
  {"katakana",       u"\\K+",                     u"[\u30A1-\u30FE]+",                false},
  // ideograph runs: a wide range class, the most frequent kind of run in the text
  {"kanji",          u"\\c+",                     u"[\u3447-\u9FA5]+",                false},
  // a group and a back-reference tried at every kana (いろいろ, ドキドキ)
  {"backref",        u"(\\j\\j)\\1",              u"([\u3041-\u30FE]{2})\\1",         false},
  // a lazy counted repetition between literal brackets, failing on long quotations
  {"lazy-quote",     u"「.{-1,40}」",             u"「.{1,40}?」",                    true},
  // a required inner literal "://" after a class run (URL-like words)
  {"url",            u"[a-z]+://[a-zA-Z0-9./_-]+", u"[a-z]+://[a-zA-Z0-9./_-]+",     true},
  // required inner literals between digit runs (dates)
  {"date",           u"\\d+年\\d+月\\d+日",       u"[0-9]+年[0-9]+月[0-9]+日",        true},
}};
// clang-format on

// ReplaceAll against pcre2_substitute: one rule in both syntaxes; the outputs must be equal.
struct BenchReplace {
  const char* name;
  const char16_t* ours;
  const char16_t* oursTemplate;
  const char16_t* peer;
  const char16_t* peerTemplate;
};

// clang-format off
inline constexpr std::array<BenchReplace, 3> kBenchReplaces = {{
  // a literal replaced by a literal
  {"literal",  u"東京",                    u"Tokyo",       u"東京",                       u"Tokyo"},
  // three groups reordered: the template expands groups for every match
  {"date-iso", u"(\\d+)年(\\d+)月(\\d+)日", u"\\1-\\2-\\3", u"([0-9]+)年([0-9]+)月([0-9]+)日", u"$1-$2-$3"},
  // the whole match wrapped: many matches, each copied
  {"katakana", u"\\K+",                    u"[\\0]",       u"[\u30A1-\u30FE]+",           u"[$0]"},
}};
// clang-format on

}  // namespace qmbench
