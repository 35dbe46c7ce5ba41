/*
 * Lays out, draws and hit-tests text in a small HTML dialect on a canvas, and offers helpers that
 * encode, strip, highlight and edit such text. DrawHTMLText packs its arguments into THTMLParams,
 * whose references carry the results straight back to the caller, and lets one THTMLRenderer run
 * over the text. For each line Run calls linePass to find where the line ends and how high it is,
 * puts the style state back, and calls it again over the same range to draw or hit-test. Tags go
 * through handleTag, which changes the canvas font and brush and the state both passes share. The
 * helpers for embedded controls walk the CONTROL tags and read them with the same parser the
 * renderer uses.
 */
#include "uikit/PsgHTMLE.h"

#include "framework/graphics/Themes.h"
#include "framework/os/ShellIcons.h"
#include "framework/rtl/SysUtils.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
struct TEntity
{
    char16_t Ch;
    const char *Name;
};

// Only the first 51 entries are encoded and decoded.
constexpr TEntity kEntities[55] = {
    {0x00E9, "&eacute;"}, {0x00E8, "&egrave;"}, {0x00EB, "&euml;"},   {0x00EA, "&ecirc;"},  {0x00F3, "&oacute;"},
    {0x00F2, "&ograve;"}, {0x00F6, "&ouml;"},   {0x00F4, "&ocirc;"},  {0x00ED, "&iacute;"}, {0x00EC, "&igrave;"},
    {0x00EF, "&iuml;"},   {0x00EE, "&icirc;"},  {0x00FA, "&uacute;"}, {0x00F9, "&ugrave;"}, {0x00FC, "&uuml;"},
    {0x00FB, "&ucirc;"},  {0x00E1, "&aacute;"}, {0x00E0, "&agrave;"}, {0x00E4, "&auml;"},   {0x00E2, "&acirc;"},
    {0x00C9, "&Eacute;"}, {0x00C8, "&Egrave;"}, {0x00CB, "&Euml;"},   {0x00CA, "&Ecirc;"},  {0x00D3, "&Oacute;"},
    {0x00D2, "&Ograve;"}, {0x00D6, "&Ouml;"},   {0x00D4, "&Ocirc;"},  {0x00CD, "&Iacute;"}, {0x00CC, "&Igrave;"},
    {0x00CF, "&Iuml;"},   {0x00CE, "&Icirc;"},  {0x00DA, "&Uacute;"}, {0x00D9, "&Ugrave;"}, {0x00DC, "&Uuml;"},
    {0x00DB, "&Ucirc;"},  {0x00C1, "&Aacute;"}, {0x00C0, "&Agrave;"}, {0x00C4, "&Auml;"},   {0x00C2, "&Acirc;"},
    {0x00E7, "&ccedil;"}, {0x00C7, "&Ccedil;"}, {0x00F8, "&oslash;"}, {0x00D8, "&Oslash;"}, {0x00E5, "&aring;"},
    {0x00C5, "&Aring;"},  {0x00A9, "&copy;"},   {0x00AE, "&reg;"},    {0x20AC, "&euro;"},   {0x00AB, "&laquo;"},
    {0x00BB, "&raquo;"},  {0x00E3, "&atilde;"}, {0x00C3, "&Atilde;"}, {0x00F5, "&otilde;"}, {0x00D5, "&Otilde"},
};
constexpr int kUsedEntities = 51;

// Only a to z change, so a folded copy has the same length as its source and an index found in one
// is valid in the other. A full Unicode upper-casing can lengthen a text and would break that.
QChar upperAscii(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c; }

QString upperAscii(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        r[i] = upperAscii(s[i]);
    return r;
}

// Replaces every occurrence of an ASCII case-insensitive pattern.
void replaceAllIgnoreCase(QString &s, const QString &find, const QString &with)
{
    s.replace(find, with, Qt::CaseInsensitive);
}

// The text between the first two double quotes after Key in the upper-cased tag; the value
// is taken from Source (the same tag in its own case, or the upper-cased one).
bool quotedAfter(const QString &Upper, const QString &Source, const QString &Key, QString &Value, qsizetype From = 0)
{
    // Value is left untouched when the key is missing. An empty key is found at From itself, which
    // the callers with a position of their own make use of.
    const qsizetype k = Upper.indexOf(Key, From);
    if (k < 0)
        return false;
    const qsizetype q1 = Upper.indexOf(QLatin1Char('"'), k + Key.size());
    // The key is there without any quoted value: this counts as found, with an empty value.
    if (q1 < 0) {
        Value.clear();
        return true;
    }
    const qsizetype q2 = Upper.indexOf(QLatin1Char('"'), q1 + 1);
    // Without a closing quote the value runs to the end of the tag text.
    Value = q2 < 0 ? Source.mid(q1 + 1) : Source.mid(q1 + 1, q2 - q1 - 1);
    return true;
}

// Holds what ParseHTMLControlTag delivers: Type in upper case, Value and Prop with their entities
// decoded, the rest as written. Start and End are indexes into the text that was walked.
struct TControlTag
{
    QString Type, ID, Value, Width, Height, Prop, MaxLen;
    qsizetype Start = 0; // index of the tag's "<"
    qsizetype End = 0;   // index after its ">"
};

// Calls Visit for every "<CONTROL " tag; stops when Visit returns false.
template <typename F>
void walkControls(const QString &Text, F &&Visit)
{
    // The folded copy and all positions belong to the text as it was at the start. A visitor that
    // changes Text must therefore return false, as SetHTMLControlValue does.
    const QString upper = upperAscii(Text);
    qsizetype from = 0;
    while (true) {
        const qsizetype p = upper.indexOf(QLatin1String("<CONTROL "), from);
        if (p < 0)
            return;
        const qsizetype gt = upper.indexOf(QLatin1Char('>'), p + 1);
        TControlTag t;
        t.Start = p;
        // A tag that is never closed reaches to the end of the text, so the walk stops after it.
        t.End = gt < 0 ? Text.size() : gt + 1;
        ParseHTMLControlTag(Text.mid(p + 1, t.End - p - 1), t.Type, t.ID, t.Value, t.Width, t.Height, t.Prop,
                            t.MaxLen);
        if (!Visit(t))
            return;
        from = t.End;
    }
}

// 1-based index of the N-th visible character, 0 when there is none.
int32_t visiblePosition(const QString &Text, int32_t N)
{
    // Characters inside tags are not counted, while each character of an entity is. In a bold "ab"
    // with its opening mark of three characters, N = 2 gives 5, the place of the "b" itself.
    int32_t visible = 0;
    bool inTag = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (inTag)
            inTag = c != QLatin1Char('>');
        else if (c == QLatin1Char('<'))
            inTag = true;
        else if (++visible == N)
            return int32_t(i) + 1;
    }
    return 0;
}

// Every other type counts as editable, also an unknown or empty one.
bool isEditable(const TControlTag &t)
{
    return t.Type != QLatin1String("BUTTON") && t.Type != QLatin1String("CHECK") && t.Type != QLatin1String("RADIO");
}

// Shared by every renderer and read at the moment a highlight tag is drawn, so a change shows with
// the next drawing.
TColor gHighlightColor = clHighlight;
TColor gHighlightTextColor = clHighlightText;
} // namespace

// ---------------------------------------------------------------------------------------------
// Text utilities

bool ReplaceFirstIgnoreCase(const QString &Find, const QString &Replacement, QString &Text)
{
    const qsizetype p = Text.indexOf(Find, 0, Qt::CaseInsensitive);
    // An empty search text would be found at index 0, so it has to be refused here.
    if (Find.isEmpty() || p < 0)
        return false;
    Text.replace(p, Find.size(), Replacement);
    return true;
}

QString DecodeHTMLEntities(const QString &Text)
{
    QString s = Text;
    static const char *const basic[4][2] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}};
    for (const auto &b : basic) {
        const QString find = QLatin1String(b[0]);
        // Repeating unfolds nested entities: "&amp;amp;" becomes "&amp;" and then "&". Each
        // replacement shortens the text, so the loop ends.
        while (s.contains(find))
            ReplaceFirstIgnoreCase(find, QLatin1String(b[1]), s);
    }
    // Exact case: "&Eacute;" and "&eacute;" are different letters.
    for (int i = 0; i < kUsedEntities; ++i)
        s.replace(QLatin1String(kEntities[i].Name), QString(QChar(kEntities[i].Ch)));
    return s;
}

