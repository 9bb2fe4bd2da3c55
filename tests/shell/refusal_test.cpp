// What a window says when one of its fields refuses a paste or a drop: it names the field
// by the caption the user reads beside it, and its hint line shows the whole text, every
// word of it, until the user's next step goes through; then the line looks as it did.
#include "gui/doubles.h"

#include "customers/clienti.h"
#include "customers/contratto.h"
#include "ddt/ddt.h"
#include "ddt/menuddt.h"
#include "jobs/lavoro.h"
#include "jobs/menulavoro.h"
#include "kit/windowtable.h"
#include "pdf/pdfdialog.h"
#include "quotes/menupreventivi.h"
#include "quotes/preventivi.h"
#include "schedule/scadenzario.h"
#include "shell/avvio.h"
#include "shell/startup.h"
#include "warehouse/magazzino.h"
#include "warehouse/menuriepilogo.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

#include <functional>

#include <memory>
#include <sstream>
#include <vector>

#include "qstring_printer.h"

using namespace orv::platform::ui;

namespace orv::test {
namespace {

class RefusalTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        shell::createStartWindows();
    }
    void TearDown() override
    {
        shell::destroyStartWindows();
        GuiTest::TearDown();
    }

    // Every window the program creates: the start windows, and those only a command makes
    // (the PDF export's options), made here as the command does.
    std::vector<Form*> everyWindow()
    {
        std::vector<Form*> out;
        for (const QString& className : shell::createdStartWindows()) out.push_back(kit::startWindow(className.mid(1)));
        made_.push_back(std::make_unique<pdf::TfrxPDFExportDialog>());
        out.push_back(made_.back().get());
        for (Form* f : out) f->buildDeferred();
        return out;
    }

private:
    std::vector<std::unique_ptr<Form>> made_;
};

// The fields of a window a text may be pasted or dropped into: its edits that are not
// read-only and its combo edits.
std::vector<Control*> textFields(const Form& f)
{
    std::vector<Control*> out;
    for (const auto& c : f.controls()) {
        const auto* edit = dynamic_cast<const Edit*>(c.get());
        if ((edit && !edit->readOnly()) || dynamic_cast<const ComboEdit*>(c.get())) out.push_back(c.get());
    }
    return out;
}

// Every refusal the hint line may tell of a field of that caption, pasted and dragged.
QStringList refusalsOf(const QString& caption)
{
    const QString field = caption.isEmpty() ? u"il campo"_qs : u"il campo \"%1\""_qs.arg(caption);
    QStringList out;
    for (const QString& text : {u"il testo incollato"_qs, u"il testo trascinato"_qs}) {
        for (const QString& told : {
                 u"Attenzione: %1 non \u00e8 un numero che %2 possa contenere."_qs.arg(text, field),
                 u"Attenzione: %1 non \u00e8 un codice che %2 possa contenere."_qs.arg(text, field),
                 u"Attenzione: %1 \u00e8 pi\u00f9 lungo di quanto %2 possa contenere."_qs.arg(text, field),
                 u"Attenzione: %1 contiene caratteri che %2 non accetta."_qs.arg(text, field),
                 u"Attenzione: %1 pu\u00f2 prendere %2 soltanto come copia."_qs.arg(field, text),
                 u"Attenzione: %1 prende soltanto un valore scelto dal suo elenco, non %2."_qs.arg(field, text),
             })
            out << told + u" Il campo non \u00e8 stato modificato."_qs;
    }
    return out;
}

// How the hint line looks: where it is, its font, whether it wraps, and its text.
struct Look {
    QRect place;
    QFont font;
    bool wraps = false;
    Qt::Alignment alignment;
    QString text;
    bool operator==(const Look&) const = default;
};
Look lookOf(const Label& line)
{
    const auto* l = static_cast<const QLabel*>(line.widget());
    return {l->geometry(), l->font(), l->wordWrap(), l->alignment(), l->text()};
}
std::ostream& operator<<(std::ostream& os, const Look& l)
{
    return os << "[" << l.place.x() << "," << l.place.y() << " " << l.place.width() << "x" << l.place.height() << " "
              << l.font.family().toStdString() << " " << l.font.pixelSize() << "px" << (l.wraps ? " wrapped" : "")
              << " \"" << l.text.toStdString() << "\"]";
}

