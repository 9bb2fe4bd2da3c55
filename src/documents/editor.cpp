/*
 * Builds the quote and delivery-note editor window from an EditorSpec and wires its behaviour.
 * editorLayout stacks the command bar, three header panels, six pages of five article rows, and
 * the totals and hint line into one container. Pages two to six are deferred, and their rows are
 * bound only once they exist, through deferredBuilt and bindPages. Typing a number blanks the
 * derived amounts and totals. Save first tidies the typed numbers, then recalculates with Calcola
 * and hands the card to the archive editor only when the calculation ran to the end. Closing the
 * window writes the issuing company back to the settings file.
 */
#include "documents/editor.h"

#include "kit/windowtable.h"
#include "kit/dialogs/checkers.h"
#include "kit/dialogs/guida.h"
#include "kit/dialogs/logo.h"
#include "kit/dialogs/numerazione.h"
#include "kit/dialogs/settings.h"
#include "archive/helpers.h"
#include "kit/editorlayout.h"
#include "kit/input.h"
#include "kit/provinces.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"
#include "platform/ui/input.h"
#include "platform/ui/services.h"
#include "documents/documenti.h"
#include "documents/numeri.h"

namespace orv::documents {
using namespace orv::archive;
using namespace orv::platform;
} // namespace orv::documents

