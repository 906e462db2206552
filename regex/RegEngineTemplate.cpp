// CRegEngine: compiling replacement templates, expanding them for a match, and the lookup
// tables of the plain lists with their filter templates.
// Tests: tests/regex/TemplateTest.cpp, tests/regex/LookupTest.cpp.

#include "regex/RegEngine.h"

#include "regex/CounterFormat.h"
#include "regex/ReplaceCompiler.h"
#include "regex/ReplaceValidator.h"

using namespace qmregex;

// Both programs are cleared first, so any failure leaves the engine with no template. The
// validator's word count sizes the program exactly, and the compiler fills it in. The magic word
// at index 0 is what ExpandInto checks before walking. A compiler failure is reported as
// kRegTooBig whatever its cause.
bool CRegEngine::CompileTemplate(const char16_t* tmpl) {
  template_.clear();
  templateNodes_.clear();
  if (tmpl == nullptr) return RaiseError(kRegNullArgument);
  CReplaceValidator validator;
  if (!validator.RunTemplate(tmpl)) return RaiseError(validator.ErrorCode());
  if (validator.WordCount() >= kMaxProgramWords) return RaiseError(kRegTooBig);
  Program program(static_cast<std::size_t>(validator.WordCount()), 0);
  program[0] = kMagic;
  CReplaceCompiler compiler(program.data(), static_cast<int>(program.size()));
  if (!compiler.RunTemplate(tmpl)) return RaiseError(kRegTooBig);
  template_ = std::move(program);
  MarkTemplateNodes();
  return true;
}

// MarkTemplateNodes - notes where the template's nodes start, so that Expand can refuse a
// node index that points anywhere else.
void CRegEngine::MarkTemplateNodes() {
  const Word* p = template_.data();
  const int size = static_cast<int>(template_.size());
  templateNodes_.assign(template_.size(), false);
  // Nodes are walked by their extent, and the walk stops once fewer than a header's words remain.
  // A T_TEXT node spans the header plus its string and NUL; "ab" adds 3. A T_COUNTER node spans
  // the header plus three value pairs plus its format and NUL. Every other node is the header
  // alone.
  for (int n = 1; n + kHeaderWords <= size;) {
    templateNodes_[static_cast<std::size_t>(n)] = true;
    int extent = kHeaderWords;
    if (p[n] == T_TEXT) {
      extent += static_cast<int>(std::char_traits<char16_t>::length(StringAt(p, n + kHeaderWords))) + 1;
    } else if (p[n] == T_COUNTER) {
      const std::int32_t length = ValueAt(p, n + kHeaderWords + kValueWords + 1);
      extent += 3 * kValueWords + length + 1;
    }
    n += extent;
  }
}

// Only an index that MarkTemplateNodes marked as a node start is expanded, so 0, a negative index
// or a mid-node index gives an empty string.
std::u16string CRegEngine::Expand(int node) {
  std::u16string out;
  if (node > 0 && static_cast<std::size_t>(node) < templateNodes_.size() &&
      templateNodes_[static_cast<std::size_t>(node)]) {
    ExpandInto(node, out);
  }
  return out;
}

