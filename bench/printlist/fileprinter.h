#pragma once
// A printer that prints into a PDF file, as the program's printers do: whole pages through
// the registered page writer, into the document that a print to a file leaves and that a
// CUPS queue is sent (its spool file holds the same bytes). Its page set-up is 600 dots
// per inch with 4.2 mm unprintable borders.
#include "report/base/paper.h"
#include "report/print/printers.h"
#include "report/print/printservice.h"

#include <QPrinter>

#include <algorithm>
#include <memory>

namespace orv::bench {

using namespace orv::report;

constexpr int kDpi = 600;
constexpr double kBorder = 4.2; // millimetres

class PdfFilePrinter : public PrinterService {
public:
    QStringList Printers() override { return {QStringLiteral("PDF")}; }
    QString DefaultPrinter() override { return QStringLiteral("PDF"); }
    QString Location(const QString&) override { return {}; }
    std::optional<DeviceMode> DefaultMode(const QString&) override { return DeviceMode{}; }
    QList<NumberedName> Papers(const QString&) override { return {{9, QStringLiteral("A4")}}; }
    QList<NumberedName> Bins(const QString&) override { return {}; }
    std::optional<DeviceCaps> Measure(const QString&, const DeviceMode& Mode) override
    {
        double w = 210, h = 297;
        frxPaperDimensions(Mode.PaperSize, w, h);
        if (Mode.Orientation == DeviceMode::Landscape)
            std::swap(w, h);
        const double px = kDpi / 25.4;
        DeviceCaps caps;
        caps.DpiX = caps.DpiY = kDpi;
        caps.PhysicalWidth = w * px;
        caps.PhysicalHeight = h * px;
        caps.OffsetX = caps.OffsetY = kBorder * px;
        caps.HorzRes = (w - 2 * kBorder) * px;
        caps.VertRes = (h - 2 * kBorder) * px;
        return caps;
    }
    std::unique_ptr<PrintDocument> StartDocument(const QString&, const QString& Title, const QString& FileName,
                                                 const DeviceMode& Mode, bool WholePages) override
    {
        if (WholePages)
            if (auto document = startWrittenDocument(Title, FileName))
                return document;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(kDpi);
        printer->setOutputFileName(FileName);
        printer->setDocName(Title);
        applyDeviceMode(*printer, Mode);
        printer->setPageMargins(QMarginsF(kBorder, kBorder, kBorder, kBorder), QPageLayout::Millimeter);
        return startQPrinterDocument(std::move(printer));
    }
    bool PropertiesDialog(const QString&, DeviceMode&) override { return false; }
    std::unique_ptr<RawDocument> StartRawDocument(const QString&, const QString&) override { return nullptr; }
};

} // namespace orv::bench