namespace orv::documents {

using namespace orv::platform::ui;

namespace {

const QColor kCaption = kit::kEditorCaption;
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kCommand = kit::kEditorCommand;
const QColor kFrame = kit::kEditorFrame;
const QColor kHintBand(0x6A, 0x5A, 0xCD);
const QColor kAmount(0xFF, 0xE8, 0xCC);
const FontSpec kFieldFont{u"Verdana"_qs, 12, true, false, false, QColor()};
const FontSpec kCaptionFont{u"Verdana"_qs, 11, true, false, false, kCaption};
const FontSpec kTotalFont{u"Verdana"_qs, 13, true, false, false, QColor(0x1F, 0x3F, 0x6E)};

// Every edit, combo and check box in the header, the rows and the totals uses this height, and the
// row amount's frame matches it.
constexpr int kFieldHeight = 22;
// The row pages' rectangle inside panContainer; kPageX is also the left edge of the command bar,
// the header panels and the totals, which line them up in one column.
constexpr int kPageX = 25, kPageY = 330, kPageW = 945, kPageH = 230;

// A header field at its place in its panel; its caption stands above it.
struct Field {
    const char* name;
    const char* caption; // nullptr: the kind's own caption
    int x, y, w;
    Align align = Align::Left;
    // A combo is filled with the province codes instead of being a plain edit; only the two
    // province fields set it.
    bool combo = false;
};
// Rows of fields stand 40 pixels apart, because addField puts each caption 17 pixels above its
// field.
const Field kIssuerFields[] = {
    {"txtDitta", "Ditta emittente:", 10, 26, 250},
    {"txtViaDitta", "Via e numero civico:", 10, 66, 340},
    {"txtCapDitta", "CAP:", 10, 106, 70},
    {"txtCittaDitta", "Città:", 88, 106, 196},
    {"txtProvDitta", "Prov.", 292, 106, 58, Align::Left, true},
    {"txtIvaDitta", "Partita IVA:", 10, 146, 138},
    {"txtCodFiscDitta", "Codice fiscale:", 182, 146, 138},
    {"txtLibero01", "Campo libero 1:", 10, 186, 340},
    {"txtLibero02", "Campo libero 2:", 10, 226, 340},
};
const Field kCustomerFields[] = {
    {"txtCliente", "Cognome e nome o ragione sociale Cliente:", 10, 26, 310},
    {"txtViaCliente", "Via e numero civico:", 10, 66, 340},
    {"txtCapCliente", "CAP:", 10, 106, 70},
    {"txtCittaCliente", "Città:", 88, 106, 196},
    {"txtProvCliente", "Prov.", 292, 106, 58, Align::Left, true},
    {"txtIvaCliente", "Partita IVA:", 10, 146, 138},
    {"txtCodFiscCliente", "Codice fiscale:", 182, 146, 138},
    {"txtRiferimenti", "Riferimenti:", 10, 186, 340},
};
// The number field has no caption of its own, so addHeader gives it spec.numberCaption and each
// kind names its document.
const Field kNumberFields[] = {
    {"txtNumFatt", nullptr, 10, 26, 189, Align::Center},
    {"txtData", "Data emissione:", 10, 66, 150, Align::Center},
    {"txtPagamento", "Pagamento:", 10, 106, 189},
    {"txtBanca", "Banca d'appoggio:", 10, 146, 189},
    {"txtIban", "IBAN:", 10, 186, 189},
};

// The small buttons beside the header fields.
struct Button22 {
    const char* name;
    const char* panel;
    int x, y, w;
    Artwork art;
};

// Draws a single sign as bold 17-point text in the given colour, as the artwork of the clear and
// check buttons.
Artwork mark(const QString& sign, const QColor& colour)
{
    return art::words(sign, {u"DejaVu Sans"_qs, 17, true, false, false, colour});
}

// The command bar: groups of commands, left to right; an empty word marks the position
// label between the arrows.
struct Command {
    const char* name;
    int width;
    QString words;
    // Used only when words is empty and the entry is not the position label; the arrows set it,
    // and the others keep the default.
    art::Icon icon = art::Icon::Logo;
};

// The row pages' columns: left edge and width inside the 945 x 230 page.
struct Column {
    const char* name; // the title label's name, followed by the page's letter
    const char* title;
    int x, w;
    Align align;
};
// addPages repeats these left edges and widths for the row controls, so a change here must be made
// there too, or titles and fields drift apart.
const Column kColumns[] = {
    {"titQuant", "Quant.", 44, 54, Align::Center},
    {"titCodice", "Codice articolo:", 108, 142, Align::Left},
    {"titDesc", "Descrizione:", 260, 300, Align::Left},
    {"titPrezzo", "Prezzo:", 570, 108, Align::Right},
    {"titPercSconto", "% Sc.", 688, 54, Align::Center},
    {"titImporto", "Importo tot.", 752, 108, Align::Right},
    {"titEs", "Es.", 862, 30, Align::Center},
};

// Page 1 gives "A" and page 6 gives "F"; the letter suffixes each page's own copies of the arrows,
// titles and caption band.
QString letterOf(int page) { return QString(QChar(u'A' + page - 1)); }

// With rowControl's two-digit numbering, page 3 is the panel "grpPage03".
QString pageName(int page) { return rowControl(u"grpPage", page); }

void addField(Layout& l, const Field& f, const QString& panel, const QString& caption)
{
    const QString name = QString::fromLatin1(f.name);
    // The caption label takes the field's name with "txt" replaced by "lbl" (txtDitta becomes
    // lblDitta), and it is 30 pixels wider than the field so a long caption can overrun it.
    l.push_back(label(u"lbl"_qs + name.mid(3), f.x, f.y - 17, f.w + 30, 16, caption).font(kCaptionFont).in(panel));
    Item field = f.combo ? combo(name, f.x, f.y, f.w, kFieldHeight).items(kit::provinceCodes())
                         : edit(name, f.x, f.y, f.w, kFieldHeight);
    // captionedBy names that label, the same name the caption was just given, so the field is
    // linked to its caption label.
    l.push_back(field.align(f.align).font(kFieldFont).highlighted().captionedBy(u"lbl"_qs + name.mid(3)).in(panel));
}

void addCommandBar(Layout& l, const EditorSpec& spec)
{
    const QString in = u"panContainer"_qs;
    using art::Icon;
    // Five framed groups, left to right; the pending command's words come from the kind.
    const std::vector<std::vector<Command>> groups = {
        {{"cmdNuovo", 54, u"Nuovo"_qs}, {"cmdSalva", 54, u"Salva"_qs}, {"cmdTrova", 54, u"Trova"_qs},
         {"cmdSospese", 74, spec.pendingWords}},
        {{"cmdAnteprima", 70, u"Anteprima"_qs}, {"cmdStampa", 56, u"Stampa"_qs}, {"cmdPDF", 46, u"PDF"_qs}},
        {{"cmdPrimo", 24, {}, Icon::ArrowFirst},
         {"cmdIndietro", 24, {}, Icon::ArrowPrev},
         {"lblPosizione", 60, {}},
         {"cmdAvanti", 24, {}, Icon::ArrowNext},
         {"cmdUltimo", 24, {}, Icon::ArrowLast}},
        {{"cmdNumerazione", 86, u"Numerazione"_qs}, {"cmdEsporta", 58, u"Esporta"_qs}},
        {{"cmdGuida", 50, u"Guida"_qs}, {"cmdEsci", 46, u"Esci"_qs}},
    };
    // One caption size for the whole bar.
    std::vector<std::pair<QString, QSizeF>> captions;
    // Only worded commands count toward the shared text size; the arrows and the position label
    // are left out, and each caption must fit its width by 48.
    for (const auto& g : groups)
        for (const Command& c : g)
            if (!c.words.isEmpty() && QLatin1StringView(c.name) != "lblPosizione")
                captions.emplace_back(c.words, QSizeF(c.width, 48));
    const int captionSize = art::commandTextSize(captions);
    int x = kPageX;
    int group = 0;
    for (const auto& g : groups) {
        int w = 0;
        // A group's width is each command's width plus a 3-pixel gap. The first group gives
        // 54+54+54+74 plus 4×3, which is 248.
        for (const Command& c : g) w += c.width + 3;
        // The frame is 9 pixels wider than the commands: 6 pixels before the first and 3 after the
        // last command's gap.
        l.push_back(rect(u"shpComandi"_qs + QString::number(++group), x, 8, w + 9, 58, Qt::white).stroke(kFrame)
                        .radius(4).in(in));
        int cx = x + 6;
        for (const Command& c : g) {
            const QString name = QString::fromLatin1(c.name);
            // The position label starts empty; it is the only entry that is neither a picture
            // command nor an icon.
            if (name == u"lblPosizione")
                l.push_back(label(name, cx, 24, c.width, 26, QString()).centre()
                                .font({u"Verdana"_qs, 12, true, false, false, kCaption}).in(in));
            else if (c.words.isEmpty())
                l.push_back(command(name, cx, 24, c.width, 26, art::icon(c.icon)).in(in));
            else
                l.push_back(command(name, cx, 13, c.width, 48, art::command(c.words, kCommand, captionSize)).in(in));
            cx += c.width + 3;
        }
        // Each frame is followed by 10 pixels of gap: from x 25 the first frame is 257 wide, so
        // the second group starts at 292.
        x += w + 9 + 10;
    }
}

void addHeader(Layout& l, const EditorSpec& spec)
{
    const QString in = u"panContainer"_qs;
    const struct {
        const char* name;
        int x;
        int w;
        QColor fill;
    } panels[] = {
        {"panDitta", kPageX, 360, QColor(0xE4, 0xEC, 0xF6)},
        {"panCliente", kPageX + 368, 360, QColor(0xE3, 0xEF, 0xE3)},
        {"panNumFattura", kPageX + 736, 209, QColor(0xFF, 0xF8, 0xDC)},
    };
    for (const auto& p : panels)
        l.push_back(panel(QString::fromLatin1(p.name), p.x, 72, p.w, 254).fill(p.fill).stroke(kFrame).radius(4).in(in));
    const auto fields = [&](const auto& table, const QString& panelName) {
        for (const Field& f : table)
            addField(l, f, panelName, f.caption ? QString::fromUtf8(f.caption) : spec.numberCaption);
    };
    fields(kIssuerFields, u"panDitta"_qs);
    fields(kCustomerFields, u"panCliente"_qs);
    fields(kNumberFields, u"panNumFattura"_qs);

    const QColor green(0x2E, 0x7D, 0x32);
    // Each button sits just right of the field it acts on; btnCancDitta, for example, starts at
    // 266, beside txtDitta, which ends at 260.
    const Button22 buttons[] = {
        {"btnCancDitta", "panDitta", 266, 26, 22, mark(QString(QChar(0x2716)), QColor(0xC6, 0x28, 0x28))},
        {"btnLogo", "panDitta", 294, 26, 46, art::icon(art::Icon::Logo)},
        {"btnIvaDitta", "panDitta", 152, 146, 22, mark(QString(QChar(0x2714)), green)},
        {"btnCodFiscDitta", "panDitta", 326, 146, 22, mark(QString(QChar(0x2714)), green)},
        {"impCliente", "panCliente", 328, 26, 22, art::icon(art::Icon::Customers)},
        {"btnIvaCliente", "panCliente", 152, 146, 22, mark(QString(QChar(0x2714)), green)},
        {"btnCodFiscCliente", "panCliente", 326, 146, 22, mark(QString(QChar(0x2714)), green)},
        {"impOggi", "panNumFattura", 167, 66, 22, art::icon(art::Icon::Schedule, QColor(0xC6, 0x28, 0x28))},
    };
    for (const Button22& b : buttons)
        l.push_back(command(QString::fromLatin1(b.name), b.x, b.y, b.w, 22, b.art).in(QString::fromLatin1(b.panel)));
    // The kind's own extra command; its name and caption come from the spec, and the constructor
    // asserts that it was built.
    l.push_back(button(spec.extraCommand, 180, 218, 170, 28, spec.extraCaption).in(u"panCliente"_qs));
    // The kind's own values, kept by the record without being shown.
    for (const archive::FieldDef& f : spec.record->fields()) {
        // Every record field whose control is named "mem…" gets a hidden label in the customer
        // panel, so each such value has a control on the form even though it is never shown.
        if (f.control.startsWith(u"mem"))
            l.push_back(label(f.control, 0, 0, 10, 10, QString()).hidden().in(u"panCliente"_qs));
    }
}

void addPages(Layout& l, const EditorSpec& spec)
{
    const QString in = u"panContainer"_qs;
    for (int p = 1; p <= kPages; ++p) {
        const QString page = pageName(p);
        Item panelItem = panel(page, kPageX, kPageY, kPageW, kPageH).fill(Qt::white).stroke(kFrame).radius(4).in(in);
        // The hidden pages hold most of the window; they wait until it is first needed.
        if (p > 1) panelItem.hidden().deferred();
        l.push_back(panelItem);
        // The first row number of the page: page 2 starts at row 6, so its band reads pageWords +
        // " da 6 a 10".
        const int first = (p - 1) * kRowsPerPage + 1;
        l.push_back(picture(u"imgPagina_"_qs + letterOf(p), 70, 8, 805, 34,
                            art::captionBand(spec.pageWords + u" da "_qs + QString::number(first) + u" a "_qs
                                                 + QString::number(first + kRowsPerPage - 1),
                                             QColor(0x1F, 0x3F, 0x6E), QColor(0x4A, 0x7D, 0xB5)))
                        .in(page));
        // Every page gets both arrows, even page 1's back arrow and page 6's forward arrow;
        // bindPages gives a click and a hint only to those with a neighbouring page.
        l.push_back(rect(u"shpIndietro_"_qs + letterOf(p), 12, 10, 46, 30, QColor(0xF4, 0xF6, 0xF8)).stroke(kFrame)
                        .radius(3).in(page));
        l.push_back(command(u"imgIndietro_"_qs + letterOf(p), 20, 14, 30, 22, art::icon(art::Icon::ArrowPrev)).in(page));
        l.push_back(rect(u"shpAvanti_"_qs + letterOf(p), 894, 10, 46, 30, QColor(0xF4, 0xF6, 0xF8)).stroke(kFrame)
                        .radius(3).in(page));
        l.push_back(command(u"imgAvanti_"_qs + letterOf(p), 902, 14, 30, 22, art::icon(art::Icon::ArrowNext)).in(page));
        // Titles carry the page's letter (titQuantA, titQuantB…), so each page has its own set and
        // captionedBy can name the one on the same page.
        for (const Column& c : kColumns)
            l.push_back(label(QString::fromLatin1(c.name) + letterOf(p), c.x, 48, c.w, 16, QString::fromLatin1(c.title))
                            .align(c.align).font(kCaptionFont).in(page));
        for (int n = first; n < first + kRowsPerPage; ++n) {
            // Rows are 32 pixels apart from y 66, so the fifth row sits at 194 and ends at 216,
            // inside the 230-pixel page.
            const int y = 66 + (n - first) * 32;
            const auto name = [n](const char16_t* prefix) { return rowControl(prefix, n); };
            // A row's field is named by its column's title and the row's number.
            const QString row = u"riga "_qs + QString::number(n);
            const auto column = [&](const char* title) { return QString::fromLatin1(title) + letterOf(p); };
            l.push_back(label(name(u"lblNum"), 6, y + 2, 30, 18, QString::number(n) + u'.').align(Align::Right)
                            .font({u"Verdana"_qs, 12, true, false, false, kMaroon}).in(page));
            l.push_back(edit(name(u"txtQuant"), 44, y, 54, kFieldHeight).centre().font(kFieldFont).highlighted()
                            .captionedBy(column("titQuant"), row).in(page));
            l.push_back(edit(name(u"txtCodice"), 108, y, 142, kFieldHeight).font(kFieldFont).highlighted()
                            .captionedBy(column("titCodice"), row).in(page));
            l.push_back(edit(name(u"txtDesc"), 260, y, 300, kFieldHeight).font(kFieldFont).highlighted()
                            .captionedBy(column("titDesc"), row).in(page));
            l.push_back(edit(name(u"txtPrezzo"), 570, y, 108, kFieldHeight).align(Align::Right).font(kFieldFont)
                            .highlighted().captionedBy(column("titPrezzo"), row).in(page));
            l.push_back(edit(name(u"txtPercSconto"), 688, y, 54, kFieldHeight).centre().font(kFieldFont)
                            .highlighted().captionedBy(column("titPercSconto"), row).in(page));
            l.push_back(rect(name(u"shpImporto"), 752, y, 108, kFieldHeight, kAmount).stroke(QColor(0xE0, 0xA0, 0x60))
                            .radius(2).in(page));
            // The amount is a label, not an edit: it is only written by the calculation, starts at
            // "0,00", and is drawn over the shpImporto frame.
            l.push_back(label(name(u"txtImporto"), 754, y + 2, 100, 18, u"0,00"_qs).align(Align::Right)
                            .font(kFieldFont).captionedBy(column("titImporto"), row).in(page));
            l.push_back(check(name(u"chkEs"), 871, y, 22, kFieldHeight, QString()).in(page));
            l.push_back(command(name(u"impMag"), 910, y, 22, 22, art::icon(art::Icon::Warehouse)).in(page));
        }
    }
}

void addTotals(Layout& l, const EditorSpec& spec)
{
    const QString in = u"panContainer"_qs;
    const struct {
        const char* name;
        const char* caption; // nullptr: the kind's total caption
        int x, w;
    } totals[] = {
        {"txtTotImponibile", "Tot. imponibile:", kPageX, 130},
        {"txtTotImposta", "Tot. imposta:", kPageX + 224, 130},
        {"txtTotIva", "Tot. IVA inclusa:", kPageX + 364, 130},
        {"txtTotEsente", "Tot. esente:", kPageX + 504, 130},
        {"txtTotFattura", nullptr, kPageX + 763, 182},
    };
    for (const auto& t : totals) {
        const QString name = QString::fromLatin1(t.name);
        const bool grand = !t.caption;
        // As in addField, the caption is "lbl" plus the name after "txt" (txtTotFattura becomes
        // lblTotFattura). The entry with no caption is the document total, which takes the kind's
        // caption, a paler fill and the larger total font.
        l.push_back(label(u"lbl"_qs + name.mid(3), t.x, 566, t.w, 16,
                          grand ? spec.totalCaption : QString::fromUtf8(t.caption))
                        .font(kCaptionFont).in(in));
        l.push_back(rect(u"shp"_qs + name.mid(3), t.x, 583, t.w, 26, grand ? QColor(0xFF, 0xF3, 0xC4) : kAmount)
                        .stroke(QColor(0xE0, 0xA0, 0x60)).radius(3).in(in));
        l.push_back(label(name, t.x + 4, 586, t.w - 10, 20, u"0,00"_qs).align(Align::Right)
                        .font(grand ? kTotalFont : kFieldFont).captionedBy(u"lbl"_qs + name.mid(3)).in(in));
    }
    // The VAT rate sits between the taxable total, which ends at kPageX+130, and the tax total at
    // kPageX+224.
    l.push_back(label(u"lblPercIva"_qs, kPageX + 140, 566, 80, 16, u"IVA:"_qs).font(kCaptionFont).in(in));
    l.push_back(edit(u"txtPercIva"_qs, kPageX + 140, 585, 56, kFieldHeight).centre().font(kFieldFont).highlighted()
                    .captionedBy(u"lblPercIva"_qs).in(in));
    l.push_back(label(u"lblPercento"_qs, kPageX + 200, 587, 16, 20, u"%"_qs).font(kFieldFont).in(in));
    // Calcola fills the gap between the exempt total, which ends at kPageX+634, and the document
    // total at kPageX+763.
    l.push_back(button(u"cmdCalcola"_qs, kPageX + 645, 580, 108, 30, u"Calcola"_qs).in(in));

    // The bottom line: the hint line, the notes and the document's flag.
    // The band holds three lines: the longest hints (a command's, a row's check box's) wrap
    // rather than being cut at the band's edge.
    l.push_back(rect(u"bkgInfo"_qs, kPageX, 620, 420, 50, kHintBand).radius(4).in(in));
    // panInfo is the hint line that showHint writes and the background controls empty.
    l.push_back(label(u"panInfo"_qs, kPageX + 8, 623, 404, 44, u"Pronto per archiviare una nuova scheda..."_qs)
                    .font({u"Tahoma"_qs, 12, false, false, false, Qt::white}).wrap().in(in));
    l.push_back(label(u"lblNote"_qs, kPageX + 432, 628, 56, 20, u"NOTE:"_qs).font(kCaptionFont).in(in));
    l.push_back(edit(u"txtNote"_qs, kPageX + 488, 628, 316, kFieldHeight).font(kFieldFont).highlighted()
                    .captionedBy(u"lblNote"_qs).in(in));
    // The document's flag; its caption comes from the kind.
    l.push_back(check(u"chkSaldata"_qs, kPageX + 818, 628, 127, kFieldHeight, spec.flagCaption).font(kFieldFont).in(in));

    // Values the editor carries without showing them.
    l.push_back(label(u"lblFile"_qs, 0, 0, 10, 10, QString()).hidden().in(in));
    // The start number defaults to "1"; cmdNuovoClick overwrites it from the settings, and an
    // empty value read there becomes "1" again.
    l.push_back(label(u"lblInizio"_qs, 0, 0, 10, 10, u"1"_qs).hidden().in(in));
    // Overwritten by cmdNuovoClick with the year switch before documentNumber reads it.
    l.push_back(label(u"lblSolare"_qs, 0, 0, 10, 10, u"ANNO"_qs).hidden().in(in));
}

Layout editorLayout(const EditorSpec& spec)
{
    // panContainer comes first because every item added after it is placed "in" it.
    Layout l{panel(u"panContainer"_qs, 0, 0, 995, 692).centred()};
    addCommandBar(l, spec);
    addHeader(l, spec);
    addPages(l, spec);
    addTotals(l, spec);
    return l;
}

FormSpec formSpec(const EditorSpec& spec)
{
    // The window is 1016 × 713 around a 995 × 692 container, sizeable and opened maximised.
    return {spec.formName, spec.caption, 1016, 713, Border::Sizeable, Placement::Maximized, QColor(0x9F, 0xB1, 0xC8),
            Qt::white};
}

// Digits, and the comma where decimals are allowed, and the editing keys; Tab belongs to
// the window, which moves the focus along its tab order.
void numberKey(Word& key, QChar& keyChar, bool decimals)
{
    // Tab is passed through unfiltered, so the window's tab order keeps working.
    if (key == vk::Tab) return;
    acceptOnly(key, keyChar, decimals ? u"," : u"");
}

// The background parts of the window: moving the mouse over them empties the hint line.
bool isBackground(const Control& c)
{
    const QString& n = c.name();
    // panInfo also starts with "pan" but is left out, so moving the mouse onto the hint line does
    // not empty it.
    return (n.startsWith(u"pan") && n != u"panInfo") || n.startsWith(u"grpPage") || n.startsWith(u"shp")
           || n.startsWith(u"bkg") || n.startsWith(u"imgPagina_");
}

// Two fields cut a longer text on every key release, and only these two.
const struct {
    // The row number (1–30), the row control's prefix, and the most characters kept after each key
    // release: row 2's price keeps 10 and row 10's discount keeps 6.
    int row;
    const char16_t* field;
    int length;
} kCutOnKeyUp[] = {{2, u"txtPrezzo", 10}, {10, u"txtPercSconto", 6}};

} // namespace

DocumentEditor::DocumentEditor(QWidget* owner, EditorSpec spec)
    : Form(owner, formSpec(spec), editorLayout(spec)), spec_(std::move(spec)),
      editor_(editorConfig(*spec_.record, [this] { return yearFile(); }, spec_.saveTexts), view_,
              kit::boxMessages())
{
    // Later code dereferences findControl(spec_.extraCommand) without a check (the click table,
    // bindHints), so the kind's layout must build that control.
    Q_ASSERT(builtControl(spec_.extraCommand));
    // Room for all thirty rows is reserved up front, so the push_back calls in bindPages never
    // reallocate, and Row references handed out by row() stay valid.
    rows_.reserve(kRows);
    bindHeader();
    bindHints();
    // Only page 1 exists at this point, so this binds its five rows and marks the background among
    // all controls built so far.
    bindPages(0);

    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this](CloseAction& a) { FormClose(a); };
    using E = DocumentEditor;
    const std::pair<Control*, void (E::*)()> clicks[] = {
        {&cmdNuovo, &E::cmdNuovoClick},         {&cmdSalva, &E::cmdSalvaClick},
        {&cmdTrova, &E::cmdTrovaClick},         {&cmdSospese, &E::cmdSospeseClick},
        {&cmdAnteprima, &E::cmdAnteprimaClick}, {&cmdStampa, &E::cmdStampaClick},
        {&cmdPDF, &E::cmdPDFClick},             {&cmdPrimo, &E::cmdPrimoClick},
        {&cmdIndietro, &E::cmdIndietroClick},   {&cmdAvanti, &E::cmdAvantiClick},
        {&cmdUltimo, &E::cmdUltimoClick},       {&cmdNumerazione, &E::cmdNumerazioneClick},
        {&cmdEsporta, &E::cmdEsportaClick},     {&cmdGuida, &E::cmdGuidaClick},
        {&cmdEsci, &E::cmdEsciClick},           {&cmdCalcola, &E::cmdCalcolaClick},
        {&btnCancDitta, &E::btnCancDittaClick}, {&btnLogo, &E::btnLogoClick},
        {&btnIvaDitta, &E::btnIvaDittaClick},   {&btnIvaCliente, &E::btnIvaClienteClick},
        {&btnCodFiscDitta, &E::btnCodFiscDittaClick}, {&btnCodFiscCliente, &E::btnCodFiscClienteClick},
        {&impCliente, &E::impClienteClick},     {&impOggi, &E::impOggiClick},
        {findControl(spec_.extraCommand), &E::extraClick},
    };
    // Each control's click calls its member handler through the pointer it is paired with.
    for (const auto& [c, handler] : clicks) c->onClick = [this, h = handler] { (this->*h)(); };
}