QString EncodeHTMLEntities(const QString &Text)
{
    QString s = Text;
    // Ampersands have to go first; later they would also hit those of the entities put in below
    // and encode them a second time.
    s.replace(QLatin1Char('&'), QLatin1String("*amp;"));
    s.replace(QLatin1String("*amp;"), QLatin1String("&amp;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    for (int i = 0; i < kUsedEntities; ++i)
        s.replace(QChar(kEntities[i].Ch), QLatin1String(kEntities[i].Name));
    return s;
}

QString EncodeHTMLSpaces(const QString &Text)
{
    QString s = Text;
    // linePass looks for word breaks before it turns this entity back into a blank, so words
    // joined this way stay on one line.
    s.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return s;
}

QString NeutraliseHashTags(const QString &Text)
{
    // One walk: each "<#" loses its "<" and owes the removal of the next ">" still standing.
    QString out;
    out.reserve(Text.size());
    // Counts openings whose closing bracket is still to be dropped. The "#" itself stays in the
    // text, so a tag written with a "#" before its name shows as "#" and its name.
    int owed = 0;
    for (QChar c : Text) {
        // Looks at the output and not at the input, since the bracket to be taken back is the last
        // character written.
        if (c == QLatin1Char('#') && !out.isEmpty() && out.back() == QLatin1Char('<')) {
            out.chop(1);
            ++owed;
        } else if (c == QLatin1Char('>') && owed > 0) {
            --owed;
            continue;
        }
        out += c;
    }
    return out;
}

QString LineBreaksToHTML(const QString &Text, bool AddBreaks)
{
    QString out;
    out.reserve(Text.size());
    for (QChar c : Text) {
        // The carriage return makes the break and the line feed is dropped, so a CR LF pair counts
        // once and a lone line feed leaves nothing.
        if (c == QLatin1Char('\r')) {
            if (AddBreaks)
                out += QLatin1String("<BR>");
        } else if (c != QLatin1Char('\n')) {
            out += c;
        }
    }
    return out;
}

QString PasswordMask(const QString &Text) { return QString(Text.size(), QLatin1Char('*')); }

QString StripHTMLText(const QString &Text)
{
    QString s = Text;
    // Break and rule tags become real line ends before the loop below removes all tags, or the
    // lines would run together.
    replaceAllIgnoreCase(s, QStringLiteral("<BR>"), QStringLiteral("\r\n"));
    replaceAllIgnoreCase(s, QStringLiteral("<HR>"), QStringLiteral("\r\n"));
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype lt = s.indexOf(QLatin1Char('<'), i);
        if (lt < 0)
            break;
        out += QStringView(s).mid(i, lt - i);
        const qsizetype gt = s.indexOf(QLatin1Char('>'), lt);
        // An opening bracket without a closing one is no tag: the rest is kept as text, bracket
        // included.
        if (gt < 0) {
            out += QStringView(s).mid(lt);
            return out;
        }
        i = gt + 1;
    }
    out += QStringView(s).mid(i);
    return out;
}

QString StripHTMLTags(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    qsizetype i = 0;
    while (true) {
        const qsizetype lt = Text.indexOf(QLatin1Char('<'), i);
        const qsizetype gt = Text.indexOf(QLatin1Char('>'), i);
        // Ends at the first point where no complete tag follows. That includes a ">" ahead of the
        // next "<": in "a > b" followed by a bold word the whole text is returned with its tags,
        // which HighlightHTMLText notices by the brackets left over.
        if (lt < 0 || gt <= lt)
            break;
        out += QStringView(Text).mid(i, lt - i);
        i = gt + 1;
    }
    out += QStringView(Text).mid(i);
    return out;
}

int32_t HTMLVisibleIndex(const QString &Text, int32_t N)
{
    // The place before the first visible character is the very start of the text, in front of any
    // tags.
    if (N <= 1)
        return 1;
    int32_t visible = 0;
    bool inTag = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (inTag) {
            inTag = c != QLatin1Char('>');
            continue;
        }
        if (c == QLatin1Char('<')) {
            inTag = true;
            continue;
        }
        // Gives the place right after visible character N - 1, ahead of any tags that follow it,
        // while visiblePosition gives the place of character N itself. With "a", an opening bold
        // mark and "b", N = 2 gives 2 here and 5 there.
        if (++visible == N - 1)
            return int32_t(i) + 2;
    }
    return 0;
}

void HighlightHTMLText(const QString &Text, const QString &SearchText, const QString &Tag, QString &Result,
                       bool CaseSensitive)
{
    QString text = Text, search = SearchText;
    QString plain = StripHTMLTags(text);
    // Brackets left after stripping are part of the text and must not be read as tags once marks
    // are put in. Text and search text then go on in escaped form, and the original tags are given
    // up.
    if (text.contains(search) && (plain.contains(QLatin1Char('<')) || plain.contains(QLatin1Char('>')))) {
        for (QString *s : {&plain, &search}) {
            s->replace(QLatin1Char('<'), QLatin1String("&lt;"));
            s->replace(QLatin1Char('>'), QLatin1String("&gt;"));
        }
        text = plain;
    }
    Result = text;
    // An empty search text matches nowhere (it would otherwise match everywhere forever).
    if (search.isEmpty())
        return;
    // Searching is done in the text without tags, so a match may span tags in the original.
    const QString hay = CaseSensitive ? plain : plain.toUpper();
    const QString needle = CaseSensitive ? search : search.toUpper();
    const QString open = QLatin1Char('<') + Tag + QLatin1Char('>');
    const QString close = QLatin1String("</") + Tag + QLatin1Char('>');
    qsizetype offset = 0;
    while (true) {
        const qsizetype m = hay.indexOf(needle, offset);
        if (m < 0)
            break;
        // A match position counts visible characters, and the marks put in are tags that this
        // count skips. Positions in the unchanged search copy therefore stay valid however many
        // marks have been inserted.
        const int32_t p = int32_t(m) + 1;
        // Directly before the first matched character, so that a match right after another
        // opens after the other's closing mark.
        const int32_t a = visiblePosition(text, p);
        if (a > 0)
            text.insert(a - 1, open);
        // Points right after the last matched character, so the closing mark comes before tags
        // that follow the match.
        const int32_t b = HTMLVisibleIndex(text, p + int32_t(search.size()));
        if (b > 0)
            text.insert(b - 1, close);
        // Equals m plus the length of the match, so matches do not overlap. Searching "o" in
        // "door" marks both letters separately, the second mark opening after the first has
        // closed.
        offset = p + search.size() - 1;
    }
    Result = text;
}

QString UnHighlightHTMLText(const QString &Text, const QString &Tag)
{
    QString s = Text;
    replaceAllIgnoreCase(s, QLatin1Char('<') + Tag + QLatin1Char('>'), QString());
    replaceAllIgnoreCase(s, QLatin1String("</") + Tag + QLatin1Char('>'), QString());
    // Also undoes the escaping HighlightHTMLText applies when the text itself contains brackets.
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return s;
}

void ParseHTMLControlTag(const QString &TagText, QString &CType, QString &CID, QString &CValue, QString &CWidth,
                         QString &CHeight, QString &CProp, QString &CMaxLen)
{
    const QString upper = upperAscii(TagText);
    QString *outs[7] = {&CType, &CWidth, &CHeight, &CID, &CValue, &CProp, &CMaxLen};
    static const char *const keys[7] = {"TYPE=", "WIDTH=", "HEIGHT=", "ID=", "VALUE=", "PROP=", "MAXLEN="};
    for (int i = 0; i < 7; ++i) {
        // quotedAfter leaves its output alone when a key is missing, so a value from an earlier
        // call must be cleared here.
        outs[i]->clear();
        quotedAfter(upper, TagText, QLatin1String(keys[i]), *outs[i]);
    }
    // Type is folded so that callers can compare it with upper-case literals; ID keeps its case
    // and is compared exactly.
    CType = upperAscii(CType);
    // The counterpart of the encoding in SetHTMLControlValue: only these two attributes may hold
    // quotes, brackets or ampersands as entities.
    CValue = DecodeHTMLEntities(CValue);
    CProp = DecodeHTMLEntities(CProp);
}

bool HasHTMLControl(const QString &Text) { return upperAscii(Text).contains(QLatin1String("<CONTROL")); }

QString GetNextHTMLControlID(const QString &Text, const QString &ID)
{
    QString result;
    // An empty ID asks for the first editable control of the text.
    bool passed = ID.isEmpty();
    walkControls(Text, [&](const TControlTag &t) {
        // Tested before the comparison with ID, so the control that carries ID is not its own
        // successor. The result is empty when ID is unknown or no editable control follows.
        if (passed && isEditable(t)) {
            result = t.ID;
            return false;
        }
        if (t.ID == ID)
            passed = true;
        return true;
    });
    return result;
}

bool GetHTMLControlValue(const QString &Text, const QString &ID, QString &Value)
{
    bool found = false;
    walkControls(Text, [&](const TControlTag &t) {
        // The first control with the ID decides; Value is left as it was when there is none.
        if (t.ID != ID)
            return true;
        Value = t.Value;
        found = true;
        return false;
    });
    return found;
}

QString GetHTMLControlProp(const QString &Text, const QString &ID)
{
    QString prop;
    walkControls(Text, [&](const TControlTag &t) {
        if (t.ID != ID)
            return true;
        prop = t.Prop;
        return false;
    });
    return prop;
}

int32_t GetHTMLControlMaxLen(const QString &Text, const QString &ID)
{
    int32_t len = 0;
    walkControls(Text, [&](const TControlTag &t) {
        if (t.ID != ID)
            return true;
        // A missing or unreadable limit gives 0, the same as a control that is not found.
        len = StrToIntDef(t.MaxLen, 0);
        return false;
    });
    return len;
}

bool SetHTMLControlValue(QString &Text, const QString &ID, const QString &Value)
{
    bool found = false;
    walkControls(Text, [&](const TControlTag &t) {
        if (t.ID != ID)
            return true;
        auto attr = [](const char *key, const QString &v) {
            return QLatin1Char(' ') + QLatin1String(key) + QLatin1String("=\"") + v + QLatin1Char('"');
        };
        // The tag is built anew from the attributes the parser knows, so any others in the old tag
        // are lost. ID, value, width and type are always written, the rest only when they were
        // set.
        QString tag = QStringLiteral("CONTROL");
        // The value has to be encoded again: a plain quote in it would end the attribute early,
        // and a ">" would end the tag.
        tag += attr("ID", ID) + attr("VALUE", EncodeHTMLEntities(Value)) + attr("WIDTH", t.Width) +
               attr("TYPE", t.Type);
        if (!t.Height.isEmpty())
            tag += attr("HEIGHT", t.Height);
        if (!t.Prop.isEmpty())
            tag += attr("PROP", EncodeHTMLEntities(t.Prop));
        if (!t.MaxLen.isEmpty())
            tag += attr("MAXLEN", t.MaxLen);
        tag += QLatin1Char('>');
        // The "<" at Start is kept and End lies after the old ">", so exactly the inside of the
        // tag and its closing bracket are exchanged. The walk must stop now, as its positions
        // refer to the old text.
        Text = Text.left(t.Start + 1) + tag + Text.mid(t.End);
        found = true;
        return false;
    });
    return found;
}

