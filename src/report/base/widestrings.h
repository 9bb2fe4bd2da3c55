#pragma once
// The line list of every report text (a memo's Memo). Lines carry an optional object
// that the list does not own.
#include "platform/core/reflection.h"
#include "report/base/propstream.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace orv::report {

class TfrxWideStrings : public orv::platform::Persistent, public orv::report::DefinesProperties {
    ORV_RTTI_CLASS(TfrxWideStrings)
public:
    TfrxWideStrings() = default;

    int Count() const { return int(m_texts.size()); }
    // An empty text outside the list.
    QString Get(int Index) const;
    // nullptr outside the list.
    orv::platform::rtti::Object* GetObject(int Index) const;
    // Nothing outside the list.
    void PutObject(int Index, orv::platform::rtti::Object* Value);
    void Put(int Index, const QString& S) { Insert(Index, S); }

    int Add(const QString& S);
    int AddObject(const QString& S, orv::platform::rtti::Object* AObject);
    void AddStrings(const TfrxWideStrings& Strings);
    // The lines From to To - 1 of Source (within its bounds), sharing their text.
    void AssignRange(const TfrxWideStrings& Source, int From, int To);
    // Inside the list the line's text is replaced (it keeps its object); at Count the
    // text is appended; anywhere else "Wide String Out of Bounds" is raised.
    void Insert(int Index, const QString& S);
    void InsertObject(int Index, const QString& S, orv::platform::rtti::Object* AObject);
    // Raises "List index out of bounds (n)" outside the list.
    void Delete(int Index);
    // A list shared with a copy is let go rather than emptied in place, which would give
    // this one a fresh buffer as large as the shared one.
    void Clear()
    {
        if (m_texts.isDetached())
            m_texts.clear();
        else
            m_texts = QStringList();
        m_objects = QList<orv::platform::rtti::Object*>();
        m_kinds = kUnknown;
    }
    // Exchanges the lines of the two lists without copying one.
    void Swap(TfrxWideStrings& Other)
    {
        m_texts.swap(Other.m_texts);
        m_objects.swap(Other.m_objects);
        std::swap(m_kinds, Other.m_kinds);
    }
    // These lines, without objects, sharing the list given until either changes: a list
    // print hands over every line of a list at once, and copying them one by one is what
    // a long list pays most for.
    void SetLines(const QStringList& Lines)
    {
        m_texts = Lines;
        m_objects = QList<orv::platform::rtti::Object*>();
        m_kinds = kUnknown;
    }
    // True when no line carries an object.
    bool PlainLines() const;
    // True when no line holds a line break or a NUL: SetText(Text()) gives these lines back.
    bool SplitAlike() const { return !(kinds() & kBreaks); }
    // True when no line holds an ampersand or half of a surrogate pair.
    bool WithoutEntitiesOrSurrogates() const { return !(kinds() & kEntitiesOrSurrogates); }
    void Reserve(int Count) { m_texts.reserve(std::max(Count, 0)); }
    // The first line equal to S code unit by code unit, or -1.
    int IndexOf(const QString& S) const;

    // Every line followed by CR LF.
    QString Text() const;
    // Lines end at CR, LF, U+2028 and NUL; CR LF, CR U+2028, LF U+2028 and CR LF U+2028
    // each end one line; a final break adds no empty line.
    void SetText(const QString& Value);

    // A UTF-16LE stream behind the byte-order mark FF FE, else Windows-1252 text.
    void LoadFromStream(QIODevice& Stream);
    // UTF-16LE without looking for a mark.
    void LoadFromWStream(QIODevice& Stream);
    // UTF-16LE, without a mark.
    void SaveToStream(QIODevice& Stream) const;
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;

    void Assign(const orv::platform::Persistent* Source) override;
    // A copy of a list of lines shares them with it until either changes: a list memo
    // holds every line of a list, and it is copied on its way through the engine.
    // "Strings" and "UTF8" are read, "UTF8W" is read and written.
    void DefineProperties(orv::report::Filer& filer) override;

protected:
    void AssignTo(orv::platform::Persistent* Dest) const override;

private:
    // The texts, and the objects beside them only once a line has one: a list's lines
    // are then one shareable list of texts, read in order.
    QStringList m_texts;
    QList<orv::platform::rtti::Object*> m_objects; // empty, or one for every line
    void growObjects();
    // What the lines' characters hold, found on the first question and kept (copies
    // included) until the lines change: a list memo's lines are asked about on each step
    // of preparing, and reading them all is what costs.
    enum : int { kUnknown = -1, kBreaks = 1, kEntitiesOrSurrogates = 2 };
    mutable int m_kinds = kUnknown;
    int kinds() const;
};

} // namespace orv::report
