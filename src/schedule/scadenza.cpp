/*
 * Defines the schedule entry record and the helpers built on it. A single member table lists the
 * twenty-five fields in record order with their widths and editor controls. The layout, the
 * conversion to and from a list of values and the byte encoding all derive from that table: encode
 * is layout().encode(values()) and decode does the reverse. Around the record sit the per-year
 * archive names, the month names, the text line for lists, the entry's sorting code, the date
 * tests used by the grids and the reminder, and the spreadsheet definitions for the export and the
 * three grids.
 */
#include "schedule/scadenza.h"

#include <array>

#include "archive/lists.h"
#include "customers/membertable.h"
#include "platform/core/services.h"
#include "platform/core/text.h"

namespace orv::schedule {
using namespace orv::platform;
} // namespace orv::schedule

namespace orv::schedule {

using orv::archive::FieldKind;
using orv::archive::RecordLayout;

namespace {

using Field = orv::customers::MemberField<TScadenza>;

// Record order; each member with its width and the editor control that shows it.
const orv::customers::MemberTable<TScadenza, 25>& table()
{
    // Built once, on first use. The month is stored as its name, in up to ten characters, and the
    // notes come before the two flags here although exports put them last. layout() asserts that
    // the resulting layout's size equals kSize, so any change to this table must keep the two in
    // step.
    static const orv::customers::MemberTable<TScadenza, 25> t(std::array<Field, 25>{{
        {&TScadenza::Giorno, {u"Giorno"_qs, 2, u"txtGiorno"_qs}},
        {&TScadenza::Mese, {u"Mese"_qs, 10, u"txtMese"_qs}},
        {&TScadenza::Anno, {u"Anno"_qs, 4, u"lblAnno"_qs}},
        {&TScadenza::Data, {u"Data"_qs, 10, u"lblData"_qs}},
        {&TScadenza::OreApp, {u"OreApp"_qs, 2, u"txtOreApp"_qs}},
        {&TScadenza::MinutiApp, {u"MinutiApp"_qs, 2, u"txtMinutiApp"_qs}},
        {&TScadenza::Ora, {u"Ora"_qs, 5, u"lblOra"_qs}},
        {&TScadenza::Avviso, {u"Avviso"_qs, 3, u"txtAvviso"_qs}},
        {&TScadenza::Pagatore, {u"Pagatore"_qs, 50, u"txtPagatore"_qs}},
        {&TScadenza::CodFisc, {u"CodFisc"_qs, 16, u"txtCodFisc"_qs}},
        {&TScadenza::Recapito, {u"Recapito"_qs, 50, u"txtRecapito"_qs}},
        {&TScadenza::Codice, {u"Codice"_qs, 30, u"txtCodice"_qs}},
        {&TScadenza::Tipologia, {u"Tipologia"_qs, 50, u"txtTipologia"_qs}},
        {&TScadenza::Marca, {u"Marca"_qs, 50, u"txtMarca"_qs}},
        {&TScadenza::Descrizione, {u"Descrizione"_qs, 250, u"txtDescrizione"_qs}},
        {&TScadenza::Accessori, {u"Accessori"_qs, 250, u"txtAccessori"_qs}},
        {&TScadenza::Fornitore, {u"Fornitore"_qs, 250, u"txtFornitore"_qs}},
        {&TScadenza::Beneficiario, {u"Beneficiario"_qs, 50, u"txtBeneficiario"_qs}},
        {&TScadenza::Dettagli, {u"Dettagli"_qs, 250, u"txtDettagli"_qs}},
        {&TScadenza::Officina, {u"Officina"_qs, 150, u"txtOfficina"_qs}},
        {&TScadenza::Costo, {u"Costo"_qs, 15, u"txtCosto"_qs, FieldKind::Number, u"Importo in euro"_qs}},
        {&TScadenza::Contatto, {u"Contatto"_qs, 50, u"txtContatto"_qs}},
        {&TScadenza::Note, {u"Note"_qs, 250, u"txtNote"_qs}},
        {&TScadenza::DaConfermare, {u"DaConfermare"_qs, 2, u"chkDaConfermare"_qs, FieldKind::Flag}},
        {&TScadenza::Effettuata, {u"Effettuata"_qs, 2, u"chkEffettuata"_qs, FieldKind::Flag}},
    }});
    return t;
}

} // namespace

const RecordLayout& TScadenza::layout()
{
    const RecordLayout& l = table().layout();
    Q_ASSERT(l.size() == kSize);
    return l;
}

QStringList TScadenza::values() const { return table().values(*this); }

TScadenza TScadenza::fromValues(const QStringList& values) { return table().fromValues(values); }

QByteArray TScadenza::encode() const { return layout().encode(values()); }

TScadenza TScadenza::decode(const QByteArray& record) { return fromValues(layout().decode(record)); }

} // namespace orv::schedule

