// The report XML dialect.
#include "report/base/errors.h"
#include "report/base/xml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv::report;

namespace {

// Writes the whole document into an in-memory buffer and returns the bytes.
QByteArray save(TfrxXMLDocument& doc)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    doc.SaveToStream(b);
    return b.data();
}

// Parses the bytes through a read-only buffer, replacing what the document held.
void load(TfrxXMLDocument& doc, const QByteArray& text)
{
    QBuffer b;
    b.setData(text);
    b.open(QIODevice::ReadOnly);
    doc.LoadFromStream(b);
}

} // namespace

TEST(XmlTest, EscapingAndUnescaping)
{
    // Escaping writes numeric references, not named entities: < becomes &#60;, & becomes &#38;, "
    // becomes &#34;, and CR and LF become &#13; and &#10;. The apostrophe and tab are kept, and >
    // becomes &#62;.
    EXPECT_EQ(frxEscapeXMLText(QStringLiteral("a<b & \"c\"")), QStringLiteral("a&#60;b &#38; &#34;c&#34;"));
    EXPECT_EQ(frxEscapeXMLText(QStringLiteral("x&quot;y\r\n'\t>")), QStringLiteral("x&#34;y&#13;&#10;'\t&#62;"));
    // Unescaping makes one pass only, so "&amp;lt;" becomes "&lt;", not "<".
    EXPECT_EQ(frxUnescapeXMLText(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;")) << "one pass";
    // "&apos;" is not among the recognised names and is left as written.
    EXPECT_EQ(frxUnescapeXMLText(QStringLiteral("&apos;")), QStringLiteral("&apos;"));
    // Decimal references, &quot; and &gt; are decoded. A bare & at the end is kept as is.
    EXPECT_EQ(frxUnescapeXMLText(QStringLiteral("&#65;&quot;&gt;&")), QStringLiteral("A\">&"));
    EXPECT_EQ(frxUnescapeXMLText(QStringLiteral("a&#12")), QStringLiteral("a&#12")) << "no ';' behind it";
    // A code point above U+FFFF becomes a surrogate pair in the resulting string.
    EXPECT_EQ(frxUnescapeXMLText(QStringLiteral("&#128512;")), QString::fromUtf8("\xF0\x9F\x98\x80"));
    // Non-digits after "&#" throw `ConvertError` instead of being kept as text.
    EXPECT_THROW(frxUnescapeXMLText(QStringLiteral("&#zz;")), orv::report::ConvertError);
    // Long runs of digits are read whole, never added up past an int.
    for (int digits = 7; digits <= 14; ++digits)
        EXPECT_THROW(frxUnescapeXMLText(QStringLiteral("&#1") + QString(digits - 1, u'2') + u';'), orv::report::ConvertError) << digits;
    // Leading zeros are accepted; only the value of the digits matters.
    EXPECT_EQ(frxUnescapeXMLText(QStringLiteral("&#0000000065;")), QStringLiteral("A"));
    // A boolean becomes "1", a double uses a comma as the decimal separator, and a string is
    // escaped.
    EXPECT_EQ(frxVariantToXMLText(QVariant(true)), QStringLiteral("1"));
    EXPECT_EQ(frxVariantToXMLText(QVariant(10.5)), QStringLiteral("10,5"));
    EXPECT_EQ(frxVariantToXMLText(QVariant(QStringLiteral("<"))), QStringLiteral("&#60;"));
}

TEST(XmlTest, AttributeAccess)
{
    TfrxXMLItem item;
    item.Text = QStringLiteral("Name=\"x\" MyName=\"y\" Other=\"Name=z\"");
    // Attribute names match case-insensitively, and only where an attribute begins. So "yName"
    // does not find "MyName", and "Name=z" inside a value is never taken as an attribute.
    EXPECT_EQ(item.Prop(QStringLiteral("NAME")), QStringLiteral("x"));
    EXPECT_EQ(item.Prop(QStringLiteral("yName")), QString()) << "names match only at an attribute's start";
    // `SetProp` escapes the value and rewrites it where the attribute already stands.
    item.SetProp(QStringLiteral("Name"), QStringLiteral("a\"b"));
    EXPECT_EQ(item.Text, QStringLiteral("Name=\"a&#34;b\" MyName=\"y\" Other=\"Name=z\"")) << "keeps its place";
    // A new attribute is appended after a single space.
    item.SetProp(QStringLiteral("New"), QStringLiteral("1"));
    EXPECT_EQ(item.Text, QStringLiteral("Name=\"a&#34;b\" MyName=\"y\" Other=\"Name=z\" New=\"1\""));
    // `Prop` unescapes, returning the value as it was set.
    EXPECT_EQ(item.Prop(QStringLiteral("Name")), QStringLiteral("a\"b"));
    item.DeleteProp(QStringLiteral("MyName"));
    // Deleting an attribute that is not there leaves the text unchanged and does not throw.
    item.DeleteProp(QStringLiteral("Missing"));
    EXPECT_EQ(item.Text, QStringLiteral("Name=\"a&#34;b\" Other=\"Name=z\" New=\"1\""));
    EXPECT_FALSE(item.PropExists(QStringLiteral("MyName")));
    TfrxXMLItem empty;
    // On empty text, the first attribute is written without a leading space.
    empty.SetProp(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(empty.Text, QStringLiteral("a=\"1\""));
}

TEST(XmlTest, WritingWithAndWithoutIndentation)
{
    TfrxXMLDocument doc;
    doc.Root()->Name = QStringLiteral("root");
    doc.Root()->Add(QStringLiteral("child"))->Text = QStringLiteral("a=\"1\"");
    doc.AutoIndent = true;
    // With `AutoIndent` on, each line ends in CRLF and each nesting level indents by two spaces.
    // An element without a value is written as an empty tag.
    EXPECT_EQ(save(doc), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                     "<root>\r\n  <child a=\"1\"/>\r\n</root>\r\n"));
    doc.AutoIndent = false;
    EXPECT_EQ(save(doc), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"
                                     "<root><child a=\"1\"/></root>"));
    doc.Root()->Items(0)->Value = QStringLiteral("è");
    doc.Root()->Items(0)->Unloadable = true;
    // A value turns the element into an open and close pair, with the text in UTF-8. An unloadable
    // element also gets ld="0" written among its attributes.
    EXPECT_TRUE(save(doc).endsWith("<root><child a=\"1\" ld=\"0\">\xC3\xA8</child></root>"));
}

TEST(XmlTest, ReadingTolerancesAndFailures)
{
    TfrxXMLDocument doc;
    // A '>' inside a comment does not end it. A declaration without `standalone` marks the
    // document as `OldVersion`.
    load(doc, "<?xml version=\"1.0\"?><a><!-- c > d --><b x=\"1\"/><c/></a>");
    EXPECT_TRUE(doc.OldVersion());
    ASSERT_EQ(doc.Root()->Count(), 2);
    EXPECT_EQ(doc.Root()->Items(0)->Prop(QStringLiteral("x")), QStringLiteral("1"));

    // In this text the first `<b/>` lies inside the comment, so only the second one counts.
    load(doc, "<?xml version=\"1.0\" standalone=\"no\"?><a><!-- x ---><b/> --><b/></a>");
    EXPECT_FALSE(doc.OldVersion());
    EXPECT_EQ(doc.Root()->Count(), 1) << "three dashes and > do not close a comment";

    load(doc, "<?xml version=\"1.0\"?><a><b/>");
    EXPECT_EQ(doc.Root()->Count(), 1) << "a text that ends early is taken as far as it goes";

    // These are refused: a text with no declaration, a mismatched closing tag, a '<' inside a tag,
    // an unfinished tag and an unfinished comment.
    for (const char* bad : {"<a/>", "<?xml?><a><b></a>", "<?xml?><a <b/></a>", "<?xml?><a", "<?xml?><!-- x"})
        EXPECT_THROW(load(doc, bad), TfrxInvalidXMLException) << bad;
}

TEST(XmlTest, DeepNestingIsRefused)
{
    QByteArray text = "<?xml version=\"1.0\"?>";
    // 100000 nested elements are rejected as invalid XML.
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    TfrxXMLDocument doc;
    EXPECT_THROW(load(doc, text), TfrxInvalidXMLException);
}

TEST(XmlTest, PartialLoadingAndUnloading)
{
    // The source has three unloadable pages, each with two child objects.
    TfrxXMLDocument source;
    source.Root()->Name = QStringLiteral("pages");
    for (int p = 0; p < 3; ++p) {
        TfrxXMLItem* page = source.Root()->Add(QStringLiteral("page"));
        page->Unloadable = true;
        page->Text = QStringLiteral("n=\"%1\"").arg(p);
        for (int o = 0; o < 2; ++o)
            page->Add(QStringLiteral("obj"))->Text = QStringLiteral("v=\"%1.%2\"").arg(p).arg(o);
    }
    const QByteArray text = save(source);

    auto stream = std::make_unique<QBuffer>();
    stream->setData(text);
    stream->open(QIODevice::ReadOnly);
    TfrxXMLDocument doc;
    // Passing true loads partially. The document takes ownership of the stream so that `LoadItem`
    // can read page contents from it later.
    doc.LoadFromStream(std::move(stream), true);
    TfrxXMLItem* page1 = doc.Root()->Items(1);
    // An unloadable element arrives with its attributes only, and its children are left in the
    // stream.
    EXPECT_FALSE(page1->Loaded);
    EXPECT_EQ(page1->Count(), 0);
    EXPECT_EQ(page1->Text, QStringLiteral("n=\"1\""));
    // `LoadItem` reads the page's children from the kept stream.
    doc.LoadItem(page1);
    ASSERT_EQ(page1->Count(), 2);
    EXPECT_EQ(page1->Items(1)->Prop(QStringLiteral("v")), QStringLiteral("1.1"));
    EXPECT_EQ(save(doc), text) << "saving writes unloaded elements whole";

    page1->Unloadable = true;
    page1->Text = QStringLiteral("n=\"uno\"");
    // `UnloadItem` drops the children. Loading again restores them without overwriting the edited
    // attributes.
    doc.UnloadItem(page1);
    EXPECT_EQ(page1->Count(), 0);
    doc.LoadItem(page1);
    EXPECT_EQ(page1->Count(), 2);
    EXPECT_EQ(page1->Text, QStringLiteral("n=\"uno\"")) << "the element keeps its current attributes";
}

TEST(XmlTest, SaveToFileReplacesTheOldFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    TfrxXMLDocument doc;
    doc.Root()->Name = QStringLiteral("a");
    doc.SaveToFile(path);
    doc.Root()->Add(QStringLiteral("b"));
    // The second save overwrites the first, so reading the file back finds the one child.
    doc.SaveToFile(path);
    TfrxXMLDocument back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Root()->Count(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.xml"}) << "no leftovers";

    // Saving into a folder that does not exist throws `EFileError`.
    EXPECT_THROW(doc.SaveToFile(dir.filePath(QStringLiteral("missing/doc.xml"))), orv::platform::EFileError);
    EXPECT_EQ(back.Root()->Count(), 1);
}

// The user reads why a file could not be written or read in Italian, with the file's name.
TEST(XmlTest, FilesThatCannotBeWrittenOrReadAreToldInItalian)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing"));
    // Returns the message of the `EFileError` the action throws, or an empty string if it throws
    // nothing.
    auto told = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const orv::platform::EFileError& e) {
            return e.message();
        }
        return QString();
    };
    TfrxXMLDocument doc;
    doc.Root()->Name = QStringLiteral("a");
    EXPECT_EQ(told([&] { doc.SaveToFile(missing + QStringLiteral("/doc.xml")); }),
              QStringLiteral("Impossibile creare il file \"%1/doc.xml\": la cartella \"%1\" non esiste.").arg(missing));
    // Saving onto a path that is a folder gives its own message.
    EXPECT_EQ(told([&] { doc.SaveToFile(dir.path()); }),
              QStringLiteral("Impossibile creare il file \"%1\": con quel nome c'\u00e8 una cartella.").arg(dir.path()));
    const QString absent = dir.filePath(QStringLiteral("assente.xml"));
    // Loading a file that does not exist names the file in the message.
    EXPECT_EQ(told([&] { TfrxXMLDocument().LoadFromFile(absent); }),
              QStringLiteral("Impossibile aprire il file \"%1\": il file o la cartella non esiste.").arg(absent));
}
