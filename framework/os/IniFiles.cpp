/*
 * Keeps text values by section and name, and turns the whole set to and from INI text. The base
 * class builds typed reads and writes on the virtual ReadString and WriteString, so a store only
 * has to supply text. The memory store parses the file once, keeps sections and values in file
 * order in vectors, and finds them through hash indexes that must be rebuilt whenever entries are
 * erased. Changes reach the disk only through UpdateFile, which the derived class calls after each
 * change. Values are quoted on the way out and unquoted on the way in by one shared test, so both
 * directions agree.
 */
#include "framework/os/IniFiles.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include <QFile>
#include <QDir>
#include <algorithm>
#include <optional>

// A C-style prefix is turned into the "$" form before conversion: "0x1F" becomes "$1F" and reads
// as 31. A missing value arrives as empty text and so ends in Default.
int32_t TCustomIniFile::ReadInteger(const QString &Section, const QString &Ident, int32_t Default)
{
    QString s = ReadString(Section, Ident, QString()).trimmed();
    // More than two characters are required, so a bare "0x" is passed on unchanged.
    if (s.size() > 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X')))
        s = QLatin1Char('$') + s.mid(2);
    return StrToIntDef(s, Default);
}

// Goes through the virtual WriteString, so a store that saves on each write saves here too.
void TCustomIniFile::WriteInteger(const QString &Section, const QString &Ident, int32_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

// Default travels as 1 or 0, so text that is not a number, such as "yes", gives Default back,
// while "2" is true.
bool TCustomIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Missing or empty text gives Default without an attempt to convert it.
double TCustomIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default)
{
    double v = Default;
    QString s = ReadString(Section, Ident, QString());
    // Default is put back after a failed conversion, whatever that conversion left in v.
    if (!s.isEmpty() && !TryStrToFloat(s, v))
        v = Default;
    return v;
}

void TCustomIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value)
{
    WriteString(Section, Ident, FloatToStr(Value));
}

namespace {

// Section and value names compare without regard to case: they meet on their case-folded form.
QString nameKey(const QString &name) { return name.toCaseFolded(); }

// Linear search that folds each name; it serves the existence checks, which work on plain name
// lists rather than on an index.
bool containsName(const TStringList &names, const QString &name)
{
    const QString key = nameKey(name);
    for (int i = 0; i < names.Count(); ++i)
        if (nameKey(names.Strings(i)) == key)
            return true;
    return false;
}

// Why the file could not give the text back as it was written, or empty when it can.
QString unreadable(const QString &text)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QStringLiteral("holds a line break");
    if (text.contains(QChar(0)))
        return QStringLiteral("holds a NUL character");
    // The parser trims both the line and the value, so blanks at the ends would be lost on
    // reading.
    if (text.trimmed() != text)
        return QStringLiteral("begins or ends with a blank");
    // A surrogate without its partner is not valid UTF-16 and could not be encoded into the file.
    if (!QStringView(text).isValidUtf16())
        return QStringLiteral("holds a broken character");
    return QString();
}

// Values that a name=value line would not give back (blanks at either end, line breaks, NUL,
// a broken character) go into the file in double quotes, with a backslash before a backslash or
// a quote, and \r, \n, \t or \uXXXX for control characters and lone surrogates. Every other
// value is written as it is, as it always was, so other INI readers see the same text. A stored
// value is read as quoted only when its unquoted text needs the quotes, so that a value such as
// "quoted" in an older file reads as it did.