// ExpandInto - appends the expansion of the chain at node. Recursion follows the nesting of
// braces, which the template compiler bounds.
void CRegEngine::ExpandInto(int node, std::u16string& out) {
  const int size = static_cast<int>(template_.size());
  if (size == 0 || template_[0] != kMagic) return;
  Word* p = template_.data();
  // Follows NextNode until it reaches 0 or T_END. A T_END return ends only this level: a nested
  // T_SEQUENCE's chain stops there, and the caller goes on with its own next node.
  for (int n = node; n > 0 && n + kHeaderWords <= size;) {
    const unsigned op = p[n];
    const unsigned arg = p[n + 2];
    switch (op) {
      case T_END:
        return;
      case T_SEQUENCE:
        ExpandInto(n + kHeaderWords, out);
        break;
      case T_TEXT:
        out += StringAt(p, n + kHeaderWords);
        break;
      case T_GROUP:
        // The slot index is bounded by kGroupSlots. A group that is unset or empty appends
        // nothing.
        if (arg < static_cast<unsigned>(kGroupSlots)) {
          const char16_t* s = startp_[arg];
          const char16_t* e = endp_[arg];
          if (s != nullptr && e != nullptr && e > s) out.append(s, static_cast<std::size_t>(e - s));
        }
        break;
      case T_LOOKUP: {
        std::u16string key;
        // The key is the nested chain's expansion, built in its own string so that it is not mixed
        // into out.
        ExpandInto(n + kHeaderWords, key);
        out += LookUp(static_cast<int>(arg), key);
        break;
      }
      case T_MODIFY:
        // Only the units the nested chain appended (from onward) are changed, and only ASCII
        // letters; upper-casing "äbc" gives "äBC". The delete marks append no text: they only set
        // flags for the caller to read.
        if (arg == kModifyUpper || arg == kModifyLower) {
          const std::size_t from = out.size();
          ExpandInto(n + kHeaderWords, out);
          for (std::size_t i = from; i < out.size(); ++i) {
            char16_t& c = out[i];
            if (arg == kModifyUpper && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            if (arg == kModifyLower && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
          }
        } else if (arg == kModifyDeleteAfter) {
          deleteAfter_ = true;
        } else if (arg == kModifyDeleteBefore) {
          deleteBefore_ = true;
        }
        break;
      case T_COUNTER: {
        // [header][ordinal, value][0, format length][format, NUL][0, step]
        const int valueWord = n + kHeaderWords + 1;
        const std::int32_t value = ValueAt(p, valueWord);
        const std::int32_t length = ValueAt(p, n + kHeaderWords + kValueWords + 1);
        const int formatWord = n + kHeaderWords + 2 * kValueWords;
        // A format whose stated length runs past the program ends this level without appending
        // anything.
        if (length < 0 || formatWord + length + 1 + kValueWords > size) return;
        const std::int32_t step = ValueAt(p, formatWord + length + 2);
        // The current value is formatted first, and then value plus step is written back into the
        // template program. The next expansion therefore shows the next value, until the template
        // is compiled again. With value 2147483647 and step 1, the stored value becomes
        // -2147483648.
        out += FormatCounter(std::u16string_view(StringAt(p, formatWord), static_cast<std::size_t>(length)), value);
        // The counter wraps around at the ends of the 32-bit range instead of overflowing.
        StoreValue(p, valueWord, static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                                           static_cast<std::uint32_t>(step)));
        break;
      }
      default:  // NOTHING
        break;
    }
    n = NextNode(p, n);
  }
}

// ---- Lookup tables --------------------------------------------------------------------------

int CRegEngine::TableIndex(int table) const {
  // Maps 1..10 to 0..9 and 0 to 9; any other number gives -1, which every caller treats as "no
  // table".
  if (table == 0) return kTableCount - 1;  // \T0 names the tenth list, as key 0 does
  if (table >= 1 && table <= kTableCount) return table - 1;
  return -1;
}

const CLookupTable* CRegEngine::Table(int table) const {
  const int i = TableIndex(table);
  return i < 0 ? nullptr : &tables_[static_cast<std::size_t>(i)];
}

void CRegEngine::InsertPair(int table, std::u16string a, std::u16string b) {
  const int i = TableIndex(table);
  if (i >= 0) tables_[static_cast<std::size_t>(i)].Insert(std::move(a), std::move(b));
}

void CRegEngine::ClearTable(int table) {
  const int i = TableIndex(table);
  if (i >= 0) tables_[static_cast<std::size_t>(i)].Clear();
}

void CRegEngine::SetFilter(int table, std::u16string pattern, std::u16string found,
                           std::u16string notFound) {
  const int i = TableIndex(table);
  if (i < 0) return;
  const auto index = static_cast<std::size_t>(i);
  auto& filter = filters_[index];
  // The filter engine is created on first use and takes the current cancel flag; SetCancelFlag
  // passes later flags on. A failed Compile is not checked here: the filter then holds no program
  // and its Exec fails.
  if (!filter) {
    filter = std::make_unique<CRegEngine>();
    filter->SetCancelFlag(cancel_);
  }
  filter->Compile(pattern.c_str());
  filterTexts_[index] = {std::move(pattern), std::move(found), std::move(notFound)};
}

std::u16string CRegEngine::LookUp(int table, std::u16string_view key) {
  const int i = TableIndex(table);
  if (i < 0) return {};
  const auto index = static_cast<std::size_t>(i);
  // The direction is read afresh at every lookup, so a change to the shared setting takes effect
  // at once.
  const bool reverse = *direction_ != 0;
  const CMaterialSet* pair =
      tables_[index].Find(reverse ? CLookupTable::kSideB : CLookupTable::kSideA, key);
  const FilterTexts& filter = filterTexts_[index];
  // A found pair goes through the found template only when both a pattern and a found template
  // exist; otherwise the pair's other side is returned as it is. A missing key falls through to
  // the not-found template, which applies whenever it is non-empty, even without a pattern.
  if (!filter.pattern.empty() && !filter.found.empty()) {
    if (pair != nullptr) {
      return ExpandFilterTemplate(i, filter.found, reverse ? pair->sideA : pair->sideB, true);
    }
  } else if (pair != nullptr) {
    return reverse ? pair->sideA : pair->sideB;
  }
  if (!filter.notFound.empty()) return ExpandFilterTemplate(i, filter.notFound, key, false);
  return {};
}

// ExpandFilterTemplate - the found-template (with the value, and the groups of the filter
// pattern matched against it) or the not-found-template (with the key).
std::u16string CRegEngine::ExpandFilterTemplate(int table, std::u16string_view tmpl,
                                                std::u16string_view value, bool found) {
  std::u16string out;
  std::u16string subject;
  bool matched = false;
  bool ran = false;
  CRegEngine* filter = filters_[static_cast<std::size_t>(table)].get();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    const char16_t c = tmpl[i];
    if (c == u'&') {
      out += value;
      continue;
    }
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (i + 1 >= tmpl.size()) {
      out += u'\\';
      break;
    }
    // In this escape set, \N is LF, \r is CR and \n is CR LF; any other escaped unit stands for
    // itself, and & inserts the value.
    const char16_t e = tmpl[++i];
    if (e >= u'0' && e <= u'9') {
      // The not-found template has no filter groups, so a digit is copied as it is.
      if (!found) {
        out += e;
        continue;
      }
      // The filter runs at most once, at the first digit escape. It runs against a copy of value
      // set as its match base, so its group pointers stay valid until the function returns and its
      // line-start tests never look before the copy.
      if (!ran) {
        ran = true;
        subject.assign(value);
        if (filter != nullptr) {
          filter->SetMatchBase(subject.c_str());
          matched = filter->Exec(subject.c_str());
        }
      }
      // matched stays false when there is no filter engine, so filter is dereferenced only after a
      // run.
      if (matched) out += filter->GroupText(e - u'0');
    } else if (e == u'N') {
      out += u'\n';
    } else if (e == u'r') {
      out += u'\r';
    } else if (e == u'n') {
      out += u"\r\n";
    } else {
      out += e;
    }
  }
  return out;
}