void DocumentEditor::deferredBuilt(size_t first)
{
    // Binds the rows of the pages just built, then applies the record's widths to their edits,
    // which fitFieldWidths skipped while they did not exist.
    bindPages(first);
    fitFieldWidths();
}

// The row pages built so far and not bound yet, and the background among the controls
// built from `first` on.
void DocumentEditor::bindPages(size_t first)
{
    const QString forward = u"Visualizza i prossimi cinque articoli."_qs;
    const QString back = u"Visualizza i cinque articoli precedenti."_qs;
    // Starts at the first page whose rows are not bound yet: with page 1's five rows in rows_, p
    // starts at 2.
    for (int p = int(rows_.size()) / kRowsPerPage + 1; p <= kPages; ++p) {
        // Stops at the first page whose first quantity is not built yet; a later deferredBuilt
        // call resumes from here.
        if (!builtControl(rowControl(u"txtQuant", (p - 1) * kRowsPerPage + 1))) break;
        for (int n = (p - 1) * kRowsPerPage + 1; n <= p * kRowsPerPage; ++n) {
            const auto name = [n](const char16_t* prefix) { return rowControl(prefix, n); };
            rows_.push_back(Row{n, control<Label>(name(u"lblNum")), control<Edit>(name(u"txtQuant")),
                                control<Edit>(name(u"txtCodice")), control<Edit>(name(u"txtDesc")),
                                control<Edit>(name(u"txtPrezzo")), control<Edit>(name(u"txtPercSconto")),
                                control<Shape>(name(u"shpImporto")), control<Label>(name(u"txtImporto")),
                                control<CheckBox>(name(u"chkEs")), control<Image>(name(u"impMag"))});
            Row& r = rows_.back();
            bindRow(r);
            showHint(r.impMag, u"Importa i dati dell'articolo dal magazzino."_qs);
            showHint(r.chkEs, u"Contrassegna come articolo esente da IVA."_qs);
        }
        // The last page has no forward arrow click and the first no back arrow click, so their
        // arrows do nothing.
        if (p < kPages) {
            forwardArrow(p).onClick = [this, p] { showPage(p + 1); };
            showHint(forwardArrow(p), forward);
        }
        if (p > 1) {
            backArrow(p).onClick = [this, p] { showPage(p - 1); };
            showHint(backArrow(p), back);
        }
    }
    const auto& all = controls();
    // Only controls from index `first` on are checked, so each control built earlier keeps the
    // handler it was given in an earlier pass.
    for (size_t i = first; i < all.size(); ++i) {
        if (isBackground(*all[i])) all[i]->onMouseMove = [this](ShiftState, double, double) { panInfo.setText(QString()); };
    }
}

