// The image picker: items from a folder and from the image list, ImageIndex, the events of a
// choice and of a cancel, keys and wheel, and the image the edit shows.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "editors/ProImagePickerDropDown.h"
#include "framework/controls/Messages.h"
#include "framework/controls/UiSeam.h"
#include "framework/graphics/ImgList.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace image_picker_test {

namespace {

// Grabs the whole widget and reads one pixel in that widget's own coordinates. The channels are
// repacked through RGB() and the alpha is dropped, so the result compares directly with constants
// such as clLime.
TColor pixelAt(QWidget *w, int x, int y)
{
    const QRgb p = w->grab().toImage().pixel(x, y);
    return TColor(RGB(qRed(p), qGreen(p), qBlue(p)));
}

// The size has to be set before the fill, since FillRect paints only on the surface the bitmap
// already has.
void fill(TBitmap &Bmp, int W, int H, TColor Color)
{
    Bmp.SetSize(W, H);
    Bmp.Canvas()->Brush()->SetColor(Color);
    Bmp.Canvas()->FillRect(TRect(0, 0, W, H));
}

} // namespace

// Gives each test a picker with an image list but no items yet. Both events write to one log
// together with the item index, so a single comparison checks which events fired, in what order
// and with which choice.
struct ImagePicker : PickerForm<TProImagePickerDropDown>
{
    QStringList log;
    TImageList *images = nullptr;