QString ClearHTMLRadioGroup(const QString &Text)
{
    // The IDs are collected first and the text is changed afterwards, because every rewritten tag
    // can shift the ones behind it.
    QStringList ids;
    walkControls(Text, [&](const TControlTag &t) {
        if (t.Type == QLatin1String("RADIO"))
            ids << t.ID;
        return true;
    });
    QString s = Text;
    for (const QString &id : ids)
        SetHTMLControlValue(s, id, QStringLiteral("FALSE"));
    return s;
}

// ---------------------------------------------------------------------------------------------
// Renderer

void SetHTMLHighlightColors(TColor HighlightColor, TColor HighlightTextColor)
{
    gHighlightColor = HighlightColor;
    gHighlightTextColor = HighlightTextColor;
}

TColor HTMLHighlightColor() { return gHighlightColor; }
TColor HTMLHighlightTextColor() { return gHighlightTextColor; }

namespace
{
struct TColorName
{
    const char *Name;
    TColor Color;
};

// The names are in lower case because parseColor folds its input that way. Plain colours hold red
// in the lowest byte, as clred and clblue show.
constexpr TColorName kColorNames[] = {
    {"clred", 0x0000FF},
    {"clblack", 0x000000},
    {"clblue", 0xFF0000},
    {"clgreen", 0x008000},
    {"claqua", 0xFFFF00},
    {"clyellow", 0x00FFFF},
    {"clfuchsia", 0xFF00FF},
    {"clwhite", 0xFFFFFF},
    {"cllime", 0x00FF00},
    {"clsilver", 0xC0C0C0},
    {"clgray", 0x808080},
    {"clolive", 0x008080},
    {"clnavy", 0x800000},
    {"clpurple", 0x800080},
    {"clteal", 0x808000},
    {"clmaroon", 0x000080},
    {"clbackground", TColor(0xFF000001)},
    {"clactivecaption", TColor(0xFF000002)},
    {"clinactivecaption", TColor(0xFF000003)},
    {"clmenu", TColor(0xFF000004)},
    {"clwindow", TColor(0xFF000005)},
    {"clwindowframe", TColor(0xFF000006)},
    {"clmenutext", TColor(0xFF000007)},
    {"clwindowtext", TColor(0xFF000008)},
    {"clcaptiontext", TColor(0xFF000009)},
    {"clactiveborder", TColor(0xFF00000A)},
    {"clinactiveborder", TColor(0xFF00000B)},
    {"clappworkspace", TColor(0xFF00000C)},
    {"clhighlight", TColor(0xFF00000D)},
    {"clhighlighttext", TColor(0xFF00000E)},
    {"clbtnface", TColor(0xFF00000F)},
    {"clbtnshadow", TColor(0xFF000010)},
    {"clgraytext", TColor(0xFF000011)},
    {"clbtntext", TColor(0xFF000012)},
    {"clinactivecaptiontext", TColor(0xFF000013)},
    {"clbtnhighlight", TColor(0xFF000014)},
    {"cl3ddkshadow", TColor(0xFF000015)},
    {"cl3dlight", TColor(0xFF000016)},
    {"clinfotext", TColor(0xFF000017)},
    {"clinfobk", TColor(0xFF000018)},
};

int hexNibble(QChar c)
{
    // The value is upper case already: below "A" counts as a digit, the rest as A to F.
    return c < QLatin1Char('A') ? c.unicode() - '0' : c.unicode() - 'A' + 10;
}

TColor parseColor(const QString &Value)
{
    if (Value.startsWith(QLatin1Char('#'))) {
        auto pair = [&](int at) {
            // A pair that is cut short counts as 0, so "#FF" is plain red.
            if (Value.size() < at + 2)
                return 0;
            return (hexNibble(Value[at]) * 16 + hexNibble(Value[at + 1])) & 0xFF;
        };
        // The text gives red, green, blue, while the number has red lowest: "#FF8000" yields 255,
        // 128 and 0, which make 0x0080FF.
        return TColor(pair(1) | (pair(3) << 8) | (pair(5) << 16));
    }
    const QString n = Value.toLower();
    for (const auto &c : kColorNames)
        if (n == QLatin1String(c.Name))
            return c.Color;
    // An unknown name, or an empty value, gives black.
    return clBlack;
}

int32_t toIntDef(const QString &s, int32_t def)
{
    int32_t v;
    return TryStrToInt(s.trimmed(), v) ? v : def;
}

// A tag's size or place beyond this many pixels shows nothing more on any device, and sums of such
// numbers stay far from overflowing.
constexpr int32_t kFarOff = 1 << 20;

int32_t farOff(int32_t v) { return std::clamp(v, -kFarOff, kFarOff); }

// Filled by position in DrawHTMLText, so the order of the members must match the list there; two
// neighbours of one type that change places would still compile. The reference members are the
// caller's own variables and are written while the text is laid out.
struct THTMLParams
{
    TCanvas *C;
    TRect DrawRect;
    TCustomImageList *Images;
    int32_t XPos, YPos, FocusLink, HoverLink, ShadowOffset;
    bool HitTestOnly, MeasureOnly, Printing, Selected, BlinkOn, HoverOnly, WordWrap, ButtonDown;
    double ResFactor;
    TColor URLColor, HoverColor, HoverFontColor, ShadowColor;
    QString &AnchorVal, &StripVal, &FocusAnchor, &AnchorTitle;
    int32_t &XSize, &YSize, &LinkCount, &MouseLink;
    TRect &HoverRect, &ControlRect;
    QString &ControlID, &ControlValue, &ControlType;
    THTMLPictureCache *PictureCache;
    TPictureContainer *PictureContainer;
    uintptr_t ThemeWindow;
    TBiDiMode BiDiMode;

};

// Meant for one Run per object: counters, style flags and open links are set only by their
// initialisers and carry on from line to line.
class THTMLRenderer : THTMLParams
{
public:
    explicit THTMLRenderer(const THTMLParams &P) : THTMLParams(P) {}
    bool Run(const QString &Text);

private:
    // The part of the style state that the measuring pass changes. Run saves it before that pass
    // and puts it back, so that the second pass starts the line with the same styles.
    struct TStyleFlags
    {
        bool InLink, Shadow, Hidden, Sub, Sup;
        QString Href, Title;
    };

    // One pass over the text from Pos; the measuring first pass stops where its line ends,
    // the second pass replays [Pos, End). Returns where the line ended.
    qsizetype linePass(qsizetype Pos, qsizetype End, const TRect &R, bool First, bool Calc);
    // Handles the tag at Pos (its ">" at Gt); true when it starts the next line instead.
    bool handleTag(qsizetype Pos, qsizetype Gt, const TRect &R, bool First, bool Calc);
    void handleImage(const QString &Tag, const QString &Upper, const TRect &R, bool First, bool Calc, bool &Full);
    // Image Index of an image list (none outside the list) at the current point.
    void listImage(TCustomImageList *List, int32_t Index, const TRect &R, bool Drawing, int32_t &EW, int32_t &EH);
    void handleControl(const QString &Tag, const TRect &R, bool First, bool Calc, bool &Full);
    // Takes an inline element of the given size into the line unless it must start the next one.
    bool placeElement(int32_t EW, int32_t EH, const TRect &R, bool First);
    THTMLPicture *findPicture(const QString &Name);

    int32_t measure(const QString &S);
    // A piece's text with what its width depends on: the font's face, height, styles and pitch.
    struct TMeasureKey
    {
        int32_t Height;
        int Bits;
        QString Name, Text;
        bool operator==(const TMeasureKey &o) const
        {
            return Height == o.Height && Bits == o.Bits && Name == o.Name && Text == o.Text;
        }
        friend size_t qHash(const TMeasureKey &k, size_t Seed) { return qHashMulti(Seed, k.Height, k.Bits, k.Name, k.Text); }
    };
    TMeasureKey measureKey(const QString &S) const;
    // Draws a piece of one line; Width: its measured width in the current font, or -1.
    void drawPiece(const QString &S, TRect &R, int32_t Width);
    // The two letters reach above and below, so this is the full text height of the current font.
    // It is also the least height a line starts with.
    int32_t gh() { return C->TextHeight(QStringLiteral("gh")); }
    // The measuring pass knows the line height so far; the drawing pass has the line's rectangle.
    int32_t textBottom(const TRect &R) const { return first_ ? R.Top + h_ + suph_ : R.Bottom - subh_; }
    // A clear brush is reported as clNone, so a saved background can tell "no background" from a
    // colour.
    TColor brushColor() const { return C->Brush()->Style() == bsClear ? clNone : C->Brush()->Color(); }
    void setBrushColor(TColor Color) { C->Brush()->SetColor(Color); }
    void setStyle(TFontStyle S, bool On)
    {
        TFontStyles st = C->Font()->Style();
        if (On)
            st.Include(S);
        else
            st.Exclude(S);
        C->Font()->SetStyle(st);
    }
    // The distance of the point from the edge where reading starts, which makes it comparable with
    // w_ in both directions.
    int32_t xOffset(const TRect &R) const { return (dflags_ & DT_RTLREADING) ? R.Right - XPos : XPos - R.Left; }
    // Sizes in tags are meant for 96 dots per inch: 10 becomes 15 on a device with 144.
    int32_t scaleX(int32_t v) { return v * C->PixelsPerInchX() / 96; }
    int32_t scaleY(int32_t v) { return v * C->PixelsPerInchY() / 96; }
    void drawFocus(const TRect &R)
    {
        if (!HitTestOnly)
            C->DrawFocusRect(R);
    }

