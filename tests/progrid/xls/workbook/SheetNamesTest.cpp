// Sheet names: legal names, unique names for new sheets, the sorted index and the BOUNDSHEET list.
#include "GlobalsFixture.h"

namespace sheet_names_test {

using namespace glob;

namespace {

// Goes by index, so the result shows the list's sorted order as well as its contents.
QStringList NamesOf(const TSheetNameList &L)
{
    QStringList r;
    for (int i = 0; i < L.Count(); ++i)
        r << L.Items(i)->FullName();
    return r;
}

} // namespace

TEST(SheetNames, MakeValidSheetName)
{
    // A colon becomes a dot and the other illegal characters an underscore. In the last case the
    // cut to 31 keeps 30 letters and the slash, which is then replaced.
    const struct
    {
        QString in, out;
    } cases[] = {
        {"a/b:c?", "a_b.c_"},
        {"x\\y[z]*", "x_y_z__"},
        {"Plain", "Plain"},
        // cut to 31 first: the ':' at position 35 never becomes '.'
        {QString(34, u'k') + ":xyzw", QString(31, u'k')},
        {QString(30, u'k') + "/abc", QString(30, u'k') + "_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSheetNameList::MakeValidSheetName(c.in), c.out) << c.in.toStdString();
}

TEST(SheetNames, UniqueNamesAndOrder)
{
    TSheetNameList L;
    L.Add("Sheet");
    // The plain name is taken, so a number is appended, starting from 1; "Data" below is free and
    // stays as it is.
    EXPECT_EQ(L.AddUniqueName("Sheet"), "Sheet1");
    EXPECT_EQ(L.AddUniqueName("Sheet"), "Sheet2");
    EXPECT_EQ(L.AddUniqueName("Data"), "Data");
    L.Add("Sheet10");
    // shorter first, then by code unit
    EXPECT_EQ(NamesOf(L), QStringList({"Data", "Sheet", "Sheet1", "Sheet2", "Sheet10"}));
    int32_t i = 0;
    EXPECT_TRUE(L.FindFullString("Sheet10", i));
    EXPECT_EQ(i, 4);
    // On a miss the index is where the name would go: Sheet3 sorts after Sheet2 at 3 and before
    // Sheet10, which is at 4.
    EXPECT_FALSE(L.FindFullString("Sheet3", i));
    EXPECT_EQ(i, 4);
    // case-sensitive: another name
    L.Add("sheet1");
    EXPECT_EQ(MessageOf([&] { L.Add("Sheet2"); }), "Sheet name already exists: Sheet2");
}

TEST(SheetNames, UniqueNameNeverRepeatsAName)
{
    // "Sheet1" is stored as root Sheet with suffix 1: a root search for "Sheet1" cannot see it.
    TSheetNameList L;
    L.Add("Sheet");
    L.AddUniqueName("Sheet");
    L.Add("AAAAAA");
    // The full name has to be looked up too. Sheet1 is taken, so it serves as a root of its own
    // and gets the suffix 1, giving Sheet11.
    EXPECT_EQ(L.AddUniqueName("Sheet1"), "Sheet11");
    EXPECT_EQ(L.AddUniqueName("Zed"), "Zed");
    const QStringList names = NamesOf(L);
    // By length: 3, 5, 6, 6, 7. AAAAAA and Sheet1 tie at 6 and are ordered by their characters.
    EXPECT_EQ(names, QStringList({"Zed", "Sheet", "AAAAAA", "Sheet1", "Sheet11"}));
}

TEST(SheetNames, RenameAndDelete)
{
    TSheetNameList L;
    L.Add("Sheet1");
    L.Add("Sheet2");
    // Renaming a sheet to its own name is allowed and must not count as a duplicate of itself.
    L.Rename("Sheet1", "Sheet1");
    // A refused rename has to keep the old name, which the list checked next confirms.
    EXPECT_EQ(MessageOf([&] { L.Rename("Sheet1", "Sheet2"); }), "Sheet name already exists: Sheet2");
    EXPECT_EQ(NamesOf(L), QStringList({"Sheet1", "Sheet2"}));
    EXPECT_FALSE(MessageOf([&] { L.Rename("Nope", "Other"); }).isEmpty());
    EXPECT_FALSE(MessageOf([&] { L.DeleteSheet("Nope"); }).isEmpty());
    EXPECT_EQ(NamesOf(L), QStringList({"Sheet1", "Sheet2"}));
    L.Rename("Sheet1", "A");
    L.DeleteSheet("Sheet2");
    EXPECT_EQ(NamesOf(L), QStringList({"A"}));
}

TEST(SheetNames, BoundSheetList)
{
    TBoundSheetList S;
    S.Add(Make<TBoundSheetRecord>(0x85, Le32(0) + Le16(0) + B({6, 0}) + "Sheet1").release());
    // The test keeps ownership of this record because Add is expected to refuse it; a list that
    // freed it on failure would cause a double free.
    std::unique_ptr<TBoundSheetRecord> dup(Make<TBoundSheetRecord>(0x85, Le32(0) + Le16(0) + B({6, 0}) + "Sheet1"));
    EXPECT_EQ(MessageOf([&] { S.Add(dup.get()); }), "Sheet name already exists: Sheet1");
    EXPECT_EQ(S.BoundSheets().Count(), 1);
    // Unlike Add, InsertSheet makes a taken name unique: Sheet1 becomes Sheet11. It goes in at 0
    // and moves the first sheet to 1; position 2 in the next call equals the count and appends.
    S.InsertSheet(0, 0x0002, "Sheet1");
    S.InsertSheet(2, 0, "Chart");
    EXPECT_EQ(S.BoundSheets().GetSheetName(0), "Sheet11");
    EXPECT_EQ(S.BoundSheets().GetSheetVisible(0), sv_VeryHidden);
    EXPECT_EQ(S.BoundSheets().GetSheetName(2), "Chart");
    // a sheet that cannot be placed leaves no name behind
    EXPECT_FALSE(MessageOf([&] { S.InsertSheet(9, 0, "Lost"); }).isEmpty());
    int32_t i = 0;
    EXPECT_FALSE(S.SheetNames().FindFullString("Lost", i));
    // Each record is a 4-byte header, 8 fixed bytes and one byte per character: 12 + 7 for
    // Sheet11, 12 + 6 for Sheet1 and 12 + 5 for Chart.
    EXPECT_EQ(S.TotalSize(), 19 + 18 + 17);
    EXPECT_EQ(S.TotalRangeSize(1), 18);
    const QString bad = "Sheet number \"3\" invalid. Must be between 0 and 2";
    EXPECT_EQ(MessageOf([&] { S.TotalRangeSize(3); }), bad);
    EXPECT_EQ(MessageOf([&] { Written([&](TOle2File &f) { S.SaveRangeToStream(&f, 3); }); }), bad);
    EXPECT_EQ(Written([&](TOle2File &f) { S.SaveRangeToStream(&f, 1); }), BoundSheet("Sheet1"));
    // The record and its entry in the name index must go together, or the name would stay taken.
    S.DeleteSheet(0);
    EXPECT_TRUE(S.SheetNames().FindFullString("Chart", i));
    EXPECT_FALSE(S.SheetNames().FindFullString("Sheet11", i));
    EXPECT_EQ(Written([&](TOle2File &f) { S.SaveToStream(&f); }), BoundSheet("Sheet1") + BoundSheet("Chart"));
}

TEST(SheetNames, RecordListNameAndVisibility)
{
    TBoundSheetRecordList L;
    L.Add(TBoundSheetRecord::CreateNew(0x0100, "A"));
    // 8 fixed bytes and one character make 9, after the 4-byte header. The rename to six
    // characters must be reflected in the total, 4 + 14.
    EXPECT_EQ(L.GetTotalSize(), 4 + 9);
    L.SetSheetName(0, "Longer");
    EXPECT_EQ(L.GetTotalSize(), 4 + 14);
    // Visibility is in the two low bits. The value 3 matches neither hidden state and reads as
    // visible.
    const struct
    {
        int flags;
        TXlsSheetVisible v;
    } reads[] = {{0, sv_Visible}, {1, sv_Hidden}, {2, sv_VeryHidden}, {3, sv_Visible}};
    for (const auto &r : reads) {
        L.Items(0)->SetOptionFlags(0x0100 | r.flags);
        EXPECT_EQ(L.GetSheetVisible(0), r.v) << r.flags;
    }
    // Setting visibility replaces the two low bits and keeps 0x0100. Going from hidden to very
    // hidden must give 0x0102; merely adding the new bit would leave 0x0103, which reads as
    // visible.
    L.SetSheetVisible(0, sv_Hidden);
    EXPECT_EQ(L.Items(0)->OptionFlags(), 0x0101);
    L.SetSheetVisible(0, sv_VeryHidden);
    EXPECT_EQ(L.Items(0)->OptionFlags(), 0x0102);
    L.SetSheetVisible(0, sv_Visible);
    EXPECT_EQ(L.Items(0)->OptionFlags(), 0x0100);
}

} // namespace sheet_names_test
