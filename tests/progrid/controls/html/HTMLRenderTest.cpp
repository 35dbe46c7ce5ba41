// Layout, drawing and hit tests of the mini-HTML renderer.
#include "HTMLFixture.h"

#include "framework/graphics/Themes.h"

#include <QBuffer>
#include <utility>

TEST_F(HTMLSheet, PlainTextIsOneLineFromTheLeftPlusOne)
{
    const HTMLOut o = Draw(QStringLiteral("Hello"));
    EXPECT_EQ(o.StripVal, QStringLiteral("Hello"));
    // The width is that of the text alone, without the one pixel kept free at the left.
    EXPECT_EQ(o.XSize, W(QStringLiteral("Hello")));
    EXPECT_EQ(o.YSize, GH());
    EXPECT_FALSE(o.Result);
    EXPECT_EQ(o.LinkCount, 0);
    // The preset was -2, so this also shows that the renderer wrote the value.
    EXPECT_EQ(o.MouseLink, -1);
    int left = 0;
    EXPECT_GT(NonWhite(&left), 0);
    // Not an equality, because the first glyph may leave blank pixels before its ink.
    EXPECT_GE(left, rect.Left + 1);
    // The canvas comes back as it was.
    EXPECT_EQ(C()->Font()->Color(), clBlack);
    EXPECT_EQ(C()->Brush()->Color(), clWhite);
}

TEST_F(HTMLSheet, TooWideTextEndsInAnEllipsis)
{
    const QString text = QStringLiteral("A rather long sentence that cannot fit");
    // Half the text's width forces the line to be cut.
    rect = TRect(10, 5, 10 + W(text) / 2, 115);
    Draw(text);
    const QImage drawn = Pixels();
    // The same line through the canvas's own ellipsis drawing.
    Clear();
    // The reference starts one pixel right of rect.Left, where the renderer starts its lines, and
    // is one line high; any other box would move the glyphs or the cut.
    TRect r(rect.Left + 1, rect.Top, rect.Right, rect.Top + GH());
    C()->Brush()->SetStyle(bsClear);
    C()->DrawText(text, r, DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_END_ELLIPSIS);
    C()->Brush()->SetColor(clWhite);
    EXPECT_TRUE(Pixels() == drawn);
}

TEST_F(HTMLSheet, EmptyTextIsOneLineHighAndNoneWide)
{
    const HTMLOut o = Draw(QString());
    EXPECT_EQ(o.XSize, 0);
    EXPECT_EQ(o.YSize, GH());
    EXPECT_EQ(NonWhite(), 0);
}

TEST_F(HTMLSheet, AWordSplitByTagsWrapsAsOneWord)
{
    WordWrap = true;
    // The box has room for "x a" and two pixels, less than the whole text needs. At this width the
    // word split by tags stays below two line heights, while the same letters with spaces between
    // them need at least two.
    rect = TRect(10, 5, 10 + W(QStringLiteral("x a")) + 2, 115);
    HTMLOut o = Draw(QStringLiteral("x a<B>b</B>c"));
    EXPECT_EQ(o.StripVal, QStringLiteral("x abc"));
    EXPECT_LT(o.YSize, 2 * GH());
    o = Draw(QStringLiteral("x a b c"));
    EXPECT_GE(o.YSize, 2 * GH());
}

TEST_F(HTMLSheet, EntitiesAndBreaks)
{
    HTMLOut o = Draw(QStringLiteral("a&amp;b"));
    // The width is measured on the decoded sign, not on the five characters of the entity.
    EXPECT_EQ(o.XSize, W(QStringLiteral("a&b")));
    o = Draw(QStringLiteral("x&permil;&euro;&COPY;"));
    // The name in capitals, &COPY;, is decoded as well.
    EXPECT_EQ(o.StripVal, QStringLiteral("x") + QChar(0x2030) + QChar(0x20AC) + QChar(0x00A9));
    o = Draw(QStringLiteral("a<BR>b"));
    EXPECT_EQ(o.StripVal, QStringLiteral("a\rb"));
    EXPECT_EQ(o.YSize, 2 * GH());
    o = Draw(QStringLiteral("a\r\nb"));
    // A CR LF pair gives a single "\r" in the plain text, the same as a BR tag.
    EXPECT_EQ(o.StripVal, QStringLiteral("a\rb"));
    // Hidden text is in the plain text but takes no room.
    o = Draw(QStringLiteral("a<Z>hidden</Z>b"));
    EXPECT_EQ(o.StripVal, QStringLiteral("ahiddenb"));
    EXPECT_EQ(o.XSize, W(QStringLiteral("ab")));
    // A "<" without ">" drops the rest.
    o = Draw(QStringLiteral("ab<cd"));
    EXPECT_EQ(o.StripVal, QStringLiteral("ab"));
    o = Draw(QStringLiteral("ab<"));
    // A "<" as the very last character is dropped too.
    EXPECT_EQ(o.StripVal, QStringLiteral("ab"));
}

