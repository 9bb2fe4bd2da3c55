/*
 * Turns host events into calls of script handlers: each DoEvent packs its arguments into TfsVarRec
 * records, runs the handler through BridgeEvent::call, and copies back into the by-reference
 * arguments what the handler left in those parameters. Handler calls on a thread are counted and
 * numbered, so other code can ask whether one is running and whether something was made since the
 * innermost one began. EventTarget keeps the adapter bound to each event name, and each adapter
 * knows its target, so whichever is destroyed first unhooks itself from the other. Rectangles and
 * points made for a handler are destroyed when DoEvent returns.
 */
#include "script/bridges/events.h"

#include "script/core/typerules.h"

#include <memory>

namespace orv::script::bridges {

namespace {

// An object reaches the handler as a variant holding the object's value.
TfsVarRec objectRec(const platform::rtti::Object* o)
{
    TfsVarRec r;
    r.VType = TfsVarRec::vtVariant;
    r.VVariant = objectValue(o);
    return r;
}

TfsVarRec intRec(qint64 v)
{
    TfsVarRec r;
    r.VType = TfsVarRec::vtInteger;
    r.VInteger = v;
    return r;
}

TfsVarRec boolRec(bool v)
{
    TfsVarRec r;
    r.VType = TfsVarRec::vtBoolean;
    // A boolean travels in VInteger, as 1 or 0.
    r.VInteger = v ? 1 : 0;
    return r;
}

TfsVarRec floatRec(double v)
{
    TfsVarRec r;
    r.VType = TfsVarRec::vtExtended;
    r.VExtended = v;
    return r;
}

TfsVarRec charRec(QChar c)
{
    TfsVarRec r;
    r.VType = TfsVarRec::vtWideChar;
    // A character travels as a one-letter string.
    r.VString = QString(c);
    return r;
}

// handlersRunning is the depth of nested handler calls on this thread; handlersStarted counts
// every call ever begun here, and each call takes the next count as its number.
thread_local int handlersRunning = 0;
thread_local quint64 handlersStarted = 0;
// The count at which the innermost running handler began.
thread_local quint64 innermostStart = 0;

} // namespace

bool handlerRunning() { return handlersRunning > 0; }

quint64 handlersBegun() { return handlersStarted; }

// True with no handler running. Example: an outer handler takes number 1, an inner one number 2;
// something whose count is 1 gives false while the inner runs, and true again once it ends and
// innermostStart is back to 1.
bool madeSinceInnermostHandler(quint64 made) { return handlersRunning == 0 || made >= innermostStart; }

BridgeEvent::~BridgeEvent()
{
    if (m_target)
        m_target->forget(this);
}

void BridgeEvent::call(std::vector<TfsVarRec> values)
{
    TfsVarRec none;
    none.VType = TfsVarRec::vtVariant;
    none.VVariant = Value();
    // Every parameter the handler declares gets a value, an empty variant when the host gave none;
    // surplus values are kept as they are.
    while (int(values.size()) < FHandler->Count())
        values.push_back(none);
    // The guard takes the enclosing start before counting this call, and its destructor puts both
    // back even when CallHandler throws.
    struct Running {
        quint64 outer = innermostStart;
        Running()
        {
            ++handlersRunning;
            innermostStart = ++handlersStarted;
        }
        ~Running()
        {
            innermostStart = outer;
            --handlersRunning;
        }
    } running;
    CallHandler(values);
}

const Value* BridgeEvent::param(int i) const
{
    // nullptr when the handler declares fewer parameters; otherwise the value as the handler left
    // it, which the by-reference copies below read.
    return i < FHandler->Count() ? FHandler->Params(i)->PValue() : nullptr;
}

EventTarget::~EventTarget()
{
    for (auto& [name, e] : m_events)
        e->m_target = nullptr;
}

void EventTarget::bind(const QString& event, const QVariant& handler)
{
    // The QVariant carries a pointer to the event adapter; a null one only unbinds the event.
    auto* e = static_cast<BridgeEvent*>(static_cast<TfsCustomEvent*>(handler.value<void*>()));
    auto it = m_events.find(event);
    if (it != m_events.end()) {
        BridgeEvent* old = it->second;
        m_events.erase(it);
        // The old adapter stays with its script; it is bound nowhere else.
        bool elsewhere = false;
        // One adapter may be bound under several event names; it lets go of this target only when
        // none is left.
        for (auto& [n, other] : m_events)
            elsewhere = elsewhere || other == old;
        if (!elsewhere)
            old->m_target = nullptr;
    }
    if (!e)
        return;
    // An adapter bound to another target is taken from it, with all its names there.
    if (e->m_target && e->m_target != this)
        e->m_target->forget(e);
    e->m_target = this;
    m_events[event] = e;
}

QVariant EventTarget::handler(const QString& event) const
{
    auto it = m_events.find(event);
    return it == m_events.end() ? QVariant() : QVariant::fromValue(static_cast<void*>(it->second));
}

void EventTarget::forget(BridgeEvent* e)
{
    for (auto it = m_events.begin(); it != m_events.end();)
        it = it->second == e ? m_events.erase(it) : std::next(it);
}

} // namespace orv::script::bridges