void DocumentEditor::showHint(Control& c, const QString& text)
{
    // Replaces any earlier mouse-move handler of the control, so a later hint for the same control
    // wins.
    c.onMouseMove = [this, text](ShiftState, double, double) { panInfo.setText(text); };
}

DocumentEditor::Row& DocumentEditor::row(int number)
{
    // Numbers outside 1..30 throw. A row on a page not built yet asks for the deferred pages to be
    // built first, and rows_.at throws if it is still not bound afterwards.
    if (number < 1 || number > kRows) throw std::out_of_range("no row " + std::to_string(number));
    if (size_t(number) > rows_.size()) buildDeferred();
    return rows_.at(size_t(number - 1));
}

Panel& DocumentEditor::page(int number) const { return control<Panel>(pageName(number)); }
Image& DocumentEditor::forwardArrow(int page) const { return control<Image>(u"imgAvanti_"_qs + letterOf(page)); }
Image& DocumentEditor::backArrow(int page) const { return control<Image>(u"imgIndietro_"_qs + letterOf(page)); }

int DocumentEditor::shownPage() const
{
    // The first visible page, or 0 when none is visible.
    for (int p = 1; p <= kPages; ++p) {
        if (page(p).visible()) return p;
    }
    return 0;
}

void DocumentEditor::bindRow(Row& r)
{
    // Quantity and discount are tidied as plain numbers on leaving, and the price with
    // priceOnExit.
    numberFields_.add(r.txtQuant, &numberOnExit);
    numberFields_.add(r.txtPercSconto, &numberOnExit);
    numberFields_.add(r.txtPrezzo, &priceOnExit);
    // Quantity, price and discount: every key empties the row's amount and the totals,
    // Enter moves along the row, and only digits and the comma are typed.
    const auto amountKey = [this, amount = &r.txtImporto](Control& next) {
        return [this, amount, &next](Word& key, QChar& keyChar, ShiftState) {
            // Tab neither blanks nor is filtered. Every other key, even one numberKey then
            // refuses, empties the row's amount and all five totals, so no figure stays on screen
            // that the new text could contradict.
            if (key == vk::Tab) return;
            amount->setText(QString());
            blankTotals();
            // Enter moves on without being typed: quantity to code, price to discount, discount to
            // the exempt check box.
            if (key == vk::Return) {
                next.setFocus();
                return;
            }
            numberKey(key, keyChar, true);
        };
    };
    r.txtQuant.onKeyDown = amountKey(r.txtCodice);
    r.txtPrezzo.onKeyDown = amountKey(r.txtPercSconto);
    r.txtPercSconto.onKeyDown = amountKey(r.chkEs);
    chainEnter({&r.txtCodice, &r.txtDesc, &r.txtPrezzo}, false);
    for (Edit* e : {&r.txtQuant, &r.txtPrezzo, &r.txtPercSconto}) e->onExit = [this, e] { numberFields_.tidy(*e); };
    // Only the two rows listed in kCutOnKeyUp get a key-up cut; on row 2, for example, a
    // 12-character price is cut to its first 10 characters.
    for (const auto& cut : kCutOnKeyUp) {
        if (cut.row != r.number) continue;
        Edit& e = control<Edit>(rowControl(cut.field, r.number));
        e.onKeyUp = [&e, length = cut.length](Word&, QChar&, ShiftState) {
            if (e.text().size() > length) e.setText(Sinistra(e.text(), length));
        };
    }
    // Captures the row number, so the import targets this row even when row() is called later.
    r.impMag.onClick = [this, n = r.number] { impMagClick(n); };
}

