/*
 * Implements the printing doubles. A recording printer service sizes fake printers from paper,
 * orientation, resolution and margin, and records each document's pages, raw bytes and
 * settings-dialog answers. Two PDF services write real files instead, and the save dialog answers
 * from a queue. The fixture installs the printers and the dialog before each test and removes them
 * after. listReport fills the list report that the tests print and compare.
 */
#include "support.h"

#include "report/base/errors.h"
#include "report/base/paper.h"
#include "report/model/bands.h"
#include "report/preview/startup.h"
#include "report/print/printers.h"

#include <QPrinter>

#include <algorithm>
#include <map>

using namespace orv::report;
using namespace orv::script;

namespace orv::report::test {

QStringList PrintedPage::lines() const
{
    // Stable sort with half a pixel of slack, so texts on one line keep their drawing order. With
    // tops 100.3 and 100.0, neither test (100.3 < 99.5, 100.0 < 99.8) holds, so both stay as
    // drawn.
    std::vector<RecordingCanvas::Text> sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.topLeft.y() < b.topLeft.y() - 0.5; });
    QStringList out;
    for (const auto& t : sorted)
        out << t.text;
    return out;
}

FakePrinter& RecordingPrinterService::add(const QString& name, const QString& location)
{
    FakePrinter p;
    p.name = name;
    p.location = location;
    printers.push_back(p);
    // The reference points into the vector, so a later add may reallocate and invalidate it.
    return printers.back();
}

const FakePrinter* RecordingPrinterService::find(const QString& name) const
{
    // With duplicate names the first printer wins; an unknown name gives null.
    for (const FakePrinter& p : printers)
        if (p.name == name)
            return &p;
    return nullptr;
}

QStringList RecordingPrinterService::Printers()
{
    QStringList out;
    for (const FakePrinter& p : printers)
        out << p.name;
    return out;
}

QString RecordingPrinterService::Location(const QString& Printer)
{
    const FakePrinter* p = find(Printer);
    return p ? p->location : QString();
}

std::optional<DeviceMode> RecordingPrinterService::DefaultMode(const QString& Printer)
{
    const FakePrinter* p = find(Printer);
    // An unknown printer, or one with opens false, gives no default mode.
    if (!p || !p->opens)
        return std::nullopt;
    return p->defaults;
}

QList<NumberedName> RecordingPrinterService::Papers(const QString& Printer)
{
    const FakePrinter* p = find(Printer);
    return p ? p->papers : QList<NumberedName>();
}

QList<NumberedName> RecordingPrinterService::Bins(const QString& Printer)
{
    const FakePrinter* p = find(Printer);
    return p ? p->bins : QList<NumberedName>();
}

std::optional<DeviceCaps> RecordingPrinterService::Measure(const QString& Printer, const DeviceMode& Mode)
{
    const FakePrinter* p = find(Printer);
    if (!p)
        return std::nullopt;
    // Only measures of known printers are counted.
    ++measures;
    // A4 is the fallback; paper code 256 with a positive width takes the mode's width and length
    // in tenths of a millimetre.
    double w = 210, h = 297;
    if (Mode.PaperSize == 256 && Mode.PaperWidth > 0)
        w = Mode.PaperWidth / 10, h = Mode.PaperLength / 10;
    else
        frxPaperDimensions(Mode.PaperSize, w, h);
    if (Mode.Orientation == DeviceMode::Landscape)
        std::swap(w, h);
    // Pixels per millimetre: at 300 dpi, px ≈ 11.811, so A4 portrait is about 2480 px wide, the
    // 4.2 mm margin is about 49.6 px, and HorzRes is 201.6 mm, about 2381 px.
    const double px = p->dpi / 25.4;
    DeviceCaps caps;
    caps.DpiX = caps.DpiY = p->dpi;
    caps.PhysicalWidth = w * px;
    caps.PhysicalHeight = h * px;
    caps.OffsetX = caps.OffsetY = p->margin * px;
    caps.HorzRes = (w - 2 * p->margin) * px;
    caps.VertRes = (h - 2 * p->margin) * px;
    return caps;
}

namespace {

class RecordingDocument final : public PrintDocument {
public:
    RecordingDocument(PrintedDocument& Doc, QString Failure) : m_doc(Doc), m_failure(std::move(Failure)) {}
    orv::platform::Canvas* BeginPage(const DeviceMode& Mode) override
    {
        m_mode = Mode;
        m_canvas = std::make_unique<RecordingCanvas>(true);
        return m_canvas.get();
    }
    void EndPage() override
    {
        // An EndPage without a BeginPage, or a second EndPage, adds no page.
        if (!m_canvas)
            return;
        m_doc.pages.push_back({m_mode, m_canvas->texts, m_canvas->shapes});
        m_canvas.reset();
    }
    void Abort() override { m_doc.aborted = true; }
    void End() override
    {
        // A failing end throws before ended is set, so the document stays not ended.
        if (!m_failure.isEmpty())
            throw Error(m_failure);
        m_doc.ended = true;
    }

private:
    PrintedDocument& m_doc;
    QString m_failure;
    DeviceMode m_mode;
    std::unique_ptr<RecordingCanvas> m_canvas;
};

class RecordingRaw final : public RawDocument {
public:
    // Each raw document opens its own entry; Write appends to the list's last entry.
    explicit RecordingRaw(QList<QByteArray>& Out) : m_out(Out) { m_out << QByteArray(); }
    void Write(const QByteArray& Data) override { m_out.back() += Data; }
    void End() override {}

private:
    QList<QByteArray>& m_out;
};

} // namespace