namespace orv::script {

using namespace orv::script::bridges;

void TfsNotifyEvent::DoEvent(orv::platform::rtti::Object* Sender)
{
    call({objectRec(Sender)});
}

void TfsMouseEvent::DoEvent(orv::platform::rtti::Object* Sender, int Button, int Shift, double X, double Y)
{
    call({objectRec(Sender), intRec(Button), intRec(Shift), floatRec(X), floatRec(Y)});
}

void TfsMouseMoveEvent::DoEvent(orv::platform::rtti::Object* Sender, int Shift, double X, double Y)
{
    call({objectRec(Sender), intRec(Shift), floatRec(X), floatRec(Y)});
}

void TfsMouseWheelEvent::DoEvent(orv::platform::rtti::Object* Sender, int Shift, int WheelDelta, bool& Handled)
{
    call({objectRec(Sender), intRec(Shift), intRec(WheelDelta), boolRec(Handled)});
    // Written back only when the handler has a fourth parameter.
    if (const orv::script::Value* v = param(3))
        Handled = v->toBool();
}

void TfsKeyEvent::DoEvent(orv::platform::rtti::Object* Sender, quint16& Key, QChar& KeyChar, int Shift)
{
    call({objectRec(Sender), intRec(Key), charRec(KeyChar), intRec(Shift)});
    if (const orv::script::Value* v = param(1))
        Key = quint16(v->toInt());
    // An emptied character types nothing.
    if (const orv::script::Value* v = param(2)) {
        const QString text = v->toString();
        // Only the first character of the returned text is kept.
        KeyChar = text.isEmpty() ? QChar(0) : text[0];
    }
}

void TfsCloseEvent::DoEvent(orv::platform::rtti::Object* Sender, int& Action)
{
    call({objectRec(Sender), intRec(Action)});
    if (const orv::script::Value* v = param(1))
        Action = v->toInt();
}

void TfsCloseQueryEvent::DoEvent(orv::platform::rtti::Object* Sender, bool& CanClose)
{
    call({objectRec(Sender), boolRec(CanClose)});
    if (const orv::script::Value* v = param(1))
        CanClose = v->toBool();
}

void TfsCanFocusEvent::DoEvent(orv::platform::rtti::Object* Sender, bool& ACanFocus)
{
    call({objectRec(Sender), boolRec(ACanFocus)});
    if (const orv::script::Value* v = param(1))
        ACanFocus = v->toBool();
}

void TfsOnPaintEvent::DoEvent(orv::platform::rtti::Object* Sender, orv::platform::rtti::Object* Canvas, const QRectF& ARect)
{
    // The rectangle lives for the call only.
    auto rect = std::make_unique<TfsRectF>(ARect);
    call({objectRec(Sender), objectRec(Canvas), objectRec(rect.get())});
}

ORV_RTTI_DEFINE(TfsDragObject, orv::platform::Persistent)
{
    c.prop("Source", &TfsDragObject::Source, &TfsDragObject::SetSource);
    c.prop("Data", &TfsDragObject::Data, &TfsDragObject::SetData);
    c.prop("Files", &TfsDragObject::Files);
}

TfsDragObject::TfsDragObject() : FFiles(std::make_unique<StringList>())
{
    // Lent so that a script's Free leaves the list to this object, which takes it back on
    // destruction.
    lendToScripts(FFiles.get());
}

// Delegating first makes the list exist and be lent before files go into it.
TfsDragObject::TfsDragObject(orv::platform::rtti::Object* source, const QVariant& data, const QStringList& files)
    : TfsDragObject()
{
    FSource = source;
    FData = data;
    for (const QString& f : files)
        FFiles->Add(f);
}

TfsDragObject::~TfsDragObject() { takeBackFromScripts(FFiles.get()); }

void TfsDragOverEvent::DoEvent(orv::platform::rtti::Object* Sender, TfsDragObject* Data, const QPointF& Point, bool& Accept)
{
    // The point lives for the call only, as the drag object the host made for it.
    auto point = std::make_unique<TfsPointF>(Point);
    call({objectRec(Sender), objectRec(Data), objectRec(point.get()), boolRec(Accept)});
    if (const orv::script::Value* v = param(3))
        Accept = v->toBool();
}

void TfsDragDropEvent::DoEvent(orv::platform::rtti::Object* Sender, TfsDragObject* Data, const QPointF& Point)
{
    auto point = std::make_unique<TfsPointF>(Point);
    call({objectRec(Sender), objectRec(Data), objectRec(point.get())});
}

} // namespace orv::script
