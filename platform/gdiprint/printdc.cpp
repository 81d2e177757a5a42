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
    if (m_open)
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
    d.offsetX = page.left() - paper.left();
    d.offsetY = page.top() - paper.top();
    d.technology = DT_RASPRINTER;
    d.bitsPixel = 24;
    setDevice(d);
}

int CPrinterDC::StartDoc(LPCTSTR docName)
{
    if (!m_printer || m_open)
        return 0;
    if (docName)
        m_printer->setDocName(gdiToQString(docName, -1));
    describePrinter();
    auto* p = new QPainter();
    if (!p->begin(m_printer)) {
        delete p;
        return 0;
    }
    attachPainter(p, true);
    m_open = true;
    m_pages = 0;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_open)
        return 0;
    if (m_pages > 0 && !m_printer->newPage())
        return 0;
    ++m_pages;
    return 1;
}

int CPrinterDC::EndPage()
{
    return m_open ? 1 : 0;
}

int CPrinterDC::EndDoc()
{
    if (!m_open)
        return 0;
    detachPainter();
    m_open = false;
    return 1;
}

int CPrinterDC::AbortDoc()
{
    if (!m_open)
        return 0;
    m_printer->abort();
    detachPainter();
    m_open = false;
    return 1;
}