void DocumentEditor::bindHeader()
{
    for (Edit* vat : {&txtIvaDitta, &txtIvaCliente}) {
        // VAT numbers take digits only, without the comma that number fields allow.
        vat->onKeyDown = [](Word& key, QChar& keyChar, ShiftState) { numberKey(key, keyChar, false); };
        vat->setNumberInput({});
    }
    chainEnter({&txtDitta,       &txtViaDitta,       &txtCapDitta,    &txtCittaDitta, &txtProvDitta,  &txtIvaDitta,
                &txtCodFiscDitta, &txtLibero01,      &txtLibero02,    &txtCliente,    &txtViaCliente, &txtCapCliente,
                &txtCittaCliente, &txtProvCliente,   &txtIvaCliente,  &txtCodFiscCliente, &txtRiferimenti,
                &txtNumFatt,     &txtData,           &txtPagamento,   &txtBanca,      &txtIban,       &txtNote});
    // The VAT rate lies outside the circle and joins it at the notes.
    numberFields_.add(txtPercIva, &numberOnExit);
    // The rate changes only the totals, not the row amounts, so typing here blanks the totals
    // alone.
    txtPercIva.onKeyDown = [this](Word& key, QChar& keyChar, ShiftState) {
        if (key == vk::Tab) return;
        blankTotals();
        if (key == vk::Return) {
            txtNote.setFocus();
            return;
        }
        numberKey(key, keyChar, true);
    };
    txtPercIva.onExit = [this] { numberFields_.tidy(txtPercIva); };

    kit::ibanField(txtIban);
    kit::taxCodeField(txtCodFiscDitta);
    kit::taxCodeField(txtCodFiscCliente);
    kit::tidyWhileTyping(txtProvDitta, true, true);
    kit::tidyWhileTyping(txtProvCliente, true, true);
    // Only the customer's province is tidied again on leaving.
    txtProvCliente.onExit = [this] {
        const QString tidy = upperAZ(trimmed(txtProvCliente.text()));
        // Writes only when tidying changed the text, e.g. " mi" becomes "MI".
        if (tidy != txtProvCliente.text()) txtProvCliente.setText(tidy);
    };
    // Each time a province combo is about to take the focus, its list selection is reset to none.
    for (ComboEdit* c : {&txtProvDitta, &txtProvCliente}) c->onCanFocus = [c](bool&) { c->setItemIndex(-1); };
}