TEST_F(HTMLSheet, FontColoursByNameAndHash)
{
    C()->Font()->SetSize(20);
    // The full block fills its cell with solid colour, so Count, which needs an exact match, finds
    // many pixels despite smoothed edges.
    const QString block = QString(QChar(0x2588));
    // The hash form is written red first, while a TColor keeps red in its lowest byte; mixing up
    // the two orders would paint blue and leave the count at 0.
    for (const char *value : {"clred", "CLRED", "#ff0000", "#FF0000"}) {
        Clear();
        Draw(QStringLiteral("<FONT COLOR=\"%1\">%2</FONT>").arg(QLatin1String(value), block));
        EXPECT_GT(Count(clRed), 20) << value;
    }
    // </FONT> goes back to the entry colour, not to an enclosing font's.
    Clear();
    // The block stands after the inner </FONT> but still inside the red font. It comes out black,
    // so the fonts are not kept as a stack.
    Draw(QStringLiteral("<FONT COLOR=\"clred\"><FONT COLOR=\"clblue\">x</FONT>%1</FONT>").arg(block));
    EXPECT_EQ(Count(clRed), 0);
    EXPECT_GT(Count(clBlack), 20);
    // System colour names.
    Clear();
    Draw(QStringLiteral("<FONT COLOR=\"cl3ddkshadow\">%1</FONT>").arg(block));
    // ColorToRGB has to resolve the system colour first, since Count compares plain RGB values and
    // cuts off the top byte that marks a system colour.
    EXPECT_GT(Count(TColor(ColorToRGB(cl3DDkShadow))), 20);
    // Background colours fill behind the text.
    Clear();
    Draw(QStringLiteral("<FONT BGCOLOR=\"#00ff00\">ab</FONT>"));
    EXPECT_GT(Count(clLime), 20);
}

TEST_F(HTMLSheet, RotatedTextTurnsByItsAngleWhateverItsSize)
{
    // The font turns while the text inside the tag is drawn. An angle past a whole turn is the same
    // angle within it, up to the largest the tag holds.
    int turned = 0;
    // The orientation is back at 0 when Draw returns, so the turn can only be seen from the change
    // event. Zero is skipped to keep the turned value when the font is set back.
    C()->Font()->OnChange = [&](TObject *) {
        if (C()->Font()->Orientation() != 0)
            turned = C()->Font()->Orientation();
    };
    // The expected values are the remainder by 360, sign kept, in tenths of a degree: 2147483647
    // leaves 127 and gives 1270, -572662307 leaves -227 and gives -2270. Multiplying these by ten
    // before taking the remainder would overflow 32 bits.
    for (const auto &[angle, tenths] : {std::pair{"30", 300}, {"-572662307", -2270}, {"2147483647", 1270},
                                        {"-2147483648", -1280}, {"400", 400}}) {
        // Without the reset, an angle that never turned the font could pass on the value of the
        // one before.
        turned = 0;
        Draw(QStringLiteral("ab<R A=\"%1\">Turned text</R>").arg(QLatin1String(angle)));
        EXPECT_EQ(turned, tenths) << angle;
        EXPECT_EQ(C()->Font()->Orientation(), 0) << angle;
    }
    // The handler refers to the local variable turned and must be gone before that variable is.
    C()->Font()->OnChange = nullptr;
}

TEST_F(HTMLSheet, HugeNumbersInTagsPutThingsOutOfSightWithoutWrappingAround)
{
    Draw(QStringLiteral("ab"));
    const QImage ab = Pixels();
    for (const char *text : {"ab<IND X=\"2147483647\">c", "ab<CONTROL TYPE=\"EDIT\" WIDTH=\"2147483647\" ID=\"e\">c",
                             "ab<CONTROL TYPE=\"BUTTON\" WIDTH=\"2147483647\" HEIGHT=\"2147483647\" ID=\"b\">c"}) {
        Clear();
        const HTMLOut o = Draw(QString::fromLatin1(text));
        // A sum that wrapped around would be negative or small and fail here.
        EXPECT_GT(o.XSize, W(QStringLiteral("abc"))) << text;
        // The indent draws nothing itself, so its picture must equal that of "ab" alone. The two
        // control texts are checked by their width only.
        if (QByteArray(text).contains("IND")) {
            EXPECT_TRUE(Pixels() == ab) << "the rest is far to the right";
        }
    }
}

