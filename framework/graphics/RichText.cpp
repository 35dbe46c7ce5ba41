/*
 * Converts formatted text between three forms: a list of runs, RTF bytes and a QTextDocument.
 * Writing RTF takes two passes, one to collect the fonts and colours and one to write runs that
 * refer to them by number. Reading goes byte by byte through RtfReader, which keeps a stack of
 * group states and sends each character to the text, the font table, the colour table or nowhere,
 * depending on the current group. Both readers join neighbouring text of equal format into one
 * run. The writer's escapes and the RTF reader's trimming and skipping rules depend on each other,
 * so they have to change together.
 */
#include "framework/graphics/RichText.h"
#include "framework/rtl/CodePage.h"
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <set>

QString RichTextPlain(const TRichText &Runs)
{
    QString s;
    for (const TRichRun &r : Runs)
        s += r.Text;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

void appendEscaped(QByteArray &out, const QString &text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\n')
            out += "\\par\r\n";
        else if (u == '\t')
            out += "\\tab ";
        else if (u == '\\' || u == '{' || u == '}')
            out += '\\', out += char(u);
        else if (u >= 0x20 && u < 0x80)
            out += char(u);
        else if (u >= 0x80 && IsAnsiRepresentable(QString(ch)))
            out += QByteArray("\\'") + QByteArray::number(uint8_t(CharToAnsi(ch)), 16).rightJustified(2, '0');
        else
            out += "\\u" + QByteArray::number(int16_t(u)) + '?';
    }
}

// A font name ends at a ";" in the font table, so one held as text is written as an escape;
// so are control characters, which the reader would take for formatting there, and blanks at
// either end, which the reader trims unless they are escapes.
void appendFontName(QByteArray &out, const QString &name)
{
    // lead and tail enclose the part between the outer blanks. For " A B" lead is 1 and tail 4, so
    // the first blank becomes \'20 and the inner one stays plain. In a name made of blanks alone
    // lead reaches the end, and every space is escaped.
    qsizetype lead = 0, tail = name.size();
    while (lead < tail && name[lead].isSpace())
        ++lead;
    while (tail > lead && name[tail - 1].isSpace())
        --tail;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name[i];
        const char16_t u = ch.unicode();
        if (u == ';')
            out += "\\'3b";
        else if (u == ' ' && (i < lead || i >= tail))
            out += "\\'20";
        else if (u < 0x20)
            out += "\\u" + QByteArray::number(int(u)) + '?';
        else
            appendEscaped(out, QString(ch));
    }
}

// Sizes beyond what a font can have are clamped on reading and writing alike.
constexpr int kMaxHalfPoints = 3276;

} // namespace

