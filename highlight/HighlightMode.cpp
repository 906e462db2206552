/*
 * Copies one highlight definition into a document's colour store and switches the document's mode.
 * LoadDefinitionIntoStore clears the store and refills it while holding the store's lock.
 * SetHighlightMode calls it only when the mode id differs, and records the new id afterwards.
 */
#include "highlight/HighlightMode.h"

#include <memory>
#include <mutex>

#include "core/ColorString.h"
#include "core/ScribewrenDoc.h"

static_assert(kKeywordBucketCount == 113, "KeywordBucket hashes into 113 buckets");

void LoadDefinitionIntoStore(CColorString& store, const HighlightDefinition& d) {
  std::lock_guard<CThreadLock> guard(store);
  store.ClearHighlightDefinition();
  for (const CCommentInfo& c : d.comments) {
    store.comments.push_back(std::make_unique<CCommentInfo>(c));
    // Only a comment rule that is not a line comment sets hasComments here, so a definition with
    // line comments alone leaves it as ClearHighlightDefinition left it.
    if (!IsLineComment(c)) store.hasComments = true;
  }
  for (const CQuoteInfo& q : d.quotes) store.quotes.push_back(std::make_unique<CQuoteInfo>(q));
  for (const CKeywordInfo& k : d.keywords)
    store.keywordBuckets[static_cast<size_t>(KeywordBucket(k.word))].push_back(std::make_unique<CKeywordInfo>(k));
}

bool SetHighlightMode(CScribewrenDoc& doc, const HighlightDefinition& d) {
  if (d.id == doc.highlightMode) return false;
  LoadDefinitionIntoStore(doc.text, d);
  doc.highlightMode = d.id;
  return true;
}