void DocumentEditor::bindHints()
{
    QList<std::pair<Control*, QString>> hints = {
        {&btnCancDitta, u"Cancella i dati della Ditta emittente."_qs},
        {&btnLogo, u"Carica il logo della Ditta emittente."_qs},
        {&btnIvaDitta, u"Controlla il numero di partita IVA."_qs},
        {&btnIvaCliente, u"Controlla il numero di partita IVA."_qs},
        {&btnCodFiscDitta, u"Controlla il codice fiscale."_qs},
        {&btnCodFiscCliente, u"Controlla il codice fiscale."_qs},
        {&impCliente, u"Importa i dati del Cliente dall'archivio anagrafico."_qs},
        {findControl(spec_.extraCommand), u"Apri la finestra per l'inserimento dei dati del trasporto."_qs},
        {&impOggi, u"Inserisci la data corrente."_qs},
        {&cmdCalcola, u"Effettua il calcolo dei totali."_qs},
        {&cmdGuida, u"Visualizza la pagina della guida sensibile al contesto."_qs},
        {&cmdEsci, u"Esci da questa schermata di lavoro."_qs},
    };
    // The kind's hints are appended after the shared ones, so a kind's hint on a control already
    // listed replaces the shared one.
    for (const auto& [name, text] : spec_.hints) hints.append({&control<Control>(name), text});
    for (const auto& [c, text] : hints) showHint(*c, text);
    // The form's own surface empties the hint line, like the background controls.
    onMouseMove = [this](ShiftState, double, double) { panInfo.setText(QString()); };
}

