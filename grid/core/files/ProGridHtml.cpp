// HTML export: the cells as a table with one CSS class per distinct look, merged cells as spans,
// cell pictures as JPEG files beside the page, addresses as links; as a file, and on the
// clipboard in its HTML envelope.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include "framework/controls/Dialogs.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/graphics/Jpeg.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace
{

TClipboardFormat HTMLClipboardFormat()
{
    static const TClipboardFormat f = RegisterClipboardFormat(QStringLiteral("HTML Format"));
    return f;
}

// Appends S as 7-bit text: every other character as a numeric reference, which any reader of
// the page turns back into the character.
void AppendAsciiReferences(QByteArray &Out, QStringView S)
{
    const char16_t *p = S.utf16();
    const qsizetype n = S.size();
    qsizetype i = 0;
    while (i < n) {
        // A run of 7-bit characters goes in at once.
        qsizetype j = i;
        while (j < n && p[j] < 0x80)
            ++j;
        if (j > i) {
            const qsizetype at = Out.size();
            Out.resize(at + (j - i));
            char *d = Out.data() + at;
            for (qsizetype k = i; k < j; ++k)
                *d++ = char(p[k]);
            i = j;
            if (i == n)
                break;
        }
        char32_t u = p[i];
        if (QChar::isHighSurrogate(p[i]) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            u = QChar::surrogateToUcs4(p[i], p[i + 1]);
            ++i;
        }
        ++i;
        char buf[16];
        Out.append(buf, std::snprintf(buf, sizeof buf, "&#%u;", unsigned(u)));
    }
}

QString ToAsciiReferences(const QString &s)
{
    const QChar *p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && p[i].unicode() < 0x80)
        ++i;
    if (i == n)
        return s;
    QByteArray out;
    out.reserve(n + 16);
    AppendAsciiReferences(out, s);
    return QString::fromLatin1(out);
}

} // namespace

// The export's text as it is made: a string as it stands, or the bytes of the 7-bit file, every
// character beyond 7 bits as a numeric reference.
class THTMLText
{
public:
    explicit THTMLText(bool Ascii) : FAscii(Ascii) {}
    void Reserve(qsizetype n)
    {
        if (FAscii)
            FBytes.reserve(n);
        else
            FString.reserve(n);
    }
    qsizetype Size() const { return FAscii ? FBytes.size() : FString.size(); }
    THTMLText &operator<<(QStringView s)
    {
        if (FAscii)
            AppendAsciiReferences(FBytes, s);
        else
            FString.append(s);
        return *this;
    }
    THTMLText &operator<<(const QString &s) { return *this << QStringView(s); }
    // 7-bit text only.
    THTMLText &operator<<(QLatin1StringView s)
    {
        if (FAscii)
            FBytes.append(s.data(), s.size());
        else
            FString.append(s);
        return *this;
    }
    THTMLText &operator<<(const char *s) { return *this << QLatin1StringView(s); }
    THTMLText &operator<<(int n)
    {
        char buf[16];
        return *this << QLatin1StringView(buf, std::snprintf(buf, sizeof buf, "%d", n));
    }

    QString FString;
    QByteArray FBytes;

private:
    bool FAscii;
};

namespace
{

// An address as a link; the address quoted so that blanks and quotes in it stay inside it.
QString MakeLinks(const QString &s, bool Full)
{
    if (s.contains(QLatin1String("</")))
        return s;
    qsizetype at = s.indexOf(QLatin1String("mailto:"));
    qsizetype len = 7;
    if (at < 0) {
        at = s.indexOf(QLatin1String("://"));
        len = 3;
    }
    if (at < 0)
        return s;
    const QString shown = Full ? s : s.mid(at + len, 255);
    QString href = s;
    href.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return QLatin1String("<a href=\"") + href + QLatin1String("\">") + shown + QLatin1String("</a>");
}

// What makes a cell's style: equal keys, equal style text. -1: no colour written.
struct TStyleKey
{
    int64_t Background = -1;
    int64_t Color = -1;
    int Size = 0;
    bool Italic = false;
    bool Bold = false;
    QString Family;
    int HA = 0;
    int VA = 0;
    bool operator==(const TStyleKey &) const = default;
};

struct TStyleKeyHash
{
    size_t operator()(const TStyleKey &k) const
    {
        size_t h = qHash(k.Family);
        for (int64_t v : {k.Background, k.Color, int64_t(k.Size), int64_t(k.Italic) | int64_t(k.Bold) << 1 |
                                                                      int64_t(k.HA) << 2 | int64_t(k.VA) << 4})
            h = h * 1000003u ^ size_t(v);
        return h;
    }
};

// Writes the pictures of one export as images/img<n>.jpg under a directory.
class TImageWriter
{
public:
    explicit TImageWriter(const QString &Dir) : FDir(Dir) {}

