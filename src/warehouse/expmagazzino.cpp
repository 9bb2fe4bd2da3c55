/*
 * Opens a window that exports the article archive to a spreadsheet, configured entirely by the
 * ExportSpec that spec() builds. The spec names TArticolo's file, record size and layout. It also
 * gives the grid's 24 columns and the 23 record fields that fill them, plus the sheet and help
 * texts. The constructor hands this spec to ExportWindow, which does all the work.
 */
#include "warehouse/expmagazzino.h"

#include "warehouse/articolo.h"

namespace orv::warehouse {

TfrmExpMagazzino* frmExpMagazzino = nullptr;

namespace {

orv::kit::ExportSpec spec()
{
    // Name, heading and width of each grid column after the row number, in the order of
    // the exported columns.
    struct Col {
        const char* name;
        const char* heading;
        int width;
    };
    // These are the 24 grid columns. colNum holds the row number, and the other 23 line up with
    // the 23 field names below.
    static const Col cols[] = {
        {"colNum", "N.", 60},
        {"colCodice", "Codice articolo", 150},
        {"colTipologia", "Tipologia", 150},
        {"colMarca", "Marca", 150},
        {"colModello", "Modello", 150},
        {"colDescrizione", "Descrizione", 350},
        {"colAccessori", "Accessori", 350},
        {"colFornitore", "Fornitore", 200},
        {"colRecapiti", "Recapito preferenziale", 250},
        {"colData", "Data acquisto", 100},
        {"colDocumento", "Estremi documento di acquisto", 350},
        {"colOrdine", "Modalità ordine merce", 250},
        {"colGiacenza", "Giacenza", 100},
        {"colCosto", "Costo", 100},
        {"colValore", "Valore", 100},
        {"colPrezzo", "Prezzo senza IVA", 100},
        {"colPercIva", "Perc. IVA", 100},
        {"colPrezzo_con_Iva", "Prezzo con IVA", 100},
        {"colCollocazione", "Collocazione in magazzino", 300},
        {"colConsumo", "Altezza", 200},
        {"colAderenza", "Larghezza", 200},
        {"colRumore", "Lunghezza", 200},
        {"colOnde", "Scadenza", 200},
        {"colNote", "Note", 350},
    };
    orv::kit::ExportSpec s;
    s.archiveFile = TArticolo::kFileName;
    s.recordSize = TArticolo::kSize;
    // Each column keeps its table position, so the grid order is exactly the order listed above.
    for (const Col& c : cols) s.columns.append({QString::fromLatin1(c.name), QString::fromUtf8(c.heading), c.width, true});
    s.layout = &TArticolo::layout();
    // The field names pair with the columns after colNum by position. For example, "Altezza" is
    // the 19th name and fills colConsumo, the 20th column. Reordering either list moves data under
    // the wrong heading.
    s.recordCells = orv::archive::fieldCells(
        TArticolo::layout(),
        {"Codice", "Tipologia", "Marca", "Modello", "Descrizione", "Accessori", "Fornitore", "Recapiti", "Data",
         "Documento", "Ordine", "Giacenza", "Costo", "Valore", "Prezzo", "PercIva", "Prezzo_con_Iva", "Collocazione",
         "Altezza", "Larghezza", "Lunghezza", "Scadenza", "Note"});
    s.sheet = orv::warehouse::exportSheet();
    s.helpTitle = u"Esportazione archivio beni e servizi in Microsoft Excel."_qs;
    s.helpWhat = u"le schede di tutti i beni e i servizi presenti in magazzino"_qs;
    return s;
}

} // namespace

TfrmExpMagazzino::TfrmExpMagazzino(QWidget* owner)
    : ExportWindow(owner, u"frmExpMagazzino"_qs, u" Esporta archivio prodotti e servizi in Microsoft Excel"_qs, spec())
{
    created();
}

} // namespace orv::warehouse
