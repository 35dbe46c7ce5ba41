// XML import and export: one element per row and one child element per cell on the way out;
// records, their child elements and their attributes on the way in.
#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridText.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QStringView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------------------------
// Writing

// Characters XML 1.0 cannot hold at all, not even as references.
bool IsXmlChar(char32_t u)
{
    if (u < 0x20)
        return u == 9 || u == 10 || u == 13;
    if (u >= 0xD800 && u <= 0xDFFF)
        return false;
    return u != 0xFFFE && u != 0xFFFF && u <= 0x10FFFF;
}

// Which characters the file's encoding carries; the others are written as references.
class TXmlCharset
{
public:
    explicit TXmlCharset(const QString &Name) : FName(Name)
    {
        const QString n = Name.trimmed().toUpper();
        if (n == QLatin1String("UTF-8") || n == QLatin1String("UTF8")) {
            FKind = kAll;
            FUtf8 = true;
        }
        else if (n.startsWith(QLatin1String("UTF-16")) || n.startsWith(QLatin1String("UTF-32")))
            FKind = kAll;
        else if (n == QLatin1String("ISO-8859-1") || n == QLatin1String("LATIN1") || n == QLatin1String("ISO_8859-1"))
            FKind = kLatin1;
        else if (n == QLatin1String("US-ASCII") || n == QLatin1String("ASCII"))
            FKind = kAscii;
        // A UTF-16 or UTF-32 file without its byte order named starts with a byte-order mark.
        const bool bom = n == QLatin1String("UTF-16") || n == QLatin1String("UTF-32");
        FEncoder = QStringEncoder(Name.toLatin1().constData(),
                                  bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        if (FKind == kOther && FEncoder.isValid())
            FDecoder = QStringDecoder(Name.toLatin1().constData());
    }

    bool Valid() const { return FEncoder.isValid(); }
    // Whether the file's bytes can be made as the cells are written (see TByteOut).
    bool Bytewise() const { return FUtf8 || FKind == kLatin1 || FKind == kAscii; }
    bool Utf8() const { return FUtf8; }

    bool Carries(char32_t u)
    {
        if (u < 0x80)
            return true;
        switch (FKind) {
        case kAll: return true;
        case kLatin1: return u <= 0xFF;
        case kAscii: return false;
        case kOther: break;
        }
        const auto hit = FKnown.constFind(u);
        if (hit != FKnown.constEnd())
            return hit.value();
        // The character goes through the converter and back; a substitute means it has no place.
        // QString::fromUcs4 would take a U+FEFF for a byte-order mark and drop it.
        const QString one = QStringView(QChar::fromUcs4(u)).toString();
        QStringEncoder enc(FName.toLatin1().constData());
        const QByteArray bytes = enc.encode(one);
        QStringDecoder dec(FName.toLatin1().constData());
        const QString back = dec.decode(bytes);
        const bool ok = !enc.hasError() && !dec.hasError() && back == one;
        FKnown.insert(u, ok);
        return ok;
    }

    QByteArray Encode(const QString &Text) { return FEncoder.encode(Text); }

private:
    enum { kAll, kLatin1, kAscii, kOther } FKind = kOther;
    bool FUtf8 = false;
    QString FName;
    QStringEncoder FEncoder;
    QStringDecoder FDecoder;
    QHash<char32_t, bool> FKnown;
};

// The document as text, encoded once at the end: for encodings whose bytes depend on what came
// before (a byte-order mark, a converter with state).
class TTextOut
{
public:
    explicit TTextOut(TXmlCharset &Charset) : FCharset(Charset) {}
    using TPiece = QString;
    TPiece Make(const QString &S) const { return S; }
    void Add(const QString &S) { FText += S; }
    void Add(QLatin1String S) { FText += S; }
    void AddRun(const QChar *P, qsizetype N) { FText.append(P, N); }
    void AddChar(char32_t U) { FText += QStringView(QChar::fromUcs4(U)); }
    qsizetype Size() const { return FText.size(); }
    bool TailIs(qsizetype At, QLatin1String S) const { return QStringView(FText).mid(At) == S; }
    void Truncate(qsizetype At) { FText.truncate(At); }
    QByteArray Finish()
    {
        const QByteArray bytes = FCharset.Encode(FText);
        FText.clear();
        return bytes;
    }

private:
    TXmlCharset &FCharset;
    QString FText;
};

// The document as bytes from the start, for Latin-1, ASCII and UTF-8 without a mark: what these
// encode is the same piece by piece as at once, and the text is walked one time less.
class TByteOut
{
public:
    explicit TByteOut(TXmlCharset &Charset) : FCharset(Charset), FUtf8(Charset.Utf8()) {}
    // Structural pieces (names, line ends) meet the cells only at ASCII characters, so each is
    // encoded alone, once.
    using TPiece = QByteArray;
    TPiece Make(const QString &S) const { return FCharset.Encode(S); }
    void Add(const QByteArray &B) { FBytes += B; }
    void Add(QLatin1String S) { FBytes.append(S.data(), S.size()); }
    void AddRun(const QChar *P, qsizetype N)
    {
        const qsizetype at = FBytes.size();
        FBytes.resize(at + N);
        char *d = FBytes.data() + at;
        for (qsizetype i = 0; i < N; ++i)
            d[i] = char(P[i].unicode());
    }
    // A character the encoding carries.
    void AddChar(char32_t U)
    {
        if (!FUtf8 || U < 0x80) {
            FBytes += char(U);
        } else if (U < 0x800) {
            FBytes += char(0xC0 | (U >> 6));
            FBytes += char(0x80 | (U & 0x3F));
        } else if (U < 0x10000) {
            FBytes += char(0xE0 | (U >> 12));
            FBytes += char(0x80 | ((U >> 6) & 0x3F));
            FBytes += char(0x80 | (U & 0x3F));
        } else {
            FBytes += char(0xF0 | (U >> 18));
            FBytes += char(0x80 | ((U >> 12) & 0x3F));
            FBytes += char(0x80 | ((U >> 6) & 0x3F));
            FBytes += char(0x80 | (U & 0x3F));
        }
    }
    qsizetype Size() const { return FBytes.size(); }
    bool TailIs(qsizetype At, QLatin1String S) const
    {
        return FBytes.size() - At == S.size() && std::equal(S.begin(), S.end(), FBytes.constData() + At);
    }
    void Truncate(qsizetype At) { FBytes.truncate(At); }
    QByteArray Finish() { return std::move(FBytes); }

private:
    TXmlCharset &FCharset;
    bool FUtf8;
    QByteArray FBytes;
};

template <class TOut> void AppendReference(TOut &Out, char32_t u)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "&#%u;", unsigned(u));
    Out.Add(QLatin1String(digits, n));
}