    int Next = 0;

    // The reference to the written picture.
    QString Write(const QByteArray &Jpeg)
    {
        if (!FReady) {
            const QString folder = FDir + QStringLiteral("images");
            const QDir base(FDir.isEmpty() ? QStringLiteral(".") : FDir);
            if (!base.mkpath(QStringLiteral("images")))
                throw Exception(QStringLiteral("Cannot create ") + folder);
            FReady = true;
        }
        const QString name = QStringLiteral("images/img") + QString::number(Next++) + QStringLiteral(".jpg");
        WriteFileWholeOrThrow(FDir + name, Jpeg);
        return QStringLiteral("<img src= \"file://") + FDir + name + QStringLiteral("\">");
    }

    // A JPEG picture goes out as it is; any other graphic is drawn onto a bitmap of its size.
    QString WriteGraphic(TGraphic *G)
    {
        if (auto *jpeg = dynamic_cast<TJPEGImage *>(G))
            return Write(jpeg->SaveToData());
        TBitmap bmp(G->Width(), G->Height());
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, G->Width(), G->Height()));
        bmp.Canvas()->Draw(0, 0, G);
        return Write(EncodeJPEG(bmp.Image(), 90));
    }

    QString WriteListImage(TCustomImageList *List, int Index)
    {
        TBitmap bmp(List->Width(), List->Height());
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, List->Width(), List->Height()));
        List->Draw(bmp.Canvas(), 0, 0, Index);
        return Write(EncodeJPEG(bmp.Image(), 90));
    }

private:
    QString FDir;
    bool FReady = false;
};

} // namespace

QString TProStringGrid::SaveToHTMLString(const QString &dir)
{
    THTMLText head(false), table(false);
    WriteHTMLParts(head, table, dir);
    head.FString += table.FString;
    return head.FString;
}