int hexDigit(QChar c)
{
    // Takes both letter cases: quote writes small letters, but a file edited by hand may hold
    // capitals. The result is 0 to 15, or -1 for another character.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The text of a value written in quotes, or nothing when Raw is not such a value.
std::optional<QString> unquote(QStringView raw)
{
    // At least two characters are needed, or a single quote mark would count as both the opening
    // and the closing one.
    if (raw.size() < 2 || raw.front() != QLatin1Char('"') || raw.back() != QLatin1Char('"'))
        return std::nullopt;
    const QStringView in = raw.mid(1, raw.size() - 2);
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        // A bare quote inside means the text was not written by quote, so it is left to be read
        // literally.
        if (c == QLatin1Char('"'))
            return std::nullopt;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash at the very end had escaped the closing quote, as in "a\", so the text is
        // not a complete quoted value.
        if (++i >= in.size())
            return std::nullopt;
        switch (in[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'u': {
            if (i + 4 >= in.size())
                return std::nullopt;
            uint code = 0;
            for (qsizetype k = i + 1; k <= i + 4; ++k) {
                const int d = hexDigit(in[k]);
                if (d < 0)
                    return std::nullopt;
                code = code * 16 + uint(d);
            }
            // Four hex digits give at most 0xFFFF, so the code fits one UTF-16 unit. A lone
            // surrogate comes back as that same unit.
            out += QChar(char16_t(code));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Decides for both writing and reading whether the quoted form applies, so the two must keep using
// this one test. The recursion ends because each unquoting drops at least the two outer quotes.
bool needsQuotes(const QString &value)
{
    if (!unreadable(value).isEmpty())
        return true;
    // A value that looks quoted would otherwise lose its quotes.
    const std::optional<QString> inner = unquote(value);
    // "a" in quotes may be written as it is, since its inside needs no quotes and the reader
    // leaves it alone. With a blank inside, as in " a", the reader would strip the quotes, so that
    // value has to be quoted once more.
    return inner && needsQuotes(*inner);
}

// Produces the text that unquote reverses, on a single line without raw control characters.
QString quote(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A valid surrogate pair is copied whole; otherwise the isSurrogate test below would
        // escape its two halves one by one.
        const bool pair = c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate();
        if (pair) {
            out += c;
            out += value[++i];
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("\\t");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate()) {
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString storedValue(const QString &value) { return needsQuotes(value) ? quote(value) : value; }

// Reverses storedValue. Stored " a" in quotes yields the text with its leading blank, while stored
// "a" keeps its quotes because its inside would not have needed them.
QString readValue(const QString &stored)
{
    const std::optional<QString> inner = unquote(stored);
    return inner && needsQuotes(*inner) ? *inner : stored;
}

} // namespace

// Returns null when the name is absent. The pointer leads into the values vector, so it holds only
// until a value is added or erased.
const QString *TMemIniFile::IniSection::value(const QString &ident) const
{
    const auto it = index.constFind(nameKey(ident));
    return it == index.cend() ? nullptr : &values[*it].second;
}

// An existing name keeps its place and its first spelling; only the value changes. Setting "WIDTH"
// after "Width" leaves one entry, still named "Width".
void TMemIniFile::IniSection::set(const QString &ident, const QString &v)
{
    const QString key = nameKey(ident);
    if (const auto it = index.constFind(key); it != index.cend()) {
        values[*it].second = v;
        return;
    }
    // The size before the append is the position the new pair will take, so the index entry has to
    // be made first.
    index.insert(key, values.size());
    values.emplace_back(ident, v);
}

// Must follow each erase from values, because the positions after the erased entry shift down.
void TMemIniFile::IniSection::reindex()
{
    index.clear();
    for (size_t i = 0; i < values.size(); ++i)
        index.insert(nameKey(values[i].first), i);
}

// Works through the virtual ReadSections, so it serves each kind of store, at the cost of listing
// the section names on each call.
bool TCustomIniFile::SectionExists(const QString &Section)
{
    TStringList names;
    ReadSections(&names);
    return containsName(names, Section);
}

bool TCustomIniFile::ValueExists(const QString &Section, const QString &Ident)
{
    TStringList names;
    ReadSection(Section, &names);
    return containsName(names, Ident);
}

// ---------------------------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString &FileName) : TCustomIniFile(FileName)
{
    QFile f(FileName);
    // A file that does not exist yet is not an error: the store starts empty, and UpdateFile can
    // create the file later.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw EIniFileException(QStringLiteral("Cannot read INI file \"%1\": %2").arg(QDir::toNativeSeparators(FileName), f.errorString()));
    try {
        SetText(TEncoding::DecodeFileText(f.readAll()));
    } catch (const EIniFileException &e) {
        // The parser knows only the line, so its message is wrapped here to name the file as well.
        throw EIniFileException(QStringLiteral("INI file \"%1\" is malformed: %2").arg(QDir::toNativeSeparators(FileName), e.Message()));
    }
}

// The old contents are swapped out so that parse starts from an empty store, and are moved back
// before the exception is passed on.
void TMemIniFile::SetText(const QString &Text)
{
    // A malformed text leaves the store as it was.
    std::vector<IniSection> oldSections;
    std::swap(oldSections, sections_);
    QHash<QString, size_t> oldIndex;
    std::swap(oldIndex, sectionIndex_);
    try {
        parse(Text);
    } catch (...) {
        sections_ = std::move(oldSections);
        sectionIndex_ = std::move(oldIndex);
        throw;
    }
}

// Adds to whatever the store holds, so SetText empties it first. Comment lines and blank lines are
// skipped and not stored, so Text does not bring them back.
void TMemIniFile::parse(const QString &Text)
{
    // Points into sections_, whose growth may move the elements. That is harmless here because a
    // section is added only in the branch that sets this pointer anew.
    IniSection *current = nullptr;
    const QStringList lines = LfLineBreaks(Text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Always throws, so the code after each check can rely on the condition it tested. Lines
        // are counted from 1 in the message.
        const auto bad = [&](const QString &why) {
            throw EIniFileException(QStringLiteral("line %1 %2: \"%3\"").arg(i + 1).arg(why, lines[i]));
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.contains(QChar(0)))
            bad(QStringLiteral("contains a NUL character"));
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                bad(QStringLiteral("has a section name without a closing bracket"));
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.isEmpty())
                bad(QStringLiteral("has an empty section name"));
            // A repeated section continues the first one.
            current = find(name);
            if (!current)
                current = &add(name);
            continue;
        }
        // The first equals sign divides the line: "a = b = c" gives the name "a" and the value "b
        // = c". This is why a name may not hold one.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            bad(QStringLiteral("is neither a section nor a name=value line"));
        if (eq == 0)
            bad(QStringLiteral("has a value without a name"));
        if (!current)
            bad(QStringLiteral("has a value outside any section"));
        // The value is trimmed before unquoting, so blanks around the quotes are dropped and those
        // inside them survive.
        const QString name = line.left(eq).trimmed(), value = readValue(line.mid(eq + 1).trimmed());
        // The first of repeated names wins, as a lookup would find it.
        if (!current->value(name))
            current->set(name, value);
    }
}

// Writes sections and values in stored order, with an empty line after each section. A section "A"
// holding x with the value 1 gives "[A]", "x=1" and an empty line, each ended by CR LF.
QString TMemIniFile::Text() const
{
    QString out;
    for (const IniSection &s : sections_) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const auto &[k, v] : s.values)
            out += k + QLatin1Char('=') + storedValue(v) + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    }
    return out;
}

void TMemIniFile::Clear()
{
    sections_.clear();
    sectionIndex_.clear();
}

// Returns null when there is no such section. The pointer holds only until a section is added or
// erased.
TMemIniFile::IniSection *TMemIniFile::find(const QString &name)
{
    const auto it = sectionIndex_.constFind(nameKey(name));
    return it == sectionIndex_.cend() ? nullptr : &sections_[*it];
}

// The caller must have checked with find that the name is new; a second section with the same
// folded name would take over the index entry and hide the first.
TMemIniFile::IniSection &TMemIniFile::add(const QString &name)
{
    sectionIndex_.insert(nameKey(name), sections_.size());
    sections_.push_back(IniSection{name, {}, {}});
    return sections_.back();
}

// Sections after an erased one move down, so their stored positions have to be computed again.
void TMemIniFile::reindex()
{
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.insert(nameKey(sections_[i].name), i);
}

// A value that exists but is empty is returned as empty; Default stands in only for a missing
// section or name.
QString TMemIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default)
{
    if (auto *s = find(Section))
        if (const QString *v = s->value(Ident))
            return *v;
    return Default;
}

void TMemIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    // Only names that the file gives back as they were written are stored; anything else is
    // refused before a change, since one bad line would make the whole file unreadable. Every
    // value is stored: the file quotes what it could not give back otherwise.
    QString why = Section.isEmpty() ? QStringLiteral("is empty") : unreadable(Section);
    if (why.isEmpty() && Section.contains(QLatin1Char(']')))
        why = QStringLiteral("holds \"]\"");
    if (!why.isEmpty())
        throw EIniFileException(QStringLiteral("Invalid INI section name \"%1\": it %2").arg(Section, why));
    // An empty name needs its own test, since unreadable finds nothing wrong with empty text.
    why = Ident.isEmpty() ? QStringLiteral("is empty") : unreadable(Ident);
    if (why.isEmpty() && Ident.contains(QLatin1Char('=')))
        why = QStringLiteral("holds \"=\"");
    if (why.isEmpty() && (Ident.startsWith(QLatin1Char(';')) || Ident.startsWith(QLatin1Char('#'))))
        why = QStringLiteral("begins like a comment");
    if (why.isEmpty() && Ident.startsWith(QLatin1Char('[')))
        why = QStringLiteral("begins like a section");
    if (!why.isEmpty())
        throw EIniFileException(QStringLiteral("Invalid INI value name \"%1\": it %2").arg(Ident, why));
    // The section is created only after both names have passed, so a refused value name leaves no
    // empty section behind.
    IniSection *s = find(Section);
    if (!s)
        s = &add(Section);
    s->set(Ident, Value);
}

