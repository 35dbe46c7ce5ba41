// The columns and items of the multi-column list: defaults, copying, the column lookup and the
// item-creation hook that another list reuses.
#include "editors/ProDropDownColumns.h"
#include "framework/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace drop_down_columns_test {

using namespace ProMultiColumnDropDown;

namespace {

void addItem(TDropDownItems &Items, std::initializer_list<const char *> Texts, int ImageIndex = -1)
{
    TDropDownItem *it = Items.Add();
    for (const char *t : Texts)
        it->Text()->Add(QString::fromUtf8(t));
    it->SetImageIndex(ImageIndex);
}

QStringList texts(const TDropDownItem *Item)
{
    QStringList r;
    for (int i = 0; i < Item->Text()->Count(); ++i)
        r << Item->Text()->Strings(i);
    return r;
}

} // namespace

TEST(DropDownColumns, AColumnStartsPlainAndCopiesAllItsSettings)
{
    TPersistent owner;
    TDropDownColumns cols(&owner);
    EXPECT_EQ(cols.GetOwner(), &owner);
    TDropDownColumn *a = cols.Add();
    EXPECT_EQ(a->Width(), 80);
    EXPECT_EQ(a->Color(), TColor(0xFFFFFF));
    EXPECT_EQ(a->Alignment(), taLeftJustify);
    EXPECT_EQ(a->ColumnType(), ctText);
    EXPECT_TRUE(a->Header().isEmpty());
    EXPECT_FALSE(a->Wordwrap() || a->AutoSize() || a->Ellipsis());

    a->SetWidth(33);
    a->SetColor(0x123456);
    a->SetAlignment(taCenter);
    a->SetEllipsis(true);
    a->Font()->SetSize(17);
    a->SetColumnType(ctImage);
    a->SetHeader(QStringLiteral("Species"));
    a->SetWordwrap(true);
    a->SetAutoSize(true);

    TDropDownColumns copy(nullptr);
    copy.Assign(&cols);
    ASSERT_EQ(copy.Count(), 1);
    TDropDownColumn *b = copy.Items(0);
    EXPECT_EQ(b->Width(), 33);
    EXPECT_EQ(b->Color(), TColor(0x123456));
    EXPECT_EQ(b->Alignment(), taCenter);
    EXPECT_TRUE(b->Ellipsis());
    EXPECT_EQ(b->ColumnType(), ctImage);
    EXPECT_EQ(b->Header(), QStringLiteral("Species"));
    EXPECT_TRUE(b->Wordwrap());
    EXPECT_TRUE(b->AutoSize());
    // The font is copied by value: changing the source's afterwards leaves the copy alone.
    EXPECT_EQ(b->Font()->Size(), 17);
    EXPECT_NE(b->Font(), a->Font());
    a->Font()->SetSize(9);
    EXPECT_EQ(b->Font()->Size(), 17);

    // Anything that is not a column is refused by the ordinary assignment.
    TDropDownItems items(nullptr);
    TDropDownItem *item = items.Add();
    EXPECT_THROW(b->Assign(item), EConvertError);
}

TEST(DropDownColumns, AssignedItemsKeepTheirTextsAndImages)
{
    TDropDownItems items(nullptr);
    addItem(items, {"Quercus", "robur"}, 2);
    addItem(items, {"Fagus"});
    EXPECT_EQ(items.Items(1)->ImageIndex(), -1);

    TDropDownItems copy(nullptr);
    copy.Assign(&items);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(texts(copy.Items(0)), QStringList({"Quercus", "robur"}));
    EXPECT_EQ(copy.Items(0)->ImageIndex(), 2);
    EXPECT_EQ(texts(copy.Items(1)), QStringList({"Fagus"}));

    // A copy owns its own strings, and the setter copies as well.
    items.Items(0)->Text()->SetStrings(0, QStringLiteral("Acer"));
    EXPECT_EQ(copy.Items(0)->Text()->Strings(0), QStringLiteral("Quercus"));
    copy.Items(1)->SetText(items.Items(0)->Text());
    EXPECT_EQ(texts(copy.Items(1)), QStringList({"Acer", "robur"}));
    EXPECT_NE(copy.Items(1)->Text(), items.Items(0)->Text());
}

TEST(DropDownColumns, IndexInColumnFindsTheFirstExactString)
{
    TDropDownItems items(nullptr);
    addItem(items, {"Abc", "one"});
    addItem(items, {"abd"});
    addItem(items, {"Abc", "two"});
    addItem(items, {"", ""});

    const struct { int column; const char *value; int expected; } cases[] = {
        {0, "Abc", 0},  // the first of two
        {0, "abd", 1},
        {0, "ABD", -1}, // case-sensitive
        {0, "Ab", -1},  // whole strings only
        {1, "two", 2},  // items with fewer strings are passed over
        {1, "", 3},     // an empty string is a string the item holds
        {2, "", -1},    // ... but a missing one is not
        {-1, "Abc", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(items.IndexInColumn(c.column, QString::fromUtf8(c.value)), c.expected)
            << c.column << " " << c.value;
    EXPECT_EQ(items.Items(1)->ColumnText(1), QString());
}

namespace {

struct TTaggedItem : TDropDownItem
{
    using TDropDownItem::TDropDownItem;
};

struct TTaggedItems : TDropDownItems
{
    using TDropDownItems::TDropDownItems;
    int made = 0;

protected:
    TDropDownItem *CreateItem() override
    {
        ++made;
        return new TTaggedItem(this);
    }
};

} // namespace

TEST(DropDownColumns, EveryNewItemComesFromTheCreationHook)
{
    TDropDownItems source(nullptr);
    addItem(source, {"a"});
    addItem(source, {"b"});

    TTaggedItems items(nullptr);
    items.Add();
    TDropDownItem *inserted = items.Insert(0);
    EXPECT_EQ(inserted->Index(), 0);
    EXPECT_EQ(items.made, 2);
    items.Assign(&source);
    EXPECT_EQ(items.made, 4);
    ASSERT_EQ(items.Count(), 2);
    for (int i = 0; i < items.Count(); ++i)
        EXPECT_NE(dynamic_cast<TTaggedItem *>(items.Items(i)), nullptr);
    EXPECT_EQ(items.Items(1)->Text()->Strings(0), QStringLiteral("b"));
}

} // namespace drop_down_columns_test