void DocumentEditor::blankTotals()
{
    // Blanks the totals to empty text, unlike a stopped calculation, which shows "0,00"; empty
    // totals mark figures that need a new calculation.
    for (Label* total : {&txtTotImponibile, &txtTotImposta, &txtTotIva, &txtTotEsente, &txtTotFattura})
        total->setText(QString());
}

// Empty when no year file has been chosen.
QString DocumentEditor::yearFile() const { return trimmed(lblFile.text()); }

// ---------------------------------------------------------------- life cycle

void DocumentEditor::FormCreate()
{
    // Only page 1 is built at this point; the deferred pages get their widths in deferredBuilt.
    applyProgramFormats();
    fitFieldWidths();
}

// Every edit takes the width of its record field; the rows of the later pages when they
// are built.
void DocumentEditor::fitFieldWidths()
{
    for (const archive::FieldDef& f : spec_.record->fields()) {
        // builtControl returns null for controls not yet built, and the casts then fail, so those
        // fields are skipped. Labels such as txtImporto and the mem… values are neither Edit nor
        // ComboEdit, so they get no maximum length.
        Control* c = builtControl(f.control);
        if (auto* e = dynamic_cast<Edit*>(c)) e->setMaxLength(f.width);
        else if (auto* combo = dynamic_cast<ComboEdit*>(c)) combo->setMaxLength(f.width);
    }
}

void DocumentEditor::FormShow()
{
    // The issuing company is loaded from the settings before the card is cleared.
    loadIssuer(view_, kit::settingsFile());
    PulisciScheda();
}

// The issuing company on screen is kept for the next run, whatever document is shown. A
// settings file that cannot be written is reported; the window closes all the same.
void DocumentEditor::FormClose(CloseAction&)
{
    const QString what = u"Attenzione: non è stato possibile salvare i dati della Ditta emittente nel file delle "
                         u"impostazioni \"Orvanta.ini\"."_qs;
    // Both failures are reported but do not stop the close: a character the settings cannot hold
    // gives a warning, and a write failure gives an error.
    try {
        IniFile settings = kit::settingsFile();
        if (const QString lost = storeIssuer(view_, settings); !lost.isEmpty())
            warningBox(kit::settingsLostCharacter(what, lost));
    } catch (const IniFileError& e) {
        errorBox(kit::settingsWriteFailure(what, e));
    }
    // The start window is shown again only if it is found.
    if (orv::platform::ui::Form* menu = orv::kit::startWindow(u"frmAvvio"_qs)) menu->show();
}

void DocumentEditor::PulisciScheda()
{
    // Clearing always returns to page 1.
    for (int p = 1; p <= kPages; ++p) page(p).setVisible(p == 1);
    // The province combos' list selection is reset along with the record's values.
    txtProvDitta.setItemIndex(-1);
    txtProvCliente.setItemIndex(-1);
    editor_.blank();
}

void DocumentEditor::showPage(int number)
{
    // The target page is shown before the others are hidden, and then the focus goes to its first
    // quantity, which may build the deferred pages through row().
    page(number).show();
    for (int p = 1; p <= kPages; ++p) {
        if (p != number) page(p).hide();
    }
    row((number - 1) * kRowsPerPage + 1).txtQuant.setFocus();
}

// ---------------------------------------------------------------- archive commands