// Element text: the markup characters as entities; a CR as a reference, since a reader turns
// a written line end into a lone LF; what the encoding lacks as references.
template <class TOut> void AppendEscaped(TOut &Out, const QString &Text, TXmlCharset &Charset)
{
    const QChar *p = Text.constData();
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A run of characters that go as they are, at once.
        qsizetype j = i;
        while (j < n) {
            const char16_t c = p[j].unicode();
            if (c < 0x20 || c >= 0x80 || c == u'&' || c == u'<' || c == u'>' || c == u'"')
                break;
            ++j;
        }
        if (j > i) {
            Out.AddRun(p + i, j - i);
            i = j;
            if (i == n)
                break;
        }
        const char16_t ch = p[i].unicode();
        switch (ch) {
        case u'&': Out.Add(QLatin1String("&amp;")); continue;
        case u'<': Out.Add(QLatin1String("&lt;")); continue;
        case u'>': Out.Add(QLatin1String("&gt;")); continue;
        case u'"': Out.Add(QLatin1String("&quot;")); continue;
        case u'\r': Out.Add(QLatin1String("&#13;")); continue;
        default: break;
        }
        char32_t u = ch;
        if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            u = QChar::surrogateToUcs4(ch, p[i + 1].unicode());
            ++i;
        }
        if (!IsXmlChar(u))
            continue;
        if (u == 9 || u == 10 || Charset.Carries(u)) {
            Out.AddChar(u);
        } else {
            AppendReference(Out, u);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading: the document as a tree of elements and texts, kept in one array so that neither
// building, walking nor freeing it recurses, however deep the file nests.

struct TXmlNode
{
    bool Element = true;
    // A text that came, in part, from a CDATA section: taken as it stands.
    bool Literal = false;
    QString Name;
    QString Text;
    int FirstAttr = 0;
    int AttrCount = 0;
    int FirstChild = -1;
    int LastChild = -1;
    int NextSibling = -1;
    int ElementChildren = 0;
};

struct TXmlAttr
{
    QString Name;
    QString Value;
};

struct TXmlTree
{
    std::vector<TXmlNode> Nodes;
    std::vector<TXmlAttr> Attrs;
    int Root = -1;

    int ChildCount(int n) const
    {
        int k = 0;
        for (int c = Nodes[size_t(n)].FirstChild; c >= 0; c = Nodes[size_t(c)].NextSibling)
            ++k;
        return k;
    }

    // Every text below the node in document order; Literal when any of it was CDATA.
    QString InnerText(int n, bool &Literal) const
    {
        QString s;
        Literal = false;
        std::vector<int> stack{n};
        while (!stack.empty()) {
            const TXmlNode &x = Nodes[size_t(stack.back())];
            stack.pop_back();
            if (!x.Element) {
                s += x.Text;
                Literal = Literal || x.Literal;
                continue;
            }
            const size_t mark = stack.size();
            for (int c = x.FirstChild; c >= 0; c = Nodes[size_t(c)].NextSibling)
                stack.push_back(c);
            std::reverse(stack.begin() + std::ptrdiff_t(mark), stack.end());
        }
        return s;
    }
};

class TXmlParseError
{
public:
    int Code;
    qint64 Line;
};

// Texts between elements that are only blanks and line ends are layout, not content, and are
// dropped; an element holding nothing but text keeps all of it, blanks included.
TXmlTree ParseXml(const QByteArray &Data)
{
    TXmlTree t;
    QXmlStreamReader reader(Data);
    std::vector<int> open;
    auto addChild = [&t](int parent, int child) {
        TXmlNode &p = t.Nodes[size_t(parent)];
        if (p.LastChild >= 0)
            t.Nodes[size_t(p.LastChild)].NextSibling = child;
        else
            p.FirstChild = child;
        p.LastChild = child;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            TXmlNode node;
            node.Name = reader.qualifiedName().toString();
            const QXmlStreamAttributes attrs = reader.attributes();
            node.FirstAttr = int(t.Attrs.size());
            node.AttrCount = int(attrs.size());
            for (const QXmlStreamAttribute &a : attrs)
                t.Attrs.push_back({a.qualifiedName().toString(), a.value().toString()});
            const int id = int(t.Nodes.size());
            t.Nodes.push_back(std::move(node));
            if (open.empty())
                t.Root = id;
            else {
                ++t.Nodes[size_t(open.back())].ElementChildren;
                addChild(open.back(), id);
            }
            open.push_back(id);
            break;
        }
        case QXmlStreamReader::EndElement: {
            const int id = open.back();
            open.pop_back();
            TXmlNode &e = t.Nodes[size_t(id)];
            if (e.ElementChildren > 0) {
                // Unlink the texts of blanks only.
                int prev = -1;
                for (int c = e.FirstChild; c >= 0;) {
                    const int next = t.Nodes[size_t(c)].NextSibling;
                    const TXmlNode &x = t.Nodes[size_t(c)];
                    const bool blank = !x.Element && !x.Literal &&
                                       std::all_of(x.Text.begin(), x.Text.end(), [](QChar ch) { return ch.isSpace(); });
                    if (blank) {
                        if (prev >= 0)
                            t.Nodes[size_t(prev)].NextSibling = next;
                        else
                            e.FirstChild = next;
                        if (e.LastChild == c)
                            e.LastChild = prev;
                    } else {
                        prev = c;
                    }
                    c = next;
                }
            }
            break;
        }
        case QXmlStreamReader::Characters: {
            if (open.empty())
                break;
            const int parent = open.back();
            const int last = t.Nodes[size_t(parent)].LastChild;
            // Pieces of one text (around references or CDATA sections) make one node.
            if (last >= 0 && !t.Nodes[size_t(last)].Element) {
                TXmlNode &x = t.Nodes[size_t(last)];
                x.Text += reader.text();
                x.Literal = x.Literal || reader.isCDATA();
                break;
            }
            TXmlNode node;
            node.Element = false;
            node.Text = reader.text().toString();
            node.Literal = reader.isCDATA();
            const int id = int(t.Nodes.size());
            t.Nodes.push_back(std::move(node));
            addChild(parent, id);
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        const int code = reader.error() == QXmlStreamReader::NoError ? 1 : int(reader.error());
        throw TXmlParseError{code, reader.lineNumber()};
    }
    if (t.Root < 0)
        throw TXmlParseError{int(QXmlStreamReader::PrematureEndOfDocumentError), reader.lineNumber()};
    return t;
}

// Files of the earlier writer hold "$amp;" for "&"; everything else the parser has decoded.
QString FromDocument(QString Text)
{
    if (Text.contains(QLatin1Char('$')))
        Text.replace(QLatin1String("$amp;"), QLatin1String("&"));
    return Text;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TProStringGrid::SaveToXML(const QString &FileName, const QString &ListDescr, const QString &RecordDescr,
                               TStrings *FieldDescr, bool ExportEmptyCells)
{
    TXmlCharset charset(XMLEncoding());
    if (!charset.Valid())
        throw EProGridError(QStringLiteral("Unknown XML encoding ") + XMLEncoding());
    RequireExportFileCanBeMade(FileName);

    const QString crlf = QStringLiteral("\r\n");
    const int startCol = SaveStartCol(), endCol = SaveEndCol() + (FSaveHiddenCells ? FNumHidden : 0);
    const int startRow = SaveStartRow(), endRow = SaveEndRow();
    const auto write = [&](auto &out) {
        out.Add(out.Make(QStringLiteral("<?xml version=\"1.0\" encoding=\"") + XMLEncoding() + QStringLiteral("\" ?>") + crlf +
                         QLatin1Char('<') + ListDescr + QLatin1Char('>') + crlf));
        // The element names of the columns, made once.
        using TPiece = typename std::remove_reference_t<decltype(out)>::TPiece;
        std::vector<TPiece> open, close;
        for (int b = startCol; b <= endCol; ++b) {
            const int k = b - startCol;
            const QString name = FieldDescr && k < FieldDescr->Count() ? FieldDescr->Strings(k)
                                                                      : QStringLiteral("FIELD") + QString::number(k);
            open.push_back(out.Make(QLatin1Char('<') + name + QLatin1Char('>')));
            close.push_back(out.Make(QStringLiteral("</") + name + QLatin1Char('>') + crlf));
        }
        const TPiece recordOpen = out.Make(QLatin1Char('<') + RecordDescr + QLatin1Char('>') + crlf);
        const TPiece recordClose = out.Make(QStringLiteral("</") + RecordDescr + QLatin1Char('>') + crlf);

        TProgressReporter progress(this, OnFileProgress);
        ExportNotification(esExportStart, startRow);
        QString cell;
        for (int r = startRow; r <= endRow; ++r) {
            ExportNotification(esExportNextRow, r);
            out.Add(recordOpen);
            for (int b = startCol; b <= endCol; ++b) {
                const int real = FSaveHiddenCells ? b : RealColIndex(b);
                if (IsMergedNonBaseCell(real, r))
                    continue;
                SaveCell(real, r, cell);
                if (cell.isEmpty() && !ExportEmptyCells)
                    continue;
                const size_t k = size_t(b - startCol);
                out.Add(open[k]);
                if (cell.isEmpty()) {
                    if (FQuoteEmptyCells)
                        out.Add(QLatin1String("\"\""));
                } else {
                    const qsizetype at = out.Size();
                    AppendEscaped(out, cell, charset);
                    // Two quotes of the cell's own, told apart from the mark of an empty cell.
                    if (FQuoteEmptyCells && out.TailIs(at, QLatin1String("&quot;&quot;"))) {
                        out.Truncate(at);
                        out.Add(QLatin1String("<![CDATA[\"\"]]>"));
                    }
                }
                out.Add(close[k]);
            }
            out.Add(recordClose);
            progress.Report(r - startRow, std::max(1, endRow - startRow));
        }
        out.Add(out.Make(QStringLiteral("</") + ListDescr + QLatin1Char('>') + crlf));
        return out.Finish();
    };
    QByteArray bytes;
    if (charset.Bytewise()) {
        TByteOut out(charset);
        bytes = write(out);
    } else {
        TTextOut out(charset);
        bytes = write(out);
    }
    WriteExportFile(FileName, bytes);
    ExportNotification(esExportDone, -1);
}

void TProStringGrid::LoadFromXML(const QString &FileName, bool LevelToRow, bool LoadFieldDescr)
{
    if (!QFileInfo(FileName).isFile())
        throw Exception(QStringLiteral("XML file not found"));
    QByteArray data;
    {
        TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
        data.resize(qsizetype(file.Size()));
        data.resize(qsizetype(file.Read(data.data(), data.size())));
    }
    TXmlTree tree;
    try {
        tree = ParseXml(data);
    } catch (const TXmlParseError &e) {
        throw Exception(QStringLiteral("XMLDOM Parsing error ") + QString::number(e.Code) + QStringLiteral(" on line ") +
                        QString::number(e.Line));
    }
    data.clear();

    const bool headers = FSaveFixedCells || FSaveFixedRows;
    const int CB = SaveStartCol();
    const int RB = (!headers || LoadFieldDescr) ? FixedRows() : 0;
    int maxCol = CB, maxRow = RB;
    int r = 0, c = 0, d = 1;

    TGridUpdateLock update(this);
    // The grid grows ahead in steps; it takes the data's exact size at the end.
    auto reach = [&](int col, int row) {
        maxCol = std::max(maxCol, col);
        maxRow = std::max(maxRow, row);
        if (ColCount() <= col)
            SetColCount(col + 1);
        if (RowCount() <= row)
            SetRowCount(std::max(row + 1, RowCount() + RowCount() / 2));
    };
    auto put = [&](int col, int row, const QString &Value) {
        reach(col, row);
        LoadCell(col, row, Value);
    };
    auto header = [&](int col, const QString &Name) {
        reach(col, 0);
        if (GetGridCell(col, 0).isEmpty())
            LoadCell(col, 0, Name);
    };
    // A first record without attributes may set r to -1: its cells still land in the grid.
    auto row = [&]() {
        if (r + RB < 0)
            r = -RB;
        return r + RB;
    };

    // Walks a record: each node's attributes and text before its children, in document order.
    auto walk = [&](int record) {
        std::vector<std::pair<int, bool>> stack{{record, false}};
        while (!stack.empty()) {
            const auto [n, asChild] = stack.back();
            stack.pop_back();
            const TXmlNode &node = tree.Nodes[size_t(n)];
            if (!node.Element)
                continue;
            for (int a = 0; a < node.AttrCount; ++a) {
                const TXmlAttr &attr = tree.Attrs[size_t(node.FirstAttr + a)];
                if (headers)
                    header(c + CB, attr.Name);
                put(c + CB, row(), FromDocument(attr.Value));
                ++c;
            }
            if (LevelToRow && node.AttrCount > 0) {
                ++r;
                c = d;
            }
            const int children = tree.ChildCount(n);
            if (children > 1) {
                if (LevelToRow && node.AttrCount == 0)
                    ++r;
                ++d;
                const size_t mark = stack.size();
                for (int k = node.FirstChild; k >= 0; k = tree.Nodes[size_t(k)].NextSibling)
                    stack.push_back({k, true});
                std::reverse(stack.begin() + std::ptrdiff_t(mark), stack.end());
            } else if (children == 1 || (asChild && node.AttrCount == 0)) {
                // An empty element among others is an empty field: the fields after it keep
                // their columns.
                if (headers && LoadFieldDescr)
                    header(c + CB, node.Name);
                bool literal = false;
                QString text = tree.InnerText(n, literal);
                if (FQuoteEmptyCells && !literal && text == QLatin1String("\"\""))
                    text.clear();
                put(c + CB, row(), FromDocument(text));
                ++c;
            }
        }
    };

    int i = 0;
    for (int rec = tree.Nodes[size_t(tree.Root)].FirstChild; rec >= 0; rec = tree.Nodes[size_t(rec)].NextSibling, ++i) {
        if (!tree.Nodes[size_t(rec)].Element)
            continue;
        c = 0;
        d = 1;
        if (LevelToRow && i == 0 && tree.Nodes[size_t(rec)].AttrCount == 0)
            r = -1;
        walk(rec);
        if (!LevelToRow)
            ++r;
    }

    SetColCount(maxCol + 1);
    SetRowCount(maxRow + 1);
    update.Release();
    CellsChanged(TRect(0, 0, ColCount(), RowCount()));
    RecalcFooter();
}
