#pragma once
// The printer back end of the device context: draws on a QPrinter in its device units (the
// printable area, as a Windows printer context does), with PHYSICALWIDTH/HEIGHT and
// PHYSICALOFFSETX/Y describing the paper. IsPrinting is TRUE.
#include "afxdc.h"
#include "backends.h"

class QPrinter;

class CPrinterDC : public CPagedDC
{
public:
    // The printer stays the caller's; its settings (page size, resolution, output file) are read
    // at StartDoc.
    explicit CPrinterDC(QPrinter* printer);
    ~CPrinterDC() override;
    int StartDoc(LPCTSTR docName) override;
    int AbortDoc() override;

private:
    void describePrinter();
    QPrinter* m_printer;
};