QByteArray RichTextToRTF(const TRichText &Runs)
{
    std::vector<QString> fonts;
    std::vector<TColor> colors;
    // Returns the position of a value and appends it if it is new. After the first loop over the
    // runs every font and colour is present, so the calls made while writing runs merely look up.
    auto indexOf = [](auto &vec, const auto &v) {
        auto it = std::find(vec.begin(), vec.end(), v);
        if (it == vec.end()) {
            vec.push_back(v);
            return int(vec.size()) - 1;
        }
        return int(it - vec.begin());
    };
    for (const TRichRun &r : Runs) {
        if (!r.FontName.isEmpty()) indexOf(fonts, r.FontName);
        if (r.Color != clDefault) indexOf(colors, r.Color);
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252";
    if (!fonts.empty()) {
        out += "{\\fonttbl";
        for (size_t i = 0; i < fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(qulonglong(i)) + "\\fnil ";
            appendFontName(out, fonts[i]);
            out += ";}";
        }
        out += '}';
    }
    if (!colors.empty()) {
        // The lone ";" is entry 0, which stands for the default colour. Real colours therefore
        // start at 1, which is why \cf below adds 1 to the index.
        out += "{\\colortbl ;";
        for (TColor c : colors) {
            TColorRef rgb = ColorToRGB(c);
            out += "\\red" + QByteArray::number(GetRValue(rgb)) + "\\green" + QByteArray::number(GetGValue(rgb)) +
                   "\\blue" + QByteArray::number(GetBValue(rgb)) + ';';
        }
        out += '}';
    }
    out += "\r\n";
    for (const TRichRun &r : Runs) {
        // Each run starts from a clean format and states all it needs, so nothing has to be
        // switched off from the run before.
        out += "\\plain";
        if (!r.FontName.isEmpty()) out += "\\f" + QByteArray::number(indexOf(fonts, r.FontName));
        // RTF counts in half points: 12 becomes \fs24. The limit is applied before doubling, so a
        // huge size cannot overflow: 5000 is cut to 1638 and written as \fs3276.
        if (r.FontSize > 0) out += "\\fs" + QByteArray::number(std::min(r.FontSize, kMaxHalfPoints / 2) * 2);
        if (r.Style.Contains(fsBold)) out += "\\b";
        if (r.Style.Contains(fsItalic)) out += "\\i";
        if (r.Style.Contains(fsUnderline)) out += "\\ul";
        if (r.Style.Contains(fsStrikeOut)) out += "\\strike";
        if (r.Color != clDefault) out += "\\cf" + QByteArray::number(indexOf(colors, r.Color) + 1);
        if (r.Vertical == rvSuperscript) out += "\\super";
        if (r.Vertical == rvSubscript) out += "\\sub";
        // Ends the last control word and is swallowed by the reader. Without it a text starting
        // with a letter or digit would run into that word.
        out += ' ';
        appendEscaped(out, r.Text);
    }
    out += "}";
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// Where the characters of a group go; nested groups inherit it.
enum class Dest { Text, FontTable, ColorTable, Skip };

struct State
{
    int font = -1, halfPoints = 0, color = 0, uc = 1;
    TFontStyles style;
    TRichVertical vert = rvNormal;
    Dest dest = Dest::Text;
};

// Reads one document, once. It refers to the caller's bytes without copying them, so they must
// outlive the reader. Malformed input ends in ERichTextError, and the runs gathered so far are not
// returned.
class RtfReader
{
public:
    explicit RtfReader(const QByteArray &d) : data_(d) {}

    TRichText read()
    {
        qsizetype i = 0;
        while (i < data_.size() && isspace(uint8_t(data_[i])))
            ++i;
        if (!data_.mid(i).startsWith("{\\rtf"))
            fail(QStringLiteral("the data is not RTF (it must start with \"{\\rtf\")"));
        pos_ = i;
        while (pos_ < data_.size()) {
            const char c = data_[pos_++];
            const bool groupStart = c == '{';
            // A "\*" applies to the control word right behind it, so anything but a backslash
            // cancels it.
            if (c != '\\')
                starred_ = false;
            if (c == '{') {
                // A group starts as a copy of the one around it, and dropping that copy at "}"
                // restores the outer formatting and destination.
                stack_.push_back(stack_.empty() ? State() : stack_.back());
                // Bounds the memory nested groups can take: the 1001st open group fails.
                if (stack_.size() > 1000)
                    fail(QStringLiteral("groups are nested too deeply"));
            } else if (c == '}') {
                if (stack_.empty())
                    fail(QStringLiteral("a group is closed that was never opened"));
                stack_.pop_back();
                if (stack_.empty()) {
                    // Once the outermost group has closed, nothing but blanks and zero bytes may
                    // follow.
                    for (qsizetype j = pos_; j < data_.size(); ++j)
                        if (!isspace(uint8_t(data_[j])) && data_[j] != 0)
                            fail(QStringLiteral("there is data after the end of the document"));
                    return runs_;
                }
            } else if (c == '\\') {
                // groupStart_ still describes the previous character here, as it is updated at the
                // end of the loop.
                control(groupStart_);
            } else if (c != '\r' && c != '\n') {
                if (stack_.empty())
                    fail(QStringLiteral("text outside the document group"));
                character(AnsiToString(QByteArray(1, c)));
            }
            // Only "{" followed directly by "\*" opens an ignorable destination.
            groupStart_ = groupStart;
        }
        fail(QStringLiteral("unexpected end of the data: %1 group(s) not closed").arg(stack_.size()));
    }

private:
    [[noreturn]] void fail(const QString &why) { throw ERichTextError(QStringLiteral("Invalid RTF: %1").arg(why)); }

    State &st() { return stack_.back(); }

    // Handles what follows a backslash: a word of letters with an optional number, or a single
    // symbol. pos_ is left just past it, including the one space that may end a word.
    void control(bool atGroupStart)
    {
        if (pos_ >= data_.size())
            fail(QStringLiteral("the data ends after a backslash"));
        const char c = data_[pos_++];
        // Taken and cleared first, so that the mark reaches this control word and no later one.
        const bool starred = starred_;
        starred_ = false;
        if (isalpha(uint8_t(c))) {
            QByteArray word(1, c);
            while (pos_ < data_.size() && isalpha(uint8_t(data_[pos_])))
                word += data_[pos_++];
            bool hasParam = false;
            long param = 0;
            qsizetype start = pos_;
            if (pos_ < data_.size() && data_[pos_] == '-')
                ++pos_;
            // The limit of eleven characters includes a minus sign; further digits are left to be
            // read as text.
            while (pos_ < data_.size() && isdigit(uint8_t(data_[pos_])) && pos_ - start < 11)
                ++pos_;
            if (pos_ > start && !(pos_ - start == 1 && data_[start] == '-')) {
                hasParam = true;
                // Eleven digits may exceed an int: clamp, so that no field narrows it.
                param = std::clamp(data_.mid(start, pos_ - start).toLong(), -2147483647L, 2147483647L);
            } else {
                // A minus sign without digits is no parameter, so it goes back to be read as text.
                pos_ = start;
            }
            // One space belongs to the control word; a second one is text.
            if (pos_ < data_.size() && data_[pos_] == ' ')
                ++pos_;
            word_(word, hasParam, param, starred);
            return;
        }
        switch (c) {
        case '\'': {
            bool ok = false;
            const int v = data_.mid(pos_, 2).toInt(&ok, 16);
            // A single digit at the very end converts without error, so the length is checked as
            // well.
            if (!ok || pos_ + 2 > data_.size())
                fail(QStringLiteral("a \\' escape is not followed by two hexadecimal digits"));
            pos_ += 2;
            character(AnsiToString(QByteArray(1, char(v))), true);
            break;
        }
        case '\\': case '{': case '}': character(QString(QLatin1Char(c)), true); break;
        case '~': character(QString(QChar(0xA0))); break;
        case '_': character(QString(QChar(0x2011))); break;
        case '*': starred_ = atGroupStart && !stack_.empty(); break;
        // A backslash before a line break means a paragraph. With CR LF the CR yields the break
        // and the LF is then ignored, so there is one break, not two.
        case '\r': case '\n': character(QStringLiteral("\n")); break;
        default: break;
        }
    }

    // The tests run in a fixed order: known destinations first, then unknown words marked with
    // "\*", then the meaning the word has in the current destination. Words inside font and colour
    // tables thus never change text formatting.
    void word_(const QByteArray &w, bool hasParam, long p, bool starred)
    {
        if (stack_.empty())
            fail(QStringLiteral("a control word outside the document group"));
        State &s = st();
        // A bare \b and \b1 switch on; \b0 switches off.
        const bool on = !hasParam || p != 0;
        static const std::map<QByteArray, Dest> destinations = {
            {"fonttbl", Dest::FontTable}, {"colortbl", Dest::ColorTable}, {"stylesheet", Dest::Skip},
            {"info", Dest::Skip}, {"pict", Dest::Skip}, {"header", Dest::Skip}, {"footer", Dest::Skip},
            {"object", Dest::Skip}, {"listtable", Dest::Skip}, {"listoverridetable", Dest::Skip},
            {"rsidtbl", Dest::Skip}, {"generator", Dest::Skip}, {"fldinst", Dest::Skip},
            {"themedata", Dest::Skip}, {"colorschememapping", Dest::Skip}, {"latentstyles", Dest::Skip},
            {"datastore", Dest::Skip}, {"xmlnstbl", Dest::Skip}, {"revtbl", Dest::Skip}};
        auto d = destinations.find(w);
        if (d != destinations.end()) {
            // Changes the current group alone, so the closing brace returns to the outer
            // destination.
            s.dest = d->second;
            starred_ = false;
            return;
        }
        static const std::set<QByteArray> formatting = {
            "plain", "f", "fs", "b", "i", "ul", "ulnone", "strike", "cf", "super", "sub", "nosupersub",
            "uc", "u", "par", "line", "tab", "lquote", "rquote", "ldblquote", "rdblquote", "bullet",
            "endash", "emdash", "red", "green", "blue"};
        if (starred && !formatting.count(w)) {
            // An ignorable destination we do not know; a word we know as formatting is no
            // destination and keeps the group's text.
            s.dest = Dest::Skip;
            return;
        }
        if (s.dest == Dest::ColorTable) {
            if (w == "red") pendingColor_[0] = int(p);
            else if (w == "green") pendingColor_[1] = int(p);
            else if (w == "blue") pendingColor_[2] = int(p);
            // Tells an entry with values from an empty one: "\red0\green0\blue0;" is black, while
            // a bare ";" is the default colour.
            colorSet_ = true;
            return;
        }
        if (s.dest == Dest::FontTable) {
            if (w == "f") { fontDef_ = int(p); clearFontName(); }
            else if (w == "uc") s.uc = int(std::max(0L, p));
            else if (w == "u") { character(QString(QChar(char16_t(p < 0 ? p + 65536 : p))), true); skip_ = s.uc; }
            return;
        }
        if (s.dest == Dest::Skip)
            return;
        if (w == "plain") { s.font = -1; s.halfPoints = 0; s.style.Clear(); s.color = 0; s.vert = rvNormal; }
        else if (w == "f") s.font = int(p);
        else if (w == "fs") s.halfPoints = int(std::clamp(p, 0L, long(kMaxHalfPoints)));
        else if (w == "b") on ? s.style.Include(fsBold) : s.style.Exclude(fsBold);
        else if (w == "i") on ? s.style.Include(fsItalic) : s.style.Exclude(fsItalic);
        else if (w == "ul") on ? s.style.Include(fsUnderline) : s.style.Exclude(fsUnderline);
        else if (w == "ulnone") s.style.Exclude(fsUnderline);
        else if (w == "strike") on ? s.style.Include(fsStrikeOut) : s.style.Exclude(fsStrikeOut);
        else if (w == "cf") s.color = int(p);
        else if (w == "super") s.vert = rvSuperscript;
        else if (w == "sub") s.vert = rvSubscript;
        else if (w == "nosupersub") s.vert = rvNormal;
        else if (w == "uc") s.uc = int(std::max(0L, p));
        else if (w == "u") { character(QString(QChar(char16_t(p < 0 ? p + 65536 : p))), true); skip_ = s.uc; }
        else if (w == "par" || w == "line") character(QStringLiteral("\n"));
        else if (w == "tab") character(QStringLiteral("\t"));
        else if (w == "lquote") character(QString(QChar(0x2018)));
        else if (w == "rquote") character(QString(QChar(0x2019)));
        else if (w == "ldblquote") character(QString(QChar(0x201C)));
        else if (w == "rdblquote") character(QString(QChar(0x201D)));
        else if (w == "bullet") character(QString(QChar(0x2022)));
        else if (w == "endash") character(QString(QChar(0x2013)));
        else if (w == "emdash") character(QString(QChar(0x2014)));
    }

    // Literal: written as an escape, so never a separator of the font or colour table.
    void character(const QString &ch, bool literal = false)
    {
        if (stack_.empty())
            fail(QStringLiteral("text outside the document group"));
        if (skip_ > 0 && ch != QLatin1String("\n")) {
            --skip_;
            return;
        }
        const State &s = st();
        switch (s.dest) {
        case Dest::Skip: return;
        case Dest::FontTable:
            if (ch == QLatin1String(";") && !literal) {
                // Text before the first \f has no number to be stored under. A number defined
                // twice keeps the later name.
                if (fontDef_ >= 0) fonts_[fontDef_] = trimmedFontName();
                clearFontName();
            } else {
                if (literal) {
                    // Remembers where escaped characters begin and end, because trimmedFontName
                    // must not cut into them.
                    if (fontFirstLiteral_ < 0)
                        fontFirstLiteral_ = fontName_.size();
                    fontName_ += ch;
                    fontLiteralEnd_ = fontName_.size();
                } else {
                    fontName_ += ch;
                }
            }
            return;
        case Dest::ColorTable:
            if (ch == QLatin1String(";")) {
                colors_.push_back(colorSet_ ? TColor(RGB(uint8_t(pendingColor_[0]), uint8_t(pendingColor_[1]), uint8_t(pendingColor_[2]))) : clDefault);
                pendingColor_[0] = pendingColor_[1] = pendingColor_[2] = 0;
                colorSet_ = false;
            }
            return;
        case Dest::Text: break;
        }
        TRichRun r;
        // Fonts and colours are looked up as each character arrives, so the tables have to precede
        // the text. An unknown font gives an empty name, and colour 0 or a number beyond the table
        // gives the default. Odd half points round down: 25 becomes size 12.
        auto f = fonts_.find(s.font);
        r.FontName = f == fonts_.end() ? QString() : f->second;
        r.FontSize = s.halfPoints / 2;
        r.Style = s.style;
        r.Color = (s.color > 0 && s.color < int(colors_.size())) ? colors_[size_t(s.color)] : clDefault;
        r.Vertical = s.vert;
        // Characters arrive one at a time; joining those of equal format is what turns them into
        // runs.
        if (!runs_.empty() && runs_.back().SameFormat(r)) {
            runs_.back().Text += ch;
        } else {
            r.Text = ch;
            runs_.push_back(r);
        }
    }

    // The blanks around a name go, but not those written as escapes (a name may end in a
    // no-break space).
    QString trimmedFontName() const
    {
        // Trimming stops at the escapes. For "\'20A ;" the collected name is " A " with its
        // literal at 0 and the literal end at 1: the last blank goes, the first stays, and " A"
        // remains. Without escapes both ends are trimmed in full.
        qsizetype end = fontName_.size(), start = 0;
        while (end > fontLiteralEnd_ && fontName_[end - 1].isSpace())
            --end;
        const qsizetype lead = fontFirstLiteral_ < 0 ? end : std::min(fontFirstLiteral_, end);
        while (start < lead && fontName_[start].isSpace())
            ++start;
        return fontName_.mid(start, end - start);
    }
    void clearFontName()
    {
        fontName_.clear();
        fontFirstLiteral_ = -1;
        fontLiteralEnd_ = 0;
    }

    const QByteArray &data_;
    qsizetype pos_ = 0;
    std::vector<State> stack_;
    TRichText runs_;
    std::map<int, QString> fonts_;
    std::vector<TColor> colors_;
    // Number of the font being defined, or -1 before the first \f of a table.
    int fontDef_ = -1;
    QString fontName_;
    qsizetype fontFirstLiteral_ = -1; // where the first escaped character of the name is
    qsizetype fontLiteralEnd_ = 0;    // just past the last one
    // Red, green and blue of the colour entry being read, reset at each ";".
    int pendingColor_[3] = {0, 0, 0};
    bool colorSet_ = false;
    bool starred_ = false;
    bool groupStart_ = false;
    // Fallback characters still to be dropped. It belongs to the reader, not to a group, so braces
    // do not reset it.
    int skip_ = 0;
};

} // namespace

TRichText RTFToRichText(const QByteArray &Rtf)
{
    return RtfReader(Rtf).read();
}

// ---------------------------------------------------------------------------------------------
// QTextDocument

void RichTextToDocument(const TRichText &Runs, QTextDocument *Document)
{
    Document->clear();
    QTextCursor cur(Document);
    for (const TRichRun &r : Runs) {
        // Sets just what the run specifies; everything else is left to the document's own
        // defaults.
        QTextCharFormat f;
        if (!r.FontName.isEmpty()) f.setFontFamilies(QStringList{r.FontName});
        if (r.FontSize > 0) f.setFontPointSize(r.FontSize);
        if (r.Style.Contains(fsBold)) f.setFontWeight(QFont::Bold);
        if (r.Style.Contains(fsItalic)) f.setFontItalic(true);
        if (r.Style.Contains(fsUnderline)) f.setFontUnderline(true);
        if (r.Style.Contains(fsStrikeOut)) f.setFontStrikeOut(true);
        if (r.Color != clDefault) f.setForeground(ColorToQColor(r.Color));
        if (r.Vertical == rvSuperscript) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (r.Vertical == rvSubscript) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        // Splitting gives one more part than there are line breaks: "a\nb" yields two parts and
        // one new block, and a lone "\n" two empty parts and one new block.
        const QStringList parts = r.Text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // The new block takes the run's character format, which DocumentToRichText reads back
            // when the document begins with empty paragraphs.
            if (i > 0)
                cur.insertBlock(QTextBlockFormat(), f);
            cur.insertText(parts[i], f);
        }
    }
}