    void SetUp() override
    {
        PickerForm::SetUp();
        images = new TImageList(form);
        images->SetWidth(8);
        images->SetHeight(8);
        // The order fixes the indexes the tests rely on: 0 is blue, 1 is lime, 2 is yellow.
        for (TColor c : {clBlue, clLime, clYellow}) {
            TBitmap bmp;
            fill(bmp, 8, 8, c);
            images->Add(&bmp, nullptr);
        }
        picker->SetImages(images);
        // The index is read when the event fires, so "change 1" also shows that the new choice was
        // already in place by then.
        picker->OnChange = [this](TObject *) { log << QStringLiteral("change %1").arg(picker->ItemIndex()); };
        picker->OnSelect = [this](TObject *) { log << QStringLiteral("select %1").arg(picker->ItemIndex()); };
    }
    QPoint editCentre() const
    {
        const TRect r = picker->GetEditRect();
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Sends the key to the edit even while the list is open, so tests that use it on an open list
    // also check that the picker passes the key on.
    void key(int Key) { sendKey(edit(), Key); }
};

TEST_F(ImagePicker, ImageIndexPicksTheFirstItemWithItOrNone)
{
    EXPECT_FALSE(picker->EditorEnabled());
    EXPECT_TRUE(picker->DropDownEnabled());
    ASSERT_NE(picker->ItemSelector(), nullptr);
    EXPECT_EQ(picker->ItemSelector()->SelectorType(), stImage);
    EXPECT_EQ(picker->ImageIndex(), -1);
    picker->AddImagesFromImageList();
    ASSERT_EQ(picker->Items()->Count(), 3);
    EXPECT_EQ(picker->Items()->Items(2)->ImageIndex(), 2);
    EXPECT_TRUE(picker->Items()->Items(2)->Caption().isEmpty());
    // The items were made one per image in list order, so image index 1 and item index 1 mean the
    // same item here.
    picker->SetImageIndex(1);
    EXPECT_EQ(picker->ItemIndex(), 1);
    settle();
    EXPECT_EQ(pixelAt(edit(), editCentre().x(), editCentre().y()), clLime);
    EXPECT_EQ(log, QStringList({"change 1", "select 1"}));
    // Writing the current index again fires nothing.
    log.clear();
    // The item and its image are both current already, so this covers the unchanged case of each
    // setter.
    picker->SetItemIndex(1);
    picker->SetImageIndex(1);
    EXPECT_TRUE(log.isEmpty());
    // A value no item has clears the choice and the edit.
    picker->SetImageIndex(7);
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_EQ(picker->ImageIndex(), -1);
    EXPECT_EQ(log, QStringList({"change -1", "select -1"}));
    settle();
    EXPECT_NE(pixelAt(edit(), editCentre().x(), editCentre().y()), clLime);
    // An index past the items is ignored.
    log.clear();
    // Three items make 0 to 2 the valid range, so 3 is the first value past it.
    picker->SetItemIndex(3);
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ImagePicker, APictureWinsOverAnImageIndex)
{
    TImageItem *item = picker->Items()->Add();
    // The item has both sources: blue from the list through index 0 and a red picture of its own.
    // The colour at the centre of the edit tells which one was drawn.
    item->SetImageIndex(0);
    TBitmap red;
    fill(red, 6, 6, clRed);
    item->Image()->SetBitmap(&red);
    picker->SetItemIndex(0);
    settle();
    EXPECT_EQ(pixelAt(edit(), editCentre().x(), editCentre().y()), clRed);
    // Without the picture the image of the list shows.
    item->Image()->SetGraphic(nullptr);
    picker->Invalidate();
    settle();
    EXPECT_EQ(pixelAt(edit(), editCentre().x(), editCentre().y()), clBlue);
    // A drawing handler takes the edit over.
    TRect given;
    // The handler paints nothing and only keeps its rectangle, so the blue disappearing shows that
    // the default drawing is skipped once a handler is set.
    picker->OnDrawSelectedImage = [&](TObject *, TCanvas *, TRect R) { given = R; };
    picker->Invalidate();
    settle();
    EXPECT_NE(pixelAt(edit(), editCentre().x(), editCentre().y()), clBlue);
    EXPECT_EQ(given, picker->GetEditRect());
}

TEST_F(ImagePicker, ACancelRestoresTheOpeningChoiceAndFiresBothEventsWhenItDiffers)
{
    picker->AddImagesFromImageList();
    picker->SetItemIndex(0);
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemSelector()->ItemIndex(), 0);
    // Drops the entries made by SetItemIndex(0) above, so that the log holds only what the keys
    // cause.
    log.clear();
    // A moving key in the open list chooses at once: 0 becomes 1 and the first pair of events
    // fires. Esc then goes back to 0, which is a change again and fires the second pair.
    key(Qt::Key_Down);
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(log, QStringList({"change 1", "select 1", "change 0", "select 0"}));
    // A cancel with nothing changed fires nothing.
    picker->ShowDropDown();
    log.clear();
    key(Qt::Key_Escape);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ImagePicker, AClickOrEnterOnTheHotItemChoosesAndCloses)
{
    picker->AddImagesFromImageList();
    picker->ShowDropDown();
    TCustomItemSelector *panel = picker->ItemSelector()->ItemSelectorPanel();
    const TRect r = picker->ItemSelector()->Items()->Items(2)->ItemRect();
    mouseClick(panel->Widget(), QPoint(r.Left + 2, r.Top + 2));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ImageIndex(), 2);
    picker->ShowDropDown();
    // The wheel over an open list moves only the hot item, here to 0 while item 2 is still the
    // chosen one. Enter then turns the hot item into the choice, which is why "change 0" appears
    // after the log was cleared.
    mouseWheel(edit(), QPoint(10, 10), -1);
    EXPECT_EQ(picker->ItemSelector()->ItemHot(), 0);
    log.clear();
    key(Qt::Key_Return);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(log, QStringList({"change 0", "select 0"}));
    // Closed, keys and the wheel step through the items.
    key(Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 1);
    key(Qt::Key_End);
    EXPECT_EQ(picker->ItemIndex(), 2);
    // Already on the last item, so the step stays at 2 and does not wrap round to 0.
    key(Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 2);
    mouseWheel(edit(), QPoint(10, 10), 1);
    EXPECT_EQ(picker->ItemIndex(), 1);
    key(Qt::Key_Home);
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_FALSE(picker->DroppedDown());
}

