#pragma once
// Printing a document: its text in the view's font, tabs at the view's stops, long lines
// wrapped at the page width, as many pages as the text needs.

#include <QFont>
#include <QString>

class QPagedPaintDevice;

// Prints `text` on `device`.
void PrintText(const QString& text, const QFont& font, int tabSize, QPagedPaintDevice* device);