void DocumentEditor::cmdNuovoClick()
{
    using archive::EditorCommand;
    // A tag with no start-number kind leaves the year switch empty, so the number gets no year
    // suffix.
    const kit::StartNumberKind* kind = kit::startNumberKind(spec_.callerTag);
    lblInizio.setText(kit::readStartNumber(spec_.callerTag));
    lblSolare.setText(kind ? kit::settingsFile().readString(kind->section, kYearSwitchKey, QString()) : QString());
    if (trimmed(lblInizio.text()).isEmpty()) lblInizio.setText(u"1"_qs);
    qint64 stored = 0;
    // The archive is counted before anything is cleared; when it cannot be opened, New stops and
    // leaves the card as it was.
    if (!editor_.withArchive(EditorCommand::New, [&](ArchiveFile& file) { stored = file.count(); })) return;
    PulisciScheda();
    // With start "1" and 4 documents stored, the number is "5", or "5/" followed by the current
    // year when the switch reads "Sì".
    const std::optional<QString> number = documentNumber(lblInizio.text(), stored, lblSolare.text(), currentYear());
    // A start number that is not a whole number is reported with New's message kind, and the card
    // stays cleared with no number.
    if (!number) {
        editor_.messages().show(editor_.config().accessKinds.of(EditorCommand::New), archive::kArchiveAccessMessage);
        return;
    }
    txtNumFatt.setText(*number);
    txtData.setText(dateToStr(today()));
    txtCliente.setFocus();
}

void DocumentEditor::cmdSalvaClick()
{
    // Save is a picture, which never takes the focus: a number typed just before is
    // tidied as leaving its field would, so what is calculated and stored is what the
    // field shows once it is left. One that is no number would be tidied into another
    // value: it stops Save as a value the calculation cannot read does.
    if (Edit* typed = numberFields_.notANumber(*this, true)) {
        editor_.messages().show(archive::MessageKind::Warning,
                                calculationWarning(editor_.captionOf(typed->name()), typed->text()));
        focusField(typed->name());
        return;
    }
    // The focused number field is tidied as if it had been left, so Calcola reads what the field
    // will show.
    numberFields_.tidyFocused(*this);
    // Totals of a calculation that stopped would be stored as "0,00" beside amounts that
    // say otherwise: the card is not saved until the value that stopped it is corrected.
    if (const std::optional<QString> stop = Calcola(view_)) {
        editor_.messages().show(archive::MessageKind::Warning,
                                calculationWarning(editor_.captionOf(*stop), view_.text(*stop)));
        focusField(*stop);
        return;
    }
    // Saving goes through the archive editor, which runs the customer, number and date checks set
    // up by editorConfig.
    editor_.save();
}

void DocumentEditor::focusField(const QString& control)
{
    Control* c = findControl(control);
    // A name with no control does nothing.
    if (!c) return;
    if (dynamic_cast<Label*>(c)) {
        // Of the labels, only a row amount leads anywhere: "txtImporto07" sends the focus to row
        // 7's price, and any other label (a total, for instance) gets no focus.
        if (!control.startsWith(u"txtImporto")) return;
        c = &row(control.right(2).toInt()).txtPrezzo;
    }
    // A row control shows only its own page before taking the focus; header fields leave the pages
    // as they are.
    for (const Row& r : rows_) {
        if (c == &r.txtQuant || c == &r.txtCodice || c == &r.txtDesc || c == &r.txtPrezzo || c == &r.txtPercSconto
            || c == &r.chkEs) {
            const int p = (r.number - 1) / kRowsPerPage + 1;
            for (int other = 1; other <= kPages; ++other) page(other).setVisible(other == p);
            break;
        }
    }
    c->setFocus();
}

// Calcola's stopping control is ignored here, so the calculation shows no warning; only Save
// reports it.
void DocumentEditor::cmdCalcolaClick() { Calcola(view_); }

void DocumentEditor::cmdPrimoClick() { editor_.first(); }
void DocumentEditor::cmdIndietroClick() { editor_.previous(); }
void DocumentEditor::cmdAvantiClick() { editor_.next(); }
void DocumentEditor::cmdUltimoClick() { editor_.last(); }

void DocumentEditor::CaricaScheda(const QStringList& values) { archive::fillControls(view_, *spec_.record, values); }

void DocumentEditor::loadFound(const archive::FoundRecord& found)
{
    // Through the archive editor, which remembers the record as loaded for Save.
    editor_.show(spec_.record->decode(found.record), found.position);
}

// ---------------------------------------------------------------- other commands

void DocumentEditor::cmdAnteprimaClick() { openDocumentWindow(this, DocumentOutput::Preview); }
void DocumentEditor::cmdStampaClick() { openDocumentWindow(this, DocumentOutput::Print); }
void DocumentEditor::cmdPDFClick() { openDocumentWindow(this, DocumentOutput::Pdf); }
void DocumentEditor::cmdNumerazioneClick() { kit::showStartNumberWindow(this, spec_.callerTag); }
void DocumentEditor::cmdGuidaClick() { kit::showHelp(this, kHelpTitle, kit::helpText(helpParagraphs())); }
void DocumentEditor::cmdEsciClick() { close(); }

void DocumentEditor::btnCancDittaClick()
{
    // Only the issuer block is emptied; the settings file keeps its copy until the window closes.
    for (const QString& c : issuerBlock()) view_.setText(c, QString());
    txtDitta.setFocus();
}

void DocumentEditor::btnLogoClick() { kit::showLogoWindow(this); }
void DocumentEditor::btnIvaDittaClick() { kit::openVatChecker(this, txtIvaDitta.text()); }
void DocumentEditor::btnIvaClienteClick() { kit::openVatChecker(this, txtIvaCliente.text()); }
void DocumentEditor::btnCodFiscDittaClick() { kit::openTaxCodeChecker(this, txtCodFiscDitta.text()); }
void DocumentEditor::btnCodFiscClienteClick() { kit::openTaxCodeChecker(this, txtCodFiscCliente.text()); }

void DocumentEditor::impClienteClick()
{
    // A kind without a customer import does nothing.
    if (spec_.findCustomer) spec_.findCustomer(this, spec_.callerTag);
}

void DocumentEditor::impOggiClick() { txtData.setText(dateToStr(today())); }

void DocumentEditor::impMagClick(int number)
{
    // The article import is told the row's tag (the kind's prefix with the two-digit row number)
    // and the row's current quantity; a kind without it does nothing.
    if (spec_.importArticle) spec_.importArticle(this, rowControl(spec_.rowTagPrefix, number), row(number).txtQuant.text());
}

} // namespace orv::documents
