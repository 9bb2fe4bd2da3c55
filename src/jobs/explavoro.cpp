/*
 * Describes how the job-sheet archive of one year is exported to Microsoft Excel, and builds the
 * window that runs that export. spec() pairs a table of 26 grid columns with 25 record cells taken
 * from the TSchedaLavoro layout, and names the year file, the sheet and the help text. The
 * constructor passes that description to the ExportWindow base.
 */
#include "jobs/explavoro.h"

#include "jobs/listelavoro.h"
#include "jobs/scheda.h"

namespace orv::jobs {

// Null until something assigns the window.
TfrmExpLavoro* frmExpLavoro = nullptr;

namespace {

// Builds a new ExportSpec on each call. The column table is static and is read once per call.
orv::kit::ExportSpec spec()
{
    // Name, heading and width of each grid column; the last six can be edited in the grid.
    struct Col {
        const char* name;
        const char* heading;
        int width;
    };
    static const Col cols[] = {
        {"colNum", "N.", 60},
        {"colNumScheda", "Scheda di Lavoro n.", 160},
        {"colData", "Data emissione", 120},
        {"colPagamento", "Modalità di pagamento", 250},
        {"colTipoImpianto", "Tipo impianto", 250},
        {"colMarca", "Marca e modello impianto", 250},
        {"colAnnoCostruz", "Anno costruzione", 180},
        {"colMatricola", "Matricola n.", 250},
        {"colAlimentazione", "Alimentazione", 250},
        {"colCaratteristiche", "Caratteristiche tecniche", 300},
        {"colCliente", "Cognome e nome Cliente", 250},
        {"colCodFiscCli", "Codice Fiscale", 200},
        {"colTelCli", "Tel.", 150},
        {"colIndirizzoCli", "Indirizzo e città", 300},
        {"colDataAccetta", "Data inizio lavori", 200},
        {"colLuogo", "Luogo intervento", 250},
        {"colTecnico", "Tecnico esecutore", 250},
        {"colAnomalie", "Anomalie segnalate dal Cliente", 350},
        {"colControlli", "Controlli effettuati", 350},
        {"colLavori", "Lavori eseguiti", 350},
        {"colRicambi", "Ricambi e materiali utilizzati", 350},
        {"colRaccomandazioni", "Raccomandazioni per il Cliente", 350},
        {"colStato", "Stato dei lavori", 250},
        {"colAnnotazioni", "Annotazioni", 350},
        {"colFattura", "Estremi ricevuta o fattura", 250},
        {"colDataRiconsegna", "Data riconsegna impianto", 200},
    };
    // The fourth member of each column is true for indices 0 to 19 (colNum through colLavori) and
    // false for the six from colRicambi to colDataRiconsegna.
    constexpr int kFirstEditable = 20;
    orv::kit::ExportSpec s;
    s.recordSize = TSchedaLavoro::kSize;
    s.archivePath = orv::jobs::openYearFile;
    for (int i = 0; i < int(std::size(cols)); ++i)
        s.columns.append({QString::fromLatin1(cols[i].name), QString::fromUtf8(cols[i].heading), cols[i].width,
                          i < kFirstEditable});
    s.layout = &TSchedaLavoro::layout();
    // The list order fixes the cell indices. "Fattura TotFattura" is index 23, which the joiner
    // line below addresses by number, so inserting or removing a name ahead of it moves that
    // joiner onto another cell.
    s.recordCells = orv::archive::fieldCells(
        TSchedaLavoro::layout(),
        {"NumScheda", "Data", "Pagamento", "TipoImpianto", "Marca", "AnnoCostruz", "Matricola", "Alimentazione",
         "Caratteristiche", "Cliente", "CodFiscCli", "TelCli", "IndirizzoCli", "DataAccetta", "Luogo", "Tecnico",
         "Anomalie", "Controlli", "Lavori", "Ricambi", "Raccomandazioni", "Stato", "Annotazioni", "Fattura TotFattura",
         "DataRiconsegna"});
    // The invoice and its total are one cell: "F-12 € 150,00".
    s.recordCells[23].joiner = u" \u20ac "_qs;
    s.sheet = orv::jobs::exportSheet();
    s.helpTitle = u"Esportazione archivio Schede di Lavoro in Microsoft Excel."_qs;
    s.helpWhat = u"tutte le Schede di Lavoro emesse in un anno solare"_qs;
    return s;
}

} // namespace

// The window name, the caption and a freshly built spec go to the base. created() runs last, after
// the base is fully built.
TfrmExpLavoro::TfrmExpLavoro(QWidget* owner)
    : ExportWindow(owner, u"frmExpLavoro"_qs, u" Esporta archivio Schede di Lavoro in Microsoft Excel"_qs, spec())
{
    created();
}

} // namespace orv::jobs
