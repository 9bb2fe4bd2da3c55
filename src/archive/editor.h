#pragma once
// The record editor shared by every archive window: New, Save, Duplicate and the four
// navigation commands, driven by the window's field table. The window implements
// EditorView over its controls and keeps only its own checks and extra steps.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "archive/command.h"
#include "archive/record.h"

namespace orv::archive {

// What the editor needs of its window: the controls by name.
class EditorView {
public:
    virtual ~EditorView() = default;
    // The text of an edit, a combo edit's edit text, or a label's text.
    virtual QString text(const QString& control) const = 0;
    virtual void setText(const QString& control, const QString& text) = 0;
    virtual bool isChecked(const QString& control) const = 0;
    virtual void setChecked(const QString& control, bool checked) = 0;
    virtual void setFocus(const QString& control) = 0;
    // What the window calls a control in its messages, as the user reads it beside the
    // control ("Prezzo (riga 2)"); empty where the window names none.
    virtual QString caption(const QString& control) const { return {}; }

    // The record position label between the navigation arrows.
    virtual QString position() const { return text(kPositionControl); }
    virtual void setPosition(const QString& p) { setText(kPositionControl, p); }

    static inline const QString kPositionControl = QStringLiteral("lblPosizione");
};

class ArchiveEditor;

// How the questions about a numbered archive's records name them: "il DDT n. 3
// dell'anno 2026", "la scheda di lavoro n. 7", "il contratto n. 5 del 12/03/2025".
struct DocumentNaming {
    QString noun = QStringLiteral("documento"); // "preventivo", "scheda di lavoro", "DDT", "contratto"
    bool feminine = false;
    // The archive is a year file named by its year ("2026.ddt"): the questions name the year.
    bool yearArchive = false;
};

// A record of a numbered archive as a question names it: its number and date as stored,
// and the year of its year file (empty for an archive of every year).
struct DocumentRef {
    QString number, date, year;
};

// The question before a Save that would give a second record the number another holds:
// `held` is the record that holds it, `number` the number as on the card.
QString numberTakenQuestion(const DocumentNaming& naming, const DocumentRef& held, const QString& number);

// The question before a Save over a record that was changed since the card was loaded:
// `document` names a record of a numbered archive (nothing: "la scheda corrente");
// `ownChange` is set when the change came from another window of this program, with the
// command that made it ("" when unknown); otherwise it came from another workstation.
QString changedElsewhereQuestion(const DocumentNaming* naming, const DocumentRef& document,
                                 const std::optional<QString>& ownChange);

// Whether two document numbers are one number, as the program's numbering writes them:
// digits compare as numbers ("7" and "07"), and a "/year" suffix present in one of them
// only is no difference ("7" and "7/2026"; "7/2025" and "7/2026" differ). Any other text
// is compared as it stands, blanks around it aside.
bool sameDocumentNumber(const QString& a, const QString& b);

struct EditorConfig {
    const RecordLayout* layout = nullptr;
    // The archive's full path at the moment of the command: a file of the program folder,
    // or the year file a per-year editor keeps in its hidden label.
    std::function<QString()> archivePath;
    // The first field of the Enter chain: New and Duplicate give it the focus.
    QString firstControl;
    AccessMessageKinds accessKinds;
    // Controls that New does not empty but sets to their designed text.
    QHash<QString, QString> blankDefaults;
    // Controls that New leaves as they are (a contract keeps its maintainer data).
    QStringList keptOnNew;
    // Controls emptied by Duplicate besides the position (the attachments).
    QStringList duplicateClears;
    QString duplicateWarning = QStringLiteral(
        "Attenzione: la duplicazione di una scheda pu\u00f2 avvenire soltanto dopo che questa \u00e8 "
        "stata inserita in archivio.");
    QString duplicateInformation = QStringLiteral(
        "E' ora possibile apportare le proprie modifiche alla scheda corrente.\n\r\n\r"
        "Al termine premere Salva per inserire la scheda in archivio.");
    QString appendedInformation = QStringLiteral("La scheda corrente \u00e8 stata inserita in archivio.");
    QString savedInformation =
        QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
    // The control holding a document's number (delivery note, quote, job sheet,
    // contract); empty for archives without numbers. A Save that would store the number
    // another record of the archive holds at that moment (a new card, or a stored one
    // given a new number) asks first (numberTakenQuestion); so does a Save over a record
    // changed since it was loaded (changedElsewhereQuestion). No leaves the card and the
    // archive as they are.
    QString numberControl;
    DocumentNaming naming;