// A piece that starts past the line's end has no room and is not drawn: clipped to a box that
// ended before it started, it still put the left overhang of its glyphs into the margin.
TEST_F(HTMLSheet, APiecePastTheLineEndLeavesTheMarginClean)
{
    // The line is 50 pixels wide, too narrow for ten letters m, so the tagged piece begins behind
    // its end.
    rect = TRect(10, 5, 60, 115);
    for (const char *text : {"mmmmmmmmmm<b>jjjj</b>", "mmmmmmmmmm<i>jyjy</i>", "mmmmmmmmmm <u>j</u>"}) {
        Clear();
        Draw(QString::fromLatin1(text));
        int stray = 0;
        // Right is exclusive, so the scan of the margin starts at rect.Right itself.
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = rect.Right; x < bmp.Width(); ++x)
                stray += At(x, y) != 0xFFFFFF;
        EXPECT_EQ(stray, 0) << text;
        // Guards against a clean margin that comes from drawing nothing at all.
        EXPECT_GT(NonWhite(), 20) << text;
    }
}

TEST_F(HTMLSheet, LinkUnderThePointWithoutHitTestOnly)
{
    const QString text = QStringLiteral("xx <A HREF=\"Go\" TITLE=\"Tip\">link</A> yy");
    const int x0 = rect.Left + 1 + W(QStringLiteral("xx "));
    // Three pixels into the link and, below, half way down the first line.
    XPos = x0 + 3;
    YPos = rect.Top + GH() / 2;
    HTMLOut o = Draw(text);
    EXPECT_FALSE(o.Result);
    EXPECT_EQ(o.AnchorVal, QStringLiteral("Go"));
    EXPECT_EQ(o.AnchorTitle, QStringLiteral("Tip"));
    // MouseLink counts from 1, so the first link is 1. FocusLink counts from 0.
    EXPECT_EQ(o.MouseLink, 1);
    EXPECT_EQ(o.LinkCount, 1);
    // The rectangle covers just the link's text and is one line high.
    EXPECT_EQ(o.HoverRect, TRect(x0, rect.Top, x0 + W(QStringLiteral("link")), rect.Top + GH()));
    // Measuring again under HitTestOnly finds the link text.
    HitTestOnly = true;
    o = Draw(text);
    // The same point gave false when drawing; for a text link the result is true under
    // HitTestOnly.
    EXPECT_TRUE(o.Result);
    EXPECT_EQ(o.AnchorVal, QStringLiteral("Go"));
    // Beside the link nothing is found.
    HitTestOnly = false;
    // Now the point is over the "xx" before the link.
    XPos = rect.Left + 2;
    o = Draw(text);
    EXPECT_EQ(o.AnchorVal, QStringLiteral("none"));
    EXPECT_EQ(o.MouseLink, -1);
    // Without a hit the rectangle keeps its preset, so a caller must not read it unless a link was
    // found.
    EXPECT_EQ(o.HoverRect, TRect(-5, -5, -5, -5));
}

TEST_F(HTMLSheet, LinkOnTheLineAboveThePointIsNotFound)
{
    XPos = rect.Left + 3;
    // Half way down the second line, at an x where the first line has its link. A test of x alone
    // would report that link.
    YPos = rect.Top + GH() + GH() / 2;
    const HTMLOut o = Draw(QStringLiteral("<A HREF=\"up\">link</A><BR>plain"));
    EXPECT_EQ(o.AnchorVal, QStringLiteral("none"));
    EXPECT_EQ(o.MouseLink, -1);
    // On the second part of a link that spans two lines the hover rectangle starts at the line's left.
    const HTMLOut two = Draw(QStringLiteral("<A HREF=\"both\">one<BR>two</A>"));
    EXPECT_EQ(two.AnchorVal, QStringLiteral("both"));
    EXPECT_EQ(two.HoverRect.Left, rect.Left + 1);
    EXPECT_EQ(two.HoverRect.Top, rect.Top + GH());
}