TEST_F(ImagePicker, AFolderGivesAnItemPerEntryAndAnEmptyPictureForWhatCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    TBitmap good;
    fill(good, 5, 4, clRed);
    good.SaveToFile(root + QStringLiteral("good.bmp"));
    QFile bad(root + QStringLiteral("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file begins with the PNG signature but has no valid chunks after it, so its name and
    // first bytes look right and only the decoding fails.
    bad.write("\x89PNG\r\n\x1a\n this is not a picture");
    bad.close();
    QFile truncated(root + QStringLiteral("cut.bmp"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    // This overload of write() stops at the first zero byte, so three bytes reach the file: far
    // fewer than a bitmap header needs.
    truncated.write("BM\x10\x00");
    truncated.close();
    // A subfolder matches *.* as well and brings the expected count to four: one readable picture,
    // two broken files and this folder.
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("sub")));

    // Set up before the folder is read; its records must stay empty although three of the four
    // entries give no picture.
    TUiScript script;
    picker->AddImagesFromFolder(root + QStringLiteral("*.*"), true);
    EXPECT_TRUE(script.Records().empty());
    ASSERT_EQ(picker->Items()->Count(), 4);
    int pictures = 0;
    // Items are told apart by HasPicture() and not by position, so the test does not depend on the
    // order in which the folder is listed.
    for (int i = 0; i < 4; ++i) {
        TImageItem *item = picker->Items()->Items(i);
        if (item->HasPicture()) {
            ++pictures;
            EXPECT_EQ(item->Caption(), QStringLiteral("good.bmp"));
            EXPECT_EQ(item->Image()->Width(), 5);
        } else {
            EXPECT_TRUE(item->Caption().isEmpty());
        }
    }
    EXPECT_EQ(pictures, 1);
    // Opening the pop-up over the empty items is safe too.
    picker->ShowDropDown();
    EXPECT_TRUE(picker->DroppedDown());
    picker->HideDropDown(false);
    // A mask matches by name only; no match adds nothing; no captions when not asked for.
    picker->Items()->Clear();
    // Matches good.bmp and cut.bmp. The second cannot be read but still gets an item, hence two.
    picker->AddImagesFromFolder(root + QStringLiteral("*.bmp"), false);
    EXPECT_EQ(picker->Items()->Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(picker->Items()->Items(i)->Caption().isEmpty());
    picker->AddImagesFromFolder(root + QStringLiteral("*.gif"), true);
    picker->AddImagesFromFolder(root + QStringLiteral("missing/*.*"), true);
    EXPECT_EQ(picker->Items()->Count(), 2);
}

TEST_F(ImagePicker, AfterAMousePickTheReopenedListTakesTheKeys)
{
    picker->AddImagesFromImageList();
    picker->SetFocus();
    settle();
    open();
    TCustomItemSelector *panel = picker->ItemSelector()->ItemSelectorPanel();
    const TRect r = picker->ItemSelector()->Items()->Items(0)->ItemRect();
    windowClick(panel->Widget(), QPoint(r.Left + 2, r.Top + 2));
    ASSERT_FALSE(picker->DroppedDown());
    ASSERT_EQ(picker->ImageIndex(), 0);
    // Moves ticks on between the close and the F4, so the reopening does not fall on the same tick
    // as the close.
    ticks += 1000;
    focusKey(Qt::Key_F4);
    ASSERT_TRUE(picker->DroppedDown());
    focusKey(Qt::Key_Down);
    EXPECT_EQ(picker->ItemSelector()->ItemIndex(), 1);
    focusKey(Qt::Key_Return);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ImageIndex(), 1);
    ticks += 1000;
    focusKey(Qt::Key_F4);
    ASSERT_TRUE(picker->DroppedDown());
    focusKey(Qt::Key_Escape);
    EXPECT_FALSE(picker->DroppedDown());
    // Enter made 1 the choice before this opening, so the cancel returns to 1 and not to the 0
    // picked with the mouse.
    EXPECT_EQ(picker->ImageIndex(), 1);
}

TEST_F(ImagePicker, AnItemWithoutAPictureShowsItsCaptionInTheEdit)
{
    TImageItem *bare = picker->Items()->Add();
    bare->SetCaption(QStringLiteral("No picture"));
    // Black text keeps the caption's pixels below the grey limit used in the count at the end.
    picker->Font()->SetColor(clBlack);
    // Chosen with a click in the list, as a user does.
    picker->ShowDropDown();
    settle();
    TCustomItemSelector *panel = picker->ItemSelector()->ItemSelectorPanel();
    const TRect r = picker->ItemSelector()->Items()->Items(0)->ItemRect();
    mouseClick(panel->Widget(), QPoint(r.Left + 2, r.Top + 2));
    settle();
    ASSERT_EQ(picker->ItemIndex(), 0);
    // Focus is moved off the picker before the grab, so the pixels counted are not those of a
    // focused edit.
    form->SetFocus();
    other->Show();
    settle();
    const QImage img = picker->Widget()->grab().toImage();
    // Dark caption pixels in the text area.
    const TRect area = picker->GetEditRect();
    int dark = 0;
    // Leaves out three pixels on each side, so a dark border cannot be counted as text.
    for (int y = area.Top + 3; y < area.Bottom - 3; ++y)
        for (int x = area.Left + 3; x < area.Right - 3; ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++dark;
    // A lower bound is enough to show that text was drawn, without tying the test to the exact
    // shapes of a font.
    EXPECT_GT(dark, 10);
}

} // namespace image_picker_test