    // The window's checks before Save, in their order; a failed check shows its own
    // message, moves the focus and returns false. Nothing is opened before they pass.
    // After them Save refuses a number field of the record that it cannot store as it
    // reads back (unstorableNumberMessage), then a text holding a character the archive
    // would store as "?" (lostCharacterMessage), with the focus on its control.
    std::function<bool(ArchiveEditor&)> checks;
    // Window steps of Save run inside the archive frame before the record is built
    // (normalising, computing); throwing ends the command with the access message.
    std::function<void(ArchiveEditor&)> beforeWrite;
    // Window steps of Duplicate run inside the archive frame after the card became new.
    std::function<void(ArchiveEditor&)> onDuplicate;
};

class ArchiveEditor {
public:
    ArchiveEditor(EditorConfig config, EditorView& view, MessageService& messages);

    const EditorConfig& config() const { return config_; }
    EditorView& view() { return view_; }
    MessageService& messages() { return messages_; }

    // New, and every showing of the window: a blank card with the focus on the first field.
    void blank();
    void save();
    void duplicate();
    void first();
    void previous();
    void next();
    void last();

    // Runs `body` on the open archive inside the command frame of `command`: any failure
    // shows the access message in that command's box kind. For window steps such as a
    // New that numbers the card from the record count.
    bool withArchive(EditorCommand command, const std::function<void(platform::ArchiveFile&)>& body);

    // What the messages call the field a control shows: the caption the window shows
    // beside it, or else the record field's title.
    QString captionOf(const QString& control) const;

    // Copies a record's values into the controls (flags by the three-way rule) and sets
    // the position. Finders and lists that load a whole card use it too.
    void show(const QStringList& values, qint64 position);
    // The record built from the controls, each value trimmed and cut to its width.
    QByteArray record() const;

private:
    // The record as the card was loaded or last saved: what Save expects to find at the
    // position, so that another workstation's change in between is not overwritten
    // without a word.
    struct Loaded {
        qint64 position = 0;
        QStringList values;
    };
    void load(platform::ArchiveFile& file, qint64 position);
    void saveOver(qint64 position);
    bool numbered() const { return numberField_ >= 0; }
    // The first record of the archive, record `skip` aside, that holds `number`.
    std::optional<DocumentRef> numberHolder(platform::ArchiveFile& file, const QString& number, qint64 skip) const;
    // A stored record as the questions name it.
    DocumentRef documentRef(const QStringList& values) const;
    // Asks whether to store a second record with the card's `number`; true for Yes.
    bool allowTakenNumber(const DocumentRef& held, const QString& number);
    // First and Last: the record `target` picks from the count, or the empty-archive box.
    void loadCounted(EditorCommand command, qint64 (*target)(qint64 count));
    QString path() const;

    EditorConfig config_;
    EditorView& view_;
    MessageService& messages_;
    std::optional<Loaded> loaded_;
    int numberField_ = -1; // the record field of numberControl
    int dateField_ = -1;   // the record's "Data", which the questions name
};

// The warning of a number that Save would have to cut: the field by its caption, the value
// and the width the archive keeps; or, for a number so large that it is written with an
// exponent (exponentForm()), that it is too large to be stored.
QString unstorableNumberMessage(const QString& caption, const QString& value, int width);
// The refusal of a text holding a character the archive cannot store (LostCharacter), the
// field named by its caption.
QString lostCharacterMessage(const QString& caption, const QString& character);

// Copies a record's values into the controls of a field table: text fields as their
// text, flags checking their box for "Sì", clearing it for "No", leaving it otherwise.
void fillControls(EditorView& view, const RecordLayout& layout, const QStringList& values);
// One value per field from the controls: flags as "Sì" when checked, "No" otherwise.
QStringList readControls(const EditorView& view, const RecordLayout& layout);

} // namespace orv::archive