void TProStringGrid::WriteHTMLParts(THTMLText &Head, THTMLText &Table, const QString &dir)
{
    const THTMLSettings *hs = FHTMLSettings.get();
    const bool fixedRowsOut = FSaveFixedCells || FSaveFixedRows;
    const bool fixedColsOut = FSaveFixedCells || FSaveFixedCols;
    const int firstCol = fixedColsOut ? 0 : FixedCols();
    const int firstRow = fixedRowsOut ? 0 : FixedRows();
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    const bool headerRow = FixedRows() > 0 && fixedRowsOut;
    const TIntList *widths = hs->ColWidths();

    if (hs->XHTML) {
        Head << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
        Head << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n";
        Head << "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n";
        Head << "<HTML xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\r\n";
    }
    Head << hs->PrefixTag;

    // Styles are numbered in order of first use and found again by hash of what makes them.
    std::unordered_map<TStyleKey, int, TStyleKeyHash> styleIndex;
    std::vector<QString> styles;
    // The start of each style's cell tag.
    std::vector<QString> classOpen;
    // One font for the body cells and one for the fixed ones: each cell's font is set equal to
    // the grid's or the fixed font first (and only when it differs), so a font that served the
    // same kind of cell before is rarely set again.
    TFont bodyFont, fixedFont;
    TBrush brush;
    const TColorRef gridColor = ColorToRGB(Color());
    auto styleOf = [&](int c, int r, bool header, bool &ww) {
        TGridDrawState state;
        TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
        TCellGradientDirection gd = GradientVertical;
        TAlignment ha = taLeftJustify;
        TVAlignment va = vtaTop;
        ww = WordWrap();
        // The font becomes the grid's or the fixed font whatever it held before (an equal one
        // is left as it is), so the previous cell's font is a good start.
        brush.SetColor(clNone);
        TFont &font = c >= FixedCols() && r >= FixedRows() ? bodyFont : fixedFont;
        GetVisualProperties(c, r, state, false, false, true, &brush, colorTo, mirror, mirrorTo, &font, ha, va, ww, gd);
        const bool fixed = header || state.Contains(gdFixed) || c < FixedCols() || r < FixedRows();
        TStyleKey key;
        const TColor bg = header ? FixedColor() : brush.Color();
        // A body cell's background is written when it is the cell's own, not the grid's.
        if (hs->SaveColor && bg != clNone && (fixed || ColorToRGB(bg) != gridColor))
            key.Background = int64_t(ColorToRGB(bg));
        if (hs->SaveColor && font.Color() != clNone)
            key.Color = int64_t(ColorToRGB(font.Color()));
        key.Size = font.Size();
        key.Italic = font.Style().Contains(fsItalic);
        key.Bold = font.Style().Contains(fsBold);
        key.Family = font.Name();
        key.HA = int(ha);
        key.VA = int(va);
        const auto found = styleIndex.find(key);
        if (found != styleIndex.end())
            return found->second;

        QString s;
        auto part = [&s](const QString &p) {
            if (!s.isEmpty())
                s += QLatin1Char(';');
            s += p;
        };
        if (key.Background >= 0)
            part(QStringLiteral("background-color: #") + ColorToHex(TColor(key.Background)));
        if (key.Color >= 0)
            part(QStringLiteral("color: #") + ColorToHex(TColor(key.Color)));
        part(QStringLiteral("font-size:") + QString::number(key.Size) + QStringLiteral("pt"));
        if (key.Italic)
            part(QStringLiteral("font-style: italic"));
        if (key.Bold)
            part(QStringLiteral("font-weight: bold"));
        part(QStringLiteral("font-family: ") + key.Family);
        if (ha == taRightJustify)
            part(QStringLiteral("text-align: right"));
        else if (ha == taCenter)
            part(QStringLiteral("text-align: center"));
        part(va == vtaTop ? QStringLiteral("vertical-align: top")
                          : va == vtaCenter ? QStringLiteral("vertical-align: middle") : QStringLiteral("vertical-align: bottom"));
        const int k = int(styles.size());
        styles.push_back(s);
        classOpen.push_back(QStringLiteral("<TD class=\"c") + QString::number(k) + QLatin1Char('"'));
        styleIndex.emplace(std::move(key), k);
        return k;
    };

    TImageWriter images(dir);
    // The cell's content with its pictures, as the cell's graphic has them.
    auto content = [&](int rc, int r, const QString &text) {
        if (!hs->ExportImages)
            return text;
        TCellGraphic *g = GetCellGraphic(rc, r);
        if (!g)
            return text;
        TCustomImageList *list = FGridImages;
        auto validIndex = [list](int i) { return list && i >= 0 && i < list->Count(); };
        switch (g->CellType()) {
        case ctBitmap:
            if (TBitmap *b = g->CellBitmap(); b && !b->Empty())
                return text + images.WriteGraphic(b);
            return text;
        case ctImageList:
            if (validIndex(g->CellIndex()))
                return images.WriteListImage(list, g->CellIndex()) + text;
            return text;
        case ctDataImage: {
            int32_t i = 0;
            if (TryStrToInt(Trim(text), i) && validIndex(i))
                return images.WriteListImage(list, i);
            return QString();
        }
        case ctNode:
            return QStringLiteral("+") + text;
        case ctImages: {
            QString s;
            if (const TIntList *l = g->CellIntList())
                for (int k = 0; k < l->Count(); ++k)
                    if (validIndex(l->GetInteger(k)))
                        s += images.WriteListImage(list, l->GetInteger(k));
            return s + text;
        }
        case ctPicture:
            if (TPicture *p = g->CellPicture(); p && p->Graphic() && !p->Graphic()->Empty())
                return text + images.WriteGraphic(p->Graphic());
            return text;
        default:
            return text;
        }
    };

    THTMLText &table = Table;
    // About what a cell line takes, so that the text grows seldom.
    table.Reserve(table.Size() + qsizetype(lastRow - firstRow + 1) * (lastCol - firstCol + 1) * 32);
    table << "<TABLE BORDER=\"" << hs->BorderSize << "\" ";
    table << "CELLSPACING=\"" << hs->CellSpacing << "\" ";
    table << "CELLPADDING=\"" << hs->CellPadding << "\" ";
    if (!hs->Summary.isEmpty())
        table << "SUMMARY=\"" << hs->Summary << "\" ";
    if (!hs->TableStyle.isEmpty())
        table << " " << hs->TableStyle << " ";
    table << " WIDTH=\"" << hs->Width << "%\">\r\n";

    auto cellLine = [&](int c, int r, bool header, const QString &widthAttr, const QString &body) {
        bool ww = true;
        const int style = styleOf(c, r, header, ww);
        const int rc = RealColIndex(c);
        table << classOpen[size_t(style)];
        const TPoint span = CellSpan(rc, r);
        if (span.X > 0)
            table << " COLSPAN=\"" << span.X + 1 << "\"";
        if (span.Y > 0)
            table << " ROWSPAN=\"" << span.Y + 1 << "\"";
        if (!ww)
            table << " nowrap";
        table << widthAttr << ">" << body << "</td>\r\n";
    };

    QString text;
    int bodyRow = firstRow;
    if (headerRow) {
        bodyRow = 1;
        table << "<TR>\r\n";
        for (int c = firstCol; c <= lastCol; ++c) {
            const int rc = RealColIndex(c);
            if (IsMergedNonBaseCell(rc, 0))
                continue;
            SaveCell(rc, 0, text);
            text = LineBreaksToBR(text);
            if (FURLShow)
                text = MakeLinks(text, FURLFull);
            if (text.isEmpty())
                text = QStringLiteral("&nbsp;");
            const QString width = c < widths->Count() ? QStringLiteral(" WIDTH=") + QString::number(widths->GetInteger(c))
                                                      : QString();
            cellLine(c, 0, true, width, content(rc, 0, text));
        }
        table << "</TR>\r\n";
    }
    images.Next = std::max(1, images.Next);

    std::vector<QString> bodyWidths;
    for (int k = 0; k < widths->Count(); ++k)
        bodyWidths.push_back(QStringLiteral(" width=") + QString::number(widths->GetInteger(k)));

    ExportNotification(esExportStart, bodyRow);
    for (int r = bodyRow; r <= lastRow; ++r) {
        ExportNotification(esExportNextRow, r);
        table << "<TR>\r\n";
        for (int c = firstCol; c <= lastCol; ++c) {
            const int rc = RealColIndex(c);
            if (IsMergedNonBaseCell(rc, r))
                continue;
            SaveCell(rc, r, text);
            if (hs->ConvertSpecialChars)
                text = EncodeHTMLEntities(text);
            if (hs->NonBreakingText)
                text = EncodeHTMLSpaces(text);
            if (text.contains(QChar(13)))
                text = LineBreaksToBR(text);
            if (FURLShow)
                text = MakeLinks(text, FURLFull);
            if (std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 32; }))
                text = QStringLiteral("&nbsp;");
            const int k = c - firstCol;
            cellLine(c, r, false, !headerRow && k < widths->Count() ? bodyWidths[size_t(k)] : QString(),
                     content(rc, r, text));
        }
        table << "</TR>\r\n";
    }
    ExportNotification(esExportDone, -1);

    table << "</TABLE>\r\n";
    if (!hs->SuffixTag.isEmpty())
        table << hs->SuffixTag << "\r\n";
    if (hs->XHTML)
        table << "</HTML>\r\n";

    Head << "<style>\r\n";
    for (size_t k = 0; k < styles.size(); ++k)
        Head << ".c" << int(k) << " {" << styles[k] << "}\r\n";
    Head << "</style>\r\n";
}

