// Every writer of a file the user names or the program keeps, over names that are not a
// plain file: the settings file, the spreadsheet export, the card and document PDF files
// and a print to a file, at natural size and drawn. Through links each writes the file
// they lead to and keeps every link; at a device, a pipe, a socket, a folder, a loop of
// links or a link into a missing folder it writes nothing, changes nothing and tells the
// file's name and why.
#include "filebytes.h"
#include "oddnames.h"
#include "support.h"

#include "customers/clienti.h"
#include "customers/expclienti.h"
#include "jobs/lavoro.h"
#include "kit/dialogs/numerazione.h"
#include "kit/reports.h"
#include "printing/docwindow.h"
#include "printing/printwriter.h"
#include "shell/avvio.h"
#include "shell/startup.h"

#include <QTemporaryDir>

using namespace orv::report;
using namespace orv::report::test;
using namespace orv::test;
using orv::platform::ui::Form;

namespace {

class OddNamesTest : public PrintingTest {
protected:
    // A print to a file goes through the printer's own engine, or whole pages through the
    // program's page writer.
    PdfPrinterService drawn;
    WrittenPrinterService whole;

    void SetUp() override
    {
        PrintingTest::SetUp();
        orv::shell::installReportLayouts();
        orv::shell::createStartWindows();
        orv::shell::frmAvvio->hide();
        orv::shell::installDocumentWindows();
        orv::printing::installPrintWriter();
        for (RecordingPrinterService* service : std::initializer_list<RecordingPrinterService*>{&drawn, &whole}) {
            service->add(QStringLiteral("PDF"));
            service->defaultPrinter = QStringLiteral("PDF");
        }
    }
    void TearDown() override
    {
        setPrinterService(&printing);
        orv::report::setPageWriterMaker({});
        orv::shell::destroyStartWindows();
        orv::kit::setReportLayouts({});
        PrintingTest::TearDown();
    }

    // The boxes that tell something rather than ask.
    QStringList told() const
    {
        QStringList out;
        for (const MessageCall& c : messages.calls)
            if (c.kind != MessageCall::Confirmation) out << c.text;
        return out;
    }

    void printToFile(PrinterService& service, const QString& name)
    {
        setPrinterService(&service);
        std::unique_ptr<TfrxReport> report = preparedList(5);
        report->PrintOptions()->SetShowDialog(false);
        report->PrintOptions()->PrnOutFileName = programFolder() + name;
        static_cast<void>(report->Print());
        setPrinterService(&printing);
    }

    struct Writer {
        const char* what;
        QString name;      // the file it writes in the program folder
        QByteArray starts; // what the file it writes starts with
        std::function<void()> write;
    };

    std::vector<Writer> writers()
    {
        using orv::platform::ui::mrNo;
        using orv::platform::ui::mrYes;
        return {
            {"the settings file", u"Orvanta.ini"_qs, "[Numerazione Schede Lavoro]",
             [&] {
                 modal.scripts[u"frmNumerazione"_qs] = [](Form& f) { click(static_cast<orv::kit::TfrmNumerazione&>(f).btnApplica); };
                 orv::kit::showStartNumberWindow(nullptr, u"lavoro"_qs);
             }},
            {"the spreadsheet export", u"Clienti.xls"_qs, "<html",
             [&] {
                 modal.scripts[u"frmExpClienti"_qs] = [&](Form& f) {
                     messages.answers = {mrYes, mrNo};
                     click(static_cast<orv::customers::TfrmExpClienti&>(f).cmdEsporta);
                 };
                 showAndActivate(*orv::customers::frmClienti);
                 click(orv::customers::frmClienti->cmdEsporta);
             }},
            {"the card's PDF", u"Cliente.pdf"_qs, "%PDF-",
             [&] {
                 showAndActivate(*orv::customers::frmClienti);
                 messages.answers = {mrNo};
                 click(orv::customers::frmClienti->cmdPDF);
             }},
            {"the job sheet's PDF", u"Scheda_di_Lavoro.pdf"_qs, "%PDF-",
             [&] {
                 modal.scripts[u"frmCrea_PDF_Lav"_qs] = [&](Form& f) {
                     messages.answers = {mrNo};
                     click(dynamic_cast<orv::printing::DocumentWindow&>(f).btnStampa);
                 };
                 showAndActivate(*orv::jobs::frmLavoro);
                 click(orv::jobs::frmLavoro->cmdPDF);
             }},
            {"a print to a file at natural size", u"stampa.prn"_qs, "%PDF-", [&] { printToFile(whole, u"stampa.prn"_qs); }},
            {"a print to a file drawn", u"disegno.pdf"_qs, "%PDF-", [&] { printToFile(drawn, u"disegno.pdf"_qs); }},
        };
    }
};

} // namespace

TEST_F(OddNamesTest, NoWriterReplacesALinkOrAnythingButAFile)
{
    const QString program = programFolder().chopped(1);
    QStringList skipped;
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        // At a plain name first: it writes, and the files it reads beside are there.
        messages.calls.clear();
        w.write();
        ASSERT_EQ(told(), QStringList());
        ASSERT_TRUE(readFile(w.name).startsWith(w.starts));
        ASSERT_TRUE(QFile::remove(programFolder() + w.name));
        for (const OddName& c : oddNames()) {
            SCOPED_TRACE(c.what);
            QTemporaryDir elsewhere;
            OddNameMade made(c, program, elsewhere.path(), w.name);
            if (const QString why = made.make(); !why.isEmpty()) {
                skipped << why;
                continue;
            }
            auto before = treeOf(program);
            before.insert(treeOf(elsewhere.path()));
            messages.calls.clear();
            w.write();
            auto after = treeOf(program);
            after.insert(treeOf(elsewhere.path()));
            const QString target = made.written();
            if (target.isEmpty()) {
                // One box, with the file's name and why.
                const QString boxes = told().join(u'|');
                EXPECT_TRUE(told().size() == 1 && boxes.contains(u'"' + made.name() + u'"') && boxes.contains(made.reason()))
                    << "told: " << boxes.toStdString() << "\nnot: " << made.reason().toStdString();
            } else {
                EXPECT_EQ(told(), QStringList());
                EXPECT_TRUE(orv::test::readBytes(target).contains(w.starts)) << target.toStdString();
                before.remove(target);
                after.remove(target);
            }
            EXPECT_EQ(treeChanges(before, after).toStdString(), "");
        }
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << "some cases not made: " << skipped.join(u"; ").toStdString();
}