TEST_F(HTMLSheet, ControlsByIdUnderHitTestOnly)
{
    const QString text = QStringLiteral("ab <CONTROL TYPE=\"edit\" ID=\"e\" VALUE=\"v&amp;w\" WIDTH=\"40\"> c");
    HitTestOnly = true;
    HTMLOut in;
    // ControlID is an input here: the control is looked up by its ID, with the point still at (-1,
    // -1).
    in.ControlID = QStringLiteral("e");
    const HTMLOut o = Draw(text, in);
    EXPECT_TRUE(o.Result);
    EXPECT_EQ(o.AnchorVal, QStringLiteral("ctrl"));
    const int x = rect.Left + 1 + W(QStringLiteral("ab "));
    // The width comes from WIDTH. The tag gives no HEIGHT, and the control is then ten pixels
    // higher than a text line.
    EXPECT_EQ(o.ControlRect, TRect(x, rect.Top, x + 40, rect.Top + GH() + 10));
    EXPECT_EQ(o.ControlValue, QStringLiteral("v&w"));
    // The type comes back in capitals although the tag says "edit". The ID keeps its case, which
    // is why "E" below does not match "e".
    EXPECT_EQ(o.ControlType, QStringLiteral("EDIT"));
    EXPECT_EQ(o.ControlID, QStringLiteral("e"));
    EXPECT_EQ(NonWhite(), 0);
    // An unknown ID finds nothing.
    in.ControlID = QStringLiteral("E");
    const HTMLOut none = Draw(text, in);
    EXPECT_FALSE(none.Result);
    // Unlike the hover rectangle, this one is set to zeros when nothing is found.
    EXPECT_EQ(none.ControlRect, TRect(0, 0, 0, 0));
    EXPECT_EQ(none.ControlType, QString());
}

TEST_F(HTMLSheet, ControlWithoutWidthTakesNoRoom)
{
    // The ten letters of VALUE add nothing to the width; with WIDTH="50" the line grows by exactly
    // 50.
    const HTMLOut o = Draw(QStringLiteral("a<CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"long value\">b"));
    EXPECT_EQ(o.XSize, W(QStringLiteral("ab")));
    const HTMLOut wide = Draw(QStringLiteral("a<CONTROL TYPE=\"EDIT\" ID=\"e\" WIDTH=\"50\">b"));
    EXPECT_EQ(wide.XSize, W(QStringLiteral("ab")) + 50);
}

TEST_F(HTMLSheet, CheckControlDrawsCheckedForTrueInAnyCase)
{
    // Clears before each draw, so the images differ by the value alone.
    auto image = [&](const char *value) {
        Clear();
        Draw(QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"%1\" WIDTH=\"20\">").arg(QLatin1String(value)));
        return Pixels();
    };
    // "yes" is not taken as true and gives the unchecked picture.
    const QImage on = image("true"), upper = image("TRUE"), off = image("yes");
    EXPECT_TRUE(on == upper);
    EXPECT_FALSE(on == off);
    // The box is the theme's checked check box.
    Clear();
    // With rect at (10, 5) the bottom is 21, and the box runs from (13, 6) to (26, 21).
    const int bottom = rect.Top + 16;
    DrawThemedCheckBox(C(), TRect(rect.Left + 1 + 2, bottom - 15, rect.Left + 1 + 15, bottom), cbChecked, tsNormal);
    EXPECT_TRUE(Pixels() == on);
}

