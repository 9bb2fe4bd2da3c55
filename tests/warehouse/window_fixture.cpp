/*
 * Implements the warehouse window fixture. SetUp replaces the report engine's layouts with two
 * recorders that write titles, lines, heights, memo texts and print calls into the fixture's
 * prints, then creates the start windows and shows the article editor in place of the start
 * window. TearDown undoes this in reverse order. The remaining helpers read the archive back as
 * records, drain message texts, block the archive and build the import's document editor and list
 * clicks.
 */
#include "window_fixture.h"

#include "platform/ui/layout.h"
#include "shell/avvio.h"
#include "shell/startup.h"

#include <QDir>

using namespace orv::platform;
using namespace orv::shell;
using namespace orv::warehouse;

namespace orv::test {

namespace {

class SummaryRecorder : public archive::SummaryLayout {
public:
    explicit SummaryRecorder(RecordedPrints& p) : p_(p) {}
    bool setMemoText(const QString& memo, const QString& text) override
    {
        // Only the memo named txtTitolo, in any case, becomes the title; other memos are accepted
        // and dropped.
        if (memo.compare(u"txtTitolo", Qt::CaseInsensitive) == 0) p_.title = text;
        return true;
    }
    bool setMemoLines(const QString&, const QStringList& lines) override
    {
        p_.lines = lines;
        return true;
    }
    bool setHeight(const QString& object, double h) override
    {
        p_.heights[object] = h;
        return true;
    }
    void prepareAndPrint() override { ++p_.listPrints; }

private:
    RecordedPrints& p_;
};

class CardRecorder : public kit::CardLayout {
public:
    explicit CardRecorder(RecordedPrints& p) : p_(p) {}
    void setPortrait() override { p_.cardCalls << u"portrait"_qs; }
    bool setMemoText(const QString& memo, const QString& text) override
    {
        p_.card[memo] = text;
        return true;
    }
    void print() override { p_.cardCalls << u"print"_qs; }
    void preview() override { p_.cardCalls << u"preview"_qs; }
    bool exportPdf(const QString& path) override
    {
        p_.cardCalls << u"pdf "_qs + path;
        // Returns pdfSucceeds, so a test can make the export fail.
        return p_.pdfSucceeds;
    }

private:
    RecordedPrints& p_;
};

} // namespace

void WarehouseWindowTest::SetUp()
{
    GuiTest::SetUp();
    // Both recorders hold a reference to prints, so TearDown must clear these factories while the
    // fixture still exists.
    kit::setReportLayouts({[this](QWidget*) { return std::make_unique<SummaryRecorder>(prints); },
                             [this](QWidget*) { return std::make_unique<CardRecorder>(prints); }});
    shell::createStartWindows();
    frmAvvio->hide();
    showAndActivate(*frmMagazzino);
}

void WarehouseWindowTest::TearDown()
{
    shell::destroyStartWindows();
    kit::setReportLayouts({});
    GuiTest::TearDown();
}

QList<TArticolo> WarehouseWindowTest::stored() const
{
    const QByteArray bytes = archiveBytes();
    QList<TArticolo> out;
    // Bytes past the last whole record are ignored.
    for (qsizetype at = 0; at + TArticolo::kSize <= bytes.size(); at += TArticolo::kSize)
        out.append(TArticolo::decode(bytes.mid(at, TArticolo::kSize)));
    return out;
}

QStringList WarehouseWindowTest::takeTexts()
{
    QStringList t = messages.texts();
    // Clearing makes each call return only the texts shown since the previous call.
    messages.clear();
    return t;
}

void WarehouseWindowTest::blockArchive() const { ASSERT_TRUE(QDir(programFolder()).mkdir(TArticolo::kFileName)); }

std::unique_ptr<platform::ui::Form> documentEditor(const QString& name)
{
    using namespace platform::ui;
    Layout layout;
    // Thirty rows of four prefixes give 120 edits.
    for (int n = 1; n <= 30; ++n)
        for (const char* prefix : {"txtQuant", "txtCodice", "txtDesc", "txtPrezzo"})
            layout.push_back(edit(numbered(QString::fromLatin1(prefix), n), 0, 0, 50));
    return std::make_unique<Form>(
        nullptr, FormSpec{name, QString(), 200, 200, Border::Single, Placement::Designed, QColor(), QColor()}, layout);
}

void clickLine(platform::ui::ListBox& box, int row, bool twice)
{
    auto* w = box.listWidget();
    // Forces the layout so visualItemRect gives the row's real position.
    w->doItemsLayout();
    // Near the start of the line: lines are wider than the list.
    const QPoint at(20, w->visualItemRect(w->item(row)).center().y());
    QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (twice) QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace orv::test