// The smallest size in pixels a hint is still read at without effort.
constexpr int kReadable = 10;

// Whether the hint line paints every word of its text inside itself, as it paints it: with
// its own font, in its own rectangle, word-wrapped where it wraps; and lies on the band
// drawn behind it, whose colour its letters are drawn to stand out from.
testing::AssertionResult shownWhole(const Form& f, const Label& line)
{
    const auto* l = static_cast<const QLabel*>(line.widget());
    const QRect inside = l->contentsRect();
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect painted = QFontMetrics(l->font()).boundingRect(inside, flags, l->text());
    const Control* band = f.builtControl(u"bkgInfo"_qs);
    std::ostringstream look;
    look << lookOf(line) << " painted over " << painted.x() << "," << painted.y() << " " << painted.width() << "x"
         << painted.height();
    if (!inside.contains(painted)) return testing::AssertionFailure() << "cut: " << look.str();
    if (l->font().pixelSize() < kReadable) return testing::AssertionFailure() << "too small to read: " << look.str();
    if (!band || !band->widget()->geometry().contains(l->geometry()))
        return testing::AssertionFailure() << "off its band: " << look.str();
    return testing::AssertionSuccess();
}

Label* hintLineOf(const Form& f) { return dynamic_cast<Label*>(f.builtControl(u"panInfo"_qs)); }

// Every field a text may be pasted or dropped into, in every window the program creates
// (checkers, finders, lists, year menus, the editors with their rows, the dialogs they
// open), is named in the window's messages by the caption the user reads beside it; and
// every column of a grid whose cells may be typed into has its heading.
TEST_F(RefusalTest, EveryFieldATextMayBePastedIntoIsNamedByTheCaptionBesideIt)
{
    QStringList nameless;
    int fields = 0;
    for (Form* f : everyWindow()) {
        for (Control* c : textFields(*f)) {
            ++fields;
            if (f->captionOf(c->name()).isEmpty()) nameless << f->objectName() + u'.' + c->name();
        }
        for (const auto& c : f->controls()) {
            const auto* grid = dynamic_cast<const StringGrid*>(c.get());
            if (!grid) continue;
            for (const GridModel::Column& column : grid->model().columns())
                if (!column.readOnly && column.header.trimmed().isEmpty())
                    nameless << f->objectName() + u'.' + c->name() + u" (column)"_qs;
        }
    }
    EXPECT_GT(fields, 300);
    EXPECT_TRUE(nameless.isEmpty()) << "named by no caption:\n" << nameless.join(u'\n').toStdString();
}