void TMemIniFile::ReadSection(const QString &Section, TStrings *Strings)
{
    WithUpdate(*Strings, [&] {
        Strings->Clear();
        if (auto *s = find(Section))
            for (const auto &kv : s->values)
                Strings->Add(kv.first);
    });
}

void TMemIniFile::ReadSections(TStrings *Strings)
{
    WithUpdate(*Strings, [&] {
        Strings->Clear();
        for (const IniSection &s : sections_)
            Strings->Add(s.name);
    });
}

// Gives the values as the program sees them, without the quotes and escapes of the file, so a line
// here may itself contain line breaks.
void TMemIniFile::ReadSectionValues(const QString &Section, TStrings *Strings)
{
    WithUpdate(*Strings, [&] {
        Strings->Clear();
        if (auto *s = find(Section))
            for (const auto &[k, v] : s->values)
                Strings->Add(k + QLatin1Char('=') + v);
    });
}

// An unknown name erases nothing, and the rebuilt index then equals the old one.
void TMemIniFile::EraseSection(const QString &Section)
{
    const QString key = nameKey(Section);
    std::erase_if(sections_, [&](const IniSection &s) { return nameKey(s.name) == key; });
    reindex();
}

// The section stays, even when its last value goes, and is still written as a header line.
void TMemIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    if (auto *s = find(Section)) {
        const QString key = nameKey(Ident);
        std::erase_if(s->values, [&](const auto &kv) { return nameKey(kv.first) == key; });
        s->reindex();
    }
}

void TMemIniFile::UpdateFile()
{
    // Whole or not at all: a full disk keeps the settings that were there.
    const QString reason = WriteFileWhole(FileName(), TEncoding::EncodeFileText(Text()));
    // An empty reason means that the write succeeded.
    if (!reason.isEmpty())
        throw EIniFileException(QStringLiteral("Cannot write INI file \"%1\": %2").arg(QDir::toNativeSeparators(FileName()), reason));
}

// A refused name throws in the base call, so the file is not touched. Each change rewrites the
// whole file; for many changes at once, the memory store with a single UpdateFile does less work.
void TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    TMemIniFile::WriteString(Section, Ident, Value);
    UpdateFile();
}

void TIniFile::EraseSection(const QString &Section)
{
    TMemIniFile::EraseSection(Section);
    UpdateFile();
}

void TIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    TMemIniFile::DeleteKey(Section, Ident);
    UpdateFile();
}
