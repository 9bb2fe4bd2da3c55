/*
 * Lets scripts build and drive the host's windows and controls. The ORV_RTTI_DEFINE blocks publish
 * each wrapper class's properties and the adapter type each event property accepts. The wrappers
 * form an FmxObject tree that follows widget parenting. Each wrapper forwards its platform
 * control's callbacks to whatever adapter is bound under the event's name at that moment. Freeing
 * is deferred through FreedLater whenever the object may be inside the event being handled. Trees
 * can be saved, loaded and cloned as StoredObject records, and properties can be animated by path.
 * TFunctions registers constants, enums, classes and members with the script engine and answers
 * their calls, reads and writes by comparing upper-case member names.
 */
#include "script/bridges/forms.h"

#include "platform/ui/dispatch.h"
#include "script/bridges/graphics.h"
#include "script/bridges/register.h"

#include <QAbstractButton>

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QDataStream>
#include <QEasingCurve>
#include <QEventLoop>
#include <QPauseAnimation>
#include <QProgressBar>
#include <QClipboard>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include <unordered_set>

namespace orv::script {
using namespace orv::platform;
} // namespace orv::script

namespace orv::script::bridges {

// Registered under the script name TFmxObject with no published properties of its own; the tree,
// streaming and animation members are reached through the subclasses and TFunctions.
ORV_RTTI_DEFINE_NAMED(FmxObject, Component, "TFmxObject") {}

// Expands to the ten input events every control class publishes, each tagged with the adapter type
// name the event property accepts; it uses the `c` of the enclosing ORV_RTTI_DEFINE body, so it
// only works inside one.
#define ORV_CONTROL_EVENTS(Cls)                                                                          \
    c.prop("OnClick", &Cls::OnClick, &Cls::SetOnClick).event(QStringLiteral("TNotifyEvent"));            \
    c.prop("OnDblClick", &Cls::OnDblClick, &Cls::SetOnDblClick).event(QStringLiteral("TNotifyEvent"));   \
    c.prop("OnEnter", &Cls::OnEnter, &Cls::SetOnEnter).event(QStringLiteral("TNotifyEvent"));            \
    c.prop("OnExit", &Cls::OnExit, &Cls::SetOnExit).event(QStringLiteral("TNotifyEvent"));               \
    c.prop("OnCanFocus", &Cls::OnCanFocus, &Cls::SetOnCanFocus).event(QStringLiteral("TCanFocusEvent")); \
    c.prop("OnKeyDown", &Cls::OnKeyDown, &Cls::SetOnKeyDown).event(QStringLiteral("TKeyEvent"));         \
    c.prop("OnKeyUp", &Cls::OnKeyUp, &Cls::SetOnKeyUp).event(QStringLiteral("TKeyEvent"));               \
    c.prop("OnMouseDown", &Cls::OnMouseDown, &Cls::SetOnMouseDown).event(QStringLiteral("TMouseEvent"));  \
    c.prop("OnMouseUp", &Cls::OnMouseUp, &Cls::SetOnMouseUp).event(QStringLiteral("TMouseEvent"));        \
    c.prop("OnMouseMove", &Cls::OnMouseMove, &Cls::SetOnMouseMove).event(QStringLiteral("TMouseMoveEvent"))

// TPosition forwards X and Y to the control it belongs to; with no control it reads 0 and ignores
// writes.
ORV_RTTI_DEFINE_NAMED(PositionObject, Persistent, "TPosition")
{
    c.prop("X", &PositionObject::X, &PositionObject::SetX);
    c.prop("Y", &PositionObject::Y, &PositionObject::SetY);
}

ORV_RTTI_DEFINE_NAMED(ControlObject, FmxObject, "TControl")
{
    c.prop("Position", &ControlObject::Position, &ControlObject::SetPosition);
    // Align is a plain integer that alignChildren reads: 0 leaves the control where it is, 1 to 15
    // pick an edge, client, contents or centring rule.
    c.prop("Align", &ControlObject::Align, &ControlObject::SetAlign).type(QStringLiteral("TAlignLayout"));
    c.prop("X", &ControlObject::X, &ControlObject::SetX);
    c.prop("Y", &ControlObject::Y, &ControlObject::SetY);
    c.prop("Width", &ControlObject::Width, &ControlObject::SetWidth);
    c.prop("Height", &ControlObject::Height, &ControlObject::SetHeight);
    c.prop("Visible", &ControlObject::Visible, &ControlObject::SetVisible);
    c.prop("Enabled", &ControlObject::Enabled, &ControlObject::SetEnabled);
    c.prop("DragMode", &ControlObject::DragMode, &ControlObject::SetDragMode).type(QStringLiteral("TDragMode"));
    c.prop("Hint", &ControlObject::Hint, &ControlObject::SetHint);
    c.prop("Opacity", &ControlObject::Opacity, &ControlObject::SetOpacity);
    c.prop("Locked", &ControlObject::Locked, &ControlObject::SetLocked);
    // The shared ten events come first; the wheel, hover, drag, paint and resize events below are
    // published only on TControl and its descendants.
    ORV_CONTROL_EVENTS(ControlObject);
    const auto notifyEvent = QStringLiteral("TNotifyEvent");
    c.prop("OnMouseWheel", &ControlObject::OnMouseWheel, &ControlObject::SetOnMouseWheel)
        .event(QStringLiteral("TMouseWheelEvent"));
    c.prop("OnMouseEnter", &ControlObject::OnMouseEnter, &ControlObject::SetOnMouseEnter).event(notifyEvent);
    c.prop("OnMouseLeave", &ControlObject::OnMouseLeave, &ControlObject::SetOnMouseLeave).event(notifyEvent);
    // Drag-enter passes the same values as a drop, so TFunctions backs OnDragEnter with the
    // drag-drop adapter, and the constructor looks it up with that type.
    c.prop("OnDragEnter", &ControlObject::OnDragEnter, &ControlObject::SetOnDragEnter)
        .event(QStringLiteral("TDragEnterEvent"));
    c.prop("OnDragLeave", &ControlObject::OnDragLeave, &ControlObject::SetOnDragLeave).event(notifyEvent);
    c.prop("OnDragOver", &ControlObject::OnDragOver, &ControlObject::SetOnDragOver)
        .event(QStringLiteral("TDragOverEvent"));
    c.prop("OnDragDrop", &ControlObject::OnDragDrop, &ControlObject::SetOnDragDrop)
        .event(QStringLiteral("TDragDropEvent"));
    c.prop("OnDragEnd", &ControlObject::OnDragEnd, &ControlObject::SetOnDragEnd).event(notifyEvent);
    // Both paint events take the same adapter; their setters install the control's paint hooks
    // only while a handler is bound.
    c.prop("OnPainting", &ControlObject::OnPainting, &ControlObject::SetOnPainting)
        .event(QStringLiteral("TOnPaintEvent"));
    c.prop("OnPaint", &ControlObject::OnPaint, &ControlObject::SetOnPaint).event(QStringLiteral("TOnPaintEvent"));
    c.prop("OnResize", &ControlObject::OnResize, &ControlObject::SetOnResize).event(notifyEvent);
    c.prop("OnApplyStyleLookup", &ControlObject::OnApplyStyleLookup, &ControlObject::SetOnApplyStyleLookup)
        .event(notifyEvent);
}
ORV_RTTI_DEFINE_NAMED(StyledControl, ControlObject, "TStyledControl") {}
// Subclasses override Text and SetText to read their own widget, so a label, check box, group box
// and button each keep their text where the widget shows it.
ORV_RTTI_DEFINE_NAMED(TextControl, StyledControl, "TTextControl")
{
    c.prop("Text", &TextControl::Text, &TextControl::SetText);
}
ORV_RTTI_DEFINE_NAMED(LabelObject, TextControl, "TLabel") {}
ORV_RTTI_DEFINE_NAMED(CustomButtonObject, TextControl, "TCustomButton")
{
    // A nonzero ModalResult makes a click also set the modal result of the form that holds the
    // button, after the OnClick handler has run.
    c.prop("ModalResult", &CustomButtonObject::ModalResult, &CustomButtonObject::SetModalResult)
        .type(QStringLiteral("TModalResult"));
}
ORV_RTTI_DEFINE_NAMED(ButtonObject, CustomButtonObject, "TButton") {}
ORV_RTTI_DEFINE_NAMED(SpeedButtonObject, CustomButtonObject, "TSpeedButton")
{
    // StaysPressed maps to the button's checkable state, IsPressed to its checked state, and
    // GroupName groups the buttons of one form that release each other.
    c.prop("StaysPressed", &SpeedButtonObject::StaysPressed, &SpeedButtonObject::SetStaysPressed);
    c.prop("IsPressed", &SpeedButtonObject::IsPressed, &SpeedButtonObject::SetIsPressed);
    c.prop("GroupName", &SpeedButtonObject::GroupName, &SpeedButtonObject::SetGroupName);
}
ORV_RTTI_DEFINE_NAMED(ExpanderButtonObject, CustomButtonObject, "TExpanderButton")
{
    c.prop("IsPressed", &ExpanderButtonObject::IsPressed, &ExpanderButtonObject::SetIsPressed);
}
ORV_RTTI_DEFINE_NAMED(RadioButtonObject, TextControl, "TRadioButton")
{
    c.prop("IsChecked", &RadioButtonObject::IsChecked, &RadioButtonObject::SetIsChecked);
    c.prop("GroupName", &RadioButtonObject::GroupName, &RadioButtonObject::SetGroupName);
    // A radio's OnChange also runs for the buttons its checking clears, since each of them reports
    // its own change.
    c.prop("OnChange", &RadioButtonObject::OnChange, &RadioButtonObject::SetOnChange)
        .event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(ExpanderObject, TextControl, "TExpander")
{
    // An expander is a container: children parented to it are placed on its widget.
    c.prop("IsExpanded", &ExpanderObject::IsExpanded, &ExpanderObject::SetIsExpanded);
    c.prop("ShowCheck", &ExpanderObject::ShowCheck, &ExpanderObject::SetShowCheck);
    c.prop("IsChecked", &ExpanderObject::IsChecked, &ExpanderObject::SetIsChecked);
    c.prop("OnCheckChange", &ExpanderObject::OnCheckChange, &ExpanderObject::SetOnCheckChange)
        .event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(CheckBoxObject, TextControl, "TCheckBox")
{
    c.prop("IsChecked", &CheckBoxObject::IsChecked, &CheckBoxObject::SetIsChecked);
    c.prop("OnChange", &CheckBoxObject::OnChange, &CheckBoxObject::SetOnChange).event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(GroupBoxObject, TextControl, "TGroupBox") {}
ORV_RTTI_DEFINE_NAMED(PanelObject, StyledControl, "TPanel") {}
ORV_RTTI_DEFINE_NAMED(CalloutPanelObject, PanelObject, "TCalloutPanel")
{
    c.prop("CalloutPosition", &CalloutPanelObject::CalloutPosition, &CalloutPanelObject::SetCalloutPosition);
    c.prop("CalloutWidth", &CalloutPanelObject::CalloutWidth, &CalloutPanelObject::SetCalloutWidth);
    c.prop("CalloutLength", &CalloutPanelObject::CalloutLength, &CalloutPanelObject::SetCalloutLength);
    c.prop("CalloutOffset", &CalloutPanelObject::CalloutOffset, &CalloutPanelObject::SetCalloutOffset);
    // Fill is an integer read as an ARGB colour, so scripts write colours as plain numbers.
    c.prop("Fill", &CalloutPanelObject::Fill, &CalloutPanelObject::SetFill).type(QStringLiteral("TAlphaColor"));
}
ORV_RTTI_DEFINE_NAMED(ToolBarObject, StyledControl, "TToolBar") {}
ORV_RTTI_DEFINE_NAMED(SizeGripObject, StyledControl, "TSizeGrip") {}
ORV_RTTI_DEFINE_NAMED(SplitterObject, StyledControl, "TSplitter") {}
ORV_RTTI_DEFINE_NAMED(ThumbObject, StyledControl, "TThumb") {}
ORV_RTTI_DEFINE_NAMED(ProgressBarObject, StyledControl, "TProgressBar")
{
    c.prop("Min", &ProgressBarObject::Min, &ProgressBarObject::SetMin);
    c.prop("Max", &ProgressBarObject::Max, &ProgressBarObject::SetMax);
    c.prop("Value", &ProgressBarObject::Value, &ProgressBarObject::SetValue);
}
ORV_RTTI_DEFINE_NAMED(StatusBarObject, StyledControl, "TStatusBar")
{
    c.prop("ShowSizeGrip", &StatusBarObject::ShowSizeGrip, &StatusBarObject::SetShowSizeGrip);
}
ORV_RTTI_DEFINE_NAMED(AniIndicatorObject, StyledControl, "TAniIndicator")
{
    // On this class the script name Enabled is bound to Running and SetRunning, so it starts and
    // stops the indicator instead of enabling the control.
    c.prop("Enabled", &AniIndicatorObject::Running, &AniIndicatorObject::SetRunning);
    c.prop("Style", &AniIndicatorObject::Style, &AniIndicatorObject::SetStyle);
}
ORV_RTTI_DEFINE_NAMED(ImageControlObject, StyledControl, "TImageControl")
{
    c.prop("Bitmap", &ImageControlObject::Bitmap, &ImageControlObject::SetBitmap);
    c.prop("OnChange", &ImageControlObject::OnChange, &ImageControlObject::SetOnChange)
        .event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(PathLabelObject, StyledControl, "TPathLabel")
{
    // Data is the text of a path; the setter parses it into the shape the control draws.
    c.prop("Data", &PathLabelObject::Data, &PathLabelObject::SetData);
    c.prop("Fill", &PathLabelObject::Fill, &PathLabelObject::SetFill).type(QStringLiteral("TAlphaColor"));
}
ORV_RTTI_DEFINE_NAMED(DataModuleObject, Component, "TDataModule") {}
ORV_RTTI_DEFINE_NAMED(EditObject, CustomEditObject, "TEdit") {}
ORV_RTTI_DEFINE_NAMED(CustomEditObject, StyledControl, "TCustomEdit")
{
    c.prop("Text", &CustomEditObject::Text, &CustomEditObject::SetText);
    c.prop("ReadOnly", &CustomEditObject::ReadOnly, &CustomEditObject::SetReadOnly);
    // A single edit change reports OnChange and then OnChangeTracking; OnTyping comes from its own
    // callback.
    c.prop("OnChange", &CustomEditObject::OnChange, &CustomEditObject::SetOnChange).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnChangeTracking", &CustomEditObject::OnChangeTracking, &CustomEditObject::SetOnChangeTracking)
        .event(QStringLiteral("TNotifyEvent"));
    c.prop("OnTyping", &CustomEditObject::OnTyping, &CustomEditObject::SetOnTyping).event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(ScrollBoxObject, StyledControl, "TScrollBox") {}
ORV_RTTI_DEFINE_NAMED(MemoObject, ScrollBoxObject, "TMemo")
{
    // A memo publishes only Text and OnChange here; its selection and editing members are added by
    // TFunctions.
    c.prop("Text", &MemoObject::Text, &MemoObject::SetText);
    c.prop("OnChange", &MemoObject::OnChange, &MemoObject::SetOnChange).event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(CustomTrackObject, StyledControl, "TCustomTrack")
{
    c.prop("Min", &CustomTrackObject::Min, &CustomTrackObject::SetMin);
    c.prop("Max", &CustomTrackObject::Max, &CustomTrackObject::SetMax);
    c.prop("Value", &CustomTrackObject::Value, &CustomTrackObject::SetValue);
    c.prop("Frequency", &CustomTrackObject::Frequency, &CustomTrackObject::SetFrequency);
    c.prop("Orientation", &CustomTrackObject::Orientation, &CustomTrackObject::SetOrientation);
    // Min, Max and Value are forwarded to the slider widget; OnTracking comes from the slider's
    // own tracking callback.
    c.prop("OnChange", &CustomTrackObject::OnChange, &CustomTrackObject::SetOnChange).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnTracking", &CustomTrackObject::OnTracking, &CustomTrackObject::SetOnTracking)
        .event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(TrackObject, CustomTrackObject, "TTrack") {}
ORV_RTTI_DEFINE_NAMED(TrackBarObject, CustomTrackObject, "TTrackBar") {}
ORV_RTTI_DEFINE_NAMED(BitmapTrackBarObject, TrackBarObject, "TBitmapTrackBar") {}
ORV_RTTI_DEFINE_NAMED(SwitchObject, StyledControl, "TSwitch")
{
    c.prop("IsChecked", &SwitchObject::IsChecked, &SwitchObject::SetIsChecked);
    // A switch reports a change as OnSwitch and then as OnChange.
    c.prop("OnSwitch", &SwitchObject::OnSwitch, &SwitchObject::SetOnSwitch).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnChange", &SwitchObject::OnChange, &SwitchObject::SetOnChange).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnTracking", &SwitchObject::OnTracking, &SwitchObject::SetOnTracking).event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(ScrollBarObject, StyledControl, "TScrollBar")
{
    c.prop("Min", &ScrollBarObject::Min, &ScrollBarObject::SetMin);
    c.prop("Max", &ScrollBarObject::Max, &ScrollBarObject::SetMax);
    c.prop("Value", &ScrollBarObject::Value, &ScrollBarObject::SetValue);
    c.prop("SmallChange", &ScrollBarObject::SmallChange, &ScrollBarObject::SetSmallChange);
    c.prop("Orientation", &ScrollBarObject::Orientation, &ScrollBarObject::SetOrientation);
    c.prop("OnChange", &ScrollBarObject::OnChange, &ScrollBarObject::SetOnChange).event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(SmallScrollBarObject, ScrollBarObject, "TSmallScrollBar") {}
ORV_RTTI_DEFINE_NAMED(ArcDialObject, ScrollBarObject, "TArcDial") {}
// A list item is not a control: it descends straight from the rtti object, and its Text can only
// be read, because each item's text follows its line in the list.
ORV_RTTI_DEFINE_NAMED(ListBoxItemObject, platform::rtti::Object, "TListBoxItem")
{
    c.prop("Text", &ListBoxItemObject::Text);
}
// Every list change reaches OnChange through changed() and tellHeldChange, so changes made while
// lines are being shown come out as a single notification.
ORV_RTTI_DEFINE_NAMED(ListControl, ScrollBoxObject, "TCustomListBox")
{
    c.prop("OnChange", &ListControl::OnChange, &ListControl::SetOnChange).event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(ListBoxObject, ListControl, "TListBox") {}
ORV_RTTI_DEFINE_NAMED(CustomComboBoxObject, ListControl, "TCustomComboBox")
{
    c.prop("OnDropDown", &CustomComboBoxObject::OnDropDown, &CustomComboBoxObject::SetOnDropDown)
        .event(QStringLiteral("TNotifyEvent"));
    c.prop("OnCloseUp", &CustomComboBoxObject::OnCloseUp, &CustomComboBoxObject::SetOnCloseUp)
        .event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(ComboBoxObject, CustomComboBoxObject, "TComboBox") {}
// The geometry and caption properties forward to the ScriptWindow, so they read the window's
// current values instead of values stored on the object.
ORV_RTTI_DEFINE_NAMED(FormObject, FmxObject, "TCommonCustomForm")
{
    c.prop("Caption", &FormObject::Caption, &FormObject::SetCaption);
    c.prop("Left", &FormObject::Left, &FormObject::SetLeft);
    c.prop("Top", &FormObject::Top, &FormObject::SetTop);
    c.prop("Width", &FormObject::Width, &FormObject::SetWidth);
    c.prop("Height", &FormObject::Height, &FormObject::SetHeight);
    // OnClose and OnCloseQuery take their own adapters, because their handlers pass a value back
    // through a variable parameter.
    c.prop("OnClose", &FormObject::OnClose, &FormObject::SetOnClose).event(QStringLiteral("TCloseEvent"));
    c.prop("OnCloseQuery", &FormObject::OnCloseQuery, &FormObject::SetOnCloseQuery)
        .event(QStringLiteral("TCloseQueryEvent"));
    c.prop("OnShow", &FormObject::OnShow, &FormObject::SetOnShow).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnHide", &FormObject::OnHide, &FormObject::SetOnHide).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnPaint", &FormObject::OnPaint, &FormObject::SetOnPaint).event(QStringLiteral("TOnPaintEvent"));
    c.prop("OnResize", &FormObject::OnResize, &FormObject::SetOnResize).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnDestroy", &FormObject::OnDestroy, &FormObject::SetOnDestroy).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnActivate", &FormObject::OnActivate, &FormObject::SetOnActivate).event(QStringLiteral("TNotifyEvent"));
    c.prop("OnDeactivate", &FormObject::OnDeactivate, &FormObject::SetOnDeactivate)
        .event(QStringLiteral("TNotifyEvent"));
    c.prop("OnCreate", &FormObject::OnCreate, &FormObject::SetOnCreate).event(QStringLiteral("TNotifyEvent"));
}
ORV_RTTI_DEFINE_NAMED(CustomForm, FormObject, "TCustomForm") {}
ORV_RTTI_DEFINE_NAMED(TFormObject, CustomForm, "TForm") {}
ORV_RTTI_DEFINE_NAMED(ApplicationObject, Component, "TApplication") {}

// Turns a stored class name back into class info for apply(), comparing without regard to case;
// only the classes listed can be recreated, so a stored child of any other class, a TProgressBar
// for instance, comes back as nullptr and apply() drops it with its subtree.
const platform::rtti::ClassInfo* scriptControlClass(const QString& name)
{
    static const platform::rtti::ClassInfo* const classes[] = {
        &LabelObject::staticClassInfo(), &ButtonObject::staticClassInfo(), &SpeedButtonObject::staticClassInfo(),
        &CheckBoxObject::staticClassInfo(), &RadioButtonObject::staticClassInfo(), &GroupBoxObject::staticClassInfo(),
        &PanelObject::staticClassInfo(), &CalloutPanelObject::staticClassInfo(), &StatusBarObject::staticClassInfo(),
        &EditObject::staticClassInfo(), &CustomEditObject::staticClassInfo(), &MemoObject::staticClassInfo(),
        &ListBoxObject::staticClassInfo(), &ComboBoxObject::staticClassInfo(),
        &CustomComboBoxObject::staticClassInfo(), &TrackObject::staticClassInfo(), &TrackBarObject::staticClassInfo(),
        &BitmapTrackBarObject::staticClassInfo(), &SwitchObject::staticClassInfo(), &ScrollBarObject::staticClassInfo(),
        &SmallScrollBarObject::staticClassInfo(), &ArcDialObject::staticClassInfo(),
        &AniIndicatorObject::staticClassInfo(), &ExpanderButtonObject::staticClassInfo(),
        &ExpanderObject::staticClassInfo(), &ImageControlObject::staticClassInfo(),
        &PathLabelObject::staticClassInfo(), &TFormObject::staticClassInfo(),
    };
    // A linear scan in list order: the first class whose name matches wins.
    for (const platform::rtti::ClassInfo* c : classes)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// The application object is made on the first call, which a function-local static makes once per
// process, and goes through lendToScripts before any caller receives it.
ApplicationObject& ApplicationObject::instance()
{
    static ApplicationObject* app = [] {
        auto* a = new ApplicationObject;
        lendToScripts(a);
        return a;
    }();
    return *app;
}

// ------------------------------------------------------------------ FmxObject

namespace {

// Deletes a script object once the event loop it was freed from is back. deleteLater knows
// that loop: a modal window or a message box the handler opens afterwards does not delete
// the object under the event it is still inside.
class FreedLater : public QObject {
public:
    // The object is held as a script Value, not as a raw pointer, so the destructor can tell
    // whether it still exists; deleteLater on this helper defers the delete to the event loop that
    // is running now.
    explicit FreedLater(FmxObject* o) : m_object(objectValue(o)) { deleteLater(); }
    // Runs when the event loop gets back to the deferred delete, which is after the handler that
    // freed the object has returned.
    ~FreedLater() override
    {
        // Gone already when its owner went first, or when it was freed twice.
        platform::rtti::Object* o = nullptr;
        if (tryValueObject(m_object, o))
            delete o;
    }

private:
    Value m_object;
};

} // namespace

// A null object falls into the first branch, where delete does nothing. An object made since the
// innermost running handler, together with every child and owned component, cannot be inside the
// event being handled, so it goes at once; any other object waits for FreedLater.
void FmxObject::free(FmxObject* o)
{
    if (!o || o->madeSinceInnermostHandler())
        delete o;
    else
        freeLater(o);
}

// Answers for the whole subtree: deleting this object deletes its children and owned components
// too, so all of them must be newer than the innermost handler for the delete to happen now.
bool FmxObject::madeSinceInnermostHandler() const
{
    // With no handler running, no event can be inside any of these objects.
    if (!handlerRunning())
        return true;
    // A child may be owned by another of them: each is looked at once.
    std::vector<const FmxObject*> pending{this};
    std::unordered_set<const FmxObject*> seen{this};
    while (!pending.empty()) {
        const FmxObject* o = pending.back();
        pending.pop_back();
        // A single object older than the innermost handler is enough to defer the whole free.
        if (!bridges::madeSinceInnermostHandler(o->m_made))
            return false;
        const auto look = [&](const FmxObject* next) {
            if (next && seen.insert(next).second)
                pending.push_back(next);
        };
        // Both the widget children and the owned components are walked, because either kind goes
        // when this object goes.
        for (const FmxObject* child : o->m_children)
            look(child);
        for (const platform::Component* owned : o->Components())
            look(dynamic_cast<const FmxObject*>(owned));
    }
    return true;
}

// Makes the object vanish for scripts and users at once, while the memory lasts until the event
// loop that freed it runs again.
void FmxObject::freeLater(FmxObject* o)
{
    if (!o)
        return;
    // A script that frees a control and makes another of the same name goes on working.
    o->SetName(QString());
    // A hook for subclasses; FormObject hides its window here, so the window is gone for the user
    // before the delete happens.
    o->freeingLater();
    // The helper needs no owner: deleteLater in its constructor makes it delete itself, and its
    // destructor deletes the object.
    new FreedLater(o);
}

FmxObject::~FmxObject()
{
    // Animations are stopped first, so that none of them writes a property while the object is
    // being taken apart.
    stopAnimations();
    // Iterates over a copy, because SetParent(nullptr) takes each child out of m_children; the
    // children survive as parentless objects.
    for (FmxObject* child : std::vector<FmxObject*>(m_children))
        child->SetParent(nullptr);
    // Taking this object out of its parent's list keeps the parent from reaching a deleted child.
    if (m_parent)
        std::erase(m_parent->m_children, this);
}

// Moves the object to a new parent, or to none with nullptr, keeping m_parent and the parent's
// m_children in step.
void FmxObject::SetParent(FmxObject* parent)
{
    // Walks up from the new parent. If A is the parent of B, then A.SetParent(B) meets A on that
    // walk and throws before anything has changed.
    for (FmxObject* p = parent; p; p = p->m_parent)
        if (p == this)
            throw orv::platform::Exception(QStringLiteral("Cannot assign a parent that is the object itself or one of its children"));
    if (m_parent)
        std::erase(m_parent->m_children, this);
    m_parent = parent;
    // The object joins the end of the new parent's children, so it is stacked above its earlier
    // siblings.
    if (parent)
        parent->m_children.push_back(this);
}

// The position among the parent's children, or -1 when there is no parent.
int FmxObject::Index() const
{
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->m_children;
    return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Does nothing without a parent. The object is taken out of the list first, and the index is
// clamped to the shortened list: with three siblings, SetIndex(10) erases to two entries, clamps
// to 2, and the object ends up last.
void FmxObject::SetIndex(int index)
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    std::erase(siblings, this);
    index = std::clamp(index, 0, int(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    // restack() runs once the order has changed.
    restack();
}

// Checks this object and then each ancestor in turn; the first FormObject found is returned, and
// nullptr when the tree does not hang under a form.
FormObject* FmxObject::form()
{
    for (FmxObject* o = this; o; o = o->m_parent)
        if (auto* f = dynamic_cast<FormObject*>(o))
            return f;
    return nullptr;
}

// ------------------------------------------------------------------ streams and copies

namespace {

// An object as it is stored: class, name, published values, children.
struct StoredObject {
    // The record for one object in a stream, a clone or a load: class name, object name, published
    // values in class order, and the child records.
    QString cls, name;
    std::vector<std::pair<QString, QVariant>> values;
    std::vector<StoredObject> children;
};

// Every binary stream starts with this tag; readStored refuses a stream that does not.
constexpr quint32 kBinaryMagic = 0x4F52564F; // "ORVO"

// Collects every readable and writable plain value. Object-valued and method properties are left
// out, so nested objects and bound event handlers are never saved, and Name is kept apart so that
// callers can choose whether to restore it.
StoredObject capture(const FmxObject& o)
{
    StoredObject n;
    n.cls = o.ClassName();
    n.name = o.Name();
    for (const platform::rtti::PropInfo* p : o.classInfo().properties()) {
        if (!p->isReadable() || !p->isWritable() || p->kind == platform::rtti::Kind::Class || p->kind == platform::rtti::Kind::Method
            || p->name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            continue;
        n.values.emplace_back(p->name, p->read(o));
    }
    // Children are captured depth-first in their stacking order, which apply() then rebuilds in
    // the same order.
    for (const FmxObject* child : o.children())
        n.children.push_back(capture(*child));
    return n;
}

// Values a class no longer has, or refuses, are passed over: the rest still arrives.
void apply(FmxObject& o, const StoredObject& n, Component* owner, bool names)
{
    for (const auto& [name, value] : n.values)
        if (const platform::rtti::PropInfo* p = o.classInfo().findProperty(name); p && p->isWritable()) {
            try {
                // A value that the setter rejects by throwing is skipped, and the values after it
                // are still written.
                p->write(o, value);
            } catch (const std::exception&) {
            }
        }
    // Only loadFromStream passes names as true; clone and addChildFromStream leave the new objects
    // without names.
    if (names && !n.name.isEmpty()) {
        try {
            o.SetName(n.name);
        } catch (const std::exception&) {
        }
    }
    for (const StoredObject& c : n.children) {
        const platform::rtti::ClassInfo* cls = scriptControlClass(c.cls);
        // A stored child whose class cannot be found or cannot be made is dropped together with
        // all of its own children.
        if (!cls || !cls->canCreate())
            continue;
        platform::rtti::Object* made = cls->create(owner);
        auto* child = dynamic_cast<FmxObject*>(made);
        // The class may make an object that is not an FmxObject; that object is deleted, because
        // it cannot join the tree.
        if (!child) {
            delete made;
            continue;
        }
        // The child is parented before its values are written, so a value that depends on the
        // parent, such as Align, is applied where the child will live.
        child->SetParent(&o);
        apply(*child, c, owner, names);
    }
}

// The binary layout, written recursively: class, name, a 32-bit value count, the name and QVariant
// pairs, a 32-bit child count, then each child the same way.
void writeBinary(QDataStream& out, const StoredObject& n)
{
    out << n.cls << n.name << quint32(n.values.size());
    for (const auto& [name, value] : n.values)
        out << name << value;
    out << quint32(n.children.size());
    for (const StoredObject& c : n.children)
        writeBinary(out, c);
}

// Fills n from the stream in the layout writeBinary uses. It returns false on a stream error, at a
// depth over 64, or when either count exceeds 10000, which limits how much a damaged stream can
// make this allocate or recurse.
bool readBinary(QDataStream& in, StoredObject& n, int depth = 0)
{
    quint32 count = 0;
    in >> n.cls >> n.name >> count;
    // The depth test comes after the header is read, so records at depths 0 through 64 load and a
    // record at depth 65 fails the whole read.
    if (in.status() != QDataStream::Ok || depth > 64 || count > 10000)
        return false;
    // The stream status is not tested inside this loop; once the stream has failed, later reads do
    // nothing, and the status test after the loop catches a truncated run of values.
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QVariant value;
        in >> name >> value;
        n.values.emplace_back(name, value);
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count > 10000)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        n.children.emplace_back();
        if (!readBinary(in, n.children.back(), depth + 1))
            return false;
    }
    return in.status() == QDataStream::Ok;
}

// Writes a value in the text form readText parses back: strings in single quotes with each quote
// doubled, so it's becomes 'it''s'; floating values with 17 significant digits so that they
// round-trip; anything else as an integer, so a boolean comes out as 0 or 1.
QString textValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString();
        return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 17);
    return QString::number(v.toLongLong());
}

// Emits an object as a header line of the form "object Name: Class", one line per value indented
// two further spaces, each child one level deeper, and a closing "end".
void writeText(QStringList& out, const StoredObject& n, int depth)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    out << indent + QStringLiteral("object %1: %2").arg(n.name, n.cls);
    // Values that do not convert to QString are left out of the text form, so a load restores only
    // the values that were written.
    for (const auto& [name, value] : n.values)
        if (value.canConvert<QString>())
            out << indent + QStringLiteral("  %1 = %2").arg(name, textValue(value));
    for (const StoredObject& c : n.children)
        writeText(out, c, depth + 1);
    out << indent + QStringLiteral("end");
}

[[noreturn]] void badStream() { throw orv::platform::Exception(QStringLiteral("Invalid stream format")); }

// Parses one object starting at lines[i] and leaves i just past its "end"; it throws when the
// header is malformed or the lines run out before "end".
void readText(const QStringList& lines, int& i, StoredObject& n)
{
    const QString head = lines.value(i++).trimmed();
    if (!head.startsWith(QLatin1String("object ")))
        badStream();
    const qsizetype colon = head.indexOf(QLatin1Char(':'));
    if (colon < 0)
        badStream();
    // The name sits between the seven characters of the "object " prefix and the first colon;
    // everything after that colon is the class.
    n.name = head.mid(7, colon - 7).trimmed();
    n.cls = head.mid(colon + 1).trimmed();
    while (i < lines.size()) {
        const QString line = lines[i].trimmed();
        if (line == QLatin1String("end")) {
            ++i;
            return;
        }
        // A nested header starts a child, parsed recursively; afterwards this loop resumes at the
        // line after the child's "end".
        if (line.startsWith(QLatin1String("object "))) {
            n.children.emplace_back();
            readText(lines, i, n.children.back());
            continue;
        }
        ++i;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' inside an object is skipped, not treated as an error.
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The kind of a value is decided by its text: a leading quote gives a string with doubled
        // quotes undone, a '.' or an 'e' gives a double, anything else an integer; a double that
        // prints as 3 therefore comes back as the integer 3.
        if (value.startsWith(QLatin1Char('\''))) {
            value = value.mid(1, value.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            n.values.emplace_back(name, value);
        } else if (value.contains(QLatin1Char('.')) || value.contains(QLatin1Char('e'))) {
            n.values.emplace_back(name, value.toDouble());
        } else {
            n.values.emplace_back(name, value.toLongLong());
        }
    }
    // The lines ran out before this object's "end".
    badStream();
}

// Reads one object from the stream's current position and then leaves the position just past what
// was used, so several objects can be read from one stream in turn.
StoredObject readStored(Stream& st, bool binary)
{
    const qint64 start = st.Position();
    const QByteArray bytes = st.ReadRest();
    StoredObject n;
    if (binary) {
        QDataStream in(bytes);
        // Both sides pin the same QDataStream version, so the encoding of strings and QVariants
        // written by saveToStream matches what is read here.
        in.setVersion(QDataStream::Qt_6_0);
        quint32 magic = 0;
        in >> magic;
        if (magic != kBinaryMagic || !readBinary(in, n))
            badStream();
        // The data stream started at the position recorded in start, so its device position is the
        // number of bytes used.
        st.SetPosition(start + in.device()->pos());
    } else {
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        int i = 0;
        readText(lines, i, n);
        qint64 used = 0;
        // The bytes used are the UTF-8 sizes of the lines consumed plus one for each newline. For
        // "object A: TPanel\nend\n" that is 17 + 4 = 21; without the final newline the stream
        // holds only 20 bytes, and the min caps the position at 20.
        for (int k = 0; k < i; ++k)
            used += lines[k].toUtf8().size() + 1;
        st.SetPosition(start + std::min<qint64>(used, bytes.size()));
    }
    return n;
}

} // namespace

// Writes at the stream's current position: in binary, the tag followed by the record tree;
// otherwise the text lines, each ending in a newline.
void FmxObject::saveToStream(Stream& st, bool binary) const
{
    const StoredObject n = capture(*this);
    QByteArray bytes;
    if (binary) {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kBinaryMagic;
        writeBinary(out, n);
    } else {
        QStringList lines;
        writeText(lines, n, 0);
        bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    }
    st.Write(bytes.constData(), bytes.size());
}

// The stream is parsed before anything changes, so a bad stream throws and leaves the object as it
// was. Then the current children are freed, except those for which isLent is true, and the stored
// values, names and children are applied.
void FmxObject::loadFromStream(Stream& st, bool binary)
{
    const StoredObject n = readStored(st, binary);
    // Iterates over a copy, because freeing a child changes m_children.
    for (FmxObject* child : std::vector<FmxObject*>(m_children))
        if (!isLent(child))
            free(child);
    // Recreated children are owned by this object's owner, or by this object itself when it has
    // none.
    Component* owner = Owner() ? Owner() : this;
    apply(*this, n, owner, true);
}

// Always reads the binary form. The record is wrapped as the only child of an empty holder, so
// apply() makes it a new child of this object without writing any of this object's own values or
// names.
void FmxObject::addChildFromStream(Stream& st)
{
    StoredObject holder;
    holder.children.push_back(readStored(st, true));
    apply(*this, holder, Owner() ? Owner() : this, false);
}

// Makes a new object of the same class under owner and copies into it the values and the whole
// child tree, without names; it returns nullptr when the class does not produce an FmxObject.
FmxObject* FmxObject::clone(Component* owner) const
{
    platform::rtti::Object* made = classInfo().create(owner);
    auto* copy = dynamic_cast<FmxObject*>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    apply(*copy, capture(*this), owner, false);
    return copy;
}

// Adds the control children in stacking order and, when children is true, each one's own controls
// right after it; a child that is not a ControlObject is skipped together with everything beneath
// it.
void FmxObject::tabOrderList(List& list, bool children) const
{
    for (FmxObject* child : m_children) {
        if (!dynamic_cast<ControlObject*>(child))
            continue;
        list.Add(objectValue(child));
        if (children)
            child->tabOrderList(list, true);
    }
}

// ------------------------------------------------------------------ animations

namespace {

// Rows are picked by interpolation and columns by type (in, out, in-out), both clamped:
// interpolation 1 with type 2 gives InOutQuad, an interpolation of 99 gives the last row, and a
// type of -1 gives column 0.
QEasingCurve easing(int type, int interpolation)
{
    using E = QEasingCurve;
    static const E::Type curves[][3] = {
        {E::Linear, E::Linear, E::Linear},          {E::InQuad, E::OutQuad, E::InOutQuad},
        {E::InCubic, E::OutCubic, E::InOutCubic},   {E::InQuart, E::OutQuart, E::InOutQuart},
        {E::InQuint, E::OutQuint, E::InOutQuint},   {E::InSine, E::OutSine, E::InOutSine},
        {E::InExpo, E::OutExpo, E::InOutExpo},      {E::InCirc, E::OutCirc, E::InOutCirc},
        {E::InElastic, E::OutElastic, E::InOutElastic}, {E::InBack, E::OutBack, E::InOutBack},
        {E::InBounce, E::OutBounce, E::InOutBounce},
    };
    const int i = std::clamp(interpolation, 0, int(std::size(curves)) - 1);
    return E(curves[i][std::clamp(type, 0, 2)]);
}

} // namespace

// Stops every animation without running its finish step, so each property keeps whatever value it
// had reached; clear() then destroys the entries along with the animations they hold.
void FmxObject::stopAnimations()
{
    for (auto& [name, a] : m_animations)
        if (a.run)
            a.run->stop();
    m_animations.clear();
}

// Animates a property named by a dotted path from its current value to target, either as a colour
// or as a number, optionally after a delay, and when wait is true runs a local event loop until it
// finishes.
void FmxObject::animate(const QString& property, const QVariant& target, double seconds, double delay, int type,
                        int interpolation, bool colour, bool wait)
{
    // The object and property the path names; a name that is not there changes nothing.
    platform::rtti::Object* holder = this;
    const QStringList parts = property.split(QLatin1Char('.'));
    // Each segment before the last must name an object-valued property: "Position.X" reads the
    // Position object and animates its X. A missing or non-object segment leaves holder null, and
    // then nothing happens.
    for (int i = 0; i + 1 < parts.size() && holder; ++i) {
        const platform::rtti::PropInfo* p = holder->classInfo().findProperty(parts[i]);
        holder = p && p->kind == platform::rtti::Kind::Class ? p->readObject(*holder) : nullptr;
    }
    const platform::rtti::PropInfo* prop = holder ? holder->classInfo().findProperty(parts.last()) : nullptr;
    if (!prop || !prop->isWritable() || !prop->isReadable())
        return;
    // A running animation on the same path is stopped and jumps to its end value before the new
    // one reads its start value.
    stopPropertyAnimation(property);
    // Writes one step back in the form the property takes: a colour as its ARGB value
    // sign-extended through 32 bits, anything else as a double.
    const auto set = [holder, prop, colour](const QVariant& v) {
        prop->write(*holder, colour ? QVariant(qint64(qint32(v.value<QColor>().rgba()))) : QVariant(v.toDouble()));
    };
    const QVariant start = prop->read(*holder);
    auto* run = new QVariantAnimation;
    // Colours are interpolated as QColor, channel by channel, not as the integers that hold them,
    // so a fade does not pass through unrelated colours.
    if (colour) {
        run->setStartValue(QColor::fromRgba(quint32(start.toLongLong())));
        run->setEndValue(QColor::fromRgba(quint32(target.toLongLong())));
    } else {
        run->setStartValue(start.toDouble());
        run->setEndValue(target.toDouble());
    }
    // Seconds become milliseconds, rounded; a negative duration becomes 0.
    run->setDuration(std::max(0, int(std::lround(seconds * 1000))));
    run->setEasingCurve(easing(type, interpolation));
    // An exception from a property write is reported there, instead of escaping through a Qt
    // signal.
    QObject::connect(run, &QVariantAnimation::valueChanged, run, [set](const QVariant& v) {
        try {
            set(v);
        } catch (...) {
            platform::ui::reportCurrentException();
        }
    });
    QAbstractAnimation* whole = run;
    // A delay puts a pause ahead of the run inside a sequential group; the group owns both, and
    // the slot owns the group.
    if (delay > 0) {
        auto* group = new QSequentialAnimationGroup;
        group->addAnimation(new QPauseAnimation(int(std::lround(delay * 1000)), group));
        group->addAnimation(run);
        whole = group;
    }
    // The key is the upper-cased path, so "position.x" and "Position.X" share one slot and replace
    // each other.
    Animation& slot = m_animations[property.toUpper()];
    slot.run.reset(whole);
    // The end value is taken from the animation, already converted to QColor or double, so finish
    // writes it exactly as a last step would.
    const QVariant end = run->endValue();
    slot.finish = [set, end] { set(end); };
    if (wait) {
        QEventLoop loop;
        QObject::connect(whole, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
        whole->start();
        // A zero-length animation can finish inside start(); entering the loop after that would
        // wait for a finished signal that has already been sent, so the loop only runs while the
        // animation is still running.
        if (whole->state() == QAbstractAnimation::Running)
            loop.exec();
    } else {
        whole->start();
    }
}

// Ends the animation on one path early and writes its end value, so the property lands where the
// animation would have left it.
void FmxObject::stopPropertyAnimation(const QString& property)
{
    auto it = m_animations.find(property.toUpper());
    if (it == m_animations.end())
        return;
    // The entry is moved out of the map and erased before stop and finish run, so the map no
    // longer refers to it while they do; the animation is destroyed when a goes out of scope.
    Animation a = std::move(it->second);
    m_animations.erase(it);
    // An animation that has already stopped has delivered its last value, so finish only runs for
    // one cut short.
    if (a.run && a.run->state() != QAbstractAnimation::Stopped) {
        a.run->stop();
        a.finish();
    }
}

// Asks for the index equal to the sibling count; SetIndex clamps it after removing the object, so
// the object lands last, on top. Without a parent, SetIndex does nothing.
void FmxObject::BringToFront() { SetIndex(int(m_parent ? m_parent->m_children.size() : 0)); }
void FmxObject::SendToBack() { SetIndex(0); }

// ------------------------------------------------------------------ controls

namespace {

// Keeps the low eight bits of the platform's shift state, the bits that the script-side ShiftBits
// values occupy.
int shiftBits(platform::ui::ShiftState s) { return int(s.bits & 0xFF); }

} // namespace

// Hooks each platform callback to an adapter lookup by event name made at the time of the event,
// so a handler bound or replaced later takes effect without rewiring. The lambdas capture this, so
// the destructor clears all of them.
ControlObject::ControlObject(platform::ui::Control* control, bool container, Component* owner)
    : FmxObject(owner), m_control(control), m_container(container), m_position(std::make_unique<PositionObject>(this))
{
    // The Position sub-object is lent to scripts here, and the destructor takes it back.
    lendToScripts(m_position.get());
    platform::ui::Control& c = *m_control;
    c.onClick = [this] { notify("OnClick"); };
    c.onDblClick = [this] { notify("OnDblClick"); };
    c.onEnter = [this] { notify("OnEnter"); };
    c.onExit = [this] { notify("OnExit"); };
    // The control's own answer is ANDed with m_canFocus before the script sees it: with the
    // platform saying true and CanFocus set false, the handler receives false, and it may still
    // set true.
    c.onCanFocus = [this](bool& can) {
        can = can && m_canFocus;
        if (auto* e = bound<TfsCanFocusEvent>("OnCanFocus"))
            e->DoEvent(this, can);
    };
    c.onKeyDown = [this](platform::ui::Word& key, QChar& ch, platform::ui::ShiftState shift) {
        if (auto* e = bound<TfsKeyEvent>("OnKeyDown"))
            e->DoEvent(this, key, ch, shiftBits(shift));
    };
    // What a script's handler keeps of a key is known only once it has run.
    c.foreseenTyping = [this](QChar) {
        return bound<TfsKeyEvent>("OnKeyDown") ? platform::ui::Typing::Unforeseen : platform::ui::Typing::Kept;
    };
    c.onKeyUp = [this](platform::ui::Word& key, QChar& ch, platform::ui::ShiftState shift) {
        if (auto* e = bound<TfsKeyEvent>("OnKeyUp"))
            e->DoEvent(this, key, ch, shiftBits(shift));
    };
    c.onMouseDown = [this](platform::ui::MouseButton b, platform::ui::ShiftState shift, double x, double y) {
        if (auto* e = bound<TfsMouseEvent>("OnMouseDown"))
            e->DoEvent(this, int(b), shiftBits(shift), x, y);
    };
    c.onMouseUp = [this](platform::ui::MouseButton b, platform::ui::ShiftState shift, double x, double y) {
        if (auto* e = bound<TfsMouseEvent>("OnMouseUp"))
            e->DoEvent(this, int(b), shiftBits(shift), x, y);
    };
    c.onMouseMove = [this](platform::ui::ShiftState shift, double x, double y) {
        if (auto* e = bound<TfsMouseMoveEvent>("OnMouseMove"))
            e->DoEvent(this, shiftBits(shift), x, y);
    };
    c.onMouseWheel = [this](platform::ui::ShiftState shift, int delta, bool& handled) {
        if (auto* e = bound<TfsMouseWheelEvent>("OnMouseWheel"))
            e->DoEvent(this, shiftBits(shift), delta, handled);
    };
    c.onMouseEnter = [this] { notify("OnMouseEnter"); };
    c.onMouseLeave = [this] { notify("OnMouseLeave"); };
    c.onResize = [this] { notify("OnResize"); };
    c.onDragLeave = [this] { notify("OnDragLeave"); };
    c.onDragEnd = [this] { notify("OnDragEnd"); };
    // Each drag event gets a fresh TfsDragObject whose source is the script wrapper of the source
    // control (nullptr when it has none); it is destroyed once DoEvent returns, so a handler must
    // not keep it.
    const auto dragObject = [](const platform::ui::DragObject& d) {
        return std::make_unique<TfsDragObject>(of(d.source), d.data, d.files);
    };
    c.onDragEnter = [this, dragObject](const platform::ui::DragObject& d, const QPointF& at) {
        if (auto* e = bound<TfsDragDropEvent>("OnDragEnter"))
            e->DoEvent(this, dragObject(d).get(), at);
    };
    c.onDragDrop = [this, dragObject](const platform::ui::DragObject& d, const QPointF& at) {
        if (auto* e = bound<TfsDragDropEvent>("OnDragDrop"))
            e->DoEvent(this, dragObject(d).get(), at);
    };
    c.onDragOver = [this, dragObject](const platform::ui::DragObject& d, const QPointF& at, bool& accept) {
        if (auto* e = bound<TfsDragOverEvent>("OnDragOver"))
            e->DoEvent(this, dragObject(d).get(), at, accept);
    };
    // Stores this wrapper's address on the control, so that of() can find the wrapper from the
    // control; the destructor removes it.
    c.setProperty("orvScriptObject", QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// Reads 0 when the position is not tied to a control; the setters then do nothing.
float PositionObject::X() const { return m_control ? m_control->X() : 0; }
void PositionObject::SetX(float v)
{
    if (m_control)
        m_control->SetX(v);
}
float PositionObject::Y() const { return m_control ? m_control->Y() : 0; }
void PositionObject::SetY(float v)
{
    if (m_control)
        m_control->SetY(v);
}

// Takes X and Y from another position or from a script point; any other source is passed to the
// base Assign.
void PositionObject::Assign(const Persistent* Source)
{
    if (auto* p = dynamic_cast<const PositionObject*>(Source)) {
        SetX(p->X());
        SetY(p->Y());
    } else if (auto* pt = dynamic_cast<const TfsPointF*>(Source)) {
        SetX(pt->pX());
        SetY(pt->pY());
    } else {
        Persistent::Assign(Source);
    }
}

namespace {

// Follows the size of the containers that hold aligned controls.
class AlignWatcher : public QObject {
public:
    // A single filter object, made on first use, serves every watched container.
    static AlignWatcher& instance()
    {
        static auto* w = new AlignWatcher;
        return *w;
    }
    // The owner's address is stored on the box, so the filter knows which tree to realign;
    // removing before installing keeps a single installation when a box is watched again.
    void watch(QWidget* box, FmxObject* owner)
    {
        box->setProperty("orvAlignOwner", QVariant::fromValue(reinterpret_cast<quintptr>(owner)));
        box->removeEventFilter(this);
        box->installEventFilter(this);
    }

protected:
    // Every resize of a watched box re-lays out its aligned children. Returning false lets the box
    // handle the resize as usual.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            const QVariant v = o->property("orvAlignOwner");
            if (v.isValid())
                ControlObject::alignChildren(reinterpret_cast<FmxObject*>(v.value<quintptr>()));
        }
        return false;
    }
};

} // namespace

// Qt holds resize events for hidden widgets until they are shown. This sends the held event now,
// so that resize handlers and the align watcher run at once for widgets that are hidden, then does
// the same for every child widget that is not a window of its own.
void ControlObject::deliverHeldResizes(QWidget* w)
{
    if (!w)
        return;
    if (w->testAttribute(Qt::WA_PendingResizeEvent) && !w->isVisible()) {
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
        // The old size is left invalid, as for a first resize.
        QResizeEvent e(w->size(), QSize());
        QCoreApplication::sendEvent(w, &e);
    }
    // The children as they are after the parent has placed them.
    const QObjectList children = w->children();
    for (QObject* o : children) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child && !child->isWindow())
            deliverHeldResizes(child);
    }
}

// Sets the geometry, delivers any resize this holds back in hidden widgets, then re-lays out the
// siblings when this control is aligned.
void ControlObject::SetBounds(int x, int y, int w, int h)
{
    m_control->setBounds(x, y, w, h);
    deliverHeldResizes(m_control->currentWidget());
    // An aligned control's size is the room it takes from its neighbours.
    if (m_align != 0)
        alignChildren(Parent());
}

// Stores the rule, makes the parent's container call alignChildren on each resize, and lays out
// now; without a parent only the value is kept, and SetParent applies it later.
void ControlObject::SetAlign(int v)
{
    m_align = v;
    if (FmxObject* p = Parent()) {
        if (QWidget* box = p->container())
            AlignWatcher::instance().watch(box, p);
        alignChildren(p);
    }
}

// Edges first, in the children's order, then the client and centred ones in the room
// that is left, as docking does.
void ControlObject::alignChildren(FmxObject* parent)
{
    // Lays out the aligned children of parent inside its container widget, starting from the whole
    // box.
    QWidget* box = parent ? parent->container() : nullptr;
    if (!box)
        return;
    QRect area = box->rect();
    std::vector<ControlObject*> rest;
    for (FmxObject* child : parent->children()) {
        auto* c = dynamic_cast<ControlObject*>(child);
        // A control that is not visible takes no room.
        if (!c || c->m_align == 0 || !c->m_visible)
            continue;
        platform::ui::Control& k = c->control();
        switch (c->m_align) {
        // Each edge control takes its side of what is left, in children order. In a 400x300 box, a
        // top bar 40 high gets (0,0,400,40) and the area starts at 40; a bottom bar 22 high goes
        // to y = 299 + 1 - 22 = 278, and the area ends at 277, leaving 238 rows.
        case 1: case 5: // top
            k.setBounds(area.left(), area.top(), area.width(), k.height());
            area.setTop(area.top() + k.height());
            break;
        case 4: case 6: // bottom
            // QRect's bottom() is the last row, one less than top plus height, hence the + 1.
            k.setBounds(area.left(), area.bottom() + 1 - k.height(), area.width(), k.height());
            area.setBottom(area.bottom() - k.height());
            break;
        case 2: case 7: // left
            k.setBounds(area.left(), area.top(), k.width(), area.height());
            area.setLeft(area.left() + k.width());
            break;
        case 3: case 8: // right
            k.setBounds(area.right() + 1 - k.width(), area.top(), k.width(), area.height());
            area.setRight(area.right() - k.width());
            break;
        default:
            rest.push_back(c);
        }
    }
    // Client and centring rules run after every edge control, whatever their place among the
    // children, so they fill what the edges left.
    for (ControlObject* c : rest) {
        platform::ui::Control& k = c->control();
        switch (c->m_align) {
        case 9: // client
            // Edges can overlap: two left panels 250 wide in a 400 box leave an area -100 wide,
            // which a client control receives as width 0.
            k.setBounds(area.x(), area.y(), std::max(0, area.width()), std::max(0, area.height()));
            break;
        case 10: // contents: the whole container
            k.setBounds(0, 0, box->width(), box->height());
            break;
        case 11: // centre
            // Centring keeps the control's size; a 100x50 control in a 400x238 area starting at y
            // 40 goes to (150, 134).
            k.setPosition(area.x() + (area.width() - k.width()) / 2, area.y() + (area.height() - k.height()) / 2);
            break;
        case 12: // vertical centre, full width
            k.setBounds(area.x(), area.y() + (area.height() - k.height()) / 2, area.width(), k.height());
            break;
        case 13: // horizontal centre, full height
            k.setBounds(area.x() + (area.width() - k.width()) / 2, area.y(), k.width(), area.height());
            break;
        case 14: // horizontal: full width
            k.setBounds(area.x(), k.top(), area.width(), k.height());
            break;
        case 15: // vertical: full height
            k.setBounds(k.left(), area.y(), k.width(), area.height());
            break;
        default:
            break;
        }
    }
    // After the layout, every aligned child gets any resize held back in its hidden widgets, so
    // handlers see the new size now.
    for (FmxObject* child : parent->children())
        if (auto* c = dynamic_cast<ControlObject*>(child); c && c->m_align != 0)
            deliverHeldResizes(c->control().currentWidget());
}

// Finds the wrapper of a platform control through the property the constructor stored; nullptr for
// a null control, or for a control whose wrapper is gone, since the destructor clears the
// property.
ControlObject* ControlObject::of(const platform::ui::Control* c)
{
    if (!c)
        return nullptr;
    const QVariant v = c->property("orvScriptObject");
    return v.isValid() ? reinterpret_cast<ControlObject*>(v.value<quintptr>()) : nullptr;
}

// Binds the handler, then installs the paint hook only while a handler is bound: a nil handler has
// a null pointer in its QVariant, and then the control paints without calling back.
void ControlObject::SetOnPainting(const QVariant& h)
{
    bind(QStringLiteral("OnPainting"), h);
    if (h.value<void*>())
        m_control->onPainting = [this](QPainter& p, const QRectF& r) { paint("OnPainting", p, r); };
    else
        m_control->onPainting = nullptr;
    // The widget is repainted at once, so that adding or removing a painter shows without waiting
    // for another cause.
    if (QWidget* w = m_control->widget())
        w->update();
}

// The control accepts drops while any of OnDragEnter, OnDragOver and OnDragDrop is bound; clearing
// OnDragOver while OnDragDrop stays bound leaves drops on. OnDragLeave and OnDragEnd do not count.
void ControlObject::bindDrag(const QString& event, const QVariant& h)
{
    bind(event, h);
    m_control->setTakesDrops(handler(QStringLiteral("OnDragEnter")).value<void*>()
                             || handler(QStringLiteral("OnDragOver")).value<void*>()
                             || handler(QStringLiteral("OnDragDrop")).value<void*>());
}

void ControlObject::SetOnPaint(const QVariant& h)
{
    bind(QStringLiteral("OnPaint"), h);
    if (h.value<void*>())
        m_control->onPaint = [this](QPainter& p, const QRectF& r) { paint("OnPaint", p, r); };
    else
        m_control->onPaint = nullptr;
    if (QWidget* w = m_control->widget())
        w->update();
}

// Runs a paint handler with a script canvas over the painter Qt supplies, valid only for this
// call.
void ControlObject::paint(const char* event, QPainter& painter, const QRectF& rect)
{
    auto* e = bound<TfsOnPaintEvent>(event);
    if (!e)
        return;
    Canvas canvas(&painter);
    CanvasObject co(&canvas);
    lendToScripts(&co);
    // The previous canvas is kept and put back, so a paint nested inside a handler, such as a
    // PaintTo of this control, leaves the outer handler with its own canvas.
    CanvasObject* outer = m_canvas;
    m_canvas = &co;
    // The guard restores m_canvas and takes the canvas back from scripts on both a normal return
    // and an exception, because the canvas lives on this stack frame.
    struct Restore {
        ControlObject* self;
        CanvasObject* outer;
        CanvasObject* co;
        ~Restore()
        {
            self->m_canvas = outer;
            takeBackFromScripts(co);
        }
    } restore{this, outer, &co};
    e->DoEvent(this, &co, rect);
}

// The callbacks capture this, so each one is cleared before the wrapper goes, and clearing the
// property makes of() stop finding it.
ControlObject::~ControlObject()
{
    stopAnimations();
    platform::ui::Control& c = *m_control;
    c.onClick = c.onDblClick = c.onEnter = c.onExit = nullptr;
    c.onCanFocus = nullptr;
    c.onKeyDown = c.onKeyUp = nullptr;
    c.foreseenTyping = nullptr;
    c.onMouseDown = c.onMouseUp = nullptr;
    c.onMouseMove = nullptr;
    c.onMouseWheel = nullptr;
    c.onMouseEnter = c.onMouseLeave = c.onResize = c.onDragLeave = c.onDragEnd = nullptr;
    c.onDragEnter = c.onDragDrop = nullptr;
    c.onDragOver = nullptr;
    c.onPaint = c.onPainting = nullptr;
    c.setProperty("orvScriptObject", QVariant());
    // The Position sub-object was lent in the constructor and is taken back here, before it is
    // destroyed.
    takeBackFromScripts(m_position.get());
    // The window must not keep its focus on a control that goes.
    if (m_attachedTo && m_attachedTo->focusedControl() == &c)
        m_attachedTo->moveFocus(nullptr);
}

StyledControl::~StyledControl() = default;
ScrollBoxObject::~ScrollBoxObject() = default;

// bound() dynamic_casts to the adapter type, so an adapter of another kind bound under this name
// is not called.
void ControlObject::notify(const char* event)
{
    if (auto* e = bound<TfsNotifyEvent>(event))
        e->DoEvent(this);
}

// The tree changes first, and it throws on a cycle before any widget moves. The widget is then
// reparented with its geometry restored, attached to the form's window under the object's name,
// shown again if it should be visible (Qt hides a widget whose parent changes), and realigned in
// its new parent.
void ControlObject::SetParent(FmxObject* parent)
{
    FmxObject::SetParent(parent);
    QWidget* w = m_control->widget();
    if (!w)
        return;
    QWidget* into = parent ? parent->container() : nullptr;
    const QRect geometry = w->geometry();
    w->setParent(into);
    w->setGeometry(geometry);
    // With no form above it, the control is attached to no window, and the destructor then has no
    // focus to move.
    if (FormObject* f = form()) {
        m_control->attach(&f->window(), Name());
        m_attachedTo = &f->window();
    } else {
        m_attachedTo = nullptr;
    }
    if (into && m_visible)
        w->show();
    // SetAlign installs the watcher on the new parent's container and lays out there.
    if (m_align != 0)
        SetAlign(m_align);
}

// The base name is set first; if that throws, the widget keeps its old name. A control on a form
// is re-attached under the new name; otherwise only the widget's object name changes.
void ControlObject::SetName(const QString& NewName)
{
    FmxObject::SetName(NewName);
    if (m_attachedTo)
        m_control->attach(m_attachedTo, NewName);
    else if (QWidget* w = m_control->widget())
        w->setObjectName(NewName);
}

// The flag is kept even when the widget has no parent yet, and SetParent applies it. Layout is
// redone only on a change, because alignChildren skips hidden controls.
void ControlObject::SetVisible(bool v)
{
    const bool changed = m_visible != v;
    m_visible = v;
    if (m_control->widget() && m_control->widget()->parentWidget())
        m_control->setVisible(v);
    if (changed && m_align != 0)
        alignChildren(Parent());
}

// m_canFocus is also consulted by the OnCanFocus callback, so a script's CanFocus limits what that
// handler receives.
void ControlObject::SetCanFocus(bool v)
{
    m_canFocus = v;
    if (QWidget* w = m_control->widget())
        w->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

// The label wrapper owns no text of its own: Text and SetText go straight to the platform label.
LabelObject::LabelObject(Component* AOwner) : TextControl(new platform::ui::Label(nullptr), false, AOwner) {}
QString LabelObject::Text() const { return static_cast<platform::ui::Label&>(control()).text(); }
void LabelObject::SetText(const QString& t) { static_cast<platform::ui::Label&>(control()).setText(t); }

CustomButtonObject::CustomButtonObject(platform::ui::Control* control, Component* owner) : TextControl(control, false, owner)
{
    // Replaces the OnClick callback the base constructor set. The handler runs before the modal
    // result is applied, so it can still change ModalResult: with ModalResult 1, a click sets the
    // form's modal result to 1.
    control->onClick = [this] {
        notify("OnClick");
        if (m_modalResult != 0)
            if (FormObject* f = form())
                f->SetModalResult(m_modalResult);
    };
}
CustomButtonObject::~CustomButtonObject() = default;

// Empty when the widget is not a QAbstractButton; SetText then does nothing.
QString CustomButtonObject::Text() const
{
    if (auto* b = qobject_cast<QAbstractButton*>(control().widget()))
        return b->text();
    return QString();
}

void CustomButtonObject::SetText(const QString& t)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control().widget()))
        b->setText(t);
}

ButtonObject::ButtonObject(Component* AOwner) : CustomButtonObject(new platform::ui::Button(nullptr), AOwner) {}

SpeedButtonObject::SpeedButtonObject(Component* AOwner) : CustomButtonObject(new platform::ui::Button(nullptr), AOwner)
{
    QWidget* w = control().widget();
    // Speed buttons never take focus.
    w->setFocusPolicy(Qt::NoFocus);
    auto* b = static_cast<QAbstractButton*>(w);
    // Pressing one button of a group releases the others of its window.
    QObject::connect(b, &QAbstractButton::toggled, b, [this](bool on) {
        FormObject* f = form();
        if (!on || GroupName().isEmpty() || !f)
            return;
        // Breadth-first over every descendant of the form: pending grows while it is scanned, so
        // an index is used, not iterators that the insert would invalidate.
        std::vector<FmxObject*> pending(f->children().begin(), f->children().end());
        for (size_t i = 0; i < pending.size(); ++i) {
            pending.insert(pending.end(), pending[i]->children().begin(), pending[i]->children().end());
            if (auto* other = dynamic_cast<SpeedButtonObject*>(pending[i]);
                other && other != this && other->GroupName() == GroupName())
                other->SetIsPressed(false);
        }
    });
}

bool SpeedButtonObject::StaysPressed() const
{
    return static_cast<QAbstractButton*>(control().widget())->isCheckable();
}
void SpeedButtonObject::SetStaysPressed(bool v) { static_cast<QAbstractButton*>(control().widget())->setCheckable(v); }
bool SpeedButtonObject::IsPressed() const { return static_cast<QAbstractButton*>(control().widget())->isChecked(); }
// Qt ignores setChecked on a button that is not checkable, so pressing makes it checkable first.
void SpeedButtonObject::SetIsPressed(bool v)
{
    auto* b = static_cast<QAbstractButton*>(control().widget());
    if (v && !b->isCheckable())
        b->setCheckable(true);
    b->setChecked(v);
}

ExpanderButtonObject::ExpanderButtonObject(Component* AOwner)
    : CustomButtonObject(new platform::ui::ExpanderButton(nullptr), AOwner)
{
}

namespace {
// Every live radio wrapper, in order of construction; the constructor adds and the destructor
// removes, so the grouping walk never sees a deleted one.
QList<RadioButtonObject*>& liveRadios()
{
    static auto* list = new QList<RadioButtonObject*>;
    return *list;
}
} // namespace

RadioButtonObject::RadioButtonObject(Component* AOwner) : TextControl(new platform::ui::RadioButton(nullptr), false, AOwner)
{
    liveRadios().append(this);
    // Buttons share a group when their GroupName and form() match. Two radios with empty group
    // names on one form clear each other, and so do two radios on no form, since both forms are
    // nullptr.
    radio().onChange = [this] {
        // Checking a button clears the others of its group in its window.
        if (radio().isChecked())
            for (RadioButtonObject* other : liveRadios())
                if (other != this && other->GroupName() == GroupName() && other->form() == form()
                    && other->IsChecked())
                    other->SetIsChecked(false);
        notify("OnChange");
    };
    // A click on a checked radio leaves it checked; this callback replaces the base OnClick, so it
    // notifies OnClick itself.
    radio().onClick = [this] {
        if (!radio().isChecked())
            radio().setChecked(true);
        notify("OnClick");
    };
}

RadioButtonObject::~RadioButtonObject() { liveRadios().removeAll(this); }

// An expander is a container with a default size of 200 by 150; its check box reports
// OnCheckChange.
ExpanderObject::ExpanderObject(Component* AOwner) : TextControl(new platform::ui::Expander(nullptr), true, AOwner)
{
    control().setSize(200, 150);
    expander().onCheckChange = [this] { notify("OnCheckChange"); };
}

// Pushes the initial fill and callout values to the panel, so it draws them before any script sets
// a property.
CalloutPanelObject::CalloutPanelObject(Component* AOwner) : PanelObject(AOwner)
{
    SetFill(int(m_fill));
    show();
}

void CalloutPanelObject::SetFill(int v)
{
    // The integer is reinterpreted as an unsigned ARGB value: -1 becomes 0xFFFFFFFF, opaque white.
    m_fill = quint32(v);
    static_cast<platform::ui::Panel&>(control()).setFill(QColor::fromRgba(m_fill));
}

void CalloutPanelObject::show() { static_cast<platform::ui::Panel&>(control()).setCallout(m_side, m_width, m_length, m_offset); }

// A tool bar is a top-aligned container 40 high; the alignment takes effect once it has a parent,
// because SetParent applies it again.
ToolBarObject::ToolBarObject(Component* AOwner) : StyledControl(new platform::ui::Panel(nullptr), true, AOwner)
{
    static_cast<platform::ui::Panel&>(control()).setFill(QColor(0xF0, 0xF0, 0xF0));
    control().setSize(200, 40);
    SetAlign(1);
}

SizeGripObject::SizeGripObject(Component* AOwner) : StyledControl(new platform::ui::Panel(nullptr), false, AOwner)
{
    control().setSize(16, 16);
}

SplitterObject::SplitterObject(Component* AOwner) : StyledControl(new platform::ui::Panel(nullptr), false, AOwner)
{
    static_cast<platform::ui::Panel&>(control()).setFill(QColor(0xD0, 0xD0, 0xD0));
    control().setSize(4, 100);
}

ThumbObject::ThumbObject(Component* AOwner) : StyledControl(new platform::ui::Panel(nullptr), false, AOwner)
{
    static_cast<platform::ui::Panel&>(control()).setFill(QColor(0xA0, 0xA0, 0xA0));
    control().setSize(10, 10);
}

namespace {
// Progress in thousandths of the range, so that fractional limits survive.
QProgressBar* progressBar(const platform::ui::Control& c) { return static_cast<QProgressBar*>(c.widget()); }
// SetMax(2.5) stores 2500, and a Value of 1.25 is shown as 1250 and reads back 1.25; the scaled
// values must fit an int.
constexpr double kProgressScale = 1000.0;
} // namespace

ProgressBarObject::ProgressBarObject(Component* AOwner)
    : StyledControl(new platform::ui::ActivityIndicator(nullptr), false, AOwner)
{
    QProgressBar* b = progressBar(control());
    // The default range is 0 to 100 in script units.
    b->setRange(0, int(100 * kProgressScale));
    b->setValue(0);
    control().setSize(100, 20);
}
float ProgressBarObject::Min() const { return float(progressBar(control())->minimum() / kProgressScale); }
void ProgressBarObject::SetMin(float v) { progressBar(control())->setMinimum(int(std::lround(v * kProgressScale))); }
float ProgressBarObject::Max() const { return float(progressBar(control())->maximum() / kProgressScale); }
void ProgressBarObject::SetMax(float v) { progressBar(control())->setMaximum(int(std::lround(v * kProgressScale))); }
float ProgressBarObject::Value() const { return float(progressBar(control())->value() / kProgressScale); }
void ProgressBarObject::SetValue(float v)
{
    QProgressBar* b = progressBar(control());
    // A value outside the current range is clamped to it.
    b->setValue(std::clamp(int(std::lround(v * kProgressScale)), b->minimum(), b->maximum()));
}

// A status bar is a bottom-aligned container 22 high.
StatusBarObject::StatusBarObject(Component* AOwner) : StyledControl(new platform::ui::Panel(nullptr), true, AOwner)
{
    static_cast<platform::ui::Panel&>(control()).setFill(QColor(0xF0, 0xF0, 0xF0));
    control().setSize(200, 22);
    SetAlign(4);
}

AniIndicatorObject::AniIndicatorObject(Component* AOwner)
    : StyledControl(new platform::ui::ActivityIndicator(nullptr), false, AOwner)
{
    control().setSize(50, 50);
}

// The control owns the BitmapObject scripts read through Bitmap; it is lent here and taken back in
// the destructor.
ImageControlObject::ImageControlObject(Component* AOwner)
    : StyledControl(new platform::ui::Image(nullptr), false, AOwner), m_bitmap(std::make_unique<BitmapObject>())
{
    lendToScripts(m_bitmap.get());
}

ImageControlObject::~ImageControlObject() { takeBackFromScripts(m_bitmap.get()); }

// Copies the image of the bitmap passed instead of keeping that object; nil clears the picture.
// OnChange runs after each assignment, even one that changes nothing.
void ImageControlObject::SetBitmap(BitmapObject* b)
{
    m_bitmap->image = b ? b->image : QImage();
    static_cast<platform::ui::Image&>(control()).setPicture(m_bitmap->image);
    notify("OnChange");
}

PathLabelObject::PathLabelObject(Component* AOwner) : StyledControl(new platform::ui::PathShape(nullptr), false, AOwner) {}

// The text is kept for the getter; the shape draws the path parsed from it.
void PathLabelObject::SetData(const QString& d)
{
    m_data = d;
    shape().setPath(pathFromData(d));
}

CheckBoxObject::CheckBoxObject(Component* AOwner) : TextControl(new platform::ui::CheckBox(nullptr), false, AOwner)
{
    static_cast<platform::ui::CheckBox&>(control()).onChange = [this] { notify("OnChange"); };
}
QString CheckBoxObject::Text() const { return static_cast<platform::ui::CheckBox&>(control()).text(); }
void CheckBoxObject::SetText(const QString& t) { static_cast<platform::ui::CheckBox&>(control()).setText(t); }
bool CheckBoxObject::IsChecked() const { return static_cast<platform::ui::CheckBox&>(control()).isChecked(); }
void CheckBoxObject::SetIsChecked(bool v) { static_cast<platform::ui::CheckBox&>(control()).setChecked(v); }

GroupBoxObject::GroupBoxObject(Component* AOwner) : TextControl(new platform::ui::GroupBox(nullptr), true, AOwner) {}
QString GroupBoxObject::Text() const { return static_cast<platform::ui::GroupBox&>(control()).text(); }
void GroupBoxObject::SetText(const QString& t) { static_cast<platform::ui::GroupBox&>(control()).setText(t); }

PanelObject::PanelObject(Component* AOwner) : StyledControl(new platform::ui::Panel(nullptr), true, AOwner) {}

CustomEditObject::CustomEditObject(Component* AOwner) : StyledControl(new platform::ui::Edit(nullptr), false, AOwner)
{
    // The platform edit reports a single change, which is passed on as both events in this order.
    edit().onChange = [this] {
        notify("OnChange");
        notify("OnChangeTracking");
    };
    edit().onTyping = [this] { notify("OnTyping"); };
}

MemoObject::MemoObject(Component* AOwner) : ScrollBoxObject(new platform::ui::Memo(nullptr), false, AOwner)
{
    memo().onChange = [this] { notify("OnChange"); };
}

CustomTrackObject::CustomTrackObject(platform::ui::Slider::Kind kind, Component* owner)
    : StyledControl(new platform::ui::Slider(nullptr, kind), false, owner)
{
    // OnChange and OnTracking come from two separate slider callbacks.
    slider().onChange = [this] { notify("OnChange"); };
    slider().onTracking = [this] { notify("OnTracking"); };
}

CustomTrackObject::~CustomTrackObject() = default;

SwitchObject::SwitchObject(Component* AOwner) : StyledControl(new platform::ui::Switch(nullptr), false, AOwner)
{
    control().setSize(78, 27);
    // A switch tells its change as OnSwitch, and as the OnChange of every track.
    sw().onSwitch = [this] {
        notify("OnSwitch");
        notify("OnChange");
    };
}

ScrollBarObject::ScrollBarObject(platform::ui::Slider::Kind kind, Component* owner)
    : StyledControl(new platform::ui::Slider(nullptr, kind), false, owner)
{
    // A scroll bar starts with a maximum of 100.
    slider().setMax(100);
    slider().onChange = [this] { notify("OnChange"); };
}

SmallScrollBarObject::SmallScrollBarObject(Component* AOwner) : ScrollBarObject(platform::ui::Slider::Kind::ScrollBar, AOwner)
{
    control().setSize(100, 8);
}

ListControl::~ListControl() = default;

// nil clears the items, and assigning a list's own items back to it is skipped; anything else
// copies the lines.
void ListControl::SetItems(const Strings* source)
{
    if (!source)
        m_items.Clear();
    else if (source != &m_items)
        m_items.Assign(source);
}

// Rebuilds the widget from all lines and drops every item object; widget changes inside the
// Holding scope only mark a change, and tellHeldChange afterwards sends at most one OnChange.
void ListControl::resetItems()
{
    {
        const Holding holding(*this);
        m_itemObjects.clear();
        showLines(m_items.lines());
    }
    tellHeldChange();
}

// A line put in or taken out leaves every other line shown and every other item object as
// it is, the line chosen included: the control changes by that line, so a script filling
// or emptying a list line by line costs each line once.
void ListControl::lineAdded(int index)
{
    {
        const Holding holding(*this);
        // m_itemObjects grows lazily in item(), so it may be shorter than the list; a null slot is
        // inserted only where it already reaches, which keeps later item objects at their lines.
        showInsertedLine(index, m_items.Get(index));
        if (size_t(index) < m_itemObjects.size())
            m_itemObjects.insert(size_t(index), nullptr);
    }
    tellHeldChange();
}

void ListControl::lineRemoved(int index)
{
    {
        const Holding holding(*this);
        // Removing the slot of the removed line destroys that item object and shifts the later
        // ones back by one.
        showRemovedLine(index);
        if (size_t(index) < m_itemObjects.size())
            m_itemObjects.erase(size_t(index));
    }
    tellHeldChange();
}

void ListControl::lineReplaced(int index)
{
    {
        const Holding holding(*this);
        const QString line = m_items.Get(index);
        // An existing item object gets the new text, so a script holding it reads the replaced
        // line.
        showReplacedLine(index, line);
        if (size_t(index) < m_itemObjects.size())
            if (ListBoxItemObject* it = m_itemObjects[size_t(index)].get())
                it->m_text = line;
    }
    tellHeldChange();
}

// Called from the widget's change callback: while m_holding is set the change is only recorded,
// and tellHeldChange reports it later.
void ListControl::changed()
{
    if (m_holding)
        m_changeHeld = true;
    else
        notify("OnChange");
}

void ListControl::tellHeldChange()
{
    // Sends one OnChange for everything recorded during the hold, and only once no hold is active
    // any more.
    if (!m_changeHeld || m_holding)
        return;
    m_changeHeld = false;
    notify("OnChange");
}

// Returns the object for a line, made on the first request and lent to scripts; nullptr for an
// index outside the list. The text is refreshed on each call, so it always matches the line.
ListBoxItemObject* ListControl::item(int index)
{
    if (index < 0 || index >= m_items.Count())
        return nullptr;
    if (m_itemObjects.size() < size_t(m_items.Count()))
        m_itemObjects.resize(size_t(m_items.Count()));
    auto& slot = m_itemObjects[size_t(index)];
    if (!slot) {
        slot = std::make_unique<ListBoxItemObject>();
        // The item remembers its place in the container; indexOf turns that place back into a line
        // index after lines have been inserted or removed before it.
        slot->m_place = m_itemObjects.placeOf(size_t(index));
        lendToScripts(slot.get());
    }
    slot->m_text = m_items.Get(index);
    slot->m_list = this;
    return slot.get();
}

int ListControl::indexOf(const ListBoxItemObject* item) const
{
    // -1 for nil and for an item of another list.
    return item && item->m_list == this ? int(m_itemObjects.indexOf(item->m_place)) : -1;
}

// Keeps each item's place equal to the place given for its slot; empty slots are passed over.
void ItemPlaced::operator()(std::unique_ptr<ListBoxItemObject>& item, std::size_t place) const
{
    if (item)
        item->m_place = place;
}

ListBoxItemObject::~ListBoxItemObject() { takeBackFromScripts(this); }

int ListBoxItemObject::Index() const { return m_list ? m_list->indexOf(this) : -1; }

// The Strings holding the lines are lent to scripts, and the widget's own changes go through
// changed(), so they are held while lines are being shown.
ListBoxObject::ListBoxObject(Component* AOwner) : ListControl(new platform::ui::ListBox(nullptr), false, AOwner)
{
    lendToScripts(&items());
    list().onChange = [this] { changed(); };
}

// Rebuilds the whole widget list in the lines' order.
void ListBoxObject::showLines(const QStringList& lines)
{
    list().clear();
    for (const QString& l : lines)
        list().add(l);
}

void ListBoxObject::showInsertedLine(int index, const QString& line) { list().insert(index, line); }

void ListBoxObject::showRemovedLine(int index) { list().remove(index); }

void ListBoxObject::showReplacedLine(int index, const QString& line) { list().setItem(index, line); }

// Clears through the Strings, not the widget, so the widget follows the list the same way as for
// any other edit.
void ListBoxObject::clearLines() { items().Clear(); }

CustomComboBoxObject::CustomComboBoxObject(Component* AOwner) : ListControl(new platform::ui::ComboEdit(nullptr), false, AOwner)
{
    lendToScripts(&items());
    combo().onChange = [this] { changed(); };
    combo().onDropDown = [this] { notify("OnDropDown"); };
    combo().onCloseUp = [this] { notify("OnCloseUp"); };
}

void CustomComboBoxObject::showLines(const QStringList& lines) { combo().setItems(lines); }

void CustomComboBoxObject::showInsertedLine(int index, const QString& line) { combo().insertItem(index, line); }

void CustomComboBoxObject::showRemovedLine(int index) { combo().removeItem(index); }

void CustomComboBoxObject::showReplacedLine(int index, const QString& line) { combo().setItem(index, line); }

void CustomComboBoxObject::clearLines() { items().Clear(); }

// ------------------------------------------------------------------ forms

namespace {

// The spec every script window starts from: 400 by 300, sizeable, at its designed place.
platform::ui::FormSpec scriptFormSpec()
{
    platform::ui::FormSpec spec;
    spec.name = QStringLiteral("ScriptForm");
    spec.clientWidth = 400;
    spec.clientHeight = 300;
    spec.border = platform::ui::Border::Sizeable;
    spec.placement = platform::ui::Placement::Designed;
    return spec;
}

} // namespace

// The top-level window of a script form, owned by the FormObject. Its callbacks and overrides turn
// window events into the form's script events.
class ScriptWindow : public platform::ui::Form {
public:
    explicit ScriptWindow(FormObject* owner) : platform::ui::Form(nullptr, scriptFormSpec(), {}), m_owner(owner)
    {
        // The first show runs OnCreate before OnShow; createOnce keeps later shows from running it
        // again.
        onShow = [this] {
            m_owner->createOnce();
            m_owner->notifyEvent("OnShow");
        };
        onActivate = [this] { m_owner->notifyEvent("OnActivate"); };
        onDeactivate = [this] { m_owner->notifyEvent("OnDeactivate"); };
        onHide = [this] { m_owner->notifyEvent("OnHide"); };
        // With no handler, the platform's action stands. A handler sees None as 0, Free as 2 and
        // anything else as 1; back out, 0 keeps the window open, 2 hides it and frees the script
        // object later, and any other value, 3 included, hides it.
        onClose = [this](platform::ui::CloseAction& action) {
            auto* e = m_owner->bound<TfsCloseEvent>("OnClose");
            if (!e)
                return;
            int a = action == platform::ui::CloseAction::None ? 0 : action == platform::ui::CloseAction::Free ? 2 : 1;
            e->DoEvent(m_owner, a);
            if (a == 0) {
                action = platform::ui::CloseAction::None;
            } else if (a == 2) {
                // The window belongs to the script object: freeing means freeing that.
                action = platform::ui::CloseAction::Hide;
                FmxObject::freeLater(m_owner);
            } else {
                action = platform::ui::CloseAction::Hide;
            }
        };
        // created() is called once all the callbacks above are in place.
        created();
    }

protected:
    // Asks OnCloseQuery before every close. A refused close is ignored and, inside a modal loop,
    // the modal result is reset to mrNone.
    void closeEvent(QCloseEvent* e) override
    {
        bool can = true;
        try {
            can = m_owner->CloseQuery();
        } catch (...) {
            // The handler that was to say whether the window may close said nothing: what
            // it guards (a text not saved yet) stays on screen.
            can = false;
            platform::ui::reportCurrentException();
        }
        if (!can) {
            e->ignore();
            if (inModal())
                setModalResult(platform::ui::mrNone);
            return;
        }
        platform::ui::Form::closeEvent(e);
    }
    // The base class paints first and the script's OnPaint draws over it; an exception is reported
    // later instead of escaping from a Qt event handler.
    void paintEvent(QPaintEvent* e) override
    {
        platform::ui::Form::paintEvent(e);
        QPainter p(this);
        try {
            m_owner->paint(p, QRectF(rect()));
        } catch (...) {
            platform::ui::reportCurrentExceptionLater();
        }
    }
    // The base resize runs first; OnResize is then passed to platform::ui::fire rather than called
    // here.
    void resizeEvent(QResizeEvent* e) override
    {
        platform::ui::Form::resizeEvent(e);
        platform::ui::fire(std::function<void()>([this] { m_owner->notifyEvent("OnResize"); }));
    }

private:
    FormObject* m_owner;
};

// Each form makes its own ScriptWindow, which keeps a pointer back to this object.
FormObject::FormObject(Component* AOwner) : FmxObject(AOwner), m_window(std::make_unique<ScriptWindow>(this)) {}

// The order matters: a modal loop is ended, animations stop, OnDestroy runs with any error
// reported, owned controls go before the window they lie on, the remaining children are detached,
// and the window goes last.
FormObject::~FormObject()
{
    // A modal loop showing the window ends before the window goes.
    if (m_window->inModal())
        m_window->hide();
    stopAnimations();
    try {
        notifyEvent("OnDestroy");
    } catch (...) {
        platform::ui::reportCurrentException();
    }
    // Controls go before the window they lie on.
    while (ComponentCount() > 0)
        delete Components().back();
    for (FmxObject* child : std::vector<FmxObject*>(children()))
        child->SetParent(nullptr);
    m_window.reset();
}

// A form that is freed later disappears at once: hiding it ends a modal loop that shows it.
void FormObject::freeingLater()
{
    // Gone for the user at once; a modal loop showing it ends.
    m_window->hide();
}

void FormObject::createOnce()
{
    // The flag is set before the handler runs, so a handler that shows the form again, or throws,
    // does not run OnCreate a second time.
    if (m_createdRun)
        return;
    m_createdRun = true;
    notifyEvent("OnCreate");
}

void FormObject::notifyEvent(const char* event)
{
    // Only a notify adapter is called; a different adapter under this name is ignored.
    if (auto* e = bound<TfsNotifyEvent>(event))
        e->DoEvent(this);
}

platform::ui::Form& FormObject::window() const { return *m_window; }

void FormObject::SetName(const QString& NewName)
{
    FmxObject::SetName(NewName);
    // An empty name gives the window the object name "ScriptForm", as in its spec.
    m_window->setObjectName(NewName.isEmpty() ? QStringLiteral("ScriptForm") : NewName);
}
QWidget* FormObject::container() const { return m_window.get(); }
QString FormObject::Caption() const { return m_window->caption(); }
void FormObject::SetCaption(const QString& v) { m_window->setCaption(v); }
int FormObject::Left() const { return m_window->x(); }
void FormObject::SetLeft(int v) { m_window->move(v, m_window->y()); }
int FormObject::Top() const { return m_window->y(); }
void FormObject::SetTop(int v) { m_window->move(m_window->x(), v); }
int FormObject::Width() const { return m_window->width(); }
// A negative width becomes 0; the held resizes are delivered, so aligned children of a hidden form
// are laid out now.
void FormObject::SetWidth(int v)
{
    m_window->resize(std::max(0, v), m_window->height());
    ControlObject::deliverHeldResizes(m_window.get());
}
int FormObject::Height() const { return m_window->height(); }
void FormObject::SetHeight(int v)
{
    m_window->resize(m_window->width(), std::max(0, v));
    ControlObject::deliverHeldResizes(m_window.get());
}
int FormObject::ModalResult() const { return m_window->modalResult(); }
void FormObject::SetModalResult(int v) { m_window->setModalResult(v); }

// True without a handler; otherwise the handler's answer.
bool FormObject::CloseQuery()
{
    bool can = true;
    if (auto* e = bound<TfsCloseQueryEvent>("OnCloseQuery"))
        e->DoEvent(this, can);
    return can;
}

// Like ControlObject::paint, but with a try block in place of a guard, and m_canvas goes back to
// nullptr afterwards instead of to an earlier canvas.
void FormObject::paint(QPainter& painter, const QRectF& rect)
{
    auto* e = bound<TfsOnPaintEvent>("OnPaint");
    if (!e)
        return;
    Canvas canvas(&painter);
    CanvasObject co(&canvas);
    lendToScripts(&co);
    m_canvas = &co;
    try {
        e->DoEvent(this, &co, rect);
    } catch (...) {
        m_canvas = nullptr;
        takeBackFromScripts(&co);
        throw;
    }
    m_canvas = nullptr;
    takeBackFromScripts(&co);
}

// ------------------------------------------------------------------ the module

namespace forms {

namespace {

// Each call makes a new script rect or point object for the script to receive.
Value rectValue(const QRectF& r) { return objectValue(new TfsRectF(r)); }
Value pointValue(const QPointF& p) { return objectValue(new TfsPointF(p)); }

// The rectangle in the coordinates of the top-level window: a control at (10, 20) inside a panel
// at (5, 5) gets origin (15, 25). Without a widget the rectangle is empty.
QRectF absoluteRect(ControlObject& c)
{
    QWidget* w = c.control().widget();
    if (!w)
        return QRectF();
    const QPoint origin = w->mapTo(w->window(), QPoint(0, 0));
    return QRectF(origin, QSizeF(w->size()));
}

} // namespace

namespace {

// The members of list boxes that work on their items; false for any other name.
bool listMember(ListControl& l, const QString& m, TfsMethodHelper* c, Value& result)
{
    Strings& items = l.items();
    // -1 unless the argument is an item of this list, so items of another list do nothing.
    const auto indexOf = [&](int arg) {
        auto* item = argAs<ListBoxItemObject>(c, arg);
        return item && item->list() == &l ? item->Index() : -1;
    };
    const auto textOf = [&](int arg) {
        auto* item = argAs<ListBoxItemObject>(c, arg);
        return item ? item->Text() : QString();
    };
    // l.item returns nullptr out of range, so the script receives nil.
    if (is(m, "ITEMBYINDEX")) {
        result = objectValue(l.item(argInt(c, 0)));
    } else if (is(m, "ITEMBYPOINT")) {
        auto* box = dynamic_cast<ListBoxObject*>(&l);
        platform::ui::LineListView* lw = box ? box->list().listWidget() : nullptr;
        const QPoint at = lw ? lw->viewport()->mapFrom(lw, QPoint(int(argFloat(c, 0)), int(argFloat(c, 1)))) : QPoint();
        const QModelIndex hit = lw ? lw->itemAt(at) : QModelIndex();
        result = objectValue(hit.isValid() ? l.item(hit.row()) : nullptr);
    } else if (is(m, "SELECTALL") || is(m, "SELECTRANGE")) {
        // One line is selected at a time: the range ends on its last item.
        const int last = is(m, "SELECTALL") ? items.Count() - 1 : indexOf(1);
        // On an empty list SELECTALL gets -1 and leaves the selection alone.
        if (last >= 0)
            l.SetItemIndex(last);
    } else if (is(m, "CLEARSELECTION")) {
        l.SetItemIndex(-1);
    } else if (is(m, "EXCHANGE")) {
        const int a = indexOf(0), b = indexOf(1);
        if (a >= 0 && b >= 0 && a != b) {
            const QString ta = items.Get(a), tb = items.Get(b);
            items.Put(a, tb);
            items.Put(b, ta);
        }
    } else if (is(m, "DRAGCHANGE")) {
        // The dragged line takes the place of the one it was dropped on.
        const int from = indexOf(0), to = indexOf(1);
        // The result tells the script whether anything moved; equal or foreign items move nothing.
        const bool moves = from >= 0 && to >= 0 && from != to;
        if (moves)
            items.Move(from, to);
        result = Value(moves);
    } else if (is(m, "ADDOBJECT")) {
        if (argAs<ListBoxItemObject>(c, 0))
            items.Add(textOf(0));
    } else if (is(m, "INSERTOBJECT")) {
        // The insert index is clamped to between 0 and Count, so an index past the end appends.
        if (argAs<ListBoxItemObject>(c, 1))
            items.Insert(std::clamp(argInt(c, 0), 0, items.Count()), textOf(1));
    } else if (is(m, "REMOVEOBJECT")) {
        // Only an item of this list is removed, by deleting its line.
        if (const int i = indexOf(0); i >= 0)
            items.Delete(i);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Registers everything scripts can see here: constants, types, enums, the classes with their
// members, and the Application object; each method, getter and setter is routed to the
// InvokeMethod, ReadProperty and WriteProperty below.
TFunctions::TFunctions(TfsScript* AScript) : BridgeModule(AScript)
{
    TfsScript* s = AScript;
    const TfsCallMethodNewEvent call = callback();
    const TfsGetValueEvent get = getter();
    const TfsSetValueEvent set = setter();
    const QString integer = QStringLiteral("Integer");
    const std::pair<const char*, int> constants[] = {
        {"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}, {"mrAbort", 3}, {"mrRetry", 4}, {"mrIgnore", 5},
        {"mrYes", 6}, {"mrNo", 7}, {"mrAll", 12}, {"mrNoToAll", 13}, {"mrYesToAll", 14},
        {"crDefault", 0}, {"crNone", -1}, {"crArrow", -2}, {"crCross", -3}, {"crIBeam", -4}, {"crSize", -22},
        {"crSizeNESW", -6}, {"crSizeNS", -7}, {"crSizeNWSE", -8}, {"crSizeWE", -9}, {"crUpArrow", -10},
        {"crHourGlass", -11}, {"crDrag", -12}, {"crNoDrop", -13}, {"crHSplit", -14}, {"crVSplit", -15},
        {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18}, {"crAppStart", -19}, {"crHelp", -20},
        {"crHandPoint", -21}, {"crSizeAll", -22},
        {"bsNone", 0}, {"bsSingle", 1}, {"bsSizeable", 2}, {"bsToolWindow", 3}, {"bsSizeToolWin", 4},
        {"VK_RBUTTON", 2}, {"VKCANCEL", 3}, {"VKMBUTTON", 4}, {"VKBACK", 8}, {"VKTAB", 9}, {"VKRETURN", 13},
        {"VKSHIFT", 16}, {"VKCONTROL", 17}, {"VKMENU", 18}, {"VKPAUSE", 19}, {"VKCAPITAL", 20},
        {"VKESCAPE", 27}, {"VKSPACE", 32}, {"VKPRIOR", 33}, {"VKNEXT", 34}, {"VKEND", 35}, {"VKHOME", 36},
        {"VKLEFT", 37}, {"VKUP", 38}, {"VKRIGHT", 39}, {"VKDOWN", 40}, {"VKINSERT", 45}, {"VKDELETE", 46},
        {"VKHELP", 47}, {"VKLWIN", 91}, {"VKRWIN", 92}, {"VKAPPS", 93}, {"VKMULTIPLY", 106}, {"VKADD", 107},
        {"VKSEPARATOR", 108}, {"VKSUBTRACT", 109}, {"VKDECIMAL", 110}, {"VKDIVIDE", 111},
        {"VKNUMLOCK", 144}, {"VKSCROLL", 145},
    };
    // Each name in the table becomes an Integer constant with the value beside it.
    for (const auto& [name, value] : constants)
        s->AddConst(QString::fromLatin1(name), integer, Value(value));
    // Keypad keys 0 to 9 get 96 to 105 and function keys F1 to F12 get 112 to 123.
    for (int i = 0; i <= 9; ++i)
        s->AddConst(QStringLiteral("VKNUMPAD%1").arg(i), integer, Value(96 + i));
    for (int i = 1; i <= 12; ++i)
        s->AddConst(QStringLiteral("VKF%1").arg(i), integer, Value(111 + i));
    s->AddType(QStringLiteral("TFormBorderStyle"), fvtInt);
    s->AddType(QStringLiteral("TBorderStyle"), fvtInt);
    s->AddType(QStringLiteral("TModalResult"), fvtInt);
    s->AddEnumSet(QStringLiteral("TShiftState"),
                  QStringLiteral("ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand"));
    const std::pair<const char*, const char*> enums[] = {
        {"TAniIndicatorStyle", "aiLinear, aiCircular"},
        {"TMouseButton", "mbLeft, mbRight, mbMiddle"},
        {"TBevelCut", "bvNone, bvLowered, bvRaised, bvSpace"},
        {"TTextLayout", "tlTop, tlCenter, tlBottom"},
        {"TEditCharCase", "ecNormal, ecUpperCase, ecLowerCase"},
        {"TScrollStyle", "ssNone, ssHorizontal, ssVertical, ssBoth"},
        {"TComboBoxStyle", "csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable"},
        {"TCheckBoxState", "cbUnchecked, cbChecked, cbGrayed"},
        {"TListBoxStyle", "lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable"},
        {"TWindowState", "wsNormal, wsMinimized, wsMaximized"},
        {"TFormStyle", "fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop"},
        {"TFormPosition", "poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter"},
        {"TCloseAction", "caNone, caHide, caFree, caMinimize"},
        // Dragging as the controls' DragMode takes it.
        {"TDragMode", "dmManual, dmAutomatic"},
    };
    // The six names a control's Align shares with the layout enumeration carry the
    // layout's values, so that "Align := alClient" fills the parent.
    s->AddType(QStringLiteral("TAlign"), fvtInt);
    // These are separate constants of TAlign, not an enum, so that each name carries the value
    // alignChildren reads, not its position in a list.
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, int>>{
             {"alNone", 0}, {"alTop", 1}, {"alBottom", 4}, {"alLeft", 2}, {"alRight", 3}, {"alClient", 9}})
        s->AddConst(QString::fromLatin1(name), integer, Value(value));
    // TAnchors and TBorderIcons are added just before TFormStyle and TFormPosition respectively;
    // the other names go in table order.
    for (const auto& [type, names] : enums) {
        if (QByteArray(type) == "TFormStyle")
            s->AddEnumSet(QStringLiteral("TAnchors"), QStringLiteral("akLeft, akTop, akRight, akBottom"));
        if (QByteArray(type) == "TFormPosition")
            s->AddEnumSet(QStringLiteral("TBorderIcons"), QStringLiteral("biSystemMenu, biMinimize, biMaximize, biHelp"));
        s->AddEnum(QString::fromLatin1(type), QString::fromLatin1(names));
    }

    // Drag handlers read what a drag carries through its published properties.
    s->AddClass(&TfsDragObject::staticClassInfo(), QStringLiteral("TPersistent"));
    // The constructor, the methods and the get/set properties of TControl apply to every control
    // class registered below with it as an ancestor.
    if (auto* c = s->AddClass(&ControlObject::staticClassInfo(), QStringLiteral("TFmxObject"))) {
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), call);
        for (const char* m : {
                 "procedure SetBounds(X: Single; Y: Single; AWidth: Single; AHeight: Single)",
                 "function AbsoluteToLocal(P: TfsPointF): TfsPointF",
                 "function LocalToAbsolute(P: TfsPointF): TfsPointF",
                 "function AbsoluteToLocalVector(P: TfsVector): TfsVector",
                 "function LocalToAbsoluteVector(P: TfsVector): TfsVector",
                 "function PointInObject(X: Single; Y: Single): Boolean",
                 "procedure BeginUpdate()", "procedure EndUpdate()", "procedure UpdateEffects()",
                 "procedure SetFocus()",
                 "procedure PaintTo(ACanvas: TCanvas; ARect: TFsRectF; AParent: TFmxObject)",
                 "procedure Repaint()", "procedure InvalidateRect(ARect: TfsRectF)", "procedure Lock()",
             })
            c->AddMethod(QString::fromLatin1(m), call);
        for (const char* p : {"AbsoluteRect", "LocalRect", "ParentedRect", "ClipRect", "ChildrenRect", "UpdateRect"})
            c->AddProperty(QString::fromLatin1(p), QStringLiteral("TfsRectF"), get);
        for (const char* p : {"AbsoluteMatrix", "InvertAbsoluteMatrix"})
            c->AddProperty(QString::fromLatin1(p), QStringLiteral("TfsMatrix"), get);
        c->AddProperty(QStringLiteral("AbsoluteScale"), QStringLiteral("TfsPointF"), get);
        for (const char* p : {"HasEffect", "HasDisablePaintEffect", "HasAfterPaintEffect", "InPaintTo"})
            c->AddProperty(QString::fromLatin1(p), QStringLiteral("Boolean"), get);
        for (const char* p : {"AutoCapture", "DisableFocusEffect"})
            c->AddProperty(QString::fromLatin1(p), QStringLiteral("Boolean"), get, set);
        for (const char* p : {"AbsoluteWidth", "AbsoluteHeight", "AbsoluteOpacity"})
            c->AddProperty(QString::fromLatin1(p), QStringLiteral("Single"), get);
        for (const char* p : {"AbsoluteEnabled", "ParentedVisible"})
            c->AddProperty(QString::fromLatin1(p), QStringLiteral("Boolean"), get);
        c->AddProperty(QStringLiteral("CanFocus"), QStringLiteral("Boolean"), get, set);
        c->AddProperty(QStringLiteral("TabOrder"), integer, get, set);
        c->AddProperty(QStringLiteral("BoundsRect"), QStringLiteral("TfsRectF"), get, set);
        c->AddProperty(QStringLiteral("Canvas"), QStringLiteral("TCanvas"), get);
        // Each event name is paired with the adapter class its handler is wrapped in. The
        // constructor looks up the same type by the same name, and a different type here would
        // make bound() return nullptr, so the handler would never run.
        const std::pair<const char*, TfsEventClass> events[] = {
            {"OnKeyDown", &makeEvent<TfsKeyEvent>},     {"OnKeyUp", &makeEvent<TfsKeyEvent>},
            {"OnClick", &makeEvent<TfsNotifyEvent>},    {"OnDblClick", &makeEvent<TfsNotifyEvent>},
            {"OnCanFocus", &makeEvent<TfsCanFocusEvent>}, {"OnEnter", &makeEvent<TfsNotifyEvent>},
            {"OnExit", &makeEvent<TfsNotifyEvent>},     {"OnMouseDown", &makeEvent<TfsMouseEvent>},
            {"OnMouseMove", &makeEvent<TfsMouseMoveEvent>}, {"OnMouseUp", &makeEvent<TfsMouseEvent>},
            {"OnDragEnter", &makeEvent<TfsDragDropEvent>}, {"OnDragLeave", &makeEvent<TfsNotifyEvent>},
            {"OnDragOver", &makeEvent<TfsDragOverEvent>}, {"OnDragDrop", &makeEvent<TfsDragDropEvent>},
            {"OnDragEnd", &makeEvent<TfsNotifyEvent>},  {"OnMouseWheel", &makeEvent<TfsMouseWheelEvent>},
            {"OnMouseEnter", &makeEvent<TfsNotifyEvent>}, {"OnMouseLeave", &makeEvent<TfsNotifyEvent>},
            {"OnPainting", &makeEvent<TfsOnPaintEvent>}, {"OnPaint", &makeEvent<TfsOnPaintEvent>},
            {"OnResize", &makeEvent<TfsNotifyEvent>},   {"OnApplyStyleLookup", &makeEvent<TfsNotifyEvent>},
        };
        // Events are added in table order under each name.
        for (const auto& [name, cls] : events)
            c->AddEvent(QString::fromLatin1(name), cls);
    }
    if (auto* c = s->AddClass(&StyledControl::staticClassInfo(), QStringLiteral("TControl"))) {
        c->AddMethod(QStringLiteral("function FindStyleResource(AStyleLookup: string): TFmxObject"), call);
        c->AddMethod(QStringLiteral("procedure ApplyStyleLookup()"), call);
        c->AddMethod(QStringLiteral("procedure UpdateStyle()"), call);
        c->AddProperty(QStringLiteral("StyleLookup"), QStringLiteral("String"), get, set);
    }
    s->AddClass(&PositionObject::staticClassInfo(), QStringLiteral("TPersistent"));
    s->AddClass(&TextControl::staticClassInfo(), QStringLiteral("TStyledControl"));
    s->AddClass(&PanelObject::staticClassInfo(), QStringLiteral("TStyledControl"));
    s->AddClass(&CalloutPanelObject::staticClassInfo(), QStringLiteral("TPanel"));
    s->AddClass(&LabelObject::staticClassInfo(), QStringLiteral("TTextControl"));
    s->AddClass(&CustomButtonObject::staticClassInfo(), QStringLiteral("TTextControl"));
    s->AddClass(&ButtonObject::staticClassInfo(), QStringLiteral("TCustomButton"));
    s->AddClass(&SpeedButtonObject::staticClassInfo(), QStringLiteral("TCustomButton"));
    if (auto* c = s->AddClass(&CheckBoxObject::staticClassInfo(), QStringLiteral("TTextControl")))
        c->AddEvent(QStringLiteral("OnChange"), &makeEvent<TfsNotifyEvent>);
    if (auto* c = s->AddClass(&RadioButtonObject::staticClassInfo(), QStringLiteral("TTextControl")))
        c->AddEvent(QStringLiteral("OnChange"), &makeEvent<TfsNotifyEvent>);
    s->AddClass(&GroupBoxObject::staticClassInfo(), QStringLiteral("TTextControl"));
    // Adds notify-event handlers under each name given.
    const auto notifyEvents = [](TfsClassVariable* c, std::initializer_list<const char*> names) {
        for (const char* e : names)
            c->AddEvent(QString::fromLatin1(e), &makeEvent<TfsNotifyEvent>);
    };
    if (auto* c = s->AddClass(&CustomTrackObject::staticClassInfo(), QStringLiteral("TStyledControl")))
        notifyEvents(c, {"OnChange", "OnTracking"});
    s->AddClass(&TrackObject::staticClassInfo(), QStringLiteral("TCustomTrack"));
    s->AddClass(&TrackBarObject::staticClassInfo(), QStringLiteral("TCustomTrack"));
    s->AddClass(&BitmapTrackBarObject::staticClassInfo(), QStringLiteral("TTrackBar"));
    if (auto* c = s->AddClass(&SwitchObject::staticClassInfo(), QStringLiteral("TCustomTrack")))
        notifyEvents(c, {"OnSwitch"});
    if (auto* c = s->AddClass(&ScrollBarObject::staticClassInfo(), QStringLiteral("TStyledControl")))
        notifyEvents(c, {"OnChange"});
    s->AddClass(&SmallScrollBarObject::staticClassInfo(), QStringLiteral("TScrollBar"));
    // The arc dial names TStyledControl as its ancestor here, not TScrollBar, so it gets its
    // OnChange registered on its own.
    if (auto* c = s->AddClass(&ArcDialObject::staticClassInfo(), QStringLiteral("TStyledControl")))
        notifyEvents(c, {"OnChange"});
    for (const platform::rtti::ClassInfo* bar : {&StatusBarObject::staticClassInfo(), &ToolBarObject::staticClassInfo(),
                                       &SizeGripObject::staticClassInfo(), &SplitterObject::staticClassInfo(),
                                       &ProgressBarObject::staticClassInfo(), &ThumbObject::staticClassInfo()})
        s->AddClass(bar, QStringLiteral("TStyledControl"));
    s->AddClass(&AniIndicatorObject::staticClassInfo(), QStringLiteral("TStyledControl"));
    s->AddClass(&ExpanderButtonObject::staticClassInfo(), QStringLiteral("TCustomButton"));
    if (auto* c = s->AddClass(&ExpanderObject::staticClassInfo(), QStringLiteral("TTextControl")))
        notifyEvents(c, {"OnCheckChange"});
    if (auto* c = s->AddClass(&ImageControlObject::staticClassInfo(), QStringLiteral("TStyledControl")))
        notifyEvents(c, {"OnChange"});
    s->AddClass(&PathLabelObject::staticClassInfo(), QStringLiteral("TStyledControl"));
    if (auto* c = s->AddClass(&CustomEditObject::staticClassInfo(), QStringLiteral("TStyledControl"))) {
        for (const char* m : {"procedure ClearSelection()", "procedure CopyToClipboard()", "procedure CutToClipboard()",
                              "procedure PasteFromClipboard()", "procedure SelectAll()",
                              "function GetCharX(a: Integer): Single", "function ContentRect(): TfsRectF"})
            c->AddMethod(QString::fromLatin1(m), call);
        c->AddProperty(QStringLiteral("SelectionFill"), QStringLiteral("TBrush"), get);
        for (const char* p : {"CaretPosition", "SelStart", "SelLength", "MaxLength"})
            c->AddProperty(QString::fromLatin1(p), integer, get, set);
        c->AddProperty(QStringLiteral("SelText"), QStringLiteral("string"), get);
        c->AddProperty(QStringLiteral("FilterChar"), QStringLiteral("string"), get, set);
        c->AddProperty(QStringLiteral("Typing"), QStringLiteral("Boolean"), get, set);
        for (const char* e : {"OnChange", "OnChangeTracking", "OnTyping"})
            c->AddEvent(QString::fromLatin1(e), &makeEvent<TfsNotifyEvent>);
    }
    // Memos and list boxes name a scrolling control as their ancestor; it is a control
    // like the others, so they offer the members and events of every control.
    s->AddClass(&ScrollBoxObject::staticClassInfo(), QStringLiteral("TStyledControl"));
    if (auto* c = s->AddClass(&MemoObject::staticClassInfo(), QStringLiteral("TScrollBox"))) {
        for (const char* m : {"procedure CopyToClipboard()", "procedure PasteFromClipboard()",
                              "procedure CutToClipboard()", "procedure ClearSelection()", "procedure SelectAll()",
                              "procedure GoToTextEnd()", "procedure GoToTextBegin()", "procedure GotoLineEnd()",
                              "procedure GoToLineBegin()", "procedure UnDo()"})
            c->AddMethod(QString::fromLatin1(m), call);
        c->AddProperty(QStringLiteral("SelStart"), integer, get, set);
        c->AddProperty(QStringLiteral("SelLength"), integer, get, set);
        c->AddProperty(QStringLiteral("SelText"), QStringLiteral("string"), get);
        // The memo needs its own constructor and Parent property; InvokeMethod and WriteProperty
        // serve them under the memo's class.
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), call);
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TFmxObject"), get, set);
        c->AddEvent(QStringLiteral("OnChange"), &makeEvent<TfsNotifyEvent>);
    }
    // Data and Index are not published in the item's class info; these routes add them, and
    // ReadProperty and WriteProperty serve them.
    if (auto* c = s->AddClass(&ListBoxItemObject::staticClassInfo(), QStringLiteral("TTextControl"))) {
        c->AddProperty(QStringLiteral("Data"), QStringLiteral("TObject"), get, set);
        c->AddProperty(QStringLiteral("Index"), integer, get, set);
    }
    // The members shared by list boxes and combos; the indexed ListItems read reaches InvokeMethod
    // as LISTITEMS.GET.
    const auto listMembers = [&](TfsClassVariable* c) {
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), call);
        c->AddMethod(QStringLiteral("procedure Clear()"), call);
        c->AddIndexProperty(QStringLiteral("ListItems"), integer, QStringLiteral("TListBoxItem"), call, true);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        c->AddProperty(QStringLiteral("Selected"), QStringLiteral("TListBoxItem"), get);
        c->AddProperty(QStringLiteral("Items"), QStringLiteral("TStrings"), get, set);
        c->AddProperty(QStringLiteral("ItemIndex"), integer, get, set);
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TFmxObject"), get, set);
        c->AddEvent(QStringLiteral("OnChange"), &makeEvent<TfsNotifyEvent>);
    };
    // TCustomListBox also gets the item methods that listMember handles.
    if (auto* c = s->AddClass(&ListControl::staticClassInfo(), QStringLiteral("TScrollBox"))) {
        listMembers(c);
        for (const char* m : {
                 "function DragChange(SourceItem: TListBoxItem; DestItem: TListBoxItem): Boolean",
                 "procedure SelectAll()", "procedure ClearSelection()",
                 "procedure SelectRange(Item1: TListBoxItem; Item2: TListBoxItem)",
                 "function ItemByPoint(X: Single; Y: Single): TListBoxItem",
                 "function ItemByIndex(Idx: Integer): TListBoxItem",
                 "procedure Exchange(Item1: TListBoxItem; Item2: TListBoxItem)",
                 // A list's items are not framework objects here: these take its items.
                 "procedure AddObject(AObject: TListBoxItem)", "procedure InsertObject(Index: Integer; AObject: TListBoxItem)",
                 "procedure RemoveObject(AObject: TListBoxItem)",
             })
            c->AddMethod(QString::fromLatin1(m), call);
    }
    s->AddClass(&ListBoxObject::staticClassInfo(), QStringLiteral("TCustomListBox"));
    s->AddClass(&EditObject::staticClassInfo(), QStringLiteral("TCustomEdit"));
    // The combo names TStyledControl as its ancestor and gets the shared list members plus
    // DropDown and its own two events.
    if (auto* c = s->AddClass(&CustomComboBoxObject::staticClassInfo(), QStringLiteral("TStyledControl"))) {
        listMembers(c);
        c->AddMethod(QStringLiteral("procedure DropDown"), call);
        c->AddEvent(QStringLiteral("OnDropDown"), &makeEvent<TfsNotifyEvent>);
        c->AddEvent(QStringLiteral("OnCloseUp"), &makeEvent<TfsNotifyEvent>);
    }
    // CreateNew is the form's constructor; the methods forward to the ScriptWindow.
    if (auto* c = s->AddClass(&FormObject::staticClassInfo(), QStringLiteral("TFmxObject"))) {
        c->AddConstructor(QStringLiteral("constructor CreateNew(AOwner: TComponent; Dummy: Integer = 0)"), call);
        for (const char* m : {
                 "procedure SetBounds(ALeft: Integer; ATop: Integer; AWidth: Integer; AHeight: Integer)",
                 "function ClientToScreen(Point: TfsPointF): TfsPointF",
                 "function ScreenToClient(Point: TfsPointF): TfsPointF", "function CloseQuery(): Boolean",
                 "function ClientRect(): TfsRectF", "procedure Release()", "procedure Close()", "procedure Show()",
                 "procedure Hide()", "function ShowModal(): TModalResult", "procedure CloseModal()",
                 "procedure Invalidate()", "procedure BeginUpdate()", "procedure EndUpdate()",
             })
            c->AddMethod(QString::fromLatin1(m), call);
    }
    // The form events are registered on TCustomForm, while their properties were published on
    // TCommonCustomForm.
    if (auto* c = s->AddClass(&CustomForm::staticClassInfo(), QStringLiteral("TCommonCustomForm"))) {
        c->AddEvent(QStringLiteral("OnActivate"), &makeEvent<TfsNotifyEvent>);
        c->AddEvent(QStringLiteral("OnClose"), &makeEvent<TfsCloseEvent>);
        c->AddEvent(QStringLiteral("OnCloseQuery"), &makeEvent<TfsCloseQueryEvent>);
        c->AddEvent(QStringLiteral("OnCreate"), &makeEvent<TfsNotifyEvent>);
        c->AddEvent(QStringLiteral("OnDestroy"), &makeEvent<TfsNotifyEvent>);
        c->AddEvent(QStringLiteral("OnDeactivate"), &makeEvent<TfsNotifyEvent>);
        c->AddEvent(QStringLiteral("OnHide"), &makeEvent<TfsNotifyEvent>);
        c->AddEvent(QStringLiteral("OnPaint"), &makeEvent<TfsOnPaintEvent>);
        c->AddEvent(QStringLiteral("OnShow"), &makeEvent<TfsNotifyEvent>);
        c->AddEvent(QStringLiteral("OnResize"), &makeEvent<TfsNotifyEvent>);
        c->AddProperty(QStringLiteral("Canvas"), QStringLiteral("TCanvas"), get);
        c->AddProperty(QStringLiteral("ModalResult"), integer, get, set);
    }
    s->AddClass(&TFormObject::staticClassInfo(), QStringLiteral("TCustomForm"));
    s->AddClass(&ComboBoxObject::staticClassInfo(), QStringLiteral("TCustomComboBox"));
    s->AddClass(&DataModuleObject::staticClassInfo(), QStringLiteral("TComponent"));
    if (auto* c = s->AddClass(&ApplicationObject::staticClassInfo(), QStringLiteral("TComponent")))
        c->AddMethod(QStringLiteral("procedure ProcessMessages"), call);
    // The single application object is exposed to every script under the name Application.
    s->AddObject(QStringLiteral("Application"), &ApplicationObject::instance());
}

// ClassType is compared with the classes that registered members, so each branch serves the
// members added on that class; an unknown name returns 0.
Value TFunctions::InvokeMethod(TfsObject Instance, TfsClass ClassType, const QString& m, TfsMethodHelper* c)
{
    if (ClassType == &ControlObject::staticClassInfo() || ClassType == &MemoObject::staticClassInfo()
        || ClassType == &ListControl::staticClassInfo() || ClassType == &CustomComboBoxObject::staticClassInfo()) {
        auto& o = self<ControlObject>(Instance);
        Value result(0);
        // The instance already exists when this runs; Create only hands it to the owner passed in
        // and returns it.
        if (is(m, "CREATE")) {
            if (auto* owner = argAs<Component>(c, 0))
                owner->InsertComponent(&o);
            return objectValue(&o);
        }
        // The list members are tried first, so SelectAll and ClearSelection on a list reach
        // listMember and not the memo branch below.
        if (auto* list = dynamic_cast<ListControl*>(&o); list && listMember(*list, m, c, result))
            return result;
        if (is(m, "SETBOUNDS"))
            o.SetBounds(argInt(c, 0), argInt(c, 1), argInt(c, 2), argInt(c, 3));
        else if (is(m, "ABSOLUTETOLOCAL"))
            return pointValue(argAs<TfsPointF>(c, 0)->GetRect() - absoluteRect(o).topLeft());
        else if (is(m, "LOCALTOABSOLUTE"))
            return pointValue(argAs<TfsPointF>(c, 0)->GetRect() + absoluteRect(o).topLeft());
        else if (is(m, "ABSOLUTETOLOCALVECTOR") || is(m, "LOCALTOABSOLUTEVECTOR")) {
            // The offset counts as many times as the vector's W: points move, directions do not.
            FsVector v = argAs<TfsVector>(c, 0) ? argAs<TfsVector>(c, 0)->GetRect() : FsVector();
            // Going to local coordinates uses the negated origin. With origin (15, 25), a point
            // (1, 1) with W 1 becomes (16, 26), and a direction with W 0 stays (1, 1).
            const QPointF origin = absoluteRect(o).topLeft() * (is(m, "ABSOLUTETOLOCALVECTOR") ? -1.0 : 1.0);
            v.X += float(origin.x() * v.W);
            v.Y += float(origin.y() * v.W);
            return objectValue(new TfsVector(v));
        } else if (is(m, "POINTINOBJECT"))
            return Value(absoluteRect(o).contains(QPointF(argFloat(c, 0), argFloat(c, 1))));
        else if (is(m, "PAINTTO")) {
            auto* co = argAs<CanvasObject>(c, 0);
            QWidget* w = o.control().widget();
            QPainter* painter = co ? co->canvas().painter() : nullptr;
            // A widget with no width or height is skipped, which also keeps the scale from
            // dividing by zero.
            if (painter && w && w->width() > 0 && w->height() > 0) {
                const QRectF r = argAs<TfsRectF>(c, 1) ? argAs<TfsRectF>(c, 1)->GetRect() : QRectF(w->rect());
                painter->save();
                painter->translate(r.topLeft());
                painter->scale(r.width() / w->width(), r.height() / w->height());
                // InPaintTo reads true while the widget renders.
                o.inPaintTo = true;
                w->render(painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
                o.inPaintTo = false;
                painter->restore();
            }
        } else if (is(m, "INVALIDATERECT")) {
            if (QWidget* w = o.control().widget(); w && argAs<TfsRectF>(c, 0))
                w->update(argAs<TfsRectF>(c, 0)->GetRect().toAlignedRect());
        } else if (is(m, "LOCK")) {
            // Breadth-first over every descendant; objects that are not controls are walked
            // through but not locked.
            std::vector<FmxObject*> pending{&o};
            for (size_t i = 0; i < pending.size(); ++i) {
                if (auto* k = dynamic_cast<ControlObject*>(pending[i]))
                    k->SetLocked(true);
                pending.insert(pending.end(), pending[i]->children().begin(), pending[i]->children().end());
            }
        }
        else if (is(m, "SETFOCUS"))
            o.control().setFocus();
        else if (is(m, "REPAINT")) {
            if (QWidget* w = o.control().widget())
                w->update();
        } else if (is(m, "SELECTALL")) {
            if (auto* memo = dynamic_cast<MemoObject*>(&o))
                memo->memo().textEdit()->selectAll();
        } else if (is(m, "GOTOTEXTEND") || is(m, "GOTOTEXTBEGIN")) {
            if (auto* memo = dynamic_cast<MemoObject*>(&o))
                memo->memo().textEdit()->moveCursor(is(m, "GOTOTEXTEND") ? QTextCursor::End : QTextCursor::Start);
        } else if (auto* memo = dynamic_cast<MemoObject*>(&o); memo && !is(m, "SELECTALL")
                   && !is(m, "GOTOTEXTEND") && !is(m, "GOTOTEXTBEGIN")) {
            QPlainTextEdit* t = memo->memo().textEdit();
            if (is(m, "COPYTOCLIPBOARD"))
                t->copy();
            else if (is(m, "PASTEFROMCLIPBOARD"))
                t->paste();
            else if (is(m, "CUTTOCLIPBOARD"))
                t->cut();
            else if (is(m, "CLEARSELECTION"))
                t->textCursor().removeSelectedText();
            else if (is(m, "GOTOLINEEND") || is(m, "GOTOLINEBEGIN"))
                t->moveCursor(is(m, "GOTOLINEEND") ? QTextCursor::EndOfLine : QTextCursor::StartOfLine);
            else if (is(m, "UNDO"))
                t->undo();
        } else if (is(m, "CLEAR")) {
            if (auto* list = dynamic_cast<ListControl*>(&o))
                list->clearLines();
        } else if (is(m, "LISTITEMS.GET")) {
            if (auto* list = dynamic_cast<ListControl*>(&o))
                return objectValue(list->item(argInt(c, 0)));
        } else if (is(m, "DROPDOWN")) {
            if (auto* combo = dynamic_cast<CustomComboBoxObject*>(&o))
                combo->combo().dropDown();
        }
    } else if (ClassType == &CustomEditObject::staticClassInfo()) {
        auto& e = self<CustomEditObject>(Instance);
        QLineEdit* line = e.edit().lineEdit();
        // QLineEdit::del removes the selected text and, with no selection, the character after the
        // cursor.
        if (is(m, "CLEARSELECTION"))
            line->del();
        else if (is(m, "COPYTOCLIPBOARD"))
            line->copy();
        else if (is(m, "CUTTOCLIPBOARD"))
            line->cut();
        else if (is(m, "PASTEFROMCLIPBOARD"))
            line->paste();
        else if (is(m, "SELECTALL"))
            line->selectAll();
        else if (is(m, "GETCHARX")) {
            // The index is clamped to the text length. The x is the width of the first i
            // characters plus the contents' left edge, the text margin and two pixels, so index 0
            // gives only the offsets.
            const int i = std::clamp(argInt(c, 0), 0, int(line->text().size()));
            // The text starts after the frame and the edit's inner margin of two pixels.
            return Value(QFontMetricsF(line->font()).horizontalAdvance(line->text().left(i))
                         + double(line->contentsRect().left() + line->textMargins().left() + 2));
        } else if (is(m, "CONTENTRECT"))
            return rectValue(QRectF(line->contentsRect().marginsRemoved(line->textMargins())));
    } else if (ClassType == &StyledControl::staticClassInfo()) {
        // There are no style resources here: none is found, and applying a style lookup
        // only tells the script it happened.
        if (is(m, "APPLYSTYLELOOKUP"))
            self<StyledControl>(Instance).notifyStyleApplied();
        return Value(0);
    } else if (ClassType == &FormObject::staticClassInfo()) {
        auto& f = self<FormObject>(Instance);
        platform::ui::Form& w = f.window();
        // Same as Create for controls: the form exists already and is only inserted into the owner
        // given.
        if (is(m, "CREATENEW")) {
            if (auto* owner = argAs<Component>(c, 0))
                owner->InsertComponent(&f);
            return objectValue(&f);
        }
        if (is(m, "SETBOUNDS")) {
            // Negative sizes become 0, and held resizes are delivered so a hidden form lays out
            // its children now.
            w.setGeometry(argInt(c, 0), argInt(c, 1), std::max(0, argInt(c, 2)), std::max(0, argInt(c, 3)));
            ControlObject::deliverHeldResizes(&w);
        }
        else if (is(m, "CLIENTTOSCREEN"))
            return pointValue(QPointF(w.mapToGlobal(argAs<TfsPointF>(c, 0)->GetRect().toPoint())));
        else if (is(m, "SCREENTOCLIENT"))
            return pointValue(QPointF(w.mapFromGlobal(argAs<TfsPointF>(c, 0)->GetRect().toPoint())));
        else if (is(m, "CLOSEQUERY"))
            return Value(f.CloseQuery());
        else if (is(m, "CLIENTRECT"))
            return rectValue(QRectF(w.rect()));
        else if (is(m, "CLOSE") || is(m, "CLOSEMODAL"))
            w.close();
        else if (is(m, "SHOW"))
            w.show();
        else if (is(m, "HIDE"))
            w.hide();
        else if (is(m, "SHOWMODAL"))
            return Value(w.showModal());
        else if (is(m, "INVALIDATE"))
            w.update();
        else if (is(m, "RELEASE"))
            FmxObject::freeLater(&f);
    } else if (ClassType == &ApplicationObject::staticClassInfo()) {
        // Runs pending events now, which can run script handlers or delete freed objects before
        // this returns.
        if (is(m, "PROCESSMESSAGES"))
            QCoreApplication::processEvents();
    }
    return Value(0);
}

// Answers the properties registered with a getter above; any other name reads 0.
Value TFunctions::ReadProperty(TfsObject Instance, TfsClass ClassType, const QString& p)
{
    if (ClassType == &ControlObject::staticClassInfo()) {
        auto& o = self<ControlObject>(Instance);
        // The local rectangle starts at (0, 0) with the control's size.
        const QRectF local(0, 0, o.Width(), o.Height());
        if (is(p, "BOUNDSRECT") || is(p, "PARENTEDRECT"))
            return rectValue(QRectF(o.X(), o.Y(), o.Width(), o.Height()));
        if (is(p, "LOCALRECT") || is(p, "CLIPRECT"))
            return rectValue(local);
        if (is(p, "ABSOLUTERECT"))
            return rectValue(absoluteRect(o));
        if (is(p, "ABSOLUTEWIDTH"))
            return Value(double(o.Width()));
        if (is(p, "ABSOLUTEHEIGHT"))
            return Value(double(o.Height()));
        // Multiplies the opacity of each control up to the root: a control at 0.5 inside a panel
        // at 0.5 gets 0.25.
        if (is(p, "ABSOLUTEOPACITY")) {
            double opacity = 1;
            for (FmxObject* f = &o; f; f = f->Parent())
                if (auto* k = dynamic_cast<ControlObject*>(f))
                    opacity *= k->Opacity();
            return Value(opacity);
        }
        // Controls are neither scaled nor rotated here, so the absolute matrix is a pure
        // translation by the absolute origin, and its inverse translates back.
        if (is(p, "ABSOLUTEMATRIX"))
            return objectValue(new TfsMatrix(QTransform::fromTranslate(absoluteRect(o).left(), absoluteRect(o).top())));
        if (is(p, "INVERTABSOLUTEMATRIX"))
            return objectValue(
                new TfsMatrix(QTransform::fromTranslate(-absoluteRect(o).left(), -absoluteRect(o).top())));
        if (is(p, "ABSOLUTESCALE"))
            return pointValue(QPointF(1, 1));
        // No effects exist on this platform.
        if (is(p, "HASEFFECT") || is(p, "HASDISABLEPAINTEFFECT") || is(p, "HASAFTERPAINTEFFECT"))
            return Value(false);
        if (is(p, "INPAINTTO"))
            return Value(o.inPaintTo);
        if (is(p, "AUTOCAPTURE"))
            return Value(o.AutoCapture);
        if (is(p, "DISABLEFOCUSEFFECT"))
            return Value(o.DisableFocusEffect);
        if (is(p, "UPDATERECT"))
            return rectValue(absoluteRect(o));
        // The control's own rectangle united with each child control's bounds in its coordinates:
        // a 100x100 control with a child at (80, 80) 50 wide and high gives (0, 0, 130, 130).
        if (is(p, "CHILDRENRECT")) {
            QRectF r = local;
            for (FmxObject* child : o.children())
                if (auto* k = dynamic_cast<ControlObject*>(child))
                    r = r.united(QRectF(k->X(), k->Y(), k->Width(), k->Height()));
            return rectValue(r);
        }
        if (is(p, "ABSOLUTEENABLED"))
            return Value(o.control().widget() && o.control().widget()->isEnabled());
        if (is(p, "PARENTEDVISIBLE"))
            return Value(o.control().widget() && o.control().widget()->isVisible());
        if (is(p, "CANFOCUS"))
            return Value(o.CanFocus());
        if (is(p, "TABORDER"))
            return Value(o.TabOrder());
        // During a control's paint this is the control's canvas; otherwise its form's canvas,
        // which is set only during the form's paint; otherwise nil.
        if (is(p, "CANVAS"))
            return objectValue(o.canvas() ? o.canvas() : o.form() ? o.form()->canvas() : nullptr);
    } else if (ClassType == &StyledControl::staticClassInfo()) {
        if (is(p, "STYLELOOKUP"))
            return Value(self<StyledControl>(Instance).StyleLookup());
    } else if (ClassType == &CustomEditObject::staticClassInfo()) {
        auto& e = self<CustomEditObject>(Instance);
        QLineEdit* line = e.edit().lineEdit();
        if (is(p, "CARETPOSITION"))
            return Value(line->cursorPosition());
        // With no selection, SelStart is the cursor position.
        if (is(p, "SELSTART"))
            return Value(line->hasSelectedText() ? line->selectionStart() : line->cursorPosition());
        if (is(p, "SELLENGTH"))
            return Value(int(line->selectedText().size()));
        if (is(p, "MAXLENGTH"))
            return Value(e.edit().maxLength());
        if (is(p, "SELTEXT"))
            return Value(line->selectedText());
        if (is(p, "FILTERCHAR"))
            return Value(e.FilterChar);
        if (is(p, "TYPING"))
            return Value(e.Typing);
    } else if (ClassType == &ListControl::staticClassInfo() || ClassType == &CustomComboBoxObject::staticClassInfo()) {
        // The list properties read from the Strings and the current index; Selected is nil when
        // ItemIndex is outside the list.
        auto& l = self<ListControl>(Instance);
        if (is(p, "COUNT"))
            return Value(l.items().Count());
        if (is(p, "SELECTED"))
            return objectValue(l.item(l.ItemIndex()));
        if (is(p, "ITEMS"))
            return objectValue(&l.items());
        if (is(p, "ITEMINDEX"))
            return Value(l.ItemIndex());
        if (is(p, "PARENT"))
            return objectValue(l.Parent());
    } else if (ClassType == &MemoObject::staticClassInfo()) {
        auto& memo = self<MemoObject>(Instance);
        const QTextCursor cursor = memo.memo().textEdit()->textCursor();
        if (is(p, "PARENT"))
            return objectValue(memo.Parent());
        if (is(p, "SELSTART"))
            return Value(cursor.selectionStart());
        if (is(p, "SELLENGTH"))
            return Value(cursor.selectionEnd() - cursor.selectionStart());
        // QTextCursor marks paragraph breaks with U+2029; they are returned as CR LF, so a
        // selection of two lines "a" and "b" reads "a\r\nb".
        if (is(p, "SELTEXT"))
            return Value(cursor.selectedText().replace(QChar(0x2029), QStringLiteral("\r\n")));
    } else if (ClassType == &ListBoxItemObject::staticClassInfo()) {
        auto& item = self<ListBoxItemObject>(Instance);
        // Data is a value the script stores on the item and gets back unchanged.
        if (is(p, "DATA"))
            return item.data;
        if (is(p, "INDEX"))
            return Value(item.Index());
    } else if (ClassType == &CustomForm::staticClassInfo()) {
        auto& f = self<FormObject>(Instance);
        if (is(p, "MODALRESULT"))
            return Value(f.ModalResult());
        if (is(p, "CANVAS"))
            return objectValue(f.canvas());
    }
    return Value(0);
}

// Answers the properties registered with a setter above; writes to any other name are ignored.
void TFunctions::WriteProperty(TfsObject Instance, TfsClass ClassType, const QString& p, const Value& v)
{
    if (ClassType == &MemoObject::staticClassInfo() || ClassType == &ListControl::staticClassInfo()
        || ClassType == &CustomComboBoxObject::staticClassInfo()) {
        auto& o = self<FmxObject>(Instance);
        // Parent and Index are served here for memos, lists and combos, the classes that
        // registered them apart from TControl.
        if (is(p, "PARENT")) {
            o.SetParent(valueAs<FmxObject>(v));
            return;
        }
        if (is(p, "INDEX")) {
            o.SetIndex(v.toInt());
            return;
        }
    }
    if (ClassType == &MemoObject::staticClassInfo() && (is(p, "SELSTART") || is(p, "SELLENGTH"))) {
        QPlainTextEdit* t = self<MemoObject>(Instance).memo().textEdit();
        QTextCursor cursor = t->textCursor();
        // The document counts a final paragraph separator, so for "abc" characterCount is 4 and
        // the last cursor position is 3.
        const int end = t->document()->characterCount() - 1;
        if (is(p, "SELSTART")) {
            cursor.setPosition(std::clamp(v.toInt(), 0, end));
        } else {
            const int start = cursor.selectionStart();
            cursor.setPosition(start);
            // The anchor stays at the selection start and the cursor moves by the length, clamped
            // to the text: a negative length selects backwards.
            cursor.setPosition(std::clamp(start + v.toInt(), 0, end), QTextCursor::KeepAnchor);
        }
        t->setTextCursor(cursor);
        return;
    }
    if (ClassType == &ListBoxItemObject::staticClassInfo()) {
        auto& item = self<ListBoxItemObject>(Instance);
        if (is(p, "DATA"))
            item.data = v;
        else if (is(p, "INDEX") && item.Index() >= 0) {
            ListControl* list = item.list();
            list->items().Move(item.Index(), std::clamp(v.toInt(), 0, list->items().Count() - 1));
        }
        return;
    }
    if (ClassType == &ControlObject::staticClassInfo()) {
        auto& o = self<ControlObject>(Instance);
        if (is(p, "CANFOCUS"))
            o.SetCanFocus(v.toBool());
        else if (is(p, "AUTOCAPTURE"))
            o.AutoCapture = v.toBool();
        else if (is(p, "DISABLEFOCUSEFFECT"))
            o.DisableFocusEffect = v.toBool();
        else if (is(p, "TABORDER"))
            o.SetTabOrder(v.toInt());
        else if (is(p, "BOUNDSRECT")) {
            if (auto* r = valueAs<TfsRectF>(v)) {
                // toRect rounds each coordinate to the nearest whole pixel before the bounds are
                // set.
                const QRect rect = r->GetRect().toRect();
                o.SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
            }
        }
    } else if (ClassType == &StyledControl::staticClassInfo()) {
        if (is(p, "STYLELOOKUP"))
            self<StyledControl>(Instance).SetStyleLookup(v.toString());
    } else if (ClassType == &CustomEditObject::staticClassInfo()) {
        auto& e = self<CustomEditObject>(Instance);
        QLineEdit* line = e.edit().lineEdit();
        if (is(p, "CARETPOSITION"))
            line->setCursorPosition(v.toInt());
        else if (is(p, "SELSTART"))
            line->setSelection(v.toInt(), 0);
        else if (is(p, "SELLENGTH"))
            line->setSelection(line->hasSelectedText() ? line->selectionStart() : line->cursorPosition(), v.toInt());
        else if (is(p, "MAXLENGTH"))
            e.edit().setMaxLength(v.toInt());
        else if (is(p, "FILTERCHAR"))
            e.FilterChar = v.toString();
        else if (is(p, "TYPING"))
            e.Typing = v.toBool();
    } else if (ClassType == &ListControl::staticClassInfo() || ClassType == &CustomComboBoxObject::staticClassInfo()) {
        auto& l = self<ListControl>(Instance);
        if (is(p, "ITEMS"))
            l.SetItems(valueAs<Strings>(v));
        else if (is(p, "ITEMINDEX"))
            l.SetItemIndex(v.toInt());
    } else if (ClassType == &CustomForm::staticClassInfo()) {
        if (is(p, "MODALRESULT"))
            self<FormObject>(Instance).SetModalResult(v.toInt());
    }
}

} // namespace forms

} // namespace orv::script::bridges
