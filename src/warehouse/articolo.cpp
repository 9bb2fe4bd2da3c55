/*
 * Keeps the warehouse article card: one table ties each of its 32 text members to a record field
 * and an editor control, and that table's layout drives encoding, decoding, the stored-field line
 * builders, Save's width checks and the byte offsets that the stock unload writes to. From an
 * article it builds fixed-width result lines and computes VAT prices and stock values, both as
 * plain functions and on the editor's controls. The import first finds a chosen line's record with
 * findChosen, then unloadChosen checks it again and rewrites it inside one file update. The line
 * of an empty article fixes where an import line's identity ends. The inventory and the export
 * read every record in turn.
 */
#include "warehouse/articolo.h"

#include <array>

#include "archive/helpers.h"
#include "archive/ownwrites.h"
#include "customers/membertable.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"

namespace orv::warehouse {
using namespace orv::archive;
using namespace orv::platform;
} // namespace orv::warehouse

namespace orv::warehouse {

using orv::archive::FieldDef;
using orv::archive::FieldKind;
using orv::archive::RecordLayout;

namespace {

using Field = orv::customers::MemberField<TArticolo>;

// Record order; each member with its width and the editor control that carries it. The
// prices, the cost, the value, the rate and the stock figures are numbers, which Save
// refuses to cut, named as their captions name them.
const orv::customers::MemberTable<TArticolo, 32>& table()
{
    // Built once, on the first call, as a function-local static. The entry order is the record
    // order, so moving an entry moves the field's bytes in every stored record. Entries without
    // FieldKind::Number are plain text.
    static const orv::customers::MemberTable<TArticolo, 32> t(std::array<Field, 32>{{
        {&TArticolo::Codice, {u"Codice"_qs, 30, u"txtCodice"_qs}},
        {&TArticolo::Tipologia, {u"Tipologia"_qs, 250, u"txtTipologia"_qs}},
        {&TArticolo::Marca, {u"Marca"_qs, 250, u"txtMarca"_qs}},
        {&TArticolo::Modello, {u"Modello"_qs, 250, u"txtModello"_qs}},
        {&TArticolo::Accessori, {u"Accessori"_qs, 250, u"txtAccessori"_qs}},
        {&TArticolo::Descrizione, {u"Descrizione"_qs, 250, u"txtDescrizione"_qs}},
        {&TArticolo::Fornitore, {u"Fornitore"_qs, 250, u"txtFornitore"_qs}},
        {&TArticolo::Recapiti, {u"Recapiti"_qs, 50, u"txtRecapiti"_qs}},
        {&TArticolo::Data, {u"Data"_qs, 50, u"txtData"_qs}},
        {&TArticolo::Costo, {u"Costo"_qs, 15, u"txtCosto"_qs, FieldKind::Number, u"Costo"_qs}},
        {&TArticolo::Valore, {u"Valore"_qs, 15, u"txtValore"_qs, FieldKind::Number, u"Valore"_qs}},
        {&TArticolo::Documento, {u"Documento"_qs, 250, u"txtDocumento"_qs}},
        {&TArticolo::Ordine, {u"Ordine"_qs, 250, u"txtOrdine"_qs}},
        {&TArticolo::Prezzo, {u"Prezzo"_qs, 15, u"txtPrezzo"_qs, FieldKind::Number, u"Prezzo"_qs}},
        {&TArticolo::PercIva, {u"PercIva"_qs, 2, u"txtPercIva"_qs, FieldKind::Number, u"Perc. IVA"_qs}},
        {&TArticolo::Prezzo_con_Iva, {u"Prezzo_con_Iva"_qs, 15, u"txtPrezzo_con_Iva"_qs, FieldKind::Number, u"Prezzo con IVA"_qs}},
        {&TArticolo::Collocazione, {u"Collocazione"_qs, 250, u"txtCollocazione"_qs}},
        {&TArticolo::Giacenza, {u"Giacenza"_qs, 15, u"txtGiacenza"_qs, FieldKind::Number, u"Giacenza"_qs}},
        {&TArticolo::Sottoscorta, {u"Sottoscorta"_qs, 15, u"txtSottoscorta"_qs, FieldKind::Number, u"Avviso sottoscorta"_qs}},
        {&TArticolo::Altezza, {u"Altezza"_qs, 30, u"memConsumo"_qs}},
        {&TArticolo::Larghezza, {u"Larghezza"_qs, 30, u"memAderenza"_qs}},
        {&TArticolo::Lunghezza, {u"Lunghezza"_qs, 30, u"memRumore"_qs}},
        {&TArticolo::Scadenza, {u"Scadenza"_qs, 30, u"memOnde"_qs}},
        {&TArticolo::Note, {u"Note"_qs, 250, u"txtNote"_qs}},
        {&TArticolo::File01, {u"File01"_qs, 250, u"lblFile01"_qs}},
        {&TArticolo::File02, {u"File02"_qs, 250, u"lblFile02"_qs}},
        {&TArticolo::File03, {u"File03"_qs, 250, u"lblFile03"_qs}},
        {&TArticolo::Desc01, {u"Desc01"_qs, 250, u"lblDesc01"_qs}},
        {&TArticolo::Desc02, {u"Desc02"_qs, 250, u"lblDesc02"_qs}},
        {&TArticolo::Desc03, {u"Desc03"_qs, 250, u"lblDesc03"_qs}},
        {&TArticolo::Cartella, {u"Cartella"_qs, 250, u"lblCartella"_qs}},
        {&TArticolo::CartellaDesc, {u"CartellaDesc"_qs, 250, u"lblCartellaDesc"_qs}},
    }});
    // The layout built from these widths must come to kSize bytes. Widening a field without
    // changing kSize trips this check, but only in debug builds.
    Q_ASSERT(t.layout().size() == TArticolo::kSize);
    return t;
}

} // namespace

const RecordLayout& TArticolo::layout() { return table().layout(); }

QStringList TArticolo::values() const { return table().values(*this); }

TArticolo TArticolo::fromValues(const QStringList& values) { return table().fromValues(values); }

// Goes through the string list in table order, so encode and decode stay inverse only while
// values, fromValues and the layout all come from the same table.
QByteArray TArticolo::encode() const { return layout().encode(values()); }

TArticolo TArticolo::decode(const QByteArray& record) { return fromValues(layout().decode(record)); }

// ---------------------------------------------------------------- result lines

namespace {

using orv::platform::trimmed;

// Brand, one blank and model, padded or cut to 40 together. The blank stays in front of a
// model without brand, so this column is not trimmed as a whole.
QString brandAndModel(const TArticolo& a)
{
    // The 40 appended blanks mean a short pair is padded rather than cut. For example, brand
    // "Brand " and model "M2" give "Brand M2" followed by 32 blanks, while an empty brand gives "
    // M2" with its leading blank.
    return Sinistra(trimmed(a.Marca) + u' ' + trimmed(a.Modello) + QString(40, u' '), 40);
}

// Code, brand and model, and cost: the columns the finder and the inventory share.
orv::archive::LineBuilder articleColumns(const TArticolo& a, QStringView costLabel)
{
    // Columns: code in 30, two blanks, brand and model in 40, the caller's cost label, cost in 12,
    // the stock label and stock in 12. The builder is returned open, so each caller can chain its
    // own last columns.
    orv::archive::LineBuilder b;
    b.col(a.Codice, 30).lit(u"  ").lit(brandAndModel(a)).lit(costLabel).col(a.Costo, 12).lit(u"  Giacenza: ")
        .col(a.Giacenza, 12);
    return b;
}

} // namespace

// Notes go in as the unbounded tail, so only this column varies in length.
QString RigaTrovaMagazzino(const TArticolo& a) { return articleColumns(a, u"  Costo: ").lit(u"  Note: ").rest(a.Note); }

// The running-out list shows exactly the finder's line, so any change to the finder's columns
// shows up there too.
QString RigaSottoscorta(const TArticolo& a) { return RigaTrovaMagazzino(a); }

namespace {
// Layout indices of the fields that the stored-field line builders read, looked up by field name.
struct ArticleFields {
    int codice, marca, modello, costo, giacenza, note, descrizione, prezzo;
};
const ArticleFields& articleFields()
{
    // The lambda runs once, at first use, so every later search reuses these indices.
    static const ArticleFields f = [] {
        const RecordLayout& l = TArticolo::layout();
        return ArticleFields{l.indexOf(u"Codice"_qs), l.indexOf(u"Marca"_qs),    l.indexOf(u"Modello"_qs),
                             l.indexOf(u"Costo"_qs),  l.indexOf(u"Giacenza"_qs), l.indexOf(u"Note"_qs),
                             l.indexOf(u"Descrizione"_qs), l.indexOf(u"Prezzo"_qs)};
    }();
    return f;
}
} // namespace

void RigaTrovaMagazzino(orv::archive::StoredLineBuilder& b)
{
    const ArticleFields& f = articleFields();
    b.col(f.codice, 30).lit(u"  ");
    // Marks where the brand starts, so that fit pads or cuts only the brand, blank and model span
    // to 40, as brandAndModel does for the text version.
    const qsizetype brand = b.length();
    b.text(f.marca).lit(u" ").text(f.modello).fit(brand, 40);
    b.lit(u"  Costo: ").col(f.costo, 12).lit(u"  Giacenza: ").col(f.giacenza, 12).lit(u"  Note: ").last(f.note);
}

// Mirrors RigaImportaMagazzino(const TArticolo&) below: code in 30, description in 45, price in
// 15, stock last. Both must keep the same widths and labels for a search to match the shown lines.
void RigaImportaMagazzino(orv::archive::StoredLineBuilder& b)
{
    const ArticleFields& f = articleFields();
    b.col(f.codice, 30).lit(u"  ").col(f.descrizione, 45).lit(u"  Prezzo: ").col(f.prezzo, 15).lit(u"  Giacenza: ")
        .last(f.giacenza);
}

// Everything before the stock comes from fixed widths and literals ("  Prezzo: " is 10 characters,
// "  Giacenza: " is 12). importIdentity measures its cut from this function, so any change here
// moves the identity with it.
QString RigaImportaMagazzino(const TArticolo& a)
{
    return orv::archive::LineBuilder()
        .col(a.Codice, 30)
        .lit(u"  ")
        .col(a.Descrizione, 45)
        .lit(u"  Prezzo: ")
        .col(a.Prezzo, 15)
        .lit(u"  Giacenza: ")
        .rest(a.Giacenza);
}

// The same shared columns as the finder, with euro signs in the labels and the value as the
// unbounded tail instead of the notes.
QString RigaInventario(const TArticolo& a)
{
    return articleColumns(a, u"  Costo: \u20ac ").lit(u"  Valore: \u20ac ").rest(a.Valore);
}

// Equal figures count as running out: a stock of 5 against a minimum of 5 returns true. The
// function throws rather than returning false, so a damaged article is never quietly left off the
// list.
bool InEsaurimento(const TArticolo& a)
{
    double stock = 0, minimum = 0;
    if (!orv::warehouse::readNumber(a.Giacenza, stock) || !orv::warehouse::readNumber(a.Sottoscorta, minimum))
        throw orv::platform::ArchiveError(u"article \"%1\": stock or minimum stock is not a number"_qs.arg(a.Codice));
    return stock <= minimum;
}

} // namespace orv::warehouse

