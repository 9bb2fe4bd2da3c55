// A refusal told in a window's hint line is read whole, however long the caption it names
// and however narrow the band the line is drawn on, and leaves the line as it was.
#include "gui/doubles.h"

#include "platform/ui/form.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>

#include "qstring_printer.h"

using namespace orv::platform::ui;

namespace orv::test {
namespace {

// A field under its caption, and the hint band at the foot, `band` pixels wide, with the
// hint line inside it as the editors draw it.
Layout hintLayout(int band)
{
    return {
        label("lblCampo", 20, 10, band, 16, "Campo:"),
        edit("txtCampo", 20, 28, 100).maxLen(3).captionedBy("lblCampo"),
        rect("bkgInfo", 20, 70, band, 32, QColor(0x6A, 0x5A, 0xCD)).radius(4),
        label("panInfo", 30, 76, band - 20, 20, "Pronto per archiviare una nuova scheda...")
            .font({"Tahoma", 12, false, false, false, Qt::white}),
    };
}

class HintForm : public Form {
public:
    explicit HintForm(int band) : Form(nullptr, {"frmHint", " Prova", band + 40, 120}, hintLayout(band)) { created(); }
    ORV_CONTROL(Label, lblCampo);
    ORV_CONTROL(Edit, txtCampo);
    ORV_CONTROL(Label, panInfo);
    ORV_CONTROL(Shape, bkgInfo);
};

class HintLineTest : public GuiTest {};

struct Look {
    QRect place;
    QFont font;
    bool wraps = false;
    QString text;
    bool operator==(const Look&) const = default;
};
Look lookOf(const Label& line)
{
    const auto* l = static_cast<const QLabel*>(line.widget());
    return {l->geometry(), l->font(), l->wordWrap(), l->text()};
}
std::ostream& operator<<(std::ostream& os, const Look& l)
{
    return os << "[" << l.place.x() << "," << l.place.y() << " " << l.place.width() << "x" << l.place.height() << " "
              << l.font.pixelSize() << "px" << (l.wraps ? " wrapped" : "") << " \"" << l.text.toStdString() << "\"]";
}

// A caption of about `n` characters, cut at a word.
QString captionOf(qsizetype n)
{
    const QString words = u"Indirizzo di consegna della merce presso la sede operativa del cliente finale indicata nel "
                          u"contratto"_qs;
    const QString cut = words.left(n);
    return n >= words.size() || words.at(n) == u' ' ? cut : cut.left(std::max<qsizetype>(0, cut.lastIndexOf(u' ')));
}

TEST_F(HintLineTest, ARefusalOfAnyLengthIsShownWholeOnTheBandAndThenTheLineLooksAsBefore)
{
    for (const int band : {1000, 760, 500}) {
        HintForm form(band);
        showAndActivate(form);
        const Look own = lookOf(form.panInfo);
        int size = own.font.pixelSize();
        for (qsizetype n = 0; n <= 80; n += 2) {
            const QString caption = captionOf(n);
            form.lblCampo.setText(caption.isEmpty() ? QString() : caption + u':');
            const QString field = caption.isEmpty() ? u"il campo"_qs : u"il campo \"%1\""_qs.arg(caption);
            const std::string where = std::to_string(band) + " wide, caption " + caption.toStdString();
            form.txtCampo.setText(QString());
            click(form.txtCampo);
            const int beeps = sound.beeps;
            const Dragged d = dragText(form.txtCampo, u"abcd"_qs);
            EXPECT_FALSE(d.acceptedOver || d.dropped) << where;
            EXPECT_EQ(sound.beeps - beeps, 1) << where;
            const QString told = u"Attenzione: il testo trascinato \u00e8 pi\u00f9 lungo di quanto %1 possa contenere. "
                                 u"Il campo non \u00e8 stato modificato."_qs.arg(field);
            const auto* l = static_cast<const QLabel*>(form.panInfo.widget());
            EXPECT_EQ(l->text(), told) << where;
            // Every word inside the line, measured as it paints: with its font, in its
            // place, wrapped where it wraps; on its band; at a size read without effort,
            // the smaller the longer the text, never smaller than needed.
            const QRect inside = l->contentsRect();
            const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
            EXPECT_TRUE(inside.contains(QFontMetrics(l->font()).boundingRect(inside, flags, told)))
                << where << ": " << l->font().pixelSize() << "px in " << inside.width() << "x" << inside.height();
            EXPECT_TRUE(form.bkgInfo.widget()->geometry().contains(l->geometry())) << where;
            EXPECT_GE(l->font().pixelSize(), 10) << where;
            EXPECT_LE(l->font().pixelSize(), size) << where;
            size = l->font().pixelSize();
            // The widest band holds the shortest refusals on the line as it is.
            if (band == 1000 && n < 20) {
                Look same = own;
                same.text = told;
                EXPECT_EQ(lookOf(form.panInfo), same) << where;
            }
            // A key let through ends the refusal: the line says and looks as before.
            press(form.txtCampo, Qt::Key_Left);
            EXPECT_EQ(lookOf(form.panInfo), own) << where;
        }
        // Two lines at the line's own size fit the 32-pixel band: a smaller one is needed
        // only on the narrowest band.
        EXPECT_EQ(size < own.font.pixelSize(), band == 500) << band;
        // A hint written over a refusal is shown as every hint is.
        form.lblCampo.setText(captionOf(80));
        dragText(form.txtCampo, u"abcd"_qs);
        form.panInfo.setText(u"Salva la scheda corrente in archivio."_qs);
        Look hint = own;
        hint.text = u"Salva la scheda corrente in archivio."_qs;
        EXPECT_EQ(lookOf(form.panInfo), hint) << band;
    }
}

// A refusal stays told while the window stays open, also minimised and restored; a window
// closed from its frame, or hidden by the program, and shown again opens with the line as
// it was before the refusal, although the focus comes back to the field that refused.
TEST_F(HintLineTest, ARefusalEndsWhenTheWindowOpensAgainNotWhenItIsRestored)
{
    HintForm form(1000);
    showAndActivate(form);
    const Look own = lookOf(form.panInfo);
    const auto refuse = [&] {
        click(form.txtCampo);
        dragText(form.txtCampo, u"abcd"_qs);
        const Look told = lookOf(form.panInfo);
        EXPECT_NE(told.text, own.text);
        return told;
    };
    const Look told = refuse();
    form.showMinimized();
    form.showNormal();
    EXPECT_EQ(lookOf(form.panInfo), told);
    const struct {
        const char* way;
        std::function<void()> close;
    } closings[] = {
        {"frame", [&] { form.windowHandle()->close(); }},
        {"hidden", [&] { form.hide(); }},
    };
    for (const auto& c : closings) {
        refuse();
        c.close();
        ASSERT_FALSE(form.isVisible()) << c.way;
        showAndActivate(form);
        EXPECT_EQ(form.focusedControl(), &form.txtCampo) << c.way;
        EXPECT_EQ(lookOf(form.panInfo), own) << c.way;
    }
}

} // namespace
} // namespace orv::test
