/*
 * Fills the context's device description from a QPrinter and runs a document on it. The metrics
 * are taken at construction, so the context can be measured before printing, and again in
 * StartDoc, so that page settings changed in between count.
 */
#include "printdc.h"

#include "gditext.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

CPrinterDC::CPrinterDC(QPrinter* printer) : m_printer(printer)
{
    m_bPrinting = TRUE;
    if (m_printer)
        describePrinter();
}

CPrinterDC::~CPrinterDC()
{
    if (isOpen())
        EndDoc();
}

void CPrinterDC::describePrinter()
{
    Device d;
    const int dpi = m_printer->resolution();
    d.dpiX = d.dpiY = dpi;
    const QRect paper = m_printer->pageLayout().fullRectPixels(dpi);
    const QRect page = m_printer->pageLayout().paintRectPixels(dpi);
    d.physWidth = paper.width();
    d.physHeight = paper.height();
    d.width = page.width();
    d.height = page.height();
    // The printable area's corner relative to the sheet's corner, both in pixels at the same dpi.
    d.offsetX = page.left() - paper.left();
    d.offsetY = page.top() - paper.top();
    d.technology = DT_RASPRINTER;
    d.bitsPixel = 24;
    setDevice(d);
}

int CPrinterDC::StartDoc(LPCTSTR docName)
{
    if (!m_printer || isOpen())
        return 0;
    if (docName)
        m_printer->setDocName(gdiToQString(docName, -1));
    describePrinter();
    return beginDoc(m_printer);
}

int CPrinterDC::AbortDoc()
{
    if (!isOpen())
        return 0;
    m_printer->abort();
    closeDoc();
    return 1;
}
