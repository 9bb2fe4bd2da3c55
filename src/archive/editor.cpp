/*
 * Moves a card's values between an editor's controls and fixed-width archive records through a
 * RecordLayout. It loads records by position for first, last, next and previous, and saves by
 * overwriting the record the position label names or by appending a new one. A save refuses values
 * the layout cannot store before opening the archive, then reads and writes inside withArchive;
 * for numbered documents, appends are held meanwhile, so the search for a number in use and the
 * write happen together. The loaded_ snapshot lets an overwrite notice a change made since, and
 * questions about a taken number or a changed record come after the command, which is then
 * repeated.
 */
#include "archive/editor.h"

#include "archive/ownwrites.h"
#include "platform/core/formats.h"
#include "platform/core/text.h"

#include <QFileInfo>

#include <algorithm>

namespace orv::archive {
using namespace orv::platform;
} // namespace orv::archive

namespace orv::archive {

// Copies values into the controls by field index, up to whichever of the layout and the list is
// shorter; fields without a control are skipped, and values are trimmed before they are shown.
void fillControls(EditorView& view, const RecordLayout& layout, const QStringList& values)
{
    for (int i = 0; i < layout.fieldCount() && i < values.size(); ++i) {
        const FieldDef& f = layout.field(i);
        if (f.control.isEmpty())
            continue;
        const QString v = trimmed(values[i]);
        if (f.kind == FieldKind::Flag) {
            // A flag that is neither word (a damaged or foreign record) leaves the box.
            if (v == kYes)
                view.setChecked(f.control, true);
            else if (v == kNo)
                view.setChecked(f.control, false);
        } else {
            view.setText(f.control, v);
        }
    }
}

// Gives exactly one value per layout field, in layout order, so the list lines up with encode(); a
// field with no control contributes an empty text, and a flag becomes kYes or kNo.
QStringList readControls(const EditorView& view, const RecordLayout& layout)
{
    QStringList values;
    values.reserve(layout.fieldCount());
    for (const FieldDef& f : layout.fields()) {
        if (f.control.isEmpty())
            values.append(QString());
        else if (f.kind == FieldKind::Flag)
            values.append(view.isChecked(f.control) ? kYes : kNo);
        else
            values.append(view.text(f.control));
    }
    return values;
}

QString lostCharacterMessage(const QString& caption, const QString& character)
{
    return QStringLiteral("Attenzione: il carattere \"%1\" del campo \"%2\" non pu\u00f2 essere archiviato.\n\r\n\r"
                          "La scheda non \u00e8 stata salvata. Correggere il valore e premere di nuovo Salva.")
        .arg(namedCharacter(character), caption);
}

// A value in exponent form is called too large, any other too long, with the field's width as the
// limit; the second arg() fills %3 because the first has already filled %1 and %2.
QString unstorableNumberMessage(const QString& caption, const QString& value, int width)
{
    if (exponentForm(value))
        return QStringLiteral("Attenzione: il valore \"%1\" del campo \"%2\" \u00e8 troppo grande per essere "
                              "archiviato.\n\r\n\rLa scheda non \u00e8 stata salvata. Correggere il valore e premere "
                              "di nuovo Salva.")
            .arg(trimmed(value), caption);
    return QStringLiteral("Attenzione: il valore \"%1\" del campo \"%2\" \u00e8 troppo lungo: l'archivio ne pu\u00f2 "
                          "contenere al massimo %3 caratteri.\n\r\n\rLa scheda non \u00e8 stata salvata. Correggere il "
                          "valore e premere di nuovo Salva.")
        .arg(trimmed(value), caption)
        .arg(width);
}

namespace {

// The position label as a record number; a label that is not a number fails the command.
qint64 positionNumber(const QString& text)
{
    qint64 n = 0;
    if (!tryStrToInt64(text, n))
        throw ArchiveError(u"position label \"%1\" is not a number"_qs.arg(text));
    return n;
}

// A number as the program's numbering writes it: its digits without leading zeros, and
// those of a "/year" suffix (empty without one). Nothing for any other text.
struct NumberParts {
    QString number, year;
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Keeps at least one digit: "007" gives "7" and "000" gives "0".
QString withoutLeadingZeros(QStringView digits)
{
    qsizetype i = 0;
    while (i + 1 < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i).toString();
}

// Accepts only digits, optionally followed by one slash and more digits, with nothing else:
// "007/023" gives 7 and 23, while "12/", "/5", "12a" and an empty text give nothing.
std::optional<NumberParts> numberParts(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    if (i == 0)
        return std::nullopt;
    NumberParts parts{withoutLeadingZeros(t.left(i)), QString()};
    if (i == t.size())
        return parts;
    if (t[i] != u'/')
        return std::nullopt;
    qsizetype j = i + 1;
    while (j < t.size() && isDigit(t[j]))
        ++j;
    if (j == i + 1 || j != t.size())
        return std::nullopt;
    parts.year = withoutLeadingZeros(t.mid(i + 1));
    return parts;
}

const QString kPlainChangedQuestion = QStringLiteral(
    "Attenzione: dopo che la scheda corrente \u00e8 stata caricata, un'altra postazione di lavoro ha "
    "modificato la stessa scheda in archivio.\n\r\n\rSalvando ora, le modifiche fatte dall'altra postazione "
    "andranno perse. Sovrascrivere la scheda in archivio con la scheda corrente?");

// "il DDT", "la scheda di lavoro".
QString definite(const DocumentNaming& n) { return (n.feminine ? u"la "_qs : u"il "_qs) + n.noun; }

} // namespace

// Both texts are trimmed and compared as numbers when both parse, and a missing year matches any
// year: "007" matches "7/23", "7/23" does not match "7/24", and other texts must be equal.
bool sameDocumentNumber(const QString& a, const QString& b)
{
    const QString ta = trimmed(a), tb = trimmed(b);
    const std::optional<NumberParts> pa = numberParts(ta), pb = numberParts(tb);
    if (!pa || !pb)
        return ta == tb;
    return pa->number == pb->number && (pa->year.isEmpty() || pb->year.isEmpty() || pa->year == pb->year);
}

// Names where the number is held (the year's archive when a year is known), the holder with its
// date if there is one, and a second document in the naming's gender.
QString numberTakenQuestion(const DocumentNaming& naming, const DocumentRef& held, const QString& number)
{
    const QString where = naming.yearArchive && !held.year.isEmpty()
        ? u"nell'archivio dell'anno "_qs + held.year
        : u"in archivio"_qs;
    QString holder = definite(naming) + u" n. "_qs + held.number;
    if (!held.date.isEmpty())
        holder += u" del "_qs + held.date;
    const QString second = (naming.feminine ? u"una seconda "_qs : u"un secondo "_qs) + naming.noun;
    return u"Attenzione: %1 esiste gi\u00e0 %2.\n\r\n\rSalvare comunque %3 con il numero %4?"_qs.arg(
        where, holder, second, trimmed(number));
}

// A present ownChange means another window of this workstation made the change, with its text in
// parentheses when not empty; an absent one means another workstation. Without naming, generic
// card wording is used.
QString changedElsewhereQuestion(const DocumentNaming* naming, const DocumentRef& document,
                                 const std::optional<QString>& ownChange)
{
    QString who = u"un'altra postazione di lavoro"_qs;
    if (ownChange) {
        who = u"un'altra finestra di questa postazione"_qs;
        if (!ownChange->isEmpty())
            who += u" ("_qs + *ownChange + u')';
    }
    if (!naming) {
        if (!ownChange)
            return kPlainChangedQuestion;
        return u"Attenzione: dopo che la scheda corrente \u00e8 stata caricata, %1 ha modificato la stessa scheda in "
               u"archivio.\n\r\n\rSalvando ora, quella modifica andr\u00e0 persa. Sovrascrivere la scheda in archivio "
               u"con la scheda corrente?"_qs.arg(who);
    }
    const bool f = naming->feminine;
    QString subject = definite(*naming);
    if (!document.number.isEmpty())
        subject += u" n. "_qs + document.number;
    if (naming->yearArchive && !document.year.isEmpty())
        subject += u" dell'anno "_qs + document.year;
    else if (!document.date.isEmpty())
        subject += u" del "_qs + document.date;
    // The subject takes the year rather than the date when the archive is kept by year and the
    // year is known.
    return u"Attenzione: dopo che %1 %2, %3 %4 in archivio.\n\r\n\rSalvando ora, %5. Sovrascrivere %6 in archivio "
           u"con %7 sullo schermo?"_qs.arg(
               subject, f ? u"\u00e8 stata caricata"_qs : u"\u00e8 stato caricato"_qs, who,
               f ? u"l'ha modificata"_qs : u"lo ha modificato"_qs,
               ownChange ? u"quella modifica andr\u00e0 persa"_qs
                         : u"le modifiche fatte dall'altra postazione andranno perse"_qs,
               definite(*naming), f ? u"quella"_qs : u"quello"_qs);
}

ArchiveEditor::ArchiveEditor(EditorConfig config, EditorView& view, MessageService& messages)
    : config_(std::move(config)), view_(view), messages_(messages)
{
    Q_ASSERT(config_.layout && config_.archivePath);
    if (!config_.numberControl.isEmpty())
        for (int i = 0; i < config_.layout->fieldCount(); ++i)
            if (config_.layout->field(i).control == config_.numberControl)
                numberField_ = i;
    dateField_ = config_.layout->indexOf(u"Data"_qs);
}

QString ArchiveEditor::path() const { return trimmed(config_.archivePath()); }

bool ArchiveEditor::withArchive(EditorCommand command, const std::function<void(ArchiveFile&)>& body)
{
    // save, saveOver and duplicate treat a false result as a command that did not complete, and
    // stop there.
    return runArchiveCommand(path(), config_.layout->size(), &messages_, config_.accessKinds.of(command), body);
}

QByteArray ArchiveEditor::record() const { return config_.layout->encode(readControls(view_, *config_.layout)); }

// Fills the controls and the label, and keeps these values under this position as the baseline
// saveOver compares the stored record with.
void ArchiveEditor::show(const QStringList& values, qint64 position)
{
    fillControls(view_, *config_.layout, values);
    view_.setPosition(QString::number(position));
    // As stored: the values a record of these values gives back.
    loaded_ = Loaded{position, config_.layout->decode(config_.layout->encode(values))};
}

void ArchiveEditor::load(ArchiveFile& file, qint64 position)
{
    // The file counts records from 0, the label from 1.
    file.seek(position - 1);
    const QByteArray rec = file.read(); // the controls change only once the record is whole
    show(config_.layout->decode(rec), file.position());
}

// Clearing loaded_ and the label makes the next save append rather than overwrite; controls in
// keptOnNew keep their values, and text controls take their blankDefaults entry or an empty text.
void ArchiveEditor::blank()
{
    for (const FieldDef& f : config_.layout->fields()) {
        if (f.control.isEmpty() || config_.keptOnNew.contains(f.control))
            continue;
        if (f.kind == FieldKind::Flag)
            view_.setChecked(f.control, false);
        else
            view_.setText(f.control, config_.blankDefaults.value(f.control));
    }
    view_.setPosition(QString());
    loaded_.reset();
    if (!config_.firstControl.isEmpty())
        view_.setFocus(config_.firstControl);
}

// Fields missing from the values, an empty list included, leave number or date empty; the year
// comes from the archive's file name only when the archive is kept by year and that name is four
// ASCII digits.
DocumentRef ArchiveEditor::documentRef(const QStringList& values) const
{
    DocumentRef ref;
    if (numberField_ >= 0 && numberField_ < values.size())
        ref.number = trimmed(values[numberField_]);
    if (dateField_ >= 0 && dateField_ < values.size())
        ref.date = trimmed(values[dateField_]);
    if (config_.naming.yearArchive) {
        const QString year = QFileInfo(path()).completeBaseName();
        if (year.size() == 4 && std::all_of(year.begin(), year.end(), isDigit))
            ref.year = year;
    }
    return ref;
}

// Scans from the start, 256 records per read, with index counting records from 0 across blocks;
// skip is the 0-based index to leave out, -1 for none, and the first match wins.
std::optional<DocumentRef> ArchiveEditor::numberHolder(ArchiveFile& file, const QString& number, qint64 skip) const
{
    const RecordLayout& layout = *config_.layout;
    const qint64 size = layout.size();
    file.seek(0);
    for (qint64 index = 0;;) {
        const QByteArray block = file.readRecords(256);
        if (block.isEmpty())
            return std::nullopt;
        for (qint64 at = 0; at < block.size(); at += size, ++index) {
            const QByteArray rec = QByteArray::fromRawData(block.constData() + at, size);
            if (index != skip && sameDocumentNumber(layout.fieldText(rec, numberField_), number))
                return documentRef(layout.decode(rec));
        }
    }
}

// Any answer other than No lets the number be stored twice.
bool ArchiveEditor::allowTakenNumber(const DocumentRef& held, const QString& number)
{
    // Two documents with one number are a fault of their own (fiscal, for delivery notes):
    // only the user decides to store a second.
    return messages_.show(MessageKind::Confirmation, numberTakenQuestion(config_.naming, held, number))
        != MessageButton::No;
}

// Overwrites the record at the 1-based position in passes: each pass either writes, or finds the
// number taken, or finds the record changed. The user is asked after the command, and a yes
// repeats the pass with that answer kept.
void ArchiveEditor::saveOver(qint64 position)
{
    // What the record must still hold for the card to overwrite it without asking. A card
    // whose position was not set by a load of this editor has nothing to compare with.
    std::optional<QStringList> expected;
    if (loaded_ && loaded_->position == position)
        expected = loaded_->values;
    const DocumentRef loadedRef = documentRef(expected.value_or(QStringList()));
    bool numberAllowed = false;
    for (;;) {
        QByteArray rec, theirsBytes;
        QString number;
        std::optional<QStringList> theirs;
        std::optional<DocumentRef> taken;
        const bool ok = withArchive(EditorCommand::Save, [&](ArchiveFile& file) {
            if (config_.beforeWrite)
                config_.beforeWrite(*this);
            // Built after beforeWrite, inside the command, so the record written is the one that
            // hook left in the controls.
            rec = record();
            const auto write = [&] {
                if (numbered() && !numberAllowed) {
                    // A card given a number another record holds is asked about as a new
                    // one is; the number it keeps is no question.
                    number = config_.layout->fieldText(rec, numberField_);
                    file.seek(position - 1);
                    if (!sameDocumentNumber(config_.layout->fieldText(file.read(), numberField_), number)) {
                        taken = numberHolder(file, number, position - 1);
                        if (taken)
                            return;
                    }
                }
                // The callback returns nullopt, writing nothing, when the stored values differ
                // from the baseline, and keeps them in theirs and theirsBytes for the question.
                file.update(position - 1, [&](const QByteArray& current) -> std::optional<QByteArray> {
                    const QStringList now = config_.layout->decode(current);
                    if (expected && now != *expected) {
                        theirs = now;
                        theirsBytes = current;
                        return std::nullopt;
                    }
                    return rec;
                });
            };
            // Numbers are looked for and written while no other workstation can store one,
            // so that two renumbering (or one appending) cannot both find a number free.
            if (numbered())
                file.holdAppends(write);
            else
                write();
        });
        if (!ok)
            return;
        // Asked with nothing held, so the other workstation is never kept waiting on the
        // answer; a further change made meanwhile is asked about again.
        if (taken) {
            if (!allowTakenNumber(*taken, number))
                return;
            numberAllowed = true;
            continue;
        }
        // noteOwnWrite gets the 0-based index and the exact bytes written, and the written values
        // become the new baseline.
        if (!theirs) {
            noteOwnWrite(path(), position - 1, rec, QString());
            loaded_ = Loaded{position, config_.layout->decode(rec)};
            view_.setPosition(QString::number(position));
            messages_.show(MessageKind::Information, config_.savedInformation);
            return;
        }
        // Whether ownWrite recognises the conflicting bytes decides between the other-window and
        // the other-workstation wording; only numbered documents get the gendered form.
        const QString question = changedElsewhereQuestion(numbered() ? &config_.naming : nullptr, loadedRef,
                                                          ownWrite(path(), position - 1, theirsBytes));
        if (messages_.show(MessageKind::Confirmation, question) == MessageButton::No)
            return;
        // A yes makes the values now stored the baseline, so the next pass overwrites them unless
        // they change again meanwhile.
        expected = *theirs;
    }
}

QString ArchiveEditor::captionOf(const QString& control) const
{
    const QString shown = control.isEmpty() ? QString() : view_.caption(control);
    return shown.isEmpty() ? config_.layout->titleOf(control) : shown;
}

void ArchiveEditor::save()
{
    if (config_.checks && !config_.checks(*this))
        return;
    // A number cut to its field would be stored as another value without a word: refused
    // before the archive is opened.
    const QStringList values = readControls(view_, *config_.layout);
    if (const int i = config_.layout->firstUnstorableNumber(values); i >= 0) {
        const FieldDef& f = config_.layout->field(i);
        messages_.show(MessageKind::Warning, unstorableNumberMessage(captionOf(f.control), values[i], f.width));
        view_.setFocus(f.control);
        return;
    }
    // So would a character the archive's code page lacks, as "?".
    if (const LostCharacter lost = config_.layout->firstLostCharacter(values); lost.field >= 0) {
        const FieldDef& f = config_.layout->field(lost.field);
        messages_.show(MessageKind::Warning, lostCharacterMessage(captionOf(f.control), lost.character));
        view_.setFocus(f.control);
        return;
    }
    const QString position = trimmed(view_.position());
    if (!position.isEmpty()) {
        qint64 n = 0;
        // A label that is not a number is still run as a Save command, so positionNumber's error
        // reaches the user the way a failed command's does.
        if (!tryStrToInt64(position, n)) {
            withArchive(EditorCommand::Save, [&](ArchiveFile&) { positionNumber(position); });
            return;
        }
        saveOver(n);
        return;
    }
    // With no label the card is a new record; written receives the 0-based index that append gives
    // back.
    qint64 written = -1;
    QByteArray rec;
    bool numberAllowed = false;
    for (;;) {
        std::optional<DocumentRef> taken;
        QString number;
        const bool ok = withArchive(EditorCommand::Save, [&](ArchiveFile& file) {
            if (config_.beforeWrite)
                config_.beforeWrite(*this);
            rec = record();
            // Looked for while no other workstation can append, so that two saving one
            // number at the same moment cannot both find it free.
            written = file.append(rec, [&] {
                if (!numbered() || numberAllowed)
                    return true;
                number = config_.layout->fieldText(rec, numberField_);
                taken = numberHolder(file, number, -1);
                return !taken;
            });
        });
        // The position changes only once the record is safely in the file, so a card whose
        // save failed stays as it was and can be saved again.
        if (!ok)
            return;
        // A taken number ends the pass without a record; once allowed, the next pass appends with
        // no search.
        if (!taken)
            break;
        if (!allowTakenNumber(*taken, number))
            return;
        numberAllowed = true;
    }
    noteOwnWrite(path(), written, rec, QString());
    loaded_ = Loaded{written + 1, config_.layout->decode(rec)};
    view_.setPosition(QString::number(written + 1));
    messages_.show(MessageKind::Information, config_.appendedInformation);
}

void ArchiveEditor::duplicate()
{
    // Duplicating needs a card shown from the archive; an empty label is refused before anything
    // changes.
    if (trimmed(view_.position()).isEmpty()) {
        messages_.show(MessageKind::Warning, config_.duplicateWarning);
        return;
    }
    // The configured controls are emptied, and the card then loses its label and baseline, so its
    // next save appends it as a new record.
    for (const QString& c : config_.duplicateClears)
        view_.setText(c, QString());
    view_.setPosition(QString());
    loaded_.reset();
    // The hook and the focus run inside a Duplicate command, and the information follows only when
    // that command completed.
    const bool ok = withArchive(EditorCommand::Duplicate, [&](ArchiveFile&) {
        if (config_.onDuplicate)
            config_.onDuplicate(*this);
        if (!config_.firstControl.isEmpty())
            view_.setFocus(config_.firstControl);
    });
    if (ok)
        messages_.show(MessageKind::Information, config_.duplicateInformation);
}

// target maps the record count to the 1-based position to load; an empty archive loads nothing,
// and its message waits until the command is over.
void ArchiveEditor::loadCounted(EditorCommand command, qint64 (*target)(qint64 count))
{
    bool empty = false;
    withArchive(command, [&](ArchiveFile& file) {
        const qint64 count = file.count();
        empty = count == 0;
        if (!empty)
            load(file, target(count));
    });
    if (empty)
        messages_.show(MessageKind::Information, kEmptyArchiveMessage);
}

void ArchiveEditor::first()
{
    loadCounted(EditorCommand::First, [](qint64) -> qint64 { return 1; });
}

void ArchiveEditor::last()
{
    loadCounted(EditorCommand::Last, [](qint64 count) { return count; });
}

void ArchiveEditor::next()
{
    bool empty = false;
    withArchive(EditorCommand::Next, [&](ArchiveFile& file) {
        const QString p = trimmed(view_.position());
        // An empty label counts as 0, so next loads record 1; a label that is not a number throws
        // and fails the command.
        const qint64 n = p.isEmpty() ? 0 : positionNumber(p);
        const qint64 count = file.count();
        if (count == 0) {
            empty = true;
            view_.setPosition(QString());
        } else if (n < count) {
            load(file, n + 1);
        }
    });
    if (empty)
        messages_.show(MessageKind::Information, kEmptyArchiveMessage);
}

void ArchiveEditor::previous()
{
    // At record 1 nothing happens at all: the year's file is not even opened (or made).
    const QString p = trimmed(view_.position());
    if (p == u"1")
        return;
    bool empty = false;
    withArchive(EditorCommand::Previous, [&](ArchiveFile& file) {
        if (file.count() == 0) {
            empty = true;
            return;
        }
        // An empty label loads record 1; otherwise the record before the label's, so 4 loads 3.
        load(file, p.isEmpty() ? 1 : positionNumber(p) - 1);
    });
    if (empty)
        messages_.show(MessageKind::Information, kEmptyArchiveMessage);
}

} // namespace orv::archive