std::unique_ptr<PrintDocument> RecordingPrinterService::StartDocument(const QString& Printer, const QString& Title,
                                                                      const QString& FileName, const DeviceMode& Mode,
                                                                      bool WholePages)
{
    // The document writes through a reference to documents.back(); a deque's push_back leaves
    // references to earlier elements valid, so earlier documents keep recording. endFailure is
    // copied here, so changing it later leaves started documents alone.
    documents.push_back({Printer, Title, FileName, Mode, {}});
    documents.back().wholePages = WholePages;
    return std::make_unique<RecordingDocument>(documents.back(), endFailure);
}

std::unique_ptr<PrintDocument> PdfPrinterService::StartDocument(const QString&, const QString& Title, const QString& FileName,
                                                                const DeviceMode& Mode, bool)
{
    // The printer name and WholePages are ignored; the file name and title come from the
    // arguments.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(1200);
    printer->setOutputFileName(FileName);
    printer->setDocName(Title);
    applyDeviceMode(*printer, Mode);
    return startQPrinterDocument(std::move(printer));
}

std::unique_ptr<PrintDocument> WrittenPrinterService::StartDocument(const QString& Printer, const QString& Title,
                                                                    const QString& FileName, const DeviceMode& Mode,
                                                                    bool WholePages)
{
    // Whole pages go through the page writer, all other jobs to PDF through QPrinter.
    if (WholePages)
        return startWrittenDocument(Title, FileName);
    return PdfPrinterService::StartDocument(Printer, Title, FileName, Mode, WholePages);
}

bool RecordingPrinterService::PropertiesDialog(const QString&, DeviceMode& Mode)
{
    // An empty queue acts as a cancel; a queued cancel is consumed; an accepted answer replaces
    // Mode.
    if (propertiesAnswers.empty())
        return false;
    const auto answer = propertiesAnswers.front();
    propertiesAnswers.pop_front();
    if (!answer)
        return false;
    Mode = *answer;
    return true;
}

std::unique_ptr<RawDocument> RecordingPrinterService::StartRawDocument(const QString&, const QString&)
{
    return std::make_unique<RecordingRaw>(raw);
}

std::optional<QString> FakeSaveDialog::saveFile(const QString& Title, const QString& Filter)
{
    // The title and filter are recorded even when no answer is queued.
    titles << Title;
    filters << Filter;
    if (answers.empty())
        return std::nullopt;
    const auto a = answers.front();
    answers.pop_front();
    return a;
}

void PrintingTest::SetUp()
{
    GuiTest::SetUp();
    // The printers are added before the service is installed, and "Ufficio" is the default.
    printing.add(QStringLiteral("Ufficio"), QStringLiteral("Segreteria, primo piano"));
    printing.add(QStringLiteral("Laboratorio"), QStringLiteral("Banco prove"));
    printing.defaultPrinter = QStringLiteral("Ufficio");
    setPrinterService(&printing);
    setSaveDialog(&saves);
    frxInitializeReportUserInterface();
}

void PrintingTest::TearDown()
{
    // Uninstalled in reverse order before the base teardown.
    setSaveDialog(nullptr);
    setPrinterService(nullptr);
    GuiTest::TearDown();
}

std::unique_ptr<TfrxReport> PrintingTest::preparedList(int lines)
{
    auto report = listReport(lines);
    // A failed preparation is reported with the report's error text, and the report is still
    // returned.
    EXPECT_TRUE(report->PrepareReport(true)) << report->Errors()->Text().toStdString();
    return report;
}

QStringList PrintingTest::errorBoxes() const
{
    QStringList out;
    // Only error boxes are kept, not other kinds of message.
    for (const auto& c : messages.calls)
        if (c.kind == orv::test::MessageCall::Error)
            out << c.text;
    return out;
}

// The number is zero-padded to four digits: 7 gives "RIGA 0007 CLIENTE DI PROVA".
QString listLine(int n) { return QStringLiteral("RIGA %1 CLIENTE DI PROVA").arg(n, 4, 10, QChar(u'0')); }

std::unique_ptr<TfrxReport> listReport(int lines)
{
    auto report = std::make_unique<TfrxReport>();
    report->LoadFromFile(QStringLiteral(ORV_FIXTURES "/report/riepilogo_dati.xml"), true);
    auto* memo = report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtRiepilogo"));
    memo->Memo()->Clear();
    for (int i = 1; i <= lines; ++i)
        memo->Memo()->Add(listLine(i));
    // The memo is 12.822 high per line and its band 10 higher: 3 lines give 38.466 and 48.466.
    memo->SetHeight(lines * 12.822);
    report->FindObjectAs<TfrxMasterData>(QStringLiteral("MasterData"))->SetHeight(memo->Height() + 10);
    return report;
}

} // namespace orv::report::test
