/*
 * Runs the window that attaches up to kRows files, each with a description, to a record in an
 * editor window. showAttachmentWindow puts the caller's tag in the hidden lblMemory and fills each
 * row from the editor's hidden lblFile/lblDesc labels. Browse copies the chosen file into the
 * attachment folder before the row shows its name. Apply checks that every description can be
 * stored, finds the editor through kCallers by tag, writes the trimmed names and descriptions back
 * into the same labels and closes. The labels therefore make a round trip: the window reads them
 * when it opens and writes them when Apply is pressed.
 */
#include "kit/dialogs/allegacartella.h"

#include "kit/dialogs/attachments.h"
#include "platform/ui/openurl.h"
#include "kit/dialogs/pictures.h"
#include "kit/windowtable.h"
#include "platform/core/cp1252.h"
#include "platform/core/text.h"

namespace orv::kit {
using namespace orv::platform;
using namespace orv::platform::ui;
} // namespace orv::kit

namespace orv::kit {

using namespace orv::platform::ui;
using orv::kit::AttachmentRow;

TfrmAllegaCartella* frmAllegaCartella = nullptr;

namespace {

// Frame r starts at kRowTop + (r - 1) * kRowStep, so the frames start at y 124, 246 and 368. Each
// frame is 114 high, which leaves an 8-pixel gap between frames, and the third frame ends at 482,
// just above the buttons at 490.
constexpr int kRowTop = 124, kRowStep = 122;

const FontSpec kName{.family = QStringLiteral("Verdana"), .size = 12, .bold = true, .color = QColor(0x80, 0x80, 0x80)};
const FontSpec kDescription{.family = QStringLiteral("Verdana"), .size = 12, .bold = true, .color = QColor()};

const Layout& windowLayout()
{
    // The lambda runs once, on the first call, and its result is kept for the rest of the program.
    static const Layout l = [] {
        Layout items = {
            picture("imgLogo", 0, 0, 634, 116,
                    orv::kit::instructions(QStringLiteral("Allega file"),
                                           QStringLiteral("Scegliere con Sfoglia... ciascun file da allegare alla scheda "
                                                          "corrente, quindi premere Applica e chiudi e poi Salva nella "
                                                          "finestra di archivio per salvare le modifiche. Premere Apri "
                                                          "per aprire un file."))),
        };
        for (int r = 1; r <= TfrmAllegaCartella::kRows; ++r) {
            const QString frame = numbered(QStringLiteral("grpFile"), r);
            // For row 2 this gives "2°", which is used in both row labels.
            const QString ordinal = QString::number(r) + QStringLiteral("\u00b0");
            items.push_back(group(frame, 12, kRowTop + (r - 1) * kRowStep, 610, 114));
            items.push_back(label(numbered(QStringLiteral("lblNome"), r), 14, 8, 320, 18,
                                  QStringLiteral("Nome ") + ordinal + QStringLiteral(" file allegato:")).in(frame));
            // Read-only, so the name changes only through Browse or the eraser, and a name always
            // comes from a file copied or found in the folder.
            items.push_back(edit(numbered(QStringLiteral("txtFile"), r), 14, 28, 396, 30).in(frame).readOnly().font(kName));
            items.push_back(command(numbered(QStringLiteral("imgCancella"), r), 416, 31, 24, 24, orv::kit::eraser()).in(frame));
            items.push_back(button(numbered(QStringLiteral("btnSfoglia"), r), 448, 28, 78, 30, QStringLiteral("Sfoglia...")).in(frame));
            items.push_back(button(numbered(QStringLiteral("btnApri"), r), 532, 28, 64, 30, QStringLiteral("Apri")).in(frame).disabled());
            items.push_back(label(numbered(QStringLiteral("lblDescrizione"), r), 14, 62, 320, 18,
                                  QStringLiteral("Descrizione ") + ordinal + QStringLiteral(" file allegato:")).in(frame));
            items.push_back(edit(numbered(QStringLiteral("txtDesc"), r), 14, 80, 582, 28).in(frame).font(kDescription)
                                .captionedBy(numbered(QStringLiteral("lblDescrizione"), r)));
        }
        items.push_back(button("btnAnnulla", 150, 490, 160, 34, QStringLiteral("Annulla")));
        items.push_back(button("btnApplica", 324, 490, 160, 34, QStringLiteral("Applica e chiudi")));
        // Hidden holder for the caller's tag, set by showAttachmentWindow and read back by Apply
        // to decide which editor to write into.
        items.push_back(label("lblMemory", 0, 0, 10, 10, QString()).hidden());
        return items;
    }();
    return l;
}

// The editors the window writes back into, by caller tag: the window's global instance
// and its hidden labels are found by name, so a caller needs nothing but its entry here.
struct Caller {
    const char16_t* tag;
    const char16_t* window;
};
// Each tag must match the text that the caller passes to showAttachmentWindow, and each window
// name must match what startWindow looks up.
constexpr Caller kCallers[] = {
    {u"clienti", u"frmClienti"},
    {u"contratti", u"frmContratto"},
    {u"lavoro", u"frmLavoro"},
    {u"magazzino", u"frmMagazzino"},
};

// The tag is trimmed first and then compared for an exact match. An unknown tag gives nullptr, and
// Apply then returns without writing anything or closing.
const Caller* callerOf(const QString& tag)
{
    const QString t = orv::platform::trimmed(tag);
    for (const Caller& c : kCallers) {
        if (t == QStringView(c.tag)) return &c;
    }
    return nullptr;
}

// Rows are indexed from zero here, but the editor's labels are numbered from one: row 0 uses
// number 1.
QString fileLabel(int row) { return numbered(QStringLiteral("lblFile"), row + 1); }
QString descriptionLabel(int row) { return numbered(QStringLiteral("lblDesc"), row + 1); }

template <class T>
T& rowControl(Form& f, const char* prefix, int r)
{
    // The prefix plus the one-based row number must name a control that windowLayout created with
    // the same prefix.
    return f.control<T>(numbered(QString::fromLatin1(prefix), r));
}

// Lists rows 1, 2 and 3 explicitly, in the one-based numbering windowLayout uses. The array index
// is therefore the row number minus one.
std::array<AttachmentRow, TfrmAllegaCartella::kRows> makeRows(Form& f)
{
    auto row = [&f](int r) {
        return AttachmentRow{rowControl<Edit>(f, "txtFile", r), rowControl<Image>(f, "imgCancella", r),
                             rowControl<Button>(f, "btnSfoglia", r), rowControl<Button>(f, "btnApri", r),
                             rowControl<Edit>(f, "txtDesc", r)};
    };
    return {row(1), row(2), row(3)};
}

} // namespace

// rows is initialised after the Form base has built windowLayout, so every control makeRows looks
// up already exists.
TfrmAllegaCartella::TfrmAllegaCartella(QWidget* owner)
    : Form(owner, {.name = QStringLiteral("frmAllegaCartella"), .caption = QStringLiteral(" Allega file"), .clientWidth = 634,
                   .clientHeight = 534, .background = Qt::white, .gradientTo = QColor()},
           windowLayout()),
      rows(makeRows(*this))
{
    dlgFile.title = QStringLiteral("Selezionare il file da allegare:");
    dlgFile.filter = QStringLiteral("Tutti i file (*.*)|*.*");
    // Each handler captures its zero-based row index, which it uses to index rows.
    for (int r = 0; r < kRows; ++r) {
        rows[r].btnSfoglia.onClick = [this, r] { btnSfogliaClick(r); };
        rows[r].btnApri.onClick = [this, r] { btnApriClick(r); };
        rows[r].imgCancella.onClick = [this, r] { imgCancellaClick(r); };
        rows[r].txtFile.onChange = [this, r] { txtFileChange(r); };
    }
    btnApplica.onClick = [this] { btnApplicaClick(); };
    btnAnnulla.onClick = [this] { btnAnnullaClick(); };
    // Called only after every handler is attached.
    created();
}

// The row shows a new name only once its copy is in the folder, so the record never
// refers to a file that is not there.
void TfrmAllegaCartella::btnSfogliaClick(int row)
{
    using namespace orv::kit;
    // If the file dialog is cancelled, the row is left unchanged.
    if (!dlgFile.execute()) return;
    const QString chosen = dlgFile.fileName;
    const QString name = attachmentName(chosen);
    // Rejected names are never copied, so the record cannot receive a name it cannot store.
    if (!storableAttachmentName(name)) {
        warningBox(QStringLiteral("Attenzione: il nome del file \"") + name +
                   QStringLiteral("\" non pu\u00f2 essere memorizzato nell'archivio: contiene caratteri non ammessi, "
                                  "spazi iniziali o finali, oppure supera i 250 caratteri.\r\n\r\n"
                                  "Rinominare il file e ripetere l'operazione."));
        return;
    }
    // When the chosen file already is the folder's copy, the user is not asked about overwriting.
    // If the user refuses to overwrite, the row takes the name of the file already in the folder,
    // and nothing is copied.
    if (!isStoredCopy(chosen, name) && attachmentExists(name) &&
        !confirmBox(QStringLiteral("Attenzione: nella cartella dei documenti allegati \u00e8 presente un file con lo "
                                   "stesso nome.\r\n\r\nSi vuole sovrascrivere il file esistente?"))) {
        rows[row].txtFile.setText(name);
        return;
    }
    // Both Copied and AlreadyThere fall through to showing the name.
    if (copyAttachment(chosen, name) == CopyResult::Failed) {
        errorBox(QStringLiteral("Attenzione: non \u00e8 stato possibile copiare il file nella cartella dei documenti "
                                "allegati.\r\n\r\nAccertarsi che il file sia leggibile e di possedere i privilegi di "
                                "scrittura nella cartella di installazione del programma."));
        return;
    }
    rows[row].txtFile.setText(name);
}

void TfrmAllegaCartella::btnApriClick(int row)
{
    // An empty name, or one that is not a bare file name, gives an empty command, so nothing is
    // opened.
    const QString command = orv::kit::attachmentOpenCommand(rows[row].txtFile.text());
    if (!command.isEmpty()) TMisc::Open(command);
}

// Only the name is forgotten: the copy stays, other records may use it.
void TfrmAllegaCartella::imgCancellaClick(int row) { rows[row].txtFile.setText(QString()); }

void TfrmAllegaCartella::txtFileChange(int row)
{
    // Open is enabled only while the trimmed file name is not empty.
    rows[row].btnApri.setEnabled(!orv::platform::trimmed(rows[row].txtFile.text()).isEmpty());
}

void TfrmAllegaCartella::btnApplicaClick()
{
    const Caller* caller = callerOf(lblMemory.text());
    if (!caller) return;
    // The record would keep "?" in its place: said here, where the description is typed.
    for (int r = 0; r < kRows; ++r) {
        const QString lost = platform::cp1252::firstMissing(orv::platform::trimmed(rows[r].txtDesc.text()));
        if (lost.isEmpty()) continue;
        warningBox(QStringLiteral("Attenzione: il carattere \"%1\" della descrizione del %2\u00b0 file allegato non "
                                  "pu\u00f2 essere archiviato.\r\n\r\nCorreggere la descrizione e premere di nuovo Applica.")
                       .arg(orv::platform::namedCharacter(lost))
                       .arg(r + 1));
        rows[r].txtDesc.setFocus();
        return;
    }
    // If startWindow returns null, nothing is written back, but the window still closes.
    if (Form* editor = orv::kit::startWindow(QString::fromUtf16(caller->window))) {
        for (int r = 0; r < kRows; ++r) {
            // Values are trimmed when written back, just as showAttachmentWindow trims them when
            // reading them in.
            editor->control<Label>(fileLabel(r)).setText(orv::platform::trimmed(rows[r].txtFile.text()));
            editor->control<Label>(descriptionLabel(r)).setText(orv::platform::trimmed(rows[r].txtDesc.text()));
        }
    }
    close();
}

void TfrmAllegaCartella::btnAnnullaClick() { close(); }

} // namespace orv::kit

namespace orv::kit {

void showAttachmentWindow(platform::ui::Form& editor, const QString& tag)
{
    // The tag and the row values are set before the dialog runs, so Apply can find its caller even
    // if the user changes nothing.
    runDialog<TfrmAllegaCartella>(&editor, [&](TfrmAllegaCartella& f) {
        f.lblMemory.setText(tag);
        for (int r = 0; r < TfrmAllegaCartella::kRows; ++r) {
            f.rows[r].txtFile.setText(trimmed(editor.control<Label>(fileLabel(r)).text()));
            f.rows[r].txtDesc.setText(trimmed(editor.control<Label>(descriptionLabel(r)).text()));
        }
    });
}

} // namespace orv::kit