TRichText DocumentToRichText(const QTextDocument *Document)
{
    TRichText runs;
    auto add = [&](const QString &text, const QTextCharFormat &f) {
        TRichRun r;
        r.FontName = f.fontFamilies().toStringList().value(0);
        // A size that was not set is stored as 0, and fractions are cut: 10.5 becomes 10.
        r.FontSize = f.hasProperty(QTextFormat::FontPointSize) ? int(f.fontPointSize()) : 0;
        if (f.fontWeight() >= QFont::Bold) r.Style.Include(fsBold);
        if (f.fontItalic()) r.Style.Include(fsItalic);
        if (f.fontUnderline()) r.Style.Include(fsUnderline);
        if (f.fontStrikeOut()) r.Style.Include(fsStrikeOut);
        if (f.hasProperty(QTextFormat::ForegroundBrush)) r.Color = QColorToColor(f.foreground().color());
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) r.Vertical = rvSuperscript;
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) r.Vertical = rvSubscript;
        if (!runs.empty() && runs.back().SameFormat(r)) {
            runs.back().Text += text;
        } else {
            r.Text = text;
            runs.push_back(r);
        }
    };
    // Block ends are not part of the fragments, so a line break is added before every block but
    // the first; three blocks give two breaks.
    for (QTextBlock b = Document->begin(); b.isValid(); b = b.next()) {
        if (b != Document->begin()) {
            // The paragraph break keeps the format of the text before it.
            if (runs.empty())
                add(QStringLiteral("\n"), b.charFormat());
            else
                runs.back().Text += QLatin1Char('\n');
        }
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                add(it.fragment().text(), it.fragment().charFormat());
    }
    return runs;
}