namespace orv::warehouse {

// Blanks on either side are dropped before parsing, so a field padded with blanks still reads as
// its number.
bool readNumber(const QString& text, double& value) { return tryStrToFloat(trimmed(text), value); }

namespace {

// A computed amount written, then read back and rounded to two decimals, with the
// amount-text rule.
QString amount(double v) { return NormalizzaImporto(floatToStr(v), AmountKind::Money, 2); }

// A text that is not blank comes back as it was typed, untrimmed; only a blank one is replaced.
QString orDefault(const QString& text, const QString& empty) { return trimmed(text).isEmpty() ? empty : text; }

const QString kZero = u"0"_qs;
const QString kZeroAmount = u"0,00"_qs;

} // namespace

std::optional<QString> prezzoConIva(const QString& prezzo, const QString& percIva, const QString& prezzoConIva)
{
    double p = 0, r = 0, current = 0;
    if (!readNumber(prezzo, p) || !readNumber(percIva, r) || !readNumber(prezzoConIva, current))
        return std::nullopt;
    // Example: price 100 and rate 22 give a tax of 22, and amount(122) writes it back at two
    // decimals.
    const double tax = p * r / 100;
    return amount(p + tax);
}

std::optional<QString> prezzoSenzaIva(const QString& prezzoConIva, const QString& percIva)
{
    double c = 0, r = 0;
    if (!readNumber(prezzoConIva, c) || !readNumber(percIva, r)) return std::nullopt;
    // The inverse of prezzoConIva: 122 at rate 22 gives 122 × 100 / 122 = 100.
    return amount(c * 100 / (r + 100));
}

std::optional<QString> valoreGiacenza(const QString& costo, const QString& giacenza)
{
    double c = 0, g = 0;
    // Blank inputs count as zero here, so only text that is not a number yields nothing. For
    // example, a cost of 2,50 and a stock of 4 give an amount of 10.
    if (!readNumber(orDefault(costo, kZeroAmount), c) || !readNumber(orDefault(giacenza, kZero), g))
        return std::nullopt;
    return amount(c * g);
}

namespace {

// Control names, which must match the controls named in the member table for the editor to find
// them.
const QString kPrezzo = u"txtPrezzo"_qs;
const QString kPercIva = u"txtPercIva"_qs;
const QString kPrezzoConIva = u"txtPrezzo_con_Iva"_qs;
const QString kCosto = u"txtCosto"_qs;
const QString kGiacenza = u"txtGiacenza"_qs;
const QString kValore = u"txtValore"_qs;
const QString kSottoscorta = u"txtSottoscorta"_qs;

// Only blank controls are filled. A control holding text that is not a number is left alone, so
// the parse that follows still fails on it.
void fillEmpty(archive::EditorView& card, std::initializer_list<std::pair<const QString&, const QString&>> fields)
{
    for (const auto& [control, empty] : fields)
        if (trimmed(card.text(control)).isEmpty()) card.setText(control, empty);
}

// After a warning of "Calcola" or "Scorpora": price, rate and price including VAT start
// again from nothing.
void resetPrices(archive::EditorView& card, archive::MessageService& messages, const QString& warning)
{
    messages.show(archive::MessageKind::Warning, warning);
    card.setText(kPrezzo, kZeroAmount);
    card.setText(kPercIva, kZero);
    card.setText(kPrezzoConIva, kZeroAmount);
    card.setFocus(kPrezzoConIva);
}

} // namespace

void calcolaPrezzoConIva(archive::EditorView& card, archive::MessageService& messages)
{
    // Filling the blanks first means an untouched field counts as zero, and only text that is not
    // a number leads to the warning and the reset.
    fillEmpty(card, {{kPrezzo, kZeroAmount}, {kPercIva, kZero}, {kPrezzoConIva, kZeroAmount}});
    if (const auto v = prezzoConIva(card.text(kPrezzo), card.text(kPercIva), card.text(kPrezzoConIva)))
        card.setText(kPrezzoConIva, *v);
    else
        resetPrices(card, messages, kCalcolaWarning);
}

void scorporaIva(archive::EditorView& card, archive::MessageService& messages)
{
    // The rate is read twice: once inside prezzoSenzaIva and again here, so it can be written back
    // in its parsed form. The price changes only when both reads succeed.
    fillEmpty(card, {{kPercIva, kZero}, {kPrezzoConIva, kZeroAmount}});
    double rate = 0;
    const auto v = prezzoSenzaIva(card.text(kPrezzoConIva), card.text(kPercIva));
    if (v && readNumber(card.text(kPercIva), rate)) {
        card.setText(kPrezzo, *v);
        card.setText(kPercIva, floatToStr(rate)); // a rate typed 07 becomes 7
    } else {
        resetPrices(card, messages, kScorporaWarning);
    }
}

// Unlike the two price computations, no message is shown here: text that is not a number silently
// sets cost, stock and value back to zero.
void calcolaValore(archive::EditorView& card)
{
    fillEmpty(card, {{kCosto, kZeroAmount}, {kGiacenza, kZero}, {kValore, kZeroAmount}});
    if (const auto v = valoreGiacenza(card.text(kCosto), card.text(kGiacenza))) {
        card.setText(kValore, *v);
    } else {
        card.setText(kCosto, kZeroAmount);
        card.setText(kGiacenza, kZero);
        card.setText(kValore, kZeroAmount);
    }
}

namespace {

// Save's steps before the archive is opened. The stock and the minimum stock are whole
// numbers once saved; one that cannot be read ends Save with the archive message.
bool saveSteps(archive::ArchiveEditor& editor)
{
    // The code check comes before any control is touched, so a card refused for a missing code
    // keeps every text as the user left it.
    archive::EditorView& card = editor.view();
    if (trimmed(card.text(u"txtCodice"_qs)).isEmpty()) {
        editor.messages().show(archive::MessageKind::Warning, kCodeWarning);
        card.setFocus(u"txtCodice"_qs);
        return false;
    }
    // Blank number fields become the same zero texts that editorConfig uses as blank defaults, so
    // the reads that follow see numbers.
    fillEmpty(card, {{kGiacenza, kZero}, {kSottoscorta, kZero}, {kPercIva, kZero}, {kCosto, kZeroAmount},
                     {kValore, kZeroAmount}, {kPrezzo, kZeroAmount}, {kPrezzoConIva, kZeroAmount}});
    for (const QString& control : {kGiacenza, kSottoscorta}) {
        double v = 0;
        if (!readNumber(card.text(control), v)) {
            editor.messages().show(editor.config().accessKinds.save, archive::kArchiveAccessMessage);
            return false;
        }
        // Stock and minimum stock are written back rounded by Arrotonda with no decimals, so the
        // saved texts are whole numbers.
        card.setText(control, floatToStr(Arrotonda(v, 0)));
    }
    // The outcome of Calcola is not checked: text that is not a number warns and zeroes the
    // prices, but Save still goes on.
    calcolaPrezzoConIva(card, editor.messages());
    calcolaValore(card);
    // A computed amount too long for its field, or too large to be written without an
    // exponent, is corrected where it comes from, the price or the cost the user typed:
    // Save fills the computed field in again anyway.
    const struct {
        const QString& computed;
        const QString& source;
    } derived[] = {{kValore, kCosto}, {kPrezzoConIva, kPrezzo}};
    for (const auto& d : derived) {
        // The layout is scanned to find the computed control's field and its width. Only that
        // field's text is tested with storesNumber, and a failure shows the caption, the text and
        // the width, then stops Save.
        for (const archive::FieldDef& f : TArticolo::layout().fields()) {
            if (f.control != d.computed || archive::storesNumber(card.text(f.control), f.width)) continue;
            const QString caption = editor.captionOf(f.control);
            editor.messages().show(archive::MessageKind::Warning,
                                   archive::unstorableNumberMessage(caption, card.text(f.control), f.width));
            card.setFocus(d.source);
            return false;
        }
    }
    return true;
}

} // namespace

// The archive path is a lambda, so programFile is resolved each time the editor asks for it, not
// when the config is built.
archive::EditorConfig editorConfig()
{
    archive::EditorConfig c;
    c.layout = &TArticolo::layout();
    c.archivePath = [] { return programFile(TArticolo::kFileName); };
    c.firstControl = u"txtCodice"_qs;
    c.accessKinds = archive::AccessMessageKinds::warehouse();
    // Amount controls start at "0,00" and the count and rate controls at "0", the same texts that
    // fillEmpty puts into blank fields during Save.
    for (const QString& control : {kCosto, kValore, kPrezzo, kPrezzoConIva}) c.blankDefaults.insert(control, kZeroAmount);
    for (const QString& control : {kGiacenza, kSottoscorta, kPercIva}) c.blankDefaults.insert(control, kZero);
    c.duplicateClears = {u"lblFile01"_qs, u"lblFile02"_qs, u"lblFile03"_qs, u"lblDesc01"_qs, u"lblDesc02"_qs,
                         u"lblDesc03"_qs, u"lblCartella"_qs, u"lblCartellaDesc"_qs};
    c.checks = saveSteps;
    return c;
}

// The three texts are the caller's own strings, so blanks come back as "0" even on success. For
// example, stock 10 and quantity 3 give 13 with kAdd and 7 with kSubtract.
void calcolaTotale(const QString& direction, QString& giacenza, QString& quantita, QString& totale)
{
    for (QString* t : {&giacenza, &quantita, &totale})
        if (trimmed(*t).isEmpty()) *t = kZero;
    double a = 0, b = 0;
    if (!readNumber(giacenza, a) || !readNumber(quantita, b)) {
        // A failed read zeroes the total as well, even when the direction would have left it
        // unchanged.
        giacenza = quantita = totale = kZero;
        return;
    }
    const QString d = trimmed(direction);
    if (d == kAdd)
        totale = floatToStr(a + b);
    else if (d == kSubtract)
        totale = floatToStr(a - b);
}

// The whole record is decoded only to read the code, stock and cost. Quantity and stock are read
// as long double. A quantity equal to the stock is allowed and leaves a stock of 0. For example, a
// stock of 10 and a quantity of 3 give "7" and a value of cost times 7.
StockUnload unloadStock(const QByteArray& record, const QString& quantity)
{
    const TArticolo a = TArticolo::decode(record);
    long double q = 0, s = 0;
    if (!tryStrToFloat(trimmed(quantity), q) || !tryStrToFloat(a.Giacenza, s))
        throw ArchiveError(u"article \"%1\": quantity or stock is not a number"_qs.arg(a.Codice));
    StockUnload out;
    if (q > s) {
        out.aboveStock = true;
        return out;
    }
    out.giacenza = floatToStr(s - q);
    // A cost that is not a number gives a value of "0,00" instead of failing the unload.
    out.valore = valoreGiacenza(a.Costo, out.giacenza).value_or(kZeroAmount);
    const RecordLayout& l = TArticolo::layout();
    // Cut to its field a stock or a value would be stored as another number.
    for (const auto& [field, text] : {std::pair{u"Giacenza"_qs, out.giacenza}, std::pair{u"Valore"_qs, out.valore}}) {
        const int i = l.indexOf(field);
        if (!archive::fitsWidth(text, l.field(i).width)) {
            out.overlongField = i;
            return out;
        }
    }
    // Both widths are checked before this copy is made, so an overlong result leaves out.record
    // empty and the stored record untouched.
    out.record = record;
    // Overwrites only the field's own bytes, at its layout offset and width, in the copy; every
    // other byte stays as it was read.
    const auto store = [&](const QString& field, const QString& text) {
        const int i = l.indexOf(field);
        archive::storeText(out.record.data() + l.offset(i), l.field(i).width, text);
    };
    store(u"Giacenza"_qs, out.giacenza);
    store(u"Valore"_qs, out.valore);
    return out;
}

QString importIdentity(const QString& line)
{
    // Every piece before the stock has its fixed width: the line of an article without
    // stock ends where the stock begins.
    static const qsizetype stockColumn = RigaImportaMagazzino(TArticolo{}).size();
    return trimmed(line.left(stockColumn));
}

namespace {

// Builds the identity through the same import line as the chosen line, so the two compare like
// with like.
QString identityOf(const QByteArray& record) { return importIdentity(RigaImportaMagazzino(TArticolo::decode(record))); }

} // namespace

// chosen.record is a 0-based record index, while the position stored in found is 1-based (index
// plus one). A negative index means the line has no position.
ChosenArticle findChosen(ArchiveFile& file, const archive::ResultLine& chosen)
{
    const QString wanted = importIdentity(chosen.text);
    const qint64 count = file.count();
    ChosenArticle out;
    if (chosen.record >= 0) {
        // Records never move: the line's own record is the article, or it is no more.
        if (chosen.record >= count) return out;
        file.seek(chosen.record);
        QByteArray rec = file.read();
        if (identityOf(rec) != wanted) {
            out.state = ChosenArticle::State::Changed;
            return out;
        }
        out.state = ChosenArticle::State::Found;
        out.found = {std::move(rec), chosen.record + 1};
        return out;
    }
    file.seek(0);
    // The scan does not stop at a match: every record is read, and each later match replaces the
    // earlier one.
    for (qint64 i = 0; i < count; ++i) {
        QByteArray rec = file.read();
        if (identityOf(rec) == wanted) {
            out.state = ChosenArticle::State::Found;
            out.found = {std::move(rec), i + 1};
        }
    }
    return out;
}

// findChosen runs outside the locked update. The identity is then checked again inside it, because
// the record may have changed in between.
ImportUnload unloadChosen(ArchiveFile& file, const archive::ResultLine& chosen, const QString& quantity)
{
    using Outcome = ImportUnload::Outcome;
    ImportUnload out;
    const ChosenArticle c = findChosen(file, chosen);
    if (c.state != ChosenArticle::State::Found) {
        out.outcome = c.state == ChosenArticle::State::Changed ? Outcome::Changed : Outcome::Gone;
        return out;
    }
    const QString wanted = importIdentity(chosen.text);
    // Turns the 1-based found position back into the 0-based index that update and noteOwnWrite
    // take.
    const qint64 index = c.found.position - 1;
    // Each refusal inside the callback sets the outcome and returns no record. Only Done returns
    // the rewritten bytes.
    file.update(index, [&](const QByteArray& current) -> std::optional<QByteArray> {
        if (identityOf(current) != wanted) {
            out.outcome = Outcome::Changed;
            return std::nullopt;
        }
        out.before = current;
        out.unload = unloadStock(current, quantity);
        if (out.unload.aboveStock || out.unload.overlongField >= 0) {
            out.outcome = out.unload.aboveStock ? Outcome::AboveStock : Outcome::Overlong;
            return std::nullopt;
        }
        out.outcome = Outcome::Done;
        return out.unload.record;
    });
    // Only a completed unload is noted as this workstation's own write, with the rewritten record
    // and the label that the editor's questions show.
    if (out.outcome == Outcome::Done) archive::noteOwnWrite(file.path(), index, out.unload.record, kImportUnloadBy);
    return out;
}

bool inInventory(const TArticolo& a, const QString& filter)
{
    // With a filter set, an article with a blank category is never listed, whatever the filter.
    if (trimmed(filter).isEmpty()) return true;
    return !trimmed(a.Tipologia).isEmpty() && containsAZ(a.Tipologia, filter);
}

// The sink is cleared first. Each listed line carries its 0-based record index, and runningTotal
// is called after every listed article, not once at the end.
void fillInventory(ArchiveFile& file, const QString& filter, archive::ResultSink& out,
                   const std::function<void(double total)>& runningTotal)
{
    out.clear();
    double total = 0;
    const qint64 count = file.count();
    file.seek(0);
    for (qint64 i = 0; i < count; ++i) {
        const TArticolo a = TArticolo::decode(file.read());
        if (!inInventory(a, filter)) continue;
        double value = 0;
        if (!readNumber(a.Valore, value)) continue; // a damaged article hides none after it
        out.add(RigaInventario(a), i);
        total += value;
        runningTotal(total);
    }
}

QString inventoryTotal(double total)
{
    return u"\u20ac "_qs + NormalizzaImporto(floatToStr(total), AmountKind::Money, 4);
}

namespace {
// A pointer to member lets one loop read every exported field. Columns that set no value kind
// export as text.
struct ExportField {
    QString TArticolo::*member;
    const char* heading;
    int width;
    archive::ExportValue value = archive::ExportValue::Text;
};
// The exported columns in grid order, with the file's heading and width.
const ExportField kExportFields[] = {
    {&TArticolo::Codice, "Codice articolo", 250},
    {&TArticolo::Tipologia, "Tipologia", 250},
    {&TArticolo::Marca, "Marca", 250},
    {&TArticolo::Modello, "Modello", 250},
    {&TArticolo::Descrizione, "Descrizione", 400},
    {&TArticolo::Accessori, "Accessori", 400},
    {&TArticolo::Fornitore, "Fornitore", 250},
    {&TArticolo::Recapiti, "Recapito preferenziale", 250},
    {&TArticolo::Data, "Data acquisto", 200},
    {&TArticolo::Documento, "Estremi documento acquisto", 350},
    {&TArticolo::Ordine, "Modalità ordine merce", 350},
    {&TArticolo::Giacenza, "Giacenza", 200, archive::ExportValue::Number},
    {&TArticolo::Costo, "Costo", 200, archive::ExportValue::Amount},
    {&TArticolo::Valore, "Valore", 200, archive::ExportValue::Amount},
    {&TArticolo::Prezzo, "Prezzo senza IVA", 200, archive::ExportValue::Amount},
    {&TArticolo::PercIva, "Perc. IVA", 150, archive::ExportValue::Number},
    {&TArticolo::Prezzo_con_Iva, "Prezzo con IVA", 200, archive::ExportValue::Amount},
    {&TArticolo::Collocazione, "Collocazione in magazzino", 350},
    {&TArticolo::Altezza, "Altezza", 200},
    {&TArticolo::Larghezza, "Larghezza", 200},
    {&TArticolo::Lunghezza, "Lunghezza", 200},
    {&TArticolo::Scadenza, "Scadenza", 200},
    {&TArticolo::Note, "Note", 400},
};
} // namespace

// Built once. The columns follow kExportFields, so the headings and widths stay in the same order
// as the cells of exportRow.
const archive::ExportSheet& exportSheet()
{
    static const archive::ExportSheet sheet = [] {
        archive::ExportSheet s{u"Magazzino.xls"_qs, u"Magazzino"_qs, {}};
        for (const ExportField& f : kExportFields)
            s.columns.append({QString::fromUtf8(f.heading), f.width, false, f.value});
        return s;
    }();
    return sheet;
}

// Uses the same table as exportSheet, so each cell falls under its heading. The minimum stock, the
// file and description labels and the folder fields are not exported, and the order differs from
// the record order.
QStringList exportRow(const TArticolo& a)
{
    QStringList cells;
    for (const ExportField& f : kExportFields) cells.append(trimmed(a.*f.member));
    return cells;
}

} // namespace orv::warehouse
