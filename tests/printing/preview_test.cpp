// The preview window as the report opens it for its prepared pages: its tool bar by the
// report's preview buttons, the page text, navigation, zoom, wheel, full screen, the
// right-click menu, thumbnails, printing from it and closing, all through real events.
#include "support.h"
#include "unprivileged.h"

#include "pdf/pdfexport.h"
#include "platform/core/canvas.h"
#include "report/model/bands.h"
#include "report/preview/previewform.h"
#include "report/print/printers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

#include <sys/stat.h>

using namespace orv::pdf;
using namespace orv::script;

using namespace orv::report;
using namespace orv::report::test;

namespace {

// A point with a negative x stands for no point at all, and the click then lands on the widget's
// centre. Callers pass a point only when the place matters, such as x 700 on the tool bar or a
// spot inside a thumbnail.
void clickOn(QWidget* w, Qt::MouseButton b = Qt::LeftButton, QPoint at = QPoint(-1, -1))
{
    QTest::mouseClick(w, b, Qt::NoModifier, at.x() < 0 ? w->rect().center() : at);
}

// Builds one vertical wheel step at the widget's centre and sends it straight to the widget rather
// than posting it. The scroll or zoom has therefore already happened when this returns, and the
// next line can check the position. Tests pass 120 or -120, the size of one notch.
void wheel(QWidget* w, int delta, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    const QPointF at = w->rect().center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, m, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Writes the window's picture into the folder ORV_SCREENS names, when it names one.
void screenshot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORV_SCREENS");
    // With the variable unset nothing is written, so ordinary runs leave no picture files behind.
    // When the variable is set, a failed save counts as a failed expectation.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(w.grab().save(folder + u'/' + name));
}

} // namespace

// Each test starts from a fresh list report; the window opens through the modal scripts, which
// drive it from inside.
class PreviewTest : public PrintingTest {
protected:
    std::unique_ptr<TfrxReport> report;
    void SetUp() override
    {
        PrintingTest::SetUp();
        // 120 list lines fill three landscape pages. Many checks below count on that, from "Page 1
        // of 3" to the thumbnail of page 3.
        report = listReport(120);
    }
    // Shows the report in its preview window; the script drives the window while it is
    // open.
    void preview(std::function<void(TfrxPreviewForm&)> script)
    {
        // The flag shows that the window really opened. If the report never shows it, the failure
        // prints the texts of every box raised, which usually say why.
        bool ran = false;
        // The script is found by the form's object name and captures the script and the flag by
        // reference. It must have run by the time ShowReport returns, where the flag is checked.
        modal.scripts[QStringLiteral("frxPreviewForm")] = [&](orv::platform::ui::Form& f) {
            auto* form = dynamic_cast<TfrxPreviewForm*>(&f);
            ASSERT_NE(form, nullptr);
            ran = true;
            script(*form);
        };
        report->ShowReport(true);
        EXPECT_TRUE(ran) << messages.texts().join(u'|').toStdString();
    }
    // The pages as prepared, without preparing them again.
    void showPrepared(std::function<void(TfrxPreviewForm&)> script)
    {
        // Unlike preview, this shows the pages already prepared, so outline items added to them by
        // hand survive. Instead of a flag it checks that exactly one preview window was shown.
        modal.scripts[QStringLiteral("frxPreviewForm")] = [&](orv::platform::ui::Form& f) {
            script(dynamic_cast<TfrxPreviewForm&>(f));
        };
        report->ShowPreparedReport();
        EXPECT_EQ(modal.shown.count(QStringLiteral("frxPreviewForm")), 1);
    }
    // A window of a fixed size instead of a maximised one.
    void windowed() { report->PreviewOptions()->SetMaximized(false); }
    // A maximised window keeps its size, so the state is cleared first. Processing events lets the
    // workspace take its new width before the test measures widths or positions against it.
    static void resize(TfrxPreviewForm& f, int w, int h)
    {
        f.setWindowState(Qt::WindowNoState);
        f.resize(w, h);
        QApplication::processEvents();
    }
    static TfrxPreview& control(TfrxPreviewForm& f) { return *f.PreviewControl(); }
};

// The tool bar lays out only the buttons the report asks for, with no gaps where hidden buttons
// would be. Each plain tool button takes 26 pixels: PageWidthB at 114, WholePageB at 140,
// FullScreenBtn at 166.
TEST_F(PreviewTest, ToolBarShowsTheButtonsOfTheReportCompacted)
{
    // One set of preview buttons, with the x position expected for each shown widget, separators
    // included.
    struct Case {
        TfrxPreviewButtons buttons;
        std::vector<std::pair<const char*, int>> expected;
    };
    const Case cases[] = {
        {{pbPrint, pbZoom, pbFullScreen, pbClose},
         {{"PrintB", 5}, {"Line1", 33}, {"ZoomCB", 38}, {"PageWidthB", 114}, {"WholePageB", 140},
          {"FullScreenBtn", 166}, {"Line3", 196}, {"CancelB", 226}}},
        {{pbPrint, pbZoom, pbFullScreen, pbClose, pbThumbnails, pbNavigator},
         {{"PrintB", 5}, {"Line1", 33}, {"ZoomCB", 38}, {"PageWidthB", 114}, {"WholePageB", 140},
          {"FullScreenBtn", 166}, {"Line2", 194}, {"ThumbB", 200}, {"Line3", 228}, {"FirstB", 234}, {"PriorB", 260},
          {"PageE", 287}, {"NextB", 338}, {"LastB", 364}, {"CancelB", 412}}},
        {TfrxPreviewOptions::AllButtons,
         {{"PrintB", 5}, {"OpenB", 31}, {"ExportB", 83}, {"ZoomCB", 116}, {"DesignerB", 356}, {"PageE", 443},
          {"CancelB", 568}}},
    };
    // The same report is previewed once per case, and its buttons are changed before each opening.
    for (const Case& c : cases) {
        report->PreviewOptions()->SetButtons(c.buttons);
        preview([&](TfrxPreviewForm& f) {
            QStringList shown;
            for (QWidget* w : f.ToolBarChildren())
                if (!w->isHidden())
                    shown << w->objectName();
            QStringList expected;
            for (const auto& [name, x] : c.expected) {
                QWidget* w = f.ToolBar->findChild<QWidget*>(QString::fromLatin1(name));
                ASSERT_NE(w, nullptr) << name;
                EXPECT_EQ(w->x(), x) << name;
                expected << QString::fromLatin1(name);
            }
            // With every button shown only a sample of positions is listed, so the full set is
            // compared just for the smaller cases. Both lists are sorted, so the order
            // ToolBarChildren returns does not matter.
            if (c.buttons != TfrxPreviewOptions::AllButtons) {
                shown.sort();
                expected.sort();
                EXPECT_EQ(shown, expected);
            }
        });
    }
}

