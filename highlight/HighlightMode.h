#pragma once
// A document's highlight mode: the store keeps its own copy of the mode's entries, keywords
// sorted into the 113 buckets, so that colouring never reaches back to the definitions.

#include "highlight/HighlightDefinition.h"

class CColorString;
class CScribewrenDoc;

// Replaces the store's definition with copies of d's entries.
void LoadDefinitionIntoStore(CColorString& store, const HighlightDefinition& d);

// Makes d the document's mode. False, with nothing changed, when the document is already in
// that mode. The caller then makes every view of the document colour afresh
// (CScribewrenView::OnHighlightModeChanged).
bool SetHighlightMode(CScribewrenDoc& doc, const HighlightDefinition& d);
