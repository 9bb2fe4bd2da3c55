// The attach-file window between a calling editor and the attachment folder.
#include "gui/doubles.h"

#include "kit/dialogs/allegacartella.h"
#include "kit/dialogs/attachments.h"
#include "kit/windowtable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace orv::kit;
using namespace orv::platform::ui;

using namespace orv::platform::ui;
using orv::test::GuiTest;
using orv::test::MessageCall;

namespace {

// The overwrite question both confirmations must show word for word, including the CR-LF pairs; a
// change in the window's wording has to be repeated here.
const QString kOverwrite = QStringLiteral("Attenzione: nella cartella dei documenti allegati \u00e8 presente un file "
                                          "con lo stesso nome.\r\n\r\nSi vuole sovrascrivere il file esistente?");

// An editor as the attach-file window sees it: a global instance with the six hidden
// attachment labels.
class Editor : public Form {
public:
    // The form has no owner and is built from the spec and layout below; created() runs in the
    // constructor, so the labels exist before any test fills or reads them.
    explicit Editor(const QString& name) : Form(nullptr, spec(name), layout()) { created(); }
    // Finds a label by prefix and row through numbered(); this class only builds rows 1 to 3.
    Label& label(const char* prefix, int row) const { return control<Label>(numbered(prefix, row)); }
    // Six strings in row order, file before description: {file1, desc1, file2, desc2, file3,
    // desc3}. Every expected list in these tests uses this shape.
    QStringList values() const
    {
        QStringList out;
        for (int r = 1; r <= 3; ++r) out << label("lblFile", r).text() << label("lblDesc", r).text();
        return out;
    }
    // Needs at least six entries, in the order values() returns them. Row r takes v[2r-2] and
    // v[2r-1], so row 2 gets v[2] and v[3].
    void fill(const QStringList& v)
    {
        for (int r = 1; r <= 3; ++r) {
            label("lblFile", r).setText(v[2 * (r - 1)]);
            label("lblDesc", r).setText(v[2 * (r - 1) + 1]);
        }
    }

private:
    static FormSpec spec(const QString& name)
    {
        FormSpec s;
        s.name = name;
        s.caption = "editor";
        s.clientWidth = 200;
        s.clientHeight = 100;
        return s;
    }
    // Six labels, three for each prefix, all hidden at the same spot; only their text is read or
    // written.
    static Layout layout()
    {
        Layout l;
        for (const char* p : {"lblFile", "lblDesc"})
            for (int r = 1; r <= 3; ++r) l.push_back(orv::platform::ui::label(numbered(p, r), 0, 0, 10, 10, QString()).hidden());
        return l;
    }
};

// Each test starts with frmClienti registered as a start window. TearDown clears that entry before
// destroying the editor, so the table never points at a freed form.
class AllegaTest : public GuiTest {
protected:
    // Holds the files to attach, outside the program folder; QTemporaryDir removes it with the
    // fixture.
    QTemporaryDir elsewhere;
    std::unique_ptr<Editor> clienti;

    void SetUp() override
    {
        GuiTest::SetUp();
        clienti = std::make_unique<Editor>("frmClienti");
        orv::kit::setStartWindow("frmClienti", clienti.get());
    }
    void TearDown() override
    {
        orv::kit::setStartWindow("frmClienti", nullptr);
        clienti.reset();
        GuiTest::TearDown();
    }

    // The script is keyed by the window's name in the modal double, which runs it when
    // showAttachmentWindow shows that window; the tests read its effects as soon as open returns.
    void open(Editor& editor, const QString& tag, const std::function<void(TfrmAllegaCartella&)>& script)
    {
        modal.scripts["frmAllegaCartella"] = [&](Form& f) { script(static_cast<TfrmAllegaCartella&>(f)); };
        orv::kit::showAttachmentWindow(editor, tag);
    }
    // Shorthand for the fixture's frmClienti editor with the tag "clienti".
    void open(const std::function<void(TfrmAllegaCartella&)>& script) { open(*clienti, "clienti", script); }