TEST_F(HTMLSheet, ImagesTakeTheirSizeOrNoRoom)
{
    HTMLOut o = Draw(QStringLiteral("a<IMG SRC=\"nope\">b<IMG SRC=\"file:///no/such.png\">"));
    // Neither the unknown name nor the missing file leaves a gap between the letters.
    EXPECT_EQ(o.XSize, W(QStringLiteral("ab")));
    // A named picture: 60 x 30, with only WIDTH it keeps its aspect ratio.
    QImage img(60, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The picture is named "Pic" and found below as "pic" and as "PIC".
    TPictureItem *item = container.Items()->Add();
    item->SetName(QStringLiteral("Pic"));
    item->Picture()->LoadFromData(png);
    o = Draw(QStringLiteral("<IMG SRC=\"pic\" WIDTH=\"80\">"));
    EXPECT_EQ(o.XSize, 80);
    // 30 * 80 / 60 = 40.
    EXPECT_EQ(o.YSize, 40);
    EXPECT_EQ(Count(clRed), 80 * 40);
    // The larger red area would otherwise still be there and spoil the next count.
    Clear();
    o = Draw(QStringLiteral("<IMG SRC=\"PIC\">"));
    EXPECT_EQ(o.XSize, 60);
    EXPECT_EQ(o.YSize, 30);
    EXPECT_EQ(Count(clRed), 60 * 30);
    EXPECT_EQ(At(rect.Left + 1, rect.Top), clRed);
}

TEST_F(HTMLSheet, ImageListAndDesktopIcons)
{
    TImageList list(12, 10);
    TBitmap red(12, 10);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 12, 10));
    list.Add(&red, nullptr);
    // Images is a plain pointer to a local list, so no Draw may follow once this test has ended.
    Images = &list;
    HTMLOut o = Draw(QStringLiteral("<IMG SRC=\"idx:0\">"));
    EXPECT_EQ(o.XSize, 12);
    // All 12 * 10 pixels of the entry are drawn.
    EXPECT_EQ(Count(clRed), 120);
    EXPECT_EQ(At(rect.Left + 1, rect.Top), clRed);
    // The list has one entry, so index 1 is past its end and takes no room.
    o = Draw(QStringLiteral("a<IMG SRC=\"IDX:1\">"));
    EXPECT_EQ(o.XSize, W(QStringLiteral("a")));
    o = Draw(QStringLiteral("<IMG SRC=\"SSYS:/no/such/file.txt\">"));
    // The icon keeps its 16 pixels even though the file does not exist.
    EXPECT_EQ(o.XSize, 16);
    o = Draw(QStringLiteral("<IMG SRC=\"LSYS:0\">"));
    EXPECT_EQ(o.XSize, 32);
    EXPECT_EQ(o.YSize, 32);
}

TEST_F(HTMLSheet, FocusLinkAndAlignment)
{
    // Counted from 0, so 1 is the second link, "two".
    FocusLink = 1;
    HTMLOut o = Draw(QStringLiteral("<A HREF=\"one\">1</A> <A HREF=\"two\">2</A>"));
    EXPECT_EQ(o.FocusAnchor, QStringLiteral("two"));
    EXPECT_EQ(o.LinkCount, 2);
    FocusLink = -1;
    Clear();
    Draw(QStringLiteral("<P ALIGN=\"right\">ab</P>"));
    int left = 0;
    NonWhite(&left);
    // The text may start at most its own width and one pixel left of the right edge.
    EXPECT_GE(left, rect.Right - W(QStringLiteral("ab")) - 1);
}

TEST_F(HTMLSheet, MeasureOnlyDrawsNothingAndMeasuresEveryLine)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("line<BR>");
    MeasureOnly = true;
    HTMLOut o = Draw(text);
    EXPECT_EQ(NonWhite(), 0);
    // The last BR does not open a 21st line.
    EXPECT_EQ(o.YSize, 20 * GH());
    // Drawn, the lines stop at the rectangle's bottom.
    MeasureOnly = false;
    o = Draw(text);
    EXPECT_GT(NonWhite(), 0);
    EXPECT_LE(o.YSize, rect.Height());
    // Together with the check above, this puts the end less than two line heights above the bottom
    // of the rectangle, so drawing does not stop much too early.
    EXPECT_GT(o.YSize + GH(), rect.Height() - GH());
}

TEST_F(HTMLSheet, LinkedImageUnderThePointShowsItsAltPicture)
{
    // Adds a 10 by 10 picture of one colour to the container, under a name that SRC and ALT can
    // refer to.
    auto add = [&](const char *name, Qt::GlobalColor color) {
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(color);
        QByteArray data;
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        TPictureItem *item = container.Items()->Add();
        item->SetName(QLatin1String(name));
        item->Picture()->LoadFromData(data);
    };
    add("a", Qt::red);
    add("b", Qt::blue);
    const QString text = QStringLiteral("<A HREF=\"x\"><IMG SRC=\"a\" ALT=\"b\"></A>");
    HTMLOut o = Draw(text);
    EXPECT_FALSE(o.Result);
    // The point is still outside, so the SRC picture is drawn.
    EXPECT_EQ(Count(clRed), 100);
    Clear();
    // The middle of the picture, at (16, 10).
    XPos = rect.Left + 1 + 5;
    YPos = rect.Top + 5;
    o = Draw(text);
    // Over a linked image the result is true even without HitTestOnly, unlike over a text link.
    EXPECT_TRUE(o.Result);
    EXPECT_EQ(o.AnchorVal, QStringLiteral("x"));
    EXPECT_EQ(Count(clBlue), 100);
    // The ALT picture stands in place of the other, not beside it.
    EXPECT_EQ(Count(clRed), 0);
}
