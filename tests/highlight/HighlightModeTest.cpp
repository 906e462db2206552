// Switching a document's mode: the store's own copy of the definition.

#include <gtest/gtest.h>

#include "core/ScribewrenDoc.h"
#include "highlight/HighlightDefinitions.h"
#include "highlight/HighlightMode.h"

namespace {

size_t KeywordCount(const CColorString& s) {
  size_t n = 0;
  for (const auto& bucket : s.keywordBuckets) n += bucket.size();
  return n;
}

TEST(HighlightMode, SwitchingCopiesTheDefinitionIntoTheStore) {
  HighlightDefinitions defs;
  defs.LoadFromText(
      u"--C\n%C, /*, */\n%C, //, \\n\n%Q, \", \"\nwhile\nfor\nint, 1, 2, 3\n--\n"
      u"--SH\n%C, #, \\n\necho\n--\n");
  CScribewrenDoc doc(0);
  EXPECT_TRUE(SetHighlightMode(doc, defs.Definition(1)));
  EXPECT_EQ(doc.highlightMode, 1);
  EXPECT_EQ(doc.text.comments.size(), 2u);
  EXPECT_EQ(doc.text.quotes.size(), 1u);
  EXPECT_TRUE(doc.text.hasComments);
  EXPECT_EQ(KeywordCount(doc.text), 3u);
  // Every keyword sits in the bucket of the sum of its code units.
  const int whileBucket = (u'w' + u'h' + u'i' + u'l' + u'e') % 113;
  ASSERT_EQ(doc.text.keywordBuckets[static_cast<size_t>(whileBucket)].size(), 1u);
  EXPECT_EQ(doc.text.keywordBuckets[static_cast<size_t>(whileBucket)][0]->word, u"while");
  const int intBucket = KeywordBucket(u"int");
  ASSERT_EQ(doc.text.keywordBuckets[static_cast<size_t>(intBucket)].size(), 1u);
  EXPECT_EQ(doc.text.keywordBuckets[static_cast<size_t>(intBucket)][0]->color, 0x030201u);

  // The same mode again changes nothing, even when the store was emptied meanwhile.
  doc.text.ClearHighlightDefinition();
  EXPECT_FALSE(SetHighlightMode(doc, defs.Definition(1)));
  EXPECT_EQ(KeywordCount(doc.text), 0u);

  // Another mode replaces every entry; line comments alone are no block comments.
  EXPECT_TRUE(SetHighlightMode(doc, defs.Definition(3)));
  EXPECT_EQ(doc.highlightMode, 3);
  EXPECT_EQ(doc.text.comments.size(), 1u);
  EXPECT_TRUE(doc.text.quotes.empty());
  EXPECT_FALSE(doc.text.hasComments);
  EXPECT_EQ(KeywordCount(doc.text), 1u);

  // A mode the file does not define can still be chosen; it colours nothing.
  EXPECT_TRUE(SetHighlightMode(doc, defs.Definition(6)));
  EXPECT_EQ(doc.highlightMode, 6);
  EXPECT_TRUE(doc.text.comments.empty());
  EXPECT_EQ(KeywordCount(doc.text), 0u);
}

TEST(HighlightMode, ManyKeywordsInOneBucket) {
  // Words with the same sum of code units share a bucket; each is still found by itself.
  HighlightDefinition d;
  d.id = 2;
  d.keywords = {{u"ab", 1}, {u"ba", 2}, {u"ab", 3}};
  CScribewrenDoc doc(0);
  ASSERT_TRUE(SetHighlightMode(doc, d));
  const auto& bucket = doc.text.keywordBuckets[static_cast<size_t>(KeywordBucket(u"ab"))];
  ASSERT_EQ(bucket.size(), 3u);
  EXPECT_EQ(bucket[1]->word, u"ba");
}

}  // namespace
