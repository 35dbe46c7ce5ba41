// Settings kept outside the cells: the column state string, the column store, the visual
// properties file and the print settings.
#include "framework/graphics/Graphics.h"
#include "framework/os/IniFiles.h"
#include "framework/os/Registry.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// ---- Column state string ---------------------------------------------------------------------

QStringList CommaList(const QStringList &Sections, int Index)
{
    // An absent or empty section gives an empty list. Splitting an empty text would give one empty
    // entry instead, and callers that test the size would take that for a value. The text
    // 3#64,64,64 has two sections, so asking for index 2 gives an empty list.
    if (Index >= Sections.size() || Sections[Index].isEmpty())
        return {};
    return Sections[Index].split(QLatin1Char(','));
}

// Callers pass the size of the short list, which is the first zero-based position it lacks: two
// entries where three are needed report index 2.
[[noreturn]] void MissingEntry(int Index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// The first N entries as integers; fewer entries raise the list's index error.
std::vector<int> Numbers(const QStringList &List, int N)
{
    // Entries past N are ignored. The check comes before the first conversion, so a list both
    // short and malformed reports the missing index.
    if (List.size() < N)
        MissingEntry(int(List.size()));
    std::vector<int> r;
    r.reserve(size_t(N));
    for (int i = 0; i < N; ++i)
        r.push_back(StrToInt(List[i]));
    return r;
}

// For every index p = 0 .. N - 1 the first position holding it; indices not held are skipped.
std::vector<int> Inverse(const std::vector<int> &S, int N)
{
    // -1 stands for an index not held. A negative N becomes 0, since converting it to size_t would
    // ask for a huge vector.
    std::vector<int> at(size_t(std::max(N, 0)), -1);
    // Runs from the back so that the lowest position is written last and wins when an index occurs
    // twice. With N = 3, S = 2,0,1 gives at = 1,2,0, while S = 1,1,0 gives at = 2,0,-1.
    for (int i = int(S.size()) - 1; i >= 0; --i)
        if (S[size_t(i)] >= 0 && S[size_t(i)] < N)
            at[size_t(S[size_t(i)])] = i;
    // Dropping the gaps can make the result shorter than N and moves later entries down: at =
    // 2,-1,0 gives P = 2,0, where P[1] belongs to index 2.
    std::vector<int> P;
    for (int i : at)
        if (i >= 0)
            P.push_back(i);
    return P;
}

// Replaces the whole content. A load uses it on FColumnOrder twice: first with the inverse order
// that ResetColumnOrder works from, then with the saved order that stays.
void LoadOrder(TIntList *List, const std::vector<int> &Values)
{
    List->Clear();
    for (int v : Values)
        List->Add(v);
}

// A stored width within what the grid keeps for a hidden column (16 bits), so that widths
// summed across the grid cannot overflow.
int StoredWidth(int Width) { return std::clamp(Width, 0, 32767); }

// Points beyond what a font can be keep a stored size from overflowing the font's height.
int FontPoints(int Size) { return std::clamp(Size, -1638, 1638); }

// ---- Column store ------------------------------------------------------------------------------

// A load leaves the store's file as it is, so a read-only file loads and a missing one stays
// missing.
void WithColumnStore(TProStringGrid *Grid, bool Write,
                     const std::function<void(TCustomIniFile &, const QString &)> &Body)
{
    const TColumnSize *cs = Grid->ColumnSize();
    // Without both a key and a section, or in the designer, Body is not called and the caller gets
    // no sign of it.
    if (cs->Key().isEmpty() || cs->Section().isEmpty() || Grid->ComponentState().Contains(csDesigning))
        return;
    std::unique_ptr<TCustomIniFile> store;
    // A location other than clIniFile means the registry. Body sees just the common base class, so
    // the same code serves both.
    if (cs->Location() == clIniFile)
        store = std::make_unique<TMemIniFile>(cs->Key());
    else
        store = std::make_unique<TRegistryIniFile>(cs->Key());
    // An exception from Body skips UpdateFile, so for an INI file whatever was written so far
    // stays in memory and the file keeps its old content.
    Body(*store, cs->Section());
    if (Write || cs->Location() != clIniFile)
        store->UpdateFile();
}

QString Numbered(const char *Prefix, int i) { return QLatin1String(Prefix) + QString::number(i); }

// ---- Visual properties file --------------------------------------------------------------------

enum TPropKind { pkColor, pkBool, pkInt, pkText, pkStyle, pkEnum };

// Get returns the current value as text, and Set parses a text and applies it, so saving and
// loading need no knowledge of the property's type. The closures hold raw pointers to the grid or
// its parts and must not outlive them.
struct TVisualProp
{
    QString Key;
    TPropKind Kind;
    std::function<QString()> Get;
    std::function<void(const QString &)> Set;
};

QString BoolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
// Whatever is not the word true, in upper or lower case, reads as false, and so does the empty
// text of a missing key.
bool TextBool(const QString &s) { return s.toUpper() == QLatin1String("TRUE"); }
TColor TextColor(const QString &s) { return s.isEmpty() ? clNone : StringToColor(s); }

// The position of a name is the ordinal of its TFontStyle, since StyleText and TextStyle both cast
// the index. Reordering the table would swap styles on load.
const char *const kStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Names come out in table order: bold with underline gives fsBold,fsUnderline, and a plain style
// gives an empty text.
QString StyleText(const TFontStyles &Style)
{
    QStringList names;
    for (int i = 0; i < 4; ++i)
        if (Style.Contains(TFontStyle(i)))
            names << QLatin1String(kStyleNames[i]);
    return names.join(QLatin1Char(','));
}

// Looks for the names as substrings, so order and separators do not matter, but case does. This
// works because no name in the table is part of another.
TFontStyles TextStyle(const QString &s)
{
    TFontStyles st;
    for (int i = 0; i < 4; ++i)
        if (s.contains(QLatin1String(kStyleNames[i])))
            st.Include(TFontStyle(i));
    return st;
}

// The index of the identifier Value names (ignoring case), -1 for none.
int EnumIndex(const QString &Value, const QStringList &Names)
{
    for (int i = 0; i < Names.size(); ++i)
        if (Value.compare(Names[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// In these lists the position of a name is the enum value, because Build casts the found index to
// the enum and back. The order must follow the enum declarations.
const QStringList kControlStyles = {
    QStringLiteral("csClassic"), QStringLiteral("csFlat"), QStringLiteral("csWinXP"), QStringLiteral("csBorland"),
    QStringLiteral("csDUZ"),     QStringLiteral("csGlyph"), QStringLiteral("csTheme")};
const QStringList kBackGroundDisplays = {QStringLiteral("bdTile"), QStringLiteral("bdFixed"),
                                         QStringLiteral("bdGradientHorz"), QStringLiteral("bdGradientVert")};
const QStringList kBackGroundCells = {QStringLiteral("bcNormal"), QStringLiteral("bcFixed"), QStringLiteral("bcAll")};

// Ties the file's keys to the grid's accessors in one table, so that saving and loading share the
// same key names. The table is filled by the constructor and not changed afterwards; LoadOrder
// hands out pointers into it, which are valid only while the object lives.
class TVisualProps
{
public:
    explicit TVisualProps(TProStringGrid *G) : g(G) { Build(); }
    // In the order the file lists them.
    const std::vector<TVisualProp> &Props() const { return props; }
    // In the order a load applies them. A new look resets colours of its own, so the look comes
    // first and every colour of the file then wins; the grid line colours go before the
    // grouping values.
    std::vector<const TVisualProp *> LoadOrder() const
    {
        std::vector<const TVisualProp *> r;
        const TVisualProp *lines[2] = {nullptr, nullptr};
        // The first pass picks out the three entries that leave their place. Look goes straight
        // into r, and the second pass relies on finding it as r.front(), so the key here must
        // match the one in Build.
        for (const TVisualProp &p : props) {
            if (p.Key == QLatin1String("Look"))
                r.push_back(&p);
            else if (p.Key == QLatin1String("GridLineColor"))
                lines[0] = &p;
            else if (p.Key == QLatin1String("GridFixedLineColor"))
                lines[1] = &p;
        }
        for (const TVisualProp &p : props) {
            // Comparing addresses works because both passes walk the same vector by reference. It
            // keeps the three entries from being listed twice.
            if (&p == lines[0] || &p == lines[1] || &p == r.front())
                continue;
            r.push_back(&p);
            // This entry marks the place because the grouping entries follow it in Build. The line
            // colours are added nowhere else, so if this key were renamed in Build alone, a load
            // would leave them out.
            if (p.Key == QLatin1String("SearchFooter.ColorTo"))
                r.insert(r.end(), {lines[0], lines[1]});
        }
        return r;
    }

private:
    // Turns typed accessors into text closures. Get and Set are captured by value because the
    // parameters are gone by the time the table is used; Bool, Int and Enum work the same way.
    void Color(const char *Key, std::function<TColor()> Get, std::function<void(TColor)> Set)
    {
        props.push_back({QLatin1String(Key), pkColor, [Get] { return ColorToString(Get()); },
                         [Set](const QString &v) { Set(TextColor(v)); }});
    }
    void Bool(const char *Key, std::function<bool()> Get, std::function<void(bool)> Set)
    {
        props.push_back({QLatin1String(Key), pkBool, [Get] { return BoolText(Get()); },
                         [Set](const QString &v) { Set(TextBool(v)); }});
    }
    void Int(const char *Key, std::function<int()> Get, std::function<void(int)> Set)
    {
        // The number goes to Set as read; a limit belongs in the closure passed in, as with
        // Balloon.Transparency.
        props.push_back({QLatin1String(Key), pkInt, [Get] { return QString::number(Get()); },
                         [Set](const QString &v) { Set(StrToInt(v)); }});
    }
    void Enum(const char *Key, const QStringList &Names, std::function<int()> Get, std::function<void(int)> Set)
    {
        // For an index outside the list, value() gives an empty text, where operator[] would not
        // be allowed.
        props.push_back({QLatin1String(Key), pkEnum, [Get, Names] { return Names.value(Get()); },
                         [Set, Names](const QString &v) {
                             const int i = EnumIndex(v, Names);
                             // An unknown or empty name leaves the property as it is, unlike a
                             // colour or a boolean, which an empty value sets to clNone or false.
                             if (i >= 0)
                                 Set(i);
                         }});
    }
    // Adds four entries under one prefix, so FixedFont gives FixedFont.Color, FixedFont.Style,
    // FixedFont.Size and FixedFont.Name. The setters change the font object in place, so F must
    // remain the grid's font while the table is in use.
    void Font(const char *Name, TFont *F)
    {
        const QString n = QLatin1String(Name);
        props.push_back({n + QLatin1String(".Color"), pkColor, [F] { return ColorToString(F->Color()); },
                         [F](const QString &v) { F->SetColor(TextColor(v)); }});
        props.push_back({n + QLatin1String(".Style"), pkStyle, [F] { return StyleText(F->Style()); },
                         [F](const QString &v) { F->SetStyle(TextStyle(v)); }});
        props.push_back({n + QLatin1String(".Size"), pkInt, [F] { return QString::number(F->Size()); },
                         [F](const QString &v) { F->SetSize(FontPoints(StrToInt(v))); }});
        props.push_back({n + QLatin1String(".Name"), pkText, [F] { return F->Name(); },
                         [F](const QString &v) { F->SetName(v); }});
    }

    // The order of the calls is the order of the lines in the saved file. One call here is enough
    // for both saving and loading a new property, and its place also decides when a load applies
    // it, apart from the three entries LoadOrder moves.
    void Build()
    {
        // A local copy lets the closures capture the grid pointer by value. Naming the member g in
        // them would capture this and tie them to the table object.
        TProStringGrid *G = g;
        Color("Color", [G] { return G->Color(); }, [G](TColor c) { G->SetColor(c); });
        Color("HintColor", [G] { return G->HintColor(); }, [G](TColor c) { G->SetHintColor(c); });
        Color("SelectionColor", [G] { return G->SelectionColor(); }, [G](TColor c) { G->SetSelectionColor(c); });
        Color("SelectionColorTo", [G] { return G->SelectionColorTo(); }, [G](TColor c) { G->SetSelectionColorTo(c); });
        Color("SelectionMirrorColor", [G] { return G->SelectionMirrorColor(); },
              [G](TColor c) { G->SetSelectionMirrorColor(c); });
        Color("SelectionMirrorColorTo", [G] { return G->SelectionMirrorColorTo(); },
              [G](TColor c) { G->SetSelectionMirrorColorTo(c); });
        Color("SelectionTextColor", [G] { return G->SelectionTextColor(); },
              [G](TColor c) { G->SetSelectionTextColor(c); });
        Color("URLColor", [G] { return G->URLColor(); }, [G](TColor c) { G->SetURLColor(c); });
        Bool("URLShow", [G] { return G->URLShow(); }, [G](bool b) { G->SetURLShow(b); });
        Bool("URLShowInText", [G] { return G->URLShowInText(); }, [G](bool b) { G->SetURLShowInText(b); });
        Color("ScrollColor", [G] { return G->ScrollColor(); }, [G](TColor c) { G->SetScrollColor(c); });
        Color("ActiveRowColor", [G] { return G->ActiveRowColor(); }, [G](TColor c) { G->SetActiveRowColor(c); });
        Bool("ActiveRowShow", [G] { return G->ActiveRowShow(); }, [G](bool b) { G->SetActiveRowShow(b); });
        Bool("ActiveCellShow", [G] { return G->ActiveCellShow(); }, [G](bool b) { G->SetActiveCellShow(b); });
        Font("Font", G->Font());
        Color("ActiveCellColor", [G] { return G->ActiveCellColor(); }, [G](TColor c) { G->SetActiveCellColor(c); });
        Color("ActiveCellColorTo", [G] { return G->ActiveCellColorTo(); },
              [G](TColor c) { G->SetActiveCellColorTo(c); });
        Font("ActiveCellFont", G->ActiveCellFont());
        Font("FixedFont", G->FixedFont());
        // The pointers to this and the other settings objects are fetched once and copied into the
        // closures, so these objects must not be replaced while the table is in use.
        TBalloonSettings *b = G->Balloon();
        Color("Balloon.BackgroundColor", [b] { return b->BackgroundColor(); },
              [b](TColor c) { b->SetBackgroundColor(c); });
        Color("Balloon.TextColor", [b] { return b->TextColor(); }, [b](TColor c) { b->SetTextColor(c); });
        // Clamped before narrowing: 300 gives 255, whereas a bare cast to uint8_t would wrap it to
        // 44.
        Int("Balloon.Transparency", [b] { return int(b->Transparency()); },
            [b](int v) { b->SetTransparency(uint8_t(std::clamp(v, 0, 255))); });
        TBands *bands = G->Bands();
        Color("Bands.PrimaryColor", [bands] { return bands->PrimaryColor(); },
              [bands](TColor c) { bands->SetPrimaryColor(c); });
        Color("Bands.SecondaryColor", [bands] { return bands->SecondaryColor(); },
              [bands](TColor c) { bands->SetSecondaryColor(c); });
        Bool("Bands.Active", [bands] { return bands->Active(); }, [bands](bool v) { bands->SetActive(v); });
        TSortSettings *ss = G->SortSettings();
        Color("SortSettings.IndexColor", [ss] { return ss->IndexColor(); }, [ss](TColor c) { ss->SetIndexColor(c); });
        TFloatingFooter *ff = G->FloatingFooter();
        Color("FloatingFooter.Color", [ff] { return ff->Color(); }, [ff](TColor c) { ff->SetColor(c); });
        TControlLook *cl = G->ControlLook();
        Int("ControlLook.CheckSize", [cl] { return cl->CheckSize(); }, [cl](int v) { cl->SetCheckSize(v); });
        Color("ControlLook.Color", [cl] { return cl->Color(); }, [cl](TColor c) { cl->SetColor(c); });
        Color("ControlLook.CommentColor", [cl] { return cl->CommentColor(); },
              [cl](TColor c) { cl->SetCommentColor(c); });
        Enum("ControlLook.ControlStyle", kControlStyles, [cl] { return int(cl->ControlStyle()); },
             [cl](int v) { cl->SetControlStyle(TCellControlStyle(v)); });
        Color("ControlLook.FixedGradientFrom", [cl] { return cl->FixedGradientFrom(); },
              [cl](TColor c) { cl->SetFixedGradientFrom(c); });
        Color("ControlLook.FixedGradientTo", [cl] { return cl->FixedGradientTo(); },
              [cl](TColor c) { cl->SetFixedGradientTo(c); });
        Int("ControlLook.RadioSize", [cl] { return cl->RadioSize(); }, [cl](int v) { cl->SetRadioSize(v); });
        Bool("ControlLook.FlatButton", [cl] { return cl->FlatButton(); }, [cl](bool v) { cl->SetFlatButton(v); });
        Color("ControlLook.ProgressBorderColor", [cl] { return cl->ProgressBorderColor(); },
              [cl](TColor c) { cl->SetProgressBorderColor(c); });
        Bool("ControlLook.ProgressXP", [cl] { return cl->ProgressXP(); }, [cl](bool v) { cl->SetProgressXP(v); });
        QStringList looks;
        // The position in looks has to equal the TGridLook value, since Enum looks the name up by
        // that value and passes the found position back to be cast.
        for (int l = glStandard; l <= glOffice2007; ++l)
            looks << TProStringGrid::LookIdentifier(TGridLook(l));
        // glCustom has no identifier: it is written empty and an empty value changes nothing.
        Enum("Look", looks, [G] { return int(G->Look()); }, [G](int v) { G->SetLook(TGridLook(v)); });
        TSearchFooter *sf = G->SearchFooter();
        Color("SearchFooter.Color", [sf] { return sf->Color(); }, [sf](TColor c) { sf->SetColor(c); });
        Color("SearchFooter.ColorTo", [sf] { return sf->ColorTo(); }, [sf](TColor c) { sf->SetColorTo(c); });
        TGrouping *gr = G->Grouping();
        Color("Grouping.HeaderColor", [gr] { return gr->HeaderColor(); }, [gr](TColor c) { gr->SetHeaderColor(c); });
        Color("Grouping.HeaderColorTo", [gr] { return gr->HeaderColorTo(); },
              [gr](TColor c) { gr->SetHeaderColorTo(c); });
        Color("Grouping.HeaderTextColor", [gr] { return gr->HeaderTextColor(); },
              [gr](TColor c) { gr->SetHeaderTextColor(c); });
        Bool("Grouping.HeaderUnderline", [gr] { return gr->HeaderUnderline(); },
             [gr](bool v) { gr->SetHeaderUnderline(v); });
        Color("Grouping.HeaderLineColor", [gr] { return gr->HeaderLineColor(); },
              [gr](TColor c) { gr->SetHeaderLineColor(c); });
        Int("Grouping.HeaderLineWidth", [gr] { return gr->HeaderLineWidth(); },
            [gr](int v) { gr->SetHeaderLineWidth(v); });
        Color("Grouping.SummaryColor", [gr] { return gr->SummaryColor(); }, [gr](TColor c) { gr->SetSummaryColor(c); });
        Color("Grouping.SummaryColorTo", [gr] { return gr->SummaryColorTo(); },
              [gr](TColor c) { gr->SetSummaryColorTo(c); });
        Color("Grouping.SummaryTextColor", [gr] { return gr->SummaryTextColor(); },
              [gr](TColor c) { gr->SetSummaryTextColor(c); });
        Bool("Grouping.SummaryLine", [gr] { return gr->SummaryLine(); }, [gr](bool v) { gr->SetSummaryLine(v); });
        Color("Grouping.SummaryLineColor", [gr] { return gr->SummaryLineColor(); },
              [gr](TColor c) { gr->SetSummaryLineColor(c); });
        Int("Grouping.SummaryLineWidth", [gr] { return gr->SummaryLineWidth(); },
            [gr](int v) { gr->SetSummaryLineWidth(v); });
        Color("GridLineColor", [G] { return G->GridLineColor(); }, [G](TColor c) { G->SetGridLineColor(c); });
        Color("GridFixedLineColor", [G] { return G->GridFixedLineColor(); },
              [G](TColor c) { G->SetGridFixedLineColor(c); });
        TBackGround *bg = G->BackGround();
        Int("BackGround.Top", [bg] { return bg->Top(); }, [bg](int v) { bg->SetTop(v); });
        Int("BackGround.Left", [bg] { return bg->Left(); }, [bg](int v) { bg->SetLeft(v); });
        Enum("BackGround.Display", kBackGroundDisplays, [bg] { return int(bg->Display()); },
             [bg](int v) { bg->SetDisplay(TBackGroundDisplay(v)); });
        Enum("BackGround.Cells", kBackGroundCells, [bg] { return int(bg->Cells()); },
             [bg](int v) { bg->SetCells(TBackGroundCells(v)); });
        Color("BackGround.Color", [bg] { return bg->Color(); }, [bg](TColor c) { bg->SetColor(c); });
        Color("BackGround.ColorTo", [bg] { return bg->ColorTo(); }, [bg](TColor c) { bg->SetColorTo(c); });
    }

    TProStringGrid *g;
    std::vector<TVisualProp> props;
};

// ---- Print settings -----------------------------------------------------------------------------

QString YN(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

// Packs the styles into a number with one bit per TFontStyle ordinal: bold (0) with underline (2)
// gives 1 + 4 = 5, and plain gives 0.
int StyleBits(const TFontStyles &s)
{
    int bits = 0;
    for (int i = 0; i < 4; ++i)
        if (s.Contains(TFontStyle(i)))
            bits |= 1 << i;
    return bits;
}

// Reverses StyleBits: 5 gives bold and underline. Bits above the fourth are ignored, so 21 = 16 +
// 4 + 1 gives the same.
TFontStyles BitsStyle(int Bits)
{
    TFontStyles s;
    for (int i = 0; i < 4; ++i)
        if (Bits & (1 << i))
            s.Include(TFontStyle(i));
    return s;
}

// Prefix keeps several fonts apart in one section: an empty one gives the key FontName, Header
// gives HeaderFontName. ReadPrintFont must build the same keys.
void WritePrintFont(TCustomIniFile &Ini, const QString &Sec, const QString &Prefix, const TFont *F)
{
    Ini.WriteString(Sec, Prefix + QLatin1String("FontName"), F->Name());
    Ini.WriteInteger(Sec, Prefix + QLatin1String("FontSize"), F->Size());
    Ini.WriteInteger(Sec, Prefix + QLatin1String("FontStyle"), StyleBits(F->Style()));
    Ini.WriteInteger(Sec, Prefix + QLatin1String("FontColor"), int32_t(F->Color()));
}

// Missing keys do not leave the font alone: an empty section gives Arial, size 10, plain, colour
// 0.
void ReadPrintFont(TCustomIniFile &Ini, const QString &Sec, const QString &Prefix, TFont *F)
{
    F->SetName(Ini.ReadString(Sec, Prefix + QLatin1String("FontName"), QStringLiteral("Arial")));
    F->SetSize(FontPoints(Ini.ReadInteger(Sec, Prefix + QLatin1String("FontSize"), 10)));
    // The stored style replaces the font's: a plain stored font prints plain.
    F->SetStyle(BitsStyle(Ini.ReadInteger(Sec, Prefix + QLatin1String("FontStyle"), 0)));
    F->SetColor(TColor(Ini.ReadInteger(Sec, Prefix + QLatin1String("FontColor"), 0)));
}

TPrintPosition ReadPosition(TCustomIniFile &Ini, const QString &Sec, const char *Key)
{
    const int v = Ini.ReadInteger(Sec, QLatin1String(Key), 0);
    // The check precedes the cast, so a missing key, a negative number or 7 gives ppNone instead
    // of a value outside the accepted range.
    return v >= 1 && v <= 6 ? TPrintPosition(v) : ppNone;
}

} // namespace

// ---- Column state string -----------------------------------------------------------------------

QString TProStringGrid::ColumnStatesToString()
{
    // ColCount leaves hidden columns out, so the two counts together give the number of entries
    // per section. Three columns of width 64, unmoved and all shown, give 3#64,64,64#0,1,2#1,1,1.
    const int n = ColCount() + NumHiddenColumns();
    QStringList widths, order, shown;
    for (int i = 0; i < n; ++i) {
        // Widths go by visible position, and the default width fills the list up to n entries.
        // With column 1 of three hidden, visible widths 50 and 70 and a default of 64, the section
        // is 50,70,64 beside the flags 1,0,1.
        widths << QString::number(i < ColCount() ? ColWidths(i) : DefaultColWidth());
        // Columns added since the order was taken stand where they are.
        order << QString::number(i < FColumnOrder->Count() ? FColumnOrder->GetInteger(i) : i);
        shown << (IsHiddenColumn(i) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    return QString::number(n) + QLatin1Char('#') + widths.join(QLatin1Char(',')) + QLatin1Char('#') +
           order.join(QLatin1Char(',')) + QLatin1Char('#') + shown.join(QLatin1Char(','));
}

// Works in a fixed order: parse everything, show all columns and set their number, move them,
// hide, then set the widths. Widths come last because they go by visible position, which is
// settled only after the hiding.
void TProStringGrid::StringToColumnStates(const QString &Value)
{
    // A text without a separator, the empty one included, is ignored without an error; once there
    // is a separator, a bad count or a short section raises.
    if (!Value.contains(QLatin1Char('#')))
        return;
    const QStringList sections = Value.split(QLatin1Char('#'));
    const int n = StrToInt(sections[0]);
    if (n < 1)
        throw EConvertError(QStringLiteral("'%1' is not a valid column count").arg(sections[0]));
    // Everything is read before the grid changes, so a short or broken text leaves it as it was.
    const QStringList orderList = CommaList(sections, 2);
    // An empty order section is allowed and leaves the columns unmoved, but one that is present
    // must hold at least n numbers.
    const std::vector<int> saved = orderList.isEmpty() ? std::vector<int>() : Numbers(orderList, n);
    const QStringList shown = CommaList(sections, 3);
    // The flags are compared as text later and need no conversion, but the hiding loop indexes n
    // of them, so they have to exist.
    if (shown.size() < n)
        MissingEntry(int(shown.size()));
    const std::vector<int> widths = Numbers(CommaList(sections, 1), n);

    TGridUpdateLock lock(this);
    FColumnOrder->Clear();
    // Must precede SetColCount: n includes the hidden columns, so it is the right count only while
    // all of them are shown.
    UnHideColumnsAll();
    SetColCount(n);
    if (!orderList.isEmpty()) {
        // Entries of -1 name no column and are dropped, as LoadColPositions does with positions
        // the store lacks.
        std::vector<int> S;
        for (int v : saved)
            if (v != -1)
                S.push_back(v);
        // Telling the grid that each column came from where the saved order has it moves the
        // columns into that order.
        LoadOrder(FColumnOrder.get(), Inverse(S, n));
        // With columns A, B, C and the saved order 2,0,1 the inverse is 1,2,0: A belongs at
        // position 1, B at 2 and C at 0, so the reset arranges them as C, A, B. If no saved index
        // is in range the list is empty and nothing is moved.
        if (FColumnOrder->Count() > 0)
            ResetColumnOrder();
        // Has to follow the reset, which works from the inverse. From here on the list holds the
        // saved order itself, which is what ColumnStatesToString writes, so saving again gives the
        // same order.
        LoadOrder(FColumnOrder.get(), S);
    }
    // All columns are shown at this point, so just the exact text 0 has an effect; another entry
    // leaves its column visible.
    for (int c = n - 1; c >= 0; --c)
        if (shown[c] == QLatin1String("0"))
            HideColumn(c);
    const bool stretch = FColumnSize->Stretch();
    // -1 stands for the last column. It is worked out after the hiding because ColCount is smaller
    // by then.
    const int stretchCol = FColumnSize->StretchColumn() == -1 ? ColCount() - 1 : FColumnSize->StretchColumn();
    // Stretching stays off while the widths are set, so that it does not alter columns halfway
    // through; the old setting returns after the loop.
    FColumnSize->SetStretch(false);
    // Done before the width loop so that the stored widths have the last word, whatever a new
    // default does to the columns.
    if (stretch && stretchCol >= 0 && stretchCol < ColCount())
        SetDefaultColWidth(ColWidths(stretchCol));
    // Runs over the visible columns, which match the first entries of widths: from 50,70,64 with
    // one of three columns hidden, 50 and 70 are applied and 64 is not used. StoredWidth turns -5
    // into 0 and 40000 into 32767.
    for (int i = 0; i < ColCount(); ++i)
        SetColWidths(i, StoredWidth(widths[size_t(i)]));
    FColumnSize->SetStretch(stretch);
    if (stretch && stretchCol >= 0 && stretchCol < ColCount())
        StretchColumnWidth(stretchCol);
}

// ---- Column store ------------------------------------------------------------------------------

void TProStringGrid::SaveColSizes()
{
    WithColumnStore(this, true, [this](TCustomIniFile &Store, const QString &Sec) {
        // The key number is the visible position, so the widths fit again only if the same columns
        // are shown in the same order when they are loaded.
        for (int i = 0; i < ColCount(); ++i)
            Store.WriteInteger(Sec, Numbered("Col", i), ColWidths(i));
    });
}

void TProStringGrid::LoadColSizes()
{
    WithColumnStore(this, false, [this](TCustomIniFile &Store, const QString &Sec) {
        for (int i = 0; i < ColCount(); ++i) {
            // The current width serves as the default, so a column without a stored value compares
            // equal below and is left alone.
            const int w = Store.ReadInteger(Sec, Numbered("Col", i), ColWidths(i));
            if (w != ColWidths(i))
                SetColWidths(i, StoredWidth(w));
        }
    });
}

void TProStringGrid::SaveColPositions()
{
    WithColumnStore(this, true, [this](TCustomIniFile &Store, const QString &Sec) {
        for (int i = 0; i < FColumnOrder->Count(); ++i)
            Store.WriteInteger(Sec, Numbered("Pos", i), FColumnOrder->GetInteger(i));
    });
}

void TProStringGrid::LoadColPositions()
{
    WithColumnStore(this, false, [this](TCustomIniFile &Store, const QString &Sec) {
        // Pos0 stands for the whole set: without it the load ends before the hidden columns or the
        // order list are touched. The return leaves the lambda, not WithColumnStore.
        if (Store.ReadInteger(Sec, QStringLiteral("Pos0"), -1) == -1)
            return;
        // The order covers hidden columns too, so the count has to include them.
        const int total = ColCount() + NumHiddenColumns();
        // Collects the stored positions in sequence and leaves gaps out. It runs twice, for the
        // inverse and for the final order list, with the same result because nothing is written in
        // between.
        auto readSaved = [&] {
            std::vector<int> S;
            for (int i = 0; i < total; ++i) {
                const int v = Store.ReadInteger(Sec, Numbered("Pos", i), -1);
                if (v != -1)
                    S.push_back(v);
            }
            return S;
        };
        const std::vector<int> P = Inverse(readSaved(), total);
        TGridUpdateLock lock(this);
        // Hidden columns are noted now because UnHideColumnsAll below clears that state. P has at
        // most total entries, so list receives all of it.
        std::vector<int> hidden, list;
        for (int c = 0; c < total; ++c) {
            if (IsHiddenColumn(c))
                hidden.push_back(c);
            // Columns the store does not place stay where they are.
            if (c < int(P.size()))
                list.push_back(P[size_t(c)]);
        }
        LoadOrder(FColumnOrder.get(), list);
        UnHideColumnsAll();
        if (FColumnOrder->Count() > 0)
            ResetColumnOrder();
        for (int c : hidden)
            HideColumn(c);
        // The reset needed the inverse; afterwards the list must hold the stored order itself, so
        // that SaveColPositions writes the same values back.
        LoadOrder(FColumnOrder.get(), readSaved());
    });
}

// ---- Visual properties file --------------------------------------------------------------------

void TProStringGrid::SaveVisualProps(const QString &FileName)
{
    TStringList lines;
    const TVisualProps props(this);
    for (const TVisualProp &p : props.Props())
        lines.Add(p.Key + QLatin1Char('=') + p.Get());
    // All values were gathered before the file is opened, so a failing getter leaves it untouched.
    // The stream error becomes a general exception that names the file.
    try {
        lines.SaveToFile(FileName);
    } catch (const EStreamError &) {
        throw Exception(QStringLiteral("Cannot Create ") + FileName);
    }
}

void TProStringGrid::LoadVisualProps(const QString &FileName)
{
    TStringList lines;
    try {
        lines.LoadFromFile(FileName);
    } catch (const EStreamError &) {
        throw Exception(QStringLiteral("Cannot open file ") + FileName);
    }
    // Built after the file has been read, so a file that cannot be opened changes nothing in the
    // grid.
    TVisualProps props(this);
    // Set is also called for keys the file lacks, with an empty text: a colour then becomes
    // clNone, a boolean false and a font style plain, while an enum keeps its value.
    for (const TVisualProp *p : props.LoadOrder())
        p->Set(lines.Values(p->Key));
}

// ---- Print settings ----------------------------------------------------------------------------

namespace {

// The title lines with their line breaks written as backslash and n, as the print settings file
// keeps them. Lines which that form would not give back (a line holding a backslash and n, an
// empty last line) go in as their text with real line breaks instead: the INI store keeps those,
// and the escaped form never holds one.
QString TitleLinesValue(const QStringList &Lines)
{
    const QString escaped = LineBreaksToEscapes(Lines.join(QStringLiteral("\r\n")));
    // Tries the way back that LoadPrintSettings will take. The lines a and b return as two lines
    // and pass; a single line C:\new returns as C: and ew and fails.
    TStringList back;
    back.SetText(EscapesToLineBreaks(escaped));
    if (back.ToStringList() == Lines)
        return escaped;
    // The closing line break gives even a single line the mark LoadPrintSettings looks for. It
    // also preserves an empty last line, since SetText takes a final break as the end of a line
    // and not as the start of another.
    return Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

void TProStringGrid::SavePrintSettings(const QString &Key, const QString &Section)
{
    // Values gather in memory and reach the file together in UpdateFile; the file's other sections
    // were read in here and are written back with them.
    TMemIniFile ini(Key);
    const TPrintSettings *ps = FPrintSettings.get();
    const QString &s = Section;
    ini.WriteInteger(s, QStringLiteral("ColumnSpacing"), ps->ColumnSpacing);
    ini.WriteInteger(s, QStringLiteral("RowSpacing"), ps->RowSpacing);
    ini.WriteInteger(s, QStringLiteral("TitleSpacing"), ps->TitleSpacing);
    ini.WriteInteger(s, QStringLiteral("FixedHeight"), ps->FixedHeight);
    ini.WriteInteger(s, QStringLiteral("FixedWidth"), ps->FixedWidth);
    ini.WriteString(s, QStringLiteral("Centered"), YN(ps->Centered));
    ini.WriteString(s, QStringLiteral("NoAutoSize"), YN(ps->NoAutoSize));
    ini.WriteString(s, QStringLiteral("UseFixedHeight"), YN(ps->UseFixedHeight));
    ini.WriteString(s, QStringLiteral("UseFixedWidth"), YN(ps->UseFixedWidth));
    ini.WriteString(s, QStringLiteral("RepeatFixedRows"), YN(ps->RepeatFixedRows));
    ini.WriteString(s, QStringLiteral("RepeatFixedCols"), YN(ps->RepeatFixedCols));
    // The key is shorter than the field name, as is UseDefOrientation below; LoadPrintSettings
    // relies on these spellings.
    ini.WriteString(s, QStringLiteral("UseDisplFont"), YN(ps->UseDisplayFont));
    ini.WriteString(s, QStringLiteral("UseDefOrientation"), YN(ps->UseDefaultOrientation));
    // Enums are stored as ordinals, so reordering an enum's members would change the meaning of
    // files already written.
    ini.WriteInteger(s, QStringLiteral("Borders"), int(ps->Borders));
    ini.WriteInteger(s, QStringLiteral("BorderColor"), int32_t(ps->BorderColor));
    ini.WriteInteger(s, QStringLiteral("BorderStyle"), int(ps->BorderStyle));
    ini.WriteInteger(s, QStringLiteral("Date"), int(ps->Date));
    ini.WriteInteger(s, QStringLiteral("PageNr"), int(ps->PageNr));
    ini.WriteInteger(s, QStringLiteral("Title"), int(ps->Title));
    ini.WriteInteger(s, QStringLiteral("Time"), int(ps->Time));
    ini.WriteString(s, QStringLiteral("DateFormat"), ps->DateFormat);
    ini.WriteString(s, QStringLiteral("TitleText"), ps->TitleText);
    ini.WriteInteger(s, QStringLiteral("FooterSize"), ps->FooterSize);
    ini.WriteInteger(s, QStringLiteral("HeaderSize"), ps->HeaderSize);
    ini.WriteInteger(s, QStringLiteral("LeftSize"), ps->LeftSize);
    ini.WriteInteger(s, QStringLiteral("RightSize"), ps->RightSize);
    ini.WriteInteger(s, QStringLiteral("FitToPage"), int(ps->FitToPage));
    WritePrintFont(ini, s, QString(), ps->Font());
    WritePrintFont(ini, s, QStringLiteral("Header"), ps->HeaderFont());
    WritePrintFont(ini, s, QStringLiteral("Footer"), ps->FooterFont());
    ini.WriteString(s, QStringLiteral("PageNumSep"), ps->PageNumSep);
    ini.WriteString(s, QStringLiteral("PageSuffix"), ps->PageSuffix);
    ini.WriteString(s, QStringLiteral("PagePrefix"), ps->PagePrefix);
    ini.WriteInteger(s, QStringLiteral("Orientation"), int(ps->Orientation));
    ini.WriteString(s, QStringLiteral("TitleLines"), TitleLinesValue(ps->TitleLines()->ToStringList()));
    ini.WriteString(s, QStringLiteral("PrintGraphics"), YN(ps->PrintGraphics));
    ini.UpdateFile();
}

void TProStringGrid::LoadPrintSettings(const QString &Key, const QString &Section)
{
    // A missing file or section counts as one without keys: most settings then take the defaults
    // below instead of keeping their current values.
    TMemIniFile ini(Key);
    TPrintSettings *ps = FPrintSettings.get();
    const QString &s = Section;
    // The default applies to a missing key. A value that is present must be exactly Y, so a
    // lower-case y reads as false.
    auto yes = [&](const char *k, const char *Default) {
        return ini.ReadString(s, QLatin1String(k), QLatin1String(Default)) == QLatin1String("Y");
    };
    auto num = [&](const char *k, int Default) { return ini.ReadInteger(s, QLatin1String(k), Default); };
    ps->ColumnSpacing = num("ColumnSpacing", 20);
    ps->RowSpacing = num("RowSpacing", 20);
    ps->TitleSpacing = num("TitleSpacing", 20);
    ps->FixedHeight = num("FixedHeight", 0);
    ps->FixedWidth = num("FixedWidth", 0);
    ps->Centered = yes("Centered", "Y");
    ps->NoAutoSize = yes("NoAutoSize", "N");
    ps->UseFixedHeight = yes("UseFixedHeight", "N");
    ps->UseFixedWidth = yes("UseFixedWidth", "N");
    ps->RepeatFixedRows = yes("RepeatFixedRows", "N");
    ps->RepeatFixedCols = yes("RepeatFixedCols", "N");
    ps->UseDisplayFont = yes("UseDisplFont", "N");
    ps->UseDefaultOrientation = yes("UseDefOrientation", "N");
    // A missing key reads as 0 and is applied, but an out-of-range number such as 9 leaves the
    // current setting. BorderStyle, FitToPage and Orientation follow the same pattern with their
    // own limits.
    if (const int v = num("Borders", 0); v >= 0 && v <= 8)
        ps->Borders = TPrintBorders(v);
    ps->BorderColor = TColor(num("BorderColor", 0));
    if (const int v = num("BorderStyle", 0); v >= 0 && v <= 6)
        ps->BorderStyle = TPenStyle(v);
    // Unlike Borders, a position out of range does not keep the current setting but becomes
    // ppNone.
    ps->Date = ReadPosition(ini, s, "Date");
    ps->PageNr = ReadPosition(ini, s, "PageNr");
    ps->Title = ReadPosition(ini, s, "Title");
    ps->Time = ReadPosition(ini, s, "Time");
    ps->DateFormat = ini.ReadString(s, QStringLiteral("DateFormat"), QString());
    ps->TitleText = ini.ReadString(s, QStringLiteral("TitleText"), QString());
    ps->FooterSize = num("FooterSize", 100);
    ps->HeaderSize = num("HeaderSize", 100);
    ps->LeftSize = num("LeftSize", 100);
    ps->RightSize = num("RightSize", 100);
    if (const int v = num("FitToPage", 0); v >= 0 && v <= 4)
        ps->FitToPage = TFitToPage(v);
    ReadPrintFont(ini, s, QString(), ps->Font());
    ReadPrintFont(ini, s, QStringLiteral("Header"), ps->HeaderFont());
    ReadPrintFont(ini, s, QStringLiteral("Footer"), ps->FooterFont());
    ps->PageNumSep = ini.ReadString(s, QStringLiteral("PageNumSep"), QString());
    ps->PageSuffix = ini.ReadString(s, QStringLiteral("PageSuffix"), QString());
    ps->PagePrefix = ini.ReadString(s, QStringLiteral("PagePrefix"), QString());
    if (const int v = num("Orientation", 0); v == 0 || v == 1)
        ps->Orientation = TPrinterOrientation(v);
    // A missing or empty value holds no line break, passes through the unescaping as an empty text
    // and clears the title lines.
    const QString lines = ini.ReadString(s, QStringLiteral("TitleLines"), QString());
    // Real line breaks mark lines that the backslash-n form could not carry (see TitleLinesValue).
    ps->TitleLines()->SetText(lines.contains(QLatin1Char('\r')) || lines.contains(QLatin1Char('\n')) ? lines
                                                                                             : EscapesToLineBreaks(lines));
    ps->PrintGraphics = yes("PrintGraphics", "N");
}