TEST_F(PreviewTest, OpensMaximisedOnPageOneAtOneHundredPercent)
{
    preview([&](TfrxPreviewForm& f) {
        EXPECT_TRUE(f.isMaximized());
        EXPECT_EQ(f.caption(), QStringLiteral("Riepilogo dati"));
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page 1 of 3"));
        EXPECT_EQ(f.PageE->text(), QStringLiteral("1"));
        EXPECT_EQ(f.ZoomCB->currentText(), QStringLiteral("100%"));
        EXPECT_EQ(control(f).Zoom(), 1);
        EXPECT_EQ(f.CancelB->text(), QStringLiteral("Close"));
        EXPECT_TRUE(f.PrintB->isEnabled());
        // The page lies 10 pixels below the view's top, centred in the width less room for
        // a scroll bar.
        TfrxPreviewWorkspace* ws = control(f).Workspace();
        // The page bounds at zoom 1 come from the workspace's own width. A landscape A4 page is
        // 297 mm, which at 96 pixels per inch rounds to 1123 pixels.
        const TfrxPageBounds b = ws->PageList().GetPageBounds(0, ws->width(), 1, false);
        EXPECT_EQ(b.Top, 10);
        EXPECT_EQ(b.Right - b.Left, 1123);
        screenshot(f, QStringLiteral("anteprima_riepilogo.png"));
    });
    // The window is gone and the report no longer has a preview.
    EXPECT_EQ(report->Preview(), nullptr);
    // Once the window has closed, the report holds neither a preview nor a preview form.
    EXPECT_EQ(report->PreviewForm, nullptr);
}

TEST_F(PreviewTest, NavigatesWithTheButtonsAndThePageBox)
{
    report->PreviewOptions()->SetButtons({pbPrint, pbZoom, pbFullScreen, pbClose, pbThumbnails, pbNavigator});
    // Without this the window opens maximised and the fixed 1000 by 700 size below would not take.
    windowed();
    preview([&](TfrxPreviewForm& f) {
        resize(f, 1000, 700);
        clickOn(f.NextB);
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page 2 of 3"));
        EXPECT_EQ(control(f).PageNo(), 2);
        clickOn(f.LastB);
        EXPECT_EQ(f.PageE->text(), QStringLiteral("3"));
        // Next on the last page stays on page 3.
        clickOn(f.NextB);
        EXPECT_EQ(control(f).PageNo(), 3);
        clickOn(f.FirstB);
        EXPECT_EQ(control(f).PageNo(), 1);
        // Ctrl+A selects what the box holds, so the typed "2" replaces the current number instead
        // of being added to it.
        clickOn(f.PageE);
        QTest::keyClick(f.PageE, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.PageE, QStringLiteral("2"));
        QTest::keyClick(f.PageE, Qt::Key_Return);
        EXPECT_EQ(control(f).PageNo(), 2);
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page 2 of 3"));
        // The page's top stands 10 pixels below the view's top.
        TfrxPreviewWorkspace* ws = control(f).Workspace();
        // Going to a page puts its top 10 pixels below the view's top. Page 2's item starts at
        // 814, so the view stands at 804.
        EXPECT_EQ(ws->VertPosition(), ws->PageList().Items(1).OffsetY - 10);
        clickOn(f.PriorB);
        EXPECT_EQ(control(f).PageNo(), 1);
        // Page Down scrolls by the view's height (645: pages at 10, 814 and 1618); the
        // page whose top is in view, or a fifth of its height below, becomes current.
        QTest::keyClick(ws, Qt::Key_PageDown);
        // Each page is 794 pixels high with a gap of 10, which gives tops at 10, 814 and 1618.
        // After one Page Down of 645 the top of page 2 is not yet high enough to make it current.
        EXPECT_EQ(ws->VertPosition(), 645);
        EXPECT_EQ(control(f).PageNo(), 1);
        QTest::keyClick(ws, Qt::Key_PageDown);
        EXPECT_EQ(control(f).PageNo(), 2);
        // End and Home reach the last and the first page whatever the current one.
        QTest::keyClick(ws, Qt::Key_End);
        EXPECT_EQ(control(f).PageNo(), 3);
        QTest::keyClick(ws, Qt::Key_Home);
        EXPECT_EQ(control(f).PageNo(), 1);
    });
}

// Text that is not a number leaves the current page alone and raises one box that names the text.
TEST_F(PreviewTest, PageNumberThatIsNoNumberChangesNothing)
{
    report->PreviewOptions()->SetButtons({pbNavigator, pbClose});
    preview([&](TfrxPreviewForm& f) {
        clickOn(f.PageE);
        QTest::keyClick(f.PageE, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.PageE, QStringLiteral("tre"));
        QTest::keyClick(f.PageE, Qt::Key_Return);
        EXPECT_EQ(control(f).PageNo(), 1);
    });
    // That box is the only one raised during the whole preview.
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("'tre' is not a valid integer value"));
}

