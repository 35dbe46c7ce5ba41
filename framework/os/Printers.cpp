/*
 * Runs one print job at a time, to a print queue or a PDF file, and hands out a canvas to draw on.
 * BeginDoc opens the painter through the canvas, NewPage advances the page, and EndDoc or Abort
 * closes the painter again. The printing flag ties these together: it lets the canvas create a
 * painter, and it blocks changes of page setup and output file during a job.
 */
#include "framework/os/Printers.h"
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

// A canvas whose painter exists only during a job; release closes that painter, which ends
// painting on the printer.
class TPrinter::TPrinterCanvas : public TCanvas
{
public:
    explicit TPrinterCanvas(TPrinter *owner) : owner_(owner) {}
    void release() { FreeHandle(); }

protected:
    QPainter *CreatePainter() override
    {
        // Without a job there is nothing to paint on, so the canvas gets no painter and no job is
        // started by accident.
        if (!owner_->printing_)
            return nullptr;
        return new QPainter(owner_->printer_.get());
    }

private:
    TPrinter *owner_;
};

// The canvas is declared after the printer and so is destroyed before it; a painter must not
// outlive the device it paints on.
TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), canvas_(std::make_unique<TPrinterCanvas>(this))
{
    // Puts the origin at the corner of the printable area, which matches what PageWidth and
    // PageHeight measure.
    printer_->setFullPage(false);
}

TPrinter::~TPrinter()
{
    if (printing_)
        Abort();
}

void TPrinter::checkIdle(const char *what) const
{
    if (printing_)
        throw EPrinter(QStringLiteral("Cannot change the %1 while printing").arg(QLatin1String(what)));
}

void TPrinter::BeginDoc()
{
    if (printing_)
        throw EPrinter(QStringLiteral("Printing in progress"));
    // Only a native job needs a printer; PDF output works without one.
    if (printer_->outputFormat() == QPrinter::NativeFormat && printer_->printerName().isEmpty())
        throw EPrinter(QStringLiteral("There is no default printer currently selected"));
    printer_->setDocName(title_);
    // Must be set before the canvas is asked for its painter, because CreatePainter returns null
    // while it is false.
    printing_ = true;
    aborted_ = false;
    pageNumber_ = 1;
    QPainter *p = canvas_->Painter();
    // A failed start undoes the job state, so that BeginDoc can be tried again and the page setup
    // is not left locked.
    if (!p || !p->isActive()) {
        canvas_->release();
        printing_ = false;
        pageNumber_ = 0;
        throw EPrinter(QStringLiteral("Printer \"%1\" cannot start the print job").arg(
            printer_->outputFileName().isEmpty() ? printer_->printerName() : printer_->outputFileName()));
    }
    // Fonts must follow the device resolution to keep their size on paper: 12 points at 600 dots
    // per inch are 12 * 600 / 72 = 100 pixels.
    canvas_->Font()->SetPixelsPerInch(printer_->logicalDpiY());
}

void TPrinter::EndDoc()
{
    if (!printing_)
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    // Closing the painter completes the job. The page number is left alone, so it still tells how
    // many pages were started.
    canvas_->release();
    printing_ = false;
    canvas_->Font()->SetPixelsPerInch(96);
}

void TPrinter::NewPage()
{
    if (!printing_)
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    if (!printer_->newPage())
        throw EPrinter(QStringLiteral("The printer could not start a new page"));
    ++pageNumber_;
}

void TPrinter::Abort()
{
    if (!printing_)
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    // The abort has to come while the painter is still open, since closing it would finish the job
    // normally.
    const bool dropped = printer_->abort();
    canvas_->release();
    printing_ = false;
    aborted_ = true;
    // A file job cannot be called back once painting ends; what it wrote is removed instead.
    if (!dropped && printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
        QFile::remove(printer_->outputFileName());
    canvas_->Font()->SetPixelsPerInch(96);
}

TCanvas *TPrinter::Canvas() { return canvas_.get(); }

int TPrinter::PageWidth() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).width(); }
int TPrinter::PageHeight() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).height(); }

TPrinterOrientation TPrinter::Orientation() const
{
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation v)
{
    // Setting the present orientation again is allowed even during a job, because this return
    // comes before the idle check.
    if (v == Orientation())
        return;
    checkIdle("orientation");
    printer_->setPageOrientation(v == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

namespace {
// Used in both directions, by PaperSize and SetPaperSize, so a new paper needs only one entry
// here. A page size outside the table reads as 0.
const std::pair<int, QPageSize::PageSizeId> kPapers[] = {
    {DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal}, {DMPAPER_A3, QPageSize::A3},
    {DMPAPER_A4, QPageSize::A4}, {DMPAPER_A5, QPageSize::A5},
};
} // namespace

int TPrinter::PaperSize() const
{
    const QPageSize::PageSizeId id = printer_->pageLayout().pageSize().id();
    for (const auto &[dm, q] : kPapers)
        if (q == id)
            return dm;
    return 0;
}

void TPrinter::SetPaperSize(int DmPaper)
{
    checkIdle("paper size");
    for (const auto &[dm, q] : kPapers)
        if (dm == DmPaper) {
            printer_->setPageSize(QPageSize(q));
            return;
        }
    throw EPrinter(QStringLiteral("Paper size %1 is not supported").arg(DmPaper));
}

int TPrinter::XDPI() const { return printer_->logicalDpiX(); }
int TPrinter::YDPI() const { return printer_->logicalDpiY(); }

void TPrinter::SetOutputFileName(const QString &FileName)
{
    checkIdle("output file");
    // An empty name goes back to the native printer. The PDF format is set explicitly, so the file
    // name need not end in ".pdf".
    printer_->setOutputFormat(FileName.isEmpty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
    printer_->setOutputFileName(FileName);
}

QString TPrinter::OutputFileName() const { return printer_->outputFileName(); }

TPrinter *Printer()
{
    // Created on the first call, which must come after the Qt application object exists.
    static TPrinter instance;
    return &instance;
}
