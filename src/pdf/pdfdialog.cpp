/*
 * Shows and drives the PDF filter's export options dialog. The dialog keeps four pages as panels
 * in one rectangle under a hand-made tab bar, and switching tabs shows only the matching panel.
 * FormCreate fills every caption from resource texts, then shrinks the tab font and the help
 * label's font until they fit. TfrxPDFExport::ShowModal copies the filter's settings into the
 * controls and runs the dialog. On OK it copies them back and, unless the export is a slave
 * export, asks for the file name.
 */
#include "pdf/pdfdialog.h"

#include "pdf/pdfexport.h"
#include "report/base/resources.h"
#include "report/model/report.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>

namespace orv::pdf {
using namespace orv::report;
} // namespace orv::pdf

namespace orv::pdf {

using namespace orv::platform::ui;

namespace {

// The dialog's name and fixed client size, 292 by 321.
FormSpec dialogSpec()
{
    FormSpec spec;
    spec.name = QStringLiteral("frxPDFExportDialog");
    spec.clientWidth = 292;
    spec.clientHeight = 321;
    return spec;
}

// The pages of the tab control lie below its tabs.
constexpr int kPageX = 8, kPageY = 28, kPageW = 277, kPageH = 249;

Layout dialogLayout()
{
    // All four pages share one rectangle, and only ExportPage starts visible, matching the first
    // tab. Child coordinates are relative to the panel or group named in in(). Captions are left
    // empty here because FormCreate sets them.
    Layout l = {
        panel("ExportPage", kPageX, kPageY, kPageW, kPageH),
        panel("InfoPage", kPageX, kPageY, kPageW, kPageH).hidden(),
        panel("SecurityPage", kPageX, kPageY, kPageW, kPageH).hidden(),
        panel("ViewerPage", kPageX, kPageY, kPageW, kPageH).hidden(),

        group("GroupPageRange", 4, 4, 267, 121).in("ExportPage"),
        edit("PageNumbersE", 92, 58, 165, 21).in("GroupPageRange").captionedBy("GroupPageRange"),
        label("DescrL", 12, 82, 249, 29, QString()).in("GroupPageRange").wrap(),
        group("GroupQuality", 4, 128, 267, 89).in("ExportPage"),
        check("CompressedCB", 12, 20, 117, 17, QString()).in("GroupQuality"),
        check("EmbeddedCB", 12, 40, 117, 17, QString()).in("GroupQuality"),
        check("PrintOptCB", 136, 20, 126, 17, QString()).in("GroupQuality"),
        check("OutlineCB", 136, 40, 121, 17, QString()).in("GroupQuality"),
        check("BackgrCB", 12, 60, 117, 17, QString()).in("GroupQuality"),
        check("OpenCB", 16, 224, 253, 17, QString()).in("ExportPage"),

        group("DocInfoGB", 4, 4, 267, 197).in("InfoPage"),
        label("TitleL", 12, 26, 89, 16, QString()).in("DocInfoGB"),
        label("AuthorL", 12, 54, 89, 16, QString()).in("DocInfoGB"),
        label("SubjectL", 12, 82, 89, 16, QString()).in("DocInfoGB"),
        label("KeywordsL", 12, 110, 89, 16, QString()).in("DocInfoGB"),
        label("CreatorL", 12, 138, 89, 16, QString()).in("DocInfoGB"),
        label("ProducerL", 12, 166, 89, 16, QString()).in("DocInfoGB"),
        edit("TitleE", 108, 22, 152, 21).in("DocInfoGB").captionedBy("TitleL"),
        edit("AuthorE", 108, 50, 152, 21).in("DocInfoGB").captionedBy("AuthorL"),
        edit("SubjectE", 108, 78, 152, 21).in("DocInfoGB").captionedBy("SubjectL"),
        edit("KeywordsE", 108, 106, 152, 21).in("DocInfoGB").captionedBy("KeywordsL"),
        edit("CreatorE", 108, 134, 152, 21).in("DocInfoGB").captionedBy("CreatorL"),
        edit("ProducerE", 108, 162, 152, 21).in("DocInfoGB").captionedBy("ProducerL"),

        group("SecGB", 4, 4, 267, 84).in("SecurityPage"),
        label("OwnPassL", 12, 26, 110, 16, QString()).in("SecGB"),
        label("UserPassL", 13, 54, 110, 16, QString()).in("SecGB"),
        edit("OwnPassE", 127, 22, 133, 21).in("SecGB").captionedBy("OwnPassL"),
        edit("UserPassE", 127, 50, 133, 21).in("SecGB").captionedBy("UserPassL"),
        group("PermGB", 4, 92, 265, 121).in("SecurityPage"),
        check("PrintCB", 12, 21, 241, 17, QString()).in("PermGB"),
        check("ModCB", 12, 45, 241, 17, QString()).in("PermGB"),
        check("CopyCB", 12, 68, 241, 17, QString()).in("PermGB"),
        check("AnnotCB", 12, 91, 241, 17, QString()).in("PermGB"),

        group("ViewerGB", 4, 4, 267, 177).in("ViewerPage"),
        check("HideToolbarCB", 12, 24, 241, 17, QString()).in("ViewerGB"),
        check("HideMenubarCB", 12, 48, 241, 17, QString()).in("ViewerGB"),
        check("HideWindowUICB", 12, 72, 241, 17, QString()).in("ViewerGB"),
        check("FitWindowCB", 12, 96, 241, 17, QString()).in("ViewerGB"),
        check("CenterWindowCB", 12, 120, 241, 17, QString()).in("ViewerGB"),
        check("PrintScalingCB", 12, 144, 241, 17, QString()).in("ViewerGB"),

        button("OkB", 126, 287, 75, 25, QString()),
        button("CancelB", 206, 287, 75, 25, QString()),
    };
    return l;
}

// The smallest size a caption shrinks to before it may be cut.
constexpr int kSmallestPixelSize = 8;

// A font set in points reports no pixel size, so the size actually resolved is asked of QFontInfo;
// the shrink loops below step in whole pixels.
int pixelSizeOf(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(); }

// The tab captions and the help are laid out for the program's own font; a system that
// serves a wider one gets them in a smaller size rather than cut off.
void fitTabs(QTabBar* bar)
{
    // With no elision and no scroll buttons, the only way the tabs fit is a smaller font, and
    // sizeHint reports the full width of the captions.
    bar->setElideMode(Qt::ElideNone);
    bar->setUsesScrollButtons(false);
    QFont font = bar->font();
    // Steps down one pixel at a time, stopping once the bar fits or the font reaches 8 pixels. A
    // 13-pixel font that needs two steps ends at 11; at 8 the tabs may still be too wide.
    while (bar->sizeHint().width() > bar->width() && pixelSizeOf(font) > kSmallestPixelSize) {
        font.setPixelSize(pixelSizeOf(font) - 1);
        bar->setFont(font);
    }
}

// Grows the label down to the bottom it may take, then shrinks its font until the
// wrapped text fits.
void fitWrapped(QWidget* label, const QString& text, int bottom)
{
    auto needed = [&](const QFont& font) {
        // The rectangle is very tall so that only the label's width limits the wrapped text and
        // the height comes out as needed.
        return QFontMetrics(font).boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, text);
    };
    QFont font = label->font();
    // The height is at least the label's current one and at most what reaches the bottom. For the
    // help at y 82, height 29, and bottom 121 - 4 = 117, the limit is 35, so a needed 42 becomes
    // 35. The std::max keeps the clamp's upper bound from falling below its lower one when the
    // label already reaches past the bottom.
    const int height = std::clamp(needed(font).height(), label->height(), std::max(label->height(), bottom - label->y()));
    label->resize(label->width(), height);
    // Only text that still overflows the grown label is shrunk, with the same 8-pixel floor.
    while (needed(font).height() > label->height() && pixelSizeOf(font) > kSmallestPixelSize) {
        font.setPixelSize(pixelSizeOf(font) - 1);
        label->setFont(font);
    }
}

// Radio buttons are 17 pixels high, like the layout's check boxes, and are placed relative to
// their parent.
QRadioButton* radio(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* b = new QRadioButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, 17);
    return b;
}

} // namespace