    // The prepared text, after entities, hash tags and line breaks are dealt with. All positions
    // in the line passes are indexes into this and not into the caller's text.
    QString text_;
    uint32_t dflags_ = 0;
    // Widths of the pieces the layout pass measured, by piece and font: the drawing pass asks
    // for the same pieces in the same fonts.
    QHash<TMeasureKey, int32_t> measured_;
    bool theme_ = false;
    // Tells Run that nothing after this line is to be shown, because the text was cut off or ends
    // in an incomplete tag.
    bool discard_ = false;
    bool first_ = true;
    qsizetype firstLt_ = -2; // next "<" at or after the first pass's position (-1: none left)

    // entryFont_ is the caller's font, given back at the end and used as the base by closing tags.
    // The other two carry the font from line to line, one for each pass, since the drawing pass
    // also applies link and highlight looks that measuring leaves out.
    TFont entryFont_, measureFont_, drawFont_;
    TColor entryPen_ = clBlack, entryBrush_ = clNone;
    int32_t entryPenWidth_ = 1;

    // Line state
    int32_t x_ = 0, w_ = 0, h_ = 0, subh_ = 0, suph_ = 0, imgali_ = 0, sw_ = 0;
    // align_ is 0 for left, 1 for right and 2 for centred. Both values hold for all following
    // lines until another paragraph tag changes them.
    int32_t align_ = 0, indent_ = 0;
    // eol_ ends the line after a tag that was used up; full_ ends it before an item that did not
    // fit and is read again. listItem_ allows one list item on a line.
    bool eol_ = false, full_ = false, listItem_ = false;
    // hotText_ says that the point is over link text horizontally, with the height checked later
    // by Run; hotImage_ stands for a linked image or a control.
    bool hotText_ = false, hotImage_ = false;
    // The text taken into the line so far; its last character tells whether a break is possible at
    // this point.
    QString plain_;