TEST_F(PreviewTest, ZoomBoxListTypingAndFitting)
{
    windowed();
    preview([&](TfrxPreviewForm& f) {
        // A width of 1026 leaves 1000 for the page once 26 is set aside. That gives the 89% fit
        // checked further down.
        resize(f, 1026, 700);
        ASSERT_EQ(control(f).Workspace()->width(), 1026);
        // A choice from the list.
        f.ZoomCB->setFocus();
        // The list is opened and stepped with the keyboard, as a user would do. Down from 100%
        // reaches the next choice, 150%.
        f.ZoomCB->showPopup();
        QAbstractItemView* list = f.ZoomCB->view();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(f.ZoomCB->currentText(), QStringLiteral("150%"));
        EXPECT_DOUBLE_EQ(control(f).Zoom(), 1.5);
        // After a choice is made the focus goes back to the pages, so keys such as Page Down
        // scroll them.
        EXPECT_TRUE(control(f).Workspace()->hasFocus());
        // Typed and confirmed with Enter, blank and "%" or not; the box then shows the
        // whole percentage, which is the zoom.
        for (const auto& [typed, zoom, shown] : {std::tuple{"150 %", 1.5, "150%"}, std::tuple{"7", 0.25, "25%"},
                                                std::tuple{"80,5", 0.81, "81%"}}) {
            // A typed "7" is raised to the 25% floor. "80,5" is read with a comma as the decimal
            // mark and rounded to a whole 81%, and that rounded value is the zoom.
            QLineEdit* edit = f.ZoomCB->lineEdit();
            clickOn(edit);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(typed));
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_DOUBLE_EQ(control(f).Zoom(), zoom) << typed;
            EXPECT_EQ(f.ZoomCB->currentText(), QString::fromLatin1(shown)) << typed;
        }
        // The landscape page (1123 wide) fitted to the workspace less 26 becomes the shown
        // percentage.
        clickOn(f.PageWidthB);
        // The first click gives 1000 / 1123 = 0.8905, which the box rounds to 89%. The zoom is set
        // to that shown value, in the default mode.
        EXPECT_EQ(f.ZoomCB->currentText(), QStringLiteral("89%"));
        EXPECT_DOUBLE_EQ(control(f).Zoom(), 0.89);
        EXPECT_EQ(control(f).ZoomMode(), zmDefault);
        // In the default mode the zoom does not follow the window's width, so a narrower window
        // keeps 0.89.
        resize(f, 900, 700);
        EXPECT_DOUBLE_EQ(control(f).Zoom(), 0.89);
        // Menu commands step by a quarter within 25 % and 500 %.
        f.ZoomInMI->trigger();
        // Zoom In adds a quarter: 0.89 + 0.25 = 1.14.
        EXPECT_DOUBLE_EQ(control(f).Zoom(), 1.14);
        // Thirty more steps would go far beyond the top, and the zoom stops at 500%.
        for (int i = 0; i < 30; ++i)
            f.ZoomInMI->trigger();
        EXPECT_EQ(f.ZoomCB->currentText(), QStringLiteral("500%"));
    });
}

TEST_F(PreviewTest, PageWidthFitsTheSameZoomTwiceWithoutChangingTheBox)
{
    // A4 portrait: 794 pixels wide; 1026 - 26 = 1000 fits 1.2594.
    report->GetPageAs<TfrxReportPage>(1)->SetOrientation(poPortrait);
    windowed();
    preview([&](TfrxPreviewForm& f) {
        resize(f, 1026, 700);
        clickOn(f.PageWidthB);
        EXPECT_EQ(f.ZoomCB->currentText(), QStringLiteral("126%"));
        EXPECT_DOUBLE_EQ(control(f).Zoom(), 1.26);
        EXPECT_EQ(control(f).ZoomMode(), zmDefault);
        // A second click on the same fit keeps the exact 1000 / 794 and switches to page-width
        // mode. The box still shows 126%.
        clickOn(f.PageWidthB);
        EXPECT_NEAR(control(f).Zoom(), 1000.0 / 794, 1e-9);
        EXPECT_EQ(control(f).ZoomMode(), zmPageWidth);
        EXPECT_EQ(f.ZoomCB->currentText(), QStringLiteral("126%"));
        // Whole page on page 1 scrolls the view right back to the top.
        clickOn(f.WholePageB);
        EXPECT_EQ(control(f).PageNo(), 1);
        EXPECT_EQ(control(f).Workspace()->VertPosition(), 0);
    });
}

