/*
 * Describes the maintenance-contract archive to the generic export window. It names
 * "Contratti.pro" with its 3996-byte records and 26 grid columns: the running N. column and then
 * 25 contract columns. It picks the 25 exported cells of each record by field name from the
 * contract layout, in the columns' order, and takes the sheet from contractExportSheet(). The
 * constructor hands this description, the window's name and its caption to ExportWindow, then
 * calls created().
 */
#include "customers/expcontratti.h"

#include "customers/contrattorecord.h"

namespace orv::customers {

TfrmExpContratti* frmExpContratti = nullptr;

namespace {

orv::kit::ExportSpec spec()
{
    orv::kit::ExportSpec s;
    s.archiveFile = TContratto::kFileName;
    s.recordSize = TContratto::kSize;
    // Name, heading, width and read-only switch of each grid column; what is typed into an
    // editable column goes into the file only.
    s.columns = {
        {u"colNum"_qs, u"N."_qs, 60, true},
        {u"colNumContratto"_qs, u"Contratto n."_qs, 150, false},
        {u"colData"_qs, u"Data stipula"_qs, 120, false},
        {u"colLuogo"_qs, u"Luogo stipula"_qs, 200, true},
        {u"colCliente"_qs, u"Cognome e nome Utente"_qs, 250, true},
        {u"colComuneCli"_qs, u"Comune di residenza"_qs, 250, true},
        {u"colViaCli"_qs, u"Via e numero civico"_qs, 250, true},
        {u"colPartitaIvaCli"_qs, u"Partita IVA"_qs, 150, true},
        {u"colCodFiscCli"_qs, u"Codice Fiscale"_qs, 150, true},
        {u"colTelCli"_qs, u"Telefono"_qs, 200, true},
        {u"colQualitaCli"_qs, u"Qualità"_qs, 200, false},
        {u"colTipoImpianto"_qs, u"Tipo impianto"_qs, 200, true},
        {u"colMarca"_qs, u"Marca e modello"_qs, 250, true},
        {u"colMatricola"_qs, u"Matricola n."_qs, 200, true},
        {u"colAlimentazione"_qs, u"Alimentazione"_qs, 200, true},
        {u"colAnnoCostruz"_qs, u"Anno costruzione"_qs, 150, true},
        {u"colCaratteristiche"_qs, u"Caratteristiche tecniche"_qs, 300, false},
        {u"colUbicazione"_qs, u"Ubicazione"_qs, 250, true},
        {u"colDurata"_qs, u"Durata contratto"_qs, 200, false},
        {u"colTotale"_qs, u"Totale corrispettivo"_qs, 150, false},
        {u"colPeriodicita"_qs, u"Periodicità canone"_qs, 200, true},
        {u"colImpCanone"_qs, u"Importo canone"_qs, 150, false},
        {u"colPagamento"_qs, u"Modalità di pagamento"_qs, 250, false},
        {u"colOpInc01"_qs, u"Operazione 1 inclusa in contratto"_qs, 300, false},
        {u"colOpInc02"_qs, u"Operazione 2 inclusa in contratto"_qs, 300, false},
        {u"colOpInc03"_qs, u"Operazione 3 inclusa in contratto"_qs, 300, false},
    };
    s.layout = &TContratto::layout();
    // Gives one entry per grid column after N., in the same order. Adding or moving a column in
    // one list and not the other shifts every later cell under the wrong heading. "ComuneCli
    // ProvCli" fills one cell from two fields, joined by one blank as contractExportRow does, for
    // example "Lecco LC". The excluded operations, the files and their descriptions are not
    // exported.
    s.recordCells = orv::archive::fieldCells(
        TContratto::layout(),
        {"NumContratto", "Data", "Luogo", "Cliente", "ComuneCli ProvCli", "ViaCli", "PartitaIvaCli", "CodFiscCli",
         "TelCli", "QualitaCli", "TipoImpianto", "Marca", "Matricola", "Alimentazione", "AnnoCostruz",
         "Caratteristiche", "Ubicazione", "Durata", "Totale", "Periodicita", "ImpCanone", "Pagamento", "OpInc01",
         "OpInc02", "OpInc03"});
    // This is the sheet declared for the contract export: "Contratti.xls", sheet "Riepilogo
    // Contratti", 25 columns. That count matches the cell list above.
    s.sheet = orv::customers::contractExportSheet();
    s.helpTitle = u"Esportazione archivio contratti in Microsoft Excel."_qs;
    s.helpWhat = u"tutti i contratti di manutenzione programmata"_qs;
    return s;
}

} // namespace

TfrmExpContratti::TfrmExpContratti(QWidget* owner)
    : ExportWindow(owner, u"frmExpContratti"_qs, u" Esporta archivio contratti in Microsoft Excel"_qs, spec())
{
    created();
}

} // namespace orv::customers