void TProStringGrid::SaveToHTML(const QString &FileName, bool Show, bool Unicode) { WriteHTML(FileName, false, Show, Unicode); }

void TProStringGrid::AppendToHTML(const QString &FileName, bool Show, bool Unicode) { WriteHTML(FileName, true, Show, Unicode); }

void TProStringGrid::WriteHTML(const QString &FileName, bool Append, bool Show, bool Unicode)
{
    const THTMLSettings *hs = FHTMLSettings.get();
    TStringList lines;
    if (Append) {
        try {
            lines.LoadFromFile(FileName);
        } catch (const Exception &) {
            lines.Clear();
        }
    }
    if (!hs->HeaderFile.isEmpty()) {
        TStringList header;
        header.LoadFromFile(hs->HeaderFile);
        lines.AddStrings(&header);
    }
    QString dir = ExtractFilePath(FileName);
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (Unicode) {
        lines.Add(SaveToHTMLString(dir));
        if (!hs->FooterFile.isEmpty()) {
            TStringList footer;
            footer.LoadFromFile(hs->FooterFile);
            lines.AddStrings(&footer);
        }
        lines.SaveToFile(FileName, TEncoding::Unicode());
    } else {
        // The list's text, each line followed by CR LF, as 7-bit bytes made piece by piece: the
        // export is never joined into one string nor passed over again.
        THTMLText head(true), table(true);
        for (int i = 0; i < lines.Count(); ++i)
            head << lines.Strings(i) << "\r\n";
        WriteHTMLParts(head, table, dir);
        table << "\r\n";
        if (!hs->FooterFile.isEmpty()) {
            TStringList footer;
            footer.LoadFromFile(hs->FooterFile);
            for (int i = 0; i < footer.Count(); ++i)
                table << footer.Strings(i) << "\r\n";
        }
        WriteFileWholeOrThrow(FileName, head.FBytes + table.FBytes);
    }
    if (Show || hs->AutoPreview)
        ShellExecute(0, QStringLiteral("open"), FileName, QString(), QString(), SW_SHOWNORMAL);
}

void TProStringGrid::CopyToClipBoardAsHTML()
{
    // References keep every character whatever code page the receiver reads the 8-bit text in,
    // and keep the envelope's offsets, which count bytes, right.
    QString html = ToAsciiReferences(SaveToHTMLString(QString()));
    AddHTMLClipboardHeader(html);
    TClipboard *cb = Clipboard();
    cb->Open();
    try {
        cb->Clear();
        cb->SetAsHandle(HTMLClipboardFormat(), html.toLatin1());
        cb->SetAsText(html);
    } catch (...) {
        cb->Close();
        throw;
    }
    cb->Close();
}