// The fields whose caption is the group they stand in, or the group's with the caption
// of their own beside them where one group holds two of a kind.
TEST_F(RefusalTest, ListFieldsInAGroupAreNamedByTheGroup)
{
    const struct {
        const char* window;
        const char* field;
        const char* caption;
    } cases[] = {
        {"frmScadenzario", "txtGiorno", "Data scadenza"},
        {"frmScadenzario", "txtMese", "Data scadenza"},
        {"frmScadenzario", "txtOreApp", "Ora appuntamento"},
        {"frmScadenzario", "txtMinutiApp", "Ora appuntamento"},
        {"frmMenuRiepCosti", "txtGiornoInizio", "Giorno (Data inizio intervallo)"},
        {"frmMenuRiepCosti", "txtMeseInizio", "Mese (Data inizio intervallo)"},
        {"frmMenuRiepCosti", "txtGiornoFine", "Giorno (Data fine intervallo)"},
        {"frmMenuRiepCosti", "txtMeseFine", "Mese (Data fine intervallo)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::startWindow(QString::fromLatin1(c.window))->captionOf(QString::fromLatin1(c.field)),
                  QString::fromUtf8(c.caption))
            << c.window << "." << c.field;
}

// Every refusal of every field that may refuse, in every window with a hint line, is read
// whole there, however long the field's caption; and once the user's next step goes
// through, the line looks as it did before.
TEST_F(RefusalTest, EveryRefusalIsShownWholeInTheHintLineAndThenTheLineLooksAsBefore)
{
    int windows = 0, told = 0;
    for (Form* f : everyWindow()) {
        Label* line = hintLineOf(*f);
        if (!line) continue;
        // Every field may refuse: a drop is refused where it is longer than the field holds.
        const std::vector<Control*> fields = textFields(*f);
        if (fields.empty()) continue;
        ++windows;
        f->show();
        const Look before = lookOf(*line);
        for (Control* c : fields) {
            for (const QString& refusal : refusalsOf(f->captionOf(c->name()))) {
                const std::string where = (f->objectName() + u'.' + c->name() + u": "_qs + refusal).toStdString();
                f->tellRefusal(refusal);
                ++told;
                EXPECT_EQ(line->text(), refusal) << where;
                EXPECT_TRUE(shownWhole(*f, *line)) << where;
                f->stepTaken();
                EXPECT_EQ(lookOf(*line), before) << where;
            }
        }
        // A hint written over a refusal still being told is shown as every hint is.
        f->tellRefusal(refusalsOf(u"Cognome e nome o ragione sociale"_qs).last());
        line->setText(u"Salva la scheda corrente in archivio."_qs);
        Look hint = before;
        hint.text = u"Salva la scheda corrente in archivio."_qs;
        EXPECT_EQ(lookOf(*line), hint) << f->objectName().toStdString();
        f->hide();
    }
    EXPECT_EQ(windows, 8);  // the seven editors and the inventory
    EXPECT_GT(told, 2000);
}

// A text the customer card's name field cannot hold dragged over it from another program,
// and a text dragged over or pasted into the schedule's list fields, whose values come from
// their lists only, whether they show a value or none: refused, and the hint line reads
// back the whole refusal, naming the field and, for a list, its rule, the same however the
// text came; a key that goes through ends it.
TEST_F(RefusalTest, ARefusedDragIsReadBackWholeFromTheHintLine)
{
    const QString unchanged = u" Il campo non \u00e8 stato modificato."_qs;
    auto& card = *customers::frmClienti;
    showAndActivate(card);
    const Look cardBefore = lookOf(card.panInfo);
    const QString name = u"Cooperativa Agricola Produttori Riuniti della Valle del Serchio"_qs;
    ASSERT_GT(name.size(), card.txtCliente.maxLength());
    card.txtCliente.setText(u"Rossi Mario"_qs);
    click(card.txtCliente);
    for (const auto actions : {Qt::DropActions(Qt::CopyAction | Qt::MoveAction), Qt::DropActions(Qt::MoveAction)}) {
        const int beeps = sound.beeps;
        const Dragged d = dragText(card.txtCliente, name, actions);
        EXPECT_FALSE(d.acceptedOver || d.dropped);
        EXPECT_EQ(card.txtCliente.text(), u"Rossi Mario"_qs);
        EXPECT_EQ(sound.beeps - beeps, 1);
        EXPECT_EQ(card.panInfo.text(), u"Attenzione: il testo trascinato \u00e8 pi\u00f9 lungo di quanto il campo "
                                       u"\"Cognome e nome o ragione sociale\" possa contenere."_qs + unchanged);
        EXPECT_TRUE(shownWhole(card, card.panInfo));
        press(card.txtCliente, Qt::Key_End);
        EXPECT_EQ(lookOf(card.panInfo), cardBefore);
    }
    card.hide();

    auto& schedule = *schedule::frmScadenzario;
    showAndActivate(schedule);
    schedule.txtAnno.setText(u"2026"_qs);
    click(schedule.btnApri);
    const Look scheduleBefore = lookOf(schedule.panInfo);
    const struct {
        ComboEdit* field;
        const char* caption;
    } lists[] = {
        {&schedule.txtGiorno, "Data scadenza"},
        {&schedule.txtMese, "Data scadenza"},
        {&schedule.txtOreApp, "Ora appuntamento"},
        {&schedule.txtMinutiApp, "Ora appuntamento"},
    };
    const struct {
        const char* how;
        const char* brought;
        std::function<void(ComboEdit&, const QString&)> bring;
    } ways[] = {
        {"dragged", "trascinato",
         [](ComboEdit& f, const QString& t) {
             const Dragged d = dragText(f, t);
             EXPECT_FALSE(d.acceptedOver || d.dropped);
         }},
        {"pasted", "incollato", [](ComboEdit& f, const QString& t) { pasteByMenu(f, t); }},
    };
    for (const auto& [field, caption] : lists)
        for (const bool emptied : {false, true}) {
            click(*field);
            if (emptied) press(*field, Qt::Key_Delete);
            const QString shown = field->text();
            if (!emptied && field == &schedule.txtOreApp) {
                EXPECT_EQ(shown, u"00"_qs);
            }
            for (const auto& [how, brought, bring] : ways)
                for (const char* text : {"12", "07", "Marzo", "12:30"}) {
                    const std::string where = field->name().toStdString() + (emptied ? ", emptied" : "") + ", "
                                              + how + ": " + text;
                    const int beeps = sound.beeps;
                    bring(*field, QString::fromLatin1(text));
                    EXPECT_EQ(field->text(), shown) << where;
                    EXPECT_EQ(sound.beeps - beeps, 1) << where;
                    EXPECT_EQ(schedule.panInfo.text(),
                              u"Attenzione: il campo \"%1\" prende soltanto un valore scelto dal suo elenco, non il "
                              u"testo %2."_qs.arg(QString::fromUtf8(caption), QString::fromLatin1(brought))
                                  + unchanged)
                        << where;
                    EXPECT_TRUE(shownWhole(schedule, schedule.panInfo)) << where;
                    QApplication::setActiveWindow(&schedule);  // the context menu took the activation
                    press(*field, Qt::Key_Left);
                    EXPECT_EQ(lookOf(schedule.panInfo), scheduleBefore) << where;
                }
        }
    schedule.close();
}

// A paste refused in the field each window with a hint line opens with the focus in, then
// the window closed from its frame (Alt+F4) and opened again as the user opens it, from the
// main menu: the window opens afresh, with the hint it showed before the refusal, as it
// looked then, although the focus comes back to the field that refused.
TEST_F(RefusalTest, AWindowClosedAfterARefusalOpensAgainWithItsOwnHint)
{
    using shell::frmAvvio;
    using Use = std::function<void(Form&)>;
    const auto closeFromFrame = [](Form& f) {
        ASSERT_TRUE(f.windowHandle());
        f.windowHandle()->close();
        ASSERT_FALSE(f.isVisible()) << f.objectName().toStdString();
    };
    // Each window opened as the user opens it, `use` run in it, and the window closed from
    // its frame.
    const auto fromMenu = [=](Image& picture, Form& window) {
        return [=, &picture, &window](const Use& use) {
            showAndActivate(*frmAvvio);
            click(picture);
            showAndActivate(window);
            use(window);
            closeFromFrame(window);
        };
    };
    const auto fromYearMenu = [=](Image& picture, Form& menu, Edit& year, Control& open, Form& window) {
        return [=, &picture, &menu, &year, &open, &window](const Use& use) {
            showAndActivate(*frmAvvio);
            click(picture);
            showAndActivate(menu);
            year.setText(u"2026"_qs);
            click(open);
            showAndActivate(window);
            use(window);
            closeFromFrame(window);
        };
    };
    auto& schedule = *schedule::frmScadenzario;
    auto& inventoryMenu = *warehouse::frmMenuRiepilogo;
    const std::function<void(const Use&)> sessions[] = {
        fromMenu(frmAvvio->imgClienti, *customers::frmClienti),
        fromMenu(frmAvvio->imgContratti, *customers::frmContratto),
        fromMenu(frmAvvio->imgMagazzino, *warehouse::frmMagazzino),
        // The schedule opens on its year; its hint line is the editor's, past Apri.
        [&](const Use& use) {
            showAndActivate(*frmAvvio);
            click(frmAvvio->imgScadenzario);
            showAndActivate(schedule);
            click(schedule.btnApri);
            use(schedule);
            closeFromFrame(schedule);
        },
        fromYearMenu(frmAvvio->imgSchedeLavoro, *jobs::frmMenuLavoro, jobs::frmMenuLavoro->txtAnnoLavoro,
                     jobs::frmMenuLavoro->btnApriLavoro, *jobs::frmLavoro),
        fromYearMenu(frmAvvio->imgPreventivi, *quotes::frmMenuPreventivi, quotes::frmMenuPreventivi->txtAnnoPreventivi,
                     quotes::frmMenuPreventivi->btnApriPreventivi, *quotes::frmPreventivi),
        fromYearMenu(frmAvvio->imgDDT, *ddt::frmMenuDDT, ddt::frmMenuDDT->txtAnnoPreventivi,
                     ddt::frmMenuDDT->btnApriPreventivi, *ddt::frmDDT),
        // The inventory is a window of its own at each showing.
        [&](const Use& use) {
            showAndActivate(*frmAvvio);
            click(frmAvvio->imgInventario);
            showAndActivate(inventoryMenu);
            modal.scripts[u"frmRiepilogo"_qs] = [&](Form& f) {
                use(f);
                closeFromFrame(f);
            };
            const qsizetype shown = modal.shown.size();
            click(inventoryMenu.btnVisualizza);
            ASSERT_EQ(modal.shown.size(), shown + 1);
            inventoryMenu.close();
        },
    };
    const QString unchanged = u" Il campo non \u00e8 stato modificato."_qs;
    for (const auto& session : sessions) {
        std::string where;
        Look opened;
        QString refusing;
        session([&](Form& f) {
            Control* field = f.focusedControl();
            ASSERT_TRUE(field) << f.objectName().toStdString();
            where = (f.objectName() + u'.' + field->name()).toStdString();
            auto* edit = dynamic_cast<Edit*>(field);
            auto* combo = dynamic_cast<ComboEdit*>(field);
            ASSERT_TRUE(edit || combo) << where;
            QLineEdit* le = edit ? edit->lineEdit() : combo->comboBox()->lineEdit();
            Label& line = *hintLineOf(f);
            opened = lookOf(line);
            // The field full, the caret at its end: nothing pasted has room.
            const int declared = edit ? edit->maxLength() : combo->maxLength();
            const QString full(declared > 0 ? declared : le->maxLength(), u'7');
            if (edit) edit->setText(full);
            else combo->setText(full);
            le->end(false);
            // By the field's menu, as a user pastes where Ctrl+V is a key the field swallows.
            pasteByMenu(*field, u"7"_qs);
            EXPECT_EQ(le->text(), full) << where;
            EXPECT_TRUE(line.text().endsWith(unchanged)) << where << ": " << line.text().toStdString();
            EXPECT_TRUE(line.text().contains(f.captionOf(field->name()))) << where << ": " << line.text().toStdString();
            refusing = field->name();
        });
        session([&](Form& f) {
            ASSERT_TRUE(f.focusedControl()) << where;
            EXPECT_EQ(f.focusedControl()->name(), refusing) << where;
            EXPECT_EQ(lookOf(*hintLineOf(f)), opened) << where;
        });
    }
}

} // namespace
} // namespace orv::test