namespace orv::schedule {

// The trimmed year text plus .sca, passed through programFile: 2024 gives the name 2024.sca.
QString yearFile(const QString& year) { return programFile(trimmed(year) + u".sca"_qs); }

// The year is padded with zeros to four digits, the same form the start panel demands.
QString currentYearFile() { return yearFile(QString::number(currentYear()).rightJustified(4, u'0')); }

QString nextYearFile() { return yearFile(QString::number(currentYear() + 1).rightJustified(4, u'0')); }

const QStringList& monthNames()
{
    static const QStringList names = {u"Gennaio"_qs, u"Febbraio"_qs, u"Marzo"_qs,     u"Aprile"_qs,
                                      u"Maggio"_qs,  u"Giugno"_qs,   u"Luglio"_qs,    u"Agosto"_qs,
                                      u"Settembre"_qs, u"Ottobre"_qs, u"Novembre"_qs, u"Dicembre"_qs};
    return names;
}

// Compares the trimmed name with the twelve month names, ignoring case, and returns its two-digit
// number. Example: "marzo " gives 03, and an unknown name gives an empty string.
QString monthNumber(const QString& name)
{
    const QString wanted = lowerAZ(trimmed(name));
    for (int m = 0; m < monthNames().size(); ++m) {
        if (lowerAZ(monthNames()[m]) == wanted)
            return QString::number(m + 1).rightJustified(2, u'0');
    }
    return {};
}

// Lays out one entry as a single text line. The causal, date, time, payer and beneficiary each
// take the width given beside them, followed by the euro sign and the amount.
QString RigaScadenza(const TScadenza& s)
{
    archive::LineBuilder b;
    b.col(s.Dettagli, 30).lit(u"  Data: ").col(s.Data, 10).lit(u"  Ora: ").col(s.Ora, 5).lit(u"  Da: ")
        .col(s.Pagatore, 30).lit(u"  A:  ").col(s.Beneficiario, 30).lit(u"  \u20ac ");
    return b.rest(s.Costo);
}

// Builds the same line as the overload above, but from a stored record by field index. The two
// overloads must be changed together to keep list lines alike.
void RigaScadenza(archive::StoredLineBuilder& b)
{
    static const struct {
        int dettagli, data, ora, pagatore, beneficiario, costo;
    } f = [] {
        const RecordLayout& l = TScadenza::layout();
        return decltype(f){l.indexOf(u"Dettagli"_qs), l.indexOf(u"Data"_qs), l.indexOf(u"Ora"_qs),
                           l.indexOf(u"Pagatore"_qs), l.indexOf(u"Beneficiario"_qs), l.indexOf(u"Costo"_qs)};
    }();
    b.col(f.dettagli, 30).lit(u"  Data: ").col(f.data, 10).lit(u"  Ora: ").col(f.ora, 5).lit(u"  Da: ")
        .col(f.pagatore, 30).lit(u"  A:  ").col(f.beneficiario, 30).lit(u"  \u20ac ").last(f.costo);
}

// Joins the month digits of the date (characters 3 and 4 of dd/mm/yyyy) with the day, hour and
// minute. Example: 05/03/2024 at 09:30 gives 03050930. Sorted as text, this orders one year's
// entries by date and time, but it holds no year.
QString CodiceUnivoco(const TScadenza& s)
{
    return trimmed(s.Data).mid(3, 2) + trimmed(s.Giorno) + trimmed(s.OreApp) + trimmed(s.MinutiApp);
}

bool ScadenzaImminente(const TScadenza& s, TDateTime today, bool& ok)
{
    TDateTime due = 0;
    int notice = 0;
    // Both the date and the days of notice must parse; otherwise ok is false and the entry is not
    // imminent.
    ok = tryStrToDate(s.Data, due, currentYear()) && tryStrToInt(trimmed(s.Avviso), notice);
    // An entry is imminent from notice days before its due date up to the due date itself.
    // Example: due on the 10th with 3 days of notice, it counts from the 7th to the 10th and no
    // longer on the 11th.
    return ok && due - notice <= today && today <= due;
}

// Exact text match after trimming, so both sides must be written as dd/mm/yyyy.
bool dueOn(const TScadenza& s, const QString& date) { return trimmed(s.Data) == date; }

bool dueInMonthOf(const TScadenza& s, const QString& date)
{
    // The month comes from characters 3 and 4 of dd/mm/yyyy, and anything outside 1 to 12 selects
    // nothing. Example: 15/03/2024 keeps the entries stored as Marzo of 2024, in any letter case.
    const int month = date.mid(3, 2).toInt();
    if (month < 1 || month > 12)
        return false;
    return lowerAZ(trimmed(s.Mese)) == lowerAZ(monthNames()[month - 1]) && trimmed(s.Anno) == date.mid(6, 4);
}

bool toConfirm(const TScadenza& s) { return trimmed(s.DaConfermare) == archive::kYes; }
// An empty flag matches neither this test nor paymentMade.
bool paymentToMake(const TScadenza& s) { return trimmed(s.Effettuata) == archive::kNo; }
bool paymentMade(const TScadenza& s) { return trimmed(s.Effettuata) == archive::kYes; }

// The nineteen values, trimmed, in the order of the export columns. This order differs from the
// record's, which stores the notes before the flags.
QStringList exportCells(const TScadenza& s)
{
    QStringList cells = {s.Data,        s.Ora,       s.Pagatore,     s.CodFisc,  s.Recapito,
                         s.Codice,      s.Tipologia, s.Marca,        s.Descrizione, s.Accessori,
                         s.Fornitore,   s.Beneficiario, s.Dettagli,  s.Officina, s.Costo,
                         s.Contatto,    s.DaConfermare, s.Effettuata, s.Note};
    for (QString& c : cells)
        c = trimmed(c);
    return cells;
}

// Adds the sorting code as the twentieth cell, which fills the grids' Codice univoco column.
QStringList gridCells(const TScadenza& s) { return exportCells(s) << CodiceUnivoco(s); }

namespace {

// The 19 headings and file widths shared by the export and the grid windows.
QList<archive::ExportColumn> entryColumns()
{
    return {
        {u"Data scadenza"_qs, 150},
        {u"Ora appuntamento"_qs, 150},
        {u"Pagatore"_qs, 250},
        {u"Codice fiscale"_qs, 200},
        {u"Recapito preferenziale"_qs, 250},
        {u"Codice articolo"_qs, 200},
        {u"Tipologia"_qs, 250},
        {u"Marca e modello"_qs, 250},
        {u"Descrizione"_qs, 250},
        {u"Accessori"_qs, 250},
        {u"Fornitore"_qs, 250},
        {u"Beneficiario"_qs, 250},
        {u"Causale scadenza"_qs, 300},
        {u"Modalità di pagamento"_qs, 300},
        {u"Importo in euro"_qs, 200, false, archive::ExportValue::Amount},
        {u"Estremi ricevuta"_qs, 250},
        {u"Appuntamento da confermare"_qs, 250},
        {u"Pagamento effettuato"_qs, 250},
        {u"Note"_qs, 300},
    };
}

// The grid sheets carry the export columns plus the sorting code.
archive::ExportSheet gridSheet(const QString& file, const QString& name)
{
    archive::ExportSheet sheet{file, name, entryColumns()};
    sheet.columns.append({u"Codice univoco"_qs, 150});
    return sheet;
}

} // namespace

const archive::ExportSheet& exportSheet()
{
    static const archive::ExportSheet sheet{u"Scadenze_e_Appuntamenti.xls"_qs, u"Scadenze e appuntamenti"_qs,
                                            entryColumns()};
    return sheet;
}

const archive::ExportSheet& imminentSheet()
{
    static const archive::ExportSheet sheet = gridSheet(u"Scadenze_Imminenti.xls"_qs, u"Scadenze imminenti"_qs);
    return sheet;
}

const archive::ExportSheet& dailySheet()
{
    static const archive::ExportSheet sheet = gridSheet(u"Scadenze_Giornaliere.xls"_qs, u"Scadenze del giorno"_qs);
    return sheet;
}

const archive::ExportSheet& monthlySheet()
{
    static const archive::ExportSheet sheet = gridSheet(u"Scadenze_Mensili.xls"_qs, u"Scadenze del mese"_qs);
    return sheet;
}

} // namespace orv::schedule
