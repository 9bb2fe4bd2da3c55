// Documents printed from damaged records: line breaks, paragraph separators, tabs and NULs
// in every value a box of one line prints, and where each word of them lands on the page.
#include "documents_quote_fixture.h"

#include "../pdf/pdfwords.h"

#include "customers/clienti.h"
#include "customers/contratto.h"
#include "customers/contrattorecord.h"
#include "ddt/ddt.h"
#include "ddt/menuddt.h"
#include "ddt/recordddt.h"
#include "jobs/lavoro.h"
#include "jobs/scheda.h"
#include "printing/contract.h"
#include "printing/docpdf.h"
#include "printing/jobsheet.h"
#include "printing/quotelayout.h"
#include "quotes/menupreventivi.h"
#include "quotes/preventivi.h"
#include "quotes/preventivo.h"
#include "report/model/pages.h"
#include "report/model/views.h"

#include <QStandardPaths>

#include <map>

using namespace orv::report;
using namespace orv::shell;
using namespace orv::test;
using orv::platform::ui::Form;
using orv::printing::Output;
using orv::printing::TradeDocument;

namespace {

// What a damaged record may hold between the words of a value, before and after them:
// every kind of line break, the paragraph separator, tabs, NULs and runs of them.
const QString kSeparators[] = {
    u"\r"_qs, u"\n"_qs, u"\r\n"_qs, u"\u2028"_qs, u"\u2029"_qs, u"\t"_qs, QString(QChar(0)), u"\r\n\r\n"_qs,
    u"\n\r"_qs, u"\u2028\u2028"_qs, u"\t\r\n"_qs + QChar(0),
};
constexpr int kSeparatorCount = int(std::size(kSeparators));

// The value of the n-th field: two words ("A007", "B007") with separators before, between
// and after them. A box too narrow for two words gets one, behind a line separator.
QString damagedValue(int n, bool narrow, QStringList& words)
{
    const QString number = u"%1"_qs.arg(n, 3, 10, QChar(u'0'));
    if (narrow) {
        words = {u"A"_qs + number};
        return u"\u2028"_qs + words[0];
    }
    words = {u"A"_qs + number, u"B"_qs + number};
    return kSeparators[n % kSeparatorCount] + words[0] + kSeparators[(n + 1) % kSeparatorCount] + words[1] +
           kSeparators[(n + 2) % kSeparatorCount];
}

// A memo's rectangle on the PDF page, in points from the page's top left corner.
QRectF pdfBox(const TfrxComponent& memo, const TfrxReportPage& page)
{
    constexpr double pointsPerPixel = 0.75;
    const QRectF pixels(memo.AbsLeft() + orv::printing::mm(page.LeftMargin()),
                        memo.AbsTop() + orv::printing::mm(page.TopMargin()), memo.Width(), memo.Height());
    return QRectF(pixels.topLeft() * pointsPerPixel, pixels.size() * pointsPerPixel);
}

// A document and the record it is printed from.
struct Document {
    const char* name;
    std::function<std::unique_ptr<TfrxReport>()> layout;
    const orv::archive::RecordLayout& record;
    // The editor's controls printed by a memo of another name.
    std::map<QString, QString> memoOf;
    // Memos whose box holds several lines: their values keep their lines.
    QStringList severalLines;
    std::function<Form&()> open;
    // Prints the document on screen as a PDF file and gives its path.
    std::function<QString()> printPdf;
};

class OneLineBoxTest : public TradeDocumentTest {
protected:
    // Confirms the PDF window that `command` opens and gives the file it wrote.
    QString throughPdfWindow(orv::platform::ui::Image& command, const QString& window, const QString& file)
    {
        messages.answers = {orv::platform::ui::mrNo};
        whenShown(window, [](Form& f) {
            click(document(f).btnStampa);
            f.close();
        });
        click(command);
        return programFolder() + file;
    }
    // The contract has no PDF window: its print window's page, written by the documents'
    // PDF exporter.
    QString contractPdf()
    {
        const QString file = programFolder() + u"Contratto.pdf"_qs;
        whenShown(u"frmStampaCon"_qs, [file](Form& f) {
            auto& w = document(f);
            click(w.btnStampa);
            auto pdf = orv::printing::newDocumentExporter(orv::printing::PdfStreams::Plain);
            pdf->SetFileName(file);
            EXPECT_TRUE(w.repDocumento().Export(pdf.get()));
        });
        click(orv::customers::frmContratto->cmdStampa);
        return file;
    }
    std::vector<Document> documents()
    {
        const std::map<QString, QString> addresses = {
            {u"txtCapDitta"_qs, u"txtCittaDitta"_qs},         {u"txtProvDitta"_qs, u"txtCittaDitta"_qs},
            {u"txtCodFiscDitta"_qs, u"txtIvaDitta"_qs},       {u"txtCapCliente"_qs, u"txtCittaCliente"_qs},
            {u"txtProvCliente"_qs, u"txtCittaCliente"_qs},
        };
        // The quote's extra information and the note's transport data, kept in hidden labels
        // ("memPorto"), print in the memos named alike ("txtPorto").
        auto withHidden = [addresses](const orv::archive::RecordLayout& record) {
            std::map<QString, QString> map = addresses;
            for (int i = 0; i < record.fieldCount(); ++i) {
                const QString control = record.field(i).control;
                if (control.startsWith(u"mem"_qs)) map[control] = u"txt"_qs + control.mid(3);
            }
            return map;
        };
        return {
            {"job sheet",
             [] { return orv::printing::jobSheetLayout(Output::Pdf); },
             orv::jobs::TSchedaLavoro::layout(),
             {{u"txtTotFattura"_qs, u"txtFattura"_qs}},
             {},
             []() -> Form& {
                 showAndActivate(*orv::jobs::frmLavoro);
                 return *orv::jobs::frmLavoro;
             },
             [this] {
                 return throughPdfWindow(orv::jobs::frmLavoro->cmdPDF, u"frmCrea_PDF_Lav"_qs,
                                         u"Scheda_di_Lavoro.pdf"_qs);
             }},
            {"quote",
             [] { return orv::printing::tradeDocumentLayout(TradeDocument::Quote); },
             orv::quotes::TPreventivo::layout(),
             withHidden(orv::quotes::TPreventivo::layout()),
             {},
             [this]() -> Form& {
                 return openEditor(frmAvvio->imgPreventivi, *orv::quotes::frmMenuPreventivi,
                                   *orv::quotes::frmPreventivi);
             },
             [this] {
                 return throughPdfWindow(orv::quotes::frmPreventivi->cmdPDF, u"frmCrea_PDF_Prev"_qs,
                                         u"Preventivo.pdf"_qs);
             }},
            {"delivery note",
             [] { return orv::printing::tradeDocumentLayout(TradeDocument::DeliveryNote); },
             orv::ddt::TDDT::layout(),
             withHidden(orv::ddt::TDDT::layout()),
             {},
             [this]() -> Form& { return openEditor(frmAvvio->imgDDT, *orv::ddt::frmMenuDDT, *orv::ddt::frmDDT); },
             [this] { return throughPdfWindow(orv::ddt::frmDDT->cmdPDF, u"frmCrea_PDF_DDT"_qs, u"DDT.pdf"_qs); }},
            {"contract",
             [] { return orv::printing::contractLayout(Output::Print); },
             orv::customers::TContratto::layout(),
             {},
             // The company's paragraph; the user's values have no memo of their name.
             {u"txtDitta"_qs},
             []() -> Form& {
                 orv::customers::frmClienti->hide();
                 showAndActivate(*orv::customers::frmContratto);
                 return *orv::customers::frmContratto;
             },
             [this] { return contractPdf(); }},
        };
    }
};

} // namespace

