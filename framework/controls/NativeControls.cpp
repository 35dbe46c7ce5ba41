/*
 * Helpers that let a control step into the Qt event behind its current message, or reach the Qt
 * widget under it for focus, painting, cursor and lookup. PaintOverNative and RunDefaultNow both
 * depend on the context from CurrentQtEvent and act on it only when it holds the very TMessage
 * object passed in, so a copy of the message does not match. The others work directly on the
 * widgets and mostly do nothing when the control or its widget is null.
 */
#include "framework/controls/NativeControls.h"
#include "framework/controls/ControlBridge.h"
#include <QCoreApplication>
#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QEvent>
#include <QPainter>
#include <QWidget>

bool PaintOverNative(TControl *Control, TMessage &Message, TCanvas *Canvas, const std::function<void()> &Over)
{
    TQtEventContext *ctx = CurrentQtEvent();
    QWidget *w = Control ? Control->ClientWidget() : nullptr;
    if (!ctx || ctx->Message != &Message || !ctx->Event || ctx->Event->type() != QEvent::Paint || !w || !Canvas)
        return false;
    // The widget's own painting, now rather than after the handler.
    QEvent *saved = g_PassThroughEvent;
    g_PassThroughEvent = ctx->Event;
    QCoreApplication::sendEvent(w, ctx->Event);
    g_PassThroughEvent = saved;

    // Opened only after the widget's own painting has returned, since Qt allows one active painter
    // per widget at a time.
    QPainter painter(w);
    Canvas->AttachPainter(&painter);
    Canvas->Font()->Assign(Control->Font());
    Canvas->Brush()->SetColor(Control->Color());
    try {
        Over();
    } catch (...) {
        // The painter is local to this call, so the canvas must let go of it on the exception path
        // too.
        Canvas->DetachPainter();
        throw;
    }
    Canvas->DetachPainter();
    return true;
}

void SetFocusOnClick(TWinControl *Control, bool Value)
{
    if (!Control || !Control->Widget())
        return;
    const bool tab = Control->TabStop();
    // With TabStop set and Value false this gives TabFocus: Tab still reaches the window, a click
    // does not.
    Control->Widget()->setFocusPolicy(Value ? (tab ? Qt::StrongFocus : Qt::ClickFocus) : (tab ? Qt::TabFocus : Qt::NoFocus));
}

void PaintParentBackground(TControl *Control, TCanvas *Canvas)
{
    TWinControl *parent = Control ? Control->Parent() : nullptr;
    QPainter *p = Canvas ? Canvas->Painter() : nullptr;
    if (!parent || !p || !p->isActive() || !parent->ClientWidget())
        return;
    const QRect area(Control->Left(), Control->Top(), Control->Width(), Control->Height());
    p->save();
    p->setClipRect(QRect(0, 0, area.width(), area.height()), Qt::IntersectClip);
    // The parent alone: its window children (this control among them) are not drawn.
    parent->ClientWidget()->render(p, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *c = parent->Controls(i);
        if (c == Control || dynamic_cast<TWinControl *>(c) || !c->Visible() || !c->Widget())
            continue;
        // Both rectangles are in the parent's client coordinates; the subtraction below shifts to
        // Control's own. With Control at (10, 20), a sibling at (30, 25) is drawn at (20, 5).
        const QRect r(c->Left(), c->Top(), c->Width(), c->Height());
        if (r.intersects(area))
            c->Widget()->render(p, r.topLeft() - area.topLeft(), QRegion(), QWidget::DrawChildren);
    }
    p->restore();
}

void RunDefaultNow(TMessage &Message, const std::function<void()> &Handle)
{
    TQtEventContext *ctx = CurrentQtEvent();
    if (!ctx || ctx->Message != &Message) {
        Handle();
        return;
    }
    // While this is null, the address test above fails for Message, so a nested RunDefaultNow
    // simply runs its handler. Both exits put the pointer back.
    ctx->Message = nullptr;
    try {
        Handle();
    } catch (...) {
        ctx->Message = &Message;
        throw;
    }
    ctx->Message = &Message;
    // Reached only when Handle returns normally; after an exception the flag keeps its value.
    ctx->PassNative = false;
}

void InvalidateClientRect(TControl *Control, const TRect &Rect)
{
    // Only schedules a repaint; Qt merges several requests into one later paint event.
    if (QWidget *w = Control ? Control->ClientWidget() : nullptr)
        w->update(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()));
}

int SystemWheelScrollLines()
{
    return QGuiApplication::styleHints()->wheelScrollLines();
}

TControl *FindControlAtPos(const TPoint &Pos)
{
    QWidget *w = QApplication::widgetAt(QPoint(Pos.X, Pos.Y));
    return w ? FindControlOfWidget(w) : nullptr;
}

void ShowControlCursor(TControl *Control, TCursor Cursor)
{
    if (Control && Control->ClientWidget())
        Control->ClientWidget()->setCursor(CursorToQCursor(Cursor));
}
