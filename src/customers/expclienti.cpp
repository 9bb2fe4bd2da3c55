/*
 * Describes the customer-and-installation archive to the generic export window, which does the
 * reading and writing. spec() pairs a table of 26 grid columns with the customer record's file
 * name, record size and field layout, the per-record cells and sheet taken from the customers
 * module, and two help texts. The constructor hands that description, the window's name and its
 * caption to ExportWindow, then calls created(). The global pointer starts out null.
 */
#include "customers/expclienti.h"

#include "customers/cliente.h"

namespace orv::customers {

TfrmExpClienti* frmExpClienti = nullptr;

namespace {

orv::kit::ExportSpec spec()
{
    // Name, heading and width of each grid column; the read-only ones are marked.
    struct Col {
        const char* name;
        const char* heading;
        int width;
        bool readOnly;
    };
    // Plain C strings keep the table short. Names are pure ASCII, but some headings, such as
    // "Modalità di pagamento", hold accented letters, which is why the two are decoded differently
    // below.
    static const Col cols[] = {
        {"colNum", "N.", 60, true},
        {"colCliente", "Cognome e nome Cliente", 250, true},
        {"colDataNasc", "Data di nascita", 120, true},
        {"colComuneNasc", "Comune / Stato estero di nascita", 250, true},
        {"colRecapito", "Recapito preferenziale", 200, true},
        {"colIndirizzoRes", "Indirizzo di residenza", 250, true},
        {"colComuneRes", "Comune di residenza", 250, false},
        {"colEstremi", "Modalità di pagamento", 250, true},
        {"colTelCasa", "Tel. casa", 200, true},
        {"colTelUff", "Tel. ufficio", 200, true},
        {"colTelCel", "Tel. cellulare", 200, true},
        {"colFax", "Fax", 200, true},
        {"colEmail", "E-mail", 250, true},
        {"colCodFisc", "Codice fiscale", 150, true},
        {"colPartitaIva", "Partita IVA", 150, false},
        {"colCarta", "Carta di credito n.", 250, true},
        {"colIban", "IBAN", 250, false},
        {"colTipoImpianto", "Tipo impianto", 250, false},
        {"colMarca", "Marca e modello", 250, false},
        {"colMatricola", "Matricola n.", 250, true},
        {"colAlimentazione", "Alimentazione", 250, true},
        {"colUbicazione", "Ubicazione", 300, true},
        {"colCaratteristiche", "Caratteristiche tecniche", 300, false},
        {"colQuestioni", "Questioni in sospeso", 300, false},
        {"colDataScade", "Scadenza manutenzione", 200, false},
        {"colNote", "Note", 350, false},
    };
    orv::kit::ExportSpec s;
    s.archiveFile = TCliente::kFileName;
    s.recordSize = TCliente::kSize;
    for (const Col& c : cols)
        s.columns.append({QString::fromLatin1(c.name), QString::fromUtf8(c.heading), c.width, c.readOnly});
    s.layout = &TCliente::layout();
    // The cells of each record come from exportCells() and the sheet from exportSheet(), so the
    // grid columns above and those two must be changed together.
    s.recordCells = orv::customers::exportCells();
    s.sheet = orv::customers::exportSheet();
    s.helpTitle = u"Esportazione archivio Clienti e impianti in Microsoft Excel."_qs;
    s.helpWhat = u"i dati anagrafici di tutti i Clienti e dei loro impianti"_qs;
    return s;
}

} // namespace

TfrmExpClienti::TfrmExpClienti(QWidget* owner)
    : ExportWindow(owner, u"frmExpClienti"_qs, u" Esporta archivio Clienti e impianti in Microsoft Excel"_qs, spec())
{
    created();
}

} // namespace orv::customers