TfrxPDFExportDialog::TfrxPDFExportDialog(QWidget* owner) : Form(owner, dialogSpec(), dialogLayout())
{
    // The tab bar is built here rather than in the layout. Its four tabs start without captions.
    PageControl1 = new QTabBar(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(4, 4, 285, 20);
    for (int i = 0; i < 4; ++i)
        PageControl1->addTab(QString());
    // The bar is the connection's context, so the connection ends with the bar.
    QObject::connect(PageControl1, &QTabBar::currentChanged, PageControl1,
                     [this](int index) { PageControl1Change(index); });

    // The three radios share the range group as parent, so checking one unchecks the others; all
    // pages is the default.
    QWidget* range = GroupPageRange.widget();
    AllRB = radio(range, "AllRB", 12, 20, 153);
    CurPageRB = radio(range, "CurPageRB", 12, 40, 153);
    PageNumbersRB = radio(range, "PageNumbersRB", 12, 60, 77);
    AllRB->setChecked(true);

    // Typing page numbers selects the page-numbers radio.
    PageNumbersE.onChange = [this] { PageNumbersEChange(); };
    OkB.onClick = [this] { setModalResult(mrOk); };
    CancelB.onClick = [this] { setModalResult(mrCancel); };
    onCreate = [this] { FormCreate(); };
    // The filter is installed on the form and on every child existing at this point, so Escape and
    // Enter reach eventFilter whichever control has focus. Widgets added later are not covered.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    created();
}

bool TfrxPDFExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Everything but key presses goes to the form's usual handling.
    if (event->type() != QEvent::KeyPress)
        return Form::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        CancelB.click();
        return true;
    }
    // Enter while Cancel has focus is not turned into OK; it goes on to the form's handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != CancelB.widget()) {
        OkB.click();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void TfrxPDFExportDialog::FormCreate()
{
    // Every caption comes from the report resources by number.
    const auto text = [](int id) { return frxResourceText(id); };
    setCaption(text(8700));
    PageControl1->setTabText(0, text(107));
    PageControl1->setTabText(1, text(8972));
    PageControl1->setTabText(2, text(8962));
    PageControl1->setTabText(3, text(8981));
    GroupPageRange.setText(text(7));
    AllRB->setText(text(3));
    CurPageRB->setText(text(4));
    PageNumbersRB->setText(text(5));
    DescrL.setText(text(9));
    GroupQuality.setText(text(8));
    CompressedCB.setText(text(8701));
    EmbeddedCB.setText(text(8702));
    PrintOptCB.setText(text(8703));
    OutlineCB.setText(text(8704));
    BackgrCB.setText(text(8705));
    OpenCB.setText(text(8706));
    DocInfoGB.setText(text(8971));
    TitleL.setText(text(8973));
    AuthorL.setText(text(8974));
    SubjectL.setText(text(8975));
    KeywordsL.setText(text(8976));
    CreatorL.setText(text(8977));
    ProducerL.setText(text(8978));
    SecGB.setText(text(8979));
    OwnPassL.setText(text(8964));
    UserPassL.setText(text(8965));
    PermGB.setText(text(8980));
    PrintCB.setText(text(8966));
    ModCB.setText(text(8967));
    CopyCB.setText(text(8968));
    AnnotCB.setText(text(8969));
    ViewerGB.setText(text(8982));
    HideToolbarCB.setText(text(8983));
    HideMenubarCB.setText(text(8984));
    HideWindowUICB.setText(text(8985));
    FitWindowCB.setText(text(8986));
    CenterWindowCB.setText(text(8987));
    PrintScalingCB.setText(text(8988));
    OkB.setText(text(1));
    CancelB.setText(text(2));
    // Fitting runs only after the captions are set, since the sizes it needs depend on the texts.
    fitTabs(PageControl1);
    // The help may reach down to the group's frame.
    fitWrapped(DescrL.widget(), DescrL.text(), GroupPageRange.widget()->height() - 4);
}

