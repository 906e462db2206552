/*
 * Renders a compiled pattern or template program as readable text, one line per node. Both dumpers
 * first check the magic word in word 0, then walk the words from index 1. Each node is stepped
 * over by its header plus the payload its opcode carries. The walk stops when fewer than a
 * header's words remain, or at an opcode the name table does not know. Quote and Line are shared
 * helpers that format the payloads and the lines.
 */
#include "regex/RegDump.h"

#include <cstdio>

namespace qmregex {
namespace {

// A null result for an opcode outside the pattern set makes DumpPattern end its output with a "bad
// opcode" line.
const char* PatternOpName(unsigned op) {
  switch (op) {
    case END: return "END";
    case BOL: return "BOL";
    case EOL: return "EOL";
    case ANY: return "ANY";
    case ANYOF: return "ANYOF";
    case ANYBUT: return "ANYBUT";
    case BRANCH: return "BRANCH";
    case BACK: return "BACK";
    case EXACTLY: return "EXACTLY";
    case NOTHING: return "NOTHING";
    case STAR: return "STAR";
    case PLUS: return "PLUS";
    case BOW: return "BOW";
    case EOW: return "EOW";
    case CLASS: return "CLASS";
    case BRACE: return "BRACE";
    case LAZYBRACE: return "LAZYBRACE";
    case OPEN: return "OPEN";
    case CLOSE: return "CLOSE";
    default: return nullptr;
  }
}

const char* TemplateOpName(unsigned op) {
  switch (op) {
    case T_END: return "END";
    case T_GROUP: return "GROUP";
    case T_LOOKUP: return "LOOKUP";
    case T_MODIFY: return "MODIFY";
    case T_COUNTER: return "COUNTER";
    case T_SEQUENCE: return "SEQUENCE";
    case T_TEXT: return "TEXT";
    case T_NOTHING: return "NOTHING";
    default: return nullptr;
  }
}

// A quoted string: printable ASCII as is, \t \r \n, everything else as \uXXXX.
std::string Quote(const Word* s, int& words) {
  std::string out = "\"";
  // On return, words holds the string's length plus its NUL, so the caller can add it to the
  // node's extent; an empty string gives 1.
  words = 0;
  for (; s[words] != 0; ++words) {
    const unsigned c = s[words];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    }
  }
  ++words;  // the NUL
  return out + "\"";
}

std::string Line(int n, const char* name, const std::string& rest, int next) {
  char head[32];
  // A node at word 12 named EXACTLY, with text ab and next 20, gives "  12: EXACTLY "ab" -> 20".
  // The text part is left out when rest is empty, and the arrow when next is 0.
  std::snprintf(head, sizeof head, "%4d: ", n);
  std::string line = head;
  line += name;
  if (!rest.empty()) line += " " + rest;
  if (next != 0) line += " -> " + std::to_string(next);
  return line + "\n";
}

}  // namespace

std::string DumpPattern(const Program& program) {
  if (program.empty()) return "(no program)\n";
  if (program[0] != kMagic) return "(no magic word)\n";
  std::string out;
  const Word* p = program.data();
  const int size = static_cast<int>(program.size());
  for (int n = 1; n + kHeaderWords <= size;) {
    const unsigned op = p[n];
    const char* name = PatternOpName(op);
    // The text built so far is kept; the walk cannot go on because an unknown node's extent cannot
    // be known.
    if (name == nullptr) return out + "(bad opcode " + std::to_string(op) + ")\n";
    std::string rest;
    int extent = kHeaderWords;
    if (op == ANYOF || op == ANYBUT || op == EXACTLY) {
      int words = 0;
      rest = Quote(p + n + kHeaderWords, words);
      extent += words;
    } else if (op == BRACE || op == LAZYBRACE) {
      // The minimum record comes first after the header, then the maximum, because the compiler
      // inserts max before min at the same place. An unbounded a{2,} shows its maximum as
      // 2147483647.
      rest = "{" + std::to_string(ValueAt(p, n + kHeaderWords)) + "," +
             std::to_string(ValueAt(p, n + kHeaderWords + kValueWords)) + "}";
      extent += 2 * kValueWords;
    } else if (op == OPEN || op == CLOSE || op == CLASS) {
      // The third header word holds the group number or the class id.
      rest = std::to_string(p[n + 2]);
    }
    out += Line(n, name, rest, NextNode(p, n));
    n += extent;
  }
  return out;
}

std::string DumpTemplate(const Program& program) {
  if (program.empty()) return "(no program)\n";
  if (program[0] != kMagic) return "(no magic word)\n";
  std::string out;
  const Word* p = program.data();
  const int size = static_cast<int>(program.size());
  for (int n = 1; n + kHeaderWords <= size;) {
    const unsigned op = p[n];
    const char* name = TemplateOpName(op);
    if (name == nullptr) return out + "(bad opcode " + std::to_string(op) + ")\n";
    std::string rest;
    int extent = kHeaderWords;
    if (op == T_TEXT) {
      int words = 0;
      rest = Quote(p + n + kHeaderWords, words);
      extent += words;
    } else if (op == T_COUNTER) {
      int words = 0;
      // The format string starts two value records after the header. The word right after the
      // header prints after #, and the word after that prints as the start. The step is read one
      // word past the format's NUL.
      const int format = n + kHeaderWords + 2 * kValueWords;
      rest = "#" + std::to_string(p[n + kHeaderWords]) + " start " +
             std::to_string(ValueAt(p, n + kHeaderWords + 1)) + " format " +
             Quote(p + format, words);
      rest += " step " + std::to_string(ValueAt(p, format + words + 1));
      extent += 3 * kValueWords + words;
    } else if (op == T_GROUP || op == T_LOOKUP || op == T_MODIFY) {
      rest = std::to_string(p[n + 2]);
    }
    out += Line(n, name, rest, NextNode(p, n));
    n += extent;
  }
  return out;
}

}  // namespace qmregex