TEST_F(PreviewTest, WheelScrollsAndZoomsWithCtrl)
{
    windowed();
    preview([&](TfrxPreviewForm& f) {
        resize(f, 1000, 700);
        TfrxPreviewWorkspace* ws = control(f).Workspace();
        // Position 1000 lies on page 2, whose top is 814, and page 2 is the current page.
        ws->SetVertPosition(1000);
        wheel(ws->Content(), 120);
        // One notch up scrolls 140 pixels, and one notch down brings the view back to the same
        // place.
        EXPECT_EQ(ws->VertPosition(), 1000 - 140);
        wheel(ws->Content(), -120);
        EXPECT_EQ(ws->VertPosition(), 1000);
        // The zoom keeps the same place of page 2 (a quarter of the way down) at the
        // view's top, then the wheel scrolls on from there.
        ASSERT_EQ(control(f).PageNo(), 2);
        const int placeOnPage = 1000 + 10 - ws->PageList().Items(1).OffsetY;
        const double share = placeOnPage / double(ws->PageList().Items(1).Height);
        // With Ctrl held, one notch raises the zoom by a tenth, here from 1 to 1.1.
        wheel(ws->Content(), 120, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(control(f).Zoom(), 1.1);
        EXPECT_EQ(control(f).PageNo(), 2);
        const TfrxPageItem& second = ws->PageList().Items(1);
        // The same share of the enlarged page 2 comes back to the view's top, 10 pixels down, and
        // then moves a further 120 for the notch.
        EXPECT_EQ(ws->VertPosition(), second.OffsetY - 10 + int(std::lround(share * second.Height)) - 120);
        EXPECT_EQ(f.ZoomCB->currentText(), QStringLiteral("110%"));
    });
}

TEST_F(PreviewTest, FullScreenHidesTheBarsAndComesBack)
{
    preview([&](TfrxPreviewForm& f) {
        const int height = control(f).height();
        QTest::keyClick(control(f).Workspace(), Qt::Key_F11);
        EXPECT_TRUE(f.FullScreen());
        EXPECT_TRUE(f.ToolBar->isHidden());
        EXPECT_TRUE(f.StatusBar->isHidden());
        // The control takes back the room of both bars: 31 pixels for the tool bar and 24 for the
        // status bar.
        EXPECT_EQ(control(f).height(), height + 31 + 24);
        EXPECT_FALSE(f.caption().isEmpty());
        QTest::keyClick(control(f).Workspace(), Qt::Key_F11);
        EXPECT_FALSE(f.FullScreen());
        EXPECT_FALSE(f.ToolBar->isHidden());
        EXPECT_EQ(control(f).height(), height);
        // Leaving full screen gives back the maximised window it started from.
        EXPECT_TRUE(f.isMaximized());
        // The tool button enters it; a double click on the pages only leaves it.
        clickOn(f.FullScreenBtn);
        EXPECT_TRUE(f.FullScreen());
        QWidget* pages = control(f).Workspace()->Content();
        QTest::mouseDClick(pages, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
        EXPECT_FALSE(f.FullScreen());
        // A second double click does not go back into full screen. Only F11 or the tool button
        // enter it.
        QTest::mouseDClick(pages, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
        EXPECT_FALSE(f.FullScreen());
    });
}

TEST_F(PreviewTest, RightClickOnThePagesOpensTheMenu)
{
    preview([&](TfrxPreviewForm& f) {
        // Right clicks on the tool bar and on the status bar must not open the menu. Only the
        // pages open it.
        clickOn(f.ToolBar, Qt::RightButton, QPoint(700, 10));
        clickOn(f.StatusBar, Qt::RightButton);
        EXPECT_FALSE(f.RightMenu->isVisible());
        clickOn(control(f).Workspace()->Content(), Qt::RightButton, QPoint(300, 300));
        ASSERT_TRUE(f.RightMenu->isVisible());
        QStringList items;
        for (QAction* a : f.RightMenu->actions())
            if (a->isVisible() && !a->isSeparator())
                items << a->text();
        // Items are compared in menu order, leaving out separators and any item that is hidden.
        EXPECT_EQ(items, QStringList({QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Print"),
                                      QStringLiteral("Export"), QStringLiteral("Export to PDF"),
                                      QStringLiteral("Send by E-mail"), QStringLiteral("Find"),
                                      QStringLiteral("Full Screen"), QStringLiteral("Zoom In"),
                                      QStringLiteral("Zoom Out")}));
        // The menu is closed by hand so that no popup is left open when the script returns.
        f.RightMenu->close();
    });
}

TEST_F(PreviewTest, ThumbnailsFollowThePagesAndAClickChoosesOne)
{
    report->PreviewOptions()->SetButtons({pbPrint, pbZoom, pbFullScreen, pbClose, pbThumbnails, pbNavigator});
    preview([&](TfrxPreviewForm& f) {
        TfrxPreview& p = control(f);
        clickOn(f.ThumbB);
        ASSERT_TRUE(p.ThumbnailVisible());
        EXPECT_TRUE(f.ThumbB->Down());
        EXPECT_FALSE(p.Splitter()->isHidden());
        TfrxPreviewWorkspace* thumbs = p.Thumbnail();
        // The thumbnail pane is 120 pixels wide and lays one page per row, 10 pixels apart.
        EXPECT_EQ(thumbs->width(), 120);
        // A landscape page at a tenth: 112 by 79, each in a row of its own.
        const TfrxPageItem& third = thumbs->PageList().Items(2);
        EXPECT_EQ(third.Width, 112);
        EXPECT_EQ(third.Height, 79);
        EXPECT_EQ(third.OffsetY, 10 + 2 * (79 + 10));
        clickOn(thumbs->Content(), Qt::LeftButton, QPoint(third.OffsetX + 20, third.OffsetY + 20));
        EXPECT_EQ(p.PageNo(), 3);
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page 3 of 3"));
        // The chosen page's top would stand 10 pixels down, unless the scroll bar's maximum stops
        // the last page short of that.
        EXPECT_EQ(p.Workspace()->VertPosition(),
                  std::min(p.Workspace()->VertScrollBar()->maximum(), p.Workspace()->PageList().Items(2).OffsetY - 10));
        screenshot(f, QStringLiteral("anteprima_miniature.png"));
        clickOn(f.ThumbB);
        EXPECT_FALSE(p.ThumbnailVisible());
        EXPECT_TRUE(p.Splitter()->isHidden());
    });
}

TEST_F(PreviewTest, PrintButtonPrintsThroughTheDialogAndTheCurrentPage)
{
    report->PreviewOptions()->SetButtons({pbPrint, pbNavigator, pbClose});
    // The current-page button is clicked near its left edge, at x 6, where its indicator is, and
    // then OK is clicked.
    modal.scripts[QStringLiteral("frxPrintDialog")] = [](orv::platform::ui::Form& f) {
        auto* current = f.findChild<QAbstractButton*>(QStringLiteral("CurPageRB"));
        QTest::mouseClick(current, Qt::LeftButton, Qt::NoModifier, QPoint(6, current->height() / 2));
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
    };
    preview([&](TfrxPreviewForm& f) {
        clickOn(f.NextB);
        clickOn(f.PrintB);
        // Ctrl+P on the pages prints too.
        QTest::keyClick(control(f).Workspace(), Qt::Key_P, Qt::ControlModifier);
    });
    // The print button and Ctrl+P each open the print dialog, and the dialog script answers both
    // times.
    EXPECT_EQ(modal.shown, QStringList({QStringLiteral("frxPreviewForm"), QStringLiteral("frxPrintDialog"),
                                        QStringLiteral("frxPrintDialog")}));
    ASSERT_EQ(printing.documents.size(), 2u);
    for (const PrintedDocument& doc : printing.documents) {
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_TRUE(doc.pages[0].lines().contains(listLine(60)));
    }
}

TEST_F(PreviewTest, EscAndTheCloseButtonCloseTheWindow)
{
    bool closedByEsc = false, closedByButton = false;
    preview([&](TfrxPreviewForm& f) {
        QTest::keyClick(control(f).Workspace(), Qt::Key_Escape);
        // Visibility is read inside the script, right after the key, before the preview call
        // returns.
        closedByEsc = !f.isVisible();
    });
    preview([&](TfrxPreviewForm& f) {
        clickOn(f.CancelB);
        closedByButton = !f.isVisible();
    });
    EXPECT_TRUE(closedByEsc);
    EXPECT_TRUE(closedByButton);
}

TEST_F(PreviewTest, ToolButtonHintShowsBelowTheButton)
{
    preview([&](TfrxPreviewForm& f) {
        // The enter event alone brings up the hint, without moving the real pointer.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), f.PrintB->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(f.PageWidthB, &enter);
        ASSERT_TRUE(f.HintPanel->isVisible());
        EXPECT_EQ(f.HintPanel->Label()->text(), QStringLiteral("Page width"));
        // The hint panel's top sits exactly on the button's bottom edge.
        EXPECT_EQ(f.HintPanel->y(), f.PageWidthB->y() + f.PageWidthB->height());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.PageWidthB, &leave);
        EXPECT_FALSE(f.HintPanel->isVisible());
    });
}

TEST_F(PreviewTest, SavedWithCtrlSAsFp3AndLoadedBackWithCtrlO)
{
    const QString typed = programFolder() + QStringLiteral("riepilogo.txt");
    const QString saved = programFolder() + QStringLiteral("riepilogo.fp3");
    // The name answered ends in .txt, but the file written ends in .fp3, and nothing is made under
    // the typed name.
    saves.answers.push_back(typed);
    files.answers.push_back(saved);
    preview([&](TfrxPreviewForm& f) {
        TfrxPreview& p = control(f);
        QTest::keyClick(p.Workspace(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QFile::exists(saved));
        EXPECT_FALSE(QFile::exists(typed));
        EXPECT_EQ(saves.filters, QStringList{QStringLiteral("Prepared Report (*.fp3)|*.fp3")});
        // A save that succeeds leaves no message panel over the pages.
        EXPECT_TRUE(p.MessagePanel()->isHidden());
        // Emptied, then read back from the file.
        p.Clear();
        EXPECT_EQ(p.PageCount(), 0);
        QTest::keyClick(p.Workspace(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(p.PageCount(), 3);
        EXPECT_EQ(p.PageNo(), 1);
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page 1 of 3"));
        EXPECT_TRUE(p.MessagePanel()->isHidden());
        EXPECT_FALSE(p.Locked());
    });
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].filter, QStringLiteral("Prepared Report (*.fp3)|*.fp3"));
    // The shortcuts follow the report's buttons.
    report->PreviewOptions()->SetButtons({pbPrint, pbClose});
    preview([&](TfrxPreviewForm& f) {
        QTest::keyClick(control(f).Workspace(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(control(f).Workspace(), Qt::Key_O, Qt::ControlModifier);
    });
    EXPECT_EQ(saves.titles.size(), 1);
    EXPECT_EQ(files.requests.size(), 1u);
}

TEST_F(PreviewTest, DeletingAPageStepsBackFromTheEnd)
{
    // Deleting page n leaves page n − 1 current, but never less than 1: 1 → 1, 2 → 1, 3 → 2. Each
    // pair opens a new preview, which starts again with three pages.
    for (const auto& [current, after] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 2}}) {
        preview([&](TfrxPreviewForm& f) {
            TfrxPreview& p = control(f);
            p.SetPageNo(current);
            p.DeletePage();
            EXPECT_EQ(p.PageCount(), 2) << current;
            EXPECT_EQ(p.PageNo(), after) << current;
            EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page %1 of 2").arg(after)) << current;
            EXPECT_EQ(p.Workspace()->PageList().Count(), 2) << current;
        });
    }
}

TEST_F(PreviewTest, RefreshKeepsThePageUnlessTheReportGrewShorter)
{
    windowed();
    preview([&](TfrxPreviewForm& f) {
        resize(f, 1000, 700);
        TfrxPreview& p = control(f);
        p.SetPageNo(2);
        // The view is moved 50 pixels into page 2, so the check shows the refresh keeps the exact
        // scroll position and not just the page.
        p.Workspace()->SetVertPosition(p.Workspace()->VertPosition() + 50);
        const double offset = p.Workspace()->VertPosition();
        p.RefreshReport();
        EXPECT_EQ(p.PageCount(), 3);
        EXPECT_EQ(p.PageNo(), 2);
        EXPECT_EQ(p.Workspace()->VertPosition(), offset);
        EXPECT_FALSE(p.Locked());
        // The layout now makes a single page.
        auto* memo = report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtRiepilogo"));
        memo->Memo()->Clear();
        memo->Memo()->Add(listLine(1));
        memo->SetHeight(13);
        report->FindObjectAs<TfrxMasterData>(QStringLiteral("MasterData"))->SetHeight(23);
        p.RefreshReport();
        EXPECT_EQ(p.PageCount(), 1);
        // Page 2 no longer exists, so page 1 becomes current.
        EXPECT_EQ(p.PageNo(), 1);
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page 1 of 1"));
    });
}

namespace {

// An export filter of the registry that records the pages it is given.
class PageRecorder : public TfrxCustomExportFilter {
public:
    // No dialog is shown, so an export runs straight through without a modal window of its own.
    PageRecorder() : TfrxCustomExportFilter(nullptr) { SetShowDialog(false); }
    QList<int> pages;
    QString GetDescription() const override { return QStringLiteral("Pagine registrate"); }
    // The index given is counted from 0, and it is stored from 1 to match the page numbers the
    // tests name.
    void StartPage(TfrxReportPage*, int Index) override { pages << Index + 1; }
    void ExportObject(TfrxComponent*) override {}
};

// The item is clicked at the centre of its rectangle, so the menu triggers it the way a user's
// click would. If no item's text matches, the test fails. As a gtest assertion inside a void
// helper, it returns only from this helper.
void chooseFromMenu(QMenu* menu, const QString& text)
{
    ASSERT_TRUE(menu->isVisible());
    for (QAction* a : menu->actions())
        if (a->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
            return;
        }
    FAIL() << "no item " << text.toStdString();
}

} // namespace

TEST_F(PreviewTest, ExportButtonListsTheRegisteredFiltersAndExportsTheCurrentPage)
{
    report->PreviewOptions()->SetButtons({pbExport, pbNavigator, pbClose});
    // With no export filter in existence the export button stays hidden. Building the recorder
    // below puts one in the registry, and the button appears.
    preview([&](TfrxPreviewForm& f) { EXPECT_TRUE(f.ExportB->isHidden()); });

    PageRecorder recorder;
    // Set to export only the current page, so the first export hands over page 3 alone.
    recorder.CurPage = true;
    preview([&](TfrxPreviewForm& f) {
        ASSERT_FALSE(f.ExportB->isHidden());
        clickOn(f.LastB);
        clickOn(f.ExportB);
        chooseFromMenu(f.ExportPopup, QStringLiteral("Pagine registrate..."));
        EXPECT_EQ(recorder.pages, QList<int>{3});
        EXPECT_FALSE(control(f).Locked());
        // All pages through the right-click menu's export submenu.
        recorder.CurPage = false;
        // Page numbers are cleared so the second export covers all pages. The list of recorded
        // pages is not emptied, so 3 stays at its head.
        recorder.PageNumbers.clear();
        clickOn(control(f).Workspace()->Content(), Qt::RightButton, QPoint(300, 300));
        // The submenu opens from its item with the arrow key.
        QTest::mouseMove(f.RightMenu, f.RightMenu->actionGeometry(f.ExportMI->menuAction()).center());
        QTest::keyClick(f.RightMenu, Qt::Key_Right);
        chooseFromMenu(f.ExportMI, QStringLiteral("Pagine registrate..."));
        EXPECT_EQ(recorder.pages, QList<int>({3, 1, 2, 3}));
    });
}

TEST_F(PreviewTest, ExportToPdfFromTheRightClickMenuUsesTheLastPdfExporter)
{
    TfrxPDFExport first, last;
    first.SetFileName(programFolder() + QStringLiteral("primo.pdf"));
    last.SetFileName(programFolder() + QStringLiteral("riepilogo.pdf"));
    for (TfrxPDFExport* pdf : {&first, &last})
        pdf->SetShowDialog(false);
    preview([&](TfrxPreviewForm& f) {
        // The submenu offers each exporter under its description.
        QStringList items;
        for (QAction* a : f.ExportMI->actions())
            items << a->text();
        // Both exporters share the description "PDF file...", so the submenu shows it twice.
        EXPECT_EQ(items.count(QStringLiteral("PDF file...")), 2);
        clickOn(control(f).Workspace()->Content(), Qt::RightButton, QPoint(300, 300));
        chooseFromMenu(f.RightMenu, QStringLiteral("Export to PDF"));
    });
    // Export to PDF goes through the exporter created last. The first exporter's file is never
    // written.
    EXPECT_FALSE(QFile::exists(first.FileName()));
    ASSERT_TRUE(QFile::exists(last.FileName()));
    QProcess info;
    // pdfinfo reads the file back, and it has 30 seconds to finish before the test fails.
    info.start(QStringLiteral("pdfinfo"), {last.FileName()});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << meta.toStdString();
}

TEST_F(PreviewTest, OutlineTakesTheViewToItsPlace)
{
    report->PreviewOptions()->SetButtons({pbOutline, pbNavigator, pbClose});
    ASSERT_TRUE(report->PrepareReport(true));
    // The outline of the prepared pages: the report on page 1, its list below it.
    TfrxCustomOutline* outline = pagesOf(*report).Outline();
    // The page an outline item points to is the current page when the item is added, counted from
    // 0. "Elenco" points 40 down into page 2.
    pagesOf(*report).CurPage = 0;
    outline->LevelRoot();
    outline->AddItem(QStringLiteral("Riepilogo dati"), 0);
    pagesOf(*report).CurPage = 1;
    outline->AddItem(QStringLiteral("Elenco"), 40);
    showPrepared([&](TfrxPreviewForm& f) {
        TfrxPreview& p = control(f);
        clickOn(f.OutlineB);
        ASSERT_TRUE(p.OutlineVisible());
        EXPECT_TRUE(f.OutlineB->Down());
        QTreeWidget* tree = p.OutlineTree();
        EXPECT_EQ(tree->width(), 120);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        EXPECT_EQ(top->text(0), QStringLiteral("Riepilogo dati"));
        ASSERT_EQ(top->childCount(), 1);
        EXPECT_EQ(top->child(0)->text(0), QStringLiteral("Elenco"));
        // The top node is already expanded when the outline appears.
        EXPECT_TRUE(top->isExpanded());

        clickOn(f.LastB);
        ASSERT_EQ(p.PageNo(), 3);
        // The click is on the item's row inside the tree's viewport, which is where the tree takes
        // mouse input.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(top).center());
        EXPECT_EQ(p.PageNo(), 1);
        EXPECT_EQ(p.Workspace()->VertPosition(), 0);
        EXPECT_TRUE(p.Workspace()->hasFocus());
        // A place inside a page: its top margin and the place, 10 pixels below the view's top.
        QTreeWidgetItem* list = top->child(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(list).center());
        EXPECT_EQ(p.PageNo(), 2);
        // The view's top stands 10 pixels above page 2's top margin plus the item's 40. The last
        // pages cannot scroll that far, so the scroll bar's maximum can limit it.
        EXPECT_EQ(p.Workspace()->VertPosition(),
                  std::min(p.Workspace()->VertScrollBar()->maximum(),
                           p.Workspace()->PageList().Items(1).OffsetY + int(std::lround(10 * fr01cm + 40)) - 10));

        // Its own menu collapses and expands every node.
        const QPoint at = tree->visualItemRect(top).center();
        // The context menu event is sent straight to the viewport, the way a right click would
        // reach it.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &menu);
        ASSERT_TRUE(p.OutlinePopup()->isVisible());
        chooseFromMenu(p.OutlinePopup(), QStringLiteral("Collapse all"));
        EXPECT_FALSE(top->isExpanded());
        clickOn(f.OutlineB);
        EXPECT_FALSE(p.OutlineVisible());
        EXPECT_TRUE(p.Splitter()->isHidden());
    });
}

// ---------------------------------------------------------------- same lines on screen and paper

namespace {

// What a prepared page draws on a canvas: the page, then its views, as drawing a page
// does.
void drawViews(TfrxReportPage* page, orv::platform::Canvas& canvas, double scale)
{
    // The views are drawn relative to the page's margins, and the margins are turned into pixels
    // at the same scale as the views.
    const double ox = page->LeftMargin() * fr01cm * scale, oy = page->TopMargin() * fr01cm * scale;
    for (TfrxComponent* c : page->AllObjects())
        if (auto* v = dynamic_cast<TfrxView*>(c))
            v->Draw(&canvas, scale, scale, ox, oy);
}

QStringList textsOf(const RecordingCanvas& canvas)
{
    QStringList out;
    for (const auto& t : canvas.texts)
        out << t.text;
    return out;
}

} // namespace

TEST_F(PreviewTest, ScreenAndPrinterBreakAWrappedTextAtTheSameWords)
{
    auto card = std::make_unique<TfrxReport>();
    // Without a data page the report is not complete. The report page follows it, with 10 mm
    // margins.
    new TfrxDataPage(card.get());
    auto* page = new TfrxReportPage(card.get());
    page->SetName(QStringLiteral("Page1"));
    page->SetLeftMargin(10);
    page->SetTopMargin(10);
    auto* memo = new TfrxMemoView(page);
    memo->SetName(QStringLiteral("txtNote"));
    // A 260-pixel box is narrow enough that the long note wraps into six or more lines.
    memo->SetBounds(20, 40, 260, 200);
    memo->SetText(QStringLiteral(
        "Caldaia a condensazione revisionata: sostituiti il termostato ambiente, la valvola a tre vie e la "
        "guarnizione del bruciatore; verificata la tenuta del circuito e la combustione, il cliente è stato "
        "informato che la prossima manutenzione ordinaria è prevista entro dodici mesi."));
    ASSERT_TRUE(card->PrepareReport(true));
    card->PrintOptions()->SetShowDialog(false);
    ASSERT_TRUE(card->Print());
    const QStringList printed = printing.documents[0].pages[0].lines();
    ASSERT_GE(printed.size(), 6);

    TfrxReportPage* prepared = pagesOf(*card).GetPage(0);
    // An uneven zoom, 1.37, is tried along with whole and half zooms. The line breaks must not
    // depend on the scale.
    for (double zoom : {1.0, 1.37, 0.5, 2.0}) {
        RecordingCanvas screen(false);
        drawViews(prepared, screen, zoom);
        EXPECT_EQ(textsOf(screen), printed) << zoom;
        ASSERT_EQ(screen.texts.size(), printing.documents[0].pages[0].texts.size());
        // Positions scale with the zoom as they do with the printer's resolution.
        const auto& s1 = screen.texts[1].topLeft;
        const auto& s0 = screen.texts[0].topLeft;
        const auto& p1 = printing.documents[0].pages[0].texts[1].topLeft;
        const auto& p0 = printing.documents[0].pages[0].texts[0].topLeft;
        // The gap between the first two lines is divided by the zoom and compared with the
        // recording printer's gap converted from 300 to 96 dots per inch. The tolerance is 0.05
        // pixels.
        EXPECT_NEAR((s1.y() - s0.y()) / zoom, (p1.y() - p0.y()) * 96 / 300, 0.05) << zoom;
    }
}

// ---------------------------------------------------------------- the page shown is the page named

namespace {

// Whether the page's rectangle holds the line 10 pixels below the view's top, where the
// preview puts the top of a page it goes to.
bool pageInView(TfrxPreview& p, int PageNo)
{
    TfrxPreviewWorkspace* ws = p.Workspace();
    // Pages are numbered from 1, and a number outside the list is never in view.
    if (PageNo < 1 || PageNo > ws->PageList().Count())
        return false;
    const TfrxPageItem& item = ws->PageList().Items(PageNo - 1);
    const int y = ws->VertPosition() + 10;
    // Example: with page 2's item at 814 and 794 high, a view at 804 puts y at 814, which lies
    // inside it.
    return y >= item.OffsetY && y < item.OffsetY + item.Height;
}

} // namespace

TEST_F(PreviewTest, EveryZoomAndJumpKeepsThePageItNamesInView)
{
    // 1600 lines give at least 25 pages, so pages 9 and 17 lie far from both ends of the list.
    report = listReport(1600);
    report->PreviewOptions()->SetButtons({pbOutline, pbThumbnails, pbZoom, pbNavigator, pbClose});
    windowed();
    ASSERT_TRUE(report->PrepareReport(true));
    ASSERT_GE(pagesOf(*report).Count(), 25);
    TfrxCustomOutline* outline = pagesOf(*report).Outline();
    outline->LevelRoot();
    // The outline item points 300 down into page 17, which is index 16 counted from 0.
    pagesOf(*report).CurPage = 16;
    outline->AddItem(QStringLiteral("Pagina diciassette"), 300);
    showPrepared([&](TfrxPreviewForm& f) {
        resize(f, 1000, 700);
        TfrxPreview& p = control(f);
        const QString total = QString::number(p.PageCount());
        auto expectShown = [&](int page, const char* after) {
            EXPECT_EQ(p.PageNo(), page) << after;
            EXPECT_TRUE(pageInView(p, page)) << after << ": top at " << p.Workspace()->VertPosition();
            EXPECT_EQ(f.PageE->text(), QString::number(page)) << after;
            EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page %1 of %2").arg(page).arg(total)) << after;
        };
        clickOn(f.OutlineB);
        QTreeWidget* tree = p.OutlineTree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(tree->topLevelItem(0)).center());
        expectShown(17, "outline jump");
        clickOn(f.WholePageB);
        expectShown(17, "whole page");
        QLineEdit* edit = f.ZoomCB->lineEdit();
        clickOn(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("150"));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_DOUBLE_EQ(p.Zoom(), 1.5);
        expectShown(17, "150 %");
        clickOn(f.PageWidthB);
        expectShown(17, "page width");
        clickOn(f.ThumbB);
        ASSERT_TRUE(p.ThumbnailVisible());
        expectShown(17, "thumbnails shown");
        TfrxPreviewWorkspace* thumbs = p.Thumbnail();
        // The thumbnail pane is scrolled so the ninth page's thumbnail shows. Its rectangle is
        // read after the scroll, and the click is aimed with it.
        thumbs->SetVertPosition(thumbs->PageList().Items(8).OffsetY - 10);
        const TfrxPageBounds ninth = thumbs->PageRect(8);
        clickOn(thumbs->Content(), Qt::LeftButton, QPoint(ninth.Left + 20, ninth.Top + 20));
        expectShown(9, "thumbnail click");
        clickOn(f.WholePageB);
        expectShown(9, "whole page after the thumbnail");
        // The zoom box still holds the focus from the earlier typing, so the keys go to it without
        // another click.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("75"));
        QTest::keyClick(edit, Qt::Key_Return);
        expectShown(9, "75 %");
    });
}

TEST_F(PreviewTest, ADamagedFileLeavesTheReportShownAtItsPage)
{
    const QString good = programFolder() + QStringLiteral("buono.fp3");
    const QString damaged = programFolder() + QStringLiteral("rovinato.fp3");
    ASSERT_TRUE(report->PrepareReport(true));
    pagesOf(*report).SaveToFile(good);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray document = in.readAll();
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Only the first half of a good file is written, so the reader meets a file cut off partway
    // through.
    out.write(document.left(document.size() / 2));
    out.close();
    files.answers.push_back(damaged);
    showPrepared([&](TfrxPreviewForm& f) {
        TfrxPreview& p = control(f);
        clickOn(f.NextB);
        ASSERT_EQ(p.PageNo(), 2);
        QTest::keyClick(p.Workspace(), Qt::Key_O, Qt::ControlModifier);
        // The one box raised is the error. The pages on screen, their count and the current page
        // stay as they were before the load.
        EXPECT_EQ(errorBoxes(), QStringList{QStringLiteral("Invalid file format")});
        EXPECT_EQ(p.PageCount(), 3);
        EXPECT_EQ(p.PageNo(), 2);
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Page 2 of 3"));
        EXPECT_NE(pagesOf(*report).GetPage(1), nullptr);
        EXPECT_TRUE(p.MessagePanel()->isHidden());
        EXPECT_FALSE(p.Locked());
    });
}

// A page that cannot be kept aside in the temporary folder while the preview draws (a
// folder that takes no new file) is told once the paint is over, never inside it (a box
// there paints over the painter still open), and once: not again at every paint the box
// itself brings.
TEST_F(PreviewTest, APageThatCannotBeKeptAsideIsToldAfterThePaintAndOnce)
{
    QTemporaryDir dir;
    const QString closed = dir.filePath(QStringLiteral("chiusa"));
    ASSERT_TRUE(QDir().mkpath(closed));
    // Mode 0555 lets the folder be read and entered, but no file can be created in it.
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    report = listReport(400);
    // A file cache holding just one page in memory means that moving through the pages has to put
    // some aside on disk.
    report->EngineOptions()->SetUseFileCache(true);
    report->PreviewOptions()->SetPagesInCache(1);
    ASSERT_TRUE(report->PrepareReport(true));
    ASSERT_GE(pagesOf(*report).Count(), 6);
    bool duringPaint = false;
    // Each box records whether any widget is painting when it comes up.
    messages.onBox = [&](const orv::test::MessageCall&) {
        for (QWidget* w : QApplication::allWidgets())
            duringPaint = duringPaint || w->paintingActive();
    };
    // Runs without elevated rights, so that the folder's permissions apply.
    orv::test::Unprivileged nobody;
    withTemporaryFolder(closed, [&] {
        showPrepared([&](TfrxPreviewForm& f) {
            TfrxPreview& p = control(f);
            // Forward until a page has to be put aside, then the window painted again and
            // again, as a box over it has it painted.
            for (int page = 2; page <= 6 && errorBoxes().isEmpty(); ++page) {
                clickOn(f.NextB);
                p.Workspace()->Content()->repaint();
                QApplication::processEvents();
            }
            // Three more paints stand in for the ones a box over the window brings. The count of
            // boxes must still be one.
            for (int again = 0; again < 3; ++again) {
                p.Workspace()->Content()->repaint();
                QApplication::processEvents();
            }
            const QStringList boxes = errorBoxes();
            ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
            EXPECT_EQ(boxes[0], QStringLiteral("Impossibile creare il file temporaneo delle pagine nella cartella \"%1\": "
                                               "permesso negato.")
                                    .arg(closed));
            EXPECT_FALSE(duringPaint);
        });
        return true;
    });
    // The hook captures a local by reference, so it is removed before that local goes out of
    // scope.
    messages.onBox = nullptr;
}