TEST_F(OneLineBoxTest, EveryWordOfADamagedRecordPrintsInsideItsOneLineBox)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const Document& d : documents()) {
        SCOPED_TRACE(d.name);
        Form& editor = d.open();
        const auto layout = d.layout();
        const auto* page = layout->GetPageAs<TfrxReportPage>(1);

        // Every value the record's fields show that a box of one line prints.
        struct Value {
            QString memo;
            QStringList words;
        };
        std::vector<Value> values;
        for (int i = 0; i < d.record.fieldCount(); ++i) {
            const QString control = d.record.field(i).control;
            const auto mapped = d.memoOf.find(control);
            const QString memoName = mapped == d.memoOf.end() ? control : mapped->second;
            auto* memo = dynamic_cast<TfrxCustomMemoView*>(layout->FindObject(memoName));
            auto* shown = editor.findControl(control);
            const bool text = dynamic_cast<orv::platform::ui::Edit*>(shown) ||
                              dynamic_cast<orv::platform::ui::ComboEdit*>(shown) ||
                              dynamic_cast<orv::platform::ui::Label*>(shown);
            if (!memo || !text || d.severalLines.contains(memoName, Qt::CaseInsensitive)) continue;
            Value v{memo->Name(), {}};
            const bool narrow = memo->Width() < orv::printing::mm(20);
            show(editor, control, damagedValue(i, narrow, v.words));
            values.push_back(v);
        }
        ASSERT_GT(values.size(), 10u);

        const QString file = d.printPdf();
        const std::vector<std::vector<PdfWord>> pages = pdfWords(file);
        ASSERT_EQ(pages.size(), 1u) << file.toStdString();

        std::vector<std::pair<QString, QRectF>> boxes;
        for (TfrxComponent* c : page->AllObjects())
            if (dynamic_cast<TfrxCustomMemoView*>(c)) boxes.emplace_back(c->Name(), pdfBox(*c, *page));
        const auto boxOf = [&](const QString& memo) {
            return std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == memo; })->second;
        };

        // A word's box spans the font's whole ascent and descent: a 9-point line in a box
        // of 4 mm reaches a third of a point under it. A second line lies a whole line lower.
        constexpr double slack = 1; // points
        for (const Value& v : values) {
            const QRectF own = boxOf(v.memo).adjusted(-slack, -slack, slack, slack);
            for (const QString& word : v.words) {
                std::vector<QRectF> found;
                for (const PdfWord& w : pages[0])
                    if (w.text == word) found.push_back(w.box);
                ASSERT_EQ(found.size(), 1u) << word.toStdString() << " of " << v.memo.toStdString();
                const QRectF at = found[0];
                EXPECT_TRUE(own.contains(at)) << word.toStdString() << " of " << v.memo.toStdString() << " at "
                                              << at.top() << "-" << at.bottom() << " pt, box " << own.top() << "-"
                                              << own.bottom();
                for (const auto& [other, box] : boxes) {
                    if (other == v.memo) continue;
                    EXPECT_FALSE(box.contains(at.center()))
                        << word.toStdString() << " of " << v.memo.toStdString() << " over " << other.toStdString();
                }
            }
        }
    }
}

TEST_F(OneLineBoxTest, TheContractsParagraphsJoinTheLinesOfOneLineFields)
{
    // The parties' paragraphs are boxes of several lines, filled from fields of one line
    // each: a damaged value's line break would push the paragraph past its box.
    orv::customers::frmClienti->hide();
    showAndActivate(*orv::customers::frmContratto);
    orv::customers::frmContratto->txtDitta.setText(u"Alfa\r\nImpianti"_qs);
    orv::customers::frmContratto->txtNumContratto.setText(u"42\r\nbis"_qs);
    confirmThrough(orv::customers::frmContratto->cmdStampa, u"frmStampaCon"_qs);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].memos.value(u"txtDitta"_qs).text.startsWith(u"<b>Alfa  Impianti</b>"_qs));
    EXPECT_EQ(printed[0].memos.value(u"txtNumContratto"_qs).text, u"42  bis"_qs);
}
