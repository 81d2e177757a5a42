#pragma once
// The print preview of a table view (command 57609) and the keys a table view's keyboard filter
// acts on itself.
#include <Qt>

#include <functional>

class CVor_TableViewBase;
class QPrintPreviewDialog;
class QPrinter;
struct CPrintInfo;

// Every page of the view's table, the cover first when it has one, drawn through the print path
// (OnPreparePrinting, OnBeginPrinting, OnPrint, OnEndPrinting) into a preview window on the
// printer as set up; the page shown before comes back afterwards.
void Vor_PrintPreview(CVor_TableViewBase* view);
// Draws the pages of the print information's range on the printer through that path.
void Vor_PrintPages(CVor_TableViewBase* view, QPrinter* printer, CPrintInfo* info);
// How the preview window runs (exec by default); tests answer it. The window is made and its
// paint request connected by then.
std::function<int(QPrintPreviewDialog&)>& Vor_PrintPreviewRunner();

// The keys the table views' keyboard filter acts on itself (pages, moves, insert, delete, select
// all, copy, cut, paste, find, replace): a frame shortcut of the same key leaves them to the view
// that has the focus, so each acts once.
bool Vor_TableViewKeepsKey(int qtKey, Qt::KeyboardModifiers modifiers);