    // Styles
    bool inLink_ = false, shadow_ = false, marked_ = false, hidden_ = false, sub_ = false, sup_ = false;
    bool paraBg_ = false;
    // linkNo_ is raised at each opening link tag. HoverLink and MouseLink count links from 1 like
    // it does, while FocusLink counts from 0, hence the comparisons with FocusLink + 1.
    int32_t linkNo_ = 0, imgNo_ = 0, listLevel_ = 0;
    QString href_, title_;
    // Set when the point is in the text of a link that is still open; the closing tag then fills
    // HoverRect and MouseLink.
    bool hoverPending_ = false;
    TPoint linkStart_;
    TRect focusRect_;
    // Set while the focused link is open. It survives the end of a line, so each line the link
    // covers gets its own frame.
    bool focusOpen_ = false;
    // One saved value for each kind of tag, with no stack: a closing tag brings back what the
    // latest opening one found.
    TColor hoverBrushSave_ = clNone, hoverFontSave_ = clBlack, hiFontSave_ = clBlack, hiBrushSave_ = clNone;
    TColor fontBgSave_ = clNone, paraBgSave_ = clNone;
    int32_t rotSave_ = 0;
    // The number of the linked image under the point. It is found by the measuring pass, so the
    // drawing pass of the same line can already show the other picture.
    int32_t imgHover_ = -1;
};

THTMLRenderer::TMeasureKey THTMLRenderer::measureKey(const QString &S) const
{
    // What the width depends on: the text and the font's face, height, styles and pitch.
    const TFont *f = C->Font();
    const TFontStyles st = f->Style();
    // Each style has a bit of its own, so every mix gives a different number: bold with underline
    // is 1 + 4 = 5.
    const int bits = (st.Contains(fsBold) ? 1 : 0) | (st.Contains(fsItalic) ? 2 : 0) |
                     (st.Contains(fsUnderline) ? 4 : 0) | (st.Contains(fsStrikeOut) ? 8 : 0) |
                     (f->Pitch() == fpFixed ? 16 : 0);
    return TMeasureKey{f->Height(), bits, f->Name(), S};
}

int32_t THTMLRenderer::measure(const QString &S)
{
    TMeasureKey key = measureKey(S);
    if (const auto it = measured_.constFind(key); it != measured_.constEnd())
        return *it;
    TRect r(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
    // Only calculates, without drawing. The ellipsis flag is taken out because the full width is
    // wanted, not that of a shortened text.
    C->DrawText(S, r, (dflags_ & ~DT_END_ELLIPSIS) | DT_CALCRECT);
    measured_.insert(std::move(key), r.Right - r.Left);
    return r.Right - r.Left;
}

void THTMLRenderer::drawPiece(const QString &S, TRect &R, int32_t Width)
{
    if (Width >= 0)
        C->DrawTextMeasured(S, R, dflags_, Width);
    else
        C->DrawText(S, R, dflags_);
}

THTMLPicture *THTMLRenderer::findPicture(const QString &Name)
{
    // A name with "://" is looked up in the cache and loaded on first use, with asynchronous
    // loading turned off before the load starts.
    if (Name.contains(QLatin1String("://"))) {
        if (!PictureCache)
            return nullptr;
        THTMLPicture *p = PictureCache->FindPicture(Name);
        if (!p) {
            p = PictureCache->AddPicture();
            p->SetAsynch(false);
            p->LoadFromURL(Name);
        }
        return p;
    }
    // Plain names come from the container. Other names with a colon give no picture, and the
    // caller then takes up no space for them.
    if (!Name.contains(QLatin1Char(':')) && PictureContainer)
        return PictureContainer->FindPicture(Name);
    return nullptr;
}

bool THTMLRenderer::placeElement(int32_t EW, int32_t EH, const TRect &R, bool First)
{
    const int32_t lineW = R.Right - R.Left;
    // Refuses only what does not fit here but would fit on an empty line: with 100 wide and 80
    // used, 30 is refused and 120 is taken. Refusing the wide one would send it from line to line
    // for ever. The second pass replays a settled line and refuses nothing.
    if (First && w_ + EW > lineW && EW < lineW)
        return false;
    // Elements at the far bound could still add up past int: the line stops growing long before.
    w_ = int32_t(std::min<int64_t>(int64_t(w_) + EW, INT32_MAX / 2));
    x_ = int32_t(std::min<int64_t>(int64_t(x_) + EW, INT32_MAX / 2));
    if (EH > h_)
        h_ = EH;
    return true;
}

void THTMLRenderer::listImage(TCustomImageList *List, int32_t Index, const TRect &R, bool Drawing, int32_t &EW,
                              int32_t &EH)
{
    // The sizes are left as the caller set them, so an invalid index takes no room in the line.
    if (!List || Index < 0 || Index >= List->Count())
        return;
    EW = scaleX(List->Width());
    EH = scaleY(List->Height());
    if (Drawing && !Printing) {
        List->Draw(C, x_, R.Top, Index);
    } else if (Drawing) {
        // Printed through a bitmap, scaled to the printer.
        TBitmap bmp;
        if (List->GetBitmap(Index, &bmp))
            C->StretchDraw(TRect(x_, R.Top, x_ + int32_t(std::lround(List->Width() * ResFactor)),
                                 R.Top + int32_t(std::lround(List->Height() * ResFactor))),
                           &bmp);
    }
}

void THTMLRenderer::handleImage(const QString &Tag, const QString &Upper, const TRect &R, bool First, bool Calc,
                                bool &Full)
{
    const bool drawing = !Calc;
    // Both passes count the images, with Run setting the counter back between them, so an image
    // has the same number in each.
    ++imgNo_;
    QString src, alt, v;
    quotedAfter(Upper, Tag, QStringLiteral("SRC="), src);
    // The linked image under the point shows the picture named by ALT in place of the one in SRC.
    if (imgNo_ == imgHover_ && quotedAfter(Upper, Tag, QStringLiteral("ALT="), alt))
        src = alt;
    int32_t width = 0, height = 0;
    if (quotedAfter(Upper, Upper, QStringLiteral("WIDTH="), v))
        width = farOff(toIntDef(v, 0));
    if (quotedAfter(Upper, Upper, QStringLiteral("HEIGHT="), v))
        height = farOff(toIntDef(v, 0));
    int32_t ew = 0, eh = 0;
    const QString srcU = upperAscii(src);
    if (srcU.startsWith(QLatin1String("IDX:"))) {
        // Text after the prefix that is no number gives -1, which listImage ignores.
        const int32_t n = toIntDef(src.mid(4), -1);
        listImage(Images, n, R, drawing, ew, eh);
    } else if (srcU.startsWith(QLatin1String("SSYS:")) || srcU.startsWith(QLatin1String("LSYS:"))) {
        const bool small = srcU.startsWith(QLatin1Char('S'));
        const QString path = src.mid(5);
        const uint32_t size = small ? SHGFI_SMALLICON : SHGFI_LARGEICON;
        TSHFileInfo info;
        int32_t index = 0;
        // The first call is made for the list of system icons itself; which icon to draw is
        // settled below, either by a number in the tag or by asking about a path.
        TCustomImageList *list = SHGetFileInfo(QString(), 0, info, SHGFI_SYSICONINDEX | size);
        if (!TryStrToInt(path, index)) {
            const QFileInfo fi(path);
            // For a file that does not exist the shell is told to go by name and attributes alone,
            // so a bare "x.txt" still gets the icon of its type.
            const uint32_t attrOnly = fi.exists() ? 0 : SHGFI_USEFILEATTRIBUTES;
            SHGetFileInfo(path, FILE_ATTRIBUTE_NORMAL, info, SHGFI_SYSICONINDEX | size | attrOnly);
            index = info.iIcon;
        }
        listImage(list, index, R, drawing, ew, eh);
    } else if (THTMLPicture *pic = findPicture(src); pic && !pic->Empty()) {
        if (width > 0 || height > 0) {
            const int32_t pw = pic->Width(), ph = pic->Height();
            // A missing side follows from the other in the picture's proportions: a picture of 200
            // by 100 with WIDTH 50 becomes 25 high. The tests for a positive size guard the
            // division.
            if (width == 0 && ph > 0)
                width = int32_t(std::lround(double(height) * pw / ph));
            if (height == 0 && pw > 0)
                height = int32_t(std::lround(double(width) * ph / pw));
            ew = scaleX(width);
            eh = scaleY(height);
            if (drawing) {
                pic->SetStretch(true);
                C->StretchDraw(TRect(x_, R.Top, x_ + ew, R.Top + eh), pic);
            }
        } else {
            ew = scaleX(pic->MaxWidth());
            eh = scaleY(pic->MaxHeight());
            if (drawing) {
                pic->SetStretch(false);
                if (pic->FrameCount() > 1) {
                    const TColor pen = C->Pen()->Color(), brush = brushColor();
                    // A frame need not cover the whole picture, so the full area is painted in the
                    // entry background first and the frame then goes to its own offset.
                    C->Pen()->SetColor(entryBrush_);
                    setBrushColor(entryBrush_);
                    C->Rectangle(x_, R.Top, x_ + ew, R.Top + eh);
                    C->Pen()->SetColor(pen);
                    setBrushColor(brush);
                    C->Draw(x_ + pic->FrameXPos(), R.Top + pic->FrameYPos(), pic);
                } else {
                    C->Draw(x_, R.Top, pic);
                }
            }
        }
    }
    const int32_t off = xOffset(R);
    // Uses w_ before the image is added to the line, so the image lies between w_ and w_ + ew.
    // Only images inside a link react.
    if (off > w_ && off < w_ + ew && YPos > R.Top && YPos < R.Top + eh && inLink_) {
        hotImage_ = true;
        AnchorVal = href_;
        AnchorTitle = title_;
        imgHover_ = imgNo_;
    }
    if (!placeElement(ew, eh, R, First)) {
        // The tag is read again on the next line.
        --imgNo_;
        Full = true;
        return;
    }
    if (Upper.contains(QLatin1String("ALIGN"))) {
        // The text of the line is raised by this amount against the image: with a line height of
        // 40 and a text height of 16 it is 24 for the top and 12 for the middle.
        if (Upper.contains(QLatin1String("\"TOP")))
            imgali_ = h_ - gh();
        else if (Upper.contains(QLatin1String("\"MIDDLE")))
            imgali_ = (h_ - gh()) / 2;
    }
}

void THTMLRenderer::handleControl(const QString &Tag, const TRect &R, bool First, bool Calc, bool &Full)
{
    QString type, id, value, width, height, prop, maxlen;
    ParseHTMLControlTag(Tag, type, id, value, width, height, prop, maxlen);
    int32_t ctrlH = farOff(toIntDef(height, 25));
    int32_t W = 0;
    // A control without a readable width is left out altogether.
    if (!TryStrToInt(width.trimmed(), W))
        return;
    W = farOff(W);
    const bool check = type == QLatin1String("CHECK"), radio = type == QLatin1String("RADIO");
    const bool button = type == QLatin1String("BUTTON"), combo = type == QLatin1String("COMBO");
    int32_t ew = W, eh = gh() + 10;
    // Sets the height of the field itself; with a HEIGHT above 25 it is 2 less, so 40 gives 38.
    // placeElement below raises the line to eh where that is larger.
    h_ = (check || radio) ? 16 : 23;
    if (ctrlH > 25)
        h_ = ctrlH - 2;
    if (!Calc) {
        const int32_t x = x_, bottom = textBottom(R) - imgali_;
        const TColor pen = C->Pen()->Color(), brush = brushColor();
        C->Pen()->SetColor(theme_ ? TColor(0xB99D7F) : TColor(0x808080));
        // The point counts as over the control only within its own box at the bottom of the line;
        // this picks the hot and pressed looks.
        const bool hot = XPos > x - 2 && XPos < x - 2 + ew && YPos > bottom - eh - 2 && YPos < bottom - 2;
        const bool checked = upperAscii(value) == QLatin1String("TRUE");
        auto box = [&]() {
            C->Brush()->SetStyle(bsSolid);
            C->Brush()->SetColor(clWhite);
            C->Rectangle(x, bottom - h_ + 4, x + W, bottom + 2);
            C->Brush()->SetColor(clNone);
        };
        // Returns false when themes are off or the theme could not draw the part, and the caller
        // then draws the classic frame instead.
        auto themed = [&](const char *cls, int part, int state, const TRect &r) {
            if (!theme_)
                return false;
            const HTHEME th = OpenThemeData(ThemeWindow, QLatin1String(cls));
            const bool done = th && DrawThemeBackground(th, C, part, state, r);
            CloseThemeData(th);
            return done;
        };
        if (type == QLatin1String("EDIT") || type == QLatin1String("MASK") || type == QLatin1String("PASSWORD")) {
            box();
            TRect tr(x + 2, bottom - h_ + 4, x + W, bottom);
            C->DrawText(type == QLatin1String("PASSWORD") ? PasswordMask(value) : value, tr,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        } else if (combo) {
            box();
            // The last 18 pixels belong to the drop-down button, so the text must end before them.
            TRect tr(x + 4, bottom - h_ + 4, x + W - 18, bottom);
            C->DrawText(value, tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            const TRect br(x + W - 18, bottom - h_ + 5, x + W - 1, bottom + 1);
            if (!themed("combobox", 1, hot ? 2 : 1, br))
                DrawFrameControl(C, br, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
        } else if (check || radio) {
            ew = eh = 16;
            const TRect br = check ? TRect(x + 2, bottom - 15, x + 15, bottom) : TRect(x + 2, bottom - 14, x + 14, bottom);
            if (!themed("button", check ? 3 : 2, checked ? 5 : 1, br))
                DrawFrameControl(C, br, DFC_BUTTON,
                                 (check ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO) | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
        } else if (button) {
            eh = 24;
            const TRect br(x + 2, bottom - ctrlH, x + W - 2, bottom);
            if (!themed("button", 1, (ButtonDown && hot) ? 3 : hot ? 2 : 1, br))
                DrawFrameControl(C, br, DFC_BUTTON, DFCS_BUTTONPUSH | ((hot && ButtonDown) ? DFCS_PUSHED : 0));
            TRect tr(br.Left + 2, br.Top + 2, br.Right - 2, br.Bottom - 2);
            C->Brush()->SetColor(clNone);
            C->DrawText(value, tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
        C->Pen()->SetColor(pen);
        setBrushColor(brush);
    }
    // Stands outside the drawing block, so both passes reckon with the same size and the hit test
    // and the layout agree.
    if (button || combo)
        eh = 25;
    if (check || radio)
        ew = eh = 16;
    const int32_t off = xOffset(R);
    // With HitTestOnly a control can also be found by the ID the caller put into ControlID,
    // wherever the point is; that is why Run does not clear ControlID in this mode.
    if ((off > w_ && off < w_ + ew && YPos > R.Top && YPos < R.Top + eh) || (HitTestOnly && id == ControlID)) {
        hotImage_ = true;
        AnchorVal = QStringLiteral("ctrl");
        // Taken before placeElement moves w_ on, so the rectangle starts at the control's left
        // edge.
        ControlRect = TRect(R.Left + w_, R.Top, R.Left + w_ + ew, R.Top + eh);
        ControlValue = value;
        ControlID = id;
        ControlType = type;
    }
    if (!placeElement(ew, eh, R, First))
        Full = true;
}

bool THTMLRenderer::handleTag(qsizetype Pos, qsizetype Gt, const TRect &R, bool First, bool Calc)
{
    const bool drawing = !Calc;
    const QString tag = text_.mid(Pos, Gt - Pos + 1);
    const QString up = upperAscii(tag);
    // An empty closing tag of three characters is not treated as closing, as there is no letter to
    // go by.
    const bool closing = up.size() > 3 && up[1] == QLatin1Char('/');
    const int o = closing ? 2 : 1;
    // Tags are told apart by their first one or two letters, so another tag that begins the same
    // way acts like the known one. The second letter separates bold from break, blink and body.
    const QChar c1 = up[o], c2 = up.size() > o + 1 ? up[o + 1] : QChar();
    QString v;
    bool full = false;

    if (closing) {
        switch (c1.unicode()) {
        case 'A':
            // The underline and hover colours are put on only in the drawing pass, so they must be
            // taken off only there and under the same condition.
            if (drawing && (!HoverOnly || linkNo_ == HoverLink)) {
                setStyle(fsUnderline, false);
                if (HoverColor != clNone)
                    setBrushColor(hoverBrushSave_);
                if (HoverFontColor != clNone)
                    C->Font()->SetColor(hoverFontSave_);
            }
            if (!Selected)
                C->Font()->SetColor(entryFont_.Color());
            inLink_ = false;
            if (hoverPending_) {
                // A link that began on an earlier line has its start there; the rectangle then
                // begins at the left edge of the current line.
                const TPoint start = linkStart_.Y == R.Top ? linkStart_ : TPoint(R.Left, R.Top);
                HoverRect = TRect(start.X, start.Y, R.Left + w_, textBottom(R));
                MouseLink = linkNo_;
                hoverPending_ = false;
            }
            // Completes the focus frame at the end of the link. The frame covers only the text
            // height at the bottom of the line, with one pixel added on either side.
            if (linkNo_ == FocusLink + 1 && focusOpen_) {
                focusRect_.Right = x_;
                focusRect_.Bottom = textBottom(R) - imgali_;
                focusRect_.Top = focusRect_.Bottom - gh();
                focusRect_.Left -= 1;
                focusRect_.Right += 1;
                if (drawing)
                    drawFocus(focusRect_);
                focusOpen_ = false;
            }
            break;
        case 'B':
            // Plain bold ends here; the other closing tags with this letter set the font colour
            // back to the caller's.
            if (c2 == QLatin1Char('>'))
                setStyle(fsBold, false);
            else
                C->Font()->SetColor(entryFont_.Color());
            break;
        case 'E':
            if (drawing)
                marked_ = false;
            break;
        case 'F':
            // Face and size go back in both passes because widths depend on them; the colours
            // matter only when drawing.
            C->Font()->SetName(entryFont_.Name());
            C->Font()->SetSize(entryFont_.Size());
            if (drawing && !Selected) {
                C->Font()->SetColor(entryFont_.Color());
                setBrushColor(fontBgSave_);
            }
            break;
        case 'H':
            if (drawing) {
                C->Font()->SetColor(hiFontSave_);
                setBrushColor(hiBrushSave_);
            }
            break;
        case 'I':
            setStyle(fsItalic, false);
            break;
        case 'L':
            eol_ = true;
            break;
        case 'P':
            eol_ = true;
            if (drawing) {
                setBrushColor(paraBgSave_);
                paraBg_ = false;
            }
            break;
        case 'R':
            C->Font()->SetOrientation(rotSave_);
            break;
        case 'S':
            if (c2 == QLatin1Char('U'))
                sub_ = sup_ = false;
            else if (c2 == QLatin1Char('H'))
                shadow_ = false;
            else
                setStyle(fsStrikeOut, false);
            break;
        case 'U':
            // An underline ends here, or a list level when one is open. Checking for 0 keeps the
            // level from going negative on a stray closing tag.
            if (c2 == QLatin1Char('>') || listLevel_ == 0)
                setStyle(fsUnderline, false);
            else
                --listLevel_;
            break;
        case 'Z':
            hidden_ = false;
            break;
        default:
            break;
        }
        return false;
    }

    switch (c1.unicode()) {
    case 'A': {
        // Compared before the counter goes up, which is what makes FocusLink count from 0.
        if (drawing && linkNo_ == FocusLink) {
            focusRect_ = TRect(x_, R.Top, x_, R.Top);
            focusOpen_ = true;
        }
        ++linkNo_;
        const bool hover = !HoverOnly || linkNo_ == HoverLink;
        if (drawing && hover) {
            setStyle(fsUnderline, true);
            if (HoverColor != clNone) {
                hoverBrushSave_ = brushColor();
                setBrushColor(HoverColor);
            }
            if (HoverFontColor != clNone) {
                hoverFontSave_ = C->Font()->Color();
                C->Font()->SetColor(HoverFontColor);
            }
        }
        // A selected text keeps its one colour, and a hovered link keeps the hover colour that was
        // set just above.
        if (!Selected && !(HoverOnly && linkNo_ == HoverLink && HoverFontColor != clNone))
            C->Font()->SetColor(URLColor);
        if (quotedAfter(up, tag, QStringLiteral("HREF="), v)) {
            href_ = v;
            inLink_ = true;
        }
        if (quotedAfter(up, tag, QStringLiteral("TITLE="), v))
            title_ = v;
        // Remembered for the closing tag, which makes the hover rectangle from it.
        linkStart_ = TPoint(R.Left + w_, R.Top);
        break;
    }
    case 'B':
        if (c2 == QLatin1Char('R')) {
            eol_ = true;
            // Only the first pass writes to StripVal; the second covers the same text and would
            // double every break.
            if (First)
                StripVal += QLatin1Char('\r');
        } else if (c2 == QLatin1Char('L')) {
            // While the blink is off the text is written in the colour of the background, so it
            // vanishes but keeps its room.
            if (!BlinkOn)
                C->Font()->SetColor(entryBrush_);
        } else if (c2 == QLatin1Char('O')) {
            if (!drawing)
                break;
            if (quotedAfter(up, tag, QStringLiteral("BACKGROUND="), v)) {
                THTMLPicture *pic = findPicture(v);
                // The sizes must be positive, since the tile loops advance by them and would not
                // end otherwise.
                if (pic && !pic->Empty() && pic->Width() > 0 && pic->Height() > 0) {
                    C->SaveState();
                    // The last tiles can reach past the rectangle, so they are clipped to it until
                    // RestoreState.
                    C->IntersectClipRect(DrawRect);
                    for (int32_t y = DrawRect.Top; y < DrawRect.Bottom; y += pic->Height())
                        for (int32_t x = DrawRect.Left; x < DrawRect.Right; x += pic->Width())
                            C->Draw(x, y, pic);
                    C->RestoreState();
                }
            }
            if (quotedAfter(up, up, QStringLiteral("BGCOLOR="), v) &&
                (v.contains(QLatin1String("CL")) || v.contains(QLatin1Char('#')))) {
                fontBgSave_ = brushColor();
                const TColor c = parseColor(v);
                setBrushColor(c);
                const TColor pen = C->Pen()->Color();
                C->Pen()->SetColor(c);
                C->Rectangle(DrawRect);
                C->Pen()->SetColor(pen);
            }
        } else {
            setStyle(fsBold, true);
        }
        break;
    case 'C':
        handleControl(tag, R, First, Calc, full);
        break;
    case 'E':
        if (drawing)
            marked_ = true;
        break;
    case 'F':
        if (quotedAfter(up, up, QStringLiteral("FACE="), v))
            C->Font()->SetName(v);
        // The blank before the key keeps it from matching inside BGCOLOR.
        if (quotedAfter(up, up, QStringLiteral(" COLOR="), v) && !Selected)
            C->Font()->SetColor(parseColor(v));
        if (quotedAfter(up, up, QStringLiteral("BGCOLOR="), v) && drawing && !Selected) {
            fontBgSave_ = brushColor();
            setBrushColor(parseColor(v));
        }
        if (quotedAfter(up, up, QStringLiteral("SIZE="), v)) {
            int32_t n;
            if (TryStrToInt(v.trimmed(), n)) {
                static const int32_t sizes[5] = {8, 10, 12, 14, 16};
                // The numbers 1 to 5 stand for fixed sizes, so 3 means 12; any other number is
                // used as it is.
                C->Font()->SetSize(n >= 1 && n <= 5 ? sizes[n - 1] : n);
            }
        }
        break;
    case 'H':
        if (c2 == QLatin1Char('I')) {
            if (drawing) {
                hiFontSave_ = C->Font()->Color();
                hiBrushSave_ = brushColor();
                setBrushColor(gHighlightColor);
                C->Font()->SetColor(gHighlightTextColor);
            }
        } else if (c2 == QLatin1Char('R')) {
            // The rule also ends the line. It is drawn just below the text of the line it stands
            // on.
            eol_ = true;
            if (drawing) {
                const TColor pen = C->Pen()->Color();
                C->Pen()->SetColor(clBlack);
                C->MoveTo(R.Left, textBottom(R) + 1);
                C->LineTo(R.Right, textBottom(R) + 1);
                C->Pen()->SetColor(pen);
            }
        }
        break;
    case 'I':
        if (c2 == QLatin1Char('M')) {
            handleImage(tag, up, R, First, Calc, full);
        } else if (c2 == QLatin1Char('N')) {
            const qsizetype xp = up.indexOf(QLatin1Char('X'));
            // With an empty key the search starts at the X, so the first quoted value after it is
            // taken.
            if (xp >= 0 && quotedAfter(up, up, QString(), v, xp)) {
                int32_t n;
                // The indent only moves forward: 40 takes effect while 25 is used and is ignored
                // when the line is already at 60.
                if (TryStrToInt(v.trimmed(), n) && (n = farOff(n)) > w_) {
                    w_ = n;
                    x_ = DrawRect.Left + n;
                }
            }
        } else {
            setStyle(fsItalic, true);
        }
        break;
    case 'L':
        // A second item on the same line is put off: full_ ends the line and the tag is read again
        // at the start of the next one.
        if (listItem_) {
            full = true;
            break;
        }
        listItem_ = true;
        // The bullet sits one step to the left of the text. At level 2 the width grows by 24,
        // while x_ moves by 12, draws the bullet and moves another 12.
        w_ += 12 * listLevel_;
        x_ += 12 * (listLevel_ - 1);
        if (drawing) {
            const QString name = C->Font()->Name();
            C->Font()->SetName(QStringLiteral("Symbol"));
            TRect br(x_, R.Top, R.Right, textBottom(R) - imgali_);
            // Odd levels get a round bullet, even ones an "o", both drawn in the Symbol font; the
            // former face is put back right after.
            C->DrawText(listLevel_ % 2 ? QString(QChar(0x00B7)) : QStringLiteral("o"), br, dflags_);
            C->Font()->SetName(name);
        }
        x_ += 12;
        break;
    case 'P':
        if (quotedAfter(up, up, QStringLiteral("ALIGN="), v)) {
            if (v.contains(QLatin1String("RIGHT")))
                align_ = 1;
            if (v.contains(QLatin1String("LEFT")))
                align_ = 0;
            if (v.contains(QLatin1String("CENTER")))
                align_ = 2;
        }
        if (quotedAfter(up, up, QStringLiteral("INDENT="), v))
            indent_ = farOff(toIntDef(v, indent_));
        if (drawing && quotedAfter(up, up, QStringLiteral("BGCOLOR="), v)) {
            // linePass paints the background again for each following line until the closing
            // paragraph tag clears this flag.
            paraBg_ = true;
            paraBgSave_ = brushColor();
            const TColor c = parseColor(v);
            setBrushColor(c);
            C->Pen()->SetColor(c);
            C->Rectangle(DrawRect.Left, R.Top, DrawRect.Right, textBottom(R));
        }
        break;
    case 'R': {
        const qsizetype ap = up.indexOf(QLatin1Char('A'));
        int32_t n;
        if (ap >= 0 && quotedAfter(up, up, QString(), v, ap) && TryStrToInt(v.trimmed(), n)) {
            rotSave_ = C->Font()->Orientation();
            // A turn is a turn: any angle the tag can hold must not overflow in tenths.
            C->Font()->SetOrientation(n % 360 * 10);
        }
        break;
    }
    case 'S':
        // Sub- and superscript are compared as whole tags, so a form with attributes is not
        // recognised.
        if (up == QLatin1String("<SUB>"))
            sub_ = true;
        else if (up == QLatin1String("<SUP>"))
            sup_ = true;
        else if (c2 == QLatin1Char('H'))
            shadow_ = true;
        else if (c2 == QLatin1Char('>') || c2 == QLatin1Char(' '))
            setStyle(fsStrikeOut, true);
        break;
    case 'U':
        if (c2 == QLatin1Char('L')) {
            ++listLevel_;
            eol_ = true;
        } else {
            setStyle(fsUnderline, true);
        }
        break;
    case 'Z':
        // Hidden text takes no width and is not drawn, but it still goes into StripVal.
        hidden_ = true;
        break;
    default:
        break;
    }
    return full;
}

qsizetype THTMLRenderer::linePass(qsizetype Pos, qsizetype End, const TRect &R, bool First, bool Calc)
{
    const bool drawing = !Calc;
    first_ = First;
    qsizetype lt = -1; // the second pass looks for "<" only inside its line
    // x_ is the place on the canvas, w_ the width used from the start of the line. They move
    // together, but in right-to-left text x_ runs backwards while w_ still grows.
    x_ = R.Left;
    w_ = 0;
    sw_ = 0;
    eol_ = full_ = listItem_ = false;
    hotText_ = hotImage_ = false;
    plain_.clear();
    // A focused link carried over from the line above starts its frame anew at the left edge.
    if (drawing && focusOpen_)
        focusRect_ = TRect(R.Left, R.Top, R.Left, R.Top);
    if (drawing && paraBg_) {
        const TColor pen = C->Pen()->Color();
        C->Pen()->SetColor(C->Brush()->Color());
        // The height comes from the measuring pass that has just run over this line, so the whole
        // line is filled before any text goes on top.
        C->Rectangle(DrawRect.Left, R.Top, DrawRect.Right, R.Top + h_);
        C->Pen()->SetColor(pen);
    }
    const int32_t lineW = R.Right - R.Left;
    const QString &t = text_;
    while (Pos < End && !eol_ && !full_) {
        qsizetype chunkEnd;
        if (First) {
            // The place found is kept until the pass moves beyond it. Searching anew for each word
            // would read the rest of a long text again and again.
            if (firstLt_ != -1 && firstLt_ < Pos)
                firstLt_ = t.indexOf(QLatin1Char('<'), Pos);
            chunkEnd = firstLt_ < 0 ? End : std::min(firstLt_, End);
        } else {
            if (lt < Pos)
                for (lt = Pos; lt < End && t[lt] != QLatin1Char('<');)
                    ++lt;
            chunkEnd = lt;
        }
        // With word wrap a piece ends after its first blank, so "ab cd" is handled as "ab " and
        // "cd" and the line can break between them.
        if (WordWrap)
            for (qsizetype i = Pos; i < chunkEnd; ++i)
                if (t[i] == QLatin1Char(' ')) {
                    chunkEnd = i + 1;
                    break;
                }
        if (chunkEnd > Pos) {
            QString su = t.mid(Pos, chunkEnd - Pos);
            if (su.contains(QLatin1Char('&'))) {
                // Done after the piece has been cut out, so these blanks are no break points and
                // these brackets cannot be taken for tags.
                su.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
                su.replace(QLatin1String("&lt;"), QLatin1String("<"));
                su.replace(QLatin1String("&gt;"), QLatin1String(">"));
            }
            const int32_t th = C->TextHeight(su);
            if (th > h_)
                h_ = th;
            // Raised and lowered text needs a quarter of its height as extra room: 4 pixels for a
            // height of 16.
            if (sub_ && th / 4 > subh_)
                subh_ = th / 4;
            if (sup_ && th / 4 > suph_)
                suph_ = th / 4;
            if (hidden_) {
                if (First)
                    StripVal += su;
                Pos = chunkEnd;
                continue;
            }
            const int32_t before = w_;
            int32_t cw;
            if (Calc) {
                cw = measure(su);
                const int32_t off = xOffset(R);
                // The right end is left out, so a point on the border of two pieces belongs to the
                // second alone.
                if (inLink_ && off >= before && off < before + cw) {
                    hotText_ = true;
                    // Only the upper edge is checked here, as the line's height is not known yet;
                    // Run takes the finding back when the point turns out to lie below the line.
                    if (YPos > R.Top) {
                        AnchorVal = href_;
                        AnchorTitle = title_;
                        hoverPending_ = true;
                    }
                }
            } else {
                // Text is aligned to this bottom edge: superscript moves up, subscript down, and
                // an image's alignment lifts the rest.
                int32_t bottom = textBottom(R);
                if (sup_)
                    bottom -= suph_;
                if (sub_)
                    bottom += subh_;
                bottom -= imgali_;
                // The measuring pass has the piece's width in this font: drawing needs it only to
                // know whether the piece must be cut with an ellipsis.
                const auto known = measured_.constFind(measureKey(su));
                const int32_t knownW = known == measured_.constEnd() ? -1 : *known;
                // A piece that starts at or past the line's end has no room: it is drawn clipped
                // to a box that ends before it starts, which showed nothing but the glyphs' left
                // overhang in the margin, and shaped the whole piece for it.
                const bool room = x_ < R.Right;
                if (shadow_ && room) {
                    const TColor fc = C->Font()->Color();
                    C->Font()->SetColor(ShadowColor);
                    TRect sr(x_ + ShadowOffset, R.Top + ShadowOffset, R.Right + ShadowOffset, bottom + ShadowOffset);
                    drawPiece(su, sr, knownW);
                    C->Font()->SetColor(fc);
                }
                if (room) {
                    TRect cr(x_, R.Top, R.Right, bottom);
                    drawPiece(su, cr, knownW);
                }
                cw = knownW >= 0 ? knownW : measure(su);
                if (inLink_ && linkNo_ == FocusLink + 1)
                    FocusAnchor = href_;
                if (marked_) {
                    const TColor pen = C->Pen()->Color();
                    const int32_t penW = C->Pen()->Width();
                    C->Pen()->SetColor(clRed);
                    C->Pen()->SetWidth(1);
                    // The zigzag is tied to the canvas and not to the piece, so it goes on
                    // smoothly across pieces. From x_ = 7 it starts at 6 with dy 0 and reaches 8
                    // with dy 2, the same value a piece starting at 8 would begin with.
                    int32_t zx = x_ & ~1;
                    int32_t dy = (zx % 4 == 0) ? 2 : 0;
                    const int32_t base = bottom - 1;
                    C->MoveTo(zx, base - dy);
                    while (zx < x_ + cw) {
                        zx += 2;
                        dy = 2 - dy;
                        C->LineTo(zx, base - dy);
                    }
                    C->Pen()->SetColor(pen);
                    C->Pen()->SetWidth(penW);
                }
            }
            w_ += cw;
            x_ += (dflags_ & DT_RTLREADING) ? -cw : cw;
            bool take = true;
            bool cut = false;
            if (First) {
                // A piece as wide as the whole line counts as fitting, because it would not fit on
                // any later line either.
                const bool fits = w_ < lineW || cw >= lineW;
                // A piece that is too long is still taken when the text before it does not end in
                // a blank: a word whose second half is bold must not be torn apart at the tag.
                take = fits || (!plain_.isEmpty() && plain_.back() != QLatin1Char(' '));
                // Without word wrap the first piece that overruns is still taken, so it can be
                // drawn with an ellipsis, and what follows is dropped.
                cut = !fits && !plain_.isEmpty() && !WordWrap;
            }
            if (take || !WordWrap) {
                if (First)
                    StripVal += su;
                plain_ += su;
                // The width of a blank at the end is remembered and taken off when the line is
                // finished, so it does not shift right-aligned or centred text.
                sw_ = t[chunkEnd - 1] == QLatin1Char(' ') ? measure(QStringLiteral(" ")) : 0;
                Pos = chunkEnd;
                if (cut) {
                    discard_ = true;
                    break;
                }
            } else {
                // The piece was added on trial; its width is taken back and Pos stays before it,
                // so the next line starts with this piece.
                w_ -= cw;
                x_ -= (dflags_ & DT_RTLREADING) ? -cw : cw;
                full_ = true;
                break;
            }
        }
        if (Pos >= End || t[Pos] != QLatin1Char('<'))
            continue;
        // Two characters or fewer from the "<" on cannot be a complete tag; they are dropped and
        // the text ends here.
        if (End - Pos <= 2) {
            Pos = End;
            discard_ = true;
            break;
        }
        const qsizetype gt = t.indexOf(QLatin1Char('>'), Pos + 1);
        // In the measuring pass End is the end of the text, so a tag that never closes takes
        // everything after it away.
        if (gt < 0 || gt >= End) {
            Pos = End;
            discard_ = true;
            break;
        }
        // Pos stays on the tag, so it is read again as the first thing on the next line.
        if (handleTag(Pos, gt, R, First, Calc)) {
            full_ = true;
            break;
        }
        Pos = gt + 1;
    }
    w_ -= sw_;
    if (w_ > XSize)
        XSize = w_;
    // The focused link goes on past this line, so its part here is framed now; the closing tag
    // frames only the last part.
    if (drawing && focusOpen_ && inLink_ && linkNo_ == FocusLink + 1) {
        TRect fr = focusRect_;
        fr.Right = x_;
        fr.Bottom = R.Bottom;
        drawFocus(fr);
    }
    return Pos;
}

bool THTMLRenderer::Run(const QString &Text)
{
    // Preparation
    entryPen_ = C->Pen()->Color();
    entryPenWidth_ = C->Pen()->Width();
    entryBrush_ = brushColor();
    entryFont_.Assign(C->Font());
    measureFont_.Assign(C->Font());
    drawFont_.Assign(C->Font());
    // Text is drawn without a background unless a tag sets one. The caller's brush is put back at
    // the end.
    setBrushColor(clNone);

    ControlRect = TRect(0, 0, 0, 0);
    ControlValue.clear();
    ControlType.clear();
    if (!HitTestOnly)
        ControlID.clear();
    XSize = YSize = LinkCount = 0;
    MouseLink = -1;
    StripVal.clear();
    FocusAnchor.clear();
    AnchorTitle.clear();

    // Pieces of different heights share the bottom edge of the line and not its top.
    dflags_ = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING;
    if (QLocale::system().textDirection() == Qt::RightToLeft) {
        if (BiDiMode == bdRightToLeft)
            dflags_ ^= DT_RIGHT;
        if (BiDiMode != bdLeftToRight)
            dflags_ |= DT_RTLREADING;
    }
    if (!WordWrap)
        dflags_ |= DT_END_ELLIPSIS;
    // Theme drawing exists from Windows 5.1 on, so the version is checked before the theme state
    // is asked for.
    theme_ = (Win32MajorVersion() > 5 || (Win32MajorVersion() == 5 && Win32MinorVersion() >= 1)) && IsThemeActive();

    // Entities are replaced until none is left, so "&amp;amp;" ends as "&&&" ("&&" shows one
    // "&"). One left-to-right walk does it: a replacement can only start a new entity at its end.
    text_.clear();
    if (Text.contains(QLatin1Char('&'))) {
        static const struct
        {
            const char *Find;
            char16_t With;
        } ents[9] = {{"&amp;", 0},       {"&quot;", u'"'},    {"&sect;", 0x00A7},  {"&permil;", 0x2030}, {"&reg;", 0x00AE},
                     {"&copy;", 0x00A9}, {"&para;", 0x00B6}, {"&trade;", 0x2122}, {"&euro;", 0x20AC}};
        text_.reserve(Text.size());
        // Only text outside tags: attribute values keep their entities for the control and
        // link parsers ("&&" in a control's VALUE would be taken as two ampersands).
        bool inTag = false;
        for (QChar c : Text) {
            text_ += c;
            if (c == QLatin1Char('<'))
                inTag = true;
            else if (c == QLatin1Char('>'))
                inTag = false;
            if (inTag || c != QLatin1Char(';'))
                continue;
            for (const auto &e : ents) {
                const QLatin1String f(e.Find);
                // Called only after a ";", so an entity is recognised when its last character
                // arrives; comparing the end of the output includes text that an earlier
                // replacement produced.
                if (text_.size() >= f.size() && QStringView(text_).right(f.size()).compare(f, Qt::CaseInsensitive) == 0) {
                    text_.chop(f.size());
                    if (e.With)
                        text_ += QChar(e.With);
                    else
                        text_ += QLatin1String("&&");
                    break;
                }
            }
        }
    } else {
        text_ = Text;
    }
    // The hash tags have to be dealt with first: a closing bracket they still owe could otherwise
    // be taken from a break tag put in here.
    text_ = LineBreaksToHTML(NeutraliseHashTags(text_), true);

    bool result = false;
    TRect lineRect = DrawRect;
    // One pixel is kept free at the left edge; the focus frame also reaches one pixel to the left
    // of the text.
    lineRect.Left += 1;
    qsizetype pos = 0;
    const qsizetype n = text_.size();
    while (pos < n) {
        // The measuring pass goes on in the font in which it left the line above, so tags that
        // stay open across lines keep working.
        C->Font()->Assign(&measureFont_);
        subh_ = suph_ = imgali_ = 0;
        // Gives even a line without any text the height of the current font.
        h_ = gh();
        // Saved so that the second pass numbers the same links and images again and starts at the
        // same list level.
        const int32_t linkNo = linkNo_, listLevel = listLevel_, imgNo = imgNo_;
        const TStyleFlags flags{inLink_, shadow_, hidden_, sub_, sup_, href_, title_};
        // What the point found on lines above it must not be overwritten by a line it is below.
        const QString anchor = AnchorVal, anchorTitle = AnchorTitle;
        const bool pending = hoverPending_;
        const TRect hoverRect = HoverRect;
        const int32_t mouseLink = MouseLink;

        const qsizetype lineStart = pos;
        pos = linePass(pos, n, lineRect, true, true);
        if (pos == lineStart && !discard_)
            break; // nothing could be laid out
        const qsizetype lineEnd = pos;
        measureFont_.Assign(C->Font());

        // The styles the measuring pass left behind are those at the end of the line; the second
        // pass needs those at its start.
        inLink_ = flags.InLink;
        href_ = flags.Href;
        title_ = flags.Title;
        shadow_ = flags.Shadow;
        hidden_ = flags.Hidden;
        sub_ = flags.Sub;
        sup_ = flags.Sup;

        TRect dr = lineRect;
        // With 200 pixels of room and 120 used, right alignment moves the start by 80 and centring
        // by 40. The change is made to a copy, so the next line starts from the full width again.
        if (align_ == 1 && dr.Right - w_ > dr.Left)
            dr.Left = dr.Right - w_;
        else if (align_ == 2 && dr.Right - dr.Left - w_ > 0)
            dr.Left += (dr.Right - dr.Left - w_) / 2;
        dr.Left += indent_;
        const int32_t lineH = h_ + subh_ + suph_;
        dr.Bottom = dr.Top + lineH;

        if (!MeasureOnly) {
            linkNo_ = linkNo;
            listLevel_ = listLevel;
            imgNo_ = imgNo;
            C->Font()->Assign(&drawFont_);
            // Whether this is the last line is decided by the measuring pass. The replay sees only
            // the range of the line and must not change that.
            const bool discard = discard_;
            // For a hit test the second pass only calculates as well, but now in the aligned
            // rectangle, so links are found where they are really drawn.
            linePass(lineStart, lineEnd, dr, false, HitTestOnly);
            discard_ = discard;
            drawFont_.Assign(C->Font());
            // A link's text reacts only over the text height at the bottom of the line, not over
            // the empty space a tall image makes above it.
            const int32_t band = dr.Bottom - imgali_;
            if ((hotText_ && YPos > band - gh() && YPos < band) || hotImage_)
                result = true;
        }
        // The point is below this line, so whatever the passes reported here goes back to the
        // state before it, and the right line can still report.
        if (YPos >= lineRect.Top + lineH) {
            AnchorVal = anchor;
            AnchorTitle = anchorTitle;
            hoverPending_ = pending;
            HoverRect = hoverRect;
            MouseLink = mouseLink;
        }
        lineRect.Top += lineH;
        YSize += lineH;
        if (discard_)
            break;
        // Lines that no longer fit are not drawn. When only measuring, the whole text is gone
        // through, so YSize is its full height.
        if (!MeasureOnly && lineRect.Top + gh() > DrawRect.Bottom)
            break;
    }
    LinkCount = linkNo_;
    // An empty text still reports the height of one line.
    if (YSize == 0)
        YSize = gh();

    // The canvas goes back to the caller with the pen, brush colour and font it came with,
    // whatever tags were left open.
    C->Pen()->SetColor(entryPen_);
    C->Pen()->SetWidth(entryPenWidth_);
    setBrushColor(entryBrush_);
    C->Font()->Assign(&entryFont_);
    return result;
}
} // namespace

// The result is true when the point is on a link or a control. With MeasureOnly the second pass is
// left out, so it is false and only the sizes, the stripped text and what the measuring pass found
// are of use.
bool DrawHTMLText(TCanvas *Canvas, const QString &Text, const TRect &DrawRect, TCustomImageList *Images, int32_t XPos,
                  int32_t YPos, int32_t FocusLink, int32_t HoverLink, int32_t ShadowOffset, bool HitTestOnly,
                  bool MeasureOnly, bool Printing, bool Selected, bool BlinkOn, bool HoverOnly, bool WordWrap,
                  bool ButtonDown, double ResFactor, TColor URLColor, TColor HoverColor, TColor HoverFontColor,
                  TColor ShadowColor, QString &AnchorVal, QString &StripVal, QString &FocusAnchor,
                  QString &AnchorTitle, int32_t &XSize, int32_t &YSize, int32_t &LinkCount, int32_t &MouseLink,
                  TRect &HoverRect, TRect &ControlRect, QString &ControlID, QString &ControlValue,
                  QString &ControlType, THTMLPictureCache *PictureCache, TPictureContainer *PictureContainer,
                  uintptr_t ThemeWindow, TBiDiMode BiDiMode)
{
    // Without a canvas nothing can be measured, and the outputs keep the values they had.
    if (!Canvas)
        return false;
    THTMLRenderer r(THTMLParams{Canvas,      DrawRect,     Images,      XPos,        YPos,         FocusLink,   HoverLink,
                    ShadowOffset, HitTestOnly, MeasureOnly, Printing,    Selected,     BlinkOn,     HoverOnly,
                    WordWrap,    ButtonDown,   ResFactor,   URLColor,    HoverColor,   HoverFontColor,
                    ShadowColor, AnchorVal,    StripVal,    FocusAnchor, AnchorTitle,  XSize,       YSize,
                    LinkCount,   MouseLink,    HoverRect,   ControlRect, ControlID,    ControlValue,
                    ControlType, PictureCache, PictureContainer, ThemeWindow, BiDiMode});
    return r.Run(Text);
}