void TfrxPDFExportDialog::PageNumbersEChange() { PageNumbersRB->setChecked(true); }

// Shows the page at Index and hides the others; an index outside 0 to 3 hides all four.
void TfrxPDFExportDialog::PageControl1Change(int Index)
{
    Panel* pages[] = {&ExportPage, &InfoPage, &SecurityPage, &ViewerPage};
    for (int i = 0; i < 4; ++i)
        pages[i]->setVisible(i == Index);
}

// ---------------------------------------------------------------- the filter's dialog

int TfrxPDFExport::ShowModal()
{
    // An empty title takes the report's name.
    if (Title().isEmpty() && Report)
        SetTitle(Report->ReportOptions()->Name());
    // With an output stream set, no dialog is shown and 1 is returned, so every setting stays as
    // it was.
    if (Stream)
        return 1;
    // The outline option follows the report's preview setting, or is on without a report.
    SetOutline(Report ? Report->PreviewOptions()->OutlineVisible() : true);

    TfrxPDFExportDialog dialog;
    // A slave export hides Open after export and forces it off.
    dialog.OpenCB.setVisible(!SlaveExport);
    if (SlaveExport)
        SetOpenAfterExport(false);
    SaveFileRequest save;
    save.filter = FilterDesc;
    save.defaultExt = DefaultExt;
    save.overwritePrompt = OverwritePrompt();
    save.initialDir = DefaultPath();
    // A set file name, or any slave export, keeps FileName. Otherwise the report's file name is
    // used with the default extension: "Sales.fr3" becomes "Sales" plus DefaultExt, since
    // completeBaseName drops only the last suffix.
    if (!FileName().isEmpty() || SlaveExport) {
        save.fileName = FileName();
    } else if (Report && !Report->FileName.isEmpty()) {
        const QFileInfo report(Report->FileName);
        save.fileName = report.completeBaseName() + DefaultExt;
    }

    dialog.OpenCB.setChecked(OpenAfterExport());
    dialog.CompressedCB.setChecked(Compressed());
    dialog.EmbeddedCB.setChecked(EmbeddedFonts());
    dialog.PrintOptCB.setChecked(PrintOptimized());
    dialog.OutlineCB.setChecked(Outline());
    // The outline box is enabled only when the outline starts on, so it can be turned off but not
    // on.
    dialog.OutlineCB.setEnabled(Outline());
    dialog.BackgrCB.setChecked(Background());
    // Preset page numbers select the page-numbers radio; otherwise all pages stays chosen.
    if (!PageNumbers.isEmpty()) {
        dialog.PageNumbersE.setText(PageNumbers);
        dialog.PageNumbersRB->setChecked(true);
    }
    dialog.OwnPassE.setText(OwnerPassword());
    dialog.UserPassE.setText(UserPassword());
    dialog.PrintCB.setChecked(ProtectionFlags().contains(ePrint));
    dialog.ModCB.setChecked(ProtectionFlags().contains(eModify));
    dialog.CopyCB.setChecked(ProtectionFlags().contains(eCopy));
    dialog.AnnotCB.setChecked(ProtectionFlags().contains(eAnnot));
    dialog.TitleE.setText(Title());
    dialog.AuthorE.setText(Author());
    dialog.SubjectE.setText(Subject());
    dialog.KeywordsE.setText(Keywords());
    dialog.CreatorE.setText(Creator());
    dialog.ProducerE.setText(Producer());
    dialog.HideToolbarCB.setChecked(HideToolbar());
    dialog.HideMenubarCB.setChecked(HideMenubar());
    dialog.HideWindowUICB.setChecked(HideWindowUI());
    dialog.FitWindowCB.setChecked(FitWindow());
    dialog.CenterWindowCB.setChecked(CenterWindow());
    dialog.PrintScalingCB.setChecked(PrintScaling());

    int result = dialog.showModal();
    // Closing without a choice counts as cancel. On anything but OK, no setting is copied back.
    if (result != mrOk)
        return result == mrNone ? int(mrCancel) : result;

    SetOwnerPassword(dialog.OwnPassE.text());
    SetUserPassword(dialog.UserPassE.text());
    TfrxPDFEncBits flags;
    if (dialog.PrintCB.isChecked())
        flags.include(ePrint);
    if (dialog.ModCB.isChecked())
        flags.include(eModify);
    if (dialog.CopyCB.isChecked())
        flags.include(eCopy);
    if (dialog.AnnotCB.isChecked())
        flags.include(eAnnot);
    SetProtectionFlags(flags);
    // The range is reset first, so choosing all pages leaves both CurPage and PageNumbers cleared.
    PageNumbers.clear();
    CurPage = false;
    if (dialog.CurPageRB->isChecked())
        CurPage = true;
    else if (dialog.PageNumbersRB->isChecked())
        PageNumbers = dialog.PageNumbersE.text();
    SetOpenAfterExport(dialog.OpenCB.isChecked());
    SetCompressed(dialog.CompressedCB.isChecked());
    SetEmbeddedFonts(dialog.EmbeddedCB.isChecked());
    SetPrintOptimized(dialog.PrintOptCB.isChecked());
    SetOutline(dialog.OutlineCB.isChecked());
    SetBackground(dialog.BackgrCB.isChecked());
    SetTitle(dialog.TitleE.text());
    SetAuthor(dialog.AuthorE.text());
    SetSubject(dialog.SubjectE.text());
    SetKeywords(dialog.KeywordsE.text());
    SetCreator(dialog.CreatorE.text());
    SetProducer(dialog.ProducerE.text());
    SetHideToolbar(dialog.HideToolbarCB.isChecked());
    SetHideMenubar(dialog.HideMenubarCB.isChecked());
    SetHideWindowUI(dialog.HideWindowUICB.isChecked());
    SetFitWindow(dialog.FitWindowCB.isChecked());
    SetCenterWindow(dialog.CenterWindowCB.isChecked());
    SetPrintScaling(dialog.PrintScalingCB.isChecked());
    // The file is asked for only after the settings are copied back. Cancelling the file dialog
    // therefore keeps the changed settings but returns cancel, and FileName stays unchanged.
    if (!SlaveExport) {
        const std::optional<QString> chosen = fileDialog().saveFile(save);
        if (chosen)
            SetFileName(*chosen);
        else
            result = mrCancel;
    }
    return result;
}

} // namespace orv::pdf