    // A file to attach, outside the program folder.
    QString source(const QString& name, const QByteArray& bytes) const
    {
        // A failed open is only flagged by EXPECT_TRUE; the path is returned anyway.
        const QString path = elsewhere.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Where the window is expected to put its copies. With an empty name it gives the folder
    // itself, which the tests pass to mkpath.
    QString copyPath(const QString& name) const { return programFolder() + "Documenti_Allegati/" + name; }
    QByteArray copy(const QString& name) const
    {
        QFile f(copyPath(name));
        // A copy that cannot be opened reads as "<missing>", so it fails any content comparison
        // instead of matching an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Queues the next answer of the file dialog double; answers are used in order, one for each
    // Sfoglia click.
    void choose(const QString& path) { files.answers.push_back(path); }
};

TEST_F(AllegaTest, ShowsTheEditorsValuesTrimmed)
{
    // Row 1 is padded on both sides, row 2 has only a description, and row 3 has a file with no
    // description. This shows that trimming applies to both fields and that Apri follows the file
    // name alone.
    clienti->fill({" preventivo.pdf ", " firmato ", "", "senza file", "foto.jpg", ""});
    open([&](TfrmAllegaCartella& f) {
        EXPECT_EQ(f.caption(), " Allega file");
        EXPECT_EQ(f.size(), QSize(634, 534));
        EXPECT_EQ(f.lblMemory.text(), "clienti");
        EXPECT_EQ(f.control<Edit>("txtFile01").text(), "preventivo.pdf");
        EXPECT_EQ(f.control<Edit>("txtDesc01").text(), "firmato");
        EXPECT_EQ(f.control<Edit>("txtFile02").text(), "");
        EXPECT_EQ(f.control<Edit>("txtDesc02").text(), "senza file");
        EXPECT_EQ(f.control<Edit>("txtFile03").text(), "foto.jpg");
        EXPECT_TRUE(f.control<Button>("btnApri01").enabled());
        EXPECT_FALSE(f.control<Button>("btnApri02").enabled());
        EXPECT_TRUE(f.control<Button>("btnApri03").enabled());
        EXPECT_TRUE(f.control<Edit>("txtFile01").readOnly());
        EXPECT_EQ(f.control<Label>("lblNome02").text(), QStringLiteral("Nome 2\u00b0 file allegato:"));
        EXPECT_EQ(f.control<Label>("lblDescrizione03").text(), QStringLiteral("Descrizione 3\u00b0 file allegato:"));
        click(f.btnAnnulla);
        EXPECT_FALSE(f.isVisible());
    });
    // Only the attach window was shown: Annulla raised no question.
    EXPECT_EQ(modal.shown, QStringList({"frmAllegaCartella"}));
}

TEST_F(AllegaTest, FirstAttachmentCreatesTheFolderAndApplicaWritesBackTrimmed)
{
    // The fixture starts without the Documenti_Allegati folder, so this browse has to create it
    // before copying.
    choose(source("Fattura 12.pdf", "%PDF fattura"));
    open([&](TfrmAllegaCartella& f) {
        click(f.control<Button>("btnSfoglia02"));
        EXPECT_EQ(f.control<Edit>("txtFile02").text(), "Fattura 12.pdf");
        EXPECT_TRUE(f.control<Button>("btnApri02").enabled());
        click(f.control<Edit>("txtDesc02"));
        // Typed with spaces on both sides; the editor receives "fattura di marzo".
        keys(f, "  fattura di marzo  ");
        click(f.btnApplica);
        EXPECT_FALSE(f.isVisible());
    });
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Selezionare il file da allegare:");
    EXPECT_TRUE(files.requests[0].filter.startsWith("Tutti i file (*.*)|"));
    EXPECT_EQ(copy("Fattura 12.pdf"), "%PDF fattura");
    // Only row 2 changes: the other rows go back as the empty values they came from.
    EXPECT_EQ(clienti->values(), QStringList({"", "", "Fattura 12.pdf", "fattura di marzo", "", ""}));
    EXPECT_TRUE(messages.calls.empty());
}

// A description goes to the record when the card is saved, and the record holds
// Windows-1252 text: one with a character it lacks is named here, where it was typed, and
// the window stays open with the focus on it; nothing reaches the editor until it is
// corrected.
TEST_F(AllegaTest, ADescriptionTheRecordCannotKeepIsRefusedByApplica)
{
    clienti->fill({"", "", "", "vecchia", "", ""});
    open([&](TfrmAllegaCartella& f) {
        auto& description = f.control<Edit>("txtDesc02");
        click(description);
        // Pasted through the menu rather than typed, so Applica's check must catch text that did
        // not arrive key by key.
        pasteByMenu(description, QStringLiteral("schema \u03a9 quadro"));
        click(f.btnApplica);
        ASSERT_EQ(messages.calls.size(), 1u);
        EXPECT_EQ(messages.last().kind, MessageCall::Warning);
        EXPECT_EQ(messages.last().text,
                  QStringLiteral("Attenzione: il carattere \"\u03a9\" della descrizione del 2\u00b0 file allegato non pu\u00f2 "
                                 "essere archiviato.\r\n\r\nCorreggere la descrizione e premere di nuovo Applica."));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.focusedControl(), &description);
        // After the refusal no row has reached the editor, not even the unchanged ones.
        EXPECT_EQ(clienti->values(), QStringList({"", "", "", "vecchia", "", ""}));
        description.setFocus();
        // The typed text replaces the whole refused description, as the final value in the editor
        // shows.
        keys(f, "schema quadro");
        click(f.btnApplica);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(clienti->values(), QStringList({"", "", "", "schema quadro", "", ""}));
}

TEST_F(AllegaTest, AnExistingCopyIsReplacedOnlyAfterAYes)
{
    ASSERT_TRUE(QDir().mkpath(copyPath("")));
    QFile old(copyPath("schema.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();
    // The same source is chosen for two rows. The first question is answered No and the second
    // Yes.
    const QString newer = source("schema.png", "nuovo");
    choose(newer);
    choose(newer);
    // Used in order: No for row 1, Yes for row 3.
    messages.answers = {mrNo, mrYes};
    open([&](TfrmAllegaCartella& f) {
        click(f.control<Button>("btnSfoglia01"));
        // No: the record will refer to the copy already there.
        EXPECT_EQ(f.control<Edit>("txtFile01").text(), "schema.png");
        EXPECT_EQ(copy("schema.png"), "vecchio");
        click(f.control<Button>("btnSfoglia03"));
        EXPECT_EQ(f.control<Edit>("txtFile03").text(), "schema.png");
        click(f.btnApplica);
    });
    // The Yes put the new bytes in place of the old copy.
    EXPECT_EQ(copy("schema.png"), "nuovo");
    ASSERT_EQ(messages.calls.size(), 2u);
    for (const MessageCall& c : messages.calls) {
        EXPECT_EQ(c.kind, MessageCall::Confirmation);
        EXPECT_EQ(c.text, kOverwrite);
        EXPECT_EQ(c.buttons, unsigned(mbYes | mbNo));
    }
}

TEST_F(AllegaTest, CancelledDialogClearedNamesAndAnnulla)
{
    clienti->fill({"a.txt", "prima", "b.txt", "seconda", "", ""});
    // nullopt stands for a dialog closed without a choice; the second answer serves row 3.
    files.answers = {std::nullopt, source("c.txt", "c")};
    open([&](TfrmAllegaCartella& f) {
        click(f.control<Button>("btnSfoglia01"));  // cancelled: the row stays as it was
        EXPECT_EQ(f.control<Edit>("txtFile01").text(), "a.txt");
        click(f.control<Button>("btnSfoglia03"));
        // Clearing a row blanks only its file name, keeps its description and disables its Apri.
        click(f.control<Image>("imgCancella02"));
        EXPECT_EQ(f.control<Edit>("txtFile02").text(), "");
        EXPECT_EQ(f.control<Edit>("txtDesc02").text(), "seconda");
        EXPECT_FALSE(f.control<Button>("btnApri02").enabled());
        click(f.btnAnnulla);
    });
    // Annulla: the record keeps its names; the new copy stays in the folder.
    EXPECT_EQ(clienti->values(), QStringList({"a.txt", "prima", "b.txt", "seconda", "", ""}));
    // The copy made while browsing stays on disk even though Annulla left the editor unchanged.
    EXPECT_EQ(copy("c.txt"), "c");
    EXPECT_TRUE(messages.calls.empty());

    // A new window starts again from the editor's values, so row 3's discarded c.txt is not there;
    // clearing row 2 and pressing Applica writes an empty name for it.
    open([&](TfrmAllegaCartella& f) {
        click(f.control<Image>("imgCancella02"));
        click(f.btnApplica);
    });
    EXPECT_EQ(clienti->values(), QStringList({"a.txt", "prima", "", "seconda", "", ""}));
}

TEST_F(AllegaTest, ApriHandsTheQuotedCopyToTheShell)
{
    // Row 1 names a file with no copy, and row 3 names a path with a parent-folder step instead of
    // a bare name.
    clienti->fill({"manca.pdf", "", "", "", "../Clienti.pro", ""});
    choose(source("Libretto d'uso.pdf", "x"));
    open([&](TfrmAllegaCartella& f) {
        click(f.control<Button>("btnSfoglia02"));
        click(f.control<Button>("btnApri02"));
        click(f.control<Button>("btnApri01"));  // no copy: the shell finds nothing, nobody is told
        click(f.control<Button>("btnApri03"));  // not a bare name: nothing is opened
        click(f.btnAnnulla);
    });
    // Each path is wrapped in double quotes, including one with a space and an apostrophe. The
    // order follows the clicks, and row 3 does not appear.
    EXPECT_EQ(shell.opened, QStringList({"\"" + copyPath("Libretto d'uso.pdf") + "\"", "\"" + copyPath("manca.pdf") + "\""}));
    EXPECT_TRUE(messages.calls.empty());
}

TEST_F(AllegaTest, ChoosingTheStoredCopyItselfLeavesItAlone)
{
    ASSERT_TRUE(QDir().mkpath(copyPath("")));
    QFile stored(copyPath("contratto.pdf"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("contratto firmato");
    stored.close();
    // The link in elsewhere points at the stored copy, so both choices refer to the same file.
    ASSERT_TRUE(QFile::link(copyPath("contratto.pdf"), elsewhere.filePath("contratto.pdf")));
    choose(copyPath("contratto.pdf"));
    choose(elsewhere.filePath("contratto.pdf"));  // a link to it
    open([&](TfrmAllegaCartella& f) {
        click(f.control<Button>("btnSfoglia01"));
        click(f.control<Button>("btnSfoglia02"));
        EXPECT_EQ(f.control<Edit>("txtFile01").text(), "contratto.pdf");
        EXPECT_EQ(f.control<Edit>("txtFile02").text(), "contratto.pdf");
        click(f.btnApplica);
    });
    EXPECT_EQ(copy("contratto.pdf"), "contratto firmato");
    EXPECT_TRUE(messages.calls.empty());
    // Called directly with the copy as its own source, it reports AlreadyThere and leaves the
    // content as it was.
    EXPECT_EQ(orv::kit::copyAttachment(copyPath("contratto.pdf"), "contratto.pdf"), orv::kit::CopyResult::AlreadyThere);
    EXPECT_EQ(copy("contratto.pdf"), "contratto firmato");
}

TEST_F(AllegaTest, AFailedCopyIsReportedAndKeepsThePreviousAttachment)
{
    clienti->fill({"vecchio.pdf", "", "", "", "", ""});
    // The folder cannot be created: a file holds its name.
    writeFile("Documenti_Allegati", "");
    choose(source("nuovo.pdf", "n"));
    // The second choice names a file that was never written.
    choose(elsewhere.filePath("sparito.pdf"));  // unreadable: it is not there
    open([&](TfrmAllegaCartella& f) {
        click(f.control<Button>("btnSfoglia01"));
        EXPECT_EQ(f.control<Edit>("txtFile01").text(), "vecchio.pdf");
        // The blocking file is removed while the window is open, so the second browse can reach
        // the folder.
        ASSERT_TRUE(QFile::remove(programFolder() + "Documenti_Allegati"));
        // A copy of that name is there: Yes to the question, then the copy fails.
        ASSERT_TRUE(QDir().mkpath(copyPath("")));
        writeFile("Documenti_Allegati/sparito.pdf", "copia di un altro cliente");
        click(f.control<Button>("btnSfoglia01"));
        EXPECT_EQ(f.control<Edit>("txtFile01").text(), "vecchio.pdf");
        click(f.btnApplica);
    });
    EXPECT_EQ(clienti->values()[0], "vecchio.pdf");
    EXPECT_EQ(copy("sparito.pdf"), "copia di un altro cliente");
    // Three messages in order: an error for the folder, the overwrite question, then an error for
    // the copy.
    ASSERT_EQ(messages.calls.size(), 3u);
    EXPECT_EQ(messages.calls[1].kind, MessageCall::Confirmation);
    for (const MessageCall& c : {messages.calls[0], messages.calls[2]}) {
        EXPECT_EQ(c.kind, MessageCall::Error);
        EXPECT_TRUE(c.text.startsWith(QStringLiteral("Attenzione: non \u00e8 stato possibile copiare il file")));
    }
}

TEST_F(AllegaTest, NamesARecordCannotKeepAreRefused)
{
    const QString cases[] = {
        QStringLiteral("\u6587\u4ef6.pdf"),         // not in Windows-1252
        QStringLiteral("\u03a9-schema.txt"),
        " spazio.txt",                              // would be trimmed away
        QString(251 - 4, QLatin1Char('x')) + ".pdf", // longer than the record keeps
    };
    for (const QString& name : cases) {
        // Cleared for each name, so the single-warning check applies to that name alone.
        messages.clear();
        choose(source(name, "x"));
        open([&](TfrmAllegaCartella& f) {
            click(f.control<Button>("btnSfoglia01"));
            EXPECT_EQ(f.control<Edit>("txtFile01").text(), "") << name.toStdString();
            click(f.btnAnnulla);
        });
        ASSERT_EQ(messages.calls.size(), 1u) << name.toStdString();
        EXPECT_EQ(messages.last().kind, MessageCall::Warning);
        EXPECT_TRUE(messages.last().text.contains(name));
        EXPECT_FALSE(QFile::exists(copyPath(name))) << name.toStdString();
    }
    EXPECT_TRUE(orv::kit::storableAttachmentName(QStringLiteral("Caff\u00e8 \u20ac.pdf")));
    // 246 plus 4 makes 250 characters, which is accepted. Accented letters and the euro sign are
    // in Windows-1252, so that name is accepted too.
    EXPECT_TRUE(orv::kit::storableAttachmentName(QString(246, QLatin1Char('x')) + ".pdf"));
}

TEST_F(AllegaTest, EachTagWritesIntoItsOwnEditor)
{
    // The fixture's frmClienti is reused; only the other three editors are created and registered
    // here.
    const char* const tags[][2] = {
        {"clienti", "frmClienti"}, {"contratti", "frmContratto"}, {"lavoro", "frmLavoro"}, {"magazzino", "frmMagazzino"}};
    std::vector<std::unique_ptr<Editor>> editors;
    for (const auto& t : tags) {
        if (QString(t[1]) == "frmClienti") continue;
        editors.push_back(std::make_unique<Editor>(t[1]));
        orv::kit::setStartWindow(t[1], editors.back().get());
    }
    for (const auto& t : tags) {
        Editor& editor = static_cast<Editor&>(*orv::kit::startWindow(t[1]));
        // The tag is padded with spaces and still matches, so it is trimmed before the lookup.
        open(editor, QString(" ") + t[0] + " ", [&](TfrmAllegaCartella& f) {
            f.control<Edit>("txtDesc03").setText(t[0]);
            click(f.btnApplica);
            EXPECT_FALSE(f.isVisible());
        });
    }
    for (const auto& t : tags) {
        // Each editor gets its own tag in the row 3 description and nothing else. The fixture's
        // editor is left for TearDown to unregister.
        EXPECT_EQ(static_cast<Editor&>(*orv::kit::startWindow(t[1])).values(), QStringList({"", "", "", "", "", t[0]}));
        if (QString(t[1]) != "frmClienti") orv::kit::setStartWindow(t[1], nullptr);
    }
}

TEST_F(AllegaTest, AnUnknownTagWritesNothingAndStaysOpen)
{
    clienti->fill({"a.txt", "", "", "", "", ""});
    // "Clienti" differs from "clienti" only in case and is not taken as a known tag: Applica keeps
    // the window open and the cleared row never reaches the editor.
    open(*clienti, "Clienti", [&](TfrmAllegaCartella& f) {
        click(f.control<Image>("imgCancella01"));
        click(f.btnApplica);
        EXPECT_TRUE(f.isVisible());
        click(f.btnAnnulla);
    });
    EXPECT_EQ(clienti->values()[0], "a.txt");
}

} // namespace
